/*
 * Exercises the immutable design tree of divisions and leaves: how it is built, walked, copied,
 * compared and turned into JSON and back. A test usually builds a tree through a factory, a
 * constructor or `fromJson`, then reads it through getters, `toJson` or equality. The expectations
 * depend on one another: a rule such as "a division that is no adapter has no passive leaf" must
 * hold in the getters, in the written JSON and in `==`, or a design would not equal itself after a
 * round trip. The tests share no mutable state, so their order does not matter. Two JSON tests
 * also need the golden files under `design/`.
 */
#include "design_builders.h"
#include "engine/design.h"
#include "test_data.h"

#include <gtest/gtest.h>

namespace mirovel::engine {
namespace {

using test::asDivision;
using test::leaf;

// Keeps the order of the leaves, so comparing the result with a list of ids checks the walk order
// and the count as well as the ids themselves.
std::vector<std::string> idsOf(const std::vector<LeafPtr> &leaves)
{
    std::vector<std::string> ids;
    for (const auto &l : leaves)
        ids.push_back(l->id());
    return ids;
}

// Factories and getters -------------------------------------------------------

TEST(DesignFactories, ColumnsSplitTheWidthEquallyWithoutRounding)
{
    // 1300 over three columns has no finite decimal form (433.33...). Rounding to whole units
    // would give 433 per column and lose 1 of the total width, which the size check below would
    // catch.
    const Design design = Design::columns({Opening::fixed, Opening::turnLeft, Opening::tilt}, 1300, 1400);
    const auto root = asDivision(design.root());
    // An ASSERT rather than an EXPECT: the lines below dereference `root`, so the test has to end
    // here if the root turns out not to be a division.
    ASSERT_TRUE(root);
    EXPECT_EQ(root->id(), "S1");
    EXPECT_EQ(root->axis(), SplitAxis::vertical);
    // `columns` does not flag the division, so two sashes built this way form no adapter pair
    // until a copy sets the flag.
    EXPECT_FALSE(root->adapter());
    EXPECT_EQ(root->passive(), 0);
    ASSERT_EQ(root->parts().size(), 3u);
    for (const Part &part : root->parts())
        EXPECT_DOUBLE_EQ(part.size(), 1300.0 / 3);
    // Leaves are numbered from A1 in the order of the openings passed in, so the second opening
    // (`turnLeft`) belongs to A2 at index 1.
    EXPECT_EQ(idsOf(design.leaves()), (std::vector<std::string>{"A1", "A2", "A3"}));
    EXPECT_EQ(design.leaves()[1]->opening(), Opening::turnLeft);
    EXPECT_EQ(design.leaves()[2]->fill(), Fill::glass);
    EXPECT_FALSE(design.threshold());
    EXPECT_FALSE(design.shutter());
    EXPECT_EQ(design.m2Price(), 0);
}

TEST(DesignFactories, SingleIsOneTiltTurnLeafByDefault)
{
    const Design design = Design::single(1000, 1200);
    ASSERT_EQ(design.leaves().size(), 1u);
    EXPECT_EQ(design.leaves()[0]->id(), "A1");
    EXPECT_EQ(design.leaves()[0]->opening(), Opening::tiltTurnRight);
    EXPECT_TRUE(design.adapters().empty());
    EXPECT_TRUE(design.passiveLeafIds().empty());
    EXPECT_EQ(design.toJson()["root"]["type"], "leaf");
    EXPECT_EQ(Design::single(1000, 1200, Opening::turnLeft).leaves()[0]->opening(), Opening::turnLeft);
}

TEST(DesignFactories, ShutterAloneTakesTheBoxOffTheTotalHeight)
{
    // The 1400 passed in includes the box. The default box takes 200 of it, leaving 1200 as the
    // design's own height; `totalHeight` adds the 200 back and arrives at 1400 again.
    const Design design = Design::shutterAlone(Shutter(), 1000, 1400);
    EXPECT_EQ(design.height(), 1200);
    EXPECT_EQ(design.above(), 200);
    EXPECT_EQ(design.totalHeight(), 1400);
    // Equal to the total height here only because there is no bottom extension; the two differ in
    // the getters test below, where there is one.
    EXPECT_EQ(design.shutterHeight(), 1400);
    EXPECT_TRUE(design.shutterOnly());
    ASSERT_TRUE(design.shutter());
    EXPECT_EQ(design.leaves()[0]->opening(), Opening::fixed);
}

TEST(DesignFactories, GlassIsAFixedPanePricedPerSquareMetre)
{
    const Design design = Design::glass(800, 600, 42.5);
    EXPECT_TRUE(design.glassOnly());
    EXPECT_EQ(design.m2Price(), 42.5);
    EXPECT_EQ(design.leaves()[0]->opening(), Opening::fixed);
}

TEST(DesignGetters, HeightsAddShutterBoxAndExtensions)
{
    // The box is 180, followed at the end by extensions of 30 at the bottom, 40 at the top and 50
    // and 60 at the sides. Above the frame sit 180 + 40 = 220, the shutter spans 1200 + 220 =
    // 1420, and the bottom extension brings the total to 1420 + 30 = 1450. The side extensions
    // enter none of the heights.
    const Design design =
        Design(1000, 1200, leaf("A1", Opening::fixed), false, Shutter(false, "right", ShutterMount::top, 180),
               false, false, 0, 30, 40, 50, 60);
    EXPECT_EQ(design.above(), 220);
    EXPECT_EQ(design.shutterHeight(), 1420);
    EXPECT_EQ(design.totalHeight(), 1450);
}

TEST(DesignGetters, LeavesAdaptersAndPassiveIdsWalkInPreOrder)
{
    // Flagged with passive index 1, so its second leaf, A3, is the passive one. The division below
    // uses index 0 and yields its first leaf, A4, so a getter that ignored the index would fail on
    // one of the two.
    const auto inner = std::make_shared<const Division>(
        "S2", SplitAxis::vertical,
        std::vector<Part>{{600, leaf("A2", Opening::turnLeft)}, {600, leaf("A3", Opening::turnRight)}}, true,
        1);
    const auto lower = std::make_shared<const Division>(
        "S3", SplitAxis::vertical,
        std::vector<Part>{{600, leaf("A4", Opening::turnLeft)}, {600, leaf("A5", Opening::tiltTurnRight)}},
        true, 0);
    // The root is horizontal, unflagged and has three parts, so it must not show up among the
    // adapters although it is visited first.
    const auto root = std::make_shared<const Division>(
        "S1", SplitAxis::horizontal,
        std::vector<Part>{{300, leaf("A1", Opening::fixed)}, {600, inner}, {600, lower}});
    const Design design(1200, 1500, root);
    // Pre-order finishes S2 with all its leaves before it enters S3. The same walk gives the order
    // of the adapters and of the passive ids.
    EXPECT_EQ(idsOf(design.leaves()), (std::vector<std::string>{"A1", "A2", "A3", "A4", "A5"}));
    ASSERT_EQ(design.adapters().size(), 2u);
    EXPECT_EQ(design.adapters()[0]->id(), "S2");
    EXPECT_EQ(design.adapters()[1]->id(), "S3");
    EXPECT_EQ(design.passiveLeafIds(), (std::vector<std::string>{"A3", "A4"}));
}

// Adapter pairs -----------------------------------------------------------------

struct AdapterCase
{
    const char *name;
    SplitAxis axis;
    std::vector<Opening> openings;
    // The raw flag handed to the constructor, not the expected answer: several cases set it to
    // true and still expect no adapter.
    bool adapter;
    int passive;
    // Carries both expectations: an id means the division is an adapter with that passive leaf,
    // `nullopt` means it is no adapter at all.
    std::optional<std::string> passiveLeafId;
};

TEST(DivisionAdapter, HoldsOnlyForAFlaggedVerticalPairOfSashes)
{
    // The failing cases start from the valid pair and break one condition each: the flag, the
    // axis, the number of parts or the kind of leaf. In the last one, passive 1 points at a real
    // sash, yet the fixed leaf beside it is enough to rule the pair out. An index outside 0 to 1
    // is clamped and does not disqualify the pair.
    const std::vector<AdapterCase> cases = {
        {"two sashes", SplitAxis::vertical, {Opening::turnLeft, Opening::turnRight}, true, 0, "A1"},
        {"passive 1", SplitAxis::vertical, {Opening::turnLeft, Opening::turnRight}, true, 1, "A2"},
        {"passive 5 clamps to 1",
         SplitAxis::vertical,
         {Opening::turnLeft, Opening::turnRight},
         true,
         5,
         "A2"},
        {"passive -1 clamps to 0",
         SplitAxis::vertical,
         {Opening::turnLeft, Opening::turnRight},
         true,
         -1,
         "A1"},
        {"not flagged", SplitAxis::vertical, {Opening::turnLeft, Opening::turnRight}, false, 0, std::nullopt},
        {"horizontal", SplitAxis::horizontal, {Opening::turnLeft, Opening::turnRight}, true, 0, std::nullopt},
        {"three parts",
         SplitAxis::vertical,
         {Opening::turnLeft, Opening::turnRight, Opening::tilt},
         true,
         0,
         std::nullopt},
        {"one fixed leaf", SplitAxis::vertical, {Opening::fixed, Opening::turnRight}, true, 1, std::nullopt},
    };
    for (const AdapterCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Part> parts;
        // Ids start at A1 while the passive index starts at 0, so index 0 selects A1 and index 1
        // selects A2.
        for (std::size_t i = 0; i < c.openings.size(); ++i)
            parts.emplace_back(500, leaf("A" + std::to_string(i + 1), c.openings[i]));
        const Division division("S1", c.axis, parts, c.adapter, c.passive);
        EXPECT_EQ(division.isAdapter(), c.passiveLeafId.has_value());
        EXPECT_EQ(division.passiveLeafId(), c.passiveLeafId);
    }
}

TEST(DivisionAdapter, NeedsLeavesNotDivisionsInItsParts)
{
    // The nested leaves are turning sashes, and the outer division is vertical, flagged and has
    // two parts. What rules the pair out is that its second part is a division; the check does not
    // look through it for sashes.
    const auto nested = std::make_shared<const Division>(
        "S2", SplitAxis::horizontal,
        std::vector<Part>{{500, leaf("A2", Opening::turnLeft)}, {500, leaf("A3", Opening::turnLeft)}});
    const Division division("S1", SplitAxis::vertical, {{500, leaf("A1", Opening::turnLeft)}, {500, nested}},
                            true);
    EXPECT_FALSE(division.isAdapter());
}

// Openings --------------------------------------------------------------------

TEST(OpeningNames, ParseMatchesExactNamesOnly)
{
    // Matching is case-sensitive, and an unknown, empty or absent name gives `fixed` instead of an
    // error. Reading a design relies on this leniency for the `opening` key.
    const std::vector<std::pair<std::optional<std::string>, Opening>> cases = {
        {"slideLeft", Opening::slideLeft},
        {"doorOutRight", Opening::doorOutRight},
        {"tiltTurnRight", Opening::tiltTurnRight},
        {"SlideLeft", Opening::fixed},
        {"slideleft", Opening::fixed},
        {"", Opening::fixed},
        {std::nullopt, Opening::fixed},
        {"window", Opening::fixed},
    };
    for (const auto &[name, expected] : cases) {
        // The absent case needs a label of its own, or its trace would look the same as that of
        // the empty string.
        SCOPED_TRACE(name.value_or("<absent>"));
        EXPECT_EQ(parseOpening(name), expected);
    }
}

TEST(OpeningNames, FamilyHandleAndNameOfEveryOpening)
{
    struct Row
    {
        Opening opening;
        const char *name;
        const char *family;
        bool handle;
    };
    // An opening that moves does not necessarily have a handle: `tilt` and `topHung` have none. A
    // new enumerator needs a row here by hand, since nothing in the loop notices a missing one.
    const std::vector<Row> rows = {
        {Opening::fixed, "fixed", "fixed", false},
        {Opening::turnLeft, "turnLeft", "turn", true},
        {Opening::turnRight, "turnRight", "turn", true},
        {Opening::tiltTurnLeft, "tiltTurnLeft", "tilt_turn", true},
        {Opening::tiltTurnRight, "tiltTurnRight", "tilt_turn", true},
        {Opening::tilt, "tilt", "tilt", false},
        {Opening::topHung, "topHung", "top_hung", false},
        {Opening::slideLeft, "slideLeft", "sliding", true},
        {Opening::slideRight, "slideRight", "sliding", true},
        {Opening::doorInLeft, "doorInLeft", "door", true},
        {Opening::doorInRight, "doorInRight", "door", true},
        {Opening::doorOutLeft, "doorOutLeft", "door", true},
        {Opening::doorOutRight, "doorOutRight", "door", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(toName(row.opening), row.name);
        // Checks that parsing undoes `toName`. For `fixed` this proves little by itself, because
        // unknown names parse to `fixed` too; the name check above covers that row.
        EXPECT_EQ(parseOpening(std::string(row.name)), row.opening);
        EXPECT_EQ(family(row.opening), row.family);
        EXPECT_EQ(hasHandle(row.opening), row.handle);
    }
}

// Copies ----------------------------------------------------------------------

TEST(DesignCopies, ClearShutterWinsAndEndsShutterOnly)
{
    const Design shutterOnly = Design::shutterAlone(Shutter(), 1000, 1400);
    // Leaving out `shutter` means "keep it", so removal needs a flag of its own. When both are
    // given the flag wins, and `shutterOnly` falls with the shutter, since it cannot hold without
    // one.
    const Design cleared = shutterOnly.copyWith({.shutter = Shutter(true), .clearShutter = true});
    EXPECT_FALSE(cleared.shutter());
    EXPECT_FALSE(cleared.shutterOnly());
    EXPECT_TRUE(shutterOnly.shutterOnly()) << "the original stays as it was";
}

TEST(DesignCopies, LeftOutArgumentsKeepTheirValues)
{
    const Design glass = Design::glass(800, 600, 42.5);
    // Designated initializers must follow the order in which the fields are declared, so
    // reordering the fields of a change struct breaks calls like this one.
    const Design wider = glass.copyWith({.width = 900, .extLeft = 20});
    EXPECT_EQ(wider.width(), 900);
    EXPECT_EQ(wider.height(), 600);
    EXPECT_EQ(wider.extLeft(), 20);
    EXPECT_TRUE(wider.glassOnly());
    EXPECT_EQ(wider.m2Price(), 42.5);
    EXPECT_EQ(wider.root(), glass.root()) << "an untouched tree is shared";
}

TEST(LeafCopies, ClearPanelWinsAndGlassIdIsKept)
{
    const Leaf original("A1", Opening::doorInLeft, Fill::panel, "P-01", "g-1");
    // As with the shutter of a design, the clear flag beats a new value given in the same call.
    // Only the panel model goes; the glass id is a separate field and stays.
    const Leaf cleared = original.copyWith({.panelModel = "P-02", .clearPanel = true});
    EXPECT_FALSE(cleared.panelModel());
    EXPECT_EQ(cleared.glassId(), "g-1");
    EXPECT_EQ(cleared.id(), "A1");
    // The panel model is stored even though the fill becomes glass: `copyWith` sets each field as
    // given and does not drop one because of another.
    const Leaf changed =
        original.copyWith({.opening = Opening::turnLeft, .fill = Fill::glass, .panelModel = "P-02"});
    EXPECT_EQ(changed.opening(), Opening::turnLeft);
    EXPECT_EQ(changed.fill(), Fill::glass);
    EXPECT_EQ(changed.panelModel(), "P-02");
}

TEST(ShutterCopies, ChangeOnlyWhatIsGiven)
{
    const Shutter original(false, "right", ShutterMount::top, 200, ShutterDrive::strap, "art");
    // The article id is left out on purpose: changing the drive does not reset it.
    const Shutter changed = original.copyWith({.box = 250, .drive = ShutterDrive::motor, .side = "left"});
    EXPECT_EQ(changed.box(), 250);
    EXPECT_EQ(changed.drive(), ShutterDrive::motor);
    EXPECT_EQ(changed.side(), "left");
    EXPECT_EQ(changed.articleId(), "art");
    EXPECT_EQ(changed.mount(), ShutterMount::top);
}

TEST(DivisionCopies, KeepIdAndAxis)
{
    const Division original("S1", SplitAxis::horizontal, {{500, leaf("A1", Opening::fixed)}});
    // `adapter()` and `passive()` return what was stored, even on a horizontal division with one
    // part, which can never be an adapter. Whether the pair really holds is the question
    // `isAdapter()` answers.
    const Division changed = original.copyWith({.adapter = true, .passive = 1});
    EXPECT_EQ(changed.id(), "S1");
    EXPECT_EQ(changed.axis(), SplitAxis::horizontal);
    EXPECT_TRUE(changed.adapter());
    EXPECT_EQ(changed.passive(), 1);
    EXPECT_EQ(changed.parts(), original.parts());
}

// JSON ------------------------------------------------------------------------

TEST(DesignJson, GoldenFilesRoundTripWithTheirKeyOrder)
{
    for (const char *file : {"design/full.json", "design/glass_only.json", "design/shutter_only.json"}) {
        SCOPED_TRACE(file);
        const Json golden = test::readTestJson(file);
        const Design design = Design::fromJson(golden);
        // Compares text rather than values so that key order and number form count too. A golden
        // file must therefore be written as `toJson` writes it: a width of `1200` would differ
        // from the `1200.0` that comes back.
        EXPECT_EQ(design.toJson().dump(2), golden.dump(2));
        EXPECT_EQ(Design::fromJson(design.toJson()), design);
    }
}

TEST(DesignJson, FullGoldenFileReadsEveryValue)
{
    const Design design = Design::fromJson(test::readTestJson("design/full.json"));
    EXPECT_TRUE(design.threshold());
    ASSERT_TRUE(design.shutter());
    // Comparing the whole shutter at once covers each constructor argument, from the raff flag to
    // the colour id.
    EXPECT_EQ(*design.shutter(), Shutter(true, "left", ShutterMount::facade, 250, ShutterDrive::remote,
                                         "art-shutter", "col-anthracite"));
    // The four extensions have different values, so two keys swapped in the reader would show up.
    EXPECT_EQ(design.extBottom(), 30);
    EXPECT_EQ(design.extTop(), 40);
    EXPECT_EQ(design.extLeft(), 50);
    EXPECT_EQ(design.extRight(), 60);
    const auto leaves = design.leaves();
    ASSERT_EQ(leaves.size(), 3u);
    EXPECT_EQ(leaves[0]->glassId(), "g-triple");
    EXPECT_EQ(leaves[1]->fill(), Fill::panel);
    EXPECT_EQ(leaves[1]->panelModel(), "P-07");
    EXPECT_EQ(leaves[2]->opening(), Opening::doorInRight);
    EXPECT_EQ(design.passiveLeafIds(), std::vector<std::string>{"A3"});
}

TEST(DesignJson, WritesTheDocumentedKeysInOrder)
{
    const Design design = Design::columns({Opening::turnLeft, Opening::turnRight}, 1200, 1400);
    // Each part is 1200 / 2 = 600. `threshold` is written even when false, whereas the unflagged
    // division leaves out `adapter` and `passive`, and the design leaves out its shutter and
    // extensions. Both sides are dumped before comparison so that key order counts.
    const Json expected = Json::parse(R"({
        "width": 1200.0, "height": 1400.0, "threshold": false,
        "root": {"type": "split", "id": "S1", "axis": "vertical", "parts": [
            {"size": 600.0, "field": {"type": "leaf", "id": "A1", "opening": "turnLeft", "fill": "glass"}},
            {"size": 600.0, "field": {"type": "leaf", "id": "A2", "opening": "turnRight", "fill": "glass"}}]}})");
    EXPECT_EQ(design.toJson().dump(), expected.dump());
    EXPECT_TRUE(design.toJson()["width"].is_number_float());
}

TEST(DesignJson, AdapterDivisionWritesPassiveAsInteger)
{
    const Division division("S1", SplitAxis::vertical,
                            {{600, leaf("A1", Opening::turnLeft)}, {600, leaf("A2", Opening::turnRight)}},
                            true, 1);
    const Json json = division.toJson();
    // Collected in iteration order, which for this JSON type is the order of insertion; the
    // expected list is not alphabetical.
    std::vector<std::string> keys;
    for (const auto &item : json.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "id", "axis", "adapter", "passive", "parts"}));
    // The passive value is an index, so it is written as an integer, unlike widths, heights and
    // part sizes, which are floating point.
    EXPECT_TRUE(json["passive"].is_number_integer());
}

