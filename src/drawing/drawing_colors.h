#pragma once

#include <QColor>
#include <optional>

namespace mirovel::drawing {

/** The WCAG 2.0 relative luminance of `color`: sRGB channels linearised and weighted 0.2126 red, 0.7152
 *  green, 0.0722 blue; 0 for black, 1 for white. */
double relativeLuminance(const QColor &color);

/** `color` moved `amount` (0…1) of the way toward `target` on all four channels, alpha included. */
QColor blendColors(const QColor &color, const QColor &target, double amount);

/** The fill a drawing gives a unit of that inside colour: none for a near-white colour (relative
 *  luminance above 0.8), which the drawing shows in its own surface colour; otherwise the colour moved
 *  15 % toward `surface`, so a dark profile still shows its outlines. */
std::optional<QColor> drawingFrameColor(const QColor &insideColor, const QColor &surface);

} // namespace mirovel::drawing
