/*
 * Checks how the JSON read from a sketch becomes draft positions, glass rows and replies. The
 * draft tests follow a position from fromJson, which clamps and fills in values, through
 * splitCoupled, which makes column widths fit, to design, which builds the engine's model. The
 * glass tests turn sheet rows into entries and match them against glass types by name or price.
 * The last group sends a file through readSketch to a canned answer and checks the result, the
 * error code, its text and the request body. The reading time limit outlives a call, so the test
 * that shortens it puts it back.
 */
#include "../support/company_fixture.h"
#include "features/quotes/draft_position.h"
#include "features/quotes/glass_import.h"
#include "features/quotes/sketch_reading.h"
#include "features/quotes/sketch_texts.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>

namespace mirovel::features::quotes {
namespace {

using engine::Opening;

// Gathers the widths in column order, so one comparison covers both the number of columns and
// their sizes.
std::vector<double> widths(const DraftPosition &draft)
{
    std::vector<double> out;
    for (const DraftColumn &column : draft.columns)
        out.push_back(column.width);
    return out;
}

TEST(DraftPositionTest, ReadingClampsAndDefaults)
{
    struct Case
    {
        const char *name;
        const char *json;
        int qty;
        double width;
        double height;
    };
    // Numbers out of range are pulled to the nearest bound and not refused: quantity stays within
    // 1 to 99, width stops at 8000 and height at 4000. A quantity of 2.7 loses its fraction and
    // becomes 2. A missing width ends at 200.
    const std::vector<Case> cases{
        {"qty 0", R"({"qty":0,"width_mm":1000,"height_mm":1000})", 1, 1000, 1000},
        {"qty 150", R"({"qty":150,"width_mm":1000,"height_mm":1000})", 99, 1000, 1000},
        {"qty 2.7", R"({"qty":2.7,"width_mm":1000,"height_mm":1000})", 2, 1000, 1000},
        {"no width", R"({"height_mm":1000})", 1, 200, 1000},
        {"width 9000", R"({"width_mm":9000,"height_mm":1000})", 1, 8000, 1000},
        {"height 5000", R"({"width_mm":1000,"height_mm":5000})", 1, 1000, 4000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DraftPosition draft = DraftPosition::fromJson(Json::parse(c.json));
        EXPECT_EQ(draft.qty, c.qty);
        EXPECT_EQ(draft.width, c.width);
        EXPECT_EQ(draft.height, c.height);
        // Must stop the test here on failure, because the next lines index the first column.
        ASSERT_EQ(draft.columns.size(), 1u);
        EXPECT_EQ(draft.columns[0].opening, Opening::tiltTurnRight);
        // None of the cases names columns, so the reading gets one column over the clamped width:
        // 9000 gives a position and a column of 8000.
        EXPECT_EQ(draft.columns[0].width, c.width);
    }
    // An unknown kind is read as a window, and there the door opening gives way to the default
    // tilt and turn, whatever the handle side says.
    const DraftPosition balcony = DraftPosition::fromJson(
        Json::parse(R"({"kind":"balcony_door","columns":[{"opening":"door","handle_side":"left"}]})"));
    EXPECT_EQ(balcony.kind, QStringLiteral("window"));
    EXPECT_EQ(balcony.columns[0].opening, Opening::tiltTurnRight);
    // A value of the wrong JSON type throws, unlike a missing or out-of-range one: a width as
    // text, columns as an object, a kind as a number.
    EXPECT_THROW(DraftPosition::fromJson(Json::parse(R"({"width_mm":"1200"})")), DraftReadError);
    EXPECT_THROW(DraftPosition::fromJson(Json::parse(R"({"columns":{}})")), DraftReadError);
    EXPECT_THROW(DraftPosition::fromJson(Json::parse(R"({"kind":3})")), DraftReadError);
}

TEST(DraftPositionTest, CoupledElementsSplitAndColumnsFit)
{
    // The first two columns fill the stated width, 800 + 700 = 1500, so the third, at 600, lies
    // beyond it and becomes an element of its own.
    DraftPosition coupled = DraftPosition::fromJson(Json::parse(
        R"({"width_mm":1500,"height_mm":1400,"label":3,"columns":[{"width_mm":800},{"width_mm":700},
            {"width_mm":600,"opening":"fixed"}]})"));
    std::vector<DraftPosition> split = coupled.splitCoupled();
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].width, 1500);
    EXPECT_EQ(widths(split[0]), (std::vector<double>{800, 700}));
    EXPECT_EQ(split[1].width, 600);
    EXPECT_EQ(widths(split[1]), (std::vector<double>{600}));
    // The label arrives as the number 3 and is kept as text; the split parts add a letter to it in
    // order.
    EXPECT_EQ(split[0].label, QStringLiteral("3a"));
    EXPECT_EQ(split[1].label, QStringLiteral("3b"));
    // The sheet gave one height for the whole, so the part split off is marked as uncertain in its
    // height while the first part is not.
    EXPECT_TRUE(split[1].isUncertain(QStringLiteral("height")));
    EXPECT_FALSE(split[0].isUncertain(QStringLiteral("height")));
    // The kind follows the part's own columns: its single column is fixed, so the part is too.
    EXPECT_EQ(split[1].kind, QStringLiteral("fixed"));