TEST(DesignJson, LeavesOutDefaults)
{
    // `box` and `drive` are written whatever they hold, as 200 and `strap` show below. The raff
    // flag, the side and the mount are left out at the values used here, which are the ones a
    // reader falls back to.
    const Shutter plain(false, "right", ShutterMount::top, 200, ShutterDrive::crank);
    EXPECT_EQ(plain.toJson().dump(), R"({"box":200.0,"drive":"crank"})");
    const Shutter withIds(false, "right", ShutterMount::top, 200, ShutterDrive::strap, "a", "c");
    EXPECT_EQ(withIds.toJson().dump(), R"({"box":200.0,"drive":"strap","article_id":"a","color_id":"c"})");

    const Division plainDivision("S1", SplitAxis::vertical, {{500, leaf("A1", Opening::fixed)}});
    EXPECT_FALSE(plainDivision.toJson().contains("adapter"));
    EXPECT_FALSE(plainDivision.toJson().contains("passive"));

    const Design design = Design::single(1000, 1200).copyWith({.extTop = 10});
    EXPECT_FALSE(design.toJson().contains("ext_left"));
    EXPECT_FALSE(design.toJson().contains("shutter_only"));
    EXPECT_FALSE(design.toJson().contains("glass_only"));
    EXPECT_FALSE(design.toJson().contains("m2_price"));
    EXPECT_EQ(design.toJson()["ext_top"], 10.0);
}

