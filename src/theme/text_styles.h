#pragma once

#include <QFont>
#include <QStringList>

namespace mirovel::theme {

/** One text style: size and line height in logical pixels, weight, tracking and
 *  face. It carries no colour; painters pair it with a role of MColors. */
struct MTextStyle
{
    double size = 14;         // font size, logical pixels
    double height = 1;        // line height as a multiple of size
    double letterSpacing = 0; // logical pixels (tracking × size)
    int weightClass = 400;    // 100, 200, … 900
    double weightAxis = 400;  // exact value of the "wght" axis
    bool mono = false;        // Geist Mono instead of Geist
    QStringList features;     // OpenType features: "tnum", and "zero" for mono styles

    double lineHeight() const { return size * height; }
    QString family() const;
    /** The QFont of the style. Qt before 6.7 has neither font features nor
     *  variation axes, so there the weight class alone picks the static face. */
    QFont font() const;
    /** The same style at another size; line height ratio and spacing are kept. */
    MTextStyle withSize(double newSize) const;

    bool operator==(const MTextStyle &) const = default;
};

/** The fourteen text styles of the system, each made once on first use. */
class MText
{
public:
    static const MTextStyle &displayL();
    static const MTextStyle &headingL();
    static const MTextStyle &headingM();
    static const MTextStyle &headingS();
    static const MTextStyle &bodyL();
    static const MTextStyle &body();
    static const MTextStyle &bodyS();
    static const MTextStyle &label();
    static const MTextStyle &overline();
    static const MTextStyle &num();
    static const MTextStyle &numS();
    static const MTextStyle &numM();
    static const MTextStyle &numL();
    static const MTextStyle &dimension();

    /** Builds a style: size and line in logical pixels, weight 100…900
     *  (continuous), tracking as a fraction of the size. */
    static MTextStyle make(double size, double line, double weight, double tracking, bool mono = false);
    /** A copy of `style` with another weight; features and face are kept. */
    static MTextStyle weight(const MTextStyle &style, double weight);
    /** The standard weight class nearest to `weight`: round(weight ÷ 100) − 1
     *  indexes 100…900, halves away from zero, clamped to the ends. */
    static int weightClassFor(double weight);
};

/** The family names the font files register (set once the fonts are loaded). */
inline constexpr const char *kSansFamily = "Geist";
inline constexpr const char *kMonoFamily = "Geist Mono";

} // namespace mirovel::theme