    struct Fit
    {
        const char *name;
        double width;
        std::vector<double> columns;
        std::vector<double> expected;
    };
    // A sum slightly over the width is taken as a misread and not as a coupled element: 800 + 740
    // = 1540 keeps the 800 and cuts the last column to 700. Columns without widths share evenly. A
    // sum that is too small is scaled up: 700 × 1500 / 800 = 1312.5 rounds to 1313, and the last
    // column takes the remaining 187, so the total stays exactly 1500.
    const std::vector<Fit> fits{
        {"800/740 in 1500", 1500, {800, 740}, {800, 700}},
        {"800/780 in 1500", 1500, {800, 780}, {800, 700}},
        {"0/0/0 in 1200", 1200, {0, 0, 0}, {400, 400, 400}},
        {"700/100 in 1500", 1500, {700, 100}, {1313, 187}},
    };
    for (const Fit &f : fits) {
        SCOPED_TRACE(f.name);
        DraftPosition draft;
        draft.width = f.width;
        for (double width : f.columns)
            draft.columns.push_back({width});
        const std::vector<DraftPosition> drafts = draft.splitCoupled();
        // One draft back means that nothing was split off, even at 80 over the width.
        ASSERT_EQ(drafts.size(), 1u);
        EXPECT_EQ(widths(drafts[0]), f.expected);
    }
}

TEST(DraftPositionTest, TheDesignOfADraft)
{
    DraftPosition door = DraftPosition::fromJson(Json::parse(
        R"({"kind":"door","width_mm":1000,"height_mm":2100,"columns":[{"width_mm":1000,"opening":"door"}],
            "shutter":true,"motor_side":"left"})"));
    // A box of 0 stands for no size given; the design then uses 220, as checked below.
    door.box = 0;
    const engine::Design design = door.design();
    EXPECT_TRUE(design.threshold());
    ASSERT_TRUE(design.shutter().has_value());
    EXPECT_EQ(design.shutter()->box(), 220);
    EXPECT_EQ(design.shutter()->side(), "left");
    EXPECT_EQ(design.shutter()->drive(), engine::ShutterDrive::motor);
    // The design is built from the draft's present fields, so the change shows only in a newly
    // built one. With no motor side the shutter falls back to a strap.
    door.motorSide = QStringLiteral("none");
    EXPECT_EQ(door.design().shutter()->drive(), engine::ShutterDrive::strap);

    // A window can get a threshold as well: with an outer sill it does from a height of 1900, and
    // 1899 is just below that bound.
    DraftPosition window;
    window.width = 1200;
    window.height = 1900;
    window.outerSill = true;
    window.columns = {{600, Opening::tiltTurnLeft}, {600, Opening::turnRight}};
    EXPECT_TRUE(window.design().threshold());
    window.height = 1899;
    EXPECT_FALSE(window.design().threshold());
    // The design is a temporary, but the cast pointer shares ownership of the root, so the
    // division stays alive for the checks after it.
    const auto division = std::dynamic_pointer_cast<const engine::Division>(window.design().root());
    ASSERT_TRUE(division);
    // The pair is a tilt and turn leaf beside one that only turns; the passive one is the second,
    // at index 1.
    EXPECT_EQ(division->passive(), 1);
}

