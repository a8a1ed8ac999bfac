#pragma once

#include <QColor>

namespace mirovel::theme {

/** The named colour roles of the theme; widgets keep a role, not a colour, so
 *  a theme switch re-colours them without rebuilding. */
enum class ColorRole {
    bg,
    panel,
    surface,
    sunken,
    line,
    lineStrong,
    ink,
    ink2,
    ink3,
    accent,
    accentSolid,
    onAccent,
    accentInk,
    accentSoft,
    primary,
    onPrimary,
    danger,
    dangerSoft,
    warn,
    warnSoft,
    success,
    successSoft,
    info,
    infoSoft,
    stroke,
    strokeSoft,
    glass,
};

/** One colour set of the theme: 27 opaque colours and whether it is the dark set.
 *  Only lightPalette() and darkPalette() exist; everything reads one of them. */
struct MColors
{
    QColor bg;
    QColor panel;
    QColor surface;
    QColor sunken;
    QColor line;
    QColor lineStrong;
    QColor ink;
    QColor ink2;
    QColor ink3;
    QColor accent;
    QColor accentSolid;
    QColor onAccent;
    QColor accentInk;
    QColor accentSoft;
    QColor primary;
    QColor onPrimary;
    QColor danger;
    QColor dangerSoft;
    QColor warn;
    QColor warnSoft;
    QColor success;
    QColor successSoft;
    QColor info;
    QColor infoSoft;
    QColor stroke;
    QColor strokeSoft;
    QColor glass;
    bool dark = false;

    /** The colour of a role in this set. */
    QColor role(ColorRole role) const;
};

const MColors &lightPalette();
const MColors &darkPalette();

/** `color` moved `amount` (0…1) of the way toward `target`, channel by channel;
 *  alpha is kept from `color`. */
QColor mixColors(const QColor &color, const QColor &target, double amount);

/** `color` with its alpha set to `opacity` (0…1). */
QColor withOpacity(QColor color, double opacity);

} // namespace mirovel::theme
