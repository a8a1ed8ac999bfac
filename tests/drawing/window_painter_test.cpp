// The painter's layers as they show in pixels: what each phase draws, handles and drive symbols, and
// when a canvas has to be painted again.

#include "drawing/door_panels.h"
#include "drawing/drawing_colors.h"
#include "drawing/window_painter.h"
#include "drawing_designs.h"
#include "theme/colors.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace drawing_test;
using mirovel::drawing::DrawingFit;
using mirovel::drawing::WindowPainter;
using mirovel::theme::lightPalette;

// Fits in these tests are computed from the same size the picture is rendered at. If the two
// differed, `toPixels` would point at the wrong pixels and the colour checks would sample
// something else.
const QSize kPainterCanvas(800, 600);
/** A background no layer uses, so "nothing drawn here" is a plain comparison. */
const QColor kBackground(255, 0, 255);

// Fills the image before painting, because a new QImage holds uninitialised memory. Whatever the
// painter leaves alone keeps the background colour, which lets a test tell "not drawn" from "drawn
// in the surface colour".
QImage render(const WindowPainter &painter, QSize size = kPainterCanvas)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(kBackground);
    QPainter p(&image);
    painter.paint(p, QSizeF(size));
    return image;
}

// Rounds to the nearest pixel, so (10.6, 4.4) reads pixel (11, 4). The point has to lie inside the
// image: beyond it Qt gives an invalid colour whose channels read 0, and a test would compare with
// black.
QColor pixel(const QImage &image, const QPointF &at)
{
    return image.pixelColor(at.toPoint());
}

/** Whether two colours are the same within a rounding step of blending. */
bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    // The channels are judged one by one, not by their sum: with a tolerance of 3, a red of 252
    // still matches 255 and 251 does not. Alpha is not compared.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

/** The darkest pixel within one pixel of `at`: a thin diagonal line seldom crosses one pixel's centre. */
int darkestNear(const QImage &image, const QPointF &at)
{
    // Starts at the highest lightness there is, so the nine pixels read below can only lower it.
    int darkest = 255;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
            darkest = std::min(darkest, image.pixelColor(at.toPoint() + QPoint(dx, dy)).lightness());
    }
    return darkest;
}

// Maps the whole box to pixels first and takes the centre there, so the point follows the scale
// and origin of the fit the picture was drawn with.
QPointF centreOf(const DrawingFit &fit, const Box &box)
{
    return fit.toPixels(box).center();
}

// Renders one construction at progress 0 and at the default progress and reads the same points in
// both, so a difference comes from the animation alone.
TEST(WindowPainterPhases, ProgressZeroShowsOnlyTheFillsThatDoNotFadeIn)
{
    const Design design = Design::single(1300, 1400, Opening::tiltTurnRight);
    const auto construction = build(design);
    const DrawingFit fit = WindowPainter::fit(QSizeF(kPainterCanvas), design);
    const auto &leafLayout = construction->leaves().front();
    const QPointF glass = centreOf(fit, leafLayout.glassBox);
    // Half of the 64 mm frame face, well away from the corners. The sash point below lies 30 mm
    // inside the sash's outer edge, which keeps it on the sash profile and off the glass.
    const QPointF frameBand = fit.toPixels(32, 700);
    const QPointF sashBand = fit.toPixels(leafLayout.sash->x + 30, 300);

    const QImage start = render(WindowPainter(lightPalette(), construction, {.progress = 0}));
    EXPECT_TRUE(near(pixel(start, frameBand), lightPalette().surface))
        << "the frame band is there from the start";
    EXPECT_TRUE(near(pixel(start, glass), kBackground)) << "infills are fully transparent";
    EXPECT_TRUE(near(pixel(start, sashBand), kBackground)) << "sashes fade in with the panes";
    // No outline is traced yet: the outer edge of the frame shows the band's own fill.
    EXPECT_TRUE(near(pixel(start, fit.toPixels(650, 0)), lightPalette().surface));

    // Progress is left at its default here, which has to mean the finished drawing.
    const QImage end = render(WindowPainter(lightPalette(), construction));
    EXPECT_TRUE(near(pixel(end, glass), lightPalette().glass));
    EXPECT_TRUE(near(pixel(end, sashBand), lightPalette().surface));
    // The same outer edge point that showed the plain band at the start must now be dark, which
    // only a traced line can make it.
    EXPECT_LT(pixel(end, fit.toPixels(650, 0)).lightness(), 128) << "the outline is traced";
}

