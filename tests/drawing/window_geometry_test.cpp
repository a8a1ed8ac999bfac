// Fit, dimension stops and chains, and the hit tests the canvas maps the pointer through.

#include "drawing/window_painter.h"
#include "drawing_designs.h"

#include <gtest/gtest.h>

namespace {

using namespace drawing_test;
using mirovel::drawing::DimensionChain;
using mirovel::drawing::DimHit;
using mirovel::drawing::DividerHit;
using mirovel::drawing::DrawingFit;
using mirovel::drawing::WindowPainter;

// The margins take 108 pixels of the width and 100 of the height, which leaves the 692 × 500 used
// in the fit tests.
const QSizeF kGeometryCanvas(800, 600);

/** The pixel point of a millimetre point in the default fit of `design` in `kGeometryCanvas`. */
QPointF at(const Design &design, double x, double y)
{
    // Points outside the frame work too: a negative coordinate lands left of it or above it.
    return WindowPainter::fit(kGeometryCanvas, design).toPixels(x, y);
}

// Gives the first match, or null if there is none. The pointer leads into `chains`, so that vector
// has to stay alive and unchanged while it is used.
const DimensionChain *chainOf(const std::vector<DimensionChain> &chains, bool horizontal, bool overall)
{
    for (const DimensionChain &chain : chains) {
        if (chain.horizontal == horizontal && chain.overall == overall)
            return &chain;
    }
    return nullptr;
}

TEST(WindowFit, CentresTheUnitInsideTheMargins)
{
    const Design design = Design::single(1300, 1400);
    const DrawingFit fit = WindowPainter::fit(kGeometryCanvas, design);
    // The smaller ratio wins so that both sides fit: 692 / 1300 is 0.532 and 500 / 1400 is 0.357,
    // so the height decides. The unit is then 464.3 pixels wide, and the spare 227.7 are split
    // evenly to its left and right.
    const double scale = std::min(692.0 / 1300, 500.0 / 1400);
    EXPECT_DOUBLE_EQ(fit.scale, scale);
    EXPECT_DOUBLE_EQ(fit.origin.x(), 56 + (692 - 1300 * scale) / 2);
    EXPECT_DOUBLE_EQ(fit.origin.y(), 28 + (500 - 1400 * scale) / 2);
}

TEST(WindowFit, CountsShutterBoxAndExtensionProfilesInTheUnit)
{
    // The four figures are the bottom, top, left and right profiles, in that order.
    const Design design = withExtras(Design::single(1300, 1400),
                                     Shutter(false, "right", ShutterMount::top, 200), 30, 20, 40, 10);
    const DrawingFit fit = WindowPainter::fit(kGeometryCanvas, design);
    const double tw = 1300 + 40 + 10;
    // Box, top profile, frame and bottom profile make 1650 mm, so the scale is 500 / 1650, about
    // 0.303.
    const double th = 200 + 20 + 1400 + 30;
    const double scale = std::min(692 / tw, 500 / th);
    EXPECT_DOUBLE_EQ(fit.scale, scale);
    // The origin is the frame's top-left corner and not the unit's, so the 40 mm left profile is
    // added here, and below it the 220 mm of box and top profile.
    EXPECT_DOUBLE_EQ(fit.origin.x(), 56 + (692 - tw * scale) / 2 + 40 * scale);
    EXPECT_DOUBLE_EQ(fit.origin.y(), 28 + (500 - th * scale) / 2 + 220 * scale);
}

TEST(WindowFit, ThumbnailMarginsAndCanvasesTooSmallToDrawIn)
{
    const Design design = Design::single(1000, 1000);
    const DrawingFit thumb =
        WindowPainter::fit(QSizeF(72, 72), design, mirovel::drawing::DrawingMargins::uniform(3));
    // A uniform margin of 3 leaves 72 - 2 × 3 = 66 pixels, which the square unit fills exactly.
    EXPECT_DOUBLE_EQ(thumb.scale, 66.0 / 1000);
    EXPECT_EQ(thumb.origin, QPointF(3, 3));
    // No room inside the margins, or a unit without size: nothing is drawn and nothing is hit.
    EXPECT_EQ(WindowPainter::fit(QSizeF(100, 90), design).scale, 0);
    EXPECT_EQ(WindowPainter::fit(kGeometryCanvas, Design::single(0, 1000)).scale, 0);
    // The canvas is smaller than the default margins in both directions. Even its centre must give
    // no leaf, as a scale of 0 offers no way back to millimetres.
    EXPECT_FALSE(WindowPainter::hit(*build(design), QSizeF(100, 90), QPointF(50, 50)));
}

TEST(DimensionFigure, WholeMillimetresRoundedHalfAwayFromZero)
{
    // 12.5 tells the rounding apart from half-to-even, which would give 12. 12000 shows that
    // thousands get no separator.
    const std::vector<std::pair<double, QString>> cases{{999.5, QStringLiteral("1000")},
                                                        {12.4, QStringLiteral("12")},
                                                        {12.5, QStringLiteral("13")},
                                                        {650, QStringLiteral("650")},
                                                        {12000, QStringLiteral("12000")}};
    for (const auto &[mm, text] : cases) {
        SCOPED_TRACE(mm);
        EXPECT_EQ(mirovel::drawing::dimensionFigure(mm), text);
    }
}

// Expected stops are in millimetres from the frame's top-left corner, so a left or top profile and
// a shutter box on top have negative ones.
struct StopsCase
{
    const char *name;
    Design design;
    std::vector<double> xs;
    std::vector<double> ys;
};

TEST(DimensionStops, FollowTheBoundariesThatReachTheFrame)
{
    const Design single = Design::single(1300, 1400);
    // A shutter box stands above the top profile: 20 mm of profile and 200 of box give -20 and
    // -220. The transom at 700 is a stop only when its column touches the frame's side; in the
    // middle column it is left out. The height of 1500 for a shutter alone includes the box, so
    // its stops run from -200 to 1300.
    const std::vector<StopsCase> cases{
        {"single leaf", single, {0, 1300}, {0, 1400}},
        {"two columns",
         Design::columns({Opening::fixed, Opening::turnLeft}, 1300, 1400),
         {0, 650, 1300},
         {0, 1400}},
        {"left extension", withExtras(single, std::nullopt, 0, 0, 30), {-30, 0, 1300}, {0, 1400}},
        {"all extensions",
         withExtras(single, std::nullopt, 25, 15, 30, 35),
         {-30, 0, 1300, 1335},
         {-15, 0, 1400, 1425}},
        {"shutter",
         withExtras(single, Shutter(false, "right", ShutterMount::top, 200)),
         {0, 1300},
         {-200, 0, 1400}},
        {"shutter on a top extension",
         withExtras(single, Shutter(false, "right", ShutterMount::top, 200), 0, 20),
         {0, 1300},
         {-220, -20, 0, 1400}},
        {"rows in the middle column", threeColumns(false), {0, 400, 900, 1300}, {0, 1400}},
        {"rows in a side column", threeColumns(true), {0, 400, 900, 1300}, {0, 700, 1400}},
        {"shutter alone", Design::shutterAlone(Shutter(), 1000, 1500), {0, 1000}, {-200, 0, 1300}},
    };
    for (const StopsCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto stops = WindowPainter::stops(c.design);
        // Exact comparison of doubles works because the stops come from the design alone, in whole
        // millimetres, before any scaling.
        EXPECT_EQ(stops.xs, c.xs);
        EXPECT_EQ(stops.ys, c.ys);
    }
}

TEST(DimensionChains, PlacesPartsAndOverallChainsAroundTheDrawing)
{
    const Design single = Design::single(1300, 1400);
    const Design columns = Design::columns({Opening::fixed, Opening::fixed}, 1300, 1400);
    // A motor drive keeps the chains at their plain distances; a strap or crank would push one of
    // them 14 pixels outwards.
    const Design shutter =
        withExtras(single, Shutter(false, "right", ShutterMount::top, 200, ShutterDrive::motor));

    const DrawingFit f1 = WindowPainter::fit(kGeometryCanvas, single);
    const auto singleChains = WindowPainter::chains(single, f1);
    // With a single field the parts chain would only repeat the overall one, so there is one chain
    // for the width and one for the height.
    ASSERT_EQ(singleChains.size(), 2u);
    const double bottom = f1.origin.y() + 1400 * f1.scale;
    const double right = f1.origin.x() + 1300 * f1.scale;
    EXPECT_DOUBLE_EQ(chainOf(singleChains, true, true)->position, bottom + 22);
    EXPECT_DOUBLE_EQ(chainOf(singleChains, false, true)->position, right + 22);

    const DrawingFit f2 = WindowPainter::fit(kGeometryCanvas, columns);
    const auto columnChains = WindowPainter::chains(columns, f2);
    // `bottom` and `right` were worked out from the single unit's fit and hold here too, because
    // both designs measure 1300 × 1400. The parts take the place at 22 pixels and push the overall
    // width out to 48; the height has no parts, so its chain stays at 22.
    EXPECT_DOUBLE_EQ(chainOf(columnChains, true, false)->position, bottom + 22);
    EXPECT_DOUBLE_EQ(chainOf(columnChains, true, true)->position, bottom + 48);
    EXPECT_DOUBLE_EQ(chainOf(columnChains, false, true)->position, right + 22);

    // The shutter puts the box on the right chain and the overall height on the left.
    const DrawingFit f3 = WindowPainter::fit(kGeometryCanvas, shutter);
    const auto shutterChains = WindowPainter::chains(shutter, f3);
    const DimensionChain *parts = chainOf(shutterChains, false, false);
    const DimensionChain *overall = chainOf(shutterChains, false, true);
    // Both pointers are dereferenced below, so the test has to stop here if a chain is missing.
    ASSERT_TRUE(parts && overall);
    EXPECT_EQ(parts->stops, (std::vector<double>{-200, 0, 1400}));
    EXPECT_DOUBLE_EQ(parts->position, f3.origin.x() + 1300 * f3.scale + 22);
    EXPECT_TRUE(overall->left);
    // The overall chain has just the two outer ends; the stop at 0 between box and frame belongs
    // to the parts chain.
    EXPECT_EQ(overall->stops, (std::vector<double>{-200, 1400}));
    EXPECT_DOUBLE_EQ(overall->position, f3.origin.x() - 22);
}

// The shifts are in pixels and are added to the usual distance of 22.
struct DriveCase
{
    const char *name;
    ShutterDrive drive;
    std::string side;
    double rightShift;
    double leftShift;
};

TEST(DimensionChains, MoveClearOfAStrapOrCrankOnItsSide)
{
    // A strap or crank moves the chain on its own side by 14 pixels and leaves the other alone. A
    // motor or remote drive moves neither, although its shutter names a side as well.
    const std::vector<DriveCase> cases{
        {"strap right", ShutterDrive::strap, "right", 14, 0},
        {"crank right", ShutterDrive::crank, "right", 14, 0},
        {"strap left", ShutterDrive::strap, "left", 0, 14},
        {"crank left", ShutterDrive::crank, "left", 0, 14},
        {"motor", ShutterDrive::motor, "right", 0, 0},
        {"remote", ShutterDrive::remote, "left", 0, 0},
    };
    for (const DriveCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Design design =
            withExtras(Design::single(1300, 1400), Shutter(false, c.side, ShutterMount::top, 200, c.drive));
        const DrawingFit fit = WindowPainter::fit(kGeometryCanvas, design);
        const auto chains = WindowPainter::chains(design, fit);
        // With a shutter the parts chain stands on the right and the overall height on the left,
        // so each side's shift is seen on a different chain.
        EXPECT_DOUBLE_EQ(chainOf(chains, false, false)->position,
                         fit.origin.x() + 1300 * fit.scale + 22 + c.rightShift);
        EXPECT_DOUBLE_EQ(chainOf(chains, false, true)->position, fit.origin.x() - 22 - c.leftShift);
        // handGap gives the same shifts without a fit, so they don't grow or shrink with the
        // drawing's scale.
        const auto gap = WindowPainter::handGap(design);
        EXPECT_EQ(gap.left, c.leftShift);
        EXPECT_EQ(gap.right, c.rightShift);
    }
}

// `point` is in canvas pixels. The expected hit holds, in order, whether the chain is horizontal,
// the segment's two stops in millimetres, and whether it is the overall chain.
struct DimHitCase
{
    const char *name;
    Design design;
    QPointF point;
    std::optional<DimHit> expected;
};

TEST(DimHitTest, FindsTheSegmentUnderThePointer)
{
    const Design single = Design::single(1300, 1400);
    const Design columns = Design::columns({Opening::fixed, Opening::fixed}, 1300, 1400);
    const Design extended = withExtras(single, std::nullopt, 0, 0, 30);
    const Design shutter =
        withExtras(single, Shutter(false, "right", ShutterMount::top, 200, ShutterDrive::motor));

    // Mixes units on purpose: `x` is in millimetres along the frame, `gap` in pixels below the
    // unit's lower edge, profile included. A gap of 22 is on the nearest chain and 48 on the one
    // beyond it. The two helpers after it do the same for the right and left sides.
    const auto below = [](const Design &d, double x, double gap) {
        const DrawingFit f = WindowPainter::fit(kGeometryCanvas, d);
        const double bottom = f.origin.y() + (d.height() + d.extBottom()) * f.scale;
        return QPointF(f.origin.x() + x * f.scale, bottom + gap);
    };
    const auto rightOf = [](const Design &d, double y, double gap) {
        const DrawingFit f = WindowPainter::fit(kGeometryCanvas, d);
        return QPointF(f.origin.x() + (d.width() + d.extRight()) * f.scale + gap, f.origin.y() + y * f.scale);
    };
    const auto leftOf = [](const Design &d, double y, double gap) {
        const DrawingFit f = WindowPainter::fit(kGeometryCanvas, d);
        return QPointF(f.origin.x() - d.extLeft() * f.scale - gap, f.origin.y() + y * f.scale);
    };

    // The band around a chain's line is uneven: 18 pixels towards the drawing, where the figure
    // stands, and 6 away from it, both ends included, so 19 and 7 miss. At a shared stop such as
    // 650 the earlier segment wins. Segments of a profile or shutter box give no hit on the parts
    // chain, but the overall chain at the same place does, with the full span from -30 to 1300.
    const std::vector<DimHitCase> cases{
        {"overall width of one field", single, below(single, 600, 22), DimHit{true, 0, 1300, true}},
        {"figure side of the band", single, below(single, 600, 22 - 18), DimHit{true, 0, 1300, true}},
        {"beyond the figure side", single, below(single, 600, 22 - 19), std::nullopt},
        {"line side of the band", single, below(single, 600, 22 + 6), DimHit{true, 0, 1300, true}},
        {"beyond the line side", single, below(single, 600, 22 + 7), std::nullopt},
        {"overall height of one field", single, rightOf(single, 700, 22), DimHit{false, 0, 1400, true}},
        {"first column", columns, below(columns, 300, 22), DimHit{true, 0, 650, false}},
        {"shared stop: the earlier segment", columns, below(columns, 650, 22), DimHit{true, 0, 650, false}},
        {"second column", columns, below(columns, 1000, 22), DimHit{true, 650, 1300, false}},
        {"overall width below the parts", columns, below(columns, 1000, 48), DimHit{true, 0, 1300, true}},
        {"extension segment: drawn, not hit", extended, below(extended, -15, 22), std::nullopt},
        {"frame segment beside the extension", extended, below(extended, 600, 22),
         DimHit{true, 0, 1300, false}},
        {"overall width with the extension", extended, below(extended, -15, 48),
         DimHit{true, -30, 1300, true}},
        {"shutter box segment: not hit", shutter, rightOf(shutter, -100, 22), std::nullopt},
        {"frame height beside the box", shutter, rightOf(shutter, 700, 22), DimHit{false, 0, 1400, false}},
        {"overall height on the left", shutter, leftOf(shutter, -100, 22), DimHit{false, -200, 1400, true}},
        {"inside the drawing", single, at(single, 650, 700), std::nullopt},
    };
    for (const DimHitCase &c : cases) {
        SCOPED_TRACE(c.name);
        // dimHit takes the canvas size and no fit, so the points only match if they were worked
        // out for the same canvas and the default margins.
        EXPECT_EQ(WindowPainter::dimHit(*build(c.design), kGeometryCanvas, c.point), c.expected);
    }
}

TEST(LeafHit, FirstLeafWhoseFieldHoldsThePoint)
{
    // Two equal columns, so the fields meet at 650 mm.
    const Design columns = Design::columns({Opening::fixed, Opening::turnLeft}, 1300, 1400);
    const auto construction = build(columns);
    EXPECT_EQ(WindowPainter::hit(*construction, kGeometryCanvas, at(columns, 100, 100)), "A1");
    EXPECT_EQ(WindowPainter::hit(*construction, kGeometryCanvas, at(columns, 1200, 1300)), "A2");
    // On the border of the two fields the first leaf wins.
    EXPECT_EQ(WindowPainter::hit(*construction, kGeometryCanvas, at(columns, 650, 700)), "A1");
    EXPECT_EQ(WindowPainter::hit(*construction, kGeometryCanvas, at(columns, 0, 0)), "A1");
    // One millimetre is about 0.36 pixels at this scale, so a miss here and at 1401 shows that the
    // frame's edge has no pixel tolerance, unlike the dividers.
    EXPECT_FALSE(WindowPainter::hit(*construction, kGeometryCanvas, at(columns, -1, 700)));
    EXPECT_FALSE(WindowPainter::hit(*construction, kGeometryCanvas, at(columns, 650, 1401)));
}

// The expected hit names the division by its id and then the divider's index within it, counted
// from 0.
struct DividerCase
{
    const char *name;
    Design design;
    QPointF point;
    std::optional<DividerHit> expected;
};

TEST(DividerHitTest, FindsMullionsTransomsAndAdaptersWithinSixPixels)
{
    const Design columns = Design::columns({Opening::fixed, Opening::fixed, Opening::fixed}, 1500, 1400);
    const Design rows = threeColumns(false);
    const Design adapter = adapterPair();
    // `dx` is added after the mapping because the tolerance is in pixels; given in millimetres it
    // would change with the scale.
    const auto offset = [](const Design &d, double x, double y, double dx) {
        return WindowPainter::fit(kGeometryCanvas, d).toPixels(x, y) + QPointF(dx, 0);
    };
    // The face width is in millimetres, and a mullion is centred on its boundary, so half of it
    // leads from 500 to the mullion's edge, where the tolerance starts.
    const double face = SystemGeometry{}.mullionFace;
    // At (400, 700) the transom S2 begins right on the first mullion of S1, and the outer division
    // is found first. The adapter profile between two sashes is hit like a mullion.
    const std::vector<DividerCase> cases{
        {"first mullion", columns, at(columns, 500, 700), DividerHit{"S1", 0}},
        {"second mullion", columns, at(columns, 1000, 700), DividerHit{"S1", 1}},
        {"6 px beside the mullion face", columns, offset(columns, 500 + face / 2, 700, 6),
         DividerHit{"S1", 0}},
        {"7 px beside the mullion face", columns, offset(columns, 500 + face / 2, 700, 7), std::nullopt},
        {"transom of the middle column", rows, at(rows, 650, 700), DividerHit{"S2", 0}},
        {"crossing: the first divider in order", rows, at(rows, 400, 700), DividerHit{"S1", 0}},
        {"adapter profile", adapter, at(adapter, 650, 700), DividerHit{"S1", 0}},
        {"inside a field", columns, at(columns, 250, 700), std::nullopt},
    };
    for (const DividerCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowPainter::dividerHit(*build(c.design), kGeometryCanvas, c.point), c.expected);
    }
}

