/*
 * Colour arithmetic for drawings: luminance decides whether a unit gets a fill of its own, and
 * blending then softens that fill toward the surface.
 */
#include "drawing/drawing_colors.h"

#include <cmath>

namespace mirovel::drawing {

namespace {

double linear(double channel)
{
    // Dark channels use the straight segment, since the power curve does not fit near zero.
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

QColor blendColors(const QColor &color, const QColor &target, double amount)
{
    const QColor a = color.toRgb();
    const QColor b = target.toRgb();
    const auto mix = [amount](int from, int to) {
        // The difference may be negative: 200 toward 100 at 0.15 gives 185.
        return static_cast<int>(std::lround(from + (to - from) * amount));
    };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

std::optional<QColor> drawingFrameColor(const QColor &insideColor, const QColor &surface)
{
    // White, with luminance 1, yields no fill; exactly 0.8 is still blended.
    if (relativeLuminance(insideColor) > 0.8)
        return std::nullopt;
    return blendColors(insideColor, surface, 0.15);
}

} // namespace mirovel::drawing
