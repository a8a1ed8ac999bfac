/*
 * Checks how a design and a profile geometry become boxes, cut pieces, panes and measures, with
 * lengths in millimetres worked out by hand. Most tests build a design, pass it with a
 * `SystemGeometry` to `Construction::of`, and read the result by position or by label. The sizes
 * depend on one another: the frame gives the light, the light gives the sash, the sash gives the
 * glass box and the glass box the pane, so one wrong step shows in those after it. The order of
 * pieces and variables is part of what is checked. Before that come the text form of boxes and the
 * reading and writing of the geometry as JSON.
 */
#include "engine/construction.h"
#include "engine/design_ops.h"

#include <clocale>
#include <gtest/gtest.h>
#include <map>

namespace mirovel::engine {
namespace {

// One expected piece. A single `angle` stands for both ends, since the pieces compared this way
// are cut alike at either end. An empty `leafId` means the piece belongs to the frame and not to a
// leaf.
struct PieceRow
{
    PieceRole role;
    double length;
    double angle;
    const char *label;
    Side side;
    std::optional<std::string> leafId;
};

// Compares the whole list by position, so a piece that is right but out of order fails. The size
// is asserted first because the loop indexes both lists; that assertion leaves only this helper,
// and the calling test goes on.
void expectPieces(const Construction &construction, const std::vector<PieceRow> &rows)
{
    ASSERT_EQ(construction.pieces().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Piece &piece = construction.pieces()[i];
        const PieceRow &row = rows[i];
        SCOPED_TRACE(row.label);
        EXPECT_EQ(piece.role, row.role);
        EXPECT_DOUBLE_EQ(piece.length, row.length);
        EXPECT_EQ(piece.angle1, row.angle);
        EXPECT_EQ(piece.angle2, row.angle);
        EXPECT_EQ(piece.label, row.label);
        EXPECT_EQ(piece.side, row.side);
        EXPECT_EQ(piece.leafId, row.leafId);
    }
}

// Returns the first piece with exactly this label, or null when there is none, which a test can
// use to show that a piece is not made. The pointer leads into the construction's own list and is
// good only as long as the construction lives.
const Piece *pieceLabelled(const Construction &construction, const std::string &label)
{
    for (const Piece &piece : construction.pieces())
        if (piece.label == label)
            return &piece;
    return nullptr;
}

// For tests that look values up by name. The map sorts the names, so the order of the variables
// has to be checked on the original list.
std::map<std::string, double> asMap(const FormulaVariables &variables)
{
    return {variables.begin(), variables.end()};
}

// Two sashes hinged on the outer sides that close against each other. `passive` is the position of
// the sash that carries the adapter: 0 is the left one, A1, and 1 the right one. "S1" is the id of
// the split that holds the two columns.
Design adapterPair(int passive)
{
    return DesignOps::setAdapter(Design::columns({Opening::turnLeft, Opening::turnRight}, 1200, 1400), "S1",
                                 true, passive);
}

// Boxes and geometry -----------------------------------------------------------

TEST(Box, InsetAndTextForm)
{
    // The order of the insets is left, top, right, bottom: the width is 1000 - 64 - 42 = 894 and
    // the height 1200 - 64 - 20 = 1116. Negative insets enlarge the box, as a sash that overlaps
    // its light needs.
    const Box outer{0, 0, 1000, 1200};
    EXPECT_EQ(outer.toString(), "Box(0.0, 0.0, 1000.0 × 1200.0)");
    EXPECT_EQ(outer.inset(64, 64, 42, 20), (Box{64, 64, 894, 1116}));
    EXPECT_EQ(outer.inset(-8, -8, -8, -8), (Box{-8, -8, 1016, 1216}));
    EXPECT_EQ((Box{570.6, 56, 58.8, 1288}).toString(), "Box(570.6, 56.0, 58.8 × 1288.0)");
}

// Halves such as 570.25 and -0.25 are exact in binary, and the usual printf rounding to even would
// give 570.2 and -0.2. The other values show that 0.04 goes down, a small negative keeps its sign,
// and a million is written without an exponent.
TEST(Box, TextFormRoundsHalvesAwayFromZero)
{
    // An adapter of a system with an 85 mm mullion face is 59.5 wide, so its box starts at 570.25.
    const std::vector<std::pair<Box, std::string>> cases = {
        {Box{570.25, 0.75, 0.05, 1287.96}, "Box(570.3, 0.8, 0.1 × 1288.0)"},
        {Box{-0.25, -8.75, 0.04, -0.06}, "Box(-0.3, -8.8, 0.0 × -0.1)"},
        {Box{0.125, 2.5, 1e6, 433.33333333333331}, "Box(0.1, 2.5, 1000000.0 × 433.3)"},
    };
    for (const auto &[box, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(box.toString(), text);
    }
}

/** Switches the C library's number format to one with a decimal comma, as a desktop program does
 *  when it takes the user's locale, and back to "C" on destruction. */
class CommaDecimalLocale
{
public:
    // Takes the first of these locales that is installed. `setlocale` returns null for an unknown
    // name and leaves the setting as it was, so with none installed the number format does not
    // change.
    CommaDecimalLocale()
    {
        for (const char *name : {"sq_AL.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8"})
            if (std::setlocale(LC_NUMERIC, name))
                return;
    }
    // The setting holds for the whole process, so it has to be put back or later tests would run
    // with a decimal comma.
    ~CommaDecimalLocale() { std::setlocale(LC_NUMERIC, "C"); }
    // Asks for the decimal point really in force instead of remembering whether a name was
    // accepted.
    bool active() const { return std::localeconv()->decimal_point == std::string(","); }
};

TEST(Box, TextFormIgnoresTheProcessLocale)
{
    // Needs a name: an unnamed temporary would be destroyed at the end of this statement, and the
    // checks would run in the "C" locale. The destructor also runs when the test is skipped.
    const CommaDecimalLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ((Box{570.6, 56, 58.8, 1288}).toString(), "Box(570.6, 56.0, 58.8 × 1288.0)");
    EXPECT_EQ((Box{-8, 0.25, 0.05, 1e6}).toString(), "Box(-8.0, 0.3, 0.1 × 1000000.0)");
}

TEST(SystemGeometryJson, DefaultsForAbsentKeysAndMap)
{
    // Null and an empty object both stand for "nothing set" and give the defaults.
    EXPECT_EQ(SystemGeometry::fromJson(Json()), SystemGeometry{});
    EXPECT_EQ(SystemGeometry::fromJson(Json::object()), SystemGeometry{});
    // A whole number is accepted for a measure, and one key leaves the others at their defaults.
    const SystemGeometry framed = SystemGeometry::fromJson(Json::parse(R"({"frame_face": 70})"));
    SystemGeometry expected;
    expected.frameFace = 70.0;
    EXPECT_EQ(framed, expected);
    EXPECT_FALSE(SystemGeometry::fromJson(Json::parse(R"({"welded": false, "sash_face": 80.5})")).welded);
}

TEST(SystemGeometryJson, WritesAllKeysInOrderAndRoundTrips)
{
    // One measure and the flag are moved off their defaults, so the round trip at the end would
    // fail if reading fell back to default values.
    SystemGeometry geometry;
    geometry.sashOverlap = 9.5;
    geometry.welded = false;
    // The text is compared as a whole, which fixes the key order and the form of numbers: whole
    // measures are written with ".0".
    const Json json = geometry.toJson();
    EXPECT_EQ(
        json.dump(),
        R"({"frame_face":64.0,"mullion_face":84.0,"sash_face":76.0,"sash_overlap":9.5,"threshold_face":20.0,)"
        R"("weld_allowance":3.0,"mullion_allowance":2.0,"glass_gap_fixed":12.0,"glass_gap_sash":12.0,)"
        R"("reinforcement_deduction":25.0,"welded":false})");
    EXPECT_EQ(SystemGeometry::fromJson(json), geometry);
}

TEST(SystemGeometryJson, MistypedKeysFail)
{
    // Absent keys fall back to defaults, but a key of the wrong type must not: text or a flag for
    // a number, and a number or text for a flag, are all errors. So is an array in place of the
    // object.
    for (const char *text : {R"({"frame_face": "64"})", R"({"mullion_face": true})", R"({"welded": 1})",
                             R"({"welded": "true"})", R"([64])"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(SystemGeometry::fromJson(Json::parse(text)), JsonReadError);
    }
}

// Construction ----------------------------------------------------------------

TEST(Construction, SingleFixedLeaf)
{
    // The simplest case, with the full list of pieces. The light is the field less the 64 mm frame
    // face on both sides: 1000 - 128 = 872 and 1200 - 128 = 1072.
    const Construction c = Construction::of(Design::single(1000, 1200, Opening::fixed), SystemGeometry{});
    ASSERT_EQ(c.leaves().size(), 1u);
    const LeafLayout &leaf = c.leaves()[0];
    EXPECT_EQ(leaf.fieldBox, (Box{0, 0, 1000, 1200}));
    EXPECT_EQ(leaf.light, (Box{64, 64, 872, 1072}));
    EXPECT_FALSE(leaf.sash);
    EXPECT_EQ(leaf.glassBox, leaf.light);
    EXPECT_FALSE(leaf.passive);
    ASSERT_EQ(c.panes().size(), 1u);
    // The pane is smaller than the glass box by a gap of 12 on each side: 872 - 24 = 848 and 1072
    // - 24 = 1048.
    EXPECT_EQ(c.panes()[0], (GlassPane{"A1", 848, 1048, std::nullopt, false}));
    EXPECT_TRUE(c.dividers().empty());
    EXPECT_TRUE(c.adapterBoxes().empty());
    const std::string a1 = "A1";
    // Welded frame bars get 3 mm at each end, 1000 + 6 = 1006. Reinforcements take 25 mm off each
    // end of the bar without that allowance, 1000 - 50 = 950. Beads have the length of the light.
    // Frame bars come as top, left, right, bottom, but beads as top, bottom, left, right.
    expectPieces(
        c, {
               {PieceRole::frame, 1006, 45, "Rama · lart", Side::top, std::nullopt},
               {PieceRole::frame, 1206, 45, "Rama · majtas", Side::left, std::nullopt},
               {PieceRole::frame, 1206, 45, "Rama · djathtas", Side::right, std::nullopt},
               {PieceRole::frame, 1006, 45, "Rama · poshtë", Side::bottom, std::nullopt},
               {PieceRole::bead, 872, 45, "A1 · Llajsne · lart", Side::top, a1},
               {PieceRole::bead, 872, 45, "A1 · Llajsne · poshtë", Side::bottom, a1},
               {PieceRole::bead, 1072, 45, "A1 · Llajsne · majtas", Side::left, a1},
               {PieceRole::bead, 1072, 45, "A1 · Llajsne · djathtas", Side::right, a1},
               {PieceRole::reinforcement, 950, 90, "Armaturë · Rama · lart", Side::top, std::nullopt},
               {PieceRole::reinforcement, 1150, 90, "Armaturë · Rama · majtas", Side::left, std::nullopt},
               {PieceRole::reinforcement, 1150, 90, "Armaturë · Rama · djathtas", Side::right, std::nullopt},
               {PieceRole::reinforcement, 950, 90, "Armaturë · Rama · poshtë", Side::bottom, std::nullopt},
           });
}

TEST(Construction, SingleSash)
{
    const Construction c = Construction::of(Design::single(1000, 1200, Opening::turnLeft), SystemGeometry{});
    const LeafLayout &leaf = c.leaves()[0];
    ASSERT_TRUE(leaf.sash);
    // The sash overlaps the light by 8 mm all round: 64 - 8 = 56 and 872 + 16 = 888. Its face of
    // 76 then gives the glass box, 56 + 76 = 132 and 888 - 152 = 736, and the pane is again 24
    // less.
    EXPECT_EQ(*leaf.sash, (Box{56, 56, 888, 1088}));
    EXPECT_EQ(leaf.glassBox, (Box{132, 132, 736, 936}));
    EXPECT_EQ(c.panes()[0].width, 712);
    EXPECT_EQ(c.panes()[0].height, 912);
    const std::string a1 = "A1";
    struct Row
    {
        const char *label;
        double length;
    };
    // Sash bars are welded like the frame, 888 + 6 = 894, and their reinforcements count from the
    // unwelded size, 888 - 50 = 838. Beads follow the sash's glass box and no longer the light.
    for (const Row row :
         {Row{"A1 · Krah · lart", 894}, Row{"A1 · Krah · poshtë", 894}, Row{"A1 · Krah · majtas", 1094},
          Row{"A1 · Krah · djathtas", 1094}, Row{"A1 · Llajsne · lart", 736},
          Row{"A1 · Llajsne · majtas", 936}, Row{"Armaturë · A1 · Krah · lart", 838},
          Row{"Armaturë · A1 · Krah · majtas", 1038}}) {
        SCOPED_TRACE(row.label);
        const Piece *piece = pieceLabelled(c, row.label);
        ASSERT_TRUE(piece);
        EXPECT_DOUBLE_EQ(piece->length, row.length);
        EXPECT_EQ(piece->leafId, a1);
    }
    // Frame, then sash before beads, then reinforcements of frame and sash.
    EXPECT_EQ(c.pieces()[4].label, "A1 · Krah · lart");
    EXPECT_EQ(c.pieces()[8].label, "A1 · Llajsne · lart");
    // Four frame bars, four sash bars and four beads, then eight reinforcements, since beads have
    // none.
    EXPECT_EQ(c.pieces().size(), 4u + 4 + 4 + 8);
    EXPECT_EQ(c.pieces().back().label, "Armaturë · A1 · Krah · djathtas");
}

TEST(Construction, ThresholdReplacesTheBottomBar)
{
    // The threshold stands between the side bars, so it is 1000 - 2 × 64 = 872 long, with square
    // ends and no weld allowance.
    const Design door = Design::single(1000, 2100, Opening::doorInLeft).copyWith({.threshold = true});
    const Construction c = Construction::of(door, SystemGeometry{});
    const Piece &bottom = c.pieces()[3];
    EXPECT_EQ(bottom.role, PieceRole::threshold);
    EXPECT_EQ(bottom.label, "Pragu");
    EXPECT_EQ(bottom.length, 1000 - 128);
    EXPECT_EQ(bottom.angle1, 90);
    // The side bars stay as in a closed frame, with mitred cuts and the allowance at both ends:
    // 2100 + 6.
    EXPECT_EQ(c.pieces()[1].length, 2106);
    EXPECT_EQ(c.pieces()[1].angle1, 45);
    // At the bottom the light loses the threshold's 20 mm instead of the frame's 64.
    EXPECT_EQ(c.leaves()[0].light, (Box{64, 64, 872, 2100 - 64 - 20}));
    EXPECT_FALSE(pieceLabelled(c, "Armaturë · Pragu"));
}

TEST(Construction, UnweldedFramesHaveNoAllowance)
{
    // Only the bars get shorter. The reinforcements are the same as in the welded frame, because
    // they are measured from the size without the allowance.
    SystemGeometry geometry;
    geometry.welded = false;
    const Construction c = Construction::of(Design::single(1000, 1200, Opening::fixed), geometry);
    EXPECT_EQ(pieceLabelled(c, "Rama · lart")->length, 1000);
    EXPECT_EQ(pieceLabelled(c, "Rama · majtas")->length, 1200);
    EXPECT_EQ(pieceLabelled(c, "Armaturë · Rama · lart")->length, 950);
    EXPECT_EQ(pieceLabelled(c, "Armaturë · Rama · majtas")->length, 1150);
}

TEST(Construction, TwoColumnsShareAMullion)
{
    const Construction c =
        Construction::of(Design::columns({Opening::fixed, Opening::fixed}, 1300, 1400), SystemGeometry{});
    ASSERT_EQ(c.dividers().size(), 1u);
    // The mullion is centred on the line between the columns: 650 - 42 = 608, so the lights end at
    // 608 and begin again at 692, each 544 wide.
    EXPECT_EQ(c.dividers()[0], (DividerLayout{"S1.1", SplitAxis::vertical, Box{608, 64, 84, 1272}}));
    EXPECT_EQ(c.leaves()[0].light, (Box{64, 64, 544, 1272}));
    EXPECT_EQ(c.leaves()[1].light, (Box{692, 64, 544, 1272}));
    const Piece &mullion = c.pieces()[4];
    EXPECT_EQ(mullion.role, PieceRole::mullion);
    EXPECT_EQ(mullion.label, "Mbajtëse vertikale S1.1");
    // A mullion gets 2 mm at each end, 1272 + 4 = 1276. Unlike a frame bar, its reinforcement is
    // taken from this longer size: 1276 - 50 = 1226.
    EXPECT_EQ(mullion.length, 1276);
    EXPECT_EQ(mullion.angle1, 90);
    EXPECT_EQ(mullion.side, Side::middle);
    EXPECT_FALSE(mullion.leafId);
    EXPECT_EQ(pieceLabelled(c, "Armaturë · Mbajtëse vertikale S1.1")->length, 1226) << "square ends: no weld";
}

TEST(Construction, TransomsAndNestedDividersInWalkingOrder)
{
    // A top light over two columns: the transom S.1 comes before the mullion inside the lower part.
    const Design columns = Design::columns({Opening::turnLeft, Opening::fixed}, 1200, 1400);
    // The total height stays 1400. The top light takes 400 of it, and the transom is centred on
    // that line, from 358 to 442.
    const Design topped = DesignOps::addTop(columns, 400);
    const Construction c = Construction::of(topped, SystemGeometry{});
    ASSERT_EQ(c.dividers().size(), 2u);
    const DividerLayout &transom = c.dividers()[0];
    // The new outer split gets its id from `addTop`, so the test reads it from the root instead of
    // assuming it. The inner split keeps "S1".
    EXPECT_EQ(transom.id, topped.root()->id() + ".1");
    EXPECT_EQ(transom.axis, SplitAxis::horizontal);
    EXPECT_EQ(transom.box, (Box{64, 358, 1072, 84}));
    const DividerLayout &mullion = c.dividers()[1];
    EXPECT_EQ(mullion.id, "S1.1");
    EXPECT_EQ(mullion.box, (Box{558, 442, 84, 1400 - 442 - 64}));
    EXPECT_EQ(c.pieces()[4].label, "Mbajtëse horizontale " + transom.id);
    EXPECT_EQ(c.pieces()[4].length, 1076);
    EXPECT_EQ(c.pieces()[5].label, "Mbajtëse vertikale S1.1");
    // The lower left sash's light meets the transom above and the mullion on its right.
    EXPECT_EQ(c.leaves()[1].light, (Box{64, 442, 600 - 64 - 42, 1000 - 42 - 64}));
}

TEST(Construction, AdapterPairMeetsWithoutAMullion)
{
    const Construction c = Construction::of(adapterPair(0), SystemGeometry{});
    EXPECT_TRUE(c.dividers().empty());
    ASSERT_EQ(c.leaves().size(), 2u);
    // No 84 mm mullion parts the lights, only 20 mm around the middle at 600: the left one ends at
    // 590 and the right one starts at 610. With 8 mm of overlap the sashes end at 598 and start at
    // 602, 4 mm apart.
    EXPECT_EQ(c.leaves()[0].light, (Box{64, 64, 526, 1272}));
    EXPECT_EQ(c.leaves()[1].light, (Box{610, 64, 526, 1272}));
    EXPECT_EQ(*c.leaves()[0].sash, (Box{56, 56, 542, 1288}));
    EXPECT_EQ(*c.leaves()[1].sash, (Box{602, 56, 542, 1288}));
    EXPECT_TRUE(c.leaves()[0].passive);
    EXPECT_FALSE(c.leaves()[1].passive);
    ASSERT_EQ(c.adapterBoxes().size(), 1u);
    // The adapter is 0.7 of the mullion face wide, 84 × 0.7 = 58.8, and is centred on 600. The
    // text form is compared because these values are not exact in binary.
    EXPECT_EQ(c.adapterBoxes()[0].toString(), "Box(570.6, 56.0, 58.8 × 1288.0)");
    EXPECT_EQ(c.adapterIds(), std::vector<std::string>{"S1"});
    const Piece *adapter = pieceLabelled(c, "Adapter · A1");
    ASSERT_TRUE(adapter);
    EXPECT_EQ(adapter->role, PieceRole::adapter);
    // As long as the sash is high, without a weld allowance; its reinforcement is 50 shorter.
    EXPECT_EQ(adapter->length, 1288);
    EXPECT_EQ(adapter->angle1, 90);
    EXPECT_EQ(adapter->leafId, std::optional<std::string>("A1"));
    EXPECT_EQ(pieceLabelled(c, "Armaturë · Adapter · A1")->length, 1238);
}

TEST(Construction, PassiveRightSashPutsTheAdapterOnItsLeftEdge)
{
    const Construction c = Construction::of(adapterPair(1), SystemGeometry{});
    ASSERT_EQ(c.adapterBoxes().size(), 1u);
    // The box is the same as with a passive left sash, since it is centred on the meeting line
    // either way.
    EXPECT_NEAR(c.adapterBoxes()[0].x, 600 - 29.4, 1e-9);
    // Frame 4, two sashes and their beads 16, the adapter, then 13 reinforcements (no beads).
    ASSERT_EQ(c.pieces().size(), 4u + 16 + 1 + 13);
    // Index 20 follows the 4 frame bars and 16 sash bars and beads. The 13 reinforcements are 4
    // for the frame, 8 for the sashes and 1 for the adapter.
    EXPECT_EQ(c.pieces()[20].role, PieceRole::adapter);
    for (std::size_t i = 21; i < c.pieces().size(); ++i)
        EXPECT_EQ(c.pieces()[i].role, PieceRole::reinforcement);
}

TEST(Construction, PanesNeverGoNegativeAndCarryTheLeafGlass)
{
    // Narrower than the two frame faces together: 120 - 128 - 24 is -32, which has to become 0. A
    // negative width would turn into a negative area in the measures.
    const Design narrow(120, 1000,
                        std::make_shared<const Leaf>("A1", Opening::fixed, Fill::panel, "P-1", "g-9"));
    const Construction c = Construction::of(narrow, SystemGeometry{});
    EXPECT_EQ(c.panes()[0].width, 0);
    EXPECT_EQ(c.panes()[0].height, 1000 - 128 - 24);
    EXPECT_EQ(c.panes()[0].glassId, std::optional<std::string>("g-9"));
    EXPECT_TRUE(c.panes()[0].panel);
}

TEST(Construction, ShutterOnlyBuildsNothing)
{
    const Construction c = Construction::of(Design::shutterAlone(Shutter(), 1000, 1400), SystemGeometry{});
    EXPECT_TRUE(c.leaves().empty());
    EXPECT_TRUE(c.dividers().empty());
    EXPECT_TRUE(c.pieces().empty());
    EXPECT_TRUE(c.panes().empty());
    EXPECT_TRUE(c.adapterBoxes().empty());
    EXPECT_TRUE(c.adapterIds().empty());
    // The names passed over may hold a value without a window: the outer size and what follows
    // from it, the shutter's measures and the quantity. The rest are counts or sums over an empty
    // construction.
    for (const auto &[name, value] : c.variables()) {
        SCOPED_TRACE(name);
        if (name == "W" || name == "H" || name == "P" || name == "A" || name == "RB" || name == "RA" ||
            name == "Q")
            continue;
        EXPECT_EQ(value, 0);
    }
}

// Measures --------------------------------------------------------------------

TEST(ConstructionMeasures, VariablesOfASingleFixedLeafInOrder)
{
    const Construction c = Construction::of(Design::single(1000, 1200, Opening::fixed), SystemGeometry{});
    const FormulaVariables variables = c.variables();
    std::vector<std::string> names;
    for (const auto &entry : variables)
        names.push_back(entry.first);
    // The order is checked on the list itself, before the values go into a sorted map.
    EXPECT_EQ(names,
              (std::vector<std::string>{"W",  "H",  "P",  "A",  "S",  "F",  "M",  "HN", "G",  "PA", "FL",
                                        "SL", "ML", "BL", "AD", "AL", "RL", "TH", "RB", "RA", "Q"}));
    // Lengths are in metres and areas in square metres. `FL` is 2 × (1.006 + 1.206) = 4.424,
    // allowances included, `RL` is 2 × (0.95 + 1.15) = 4.2, and `G` is the pane, 0.848 × 1.048.
    const std::map<std::string, double> expected = {
        {"W", 1000}, {"H", 1200},     {"P", 4.4},  {"A", 1.2},    {"S", 0},  {"F", 1},  {"M", 0},
        {"HN", 0},   {"G", 0.888704}, {"PA", 0},   {"FL", 4.424}, {"SL", 0}, {"ML", 0}, {"BL", 3.888},
        {"AD", 0},   {"AL", 0},       {"RL", 4.2}, {"TH", 0},     {"RB", 0}, {"RA", 0}, {"Q", 1},
    };
    const auto actual = asMap(variables);
    for (const auto &[name, value] : expected) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(actual.at(name), value, 1e-9);
    }
    // The quantity is passed in by the caller and is 1 when left out, as above.
    EXPECT_EQ(*c.variables(7).find("Q"), 7);
}

TEST(ConstructionMeasures, SashCountsHandleAndSashLength)
{
    const auto sash =
        asMap(Construction::of(Design::single(1000, 1200, Opening::turnLeft), SystemGeometry{}).variables());
    EXPECT_EQ(sash.at("S"), 1);
    EXPECT_EQ(sash.at("F"), 0);
    EXPECT_EQ(sash.at("HN"), 1);
    // Sash bars with their weld allowance: 2 × (0.894 + 1.094) = 3.976.
    EXPECT_NEAR(sash.at("SL"), 3.976, 1e-9);

    const Construction pair = Construction::of(adapterPair(0), SystemGeometry{});
    EXPECT_EQ(pair.sashCount(), 2);
    EXPECT_EQ(pair.handleCount(), 1) << "only the active sash has a handle";
    EXPECT_EQ(pair.adapterCount(), 1);
    EXPECT_NEAR(pair.metres(PieceRole::adapter), 1.288, 1e-9);
}

TEST(ConstructionMeasures, ShutterAreaCoversExtensionsAndBox)
{
    const Design design =
        Design::single(1000, 1200).copyWith({.shutter = Shutter(), .extLeft = 50, .extRight = 50});
    const auto variables = asMap(Construction::of(design, SystemGeometry{}).variables());
    // Width with both extensions times height with the box: 1.1 × 1.4 = 1.54.
    EXPECT_NEAR(variables.at("RA"), 1.54, 1e-9);
    EXPECT_EQ(variables.at("RB"), 200);
    EXPECT_EQ(variables.at("W"), 1000) << "extensions are not part of W";
    EXPECT_EQ(variables.at("H"), 1200) << "the box is not part of H";
}

TEST(ConstructionMeasures, ThresholdCountsInFrameLengthAndFlag)
{
    const Design door = Design::single(1000, 2100, Opening::doorInLeft).copyWith({.threshold = true});
    const auto variables = asMap(Construction::of(door, SystemGeometry{}).variables());
    EXPECT_EQ(variables.at("TH"), 1);
    // The threshold's 872 mm count as frame length, although its role is a different one.
    EXPECT_NEAR(variables.at("FL"), (1006 + 2106 * 2 + 872) / 1000.0, 1e-9);
}

TEST(ConstructionMeasures, OpeningFamiliesAndAreas)
{
    // Nine leaves, one for each opening used, so that each family's count shows whether a
    // neighbour slipped into it. Doors count together whichever way they open.
    auto design = Design::columns({Opening::doorInLeft, Opening::doorInRight, Opening::doorOutLeft,
                                   Opening::doorOutRight, Opening::turnLeft, Opening::turnRight,
                                   Opening::tiltTurnLeft, Opening::tiltTurnRight, Opening::fixed},
                                  5400, 2200);
    // The first leaf becomes a panel, so its pane has to move from the glass area to the panel
    // area and must not be counted in both.
    design =
        DesignOps::setLeaf(design, "A1", [](const Leaf &l) { return l.copyWith({.fill = Fill::panel}); });
    const Construction c = Construction::of(design, SystemGeometry{});
    EXPECT_EQ(c.openingCount("door"), 4);
    EXPECT_EQ(c.openingCount("turn"), 2) << "tilt-and-turn leaves are not turn leaves";
    EXPECT_EQ(c.openingCount("tilt_turn"), 2);
    EXPECT_EQ(c.openingCount("fixed"), 1);
    EXPECT_EQ(c.openingCount("sliding"), 0);
    const GlassPane &panel = c.panes()[0];
    EXPECT_NEAR(c.panelArea(), panel.width * panel.height / 1e6, 1e-12);
    double glass = 0;
    for (std::size_t i = 1; i < c.panes().size(); ++i)
        glass += c.panes()[i].width * c.panes()[i].height / 1e6;
    EXPECT_NEAR(c.glassArea(), glass, 1e-12);
    // Nine columns have eight mullions between them.
    EXPECT_EQ(*c.variables().find("M"), 8);
}

} // namespace
} // namespace mirovel::engine