TEST(HandleRect, StandsEighteenScaledPixelsFromTheSashEdge)
{
    const QRectF sash(100, 100, 200, 1000);
    // The distances run from the sash's edge to the handle's centre, in pixels. -1 marks the side
    // that a row does not check.
    struct Case
    {
        const char *name;
        Opening opening;
        double scale;
        double fromLeft;
        double fromRight;
    };
    // The distance is 18 × k, where k is the scale kept between 0.5 and 1.2: scale 2 gives 18 ×
    // 1.2 = 21.6, scale 0.25 gives 18 × 0.5 = 9, and 0.8 is used as it is for 14.4. The handle
    // stands opposite the hinges, so a left-hinged sash is measured from its right edge.
    const std::vector<Case> cases{
        {"scale 2 caps k at 1.2", Opening::tiltTurnRight, 2, 21.6, -1},
        {"scale 0.25 floors k at 0.5", Opening::turnRight, 0.25, 9, -1},
        {"hinge left: handle on the right", Opening::turnLeft, 1, -1, 18},
        {"door opening out to the left", Opening::doorOutLeft, 0.8, -1, 14.4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF handle = WindowPainter::handleRect(sash, c.opening, c.scale);
        if (c.fromLeft >= 0) {
            EXPECT_NEAR(handle.center().x() - sash.left(), c.fromLeft, 1e-9);
        }
        if (c.fromRight >= 0) {
            EXPECT_NEAR(sash.right() - handle.center().x(), c.fromRight, 1e-9);
        }
        // The width is 5 in each row, from scale 0.25 to 2, so it does not follow the scale.
        EXPECT_DOUBLE_EQ(handle.width(), 5);
        // A very tall sash keeps its handle 46 px tall.
        EXPECT_DOUBLE_EQ(handle.height(), 46);
        EXPECT_DOUBLE_EQ(handle.center().y(), sash.center().y());
    }
    // A smaller sash at the same scale of 1 stays below the cap of 46, so the height depends on
    // the sash and not only on the scale.
    EXPECT_DOUBLE_EQ(WindowPainter::handleRect(QRectF(0, 0, 100, 200), Opening::turnLeft, 1).height(), 18);
}

} // namespace
