/*
 * Writes pane sizes, areas and prices as text; each formatter passes its own digit limits to
 * trimmedDecimal, which trims and signs what fixedMagnitude rounds.
 */
#include "l10n/glass_texts.h"

#include "l10n/formats.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace mirovel::l10n {

QString trimmedDecimal(double x, int digits, int keep)
{
    if (!std::isfinite(x))
        return QStringLiteral("—");
    std::string text = fixedMagnitude(x, digits);
    std::size_t point = text.find('.');
    if (point != std::string::npos) {
        // With digits 4 and keep 2, 1.5 arrives as "1.5000" and stops at "1.50"; a keep above
        // digits pads nothing.
        while (text.size() - point - 1 > std::size_t(std::max(keep, 0)) && text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    // The sign follows the rounded figure, so −0.00001 with four decimals is "0".
    if (x < 0 && text.find_first_not_of("0.") != std::string::npos)
        text.insert(text.begin(), '-');
    // Searched again because trimming may have removed the point and an inserted sign shifts it by
    // one.
    point = text.find('.');
    if (point != std::string::npos)
        text[point] = ',';
    return QString::fromStdString(text);
}

QString glassM2(double m2)
{
    return trimmedDecimal(m2, 4, 2);
}

QString glassCm(double mm)
{
    return trimmedDecimal(mm / 10, 1, 0);
}

QString glassSize(double widthMm, double heightMm)
{
    return glassCm(widthMm) + QStringLiteral(" × ") + glassCm(heightMm) + QStringLiteral(" cm");
}

QString glassPriceM2(double pricePerM2)
{
    return trimmedDecimal(pricePerM2, 2, 2);
}

double glassAreaOf(double widthMm, double heightMm, int pieces)
{
    // Every step runs in double arithmetic.
    return widthMm * heightMm / 1'000'000 * pieces;
}

} // namespace mirovel::l10n