TEST(DesignJson, ReadsDefaultsForAbsentKeys)
{
    // A field without `type` reads as a leaf, a division without `axis` is vertical, and an
    // unknown key such as `meta` is ignored. Only the keys that identify or size something are
    // given.
    const Design design = Design::fromJson(Json::parse(R"({"width": 1000, "height": 1200, "meta": {"x": 1},
        "root": {"type": "split", "id": "S1", "parts": [{"size": 1000, "field": {"id": "A1"}}]}})"));
    EXPECT_FALSE(design.threshold());
    EXPECT_EQ(design.extLeft(), 0);
    EXPECT_EQ(design.m2Price(), 0);
    const auto root = asDivision(design.root());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->axis(), SplitAxis::vertical);
    EXPECT_FALSE(root->adapter());
    EXPECT_EQ(root->passive(), 0);
    EXPECT_EQ(design.leaves()[0]->opening(), Opening::fixed);
    EXPECT_EQ(design.leaves()[0]->fill(), Fill::glass);

    const Shutter shutter = Shutter::fromJson(Json::object());
    EXPECT_EQ(shutter, Shutter());
}

TEST(DesignJson, LenientValuesFallBackWithoutFailing)
{
    // Values of the wrong type or with an unknown name fall back here: the text "none" is no
    // shutter, "yes" and 1 are not booleans and read as false, and the unknown field type "x"
    // reads as a leaf. `threshold` is stricter: the number 1 there makes the read fail, as a later
    // test shows.
    const Design design = Design::fromJson(Json::parse(R"({
        "width": 1000, "height": 1200, "shutter_only": true, "glass_only": "yes", "shutter": "none",
        "root": {"type": "split", "id": "S1", "axis": "diagonal", "adapter": 1, "passive": 1.9,
                 "parts": [{"size": 1000, "field": {"type": "x", "id": "A1", "opening": 3, "fill": "wood"}}]}})"));
    EXPECT_FALSE(design.shutter());
    EXPECT_FALSE(design.shutterOnly()) << "shutter_only needs a shutter object";
    EXPECT_FALSE(design.glassOnly());
    const auto root = asDivision(design.root());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->axis(), SplitAxis::vertical);
    EXPECT_FALSE(root->adapter());
    // 1.9 becomes 1; rounding would have given 2.
    EXPECT_EQ(root->passive(), 1) << "truncated";
    EXPECT_EQ(design.leaves()[0]->opening(), Opening::fixed);
    EXPECT_EQ(design.leaves()[0]->fill(), Fill::glass);

    // The text "true" does not count as the boolean true, so `raff` stays false. The valid box of
    // 180 is kept although the values around it fall back.
    const Shutter shutter = Shutter::fromJson(
        Json::parse(R"({"box": 180, "drive": "diesel", "mount": "roof", "side": "middle", "raff": "true"})"));
    EXPECT_EQ(shutter.box(), 180);
    EXPECT_EQ(shutter.drive(), ShutterDrive::strap);
    EXPECT_EQ(shutter.mount(), ShutterMount::top);
    EXPECT_EQ(shutter.side(), "right");
    EXPECT_FALSE(shutter.raff());
    EXPECT_EQ(Shutter::fromJson(Json::parse(R"({"mount": "wall", "drive": "motor"})")).mount(),
              ShutterMount::wall);
}

