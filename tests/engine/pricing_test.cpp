/*
 * Runs priceProduct over small hand-built inputs and checks the lines, total, cost and warnings of
 * the quote it returns. The helpers make articles, glass and norm rules, and inputFor wraps a
 * design in an input with free glass and no profile articles or rules, so a test adds what it
 * wants to see priced. Expected measures are worked out from the default SystemGeometry: a fixed
 * light's frame pieces are 6 mm longer than its sides, its beads 128 mm shorter and its pane 152
 * mm smaller each way. Changing those defaults shifts the lengths, areas and prices derived from
 * them.
 */
#include "engine/pricing.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace mirovel::engine;

namespace {

// Id and name are built from the code, and the tests find lines by them: "H1" gives "id-H1" and
// "Article H1". Leaving the cost out means that it is unknown, not zero, and one such line takes
// the cost away from the whole quote.
ArticleRef article(std::string code, double sellPrice, std::optional<double> cost = std::nullopt,
                   Unit unit = Unit::pcs)
{
    ArticleRef a;
    a.id = "id-" + code;
    a.code = code;
    a.name = "Article " + code;
    a.unit = unit;
    a.sellPrice = sellPrice;
    a.cost = cost;
    return a;
}

// The cost defaults to 0.0 rather than to nothing because a free pane still becomes a line.
// Without a cost on that line the quote's cost would be absent, and the tests that compare it
// would fail.
GlassRef glassType(std::string id, std::string name, double priceM2, std::optional<double> costM2 = 0.0)
{
    GlassRef g;
    g.id = std::move(id);
    g.name = std::move(name);
    g.priceM2 = priceM2;
    g.costM2 = costM2;
    return g;
}

// Quantity and condition are formula texts that priceProduct evaluates, so a malformed one passes
// through here and shows up later as a warning. The opening is a family such as "door" or "turn",
// and it also decides whether a quantity formula may use N.
NormRule rule(ArticleRef a, std::string qty, std::optional<std::string> condition = std::nullopt,
              std::optional<std::string> opening = std::nullopt)
{
    return NormRule{std::move(a), std::move(qty), std::move(condition), std::move(opening)};
}

// A catalogue without profile articles and with free glass, so only what a test adds is priced.
PricingInput inputFor(Design design)
{
    // The last member of SystemRef, roleArticles, stays empty, so no profile piece has an article
    // to be priced by. The pane still yields a line at price 0.0, which tests that count lines
    // have to include.
    return PricingInput{
        .design = std::move(design),
        .system = SystemRef{std::nullopt, "sys", "System", SystemGeometry{}, PriceMode::costPlus, {}},
        .qty = 1,
        .glass = glassType("g1", "Glass", 0.0),
        .panel = glassType("panel", "Panel", 0.0),
        .colorIn = ColorRef{"white", "White", 0.0},
        .colorOut = ColorRef{"white", "White", 0.0},
        .norms = {},
        .glassById = {},
    };
}

// Its measures recur below: 4.424 m of frame, 3.888 m of bead and one pane of 848 × 1048 mm, which
// is 0.888704 m².
Design fixedLight()
{
    return Design::single(1000, 1200, Opening::fixed);
}

// Returns the first line with that name, or nullptr if there is none. The pointer leads into
// quote.lines, so the quote must outlive it and must not be a temporary.
const PriceLine *lineNamed(const Quote1 &quote, const std::string &name)
{
    for (const auto &line : quote.lines)
        if (line.name == name)
            return &line;
    return nullptr;
}

} // namespace

TEST(PriceProduct, ShutterOnlyDesignHasNoLines)
{
    PricingInput input = inputFor(Design::shutterAlone(Shutter(), 1000, 1400));
    // If the rule were applied to the shutter, it would add a line of 5.0.
    input.norms = {rule(article("H1", 5.0, 1.0), "1")};
    const Quote1 quote = priceProduct(input);
    EXPECT_TRUE(quote.lines.empty());
    EXPECT_EQ(quote.total, 0.0);
    // With no lines there is none that lacks a cost, so the cost is present and zero, not absent.
    EXPECT_EQ(quote.cost, std::optional<double>(0.0));
    EXPECT_TRUE(quote.construction.pieces().empty());
}

