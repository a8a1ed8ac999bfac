/*
 * Checks how ProductionPlan::of turns order items into cut plans per profile article and a list of
 * panes. The helpers build a small catalogue and order items that refer to its system and glass by
 * id. The tests then read the plan back, mostly through the cut labels, which begin with the
 * position and so tell where a piece belongs. Unknown ids, pieces longer than a bar and catalogues
 * without systems or articles are covered as well, because a plan must still come out of them.
 */
#include "catalog/production_plan.h"
#include "catalog_builders.h"

#include <gtest/gtest.h>

using namespace mirovel;
using namespace mirovel::catalog;
using namespace mirovel::catalog::test;
using engine::Design;
using engine::Opening;
using engine::PieceRole;

namespace {

// The id serves as code as well, and the name is derived from it, so a test can recognise an
// article by its id alone. Passing std::nullopt as barLength gives an article that does not state
// its bar length.
CatalogArticle profile(std::string id, std::string kind, std::string systemId,
                       std::optional<int> barLength = 6500)
{
    CatalogArticle a = article(std::move(id), "", std::move(kind), "m", 10, std::move(systemId));
    // Read from the article and not from the parameter, which has been moved from by now.
    a.code = a.id;
    a.name = "Name of " + a.id;
    a.barLengthMm = barLength;
    return a;
}

engine::GlassRef glassType(std::string id, std::string name)
{
    engine::GlassRef g;
    g.id = std::move(id);
    g.name = std::move(name);
    return g;
}

/** A system S1 with frame, sash and bead articles and two glass types. */
std::shared_ptr<const Catalog> shopCatalog()
{
    // The builder is written with its namespaces because a plain system("S1") could select the C
    // library function of that name.
    return catalogOf(
        {profile("fr1", "frame", "S1"), profile("sa1", "sash", "S1"), profile("be1", "glazing_bead", "S1")},
        {catalog::test::system("S1")}, {}, {},
        {glassType("g-clear", "4/16/4 clear"), glassType("g-frost", "4/16/4 frosted")});
}

// The position's glass is only a default for its leaves; a leaf may name its own. The C strings
// are copied into QStrings, so they need to live only for the call.
data::OrderItem orderItem(Design design, const char *position, int qty, const char *system = "S1",
                          const char *glass = "g-clear")
{
    data::OrderItem item(std::move(design));
    item.position = QString::fromUtf8(position);
    item.qty = qty;
    item.meta.system = QString::fromUtf8(system);
    item.meta.glass = QString::fromUtf8(glass);
    return item;
}

/** Every cut label of an article plan, bars and too-long pieces alike. */
std::vector<std::string> labelsOf(const ArticlePlan &plan)
{
    std::vector<std::string> labels;
    for (const engine::CutBar &bar : plan.plan.bars)
        for (const engine::CutRequest &cut : bar.cuts)
            labels.push_back(cut.label);
    // Pieces that fit no bar are kept apart from the bars, so counting the bars alone would miss
    // them.
    for (const engine::CutRequest &cut : plan.plan.unplaced)
        labels.push_back(cut.label);
    return labels;
}

int countStarting(const std::vector<std::string> &labels, const std::string &prefix)
{
    // rfind with start position 0 can match only at the very beginning, which makes it a test for
    // the prefix. A label that has the prefix further in is not counted.
    return int(std::count_if(labels.begin(), labels.end(),
                             [&](const std::string &l) { return l.rfind(prefix, 0) == 0; }));
}

} // namespace

TEST(ProductionPlanTest, UnitsOfAPositionAreLabelledByNumberOnlyWhenThereAreSeveral)
{
    const auto catalog = shopCatalog();
    // Three units of P1 and one of P2 make four frames, so 4 × 4 = 16 frame pieces are expected
    // under the one shared article.
    const ProductionPlan plan = ProductionPlan::of(
        {orderItem(Design::single(1200, 1400), "P1", 3), orderItem(Design::single(800, 1000), "P2", 1)},
        *catalog);
    ASSERT_FALSE(plan.articles.empty());
    const std::vector<std::string> frame = labelsOf(plan.articles.front());
    ASSERT_EQ(frame.size(), 16u); // four frame pieces of four units
    for (const char *prefix : {"P1/1 · ", "P1/2 · ", "P1/3 · ", "P2 · "}) {
        SCOPED_TRACE(prefix);
        EXPECT_EQ(countStarting(frame, prefix), 4);
    }
    // A position with a single unit has no unit number, not even "/1".
    EXPECT_EQ(countStarting(frame, "P2/"), 0);
    // Lengths are whole millimetres, angles those of the pieces.
    for (const engine::CutBar &bar : plan.articles.front().plan.bars)
        for (const engine::CutRequest &cut : bar.cuts) {
            // Rounding must leave the length unchanged, so no fraction of a millimetre may reach
            // the cutting list.
            EXPECT_EQ(cut.length, std::round(cut.length));
            EXPECT_EQ(cut.angle1, 45);
        }
}

