/*
 * Signs a pad with simulated mouse events and checks what its controller has recorded and the PNG
 * images it gives back. Each test shows the pad at a fixed size, draws on it and then reads the
 * controller, which the fixture shares with the pad. Stroke images cover only the signed area,
 * while the canvas image covers the whole pad whatever was drawn.
 */
#include "shared/signature_pad.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace mirovel::shared {
namespace {

/** A pad shown at a given size, with a controller, signed with QTest mouse drags. */
class SignaturePadTest : public ::testing::Test
{
protected:
    // Returns void because ASSERT_TRUE leaves the function it stands in with a plain return.
    void showPad(QSize size)
    {
        pad = std::make_unique<SignaturePad>(&controller, QStringLiteral("Sign here"));
        pad->setFixedSize(size);
        pad->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pad.get()));
    }

    // Needs at least one point. The release repeats the last point without adding to the stroke: a
    // drag over three points is expected to record exactly three.
    void drag(const QList<QPoint> &points)
    {
        QTest::mousePress(pad.get(), Qt::LeftButton, {}, points.front());
        for (qsizetype i = 1; i < points.size(); ++i)
            QTest::mouseMove(pad.get(), points[i]);
        QTest::mouseRelease(pad.get(), Qt::LeftButton, {}, points.back());
    }

    // Uses EXPECT, since a function with a return value can't hold ASSERT. A missing or unreadable
    // PNG fails the test and yields a null image.
    static QImage decode(const std::optional<QByteArray> &png)
    {
        EXPECT_TRUE(png.has_value());
        QImage image;
        EXPECT_TRUE(png && image.loadFromData(*png, "PNG"));
        return image;
    }

    // Declared before the pad, which holds a pointer to it, so that it is destroyed after the pad.
    SignatureController controller;
    std::unique_ptr<SignaturePad> pad;
};

TEST_F(SignaturePadTest, EmptyPadHasNoImage)
{
    showPad(QSize(480, 200));
    EXPECT_TRUE(controller.isEmpty());
    EXPECT_FALSE(controller.toPng().has_value());
}

TEST_F(SignaturePadTest, SingleTapIsADotOf32Pixels)
{
    showPad(QSize(480, 200));
    QTest::mouseClick(pad.get(), Qt::LeftButton, {}, QPoint(200, 100));

    EXPECT_FALSE(controller.isEmpty());
    ASSERT_EQ(controller.strokes().size(), 1);
    EXPECT_EQ(controller.strokes().front().size(), 1);
    const QImage image = decode(controller.toPng());
    // One point has bounds of 0 × 0; 8 more on each side makes 16, doubled 32. The dot itself
    // lands at 8 × 2 = 16.
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_GT(qAlpha(image.pixel(16, 16)), 0) << "the dot is drawn in the middle";
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the ground is transparent";
}

TEST_F(SignaturePadTest, StrokeImageIsCroppedToItsBoundsAndDrawnWhereSigned)
{
    showPad(QSize(480, 200));
    // The three points lie on one straight line, so the middle one is on the stroke however the
    // points are joined.
    drag({QPoint(100, 100), QPoint(150, 125), QPoint(200, 150)});

    const QImage image = decode(controller.toPng());
    // Bounds 100…200 × 100…150, grown by 8 and doubled.
    EXPECT_EQ(image.size(), QSize(232, 132));
    // Canvas (150, 125) lies on the stroke: ((150 - 92) × 2, (125 - 92) × 2).
    EXPECT_GT(qAlpha(image.pixel(116, 66)), 0);
    // Rebuilding the value with qRgb makes it opaque, so only the colour is compared and not the
    // pixel's alpha.
    EXPECT_EQ(qRgb(qRed(image.pixel(116, 66)), qGreen(image.pixel(116, 66)), qBlue(image.pixel(116, 66))),
              qRgb(0x17, 0x18, 0x1A))
        << "strokes are ink-coloured";
    EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, 0)), 0) << "no white ground, no base line";
    EXPECT_EQ(qAlpha(image.pixel(0, image.height() - 1)), 0);
}