// Computes the place of a handle for both sashes, the passive one included, and looks for the
// stroke colour there. Asking for the passive sash's rectangle too is what shows that the painter
// left the handle out, rather than drew it elsewhere.
TEST(WindowPainterHandles, PassiveSashOfAnAdapterPairHasNoHandle)
{
    const Design design = adapterPair();
    const auto construction = build(design);
    const DrawingFit fit = WindowPainter::fit(QSizeF(kPainterCanvas), design);
    const QImage image = render(WindowPainter(lightPalette(), construction));
    ASSERT_EQ(construction->leaves().size(), 2u);
    for (const auto &layout : construction->leaves()) {
        SCOPED_TRACE(layout.leaf->id());
        // The static `handleRect` takes pixels and the fit's scale, so the sash box is converted
        // first. Its centre is sampled to stay clear of the blended edges.
        const QRectF handle =
            WindowPainter::handleRect(fit.toPixels(*layout.sash), layout.leaf->opening(), fit.scale);
        // The tolerance of 40 is wide in both directions: a handle may be off the pure stroke
        // colour by blending, and a passive sash must be clearly different from it.
        const QColor colour = pixel(image, handle.center());
        if (layout.passive)
            EXPECT_FALSE(near(colour, lightPalette().stroke, 40));
        else
            EXPECT_TRUE(near(colour, lightPalette().stroke, 40));
        // Both carry their opening symbol: its second dash runs from 9 to 14 px along the line from the
        // glass box's top corner on the hinge side to the middle of the other side.
        const QRectF glass = fit.toPixels(layout.glassBox);
        // In this pair `turnLeft` is hinged on the left, so its symbol starts at the left corner
        // and points to the middle of the right side; the other sash is the mirror image.
        const bool hingeLeft = layout.leaf->opening() == Opening::turnLeft;
        const QPointF corner = hingeLeft ? glass.topLeft() : glass.topRight();
        const QPointF tip(hingeLeft ? glass.right() : glass.left(), glass.center().y());
        // Dividing by the length gives a unit vector, so the distances below are pixels along the
        // line whatever the size of the glass box.
        const QPointF along = (tip - corner) / std::hypot(tip.x() - corner.x(), tip.y() - corner.y());
        // 11.5 is the middle of the dash from 9 to 14. At 7 the line is still in the gap before
        // that dash, so the glass colour shows.
        EXPECT_FALSE(near(pixel(image, corner + along * 11.5), lightPalette().glass, 8));
        EXPECT_TRUE(near(pixel(image, corner + along * 7), lightPalette().glass, 8)) << "between two dashes";
    }
}

// One shutter drive and what is expected beside the frame: `left` and `right` say whether
// something is drawn on that side, not where the drive is set to stand. For a motor both are false
// although its `side` is "right".
struct PainterDriveCase
{
    const char *name;
    ShutterDrive drive;
    std::string side;
    bool compact;
    bool left;
    bool right;
};