TEST(DesignJson, ShutterOnlyWithoutShutterReadsFalse)
{
    Json json = test::readTestJson("design/shutter_only.json");
    // Removes only the shutter and leaves the other keys of the golden file in place, so the
    // result depends on the reader tying `shutterOnly` to a shutter.
    json.erase("shutter");
    EXPECT_FALSE(Design::fromJson(json).shutterOnly());
}

TEST(DesignJson, MissingOrMistypedKeysFailTheRead)
{
    const std::string leafRoot = R"("root": {"type": "leaf", "id": "A1"})";
    // These keys have no fallback, in contrast to the lenient ones above. Numbers are not
    // converted from text or booleans, optional ids must be text when present, and an empty
    // `parts` list is refused at any level tried here, so a division that was read has at least
    // one part.
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"not an object", R"([1, 2])"},
        {"width missing", R"({"height": 1200, )" + leafRoot + "}"},
        {"width as text", R"({"width": "1000", "height": 1200, )" + leafRoot + "}"},
        {"height as bool", R"({"width": 1000, "height": true, )" + leafRoot + "}"},
        {"root missing", R"({"width": 1000, "height": 1200})"},
        {"root as list", R"({"width": 1000, "height": 1200, "root": []})"},
        {"threshold as number", R"({"width": 1000, "height": 1200, "threshold": 1, )" + leafRoot + "}"},
        {"m2_price as text", R"({"width": 1000, "height": 1200, "m2_price": "5", )" + leafRoot + "}"},
        {"ext_left as bool", R"({"width": 1000, "height": 1200, "ext_left": true, )" + leafRoot + "}"},
        {"leaf id missing", R"({"width": 1000, "height": 1200, "root": {"type": "leaf"}})"},
        {"leaf id as number", R"({"width": 1000, "height": 1200, "root": {"id": 7}})"},
        {"glass_id as number", R"({"width": 1000, "height": 1200, "root": {"id": "A1", "glass_id": 3}})"},
        {"panel_model as number",
         R"({"width": 1000, "height": 1200, "root": {"id": "A1", "panel_model": 3}})"},
        {"division id missing", R"({"width": 1000, "height": 1200, "root": {"type": "split", "parts": []}})"},
        {"parts missing", R"({"width": 1000, "height": 1200, "root": {"type": "split", "id": "S1"}})"},
        {"parts as object",
         R"({"width": 1000, "height": 1200, "root": {"type": "split", "id": "S1", "parts": {}}})"},
        {"parts empty",
         R"({"width": 1000, "height": 1200, "root": {"type": "split", "id": "S1", "parts": []}})"},
        {"nested parts empty", R"({"width": 1000, "height": 1200, "root": {"type": "split", "id": "S1",
            "parts": [{"size": 1000, "field": {"type": "split", "id": "S2", "parts": []}}]}})"},
        {"part size missing", R"({"width": 1000, "height": 1200, "root": {"type": "split", "id": "S1",
            "parts": [{"field": {"id": "A1"}}]}})"},
        {"part field as text", R"({"width": 1000, "height": 1200, "root": {"type": "split", "id": "S1",
            "parts": [{"size": 1000, "field": "A1"}]}})"},
        {"passive as text", R"({"width": 1000, "height": 1200, "root": {"type": "split", "id": "S1",
            "passive": "1", "parts": [{"size": 1000, "field": {"id": "A1"}}]}})"},
        {"box as text", R"({"width": 1000, "height": 1200, "shutter": {"box": "200"}, )" + leafRoot + "}"},
        {"article_id as number",
         R"({"width": 1000, "height": 1200, "shutter": {"article_id": 4}, )" + leafRoot + "}"},
        {"color_id as number",
         R"({"width": 1000, "height": 1200, "shutter": {"color_id": 4}, )" + leafRoot + "}"},
    };
    for (const auto &[name, text] : cases) {
        SCOPED_TRACE(name);
        // Parsed outside the EXPECT_THROW so that a typo in a case's text surfaces as a parse
        // error instead of being mistaken for the expected refusal.
        const Json json = Json::parse(text);
        EXPECT_THROW(Design::fromJson(json), DesignJsonError);
    }
}