TEST(PriceProduct, PricesProfilesPerRoleInOrderOfFirstAppearance)
{
    PricingInput input = inputFor(fixedLight());
    ArticleRef frame = article("F", 10.0, 6.0, Unit::m);
    frame.wastePct = 10;
    ArticleRef bead = article("B", 2.0, 1.0, Unit::pcs); // any unit but bar is priced per metre
    // The bead is given first, yet the frame line is expected first: the order of the lines comes
    // from the pieces, not from this list.
    input.system.roleArticles = {{PieceRole::bead, bead}, {PieceRole::frame, frame}};
    const Quote1 quote = priceProduct(input);

    // Stops the test here if lines are missing, since the indexing below would read past the end.
    ASSERT_GE(quote.lines.size(), 2u);
    // Frame: 1006 + 1206 + 1206 + 1006 mm, plus 10 % waste.
    EXPECT_EQ(quote.lines[0].name, "Article F");
    // The waste raises 4.424 m to 4.8664 m, and price and cost both follow from the raised
    // quantity: 48.664 and 29.1984.
    EXPECT_NEAR(quote.lines[0].qty, 4.424 * 1.1, 1e-12);
    EXPECT_EQ(quote.lines[0].unit, Unit::m);
    EXPECT_NEAR(quote.lines[0].price, 10.0 * 4.424 * 1.1, 1e-9);
    EXPECT_NEAR(*quote.lines[0].cost, 6.0 * 4.424 * 1.1, 1e-9);
    EXPECT_EQ(quote.lines[0].articleId, "id-F");
    // Beads: 2 × 872 + 2 × 1072 mm.
    EXPECT_EQ(quote.lines[1].name, "Article B");
    EXPECT_NEAR(quote.lines[1].qty, 3.888, 1e-12);
    EXPECT_EQ(quote.lines[1].unit, Unit::m);
    // Reinforcement has no article and is left out silently.
    EXPECT_EQ(quote.lines.size(), 3u); // two profiles and the pane
    EXPECT_TRUE(quote.warnings.empty());
}

TEST(PriceProduct, CountsBarsWhenTheArticleHasABarLength)
{
    // Frame pieces of a 3000 × 3488 welded frame: 2 × 3006 + 2 × 3494 = 13 000 mm.
    struct Case
    {
        std::optional<int> barLength;
        double qty;
    };
    // 13 000 mm over a bar length of 6500 mm gives 2 bars. An absent or zero bar length cannot
    // serve as a divisor, so the quantity is then 13 metres, though the line keeps the unit bar.
    for (const Case &c : {Case{6500, 2.0}, Case{std::nullopt, 13.0}, Case{0, 13.0}}) {
        // In the trace -1 marks the absent bar length, because 0 is a case of its own.
        SCOPED_TRACE(c.barLength.value_or(-1));
        PricingInput input = inputFor(Design::single(3000, 3488, Opening::fixed));
        ArticleRef frame = article("F", 30.0, 20.0, Unit::bar);
        frame.barLength = c.barLength;
        input.system.roleArticles = {{PieceRole::frame, frame}};
        const Quote1 quote = priceProduct(input);
        ASSERT_FALSE(quote.lines.empty());
        EXPECT_NEAR(quote.lines[0].qty, c.qty, 1e-9);
        EXPECT_EQ(quote.lines[0].unit, Unit::bar);
        EXPECT_NEAR(quote.lines[0].price, 30.0 * c.qty, 1e-9);
    }
}

TEST(PriceProduct, ColourSurchargeAppliesOnlyToColourDependentArticles)
{
    PricingInput input = inputFor(fixedLight());
    input.colorIn.surchargePct = 18;
    input.colorOut.surchargePct = -5; // negative surcharges count as none
    ArticleRef coloured = article("C", 100.0);
    coloured.colorDependent = true;
    ArticleRef plain = article("P", 100.0);
    ArticleRef colouredProfile = article("F", 10.0, std::nullopt, Unit::m);
    colouredProfile.colorDependent = true;
    input.system.roleArticles = {{PieceRole::frame, colouredProfile}};
    input.norms = {rule(coloured, "1"), rule(plain, "1")};
    input.glass.priceM2 = 50;
    const Quote1 quote = priceProduct(input);

    // The two surcharges add up to 18 + 0. If the -5 were counted, the price would be 113.
    EXPECT_NEAR(lineNamed(quote, "Article C")->price, 118.0, 1e-9);
    EXPECT_NEAR(lineNamed(quote, "Article P")->price, 100.0, 1e-9);
    // The surcharge raises the price per metre, not the length: 11.80 × 4.424 = 52.2032.
    EXPECT_NEAR(lineNamed(quote, "Article F")->price, 10.0 * 1.18 * 4.424, 1e-9);
    // Glass never carries the surcharge.
    EXPECT_NEAR(lineNamed(quote, "Glass · 848×1048")->price, 50.0 * 0.888704, 1e-9);
}

