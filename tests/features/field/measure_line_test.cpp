/*
 * Checks a measurement line on its own, without a store or network: reading it from stored JSON
 * and writing it back, its limits, and the design, names and icon its kind leads to. Reading ends
 * in a line or in engine::JsonReadError, and validity is a separate question asked later, so a
 * line can read well and still be refused for a quote. Several tests run a table of cases in a
 * loop, with SCOPED_TRACE naming the case that failed.
 */
#include "engine/json_read.h"
#include "features/field/measure_line.h"
#include "l10n/strings.h"

#include <gtest/gtest.h>

namespace mirovel::features::field {
namespace {

using engine::Opening;

// A missing key and a key that holds null give the same default, so an empty object equals
// MeasureLine{}. A quantity of 2.9 becomes 2 by cutting off the fraction, not by rounding, and -3
// is kept for valid() to turn down. The shutter flag is set just by a real true; the text "true"
// and the number 1 read as no shutter and raise nothing.
TEST(MeasureLineTest, ReadsStoredLines)
{
    struct Case
    {
        const char *name;
        Json stored;
        MeasureLine expected;
    };
    const std::vector<Case> cases = {
        {"empty map is the default line", Json::object(), MeasureLine{}},
        {"nulls take the defaults",
         Json{{"room", nullptr}, {"kind", nullptr}, {"width", nullptr}, {"qty", nullptr}, {"notes", nullptr}},
         MeasureLine{}},
        {"qty is truncated", Json{{"qty", 2.9}}, MeasureLine{.qty = 2}},
        {"a negative qty stays", Json{{"qty", -3}}, MeasureLine{.qty = -3}},
        {"shutter as text is no shutter", Json{{"shutter", "true"}}, MeasureLine{}},
        {"shutter as number is no shutter", Json{{"shutter", 1}}, MeasureLine{}},
        {"shutter true", Json{{"shutter", true}}, MeasureLine{.shutter = true}},
        {"integer sizes read as numbers",
         Json{{"room", "Kitchen"}, {"kind", "door"}, {"width", 900}, {"height", 2100}, {"notes", "x"}},
         MeasureLine{.room = QStringLiteral("Kitchen"),
                     .kind = QStringLiteral("door"),
                     .width = 900,
                     .height = 2100,
                     .notes = QStringLiteral("x")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MeasureLine::fromJson(c.stored), c.expected);
    }
}

TEST(MeasureLineTest, RefusesValuesOfAnotherTypeAndQuantitiesNoWholeNumberHolds)
{
    // Unlike the shutter flag, a text, size or quantity of the wrong type throws instead of taking
    // a default. The large quantities try different number types: 3,000,000,000 fits a 64-bit
    // integer but not a 32-bit int, which ends at 2,147,483,647, and 18,000,000,000,000,000,000
    // fits just an unsigned one. 1e20 is a double, and converting it to int is undefined in C++,
    // so the range has to be checked before the cast.
    const std::vector<std::pair<const char *, Json>> cases = {
        {"not an object", Json::array()},
        {"room as number", Json{{"room", 3}}},
        {"kind as list", Json{{"kind", Json::array()}}},
        {"width as text", Json{{"width", "1200"}}},
        {"qty as text", Json{{"qty", "2"}}},
        {"qty 1e20", Json{{"qty", 1e20}}},
        {"qty -1e20", Json{{"qty", -1e20}}},
        {"qty above int as integer", Json{{"qty", std::int64_t(3'000'000'000)}}},
        {"qty above int as unsigned", Json{{"qty", std::uint64_t(18'000'000'000'000'000'000ull)}}},
        {"notes as bool", Json{{"notes", true}}},
    };
    for (const auto &[name, stored] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(MeasureLine::fromJson(stored), engine::JsonReadError);
    }
    // A list must be an array or null, which counts as no lines. One unreadable line throws for
    // the whole list even after a good one, so a caller does not get a shortened list that looks
    // complete.
    EXPECT_THROW(measureLines(Json{{"width", 1}}), engine::JsonReadError);
    EXPECT_THROW(measureLines(Json::array({Json::object(), Json{{"qty", 1e20}}})), engine::JsonReadError);
    EXPECT_TRUE(measureLines(Json()).empty());
    EXPECT_EQ(measureLines(Json::array({Json::object(), Json{{"qty", 2}}})).size(), 2u);
}

// Sizes read from integers are written as floating point, 1200 as 1200.0, while the quantity stays
// an integer. The expected key order is not alphabetical, so the JSON type has to keep the order
// of insertion. Keys left out of the input appear with their defaults: empty texts, one piece, no
// shutter.
TEST(MeasureLineTest, WritesTheSevenKeysInOrderWithSizesAsFloatingPoint)
{
    const MeasureLine line =
        MeasureLine::fromJson(Json{{"width", 1200}, {"height", 1400}, {"kind", "fixed"}});
    const Json json = line.toJson();
    std::vector<std::string> keys;
    for (const auto &[key, value] : json.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"room", "kind", "width", "height", "qty", "shutter", "notes"}));
    EXPECT_TRUE(json["width"].is_number_float());
    EXPECT_TRUE(json["height"].is_number_float());
    EXPECT_TRUE(json["qty"].is_number_integer());
    EXPECT_TRUE(json["shutter"].is_boolean());
    EXPECT_EQ(
        json.dump(),
        R"({"room":"","kind":"fixed","width":1200.0,"height":1400.0,"qty":1,"shutter":false,"notes":""})");
    EXPECT_EQ(MeasureLine::fromJson(json), line);
}

// Each side needs at least 300 mm, the width may reach 6000 and the height 4000, and there must be
// one piece or more. The cases sit on the edges: a width of 299 fails and 300 passes, 6000 × 4000
// passes and one millimetre more on either side fails.
TEST(MeasureLineTest, ValidityNeedsBothSizesAndAPiece)
{
    struct Case
    {
        double width;
        double height;
        int qty;
        bool valid;
    };
    for (const Case &c : std::vector<Case>{{299, 1500, 1, false},
                                           {300, 300, 1, true},
                                           {1200, 1400, 0, false},
                                           {1200, 0, 1, false},
                                           {1200, 1400, -1, false},
                                           // As large as a system makes, and a millimetre more.
                                           {6000, 4000, 1, true},
                                           {6001, 1400, 1, false},
                                           {1200, 4001, 1, false},
                                           {99999, 99999, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " qty " << c.qty);
        // The inner parentheses are needed: the preprocessor would otherwise split the macro's
        // arguments at the commas inside the braces.
        EXPECT_EQ((MeasureLine{.width = c.width, .height = c.height, .qty = c.qty}.valid()), c.valid);
    }
}

TEST(MeasureLineTest, LinesAQuoteCannotTakeSayWhy)
{
    const std::vector<MeasureLine> lines{
        MeasureLine{.room = QStringLiteral("Kitchen"), .width = 1200, .height = 1400},
        MeasureLine{.width = 100, .height = 5000, .qty = 3},
        MeasureLine{.room = QStringLiteral("  Hall "), .width = 1200},
        MeasureLine{},
        MeasureLine{.width = 250, .height = 120},
        MeasureLine{.width = 900, .height = 900, .qty = 0},
        MeasureLine{.width = 300, .height = 300},
    };
    // Ties the two methods together: a line has a reason exactly when it is not valid. If one knew
    // a limit the other lacks, a line could drop out of a quote with no explanation.
    for (const MeasureLine &line : lines)
        EXPECT_EQ(line.refusal(l10n::S(l10n::Lang::en)).has_value(), !line.valid());
    // The P number is the line's place in the whole list, valid lines included, so P1 and P7 are
    // skipped here. At 100 × 5000 the width is too small and the height too large, and both are
    // told. One missing size counts as 0 and reads as under 300 mm, but a line with neither says
    // just "no sizes". The room is trimmed, and left out when empty.
    EXPECT_EQ(
        leftOutLines(lines, l10n::S(l10n::Lang::en)),
        (QStringList{QStringLiteral("P2 · 100 × 5000 mm: width under 300 mm, too large for this system"),
                     QStringLiteral("P3 · Hall · 1200 × 0 mm: height under 300 mm"),
                     QStringLiteral("P4: no sizes"),
                     QStringLiteral("P5 · 250 × 120 mm: width under 300 mm, height under 300 mm"),
                     QStringLiteral("P6 · 900 × 900 mm: no pieces")}));
    EXPECT_EQ(leftOutLines(lines, l10n::S(l10n::Lang::sq))[0],
              QString::fromUtf8("P2 · 100 × 5000 mm: gjerësia nën 300 mm, shumë e madhe për këtë sistem"));
    EXPECT_TRUE(leftOutLines({lines[0], lines[6]}, l10n::S(l10n::Lang::en)).isEmpty());
}

// A field not named in the changes keeps the source line's value, as room, width and quantity do
// here. The source itself is untouched: its kind is still window2, the default.
TEST(MeasureLineTest, CopyWithKeepsWhatIsLeftOut)
{
    const MeasureLine line{.room = QStringLiteral("Hall"), .width = 800, .height = 900, .qty = 3};
    const MeasureLine changed = line.copyWith({.kind = QStringLiteral("door"), .shutter = true});
    EXPECT_EQ(changed.room, QStringLiteral("Hall"));
    EXPECT_EQ(changed.kind, QStringLiteral("door"));
    EXPECT_EQ(changed.width, 800);
    EXPECT_EQ(changed.qty, 3);
    EXPECT_TRUE(changed.shutter);
    EXPECT_EQ(line.kind, QStringLiteral("window2"));
}

std::vector<Opening> openings(const engine::Design &design)
{
    std::vector<Opening> out;
    for (const engine::LeafPtr &leaf : design.leaves())
        out.push_back(leaf->opening());
    return out;
}

// The measured height covers frame and shutter box, so the 220 mm box comes off the frame: 1500
// gives 1280. At 500 just 280 would be left, and the box is dropped instead. A height of 200 is
// first replaced by 1400 and then loses the box, giving 1180. Without sizes, window and door alike
// become 1300 × 1400.
TEST(MeasureLineTest, DesignsByKindSizeAndShutter)
{
    struct Case
    {
        const char *name;
        MeasureLine line;
        double frameWidth;
        double frameHeight;
        std::optional<double> box; // the shutter box, none without a shutter
        bool shutterOnly;
        bool threshold;
        std::vector<Opening> openings;
    };
    const auto line = [](const char *kind, double w, double h, bool shutter = false) {
        return MeasureLine{.kind = QString::fromLatin1(kind), .width = w, .height = h, .shutter = shutter};
    };
    // Two kinds override the shutter flag: a door gets no shutter even when it is set, and
    // "shutter" gets one with or without it, over a single fixed leaf. An unknown code such as
    // "garage" is built like window2 and does not fail.
    const std::vector<Case> cases = {
        {"window2 with shutter",
         line("window2", 1200, 1500, true),
         1200,
         1280,
         220,
         false,
         false,
         {Opening::tiltTurnLeft, Opening::tiltTurnRight}},
        {"500 high is no room for a box",
         line("window2", 1200, 500, true),
         1200,
         500,
         std::nullopt,
         false,
         false,
         {Opening::tiltTurnLeft, Opening::tiltTurnRight}},
        {"height 200 becomes 1400, then the box",
         line("window2", 1200, 200, true),
         1200,
         1180,
         220,
         false,
         false,
         {Opening::tiltTurnLeft, Opening::tiltTurnRight}},
        {"no sizes",
         line("window2", 0, 0),
         1300,
         1400,
         std::nullopt,
         false,
         false,
         {Opening::tiltTurnLeft, Opening::tiltTurnRight}},
        {"door without sizes",
         line("door", 0, 0),
         1300,
         1400,
         std::nullopt,
         false,
         true,
         {Opening::doorInLeft}},
        {"door with shutter gets none",
         line("door", 1000, 2100, true),
         1000,
         2100,
         std::nullopt,
         false,
         true,
         {Opening::doorInLeft}},
        {"shutter alone", line("shutter", 1000, 1600), 1000, 1380, 220, true, false, {Opening::fixed}},
        {"shutter alone whatever its flag",
         line("shutter", 1000, 1600, true),
         1000,
         1380,
         220,
         true,
         false,
         {Opening::fixed}},
        {"window1",
         line("window1", 700, 1200),
         700,
         1200,
         std::nullopt,
         false,
         false,
         {Opening::tiltTurnRight}},
        {"balcony",
         line("balcony", 900, 2200),
         900,
         2200,
         std::nullopt,
         false,
         false,
         {Opening::tiltTurnRight}},
        {"fixed", line("fixed", 900, 900), 900, 900, std::nullopt, false, false, {Opening::fixed}},
        {"sliding",
         line("sliding", 2400, 2200),
         2400,
         2200,
         std::nullopt,
         false,
         false,
         {Opening::fixed, Opening::slideLeft}},
        {"an unknown code is a two-sash window",
         line("garage", 1200, 1500),
         1200,
         1500,
         std::nullopt,
         false,
         false,
         {Opening::tiltTurnLeft, Opening::tiltTurnRight}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const engine::Design design = c.line.design("art-1");
        EXPECT_EQ(design.width(), c.frameWidth);
        EXPECT_EQ(design.height(), c.frameHeight);
        EXPECT_EQ(design.shutter().has_value(), c.box.has_value());
        // The check above does not end the test when it fails, so both sides are tested again
        // before either is dereferenced.
        if (design.shutter() && c.box) {
            EXPECT_EQ(design.shutter()->box(), *c.box);
            EXPECT_EQ(design.shutter()->drive(), engine::ShutterDrive::motor);
            EXPECT_EQ(design.shutter()->mount(), engine::ShutterMount::top);
            EXPECT_EQ(design.shutter()->side(), "right");
            EXPECT_FALSE(design.shutter()->raff());
            EXPECT_EQ(design.shutter()->articleId(), std::optional<std::string>("art-1"));
            EXPECT_EQ(design.height() + design.above(), c.frameHeight + *c.box);
        }
        EXPECT_EQ(design.shutterOnly(), c.shutterOnly);
        EXPECT_EQ(design.threshold(), c.threshold);
        EXPECT_EQ(openings(design), c.openings);
    }
    const engine::Design door = line("door", 1000, 2100).design();
    ASSERT_EQ(door.leaves().size(), 1u);
    EXPECT_EQ(door.leaves()[0]->fill(), engine::Fill::panel);
    EXPECT_FALSE(line("shutter", 1000, 1600).design().shutter()->articleId().has_value());
}

// Names, icon and position kind are asked for separately, so each code runs through all four
// methods. "garage" checks that they fall back to window2 together, in step with design();
// otherwise a line could be shown as one thing and built as another. The position kind is not the
// line's code: window1 and window2 both become "window".
TEST(MeasureLineTest, KindNamesIconsAndPositionKinds)
{
    const l10n::S en(l10n::Lang::en);
    const l10n::S sq(l10n::Lang::sq);
    struct Case
    {
        const char *kind;
        const char *name;
        const char *shortName;
        MeasureKindIcon icon;
        const char *position;
    };
    const std::vector<Case> cases = {
        {"window1", "Window, 1 sash", "1 sash", MeasureKindIcon::upright, "window"},
        {"window2", "Window, 2 sashes", "2 sashes", MeasureKindIcon::columns, "window"},
        {"fixed", "Fixed window", "Fixed", MeasureKindIcon::square, "fixed"},
        {"balcony", "Balcony door", "Balcony", MeasureKindIcon::balcony, "balcony_door"},
        {"door", "Entrance door", "Door", MeasureKindIcon::frontDoor, "door"},
        {"sliding", "Sliding", "Sliding", MeasureKindIcon::slidingArrows, "sliding"},
        {"shutter", "Shutter only", "Shutter", MeasureKindIcon::blinds, "shutter"},
        {"garage", "Window, 2 sashes", "2 sashes", MeasureKindIcon::columns, "window"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const QString kind = QString::fromLatin1(c.kind);
        EXPECT_EQ(MeasureLine::kindName(en, kind), QString::fromUtf8(c.name));
        EXPECT_EQ(MeasureLine::kindShort(en, kind), QString::fromUtf8(c.shortName));
        EXPECT_EQ(MeasureLine::kindIcon(kind), c.icon);
        EXPECT_EQ(MeasureLine::positionKind(kind), QString::fromLatin1(c.position));
    }
    EXPECT_EQ(MeasureLine::kindName(sq, QStringLiteral("window2")), QString::fromUtf8("Dritare 2 krahë"));
    // "balcony" has a name, an icon and a position kind above but is not among the kinds offered,
    // so a stored line may hold a kind that is missing from this list.
    EXPECT_EQ(
        MeasureLine::offeredKinds(),
        (std::vector<QString>{QStringLiteral("window1"), QStringLiteral("window2"), QStringLiteral("fixed"),
                              QStringLiteral("door"), QStringLiteral("sliding"), QStringLiteral("shutter")}));
}

} // namespace
} // namespace mirovel::features::field
