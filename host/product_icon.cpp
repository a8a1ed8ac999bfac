#include "host/product_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace mirovel::host {

namespace {

// The accent colour of the light theme, and the frame's white.
const QColor kAccent = QColor::fromRgb(0xE4, 0x52, 0x1B);
const QColor kFrame = QColor::fromRgb(0xFF, 0xFF, 0xFF);

} // namespace

QImage drawProductIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // A rounded square of the accent colour filling the whole image.
    const qreal s = size;
    QPainterPath tile;
    tile.addRoundedRect(QRectF(0, 0, s, s), s * 0.2, s * 0.2);
    painter.fillPath(tile, kAccent);

    // The window: an outer frame and a cross of mullion and transom, strokes no thinner than one
    // pixel so the small sizes stay sharp, snapped to whole pixels there.
    const qreal stroke = std::max<qreal>(1.0, std::round(s * 0.075));
    const qreal margin = std::round(s * 0.22);
    const QRectF frame(margin, margin, s - 2 * margin, s - 2 * margin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kFrame);
    QPainterPath outline;
    outline.addRect(frame);
    outline.addRect(frame.adjusted(stroke, stroke, -stroke, -stroke));
    outline.setFillRule(Qt::OddEvenFill);
    painter.drawPath(outline);
    const qreal middleX = std::round(frame.center().x() - stroke / 2);
    const qreal middleY = std::round(frame.center().y() - stroke / 2);
    painter.drawRect(QRectF(middleX, frame.top(), stroke, frame.height()));
    painter.drawRect(QRectF(frame.left(), middleY, frame.width(), stroke));
    // A sill below the frame, wider than it.
    const qreal sill = std::max<qreal>(1.0, std::round(stroke * 0.8));
    painter.drawRect(
        QRectF(frame.left() - stroke, frame.bottom() + stroke * 0.5, frame.width() + 2 * stroke, sill));
    painter.end();
    return image;
}

QIcon productIcon()
{
    QIcon icon;
    for (const int size : kIconSizes)
        icon.addPixmap(QPixmap::fromImage(drawProductIcon(size)));
    return icon;
}

} // namespace mirovel::host