// Reads one point on each side of the frame for each drive. Strap and crank hang on the side they
// are given, motor and remote show nothing there, and a compact drawing drops even the strap.
TEST(WindowPainterShutter, DriveSymbolStandsAtTheBoxEndOfItsSide)
{
    const std::vector<PainterDriveCase> cases{
        {"strap right", ShutterDrive::strap, "right", false, false, true},
        {"strap left", ShutterDrive::strap, "left", false, true, false},
        {"crank left", ShutterDrive::crank, "left", false, true, false},
        {"motor", ShutterDrive::motor, "right", false, false, false},
        {"remote", ShutterDrive::remote, "left", false, false, false},
        {"compact strap", ShutterDrive::strap, "left", true, false, false},
    };
    for (const PainterDriveCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Design design =
            withExtras(Design::single(1300, 1400), Shutter(false, c.side, ShutterMount::top, 200, c.drive));
        const auto construction = build(design);
        // Without the chains, whose figures stand beside the frame too.
        const QImage image = render(
            WindowPainter(lightPalette(), construction, {.compact = c.compact, .showDimensions = false}));
        // The fit has to use the margins the painter uses for the same mode: 3 px all round when
        // compact, the defaults otherwise. With the wrong ones the origin and scale shift and the
        // points miss the symbol.
        const DrawingFit fit = WindowPainter::fit(QSizeF(kPainterCanvas), design,
                                                  c.compact ? mirovel::drawing::DrawingMargins::uniform(3)
                                                            : mirovel::drawing::DrawingMargins{});
        // The strap runs out 9 px from the box's end and down to the frame's middle (the crank to 0.42
        // of it); just below, both hang beside the frame, where nothing else is drawn.
        const double m = fit.origin.y() + (c.drive == ShutterDrive::strap ? 0.5 : 0.42) * 1400 * fit.scale;
        const QPointF left(fit.origin.x() - 9, m + 4);
        const QPointF right(fit.origin.x() + 1300 * fit.scale + 9, m + 4);
        // Both sides are checked in every case, so a symbol drawn on the wrong side fails twice:
        // once where it is missing and once where it stands.
        EXPECT_EQ(!near(pixel(image, left), kBackground), c.left);
        EXPECT_EQ(!near(pixel(image, right), kBackground), c.right);
    }
}

// Samples one point 3 mm above the lower end of the curtain, the last place it reaches. The end
// lies at 1300, the height of 1500 less the box of 200.
TEST(WindowPainterShutter, ShutterAloneCoversTheWholeHeightAtFullProgress)
{
    const Design design = Design::shutterAlone(
        Shutter(false, "right", ShutterMount::top, 200, ShutterDrive::motor), 1000, 1500);
    const auto construction = build(design);
    const DrawingFit fit = WindowPainter::fit(QSizeF(kPainterCanvas), design);
    const QImage image = render(WindowPainter(lightPalette(), construction));
    const QColor curtain = pixel(image, fit.toPixels(500, 1300 - 3));
    EXPECT_FALSE(near(curtain, kBackground));
    // At 0.55 the same point is still background, which shows that the covering seen at full
    // progress is a result of the animation and not a fill that is there from the start.
    const QImage half = render(WindowPainter(lightPalette(), construction, {.progress = 0.55}));
    EXPECT_TRUE(near(pixel(half, fit.toPixels(500, 1300 - 3)), kBackground))
        << "the curtain is still coming down";
}

TEST(WindowPainterShutter, AShutterOnlyDesignWithoutItsShutterDrawsNoUnit)
{
    // A stored design can say "shutter only" and carry no shutter; it is drawn as nothing, not read
    // through an empty shutter.
    const Design design(1000, 1200, leaf("A1"), false, std::nullopt, true);
    const auto construction = build(design);
    const DrawingFit fit = WindowPainter::fit(QSizeF(kPainterCanvas), design);
    // The dimension chains are switched off so that a mark at one of the sampled points could come
    // only from the unit. The points are its middle, where a curtain or pane would show, and its
    // outer corner, where a frame would.
    const QImage image = render(WindowPainter(lightPalette(), construction, {.showDimensions = false}));
    EXPECT_TRUE(near(pixel(image, fit.toPixels(500, 600)), kBackground));
    EXPECT_TRUE(near(pixel(image, fit.toPixels(0, 0)), kBackground));
}