TEST(ProductionPlanTest, ArticlesAreSharedAcrossSystemsAndSortedByRole)
{
    // S2 uses S1's frame article under the same id; its sash has no bar length.
    const auto catalog = catalogOf(
        {profile("be1", "glazing_bead", "S1"), profile("fr1", "frame", "S1"), profile("sa1", "sash", "S1"),
         profile("fr1", "frame", "S2"), profile("sa2", "sash", "S2", std::nullopt)},
        {catalog::test::system("S1"), catalog::test::system("S2")}, {}, {}, {glassType("g-clear", "Clear")});
    const ProductionPlan plan =
        ProductionPlan::of({orderItem(Design::single(1200, 1400), "P1", 1, "S1"),
                            orderItem(Design::single(900, 1000), "P2", 1, "S2"),
                            orderItem(Design::single(600, 600), "P3", 1, "no-such-system")},
                           *catalog);
    std::vector<std::pair<std::string, PieceRole>> articles;
    for (const ArticlePlan &a : plan.articles)
        articles.emplace_back(a.article.id, a.role);
    // fr1 appears once although both systems use it, whereas the two sash articles differ in id
    // and stay separate.
    EXPECT_EQ(articles, (std::vector<std::pair<std::string, PieceRole>>{{"fr1", PieceRole::frame},
                                                                        {"sa1", PieceRole::sash},
                                                                        {"sa2", PieceRole::sash},
                                                                        {"be1", PieceRole::bead}}));
    const std::vector<std::string> frame = labelsOf(plan.articles[0]);
    EXPECT_EQ(countStarting(frame, "P1 · "), 4);
    EXPECT_EQ(countStarting(frame, "P2 · "), 4);
    // An unknown system is planned with the catalogue's first.
    EXPECT_EQ(countStarting(frame, "P3 · "), 4);
    // Without a bar length an article is cut from 6500 mm bars.
    EXPECT_EQ(plan.articles[2].barLength(), kDefaultBarLength);
    ASSERT_FALSE(plan.articles[2].plan.bars.empty());
    // The fallback length must also reach the stock that the cuts were planned on, not only the
    // value barLength() reports.
    EXPECT_EQ(plan.articles[2].plan.bars.front().stock.length, 6500);
    EXPECT_EQ(plan.articles[0].barLength(), 6500);
}

TEST(ProductionPlanTest, PiecesTooLongForABarAreListedNotLost)
{
    const auto catalog = shopCatalog();
    // The two long sides of 7000 mm exceed the 6500 mm bar, while the short sides of about 1000 mm
    // fit together into one bar.
    const ProductionPlan plan =
        ProductionPlan::of({orderItem(Design::single(7000, 1000), "P1", 1)}, *catalog);
    ASSERT_FALSE(plan.articles.empty());
    const engine::CutPlan &frame = plan.articles.front().plan;
    ASSERT_EQ(frame.unplaced.size(), 2u);
    for (const engine::CutRequest &cut : frame.unplaced) {
        // The cut is longer than the nominal side of the unit, and its label still names the
        // position it is needed for.
        EXPECT_GT(cut.length, 7000);
        EXPECT_EQ(cut.label.rfind("P1 · ", 0), 0u) << cut.label;
    }
    EXPECT_EQ(frame.bars.size(), 1u); // the two short sides
    EXPECT_TRUE(plan.hasCuts());
}