TEST(DraftPositionTest, TheLastFieldStopsWhereTheOneBeforeKeeps150)
{
    DraftPosition draft;
    draft.width = 1300;
    draft.columns = {{650}, {650}};
    // The total stays 1300, so a last column of 1250 would leave 50 for its neighbour. The
    // neighbour keeps 150 and the last column stops at 1150.
    draft.setLastColumnWidth(1250);
    EXPECT_EQ(widths(draft), (std::vector<double>{150, 1150}));
    draft.setLastColumnWidth(1000);
    EXPECT_EQ(widths(draft), (std::vector<double>{300, 1000}));
    draft.columns = {{400}, {400}, {500}};
    // With three columns only the direct neighbour gives or takes: the last goes from 500 to 300,
    // the middle one grows from 400 to 600, and the first is untouched.
    draft.setLastColumnWidth(300);
    EXPECT_EQ(widths(draft), (std::vector<double>{400, 600, 300}));
}

// Builds a glass type whose cost is half its price, so a test can tell from the numbers which of
// the two was copied.
engine::GlassRef sheetGlassType(const char *id, const char *name, double price, bool favourite = false)
{
    engine::GlassRef type;
    type.id = id;
    type.name = name;
    type.priceM2 = price;
    type.costM2 = price / 2;
    type.favourite = favourite;
    return type;
}

TEST(GlassRowsTest, TheRowsOfAReading)
{
    const std::vector<engine::GlassRef> types{sheetGlassType("g1", "4-16-4 Float", 30),
                                              sheetGlassType("g2", "Low-E 24mm", 32.504)};
    struct Case
    {
        const char *name;
        const char *row;
        bool kept;
        double width;
        int pieces;
        const char *glassId;
    };
    // Quantities end up between 1 and 9999, with fractions dropped. The width limit is tested
    // before rounding: 10000.4 would round to 10000 but its row is dropped, while 1234.5 is kept
    // as 1235. A row without a height is dropped too. Slashes and dashes count as equal in glass
    // names, as do upper and lower case. When the name matches nothing the price decides, and 32.5
    // is close enough to 32.504.
    const std::vector<Case> cases{
        {"qty 0", R"({"width_mm":1000,"height_mm":500,"qty":0})", true, 1000, 1, ""},
        {"qty -3", R"({"width_mm":1000,"height_mm":500,"qty":-3})", true, 1000, 1, ""},
        {"no qty", R"({"width_mm":1000,"height_mm":500})", true, 1000, 1, ""},
        {"qty 12000", R"({"width_mm":1000,"height_mm":500,"qty":12000})", true, 1000, 9999, ""},
        {"qty 2.9", R"({"width_mm":1000,"height_mm":500,"qty":2.9})", true, 1000, 2, ""},
        {"width 10000", R"({"width_mm":10000,"height_mm":500})", true, 10000, 1, ""},
        {"width 10000.4", R"({"width_mm":10000.4,"height_mm":500})", false, 0, 0, ""},
        {"width 1234.5", R"({"width_mm":1234.5,"height_mm":500})", true, 1235, 1, ""},
        {"no height", R"({"width_mm":1000})", false, 0, 0, ""},
        {"4/16/4 Float", R"({"width_mm":1000,"height_mm":500,"glass":"4/16/4 Float"})", true, 1000, 1, "g1"},
        {"4-16-4 float", R"({"width_mm":1000,"height_mm":500,"glass":"4-16-4 float"})", true, 1000, 1, "g1"},
        {"32.50 a m2", R"({"width_mm":1000,"height_mm":500,"glass":"Xyz","price_m2":32.5})", true, 1000, 1,
         "g2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<GlassEntry> rows =
            glassRowsFrom(Json{{"rows", Json::array({Json::parse(c.row)})}}, types);
        // A dropped row leaves an empty list, so this has to hold before the first entry is read.
        ASSERT_EQ(rows.size(), c.kept ? 1u : 0u);
        if (!c.kept)
            continue;
        EXPECT_EQ(rows[0].widthMm, c.width);
        EXPECT_EQ(rows[0].pieces, c.pieces);
        EXPECT_EQ(rows[0].glassId, QString::fromLatin1(c.glassId));
    }
    // With two types at the price, none is taken; the name read stays.
    const std::vector<engine::GlassRef> twins{sheetGlassType("a", "Alpha", 32.5),
                                              sheetGlassType("b", "Beta", 32.504)};
    // One twin costs exactly 32.5, yet being exact does not put it ahead of 32.504.
    const std::vector<GlassEntry> rows = glassRowsFrom(
        Json::parse(R"({"rows":[{"width_mm":1000,"height_mm":500,"glass":"Xyz","price_m2":32.5}]})"), twins);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].glassId.isEmpty());
    EXPECT_EQ(rows[0].name, QStringLiteral("Xyz"));
    // The cost comes from a matched type, so without a match it stays unset and not 0.
    EXPECT_FALSE(rows[0].costM2.has_value());
    // A price of 0 on the sheet takes the matched type's.
    const std::vector<GlassEntry> typed =
        glassRowsFrom(Json::parse(R"({"rows":[{"width_mm":1000,"height_mm":500,"glass":"4-16-4"}]})"), types);
    // The sheet name is only a part of the type's name, which is enough for a match; price 30 and
    // cost 15 come from that type.
    EXPECT_EQ(typed.at(0).priceM2, 30);
    EXPECT_EQ(typed.at(0).costM2, 15);
    // A reply without rows is an empty list and not an error.
    EXPECT_TRUE(glassRowsFrom(Json::object(), types).empty());
}