/** A design whose root is `depth` divisions nested one inside the other around a single leaf. */
Json nestedDesignJson(int depth)
{
    // Starts with the innermost leaf and wraps it outwards, ending with S1 as the root; a depth of
    // 0 gives the bare leaf. The loop needs no recursion even for 100,000 levels.
    Json field = {{"type", "leaf"}, {"id", "A1"}};
    for (int level = depth; level >= 1; --level) {
        // Moved rather than copied: a copy would clone the whole subtree built so far at each
        // level. `field` is given a new value right after, so its moved-from state is never read.
        Json part = {{"size", 1000}, {"field", std::move(field)}};
        field = {{"type", "split"},
                 {"id", "S" + std::to_string(level)},
                 {"parts", Json::array({std::move(part)})}};
    }
    return {{"width", 1000}, {"height", 1200}, {"root", std::move(field)}};
}

TEST(DesignJson, NestingDeeperThanTheLimitIsRefusedWithoutExhaustingTheStack)
{
    // The limit itself is still allowed, and only one level more is refused. Writing and reading
    // back at this depth must work too, or a design could be stored but not loaded.
    const Design deepest = Design::fromJson(nestedDesignJson(kMaxDesignDepth));
    EXPECT_EQ(deepest.leaves().size(), 1u);
    EXPECT_EQ(Design::fromJson(deepest.toJson()), deepest);

    // 100,000 levels overflowed the stack of the recursive reader.
    for (const int depth : {kMaxDesignDepth + 1, 100000}) {
        SCOPED_TRACE(depth);
        // A plain try block instead of EXPECT_THROW, because the message is checked as well.
        // Reaching the line after the read counts as a failure.
        try {
            Design::fromJson(nestedDesignJson(depth));
            ADD_FAILURE() << "read";
        } catch (const DesignJsonError &error) {
            // The text spells out 64, so it has to change together with `kMaxDesignDepth`.
            EXPECT_STREQ(error.what(), "Design: divisions are nested deeper than 64 levels");
        }
    }
}