TEST(PriceProduct, BillsPanesWithTheirMinimumArea)
{
    struct Case
    {
        std::string name;
        double minArea;
        double area;
    };
    // A 652 × 752 fixed light has a pane of 500 × 600 mm = 0.3 m².
    const std::vector<Case> cases = {{"below the minimum", 0.4, 0.4}, {"above the minimum", 0.2, 0.3}};
    // The billed area is the larger of the pane's 0.3 m² and the glass's minimum. It drives
    // quantity, price and cost alike: a minimum of 0.4 gives 40.0 × 0.4 = 16 and 25.0 × 0.4 = 10.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PricingInput input = inputFor(Design::single(652, 752, Opening::fixed));
        input.glass = glassType("g4", "4-16-4", 40.0, 25.0);
        input.glass.minArea = c.minArea;
        const Quote1 quote = priceProduct(input);
        ASSERT_EQ(quote.lines.size(), 1u);
        const PriceLine &line = quote.lines[0];
        // The name shows the real pane size even when the larger minimum area is billed.
        EXPECT_EQ(line.name, "4-16-4 · 500×600");
        EXPECT_NEAR(line.qty, c.area, 1e-12);
        EXPECT_EQ(line.unit, Unit::m2);
        EXPECT_NEAR(line.price, 40.0 * c.area, 1e-9);
        EXPECT_NEAR(*line.cost, 25.0 * c.area, 1e-9);
        EXPECT_EQ(line.articleId, "g4");
    }
}

TEST(PriceProduct, PaneNamesWriteSizesBeyondAnyIntegerType)
{
    // A stored design is outside input: its sizes are written as numbers, never cast to an integer type
    // they do not fit in (that cast is undefined).
    const Quote1 quote = priceProduct(inputFor(Design::single(1e20, 652, Opening::fixed)));
    ASSERT_EQ(quote.lines.size(), 1u);
    // Neighbouring doubles near 1e20 lie 16384 apart, so taking 152 mm off the width changes
    // nothing, while the height still drops from 652 to 500.
    EXPECT_EQ(quote.lines[0].name, "Glass · 100000000000000000000×500");
}

TEST(PriceProduct, PricesPanelsAndPerLeafGlass)
{
    const auto panelLeaf = std::make_shared<Leaf>("A1", Opening::fixed, Fill::panel);
    // The last argument is the id of the leaf's own glass. It is looked up in glassById and
    // replaces input.glass for this leaf.
    const auto ownGlassLeaf = std::make_shared<Leaf>("A2", Opening::fixed, Fill::glass, std::nullopt, "g9");
    const auto root = std::make_shared<Division>(
        "S1", SplitAxis::vertical, std::vector<Part>{Part(500, panelLeaf), Part(500, ownGlassLeaf)});
    PricingInput input = inputFor(Design(1000, 1200, root));
    input.panel = glassType("panel", "Panel", 30.0);
    input.glassById = {{"g9", glassType("g9", "Triple", 90.0, std::nullopt)}};
    const Quote1 quote = priceProduct(input);
    ASSERT_EQ(quote.lines.size(), 2u);
    EXPECT_EQ(quote.lines[0].articleId, "panel");
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the pane size after it open.
    EXPECT_EQ(quote.lines[0].name.rfind("Panel · ", 0), 0u);
    EXPECT_EQ(quote.lines[1].articleId, "g9");
    EXPECT_EQ(quote.lines[1].name.rfind("Triple · ", 0), 0u);
    // The own glass has no cost, so the unit has none either.
    EXPECT_FALSE(quote.cost.has_value());
}