// Compares the same point of field A1 plain, hovered, and hovered while selected. Selection wins
// over hover: the third colour must equal the first exactly, so selecting must not tint the inside
// of the pane either.
TEST(WindowPainterOverlays, HoverTintsAFieldUnlessItIsSelected)
{
    const Design design = Design::columns({Opening::fixed, Opening::fixed}, 1300, 1400);
    const auto construction = build(design);
    const DrawingFit fit = WindowPainter::fit(QSizeF(kPainterCanvas), design);
    // Inside the left field's glass, which runs from 64 to 608 mm across, and away from its
    // centre.
    const QPointF inA1 = fit.toPixels(200, 500);
    const QColor plain = pixel(render(WindowPainter(lightPalette(), construction)), inA1);
    const QColor hovered =
        pixel(render(WindowPainter(lightPalette(), construction, {.hoverId = "A1"})), inA1);
    const QColor both = pixel(
        render(WindowPainter(lightPalette(), construction, {.hoverId = "A1", .selectedId = "A1"})), inA1);
    EXPECT_NE(plain, hovered);
    EXPECT_EQ(plain, both);
    // An id that names no leaf marks nothing.
    EXPECT_EQ(render(WindowPainter(lightPalette(), construction, {.hoverId = "__dim", .selectedId = "X9"})),
              render(WindowPainter(lightPalette(), construction)));
}

// Draws the same door with a bottom frame bar and with a threshold, and looks for the mitre lines
// in the corners. The second design reuses the first one's size and root, so the threshold is the
// only difference.
TEST(WindowPainterFrame, ThresholdEndsTheInnerFrameAndDropsTheBottomMitres)
{
    for (const bool threshold : {false, true}) {
        SCOPED_TRACE(threshold ? "threshold" : "frame bar");
        const Design plain = Design::single(1000, 2000, Opening::doorInLeft);
        const Design design(plain.width(), plain.height(), plain.root(), threshold);
        const auto construction = build(design);
        const DrawingFit fit = WindowPainter::fit(QSizeF(kPainterCanvas), design);
        const QImage image = render(WindowPainter(lightPalette(), construction, {.showDimensions = false}));
        // Halfway along the bottom-left mitre, from the outer corner to the inner one (frame face 64).
        const QPointF mitre = fit.toPixels(32, 2000 - 32);
        const int surface = lightPalette().surface.lightness();
        // A lightness more than 20 below the surface counts as a line. The nearby pixels are
        // searched because a mitre runs diagonally and may pass beside the exact point.
        EXPECT_EQ(darkestNear(image, mitre) < surface - 20, !threshold);
        EXPECT_LT(darkestNear(image, fit.toPixels(32, 32)), surface - 20) << "the top mitres stay";
    }
}

// Renders a door panel twice with one painter, before and after its picture is loaded. As the
// painter is unchanged, the second result shows that the picture is looked up while painting and
// not when the painter is built.
TEST(WindowPainterPanels, GroovesUntilThePictureArrivesThenThePicture)
{
    const Design design(800, 2000, leaf("A1", Opening::fixed, Fill::panel, "AN-20"));
    const auto construction = build(design);
    const DrawingFit fit = WindowPainter::fit(QSizeF(kPainterCanvas), design);
    const QRectF pane = fit.toPixels(construction->leaves().front().glassBox);
    // A row of the grooves, every 10 px from the pane's top, and a row between two of them.
    const QPointF onGroove(pane.center().x(), std::round(pane.top() + 40));
    // With grooves at 40 and 50 px from the top, 45 is midway. The points are rounded to whole
    // pixels so that a fraction in the pane's top does not move them onto a neighbouring row.
    const QPointF between(pane.center().x(), std::round(pane.top() + 45));
    const WindowPainter painter(lightPalette(), construction, {.showDimensions = false});

    // This has to come before the wait: the grooves are drawn only as long as the picture is not
    // there.
    const QImage before = render(painter);
    EXPECT_TRUE(near(pixel(before, between), lightPalette().sunken));
    EXPECT_FALSE(near(pixel(before, onGroove), lightPalette().sunken, 2));

    // `qWaitFor` keeps the event loop running while it polls, so the load can finish. The
    // assertion ends the test on a timeout instead of judging a picture that still has grooves.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return !mirovel::drawing::DoorPanels::image(QStringLiteral("AN-20")).isNull(); }));
    const QImage after = render(painter);
    // The anthracite picture covers the pane.
    EXPECT_LT(pixel(after, between).lightness(), 110);
}