TEST(ProductionPlanTest, GlassLinesNameTheLeafsOwnGlassAndNeverGuessAnUnknownOne)
{
    const auto catalog = shopCatalog();
    // This leaf names its own glass, while its order item keeps the default g-clear. The frosted
    // name expected for P1.A1 therefore shows that the leaf wins.
    const auto frosted = std::make_shared<const engine::Leaf>(
        "A1", Opening::tiltTurnRight, engine::Fill::glass, std::nullopt, std::string("g-frost"));
    const auto panel = std::make_shared<const engine::Leaf>("A1", Opening::fixed, engine::Fill::panel);
    const ProductionPlan plan = ProductionPlan::of(
        {orderItem(Design(800, 1200, frosted), "P1", 1), orderItem(Design::single(1000, 1000), "P2", 2),
         orderItem(Design::single(1000, 1000), "P3", 1, "S1", "g-gone"),
         orderItem(Design(900, 2100, panel), "P4", 1),
         orderItem(Design::glass(1000, 500, 40), "P5", 2, "S1", "g-clear"),
         orderItem(Design::glass(400, 300, 40), "P6", 1, "S1", "")},
        *catalog);
    struct Line
    {
        // Position and pane joined by a dot, as in P1.A1, so that one comparison covers order,
        // origin and name together.
        std::string position;
        std::optional<std::string> name;
        // Needed to compare the two vectors as a whole; the defaulted operator compares both
        // members.
        bool operator==(const Line &) const = default;
    };
    std::vector<Line> lines;
    // The optional is carried over as it is, so a missing name stays distinct from an empty one.
    for (const GlassLine &line : plan.glass)
        lines.push_back(Line{(line.position + QLatin1Char('.') + line.pane).toStdString(),
                             line.name ? std::optional(line.name->toStdString()) : std::nullopt});
    EXPECT_EQ(lines, (std::vector<Line>{{"P1.A1", "4/16/4 frosted"},
                                        {"P2.A1", "4/16/4 clear"},
                                        {"P3.A1", std::nullopt},
                                        {"P4.A1", catalog->panel().name},
                                        {"P5.A1", "4/16/4 clear"},
                                        {"P6.A1", std::nullopt}}));
    // A glass-only position: its own size, nothing to cut.
    const GlassLine &pane = plan.glass[4];
    EXPECT_EQ(pane.width, 1000);
    EXPECT_EQ(pane.height, 500);
    // The area covers all units of the position: 1.0 × 0.5 m is 0.5 m² a pane, times 2 gives 1.0.
    EXPECT_DOUBLE_EQ(pane.area(), 1.0);
    EXPECT_EQ(plan.glass[1].qty, 2);
    for (const ArticlePlan &a : plan.articles)
        EXPECT_EQ(countStarting(labelsOf(a), "P5"), 0);
}

TEST(ProductionPlanTest, AnEmptyCatalogueLeavesThePositionsUnplanned)
{
    const auto empty = catalogOf({});
    const ProductionPlan plan = ProductionPlan::of({orderItem(Design::single(1200, 1400), "P1", 2),
                                                    orderItem(Design::glass(500, 500, 40), "P2", 1, "", "x")},
                                                   *empty);
    // planned turns false when the catalogue has no system at all. The two positions then give a
    // single pane line, which has no name.
    EXPECT_FALSE(plan.planned);
    EXPECT_TRUE(plan.articles.empty());
    EXPECT_FALSE(plan.hasCuts());
    ASSERT_EQ(plan.glass.size(), 1u);
    EXPECT_EQ(plan.glass[0].name, std::nullopt);

    // A system without articles: nothing to cut, the panes still listed.
    const auto bare = catalogOf({}, {catalog::test::system("S1")});
    const ProductionPlan unplanned =
        ProductionPlan::of({orderItem(Design::single(1200, 1400), "P1", 1)}, *bare);
    // One system is enough to count as planned, even if it has no articles and so yields no cuts.
    EXPECT_TRUE(unplanned.planned);
    EXPECT_TRUE(unplanned.articles.empty());
    EXPECT_EQ(unplanned.glass.size(), 1u);
}

TEST(ProductionPlanTest, TheDemonstrationCataloguePlansEveryRoleItHas)
{
    const auto demo = Catalog::demo();
    const engine::SystemRef &system = demo->systems().front();
    const ProductionPlan plan = ProductionPlan::of(
        {orderItem(Design::columns({Opening::tiltTurnLeft, Opening::turnRight}, 1400, 1500), "P1", 2,
                   system.id.c_str(), "")},
        *demo);
    ASSERT_FALSE(plan.articles.empty());
    EXPECT_EQ(plan.articles.front().role, PieceRole::frame);
    int lastRank = -1;
    // The role order the plan has to follow. A role that is not listed would get the rank after
    // the last one, since std::find then returns the end.
    const std::vector<PieceRole> order = {PieceRole::frame,        PieceRole::sash,      PieceRole::mullion,
                                          PieceRole::transom,      PieceRole::threshold, PieceRole::bead,
                                          PieceRole::reinforcement};
    for (const ArticlePlan &a : plan.articles) {
        const int rank = int(std::find(order.begin(), order.end(), a.role) - order.begin());
        // Equal ranks are allowed because several articles can share a role; only a step backwards
        // is wrong.
        EXPECT_GE(rank, lastRank) << engine::toName(a.role);
        lastRank = rank;
        // An article is in the plan only if something is cut from it, so its yield is above zero.
        EXPECT_GT(a.yieldPercent(), 0);
        EXPECT_LE(a.yieldPercent(), 100);
    }
}
