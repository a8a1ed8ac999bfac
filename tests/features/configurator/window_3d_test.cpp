// The 3D view: turning by dragging, the intro, where sashes go as they open, the parts each kind of leaf
// and frame has, what stays visible from behind, the colours glass and shutters take, and what is kept
// between the frames of a drag.

#include "engine/construction.h"
#include "features/configurator/window_3d.h"
#include "grab_on_failure.h"
#include "theme/colors.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using namespace mirovel;
using engine::Design;
using engine::Opening;
using features::configurator::Face3D;
using features::configurator::kDefaultGlass;
using features::configurator::kHandleColor;
using features::configurator::ShownFace;
using features::configurator::Window3D;
using features::configurator::Window3DPainter;
using features::configurator::Window3DScene;

// Uses a default SystemGeometry, so a test may compare face coordinates with the fields of its own
// default-made one. Each call makes a new object, even for an equal design, which matters where
// the painter decides whether it can keep its faces.
std::shared_ptr<const engine::Construction> built(const Design &design)
{
    return std::make_shared<const engine::Construction>(
        engine::Construction::of(design, engine::SystemGeometry{}));
}

// Sets the construction only; pane looks and colours stay at their defaults.
Window3DScene sceneOf(const Design &design)
{
    Window3DScene scene;
    scene.construction = built(design);
    return scene;
}

const theme::MColors &light = theme::lightPalette();

// The result points into the given vector, so it is good only as long as that vector keeps its
// elements. Copy the face before asking the painter for another opening.
const Face3D *glassFace(const std::vector<Face3D> &faces)
{
    for (const Face3D &face : faces)
        if (face.glass)
            return &face;
    return nullptr;
}

// Starts from the first corner, so the face must have at least one point.
double minZ(const Face3D &face)
{
    double z = face.points[0].z;
    for (const auto &p : face.points)
        z = std::min(z, p.z);
    return z;
}

double maxZ(const Face3D &face)
{
    double z = face.points[0].z;
    for (const auto &p : face.points)
        z = std::max(z, p.z);
    return z;
}