// Each row changes one argument against `base` and states whether the canvas must be painted
// again. A new painter argument that alters the picture needs a row here and a place in the
// comparison.
TEST(WindowPainterRepaint, ComparesTheArgumentsThatChangeThePicture)
{
    const auto construction = build(Design::single(1000, 1000));
    const auto same = build(Design::single(1000, 1000));
    const WindowPainter base(lightPalette(), construction);
    struct Case
    {
        const char *name;
        WindowPainter next;
        bool repaint;
    };
    // Constructions are compared as objects, not by content: `same` has equal measures and still
    // asks for a repaint. The last two rows expect false, so a change of `compact` or
    // `showDimensions` alone does not ask for one.
    const std::vector<Case> cases{
        {"identical", WindowPainter(lightPalette(), construction), false},
        {"equal construction, another object", WindowPainter(lightPalette(), same), true},
        {"other colour set", WindowPainter(mirovel::theme::darkPalette(), construction), true},
        {"selection", WindowPainter(lightPalette(), construction, {.selectedId = "A1"}), true},
        {"hover", WindowPainter(lightPalette(), construction, {.hoverId = "A1"}), true},
        {"progress", WindowPainter(lightPalette(), construction, {.progress = 0.5}), true},
        {"frame colour", WindowPainter(lightPalette(), construction, {.frameColor = QColor(10, 20, 30)}),
         true},
        {"shutter colour", WindowPainter(lightPalette(), construction, {.shutterColor = QColor(10, 20, 30)}),
         true},
        {"pane looks", WindowPainter(lightPalette(), construction, {.paneLooks = {{"A1", 0xFF102030u}}}),
         true},
        {"compact only", WindowPainter(lightPalette(), construction, {.compact = true}), false},
        {"dimensions only", WindowPainter(lightPalette(), construction, {.showDimensions = false}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The new painter is asked and the old one is passed in, the order in which a canvas would
        // replace its painter.
        EXPECT_EQ(c.next.shouldRepaint(base), c.repaint);
    }
    // Pane looks are compared by content: two maps built separately with the same entry must not
    // cause a repaint, unlike two equal constructions.
    const WindowPainter looks(lightPalette(), construction, {.paneLooks = {{"A1", 0xFF102030u}}});
    EXPECT_FALSE(WindowPainter(lightPalette(), construction, {.paneLooks = {{"A1", 0xFF102030u}}})
                     .shouldRepaint(looks));
}

// White gives no frame colour at all, which is different from returning the surface colour;
// another colour is blended with the surface by 0.15.
TEST(DrawingColors, FrameColourOfTheCanvas)
{
    const QColor surface = lightPalette().surface;
    EXPECT_FALSE(mirovel::drawing::drawingFrameColor(Qt::white, surface))
        << "white is drawn in the surface colour";
    const QColor anthracite(0x38, 0x3e, 0x42);
    EXPECT_EQ(mirovel::drawing::drawingFrameColor(anthracite, surface),
              mirovel::drawing::blendColors(anthracite, surface, 0.15));
    EXPECT_NEAR(mirovel::drawing::relativeLuminance(Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(mirovel::drawing::relativeLuminance(Qt::black), 0.0, 1e-9);
    // Alpha is blended like the other channels and the colours are not weighted by it: red is 200
    // / 2 = 100 although the first colour is fully transparent. Alpha comes to 127.5 and is
    // rounded up to 128.
    EXPECT_EQ(mirovel::drawing::blendColors(QColor(0, 0, 0, 0), QColor(200, 100, 50, 255), 0.5),
              QColor(100, 50, 25, 128));
}

} // namespace
