/*
 * Makes pictures in memory, passes them through shrinkPhoto and decodeImage, and reads the results
 * back to check size, format and a few pixels. `picture` encodes a test image with a red corner or
 * full transparency, and `read` decodes what shrinkPhoto stored. The shrinkPhoto tests cover
 * scaling, turning, refusal and the white ground. The decodeImage tests set one limit at a time,
 * so that a refusal can be put down to that limit.
 */
#include "drawing/image_bytes.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <gtest/gtest.h>

namespace mirovel::drawing {
namespace {

/** A picture of that size in a format; `turn` is written as the file's orientation mark. */
QByteArray picture(QSize size, const char *format,
                   QImageIOHandler::Transformation turn = QImageIOHandler::TransformationNone,
                   bool transparent = false)
{
    QImage image(size, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(transparent ? QColor(0, 0, 0, 0) : QColor(30, 120, 200));
    // The block also ends the painter before the image is written. A transparent picture gets no
    // marker and stays fully clear.
    if (!transparent) {
        // A marker in the stored top-left corner, to see where the turn puts it.
        QPainter painter(&image);
        painter.fillRect(QRect(0, 0, size.width() / 4, size.height() / 4), Qt::red);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(turn);
    // EXPECT and not ASSERT, because an ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// What a reader reports about encoded bytes: size and format as the file declares them, and the
// decoded pixels.
struct Read
{
    QSize size;
    QByteArray format;
    QImage image;
};

Read read(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Size and format are asked for before the pixels are read. QImageReader does not apply an
    // orientation mark by default, so the size is that of the stored pixels, and a photo that was
    // merely marked as turned would fail the checks.
    Read result{reader.size(), reader.format(), {}};
    result.image = reader.read();
    return result;
}

TEST(ShrinkPhotoTest, ThePhotoIsUprightAtMost1600PixelsAndJpeg)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QSize expected;
    };
    // The longer side is brought down to 1600 and the other follows: 4000 × 3000 times 0.4 gives
    // 1600 × 1200, and 900 × 2000 times 0.8 gives 720 × 1600. Smaller pictures are not enlarged,
    // and a PNG that keeps its size still comes out as JPEG.
    const std::vector<Case> cases{
        {"landscape", picture({4000, 3000}, "JPEG"), {1600, 1200}},
        {"portrait by its orientation mark",
         picture({4000, 3000}, "JPEG", QImageIOHandler::TransformationRotate90),
         {1200, 1600}},
        {"portrait", picture({900, 2000}, "JPEG"), {720, 1600}},
        {"tall portrait", picture({1200, 3000}, "JPEG"), {640, 1600}},
        {"small stays its size", picture({1200, 800}, "JPEG"), {1200, 800}},
        {"at the limit keeps its size", picture({1600, 1200}, "PNG"), {1600, 1200}},
        {"PNG", picture({2000, 1000}, "PNG"), {1600, 800}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ShrunkPhoto> photo = shrinkPhoto(c.bytes);
        ASSERT_TRUE(photo.has_value());
        EXPECT_EQ(photo->mime, QStringLiteral("image/jpeg"));
        const Read stored = read(photo->bytes);
        EXPECT_EQ(stored.format, QByteArray("jpeg"));
        EXPECT_EQ(stored.size, c.expected);
    }
}

TEST(ShrinkPhotoTest, TheOrientationMarkTurnsThePictureItself)
{
    // Stored landscape with its red corner top left, marked "turn 90° clockwise": upright, the
    // corner is at the top right.
    const std::optional<ShrunkPhoto> photo =
        shrinkPhoto(picture({2000, 1000}, "JPEG", QImageIOHandler::TransformationRotate90));
    ASSERT_TRUE(photo.has_value());
    const QImage image = read(photo->bytes).image;
    // Turned, 2000 × 1000 becomes 1000 × 2000, and times 0.8 that is 800 × 1600.
    ASSERT_EQ(image.size(), QSize(800, 1600));
    // The 500 × 250 marker ends up 200 wide and 400 tall, so a point 20 pixels in from the corner
    // lies well inside it. Thresholds are used because JPEG is lossy; the blue ground has a red
    // value of only 30.
    EXPECT_GT(qRed(image.pixel(image.width() - 20, 20)), 200);
    EXPECT_LT(qRed(image.pixel(20, 20)), 100);
}

TEST(ShrinkPhotoTest, WhatIsNoPictureIsRefusedAndTransparencyLiesOnWhite)
{
    EXPECT_FALSE(shrinkPhoto(QByteArray()).has_value());
    EXPECT_FALSE(shrinkPhoto(QByteArray("%PDF-1.4 not a photo at all")).has_value());
    QByteArray cut = picture({400, 300}, "PNG");
    // A PNG's signature and header chunk take 33 bytes, so 40 leave the size readable while the
    // pixel data is missing. A readable header alone must not be enough.
    cut.truncate(40);
    EXPECT_FALSE(shrinkPhoto(cut).has_value());

    // The clear pixels are stored as black with zero alpha, and JPEG has no alpha, so merely
    // dropping it would leave a black picture.
    const std::optional<ShrunkPhoto> photo = shrinkPhoto(picture({100, 100}, "PNG", {}, true));
    ASSERT_TRUE(photo.has_value());
    const QImage image = read(photo->bytes).image;
    EXPECT_GT(qGray(image.pixel(50, 50)), 240) << "a transparent PNG turns white, not black";
}

TEST(DecodeImageTest, BoundsAreCheckedBeforeAnyPixelIsDecoded)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        ImageBounds bounds;
        bool read;
    };
    ImageBounds tiny;
    // The test pictures of 100 × 100 hold 10000 pixels, ten times this limit.
    tiny.maxPixels = 1000;
    ImageBounds tinyShrunk = tiny;
    // Shrunk to 30 × 30 a picture holds 900 pixels, which fits the limit of 1000 that its full
    // size breaks.
    tinyShrunk.fitLongSide = 30;
    ImageBounds narrow;
    // Refuses the 200 × 10 picture for its side alone, as no pixel limit is set here.
    narrow.maxSide = 150;
    ImageBounds pngOrJpeg;
    pngOrJpeg.formats = {QByteArrayLiteral("png"), QByteArrayLiteral("jpeg")};
    const std::vector<Case> cases{
        {"within the bounds", picture({100, 100}, "PNG"), {}, true},
        {"too many pixels", picture({100, 100}, "PNG"), tiny, false},
        // JPEG and PNG are decoded shrunk (a reduced scale, rows averaged as they come), so the
        // whole picture is never held; a BMP would be decoded whole first.
        {"a JPEG decoded shrunk", picture({100, 100}, "JPEG"), tinyShrunk, true},
        {"a PNG decoded shrunk", picture({100, 100}, "PNG"), tinyShrunk, true},
        {"a BMP cannot be decoded shrunk", picture({100, 100}, "BMP"), tinyShrunk, false},
        {"a side too long", picture({200, 10}, "PNG"), narrow, false},
        {"a format not allowed", picture({20, 20}, "BMP"), pngOrJpeg, false},
        {"an allowed format", picture({20, 20}, "JPEG"), pngOrJpeg, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DecodedImage> decoded = decodeImage(c.bytes, c.bounds);
        EXPECT_EQ(decoded.has_value(), c.read);
    }
    const std::optional<DecodedImage> shrunk = decodeImage(picture({100, 50}, "JPEG"), tinyShrunk);
    ASSERT_TRUE(shrunk.has_value());
    // 100 × 50 is 5000 pixels, over the limit, but with the longer side at 30 it is 30 × 15, or
    // 450. The format reported is that of the source bytes.
    EXPECT_EQ(shrunk->image.size(), QSize(30, 15));
    EXPECT_EQ(shrunk->format, QByteArray("jpeg"));
}

} // namespace
} // namespace mirovel::drawing
