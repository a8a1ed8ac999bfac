#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QImage>
#include <QString>
#include <optional>

namespace mirovel::drawing {

/** An image read from outside bytes: the picture turned upright by its orientation mark, and the
 *  format its bytes held ("png", "jpeg", …, as the image reader names it). */
struct DecodedImage
{
    QImage image;
    QByteArray format;
};

/** Limits of reading outside image bytes: a file that claims more is refused before any pixel is
 *  decoded, so a small file cannot make the app allocate gigabytes. */
struct ImageBounds
{
    /** Neither side of the stored picture may exceed this. */
    int maxSide = 20000;
    /** Pixels decoded at full size (formats the reader cannot decode shrunk). 50 MP are 200 MB. */
    qint64 maxPixels = 50'000'000;
    /** When set, the picture is decoded shrunk (averaged) so that its longer side is at most this;
     *  JPEG is then decoded at a reduced scale and never whole. */
    std::optional<int> fitLongSide;
    /** When not empty, only these formats are read. */
    QByteArrayList formats;
};

/** Reads image bytes with the bounds above and applies the orientation mark. Nothing when the
 *  bytes hold no readable picture of an allowed format, or claim a size beyond the bounds. Safe
 *  off the UI thread. */
std::optional<DecodedImage> decodeImage(const QByteArray &bytes, const ImageBounds &bounds = {});

/** The bytes of an image in a format ("PNG", or "JPEG" with the given quality, -1 the encoder's
 *  default); empty when encoding fails. A picture with transparency encoded as JPEG is laid on
 *  white first. */
QByteArray encodeImage(const QImage &image, const char *format, int quality = -1);

/** A photo as the app stores and prints it. */
struct ShrunkPhoto
{
    QByteArray bytes;
    QString mime; // always "image/jpeg"
};

/** The longest side a stored photo keeps. */
inline constexpr int kPhotoLongSide = 1600;

/** The JPEG quality of stored and sent photos. */
inline constexpr int kPhotoQuality = 82;

/** A photo decoded (bounded), turned upright, scaled down with averaging so that its longer side is
 *  at most 1600 pixels (the other side in proportion, rounded) and encoded as JPEG at quality 82.
 *  Nothing when the bytes cannot be decoded or encoded: the caller refuses the file instead of
 *  storing what no one can show. Synchronous and heavy: run it off the UI thread. */
std::optional<ShrunkPhoto> shrinkPhoto(const QByteArray &bytes);

} // namespace mirovel::drawing