// Sends the events straight to the widget, so points outside it arrive as well. A drag from x 200
// to 300 moves to 250 and then 300, 50 px each. As Qt expects of a move, the changed button is
// NoButton while the held buttons still include the left one.
void drag(QWidget *widget, QPointF from, QPointF to)
{
    QMouseEvent press(QEvent::MouseButtonPress, from, widget->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // Two steps, so the movement is summed over several updates.
    const QPointF middle = (from + to) / 2;
    for (const QPointF &at : {middle, to}) {
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, to, widget->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

TEST(Window3DView, DraggingTurnsAndTipsWithinLimits)
{
    Window3D view;
    mirovel::test::GrabOnFailure grab(&view);
    view.setScene(sceneOf(Design::single(1000, 1200)));
    view.resize(600, 400);
    view.show();
    EXPECT_DOUBLE_EQ(view.yaw(), -0.55);
    EXPECT_DOUBLE_EQ(view.pitch(), 0.16);

    drag(&view, {200, 200}, {300, 200});
    // The rate is 0.008 rad per pixel, which takes the yaw from -0.55 to 0.25.
    EXPECT_NEAR(view.yaw(), -0.55 + 0.8, 1e-12) << "100 px to the right add 0.8 rad";
    EXPECT_DOUBLE_EQ(view.pitch(), 0.16);

    drag(&view, {300, 200}, {100, 200});
    // 200 px to the left take off 1.6 rad: 0.25 - 1.6 = -1.35, which is brought back into the turn
    // as about 4.93.
    EXPECT_NEAR(view.yaw(), 2 * std::numbers::pi + 0.25 - 1.6, 1e-12) << "kept within one turn";

    // Dragging down raises the pitch and dragging up lowers it. The travel is long enough to run
    // into each limit, so the results are the limits themselves, 0.6 and -0.5, and can be compared
    // exactly.
    drag(&view, {300, 10}, {300, 390});
    drag(&view, {300, 10}, {300, 390});
    EXPECT_DOUBLE_EQ(view.pitch(), 0.6);
    drag(&view, {300, 390}, {300, -2000});
    EXPECT_DOUBLE_EQ(view.pitch(), -0.5);
}

TEST(Window3DView, SwingsInFromAFrontViewWithin900Ms)
{
    Window3D view;
    view.setScene(sceneOf(Design::single(1000, 1200)));
    view.resize(400, 300);
    view.show();
    EXPECT_LT(view.introProgress(), 0.5);
    // The intro has to end at exactly 1.0, not merely near it. The wait is an upper bound and
    // stops as soon as that value is seen.
    EXPECT_TRUE(QTest::qWaitFor([&view] { return view.introProgress() == 1.0; }, 2000));
}

// Fixes the coordinates the other scene tests lean on: x runs from 0 to W, y from 0 at the top to
// H at the bottom, and z through the depth, growing towards the room. A frame is 70 deep from z 0,
// and a closed sash with its handle may reach 104.4.
TEST(Window3DScene, AtOpenZeroNothingMovesAndASlidingSashStepsInAtOnce)
{
    struct Case
    {
        const char *name;
        Opening opening;
    };
    const std::vector<Case> cases = {
        {"turn", Opening::turnLeft},
        {"tilt-turn", Opening::tiltTurnRight},
        {"tilt", Opening::tilt},
        {"top hung", Opening::topHung},
        {"slide", Opening::slideLeft},
        {"door in", Opening::doorInLeft},
        {"door out", Opening::doorOutRight},
    };
    const double W = 1000, H = 1200;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window3DPainter painter;
        painter.setScene(sceneOf(Design::single(W, H, c.opening)));
        for (const Face3D &face : painter.faces(light, 0)) {
            for (const auto &p : face.points) {
                EXPECT_GE(p.x, 0);
                EXPECT_LE(p.x, W);
                EXPECT_GE(p.y, 0);
                EXPECT_LE(p.y, H);
                EXPECT_GE(p.z, 0);
                EXPECT_LE(p.z, 104.4 + 1e-9);
            }
        }
        const Face3D *glass = glassFace(painter.faces(light, 0));
        ASSERT_TRUE(glass);
        // A closed sash holds its glass at 50.4 whatever its opening type; a fixed light has it at
        // 35 instead.
        EXPECT_DOUBLE_EQ(glass->points[0].z, 50.4);
    }

    Window3DPainter sliding;
    sliding.setScene(sceneOf(Design::single(W, H, Opening::slideLeft)));
    // An opening of 1e-9 is practically closed, yet the sash must already have its full step
    // inwards: 50.4 + 38.5 = 88.9. The sideways travel, in contrast, grows with the opening.
    const Face3D *glass = glassFace(sliding.faces(light, 1e-9));
    ASSERT_TRUE(glass);
    for (const auto &p : glass->points)
        EXPECT_NEAR(p.z, 50.4 + 38.5, 1e-9) << "38.5 mm in as soon as it opens";
    // Copied, not pointed to, because the next call asks for another opening and the painter then
    // builds its faces anew.
    const auto closed = *glassFace(sliding.faces(light, 0));
    const auto open = *glassFace(sliding.faces(light, 0.5));
    const double sashWidth = built(Design::single(W, H, Opening::slideLeft))->leaves()[0].sash->w;
    // A fully open sash travels 82 % of its own width, so half open it has moved 41 %, and to the
    // left, hence the minus.
    EXPECT_NEAR(open.points[0].x - closed.points[0].x, -sashWidth * 0.82 * 0.5, 1e-9);
}

TEST(Window3DScene, DoorsSwingIntoTheRoomOrOutAboutTheirHingeSide)
{
    struct Case
    {
        const char *name;
        Opening opening;
        bool inward;
        bool hingeLeft;
    };
    const std::vector<Case> cases = {
        {"in, left", Opening::doorInLeft, true, true},    {"in, right", Opening::doorInRight, true, false},
        {"out, left", Opening::doorOutLeft, false, true}, {"out, right", Opening::doorOutRight, false, false},
        {"turn left", Opening::turnLeft, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Design design(1000, 2100, std::make_shared<const engine::Leaf>("A1", c.opening));
        const auto construction = built(design);
        // Each opening in the table has a sash, so the optional can be dereferenced; a fixed light
        // must not be added here.
        const engine::Box sash = *construction->leaves()[0].sash;
        const engine::Box g = construction->leaves()[0].glassBox;
        Window3DPainter painter;
        painter.setScene({construction, {}, std::nullopt, std::nullopt, std::nullopt});
        const Face3D *glass = glassFace(painter.faces(light, 1));
        ASSERT_TRUE(glass);
        // Corners 0 and 3 are on the left edge of the pane, 1 and 2 on the right.
        const auto &freeCorner = c.hingeLeft ? glass->points[1] : glass->points[0];
        const auto &hingeCorner = c.hingeLeft ? glass->points[0] : glass->points[1];
        // At full opening the free edge must clear the frame by more than half the pane's width:
        // beyond 70 plus that half on the room side, or below minus that half outside. The bound
        // leaves the exact swing angle open.
        if (c.inward)
            EXPECT_GT(freeCorner.z, 70 + 0.5 * g.w) << "into the room";
        else
            EXPECT_LT(freeCorner.z, -0.5 * g.w) << "out into the open";
        // Only x is compared, measured from the sash's hinge edge. A leaf turning about the wrong
        // side would bring its free corner closer to that edge than the other one.
        const double hingeX = c.hingeLeft ? sash.x : sash.right();
        EXPECT_LT(std::abs(hingeCorner.x - hingeX), std::abs(freeCorner.x - hingeX))
            << "the hinge side stays";
    }
}

TEST(Window3DScene, AFixedLightHasNoSashNorHandleAndItsGlassSitsMidFrame)
{
    Window3DPainter fixed;
    fixed.setScene(sceneOf(Design::single(1000, 1200, Opening::fixed)));
    // Asked for fully open on purpose: a fixed light must look the same at any opening, with its
    // glass at 35, half of the 70 deep frame.
    const std::vector<Face3D> &faces = fixed.faces(light, 1);
    const Face3D *glass = glassFace(faces);
    ASSERT_TRUE(glass);
    EXPECT_DOUBLE_EQ(glass->points[0].z, 35);
    for (const Face3D &face : faces) {
        EXPECT_NE(face.color, kHandleColor);
        EXPECT_LE(maxZ(face), 70) << "nothing stands out of the frame";
    }

    Window3DPainter turning;
    turning.setScene(sceneOf(Design::single(1000, 1200, Opening::turnRight)));
    // begin() and end() come from two calls, which is valid only because equal palette and opening
    // make the painter return the same kept list. Changing the arguments of one call would pair
    // iterators of different contents.
    EXPECT_EQ(std::count_if(turning.faces(light, 0).begin(), turning.faces(light, 0).end(),
                            [](const Face3D &face) { return face.color == kHandleColor; }),
              6)
        << "a handle is a box";
}

TEST(Window3DScene, AThresholdRunsTheSideBarsDownToTheFloor)
{
    // The last argument asks for the threshold.
    const Design door(1000, 2100, std::make_shared<const engine::Leaf>("A1", Opening::doorInLeft), true);
    Window3DPainter painter;
    painter.setScene(sceneOf(door));
    const engine::SystemGeometry geometry;
    bool sideToFloor = false;
    bool thresholdBar = false;
    for (const Face3D &face : painter.faces(light, 0)) {
        // A depth of 70 is the room side of the frame. Sash faces at other depths are left out, so
        // the rectangles below can belong to the frame alone.
        if (face.points[0].z != 70 || face.points[1].z != 70)
            continue; // only the inside faces of the frame's bars
        // The extremes start out of reach, so the first corner replaces all four and the loop
        // yields the face's bounding rectangle, whatever the order of its corners.
        double top = 1e9, bottom = -1e9, left = 1e9, right = -1e9;
        for (const auto &p : face.points) {
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
            left = std::min(left, p.x);
            right = std::max(right, p.x);
        }
        // The left bar has to cover the whole height, 0 to 2100, instead of stopping above a
        // bottom bar.
        if (left == 0 && right == geometry.frameFace && top == 0 && bottom == 2100)
            sideToFloor = true;
        // The threshold fills what is left between the side bars, from frameFace to 1000 -
        // frameFace, and is thresholdFace high measured up from the floor.
        if (left == geometry.frameFace && right == 1000 - geometry.frameFace &&
            top == 2100 - geometry.thresholdFace && bottom == 2100)
            thresholdBar = true;
    }
    EXPECT_TRUE(sideToFloor);
    EXPECT_TRUE(thresholdBar);
}

// White and no colour at all both fall back to the inside colour; any other colour is taken as it
// is.
TEST(Window3DScene, TheShutterTakesItsColourUnlessItIsWhite)
{
    const Design design =
        Design::single(1200, 1400)
            .copyWith({.shutter = engine::Shutter(false, "right", engine::ShutterMount::top, 220)});
    struct Case
    {
        const char *name;
        std::optional<QColor> shutter;
        // Compared with its alpha byte. QColor::fromRgb makes opaque colours, so 0x383E42 is
        // expected as 0xFF383E42.
        QRgb expected;
    };
    const QColor inside = QColor::fromRgb(0x5A3A22);
    const std::vector<Case> cases = {
        {"anthracite", QColor::fromRgb(0x383E42), 0xFF383E42},
        {"white", QColor(Qt::white), inside.rgba()},
        {"none", std::nullopt, inside.rgba()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window3DPainter painter;
        // Third is the inside colour and fifth the shutter's; the fields are positional, so a new
        // one in between would shift them.
        painter.setScene({built(design), {}, inside, std::nullopt, c.shutter});
        const std::vector<Face3D> &faces = painter.faces(light, 0);
        ASSERT_GE(faces.size(), 6u);
        // The shutter box is expected as the first six faces, one for each side, so this test
        // depends on the order in which faces are built. The size check above keeps the indexing
        // in range.
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_EQ(faces[k].color, c.expected);
        EXPECT_EQ(minZ(faces[1]), -63) << "the box stands out of the wall";
    }
}

TEST(Window3DScene, AShutterAloneDrawsItsRailsAndBoxOverTheCurtain)
{
    const Design design =
        Design::shutterAlone(engine::Shutter(false, "right", engine::ShutterMount::top, 220), 1200, 1400);
    Window3DPainter painter;
    painter.setScene(sceneOf(design));
    const std::vector<ShownFace> shown = painter.shownFaces({600, 600}, light, -0.55, 0.16, 0);
    ASSERT_FALSE(shown.empty());
    // Works as a latch: after the first layer-1 face any face of another layer fails. The final
    // check makes sure such a face was met at all, since the loop would also pass on a list with
    // layer 0 only.
    bool overlay = false;
    for (const ShownFace &face : shown) {
        if (face.face->layer == 1)
            overlay = true;
        else
            EXPECT_FALSE(overlay) << "every layer-0 face comes before the rails and the box";
    }
    EXPECT_TRUE(overlay);
}

// Both infills lie in the plane z = 35 of fixed lights, one of glass and one a panel. Turned by
// half a turn, the panel is dropped as a back face, but glass can be looked through from either
// side and has to remain.
TEST(Window3DScene, APanelSeenFromBehindDisappearsWhileGlassStays)
{
    const Design design(
        1400, 1200,
        std::make_shared<const engine::Division>(
            "S1", engine::SplitAxis::vertical,
            std::vector<engine::Part>{
                {700, std::make_shared<const engine::Leaf>("A1", Opening::fixed)},
                {700, std::make_shared<const engine::Leaf>("A2", Opening::fixed, engine::Fill::panel)}}));
    Window3DPainter painter;
    painter.setScene(sceneOf(design));
    const auto count = [&painter](double yaw) {
        int glass = 0, infill = 0;
        for (const ShownFace &shown : painter.shownFaces({800, 600}, light, yaw, 0, 0)) {
            const Face3D &face = *shown.face;
            // Opposite corners at 35 mean the whole face lies in the infill plane, which sorts out
            // the faces of the frame.
            const bool flat = face.points[0].z == 35 && face.points[2].z == 35;
            if (flat && face.glass)
                ++glass;
            else if (flat)
                ++infill;
        }
        return std::pair{glass, infill};
    };
    EXPECT_EQ(count(0), std::pair(1, 1));
    EXPECT_EQ(count(std::numbers::pi), std::pair(1, 0));
}

TEST(Window3DScene, GlassWithoutALookIsTheDefaultTintAndMostlyClear)
{
    const Design design = Design::single(1000, 1200, Opening::fixed);
    Window3DPainter painter;
    painter.setScene(sceneOf(design));
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(light.bg);
    {
        // The inner scope ends the QPainter before the pixels are read.
        QPainter p(&image);
        painter.paint(p, QSizeF(image.size()), light, 0, 0, 0);
    }
    // Straight on, the middle of the picture is the middle of the pane, with nothing behind it.
    const QColor seen = image.pixelColor(200, 200);
    const QColor tint = QColor::fromRgba(kDefaultGlass);
    // The default tint covers 28 % and lets 72 % of the background through. A background value of
    // 200 under a tint of 100 gives 144 + 28 = 172. The tolerance of 2 absorbs rounding to whole
    // colour steps.
    const auto mix = [](int under, int over) { return under * 0.72 + over * 0.28; };
    EXPECT_NEAR(seen.red(), mix(light.bg.red(), tint.red()), 2);
    EXPECT_NEAR(seen.green(), mix(light.bg.green(), tint.green()), 2);
    EXPECT_NEAR(seen.blue(), mix(light.bg.blue(), tint.blue()), 2);

    Window3DScene tinted = sceneOf(design);
    // Looks are keyed by the leaf's id, which is A1 for this single unit. The look is given as
    // opaque, yet the fill comes out at 0.88: the painter takes the colour and applies its own
    // opacity.
    tinted.paneLooks = {{"A1", 0xFF808080}};
    painter.setScene(tinted);
    for (const ShownFace &shown : painter.shownFaces({400, 400}, light, 0, 0, 0)) {
        if (!shown.face->glass)
            continue;
        const QColor fill = Window3DPainter::fillOf(shown);
        EXPECT_EQ(fill.rgb(), QColor(0x80, 0x80, 0x80).rgb());
        EXPECT_NEAR(fill.alphaF(), 0.88, 0.01);
    }
}

TEST(Window3DScene, ADragReusesTheFacesAndTheShadow)
{
    const Design design = Design::columns({Opening::tiltTurnLeft, Opening::tiltTurnRight}, 1300, 1400);
    Window3DPainter painter;
    // Held in a variable so that the same object can be set again later; calling built() twice
    // would give two units.
    const auto construction = built(design);
    painter.setScene({construction, {}, std::nullopt, std::nullopt, std::nullopt});
    QImage image(600, 500, QImage::Format_ARGB32_Premultiplied);
    // Draws one whole frame as the widget would, on a cleared image. The build counters read
    // afterwards are totals since the painter was made, so each expectation builds on the frames
    // before it.
    const auto frame = [&](double yaw, double pitch, double open, const theme::MColors &colors = light) {
        image.fill(colors.bg);
        QPainter p(&image);
        painter.paint(p, QSizeF(image.size()), colors, yaw, pitch, open);
    };
    frame(-0.55, 0.16, 0);
    EXPECT_EQ(painter.sceneBuilds(), 1);
    EXPECT_EQ(painter.shadowBuilds(), 1);
    // Ten steps of 0.008 rad equal a drag of 10 px and end at -0.47, where the unit looks only a
    // little wider.
    for (int step = 1; step <= 10; ++step)
        frame(-0.55 + step * 0.008, 0.16, 0);
    EXPECT_EQ(painter.sceneBuilds(), 1) << "turning changes no face";
    EXPECT_EQ(painter.shadowBuilds(), 1) << "a slightly wider shadow is the kept one stretched";

    // -1.5 rad is close to a quarter turn, so the unit is seen almost edge-on and its shadow is
    // far too narrow to be stretched from the kept one.
    frame(-1.5, 0.16, 0);
    EXPECT_EQ(painter.shadowBuilds(), 2) << "a much narrower shadow is blurred anew";

    painter.setScene({construction, {}, std::nullopt, std::nullopt, std::nullopt});
    frame(-1.5, 0.16, 0);
    EXPECT_EQ(painter.sceneBuilds(), 1) << "the same unit again";

    frame(-1.5, 0.16, 0.5);
    EXPECT_EQ(painter.sceneBuilds(), 2) << "the sashes moved";
    frame(-1.5, 0.16, 0.5, theme::darkPalette());
    EXPECT_EQ(painter.sceneBuilds(), 3) << "panels follow the theme";
    // The design is equal but the construction is a new object, and that is enough to rebuild.
    // Together with the repeat above, this shows that the kept faces hang on the object's
    // identity.
    painter.setScene({built(design), {}, std::nullopt, std::nullopt, std::nullopt});
    frame(-1.5, 0.16, 0.5, theme::darkPalette());
    EXPECT_EQ(painter.sceneBuilds(), 4) << "another unit";
}

} // namespace
