#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

namespace mirovel::test {

/** PNG bytes of a `width` × `height` picture in one colour. */
inline QByteArray pngBytes(int width, int height, QColor color = QColor(0x2E, 0x5C, 0x8A))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/** Bytes that claim to be a PNG and hold no picture. */
inline QByteArray brokenImageBytes()
{
    return QByteArray("\x89PNG\r\n\x1a\n this is no picture", 30);
}

} // namespace mirovel::test