TEST(GlassRowsTest, ANameSeveralTypesContainGoesToTheFirst)
{
    const std::vector<engine::GlassRef> types{sheetGlassType("fav", "Float 4-16-4 Low-E", 40, true),
                                              sheetGlassType("other", "Float 4-16-4", 30)};
    // Both names contain the word, and the list order settles it. A price of 0 gives no second way
    // to match.
    EXPECT_EQ(matchGlass(types, QStringLiteral("float"), 0)->id, "fav");
    // The first type contains this name too, so taking the first containing type before looking
    // for an equal one would give the wrong answer.
    EXPECT_EQ(matchGlass(types, QStringLiteral("Float 4-16-4"), 0)->id, "other") << "an equal name wins";
    // A name made of separators alone must find nothing.
    EXPECT_FALSE(matchGlass(types, QStringLiteral("--"), 0).has_value());
}

// Encodes a plain grey picture in memory. A new QImage has undefined pixels, hence the fill before
// writing.
QByteArray jpegOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "JPEG").write(image);
    return bytes;
}

TEST(SketchReadingFileTest, PhotosAndPdfs)
{
    // The longer side is brought to 1600 and the proportions are kept: 4000 × 3000 scaled by 0.4
    // is 1600 × 1200.
    const ReadingFile shrunk = photoToSend(jpegOf({4000, 3000}));
    EXPECT_EQ(shrunk.mediaType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(QImage::fromData(shrunk.bytes).size(), QSize(1600, 1200));
    const QByteArray junk("not a picture at all");
    // Bytes that cannot be decoded as a picture are passed on as they are, still labelled as JPEG.
    const ReadingFile unchanged = photoToSend(junk);
    EXPECT_EQ(unchanged.bytes, junk);
    EXPECT_EQ(unchanged.mediaType, QStringLiteral("image/jpeg"));

    // Either sign is enough: the file ending in upper or lower case, whatever the content, or the
    // content's first bytes under another name. The bare four characters without the dash do not
    // count.
    EXPECT_TRUE(isPdfFile(QStringLiteral("LIST.PDF"), QByteArray("abc")));
    EXPECT_TRUE(isPdfFile(QStringLiteral("scan.bin"), QByteArray("%PDF-1.7")));
    EXPECT_FALSE(isPdfFile(QStringLiteral("scan.bin"), QByteArray("%PDF")));
    EXPECT_FALSE(isPdfFile(QStringLiteral("photo.jpg"), jpegOf({10, 10})));
}

/** The reading's envelope against canned replies of the service. */
class SketchEnvelopeTest : public mirovel::test::CompanyFixture
{
protected:
    // Waits for the reading to finish and hands back its reply, so the tests can stay sequential.
    ReadingReply readWith(const ReadingFile &file, bool glass = false)
    {
        return mirovel::test::waitFor(readSketch(*m_repo, file, glass));
    }
};

TEST_F(SketchEnvelopeTest, OnlyABooleanTrueWithAnObjectIsAResult)
{
    struct Case
    {
        const char *name;
        const char *reply;
        const char *error;
    };
    // An empty error stands for an expected result. Text "true" is not a boolean, so it counts as
    // a refusal, and a refusal without a code becomes "null". A code from the service passes
    // through. Replies of the wrong shape, whether outside or in the result, become "failed".
    const std::vector<Case> cases{
        {"ok", R"({"ok":true,"result":{"positions":[]}})", ""},
        {"ok as text", R"({"ok":"true","result":{"positions":[]}})", "null"},
        {"no error", R"({"ok":false})", "null"},
        {"a code", R"({"ok":false,"error":"busy"})", "busy"},
        {"a result that is no object", R"({"ok":true,"result":[1]})", "failed"},
        {"no object", R"([1,2])", "failed"},
    };
    const l10n::S &s = l10n::currentS();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_net.answer(QStringLiteral("read-sketch"), Json::parse(c.reply));
        const ReadingReply reply = readWith({QByteArray("x"), QStringLiteral("image/jpeg")});
        // A reply carries either a result or an error code, never both and never neither.
        EXPECT_EQ(reply.result.has_value(), std::string(c.error).empty());
        EXPECT_EQ(reply.error, QString::fromLatin1(c.error));
    }
    // The last argument chooses between the PDF and the photo wording; a code without a text of
    // its own gets the general one.
    EXPECT_EQ(sketchErrorText(s, QStringLiteral("null"), false),
              QStringLiteral("The photo could not be read. Try a sharper photo."));
    EXPECT_EQ(sketchErrorText(s, QStringLiteral("too_large"), true),
              QStringLiteral("The PDF is too large (up to 4 MB)."));
    EXPECT_EQ(sketchErrorText(s, QStringLiteral("too_large"), false),
              QStringLiteral("The photo is too large."));

    // The body as the service reads it.
    m_net.clearRequests();
    m_net.answer(QStringLiteral("read-sketch"), Json::parse(R"({"ok":true,"result":{"rows":[]}})"));
    readWith({QByteArray("abc"), QStringLiteral("application/pdf")}, true);
    // The requests of the table above were cleared, so the first one here belongs to this call.
    ASSERT_EQ(m_net.requests().size(), 1);
    const Json body = Json::parse(m_net.requests()[0].body.toStdString());
    // The whole object is compared, so an extra field would fail as well. "YWJj" is "abc" in
    // Base64.
    EXPECT_EQ(body, Json({{"image", "YWJj"},
                          {"media_type", "application/pdf"},
                          {"company_id", m_company.id.toStdString()},
                          {"mode", "glass"}}));
}

TEST_F(SketchEnvelopeTest, ACallPastTheLimitEndsInTheGenericText)
{
    // The limit applies beyond this test, so the old value is kept to be put back.
    const std::chrono::milliseconds limit = readingTimeLimit();
    setReadingTimeLimit(std::chrono::milliseconds(200));
    // The answer is a good one but takes 400 ms against a limit of 200 ms, so only the limit can
    // make this call fail.
    m_net.answer(QStringLiteral("read-sketch"), Json::parse(R"({"ok":true,"result":{}})"), 1,
                 std::chrono::milliseconds(400));
    const ReadingReply reply = readWith({QByteArray("x"), QStringLiteral("image/jpeg")});
    // Restored before the checks, so a failing one cannot leave the short limit to later tests.
    setReadingTimeLimit(limit);
    EXPECT_FALSE(reply.result.has_value());
    EXPECT_EQ(sketchErrorText(l10n::currentS(), reply.error, false),
              QStringLiteral("The photo could not be read. Try a sharper photo."));
    EXPECT_EQ(limit, std::chrono::milliseconds(150'000))
        << "above the service's 120 s, so its busy comes first";
}

} // namespace
} // namespace mirovel::features::quotes
