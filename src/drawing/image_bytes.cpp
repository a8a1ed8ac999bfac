#include "drawing/image_bytes.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace mirovel::drawing {

namespace {

/** The reader's own ceiling on one decoded picture, in MB; the bounds refuse most files earlier. */
constexpr int kAllocationLimitMb = 256;

/** The size whose longer side is `longSide`, the other in proportion (rounded, at least 1). */
QSize fitted(QSize size, int longSide)
{
    if (size.width() >= size.height())
        return {longSide, std::max(1, int(std::lround(double(size.height()) * longSide / size.width())))};
    return {std::max(1, int(std::lround(double(size.width()) * longSide / size.height()))), longSide};
}

} // namespace

std::optional<DecodedImage> decodeImage(const QByteArray &bytes, const ImageBounds &bounds)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The format comes from the content, never from a file name.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kAllocationLimitMb);
    const QByteArray format = reader.format();
    if (format.isEmpty() || (!bounds.formats.isEmpty() && !bounds.formats.contains(format)))
        return std::nullopt;
    // The header's size, in the stored orientation; the orientation mark turns it after scaling.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > bounds.maxSide || size.height() > bounds.maxSide)
        return std::nullopt;
    QSize target = size;
    if (bounds.fitLongSide && std::max(size.width(), size.height()) > *bounds.fitLongSide) {
        target = fitted(size, *bounds.fitLongSide);
        reader.setScaledSize(target);
    }
    const bool decodedShrunk = target != size && reader.supportsOption(QImageIOHandler::ScaledSize);
    if (!decodedShrunk && qint64(size.width()) * size.height() > bounds.maxPixels)
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return DecodedImage{std::move(image), format};
}

QByteArray encodeImage(const QImage &image, const char *format, int quality)
{
    if (image.isNull())
        return {};
    const bool jpeg = qstricmp(format, "JPEG") == 0 || qstricmp(format, "JPG") == 0;
    QImage source = image;
    if (jpeg && image.hasAlphaChannel()) {
        // JPEG has no transparency: lay the picture on paper rather than let it turn black.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        source = std::move(flat);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(source))
        return {};
    return bytes;
}

std::optional<ShrunkPhoto> shrinkPhoto(const QByteArray &bytes)
{
    ImageBounds bounds;
    bounds.fitLongSide = kPhotoLongSide;
    const std::optional<DecodedImage> decoded = decodeImage(bytes, bounds);
    if (!decoded)
        return std::nullopt;
    QByteArray jpeg = encodeImage(decoded->image, "JPEG", kPhotoQuality);
    if (jpeg.isEmpty())
        return std::nullopt;
    return ShrunkPhoto{std::move(jpeg), QStringLiteral("image/jpeg")};
}

} // namespace mirovel::drawing