TEST(PriceProduct, AppliesNormRules)
{
    // A rule ends in one of three ways: a line, silence or a warning. A false condition, a family
    // without a leaf in the design and a quantity of zero or less are silent. A formula or
    // condition that cannot be evaluated gives a warning made of "norm:", the article's code and
    // the reason.
    struct Case
    {
        std::string name;
        Design design;
        NormRule rule;
        std::optional<double> qty; // of the rule's line; nullopt: no line
        std::vector<std::string> warnings;
    };
    ArticleRef handle = article("HND", 12.0, 7.0);
    ArticleRef wasteful = article("GSK", 1.0, 0.5, Unit::m);
    wasteful.wastePct = 5;
    const Design twoSashes = Design::columns({Opening::turnLeft, Opening::turnRight}, 1200, 1400);
    const Design door = Design::single(900, 2100, Opening::doorInLeft);
    // N is the number of leaves in the rule's opening family: 2 for "turn" on the two sashes, 1
    // for "door" on the door, so N * 3 is 3. It is unknown without a family, and unknown in a
    // condition even with one. Waste is applied after the formula, so HN = 2 with 5 % becomes 2.1.
    const std::vector<Case> cases = {
        {"HN on two sashes", twoSashes, rule(handle, "HN"), 2.0, {}},
        {"waste on the quantity", twoSashes, rule(wasteful, "HN"), 2.0 * 1.05, {}},
        {"HN on a fixed light is zero", fixedLight(), rule(handle, "HN"), std::nullopt, {}},
        {"negative quantity adds nothing", fixedLight(), rule(handle, "0 - 1"), std::nullopt, {}},
        {"door family on a window", twoSashes, rule(handle, "1", std::nullopt, "door"), std::nullopt, {}},
        {"door family on a door", door, rule(handle, "N * 3", std::nullopt, "door"), 3.0, {}},
        {"turn family counts turn leaves", twoSashes, rule(handle, "N", std::nullopt, "turn"), 2.0, {}},
        {"N without a family", twoSashes, rule(handle, "N"), std::nullopt, {"norm:HND:Unknown variable N"}},
        {"N in a condition",
         door,
         rule(handle, "1", "N > 0", "door"),
         std::nullopt,
         {"norm:HND:Unknown variable N"}},
        {"false condition", fixedLight(), rule(handle, "1", "S > 0"), std::nullopt, {}},
        {"true condition", twoSashes, rule(handle, "1", "S > 0 && W >= 1200"), 1.0, {}},
        {"blank condition counts as none", fixedLight(), rule(handle, "4", "  \t "), 4.0, {}},
        {"empty condition counts as none", fixedLight(), rule(handle, "4", ""), 4.0, {}},
        {"parse error", fixedLight(), rule(handle, "2 +"), std::nullopt, {"norm:HND:Unexpected end"}},
        {"bad condition", fixedLight(), rule(handle, "1", "S >"), std::nullopt, {"norm:HND:Unexpected end"}},
        {"division by zero",
         fixedLight(),
         rule(handle, "1 / S"),
         std::nullopt,
         {"norm:HND:Division by zero"}},
        {"not a number",
         fixedLight(),
         rule(handle, "sqrt(0 - W)"),
         std::nullopt,
         {"norm:HND:Result is not a number"}},
        {"empty formula", fixedLight(), rule(handle, ""), std::nullopt, {"norm:HND:Empty formula"}},
        {"qty variable", fixedLight(), rule(handle, "Q * 2"), 6.0, {}},
        {"area formula", fixedLight(), rule(handle, "W*H/1000000"), 1.2, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PricingInput input = inputFor(c.design);
        // Quantities are per unit, so HN on two sashes stays 2 although three units are asked for.
        // The 3 reaches a formula through Q, where Q * 2 gives 6.
        input.qty = 3;
        input.norms = {c.rule};
        const Quote1 quote = priceProduct(input);
        const PriceLine *line = lineNamed(quote, c.rule.article.name);
        // Once this holds, a line implies an expected quantity, so the pointer and the optional
        // can both be dereferenced inside the branch.
        ASSERT_EQ(line != nullptr, c.qty.has_value());
        if (line) {
            EXPECT_NEAR(line->qty, *c.qty, 1e-12);
            EXPECT_EQ(line->unit, c.rule.article.unit);
            EXPECT_NEAR(line->price, c.rule.article.sellPrice * *c.qty, 1e-9);
            EXPECT_NEAR(*line->cost, *c.rule.article.cost * *c.qty, 1e-9);
            EXPECT_EQ(line->articleId, c.rule.article.id);
        }
        EXPECT_EQ(quote.warnings, c.warnings);
    }
}

TEST(PriceProduct, OneBadRuleNeverStopsThePrice)
{
    PricingInput input = inputFor(fixedLight());
    // The failing rule stands in the middle, so the rules on both sides of it have to survive: 10
    // + 2 × 5 = 20 for the total and 4 + 2 × 2 = 8 for the cost.
    input.norms = {rule(article("A", 10.0, 4.0), "1"), rule(article("BAD", 99.0, 1.0), "foo(1)"),
                   rule(article("C", 5.0, 2.0), "2")};
    const Quote1 quote = priceProduct(input);
    EXPECT_EQ(quote.warnings, std::vector<std::string>{"norm:BAD:Unknown function foo"});
    EXPECT_DOUBLE_EQ(quote.total, 20.0);
    EXPECT_EQ(quote.cost, std::optional<double>(8.0));
    // Lines come in the order profiles, panes, norm rules.
    ASSERT_EQ(quote.lines.size(), 3u);
    EXPECT_EQ(quote.lines[0].name, "Glass · 848×1048");
    EXPECT_EQ(quote.lines[1].name, "Article A");
    EXPECT_EQ(quote.lines[2].name, "Article C");
}

TEST(PriceProduct, RoundsTotalAndCostToCentsHalfAwayFromZero)
{
    PricingInput input = inputFor(fixedLight());
    // At a unit price of 1.0 the formulas are the amounts: 0.125 + 0.0001 = 0.1251, which becomes
    // 0.13 in total and cost.
    input.norms = {rule(article("X", 1.0, 1.0), "0.125"), rule(article("Y", 1.0, 1.0), "0.0001")};
    const Quote1 quote = priceProduct(input);
    EXPECT_DOUBLE_EQ(quote.total, 0.13);
    EXPECT_EQ(quote.cost, std::optional<double>(0.13));
    // Line amounts are not rounded.
    EXPECT_DOUBLE_EQ(lineNamed(quote, "Article X")->price, 0.125);
}

TEST(PriceProduct, CostIsAbsentWhenAnyLineLacksOne)
{
    PricingInput input = inputFor(fixedLight());
    // The second article has no cost, so the known 4.0 is not passed off as the cost of the whole.
    // The total does not suffer: 10.0 + 2.5.
    input.norms = {rule(article("A", 10.0, 4.0), "1"), rule(article("N", 2.5), "1")};
    const Quote1 quote = priceProduct(input);
    EXPECT_FALSE(quote.cost.has_value());
    EXPECT_DOUBLE_EQ(quote.total, 12.5);
}

TEST(PriceProduct, PassesValidationCodesOnBeforeNormWarnings)
{
    // A light this small gets a validation code, but its norm rules are still evaluated, so both
    // warnings appear.
    PricingInput input = inputFor(Design::single(290, 280, Opening::fixed));
    input.norms = {rule(article("Z", 1.0), "x")};
    const Quote1 quote = priceProduct(input);
    EXPECT_EQ(quote.warnings, (std::vector<std::string>{"too_small", "norm:Z:Unknown variable x"}));
}

TEST(PriceProduct, ReturnsTheConstructionItPriced)
{
    const Quote1 quote = priceProduct(inputFor(fixedLight()));
    ASSERT_EQ(quote.construction.panes().size(), 1u);
    EXPECT_DOUBLE_EQ(quote.construction.panes()[0].width, 848);
    EXPECT_DOUBLE_EQ(quote.construction.panes()[0].height, 1048);
}

TEST(Unit, NamesRoundTrip)
{
    // The units are listed by hand, so a new one is covered only once it is added here. Reading is
    // case-sensitive, and an unknown text gives nullopt, not a default unit.
    for (Unit unit : {Unit::m, Unit::bar, Unit::pcs, Unit::m2, Unit::kg, Unit::set, Unit::l, Unit::pack})
        EXPECT_EQ(parseUnit(toName(unit)), unit);
    EXPECT_EQ(toName(Unit::m2), "m2");
    EXPECT_EQ(parseUnit("M2"), std::nullopt);
    EXPECT_EQ(parseUnit("box"), std::nullopt);
}
