// The default window drawn at the start, middle and end of its animation in both themes, and as a
// 72 px thumbnail, compared with stored pictures in golden/.
//
// Text is set offscreen in the Geist faces from the resources, so pictures differ slightly between
// machines in the anti-aliasing of figures and labels: a pixel counts as different when a channel
// differs by more than 24, and a picture passes with up to 0.5 % of its pixels different.
//
// After a deliberate change to the drawing, write the pictures anew and look at them before committing:
//   MIROVEL_UPDATE_GOLDEN=1 MIROVEL_SOURCE_DIR=$PWD build/tests/drawing_test
//   --gtest_filter='WindowGolden*'
// A failed comparison leaves the drawn picture beside the temporary folder's name in the test output.

#include "domain_widgets/window_thumb.h"
#include "drawing/window_painter.h"
#include "drawing_designs.h"
#include "theme/theme.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using namespace drawing_test;
using mirovel::drawing::WindowPainter;
using mirovel::theme::MColors;

const QSize kGoldenCanvas(640, 480);
constexpr int kChannelTolerance = 24;
constexpr double kPixelShare = 0.005;

QString goldenDir()
{
    const QString source = qEnvironmentVariable("MIROVEL_SOURCE_DIR");
    return QDir(source.isEmpty() ? QStringLiteral(".") : source)
        .filePath(QStringLiteral("tests/drawing/golden"));
}

/** The configurator's default window: two tilt-turn columns, the right one selected. */
std::shared_ptr<const Construction> defaultWindow()
{
    return build(Design::columns({Opening::tiltTurnLeft, Opening::tiltTurnRight}, 1300, 1400));
}

QImage draw(const WindowPainter &painter, const QSize &size, const MColors &colors)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colors.bg);
    QPainter p(&image);
    painter.paint(p, QSizeF(size));
    return image;
}

/** Compares with the stored picture, or stores it when asked to. */
void expectGolden(const QImage &image, const QString &name)
{
    const QString path = QDir(goldenDir()).filePath(name + QStringLiteral(".png"));
    if (qEnvironmentVariableIsSet("MIROVEL_UPDATE_GOLDEN")) {
        QDir().mkpath(goldenDir());
        ASSERT_TRUE(image.save(path)) << path.toStdString();
        return;
    }
    const QImage stored = QImage(path).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(stored.isNull()) << "no stored picture " << path.toStdString();
    ASSERT_EQ(stored.size(), image.size());
    qsizetype different = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(stored.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (std::abs(qRed(a[x]) - qRed(b[x])) > kChannelTolerance ||
                std::abs(qGreen(a[x]) - qGreen(b[x])) > kChannelTolerance ||
                std::abs(qBlue(a[x]) - qBlue(b[x])) > kChannelTolerance ||
                std::abs(qAlpha(a[x]) - qAlpha(b[x])) > kChannelTolerance)
                ++different;
        }
    }
    const double share = static_cast<double>(different) / (image.width() * image.height());
    if (share > kPixelShare) {
        const QString drawn = QDir::temp().filePath(name + QStringLiteral(".drawn.png"));
        image.save(drawn);
        ADD_FAILURE() << name.toStdString() << ": " << different << " pixels differ; drawn picture in "
                      << drawn.toStdString();
    }
}

class WindowGolden : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { mirovel::theme::Theme::loadFonts(); }
};

TEST_F(WindowGolden, DefaultWindowAtThreeMomentsInBothThemes)
{
    const auto window = defaultWindow();
    struct Theme
    {
        const char *name;
        const MColors &colors;
    };
    for (const Theme &theme :
         {Theme{"light", mirovel::theme::lightPalette()}, Theme{"dark", mirovel::theme::darkPalette()}}) {
        for (const double progress : {0.0, 0.5, 1.0}) {
            const QString name = QStringLiteral("default_%1_%2")
                                     .arg(QLatin1String(theme.name))
                                     .arg(progress * 10, 2, 'f', 0, QLatin1Char('0'));
            SCOPED_TRACE(name.toStdString());
            const WindowPainter painter(theme.colors, window, {.progress = progress, .selectedId = "A2"});
            expectGolden(draw(painter, kGoldenCanvas, theme.colors), name);
        }
    }
}

TEST_F(WindowGolden, ThumbnailOf72Pixels)
{
    mirovel::theme::Theme::instance().setDark(false);
    mirovel::domain_widgets::WindowThumb thumb(defaultWindow(), 72);
    EXPECT_EQ(thumb.size(), QSize(72, 72));
    expectGolden(draw(thumb.painter(), thumb.size(), mirovel::theme::lightPalette()),
                 QStringLiteral("thumb_72"));
}

} // namespace