TEST(DesignJson, ReadBackEqualsTheDesignWritten)
{
    // Both parts are sashes on a vertical axis, so the flag alone decides whether the division is
    // an adapter.
    const auto pair = [](bool adapter, int passive) {
        return Design(
            1000, 1200,
            std::make_shared<const Division>("S1", SplitAxis::vertical,
                                             std::vector<Part>{{500, leaf("A1", Opening::turnLeft)},
                                                               {500, leaf("A2", Opening::turnRight)}},
                                             adapter, passive));
    };
    // A division that is no adapter stores no `passive`: whatever it held, it reads back equal.
    for (const Design &design : {pair(false, 0), pair(false, 1), pair(true, 0), pair(true, 1)}) {
        SCOPED_TRACE(design.toJson().dump());
        EXPECT_EQ(Design::fromJson(design.toJson()), design);
    }
    // Equality skips the passive index unless the division is an adapter, matching what the JSON
    // stores. For a real adapter, both the index and the flag count, as the next two lines show.
    EXPECT_EQ(pair(false, 0), pair(false, 1));
    EXPECT_FALSE(pair(true, 0) == pair(true, 1));
    EXPECT_FALSE(pair(true, 0) == pair(false, 0));

    // A price per m² belongs to a glass pane alone; a negative extension is no extension.
    const std::vector<std::pair<const char *, std::string>> stored = {
        {"m2_price without glass_only",
         R"({"width": 800, "height": 600, "m2_price": 42.5, "root": {"id": "A1"}})"},
        {"m2_price with glass_only",
         R"({"width": 800, "height": 600, "glass_only": true, "m2_price": 42.5, "root": {"id": "A1"}})"},
        {"negative extensions",
         R"({"width": 800, "height": 600, "ext_bottom": -20, "ext_top": -1, "ext_left": -5,
            "ext_right": -0.5, "root": {"id": "A1"}})"},
        {"mixed extensions",
         R"({"width": 800, "height": 600, "ext_bottom": 30, "ext_left": -5, "root": {"id": "A1"}})"},
    };
    for (const auto &[name, text] : stored) {
        SCOPED_TRACE(name);
        const Design design = Design::fromJson(Json::parse(text));
        EXPECT_EQ(Design::fromJson(design.toJson()), design);
        // Checked separately from equality so that a dropped extension cannot shift the geometry:
        // the mixed case must stay at 600 + 30 = 630 on both sides.
        EXPECT_EQ(Design::fromJson(design.toJson()).totalHeight(), design.totalHeight());
    }
    EXPECT_FALSE(Design::glass(800, 600, 40) == Design::glass(800, 600, 41));
}

