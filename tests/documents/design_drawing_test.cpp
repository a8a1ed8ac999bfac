#include "documents/design_drawing.h"
#include "documents/document_fonts.h"
#include "engine/construction.h"
#include "engine/design.h"
#include "sample_designs.h"

#include <QFontMetricsF>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace mirovel::documents {
namespace {

using engine::Construction;
using engine::Design;
using engine::Opening;

const QSizeF kBox(124, 112);

DrawingOptions options(std::optional<double> scale = std::nullopt)
{
    DrawingOptions o;
    o.labels = TextStyle{Face::mono, 5.5};
    o.lineColor = Qt::black;
    o.box = kBox;
    o.margin = 28;
    o.commonScale = scale;
    return o;
}

DrawingPlan plan(const Design &design, const DrawingOptions &o = options())
{
    return planDrawing(Construction::of(design, engine::SystemGeometry{}), o);
}

Design withShutter(const Design &design, double box, double extTop)
{
    Design::Changes changes;
    changes.shutter = engine::Shutter(false, "right", engine::ShutterMount::top, box);
    changes.extTop = extTop;
    return design.copyWith(changes);
}

/** The texts that are not turned, less the overall width. */
std::vector<QString> levelTexts(const DrawingPlan &p)
{
    std::vector<QString> texts;
    for (std::size_t i = 1; i < p.texts.size(); ++i) {
        if (!p.texts[i].turned)
            texts.push_back(p.texts[i].text);
    }
    return texts;
}

std::vector<QString> turnedTexts(const DrawingPlan &p)
{
    std::vector<QString> texts;
    for (const DrawingText &text : p.texts) {
        if (text.turned)
            texts.push_back(text.text);
    }
    return texts;
}

bool hasLineAt(const DrawingPlan &p, double y)
{
    for (const QLineF &line : p.dimensionLines) {
        if (std::abs(line.y1() - y) < 1e-6 && std::abs(line.y2() - y) < 1e-6 && line.length() > 5)
            return true;
    }
    return false;
}

TEST(DesignDrawing, StopsLinesAndTextsFollowTheDividersShutterAndExtensions)
{
    // A plain window: two stops an axis, no chain, the overall height on the right.
    {
        const Design design = Design::single(1200, 1400);
        const DrawingPlan p = plan(design);
        EXPECT_EQ(p.stops.x, (std::vector<double>{0, 1200}));
        EXPECT_EQ(p.stops.y, (std::vector<double>{0, 1400}));
        const double bottom = p.fit.oy + 1400 * p.fit.scale;
        const double right = p.fit.ox + 1200 * p.fit.scale;
        EXPECT_TRUE(hasLineAt(p, bottom + 6));
        EXPECT_FALSE(hasLineAt(p, bottom + 20));
        ASSERT_EQ(p.texts.size(), 2U);
        EXPECT_EQ(p.texts[0].text, QStringLiteral("1200"));
        EXPECT_EQ(p.texts[1].text, QStringLiteral("1400"));
        EXPECT_TRUE(p.texts[1].turned);
        EXPECT_DOUBLE_EQ(p.texts[1].rect.left(), right + 8);
    }
    // One mullion: three x stops, a chain 20 pt below, two segment texts; the height stays right.
    {
        const Design design = Design::columns({Opening::fixed, Opening::turnLeft}, 1200, 1400);
        const DrawingPlan p = plan(design);
        ASSERT_EQ(p.stops.x.size(), 3U);
        EXPECT_NEAR(p.stops.x[1], 600, 0.1);
        EXPECT_TRUE(hasLineAt(p, p.fit.oy + 1400 * p.fit.scale + 20));
        EXPECT_EQ(levelTexts(p), (std::vector<QString>{QStringLiteral("600"), QStringLiteral("600")}));
        EXPECT_EQ(turnedTexts(p), (std::vector<QString>{QStringLiteral("1400")}));
        EXPECT_GT(p.texts[1].rect.left(), p.fit.ox + 1200 * p.fit.scale);
    }
    // A shutter of 200 under a top extension of 30: its stops, its texts, the overall height left.
    {
        const Design design = withShutter(Design::single(1000, 1200), 200, 30);
        const DrawingPlan p = plan(design);
        EXPECT_EQ(p.stops.y, (std::vector<double>{-230, -30, 0, 1200}));
        EXPECT_EQ(turnedTexts(p), (std::vector<QString>{QStringLiteral("1430"), QStringLiteral("200"),
                                                        QStringLiteral("30"), QStringLiteral("1200")}));
        EXPECT_DOUBLE_EQ(p.texts[1].rect.left(), p.fit.ox - 15);
    }
}

TEST(DesignDrawing, ACommonScaleHoldsDownToFortyPerCentOfTheOwnFit)
{
    const Design small = Design::single(600, 600);
    const double own = fitDesign(small, kBox, 28).scale;
    EXPECT_DOUBLE_EQ(fitDesign(small, kBox, 28, own * 0.5).scale, own * 0.5);
    EXPECT_DOUBLE_EQ(fitDesign(small, kBox, 28, own * 0.1).scale, own * 0.4);
    EXPECT_DOUBLE_EQ(fitDesign(small, kBox, 28, own * 2).scale, own);

    const Design large = Design::single(3000, 2000);
    EXPECT_EQ(commonScale({&small, &large}, kBox, 28), fitDesign(large, kBox, 28).scale);
    EXPECT_FALSE(commonScale({}, kBox, 28).has_value());
}

TEST(DesignDrawing, ThresholdHandlesAndSymbols)
{
    // Without a threshold four corner lines, with one the two at the bottom are gone.
    EXPECT_EQ(plan(Design::single(1000, 2100, Opening::doorInLeft)).cornerLines.size(), 4U);
    Design::Changes threshold;
    threshold.threshold = true;
    EXPECT_EQ(plan(Design::single(1000, 2100, Opening::doorInLeft).copyWith(threshold)).cornerLines.size(),
              2U);

    // A fixed leaf: no handle and no symbol.
    const DrawingPlan fixed = plan(Design::single(800, 800, Opening::fixed));
    EXPECT_TRUE(fixed.handles.empty());
    EXPECT_TRUE(fixed.symbolLines.empty());

    // An adapter pair: both sashes carry their symbol, only the active one a handle.
    const DrawingPlan adapter = plan(test::adapterPair());
    EXPECT_EQ(adapter.symbolLines.size(), 4U);
    EXPECT_EQ(adapter.handles.size(), 1U);
}

TEST(DesignDrawing, EveryOpeningIsMarkedAsTheScreenMarksIt)
{
    const auto closeTo = [](QPointF a, QPointF b) { return QLineF(a, b).length() < 1e-6; };
    // A top-hung sash: from the glass's top corners to the middle of its foot.
    {
        const Design design = Design::single(1000, 800, Opening::topHung);
        const DrawingPlan p = plan(design);
        const engine::Box g = Construction::of(design, engine::SystemGeometry{}).leaves().front().glassBox;
        const auto at = [&](double x, double y) {
            return QPointF(p.fit.ox + x * p.fit.scale, p.fit.oy + y * p.fit.scale);
        };
        ASSERT_EQ(p.symbolLines.size(), 2U);
        EXPECT_TRUE(closeTo(p.symbolLines[0].p1(), at(g.x, g.y)));
        EXPECT_TRUE(closeTo(p.symbolLines[1].p1(), at(g.x + g.w, g.y)));
        for (const QLineF &line : p.symbolLines)
            EXPECT_TRUE(closeTo(line.p2(), at(g.x + g.w / 2, g.y + g.h)));
    }
    // A sliding sash: an arrow whose head points the way it slides.
    for (const Opening opening : {Opening::slideLeft, Opening::slideRight}) {
        const DrawingPlan p = plan(Design::single(1400, 1000, opening));
        ASSERT_EQ(p.symbolLines.size(), 3U);
        const QLineF shaft = p.symbolLines[0];
        const QPointF tip = opening == Opening::slideLeft ? shaft.p1() : shaft.p2();
        for (std::size_t i = 1; i < 3; ++i) {
            EXPECT_TRUE(closeTo(p.symbolLines[i].p1(), tip));
            EXPECT_EQ(p.symbolLines[i].p2().x() > tip.x(), opening == Opening::slideLeft);
        }
    }
    // Every opening of a window of many fields is marked, the fixed light alone left blank.
    EXPECT_EQ(plan(test::manyFieldWindow()).symbolLines.size(), 2U + 4U + 0U + 4U);
}

TEST(DesignDrawing, AChainsFiguresNeverPileTheyMoveToASecondRowOrAreLeftOut)
{
    const auto overlapping = [](const DrawingPlan &p) {
        for (std::size_t i = 0; i < p.texts.size(); ++i)
            for (std::size_t j = i + 1; j < p.texts.size(); ++j) {
                const DrawingText &a = p.texts[i];
                const DrawingText &b = p.texts[j];
                if (a.turned != b.turned)
                    continue;
                // The figure's own extent: its advance, not the box a level text is centred in.
                const QFontMetricsF metrics(documentFont(Face::mono, a.size), pointDevice());
                const auto extent = [&](const DrawingText &t) {
                    const double length = metrics.horizontalAdvance(t.text);
                    return t.turned ? QRectF(t.rect.left(), t.rect.center().y() - length / 2, t.rect.width(),
                                             length)
                                    : QRectF(t.rect.center().x() - length / 2, t.rect.top(), length,
                                             t.rect.height());
                };
                if (extent(a).intersects(extent(b)))
                    return a.text + QStringLiteral(" / ") + b.text;
            }
        return QString();
    };
    const QSizeF small(104, 96);
    // At the size of a small quote drawing, the 550 / 250 / 800 of the window's height and the 750 and
    // 750 of its width.
    for (const double scale : {0.05, 0.03, 0.02, 0.012}) {
        SCOPED_TRACE(scale);
        DrawingOptions o = options(scale);
        o.box = small;
        o.commonFloor = 0;
        const DrawingPlan p = plan(test::manyFieldWindow(), o);
        EXPECT_EQ(overlapping(p), QString());
        for (const DrawingText &text : p.texts)
            EXPECT_TRUE(QRectF(QPointF(0, 0), small).contains(text.rect.center())) << text.text.toStdString();
    }
    // Room enough: every figure on one row.
    DrawingOptions roomy = options();
    roomy.box = QSizeF(400, 400);
    const DrawingPlan wide = plan(test::manyFieldWindow(), roomy);
    EXPECT_EQ(levelTexts(wide), (std::vector<QString>{QStringLiteral("750"), QStringLiteral("750")}));
    EXPECT_EQ(turnedTexts(wide), (std::vector<QString>{QStringLiteral("1600"), QStringLiteral("550"),
                                                       QStringLiteral("250"), QStringLiteral("800")}));
    // Too little room for any second row: the chain is left out, the overall sizes stay.
    DrawingOptions tight = options(0.012);
    tight.box = QSizeF(60, 52);
    tight.margin = 4;
    tight.commonFloor = 0;
    const DrawingPlan left = plan(test::manyFieldWindow(), tight);
    EXPECT_EQ(overlapping(left), QString());
    EXPECT_EQ(left.texts.front().text, QStringLiteral("1500"));
}

TEST(DesignDrawing, PanelsAreDrawnAsPanelsWithOrWithoutAPicture)
{
    const auto glassBox = [](const Design &design) {
        const Construction construction = Construction::of(design, engine::SystemGeometry{});
        const DrawingFit fit = planDrawing(construction, options()).fit;
        const engine::Box &b = construction.leaves().front().glassBox;
        return QRectF(fit.ox + b.x * fit.scale, fit.oy + b.y * fit.scale, b.w * fit.scale, b.h * fit.scale);
    };
    const auto fillOver = [](const DrawingPlan &p, const QRectF &rect) -> std::optional<QColor> {
        for (const DrawingPlan::Fill &fill : p.fills) {
            if (fill.rect == rect)
                return fill.color;
        }
        return std::nullopt;
    };
    const QColor clearGlass(0xE6, 0xEC, 0xEC);

    // A plain panel: a panel fill with its grooves, never the glass colour.
    const Design door = test::plainPanelDoor();
    const DrawingPlan plain = plan(door);
    const QRectF leaf = glassBox(door);
    const std::optional<QColor> fill = fillOver(plain, leaf);
    ASSERT_TRUE(fill.has_value());
    EXPECT_NE(*fill, clearGlass);
    EXPECT_TRUE(plain.panels.empty());
    ASSERT_GE(plain.grooves.size(), 5U);
    for (const QLineF &groove : plain.grooves) {
        EXPECT_DOUBLE_EQ(groove.x1(), leaf.left());
        EXPECT_DOUBLE_EQ(groove.x2(), leaf.right());
        EXPECT_GT(groove.y1(), leaf.top());
        EXPECT_LT(groove.y1(), leaf.bottom());
    }

    // A panel model without its picture is still a panel; with the picture, the picture shows alone.
    engine::Leaf::Changes model;
    model.panelModel = "KL-3";
    const Design modelled(door.width(), door.height(),
                          std::make_shared<const engine::Leaf>(door.leaves().front()->copyWith(model)), true);
    const DrawingPlan missing = plan(modelled);
    EXPECT_EQ(fillOver(missing, leaf), fill);
    EXPECT_FALSE(missing.grooves.empty());
    DrawingOptions pictured = options();
    pictured.panelImages.insert(QStringLiteral("KL-3"), QByteArray("picture"));
    const DrawingPlan withPicture = plan(modelled, pictured);
    ASSERT_EQ(withPicture.panels.size(), 1U);
    EXPECT_EQ(withPicture.panels.front().second, QStringLiteral("KL-3"));
    EXPECT_FALSE(fillOver(withPicture, leaf).has_value());
    EXPECT_TRUE(withPicture.grooves.empty());

    // Glass keeps its glass colour and no grooves.
    const Design window = Design::single(1200, 1400);
    const DrawingPlan glass = plan(window);
    EXPECT_EQ(fillOver(glass, glassBox(window)), clearGlass);
    EXPECT_TRUE(glass.grooves.empty());
}

TEST(DesignDrawing, PaneTextsStandInTheMiddleOfTheirGlass)
{
    DrawingOptions o = options();
    o.paneTexts["A1"] = QStringLiteral("612×1131");
    const DrawingPlan p = plan(Design::single(1200, 700), o);
    ASSERT_EQ(p.textGrounds.size(), 1U);
    const auto text = std::find_if(p.texts.begin(), p.texts.end(),
                                   [](const DrawingText &t) { return t.text == QStringLiteral("612×1131"); });
    ASSERT_NE(text, p.texts.end());
    EXPECT_DOUBLE_EQ(text->size, 5.5);
    EXPECT_GE(text->rect.width(), 60);
    EXPECT_NEAR(text->rect.center().x(), p.textGrounds[0].center().x(), 1e-6);
    EXPECT_FALSE(text->turned);

    // Narrow panes side by side read their sizes upwards instead of running into each other.
    o.paneTexts = {{"A1", QStringLiteral("434×1212")}, {"A2", QStringLiteral("434×1212")}};
    o.commonScale = 0.03;
    const DrawingPlan narrow = plan(Design::columns({Opening::turnLeft, Opening::turnRight}, 1000, 1500), o);
    std::vector<QRectF> labels;
    for (const DrawingText &t : narrow.texts) {
        if (t.background) {
            EXPECT_TRUE(t.turned);
            labels.push_back(t.rect);
        }
    }
    ASSERT_EQ(labels.size(), 2U);
    EXPECT_FALSE(labels[0].intersects(labels[1]));
}

} // namespace
} // namespace mirovel::documents
