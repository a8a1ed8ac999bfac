/*
 * Holds the light and dark colour sets as literal tables, looks a colour up by its role, and
 * derives new colours by blending or by replacing alpha. Each set is built on the first call of
 * its accessor and is const from then on. Callers get a reference to that one object, so its
 * address can be kept, as buildTheme does in ThemeData. The helpers at the end work on plain
 * QColor values and touch neither set.
 */
#include "theme/colors.h"

namespace mirovel::theme {

namespace {

MColors makeLight()
{
    MColors c;
    // The literals read 0xAARRGGBB. fromRgba takes the top byte as alpha, so it must stay FF for
    // an opaque colour; css() in the theme writes such a colour as plain hex and any other as
    // rgba().
    c.bg = QColor::fromRgba(0xFFF4F2ED);
    c.panel = QColor::fromRgba(0xFFFBFAF7);
    c.surface = QColor::fromRgba(0xFFFFFFFF);
    c.sunken = QColor::fromRgba(0xFFECE9E2);
    c.line = QColor::fromRgba(0xFFE0DCD3);
    c.lineStrong = QColor::fromRgba(0xFFC9C4B8);
    c.ink = QColor::fromRgba(0xFF17181A);
    c.ink2 = QColor::fromRgba(0xFF54565B);
    c.ink3 = QColor::fromRgba(0xFF6B6D72);
    c.accent = QColor::fromRgba(0xFFE4521B);
    // Darker than accent in this set, while the dark set uses one value for both. buildTheme pairs
    // accentSolid, not accent, with onAccent, so those two need to stay readable together.
    c.accentSolid = QColor::fromRgba(0xFFC2410C);
    c.onAccent = QColor::fromRgba(0xFFFFFFFF);
    c.accentInk = QColor::fromRgba(0xFFB83E0E);
    c.accentSoft = QColor::fromRgba(0xFFFBE6DC);
    // Same value as ink, as is stroke below, but each is its own literal: a change to ink does not
    // carry over to them. The dark set repeats its ink in the same way.
    c.primary = QColor::fromRgba(0xFF17181A);
    c.onPrimary = QColor::fromRgba(0xFFFFFFFF);
    c.danger = QColor::fromRgba(0xFFB42318);
    c.dangerSoft = QColor::fromRgba(0xFFFBE4E1);
    c.warn = QColor::fromRgba(0xFF8A5A00);
    c.warnSoft = QColor::fromRgba(0xFFF7EDD5);
    c.success = QColor::fromRgba(0xFF1F6B45);
    c.successSoft = QColor::fromRgba(0xFFE1F0E7);
    c.info = QColor::fromRgba(0xFF2E5C8A);
    c.infoSoft = QColor::fromRgba(0xFFE3EBF4);
    c.stroke = QColor::fromRgba(0xFF17181A);
    c.strokeSoft = QColor::fromRgba(0xFF8B8D91);
    c.glass = QColor::fromRgba(0xFFE6ECEC);
    c.dark = false;
    return c;
}

MColors makeDark()
{
    MColors c;
    // The backgrounds keep the light set's order of brightness: sunken is darkest, then bg, panel
    // and surface. Raised areas therefore stay lighter than the page in both sets.
    c.bg = QColor::fromRgba(0xFF0F1011);
    c.panel = QColor::fromRgba(0xFF17181B);
    c.surface = QColor::fromRgba(0xFF1E2023);
    c.sunken = QColor::fromRgba(0xFF0A0B0C);
    c.line = QColor::fromRgba(0xFF2A2C30);
    c.lineStrong = QColor::fromRgba(0xFF3A3D42);
    c.ink = QColor::fromRgba(0xFFECEAE4);
    c.ink2 = QColor::fromRgba(0xFFA3A29C);
    c.ink3 = QColor::fromRgba(0xFF83827D);
    c.accent = QColor::fromRgba(0xFFFF6B35);
    c.accentSolid = QColor::fromRgba(0xFFFF6B35);
    c.onAccent = QColor::fromRgba(0xFF0F1011);
    c.accentInk = QColor::fromRgba(0xFFFF8A5C);
    c.accentSoft = QColor::fromRgba(0xFF2B1810);
    c.primary = QColor::fromRgba(0xFFECEAE4);
    c.onPrimary = QColor::fromRgba(0xFF0F1011);
    c.danger = QColor::fromRgba(0xFFF27A86);
    c.dangerSoft = QColor::fromRgba(0xFF2A1416);
    c.warn = QColor::fromRgba(0xFFE3A93B);
    c.warnSoft = QColor::fromRgba(0xFF29210F);
    c.success = QColor::fromRgba(0xFF4FBF86);
    c.successSoft = QColor::fromRgba(0xFF10261B);
    c.info = QColor::fromRgba(0xFF7FA8D6);
    c.infoSoft = QColor::fromRgba(0xFF121D29);
    c.stroke = QColor::fromRgba(0xFFECEAE4);
    c.strokeSoft = QColor::fromRgba(0xFF6E6F72);
    c.glass = QColor::fromRgba(0xFF1A2224);
    // The theme reads this flag, not the colours, to choose the tooltip pair, the error text
    // colour and the chevron image.
    c.dark = true;
    return c;
}

} // namespace

QColor MColors::role(ColorRole r) const
{
    // There is no default label, so compilers that check enum switches can report a role added
    // without a case. A value outside the enum falls through to ink.
    switch (r) {
    case ColorRole::bg:
        return bg;
    case ColorRole::panel:
        return panel;
    case ColorRole::surface:
        return surface;
    case ColorRole::sunken:
        return sunken;
    case ColorRole::line:
        return line;
    case ColorRole::lineStrong:
        return lineStrong;
    case ColorRole::ink:
        return ink;
    case ColorRole::ink2:
        return ink2;
    case ColorRole::ink3:
        return ink3;
    case ColorRole::accent:
        return accent;
    case ColorRole::accentSolid:
        return accentSolid;
    case ColorRole::onAccent:
        return onAccent;
    case ColorRole::accentInk:
        return accentInk;
    case ColorRole::accentSoft:
        return accentSoft;
    case ColorRole::primary:
        return primary;
    case ColorRole::onPrimary:
        return onPrimary;
    case ColorRole::danger:
        return danger;
    case ColorRole::dangerSoft:
        return dangerSoft;
    case ColorRole::warn:
        return warn;
    case ColorRole::warnSoft:
        return warnSoft;
    case ColorRole::success:
        return success;
    case ColorRole::successSoft:
        return successSoft;
    case ColorRole::info:
        return info;
    case ColorRole::infoSoft:
        return infoSoft;
    case ColorRole::stroke:
        return stroke;
    case ColorRole::strokeSoft:
        return strokeSoft;
    case ColorRole::glass:
        return glass;
    }
    return ink;
}

// Function-local statics: safe to read from other static initialisers.
const MColors &lightPalette()
{
    static const MColors set = makeLight();
    return set;
}

const MColors &darkPalette()
{
    static const MColors set = makeDark();
    return set;
}

QColor mixColors(const QColor &color, const QColor &target, double amount)
{
    const auto channel = [amount](int from, int to) {
        // The clamp matters when amount lies outside 0…1: going from 100 to 200 by 2 gives 300,
        // which becomes 255. Within the range, 244 moved 0.1 of the way to 23 gives 221.9, rounded
        // to 222.
        return qBound(0, qRound(from + (to - from) * amount), 255);
    };
    return QColor(channel(color.red(), target.red()), channel(color.green(), target.green()),
                  channel(color.blue(), target.blue()), color.alpha());
}

QColor withOpacity(QColor color, double opacity)
{
    // The new alpha replaces the old one and is not multiplied with it. Opacity is clamped first
    // because setAlphaF accepts only 0…1; 0.6 gives an alpha of 153 out of 255. The colour came in
    // by value, so the caller's own is unchanged.
    color.setAlphaF(static_cast<float>(qBound(0.0, opacity, 1.0)));
    return color;
}

} // namespace mirovel::theme
