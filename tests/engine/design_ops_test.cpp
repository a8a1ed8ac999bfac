/*
 * Exercises edits on design trees and the checks that report broken rules in them. An edit returns
 * a design and leaves its argument unchanged; where an edit is refused, the tests mostly look for
 * the same root pointer, which an equal copy would not have. Horizontal divisions stack their
 * parts and share out the height, while vertical ones set them side by side and share out the
 * width. Split, merge and the top light name the leaves anew from A1, so an id may mean another
 * leaf after such an edit. Splitting and scaling round to whole millimetres, and the last part
 * takes the rest.
 */
#include "design_builders.h"
#include "engine/design_ops.h"

#include <functional>
#include <gtest/gtest.h>

namespace mirovel::engine {
namespace {

using test::asDivision;
using test::division;
using test::leaf;

// The field must be a division: asDivision gives null for a leaf, and the result is dereferenced
// without a check.
std::vector<double> sizesOf(const FieldPtr &field)
{
    std::vector<double> sizes;
    for (const Part &part : asDivision(field)->parts())
        sizes.push_back(part.size());
    return sizes;
}

// Ids come in the order of leaves(), so comparing the list checks the position of each leaf as
// well as its name.
std::vector<std::string> leafIds(const Design &design)
{
    std::vector<std::string> ids;
    for (const auto &l : design.leaves())
        ids.push_back(l->id());
    return ids;
}

/** No division's parts differ from its box; small fields may still be reported. */
bool partsAddUp(const Design &design)
{
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The id of the division after the colon may be anything.
    for (const std::string &code : validateDesign(design))
        if (code.rfind("parts_do_not_add_up:", 0) == 0)
            return false;
    return true;
}

/** 1400 high, 1200 wide: a horizontal root of 700 + 700, the lower half two columns of 600. */
Design stackedDesign()
{
    // The two leaves open differently, so a test can still tell them apart once an edit has given
    // them new ids.
    const auto lower =
        division("S2", SplitAxis::vertical,
                 {{600, leaf("A2", Opening::turnLeft)}, {600, leaf("A3", Opening::turnRight)}});
    return Design(1200, 1400, division("S1", SplitAxis::horizontal, {{700, leaf("A1")}, {700, lower}}));
}

// Finding ---------------------------------------------------------------------

TEST(DesignOpsFind, FindsParentAndSizeOfNestedFields)
{
    const Design design = stackedDesign();
    EXPECT_EQ(DesignOps::find(design.root(), "A3")->id(), "A3");
    EXPECT_EQ(DesignOps::find(design.root(), "S2")->id(), "S2");
    EXPECT_EQ(DesignOps::find(design.root(), "X"), nullptr);

    const auto parent = DesignOps::parentOf(design, "A3");
    // The test has to stop here if no parent is found, because the next lines dereference it.
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->division->id(), "S2");
    EXPECT_EQ(parent->index, 1);
    EXPECT_FALSE(DesignOps::parentOf(design, "S1")) << "the root has no parent";
    EXPECT_FALSE(DesignOps::parentOf(design, "X"));