TEST(DesignJson, NegativeExtensionsAreNoExtensionsAndAreNotWritten)
{
    const Design read = Design::fromJson(Json::parse(R"({"width": 800, "height": 600, "ext_bottom": -20,
        "ext_top": -1, "ext_left": -5, "ext_right": 40, "root": {"id": "A1"}})"));
    EXPECT_EQ(read.extBottom(), 0);
    EXPECT_EQ(read.extTop(), 0);
    EXPECT_EQ(read.extLeft(), 0);
    EXPECT_EQ(read.extRight(), 40);
    // Counting the negative values would give 600 - 20 - 1 = 579.
    EXPECT_EQ(read.totalHeight(), 600);
    const Json written = read.toJson();
    for (const char *key : {"ext_bottom", "ext_top", "ext_left"})
        EXPECT_FALSE(written.contains(key)) << key;
    EXPECT_EQ(written["ext_right"], 40.0);

    // Built in memory or changed later, a negative width is held as none all the same.
    const Design built =
        Design::single(800, 600, Opening::fixed).copyWith({.extBottom = -20, .extLeft = -5, .extRight = 40});
    // The copy never sets `extTop`, while the JSON had -1 there. The two are equal because a
    // negative value is held as 0, not merely hidden when written.
    EXPECT_EQ(built, read);
    EXPECT_EQ(Design::fromJson(built.toJson()), built);
    EXPECT_FALSE(built.toJson().contains("ext_left"));
}

TEST(DesignJson, NullCountsAsAbsentForOptionalKeys)
{
    // Null is accepted where another wrong type would not be: `threshold` as 1, `ext_left` as true
    // or `glass_id` as 3 all make the read fail.
    const Design design = Design::fromJson(Json::parse(R"({"width": 1000, "height": 1200, "threshold": null,
        "ext_left": null, "shutter": null, "root": {"id": "A1", "glass_id": null}})"));
    EXPECT_FALSE(design.threshold());
    EXPECT_EQ(design.extLeft(), 0);
    EXPECT_FALSE(design.leaves()[0]->glassId());
}

} // namespace
} // namespace mirovel::engine