TEST_F(SignaturePadTest, WholeCanvasSignatureGivesAbout992By432)
{
    showPad(QSize(480, 200));
    // QTest takes a null point for the widget's centre, so the corner stroke starts at (1, 1).
    drag({QPoint(1, 1), QPoint(240, 100), QPoint(479, 199)});
    // The points span 478 × 198, which gives (478 + 16) × 2 = 988 by (198 + 16) × 2 = 428, within
    // the tolerance of 6.
    const QImage image = decode(controller.toPng());
    EXPECT_NEAR(image.width(), 992, 6);
    EXPECT_NEAR(image.height(), 432, 6);
}

TEST_F(SignaturePadTest, StrokesFarOutsideAreClampedTo2000Pixels)
{
    showPad(QSize(480, 200));
    drag({QPoint(10, 10), QPoint(1500, 1400)});
    const QImage image = decode(controller.toPng());
    // Unclamped this would be (1490 + 16) × 2 = 3012 by (1390 + 16) × 2 = 2812. Each side is
    // limited by itself, so the proportions are not kept.
    EXPECT_EQ(image.size(), QSize(2000, 2000));
}

TEST_F(SignaturePadTest, PointsAreRecordedInCanvasUnitsWhateverTheSize)
{
    showPad(QSize(960, 400));
    // At 960 × 400 the pad is twice its canvas, so widget point (200, 200) is canvas point (100,
    // 100).
    QTest::mouseClick(pad.get(), Qt::LeftButton, {}, QPoint(200, 200));
    ASSERT_EQ(controller.strokes().size(), 1);
    EXPECT_EQ(controller.strokes().front().front(), QPointF(100, 100));
    EXPECT_EQ(decode(controller.toPng()).size(), QSize(32, 32)) << "the image does not grow with the window";
}

TEST_F(SignaturePadTest, EachDragIsItsOwnStroke)
{
    showPad(QSize(480, 200));
    drag({QPoint(50, 50), QPoint(80, 60)});
    drag({QPoint(300, 50), QPoint(320, 90), QPoint(340, 60)});
    ASSERT_EQ(controller.strokes().size(), 2);
    EXPECT_EQ(controller.strokes()[0].size(), 2);
    EXPECT_EQ(controller.strokes()[1].size(), 3);
}

TEST_F(SignaturePadTest, ClearEmptiesAndShowsTheHintAgain)
{
    showPad(QSize(480, 200));
    const QImage blank = pad->grab().toImage();
    drag({QPoint(100, 60), QPoint(380, 120)});
    EXPECT_NE(pad->grab().toImage(), blank) << "the stroke is visible on the pad";

    controller.clear();
    EXPECT_TRUE(controller.isEmpty());
    EXPECT_FALSE(controller.toPng().has_value());
    EXPECT_EQ(pad->grab().toImage(), blank) << "the pad looks as before signing, hint included";
}

TEST_F(SignaturePadTest, TheCanvasImageKeepsTheWholeAreaAtTwiceItsSize)
{
    showPad(QSize(480, 200));
    QTest::mouseClick(pad.get(), Qt::LeftButton, {}, QPoint(440, 170));
    QImage image;
    ASSERT_TRUE(image.loadFromData(controller.toCanvasPng(), "PNG"));
    ASSERT_EQ(image.size(), QSize(960, 400));
    EXPECT_EQ(qAlpha(image.pixel(10, 10)), 0) << "transparent ground, no base line";
    EXPECT_EQ(qAlpha(image.pixel(480, 400 - 96)), 0) << "the base line is the pad's, not the image's";
    // A dot of radius 1.2 at twice the scale: 2.4 pixels round (880, 340), near the lower right.
    const QPoint centre(880, 340);
    EXPECT_GT(qAlpha(image.pixel(centre)), 200);
    EXPECT_GT(qAlpha(image.pixel(centre + QPoint(1, 0))), 100);
    EXPECT_EQ(qAlpha(image.pixel(centre + QPoint(4, 0))), 0);
    EXPECT_EQ(qAlpha(image.pixel(centre + QPoint(0, -4))), 0);
}

} // namespace
} // namespace mirovel::shared