    // The root has the size of the design. A3 gets its 700 height from the row in S1 and its 600
    // width from the column in S2.
    EXPECT_EQ(DesignOps::sizeOf(design, "S1"), (FieldSize{1200, 1400}));
    EXPECT_EQ(DesignOps::sizeOf(design, "A1"), (FieldSize{1200, 700}));
    EXPECT_EQ(DesignOps::sizeOf(design, "A3"), (FieldSize{600, 700}));
    EXPECT_FALSE(DesignOps::sizeOf(design, "X"));
}

// Split and merge ---------------------------------------------------------------

TEST(DesignOpsSplit, SplitsIntoWholeMillimetresWithTheLastAbsorbing)
{
    const Leaf glassy("A1", Opening::turnLeft, Fill::panel, "P-1", "g-7");
    const Design design(1000, 1200, std::make_shared<const Leaf>(glassy));
    const Design split = DesignOps::split(design, "A1", SplitAxis::vertical, 3);
    // A third of 1000 rounds to 333, and the last part takes 1000 - 666 = 334, so the sum stays
    // exact.
    EXPECT_EQ(sizesOf(split.root()), (std::vector<double>{333, 333, 334}));
    EXPECT_EQ(leafIds(split), (std::vector<std::string>{"A1", "A2", "A3"}));
    const auto leaves = split.leaves();
    // Only the first new leaf keeps the way the old one opened; the others start out fixed.
    EXPECT_EQ(leaves[0]->opening(), Opening::turnLeft);
    EXPECT_EQ(leaves[1]->opening(), Opening::fixed);
    EXPECT_EQ(leaves[2]->opening(), Opening::fixed);
    // The glass id is dropped even on the first leaf, whereas the fill and the panel model pass to
    // all three.
    for (const auto &l : leaves) {
        EXPECT_FALSE(l->glassId());
        EXPECT_EQ(l->fill(), Fill::panel);
        EXPECT_EQ(l->panelModel(), "P-1");
    }
    const auto root = asDivision(split.root());
    EXPECT_EQ(root->id().front(), 'S');
    EXPECT_EQ(root->axis(), SplitAxis::vertical);
    EXPECT_TRUE(validateDesign(split).empty());
    EXPECT_EQ(design.leaves()[0]->glassId(), "g-7") << "the argument is not changed";
}

TEST(DesignOpsSplit, FractionalWidthRoundsToItsRoundedTotal)
{
    const Design columns = Design::columns({Opening::fixed, Opening::fixed, Opening::fixed}, 1300, 1400);
    const Design split = DesignOps::split(columns, "A1", SplitAxis::vertical, 2);
    // A column is 1300 / 3 = 433.33 wide and is split as 433. Half of that, 216.5, rounds up to
    // 217, which leaves 216 for the last part.
    const auto inner = asDivision(asDivision(split.root())->parts()[0].field());
    ASSERT_TRUE(inner);
    EXPECT_EQ(sizesOf(inner), (std::vector<double>{217, 216}));
    EXPECT_TRUE(partsAddUp(split)) << "433 against 433.33 is within half a millimetre";
    EXPECT_EQ(leafIds(split), (std::vector<std::string>{"A1", "A2", "A3", "A4"}));
}

TEST(DesignOpsSplit, HorizontalSplitUsesTheHeight)
{
    const Design split = DesignOps::split(stackedDesign(), "A2", SplitAxis::horizontal, 2);
    // The halves of the old A2 are now A2 and A3, and the old A3 has become A4. The parent of A2
    // is therefore the new division and no longer S2.
    const auto inner = asDivision(DesignOps::parentOf(split, "A2")->division);
    EXPECT_EQ(inner->axis(), SplitAxis::horizontal);
    EXPECT_EQ(sizesOf(inner), (std::vector<double>{350, 350}));
    EXPECT_EQ(leafIds(split), (std::vector<std::string>{"A1", "A2", "A3", "A4"}));
}

TEST(DesignOpsSplit, RefusedEditsReturnTheSameDesign)
{
    const Design design = Design::single(1000, 1200);
    // A split needs at least two parts and a known leaf, so counts of 1 and 0 and the id X are
    // turned down.
    for (const auto &[id, count] : std::vector<std::pair<std::string, int>>{{"A1", 1}, {"A1", 0}, {"X", 3}}) {
        SCOPED_TRACE(id + " into " + std::to_string(count));
        const Design same = DesignOps::split(design, id, SplitAxis::vertical, count);
        // These are shared pointers, so equality means the very same tree and not merely one with
        // equal content.
        EXPECT_EQ(same.root(), design.root());
    }
}

/** `levels` divisions nested one inside the other; the innermost ("S<levels>") holds `inner`. */
Design nestedDesign(int levels, std::vector<Part> inner)
{
    // Built from the inside out, since a division is given its parts when it is made. Three levels
    // give S1 around S2 around S3. Each outer division has a single part as wide as the design, so
    // its parts add up.
    FieldPtr field = division("S" + std::to_string(levels), SplitAxis::vertical, std::move(inner));
    for (int level = levels - 1; level >= 1; --level)
        field = division("S" + std::to_string(level), SplitAxis::vertical, {{1800, field}});
    return Design(1800, 1400, field);
}

TEST(DesignOpsNesting, EditsThatWouldNestBeyondTheReadersLimitAreRefused)
{
    // Three parts are needed for the adapter cases: in a division of two, adapterPair only sets a
    // flag and adds no level. Together they fill the 1800 of the design.
    const std::vector<Part> three = {
        {600, leaf("A1", Opening::turnLeft)}, {600, leaf("A2", Opening::turnRight)}, {600, leaf("A3")}};
    struct Case
    {
        const char *name;
        int levels; // of the design edited
        std::function<Design(const Design &)> edit;
        bool refused;
    };
    // Each of these edits adds one level: a split puts a division where a leaf was, a top light
    // puts one around the old root, and an adapter pair moves two parts into one. Starting one
    // below the limit therefore lands exactly on it and is accepted. The height of 1400 and the
    // top light of 300 are allowed in themselves, so only the depth can cause a refusal.
    const std::vector<Case> cases = {
        {"split below the limit", kMaxDesignDepth - 1,
         [](const Design &d) { return DesignOps::split(d, "A1", SplitAxis::horizontal, 2); }, false},
        {"split at the limit", kMaxDesignDepth,
         [](const Design &d) { return DesignOps::split(d, "A1", SplitAxis::horizontal, 2); }, true},
        {"top light below the limit", kMaxDesignDepth - 1,
         [](const Design &d) { return DesignOps::addTop(d, 300); }, false},
        {"top light at the limit", kMaxDesignDepth, [](const Design &d) { return DesignOps::addTop(d, 300); },
         true},
        {"adapter pair below the limit", kMaxDesignDepth - 1,
         [](const Design &d) {
             // nestedDesign names the innermost division after the number of levels, so this id
             // must match the levels given for the case.
             return DesignOps::adapterPair(d, "S" + std::to_string(kMaxDesignDepth - 1), 0, 0);
         },
         false},
        {"adapter pair at the limit", kMaxDesignDepth,
         [](const Design &d) {
             return DesignOps::adapterPair(d, "S" + std::to_string(kMaxDesignDepth), 0, 0);
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Design design = nestedDesign(c.levels, three);
        const Design edited = c.edit(design);
        EXPECT_EQ(edited.root() == design.root(), c.refused);
        // Whatever an edit gives reads back.
        EXPECT_EQ(Design::fromJson(edited.toJson()), edited);
    }
}

TEST(DesignOpsSplit, NewDivisionsGetDistinctIds)
{
    Design design = Design::single(2000, 2000);
    design = DesignOps::split(design, "A1", SplitAxis::vertical, 2);
    design = DesignOps::split(design, "A1", SplitAxis::horizontal, 2);
    // The split before this one turned the right half from A2 into A3. Afterwards A1 lies in the
    // second division and A4 in the third, which is how the ids are fetched below.
    design = DesignOps::split(design, "A3", SplitAxis::horizontal, 2);
    const std::string a = design.root()->id();
    const std::string b = DesignOps::parentOf(design, "A1")->division->id();
    const std::string c = DesignOps::parentOf(design, "A4")->division->id();
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
}

TEST(DesignOpsMerge, ReplacesTheHoldingDivisionByTheField)
{
    const Design columns = Design::columns({Opening::fixed, Opening::turnLeft, Opening::fixed}, 1300, 1400);
    const Design merged = DesignOps::merge(columns, "A2");
    // The division replaced was the root itself, so a single leaf remains. It was A2 and is now
    // A1, and its opening shows that the right one was kept.
    ASSERT_FALSE(asDivision(merged.root()));
    EXPECT_EQ(leafIds(merged), std::vector<std::string>{"A1"});
    EXPECT_EQ(merged.leaves()[0]->opening(), Opening::turnLeft);

    // S2 gives way to its leaf A3, which takes over the whole lower row of 700 and becomes A2.
    const Design nested = DesignOps::merge(stackedDesign(), "A3");
    EXPECT_EQ(sizesOf(nested.root()), (std::vector<double>{700, 700}));
    EXPECT_EQ(leafIds(nested), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(nested.leaves()[1]->opening(), Opening::turnRight);
}

TEST(DesignOpsMerge, RootOrUnknownIdReturnsTheSameDesign)
{
    const Design columns = Design::columns({Opening::fixed, Opening::fixed}, 1200, 1400);
    // S1 is the root, and no division holds it that could be replaced.
    EXPECT_EQ(DesignOps::merge(columns, "S1").root(), columns.root());
    EXPECT_EQ(DesignOps::merge(columns, "nope").root(), columns.root());
}

// Top light ---------------------------------------------------------------------

TEST(DesignOpsAddTop, ClampsTheTopLightHeight)
{
    struct Case
    {
        double asked;
        double top;
    };
    // 308 is used as asked, 150 is raised to 200, and 1200 is lowered to 1100, which leaves 300 of
    // the 1400 for the old field.
    for (const Case c : {Case{308, 308}, Case{150, 200}, Case{1200, 1100}}) {
        SCOPED_TRACE(c.asked);
        const Design design = Design::single(1000, 1400, Opening::turnLeft);
        const Design topped = DesignOps::addTop(design, c.asked);
        const auto root = asDivision(topped.root());
        ASSERT_TRUE(root);
        EXPECT_EQ(root->axis(), SplitAxis::horizontal);
        EXPECT_EQ(sizesOf(root), (std::vector<double>{c.top, 1400 - c.top}));
        EXPECT_EQ(leafIds(topped), (std::vector<std::string>{"A1", "A2"}));
        EXPECT_EQ(topped.leaves()[0]->opening(), Opening::fixed);
        EXPECT_EQ(topped.leaves()[1]->opening(), Opening::turnLeft);
        // The top light takes its height from the field below it; the outer size does not grow.
        EXPECT_EQ(topped.height(), 1400);
        EXPECT_TRUE(partsAddUp(topped));
    }
}

TEST(DesignOpsAddTop, FitsHorizontalDivisionsOfTheOldTreeToTheRemainingHeight)
{
    const Design topped = DesignOps::addTop(stackedDesign(), 308);
    const auto root = asDivision(topped.root());
    // Of the 1400, 1092 is left under the top light, and the old halves of 700 shrink in
    // proportion to 546 each.
    EXPECT_EQ(sizesOf(root), (std::vector<double>{308, 1092}));
    const auto old = root->parts()[1].field();
    EXPECT_EQ(old->id(), "S1");
    EXPECT_EQ(sizesOf(old), (std::vector<double>{546, 546}));
    EXPECT_EQ(sizesOf(asDivision(old)->parts()[1].field()), (std::vector<double>{600, 600})) << "widths stay";
    EXPECT_TRUE(validateDesign(topped).empty());
}

TEST(DesignOpsAddTop, NestedHorizontalDivisionsAddUpToTheirRoundedParts)
{
    // 1500 high: 500 + 1000 with the lower part split into columns, one of them into 333 + 333 + 334.
    const auto column =
        division("S3", SplitAxis::horizontal, {{333, leaf("A3")}, {333, leaf("A4")}, {334, leaf("A5")}});
    const auto columns = division("S2", SplitAxis::vertical, {{600, leaf("A2")}, {600, column}});
    const Design design(1200, 1500,
                        division("S1", SplitAxis::horizontal, {{500, leaf("A1")}, {1000, columns}}));
    ASSERT_TRUE(validateDesign(design).empty());
    const Design topped = DesignOps::addTop(design, 437);
    EXPECT_EQ(sizesOf(topped.root()), (std::vector<double>{437, 1063}));
    // The old tree shrinks from 1500 to 1063. Its first part becomes 500 * 1063 / 1500 = 354.33,
    // rounded to 354, and the last takes 1063 - 354 = 709.
    EXPECT_EQ(sizesOf(DesignOps::find(topped.root(), "S1")), (std::vector<double>{354, 709}));
    // S3 must fill the 709 its row was given, although a vertical division lies between them. 333
    // * 709 / 1000 rounds to 236 twice, and 709 - 472 = 237 is left.
    EXPECT_EQ(sizesOf(DesignOps::find(topped.root(), "S3")), (std::vector<double>{236, 236, 237}));
    EXPECT_TRUE(partsAddUp(topped));
}

TEST(DesignOpsAddTop, RefusedBelowFiveHundredMillimetres)
{
    const Design low = Design::single(1000, 450);
    EXPECT_EQ(DesignOps::addTop(low, 200).root(), low.root());
    // The limit itself is accepted: a height of 500 still gets a top light, seen from the root now
    // being a division.
    EXPECT_TRUE(asDivision(DesignOps::addTop(Design::single(1000, 500), 300).root()));
}

// Leaves and adapters -------------------------------------------------------------

TEST(DesignOpsSetLeaf, ReplacesOnlyThatLeaf)
{
    const Design design = stackedDesign();
    const Design changed = DesignOps::setLeaf(
        design, "A2", [](const Leaf &l) { return l.copyWith({.opening = Opening::tilt}); });
    EXPECT_EQ(changed.leaves()[1]->opening(), Opening::tilt);
    EXPECT_EQ(design.leaves()[1]->opening(), Opening::turnLeft);
    EXPECT_EQ(DesignOps::find(changed.root(), "A1"), DesignOps::find(design.root(), "A1")) << "shared";
    // An unknown id gives a design that compares equal; unlike in the other refusals, the root
    // pointer is not looked at here.
    EXPECT_EQ(DesignOps::setLeaf(design, "X", [](const Leaf &l) { return l; }), design);
}

TEST(DesignOpsSetAdapter, SetsTheFlagAndKeepsPassiveUnlessGiven)
{
    const Design design = Design::columns({Opening::turnLeft, Opening::turnRight}, 1200, 1400);
    const Design flagged = DesignOps::setAdapter(design, "S1", true, 1);
    // The passive part is given by its index counted from 0, so 1 means the second leaf.
    EXPECT_EQ(flagged.passiveLeafIds(), std::vector<std::string>{"A2"});
    // Without a fourth argument the stored index stays, even though the flag is cleared.
    const Design unflagged = DesignOps::setAdapter(flagged, "S1", false);
    EXPECT_FALSE(asDivision(unflagged.root())->adapter());
    EXPECT_EQ(asDivision(unflagged.root())->passive(), 1);
}

TEST(DesignOpsAdapterPair, TwoPartsOnlySetsTheFlag)
{
    const Design design = Design::columns({Opening::turnLeft, Opening::turnRight}, 1200, 1400);
    // Index 0 pairs the parts 0 and 1. They are all that S1 holds, so it becomes the adapter
    // itself and keeps its id.
    const Design paired = DesignOps::adapterPair(design, "S1", 0, 1);
    const auto root = asDivision(paired.root());
    EXPECT_EQ(root->id(), "S1");
    EXPECT_TRUE(root->adapter());
    EXPECT_EQ(root->passive(), 1);
    EXPECT_EQ(root->parts().size(), 2u);
}

TEST(DesignOpsAdapterPair, MorePartsNestThePairInANewDivision)
{
    const Design design =
        Design::columns({Opening::turnLeft, Opening::turnRight, Opening::fixed}, 1800, 1400);
    // The first two parts move into a new division of 600 + 600 = 1200, and the fixed leaf stays
    // beside it. The new division needs an id other than S1, because edits look up their target by
    // id.
    const Design paired = DesignOps::adapterPair(design, "S1", 0, 0);
    const auto root = asDivision(paired.root());
    ASSERT_EQ(root->parts().size(), 2u);
    EXPECT_DOUBLE_EQ(root->parts()[0].size(), 1200);
    const auto pair = asDivision(root->parts()[0].field());
    ASSERT_TRUE(pair);
    EXPECT_NE(pair->id(), "S1");
    EXPECT_TRUE(pair->isAdapter());
    EXPECT_EQ(sizesOf(pair), (std::vector<double>{600, 600}));
    EXPECT_EQ(leafIds(paired), (std::vector<std::string>{"A1", "A2", "A3"}));
    EXPECT_EQ(paired.passiveLeafIds(), std::vector<std::string>{"A1"});

    // Index 1 pairs the second part with the fixed third one. The openings do not stop the
    // pairing; an adapter with a fixed leaf is something validateDesign reports.
    const Design last = DesignOps::adapterPair(design, "S1", 1, 1);
    EXPECT_EQ(sizesOf(last.root()), (std::vector<double>{600, 1200}));
}

TEST(DesignOpsAdapterPair, RefusedCasesReturnTheSameDesign)
{
    const Design design =
        Design::columns({Opening::turnLeft, Opening::turnRight, Opening::fixed}, 1800, 1400);
    struct Case
    {
        const char *name;
        std::string id;
        int index;
    };
    // Index 2 is the last of three parts and has no neighbour after it to pair with. A1 exists but
    // is a leaf, so it has no parts at all.
    for (const Case &c : {Case{"past the last part", "S1", 2}, Case{"negative index", "S1", -1},
                          Case{"a leaf", "A1", 0}, Case{"unknown id", "X", 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DesignOps::adapterPair(design, c.id, c.index, 0).root(), design.root());
    }
}

TEST(DesignOpsRenumber, NamesLeavesInDepthFirstOrderAndKeepsDivisions)
{
    const auto inner =
        division("Sx", SplitAxis::horizontal, {{700, leaf("Q")}, {700, leaf("R", Opening::tilt)}});
    // Sx comes before Z, so the walk meets Q, R and Z in that order and they become A1, A2 and A3.
    const Design design(1200, 1400, division("Sy", SplitAxis::vertical, {{600, inner}, {600, leaf("Z")}}));
    const Design renumbered = DesignOps::renumber(design);
    EXPECT_EQ(leafIds(renumbered), (std::vector<std::string>{"A1", "A2", "A3"}));
    EXPECT_EQ(renumbered.root()->id(), "Sy");
    EXPECT_EQ(DesignOps::parentOf(renumbered, "A1")->division->id(), "Sx");
    EXPECT_EQ(renumbered.leaves()[1]->opening(), Opening::tilt);
}

// Sizes -----------------------------------------------------------------------

TEST(DesignOpsResize, ScalesEveryDivisionAlongItsAxis)
{
    const Design two = Design::columns({Opening::fixed, Opening::fixed}, 1000, 1200);
    // An empty optional leaves that dimension as it is.
    const Design wider = DesignOps::resize(two, 1500, std::nullopt);
    EXPECT_EQ(wider.width(), 1500);
    EXPECT_EQ(wider.height(), 1200);
    EXPECT_EQ(sizesOf(wider.root()), (std::vector<double>{750, 750}));

    const Design stacked = stackedDesign();
    const Design widened = DesignOps::resize(stacked, 1300, std::nullopt);
    EXPECT_EQ(sizesOf(widened.root()), (std::vector<double>{700, 700}))
        << "heights stay when only the width changes";
    EXPECT_EQ(sizesOf(DesignOps::find(widened.root(), "S2")), (std::vector<double>{650, 650}));

    // Only the width changes and the heights already add up to 1000, yet they are made whole:
    // 333.4 and 333.3 become 333, and the last part takes 334.
    const Design fractional(1000, 1000,
                            division("S1", SplitAxis::horizontal,
                                     {{333.4, leaf("A1")}, {333.3, leaf("A2")}, {333.3, leaf("A3")}}));
    EXPECT_EQ(sizesOf(DesignOps::resize(fractional, 1200, std::nullopt).root()),
              (std::vector<double>{333, 333, 334}));

    // 700 * 1501 / 1400 = 750.5 rounds up to 751, which leaves 750 for the last part.
    const Design taller = DesignOps::resize(stacked, std::nullopt, 1501);
    EXPECT_EQ(sizesOf(taller.root()), (std::vector<double>{751, 750}));
}

TEST(DesignOpsSetPartSize, NeighbourTakesTheDifference)
{
    const Design design(
        1500, 1400,
        division("S1", SplitAxis::vertical, {{500, leaf("A1")}, {500, leaf("A2")}, {500, leaf("A3")}}));
    struct Case
    {
        const char *name;
        int index;
        double size;
        std::vector<double> sizes;
    };
    // The part after the changed one gives or takes the difference; the last part has none after
    // it and uses the one before. The sum thus stays 1500, and sizes are not rounded. Both parts
    // must keep at least 200: a size of 801 would leave its neighbour 1000 - 801 = 199 and is
    // refused, while 800 leaves exactly 200.
    const std::vector<Case> cases = {
        {"first moves the second", 0, 600, {600, 400, 500}},
        {"middle moves the last", 1, 550.5, {500, 550.5, 449.5}},
        {"last moves the middle", 2, 400, {500, 600, 400}},
        {"under 200 is refused", 0, 199, {500, 500, 500}},
        {"neighbour under 200 is refused", 2, 801, {500, 500, 500}},
        {"neighbour at 200 is accepted", 2, 800, {500, 200, 800}},
        {"index out of range", 5, 400, {500, 500, 500}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sizesOf(DesignOps::setPartSize(design, "S1", c.index, c.size).root()), c.sizes);
    }
    // A lone part has no neighbour to take the difference, so it keeps its size.
    const Design single(1000, 1000, division("S1", SplitAxis::vertical, {{1000, leaf("A1")}}));
    EXPECT_EQ(sizesOf(DesignOps::setPartSize(single, "S1", 0, 500).root()), std::vector<double>{1000});
}

// Validation ------------------------------------------------------------------

TEST(ValidateDesign, ReportsCodesInWalkingOrder)
{
    // The parts fill the 1200 exactly, so only two rules are broken: A2 is fixed inside an
    // adapter, and 249.9 is below the minimum of 250.
    const auto fixedPair =
        division("S2", SplitAxis::vertical,
                 {{249.9, leaf("A2", Opening::fixed)}, {950.1, leaf("A3", Opening::turnLeft)}}, true);
    struct Case
    {
        const char *name;
        Design design;
        std::vector<std::string> codes;
    };
    // Most limits are tried on both sides. The extensions count towards the width: 5900 + 50 +
    // 50.1 is just over 6000. In height, 3700 + 50 + 50 leaves exactly 200 for the shutter, while
    // 3801 leaves only 199. The sum of parts may be off by 0.5 but not by 0.6. S3 is measured
    // against the width of 1200 it gets from S1, and its two small parts give a code each. Ordered
    // comparisons with NaN are false, so such sizes pass as neither too small nor too large.
    const std::vector<Case> cases = {
        {"sound", Design::columns({Opening::turnLeft, Opening::turnRight}, 1200, 1400), {}},
        {"too small once", Design::single(290, 280), {"too_small"}},
        {"6000 wide with extensions accepted",
         Design::single(5900, 1000).copyWith({.extLeft = 50, .extRight = 50}),
         {}},
        {"over 6000 wide",
         Design::single(5900, 1000).copyWith({.extLeft = 50, .extRight = 50.1}),
         {"too_large"}},
        {"4000 total height accepted",
         Design::single(1000, 3700).copyWith({.shutter = Shutter(), .extBottom = 50, .extTop = 50}),
         {}},
        {"over 4000 total height",
         Design::single(1000, 3801).copyWith({.shutter = Shutter()}),
         {"too_large"}},
        {"250 part accepted",
         Design(1000, 1000, division("S1", SplitAxis::vertical, {{250, leaf("A1")}, {750, leaf("A2")}})),
         {}},
        {"adapter with a fixed leaf, small part",
         Design(1200, 1400, fixedPair),
         {"adapter_needs_two_sashes:S2", "field_too_small:S2"}},
        {"parts off by more than half a millimetre",
         Design(1000, 1000, division("S1", SplitAxis::vertical, {{500, leaf("A1")}, {500.6, leaf("A2")}})),
         {"parts_do_not_add_up:S1"}},
        {"parts off by half a millimetre accepted",
         Design(1000, 1000, division("S1", SplitAxis::vertical, {{500, leaf("A1")}, {500.5, leaf("A2")}})),
         {}},
        {"nested division measured against its own box",
         Design(
             1200, 1400,
             division("S1", SplitAxis::horizontal,
                      {{200, leaf("A1")},
                       {1200, division("S3", SplitAxis::vertical, {{249, leaf("A2")}, {249, leaf("A3")}})}})),
         {"field_too_small:S1", "parts_do_not_add_up:S3", "field_too_small:S3", "field_too_small:S3"}},
        {"NaN gives no code", Design(std::nan(""), std::nan(""), leaf("A1")), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The order counts too. A division's own codes come before those of the divisions inside
        // it, and its adapter or sum code comes before the codes for small parts.
        EXPECT_EQ(validateDesign(c.design), c.codes);
    }
}

} // namespace
} // namespace mirovel::engine
