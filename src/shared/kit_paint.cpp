/*
 * Holds the measuring and painting that kit widgets share. Sizes and drawings come in pairs,
 * chipWidth with paintChip and kbdSize with paintKbd, and each pair uses the same style and
 * spacing, so a change to one side must reach the other. The painting functions save the painter's
 * state and restore it, which leaves the caller's pen, brush and font as they were.
 */
#include "shared/kit_paint.h"

#include "theme/theme.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace mirovel::shared {

using theme::MText;
using theme::Theme;

namespace {

// Used for both measuring and drawing key hints, so the text fits the box computed for it.
theme::MTextStyle kbdStyle()
{
    return MText::numS().withSize(10.5);
}

} // namespace

qreal textAdvance(const theme::MTextStyle &style, const QString &text)
{
    return QFontMetricsF(style.font()).horizontalAdvance(text);
}

void drawStyledText(QPainter &painter, const QRectF &rect, int flags, const QString &text,
                    const theme::MTextStyle &style, const QColor &color)
{
    painter.save();
    painter.setFont(style.font());
    painter.setPen(color);
    painter.drawText(rect, flags, text);
    painter.restore();
}

QPixmap tintedIcon(const QIcon &icon, int size, const QColor &color, qreal devicePixelRatio)
{
    QPixmap pixmap = icon.pixmap(QSize(size, size), devicePixelRatio);
    // A painter cannot be opened on a null pixmap, so it goes back to the caller untinted.
    if (pixmap.isNull())
        return pixmap;
    QPainter p(&pixmap);
    // SourceIn takes the colour from the fill and multiplies its alpha by the pixmap's, so soft
    // stroke edges stay soft and empty areas stay empty.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The painter works in logical units here, hence the device-independent size.
    p.fillRect(QRectF(QPointF(0, 0), pixmap.deviceIndependentSize()), color);
    return pixmap;
}

void paintSpinner(QPainter &painter, const QRectF &rect, qreal stroke, const QColor &color, qreal angle)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on its line, so half the stroke is taken off each side: a 20-pixel box
    // with stroke 2 gives an 18-pixel arc whose outer edge touches the box.
    const QRectF arc = rect.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    // Qt angles are in 1/16 degree, counter-clockwise; turn clockwise.
    painter.drawArc(arc, static_cast<int>(-angle * 16), 270 * 16);
    painter.restore();
}

namespace {

// Laid out from the left as padding, mark, gap, text and padding; a text 40 wide makes a chip of 7
// + 6 + 6 + 40 + 7 = 66.
constexpr qreal kChipPadding = 7;
constexpr qreal kChipMark = 6;
constexpr qreal kChipGap = 6;

} // namespace

void paintAvatar(QPainter &painter, const QRectF &box, const QString &letters, const QColor &color, bool dark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The fade goes on a copy, because the letters need the colour as it was given.
    QColor ground = color;
    ground.setAlphaF(dark ? 0.28 : 0.14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground);
    painter.drawRoundedRect(box, 0.3 * box.width(), 0.3 * box.width());
    QFont font = theme::MText::body().font();
    // The size is cut to whole pixels and never goes below 8: a box 40 wide gives 14, and one 20
    // wide gives 7, raised to 8.
    font.setPixelSize(qMax(8, int(0.36 * box.width())));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, letters);
    painter.restore();
}

qreal chipWidth(const QString &text)
{
    return 2 * kChipPadding + kChipMark + kChipGap + textAdvance(MText::label(), text);
}

void paintChip(QPainter &painter, const QRectF &box, const QString &text, const QColor &color,
               const QColor &background)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(box, 4, 4);
    painter.fillRect(
        QRectF(box.left() + kChipPadding, box.center().y() - kChipMark / 2, kChipMark, kChipMark), color);
    // Reaches one pixel into the right padding, so a text in a box of exactly chipWidth has a
    // pixel to spare and is not elided through rounding. Narrower boxes shorten it with an
    // ellipsis.
    const QRectF textRect = box.adjusted(kChipPadding + kChipMark + kChipGap, 0, -kChipPadding + 1, 0);
    drawStyledText(painter, textRect, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(MText::label().font()).elidedText(text, Qt::ElideRight, textRect.width()),
                   MText::label(), color);
    painter.restore();
}

QSizeF kbdSize(const QString &text)
{
    const theme::MTextStyle style = kbdStyle();
    // 5 of horizontal and 1 of vertical inner space, 1-pixel border.
    return QSizeF(std::max(textAdvance(style, text), 0.0) + 10 + 2, style.lineHeight() + 2 + 2);
}

void paintKbd(QPainter &painter, const QRectF &rect, const QString &text, bool inverted)
{
    const theme::MColors &c = Theme::colors();
    QColor hint = c.ink3;
    if (inverted)
        hint = theme::withOpacity(c.dark ? c.bg : QColor(Qt::white), 0.7);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = hint;
    // Scales the hint's own alpha instead of setting a fixed one, so the border stays fainter than
    // the text: 0.7 becomes 0.28.
    border.setAlphaF(hint.alphaF() * 0.4f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel inwards puts the 1-pixel line on whole pixels within the rectangle.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.restore();
    drawStyledText(painter, rect, Qt::AlignCenter, text, kbdStyle(), hint);
}

} // namespace mirovel::shared
