/*
 * Defines the text styles and turns a style into a QFont. The make function converts design
 * figures into the stored ratio, pixel spacing and weight pair, and font() later reads those
 * fields. Each named style is a function-local static built on first use, so callers share one
 * const object and derive variants through withSize or weight, which return copies.
 */
#include "theme/text_styles.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtGlobal>
#include <cmath>

namespace mirovel::theme {

QString MTextStyle::family() const
{
    return QString::fromLatin1(mono ? kMonoFamily : kSansFamily);
}

QFont MTextStyle::font() const
{
    QFont f(family());
    const double rounded = std::round(size);
    // The tolerance lets a computed size that misses a whole number by rounding error still use
    // the exact pixel path.
    if (std::abs(size - rounded) < 1e-9) {
        f.setPixelSize(static_cast<int>(rounded));
    } else {
        // QFont takes whole pixel sizes only; a fractional size (10.5) goes in
        // as points at the screen's logical resolution, which is the same size.
        double dpi = 96.0;
        // Without a screen the 96 dpi default stays, and 10.5 px becomes 10.5 × 72 ÷ 96 = 7.875
        // pt.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            dpi = screen->logicalDotsPerInchY();
        f.setPointSizeF(size * 72.0 / dpi);
    }
    f.setWeight(static_cast<QFont::Weight>(weightClass));
    // Absolute spacing is in pixels, which fits because make has already multiplied the tracking
    // by the size.
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    f.setKerning(true);
    f.setStyleHint(mono ? QFont::Monospace : QFont::SansSerif);
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    // The axis takes the exact weight, so 450 stays 450 here although its class is 500.
    f.setVariableAxis(QFont::Tag("wght"), static_cast<float>(weightAxis));
    for (const QString &feature : features) {
        // A string that is not a valid tag yields no value and is skipped.
        if (auto tag = QFont::Tag::fromString(feature))
            f.setFeature(*tag, 1);
    }
#endif
    return f;
}

MTextStyle MTextStyle::withSize(double newSize) const
{
    MTextStyle copy = *this;
    // Spacing stays in pixels, so its share of the size changes: displayL at 22 keeps −1.32 px,
    // now −0.06 of the size, while its line height shrinks from 48 to 24.
    copy.size = newSize;
    return copy;
}

int MText::weightClassFor(double weight)
{
    // std::round rounds halves away from zero, as every rounding here does.
    const int index = qBound(0, static_cast<int>(std::round(weight / 100.0)) - 1, 8);
    // Examples: 449 gives 400, 450 gives 500, 40 is raised to 100 and 950 is held at 900.
    return (index + 1) * 100;
}

MTextStyle MText::make(double size, double line, double weight, double tracking, bool mono)
{
    MTextStyle s;
    s.size = size;
    // Size must not be zero. For displayL, 48 ÷ 44 is stored and lineHeight() multiplies it back
    // to 48.
    s.height = line / size;
    s.letterSpacing = tracking * size;
    s.weightClass = weightClassFor(weight);
    s.weightAxis = weight;
    s.mono = mono;
    s.features = mono ? QStringList{QStringLiteral("tnum"), QStringLiteral("zero")}
                      : QStringList{QStringLiteral("tnum")};
    return s;
}

MTextStyle MText::weight(const MTextStyle &style, double weight)
{
    MTextStyle copy = style;
    // Class and axis must change together, or the font would differ between Qt versions with and
    // without variation axes.
    copy.weightClass = weightClassFor(weight);
    copy.weightAxis = weight;
    return copy;
}

const MTextStyle &MText::displayL()
{
    static const MTextStyle s = make(44, 48, 400, -0.03);
    return s;
}
const MTextStyle &MText::headingL()
{
    static const MTextStyle s = make(28, 34, 500, -0.02);
    return s;
}
const MTextStyle &MText::headingM()
{
    static const MTextStyle s = make(20, 28, 500, -0.01);
    return s;
}
const MTextStyle &MText::headingS()
{
    static const MTextStyle s = make(16, 24, 600, -0.005);
    return s;
}
const MTextStyle &MText::bodyL()
{
    static const MTextStyle s = make(17, 28, 400, -0.005);
    return s;
}
const MTextStyle &MText::body()
{
    static const MTextStyle s = make(14, 22, 400, 0);
    return s;
}
const MTextStyle &MText::bodyS()
{
    static const MTextStyle s = make(13, 20, 400, 0);
    return s;
}
const MTextStyle &MText::label()
{
    static const MTextStyle s = make(12, 16, 500, 0.01);
    return s;
}
const MTextStyle &MText::overline()
{
    // The positive tracking spreads the letters by 0.08 × 11 = 0.88 px.
    static const MTextStyle s = make(11, 16, 500, 0.08, true);
    return s;
}
const MTextStyle &MText::num()
{
    static const MTextStyle s = make(14, 22, 400, -0.01, true);
    return s;
}
const MTextStyle &MText::numS()
{
    static const MTextStyle s = make(12, 16, 400, 0, true);
    return s;
}
const MTextStyle &MText::numM()
{
    static const MTextStyle s = make(20, 26, 400, -0.02, true);
    return s;
}
const MTextStyle &MText::numL()
{
    static const MTextStyle s = make(32, 36, 400, -0.03, true);
    return s;
}
const MTextStyle &MText::dimension()
{
    static const MTextStyle s = make(11, 12, 500, 0.02, true);
    return s;
}

} // namespace mirovel::theme
