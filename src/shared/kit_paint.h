#pragma once

#include "theme/text_styles.h"

#include <QColor>
#include <QRectF>
#include <QString>

class QIcon;
class QPainter;
class QPixmap;

namespace mirovel::shared {

// Painting pieces that several kit widgets share, so a spinner or a key chip
// looks the same wherever it appears.

/** Width of `text` set in `style`, in logical pixels. */
qreal textAdvance(const theme::MTextStyle &style, const QString &text);

/** Draws `text` in `style` and `color` inside `rect` with Qt alignment `flags`. */
void drawStyledText(QPainter &painter, const QRectF &rect, int flags, const QString &text,
                    const theme::MTextStyle &style, const QColor &color);

/** A square pixmap of `icon` at `size` logical pixels with every opaque pixel
 *  painted in `color`; icons are drawn as shapes and take the colour of their text. */
QPixmap tintedIcon(const QIcon &icon, int size, const QColor &color, qreal devicePixelRatio);

/** A circular spinner: a three-quarter arc of `stroke` width inside `rect`,
 *  turned by `angle` degrees. */
void paintSpinner(QPainter &painter, const QRectF &rect, qreal stroke, const QColor &color, qreal angle);

/** A person's or company's avatar in `box`: a rounded square (radius 0.3 × its width) of `color` at
 *  28 % in the dark theme and 14 % in the light one, with the letters bold in `color`. */
void paintAvatar(QPainter &painter, const QRectF &box, const QString &letters, const QColor &color,
                 bool dark);

/** Width of a status chip showing `text`; chips are 22 high. */
qreal chipWidth(const QString &text);

/** Paints a status chip in `box`: a 6 × 6 mark and the text in `color` on `background`. */
void paintChip(QPainter &painter, const QRectF &box, const QString &text, const QColor &color,
               const QColor &background);

/** Size of a key-hint chip showing `text`. */
QSizeF kbdSize(const QString &text);

/** Paints a key-hint chip; `inverted` for use on a solid (primary or accent) button. */
void paintKbd(QPainter &painter, const QRectF &rect, const QString &text, bool inverted);

} // namespace mirovel::shared
