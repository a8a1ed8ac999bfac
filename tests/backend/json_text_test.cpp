/*
 * Compares the JSON text writer with the library's own dump and with what the parser reads back,
 * so dump serves as the reference for whole values and for the pieces appended by hand. The later
 * tests cover the two readers, textOf and wholeNumberOf, which answer a value of the wrong kind
 * with an empty result instead of an exception.
 */
#include "backend/json_text.h"

#include <gtest/gtest.h>
#include <limits>

using namespace mirovel;
using namespace mirovel::backend;

TEST(JsonTextTest, WritesWhatDumpWrites)
{
    // The two limits are the ends of the signed and unsigned 64-bit ranges, and 12.0 has to keep
    // its fraction, since a bare 12 would read back as an integer.
    const Json values[] = {
        nullptr,
        true,
        false,
        0,
        -42,
        std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::uint64_t>::max(),
        12.0,
        -0.5,
        1234.56,
        0.1 + 0.2,
        1e-7,
        "",
        "plain",
        "quote \" backslash \\ slash /",
        "lines\n\r\t\b\f and \x01\x1f control",
        "Zoë · Ćevap € 😀",
        Json::array(),
        Json::object(),
        Json::parse(R"({"z":1,"a":[1.5,{"k":null,"b":[true,"x"]}],"m":{}})"),
    };
    for (const Json &value : values) {
        SCOPED_TRACE(value.dump());
        EXPECT_EQ(jsonText(value).toStdString(), value.dump());
    }
}

TEST(JsonTextTest, NumbersReadBackAsTheSameValue)
{
    for (const double number : {1e21, 1e300, 5e-324, 123456789.125, 2.0 / 3.0}) {
        SCOPED_TRACE(number);
        const Json read = Json::parse(jsonText(number).toStdString());
        // The kind is checked as well as the value, because == between numbers would not notice a
        // real that came back as an integer.
        EXPECT_TRUE(read.is_number_float());
        EXPECT_EQ(read.get<double>(), number);
    }
    // JSON has no notation for infinity, so null stands in for it.
    EXPECT_EQ(jsonText(std::numeric_limits<double>::infinity()), "null");
}

TEST(JsonTextTest, TextWrittenAlreadyIsWrittenAsItIs)
{
    // Pieces written with the writer's own parts read back as the values jsonText writes.
    const double reals[] = {
        0.0, 12.0, -0.5, 0.1 + 0.2, 1e21, 5e-324, std::numeric_limits<double>::infinity()};
    for (const double real : reals) {
        SCOPED_TRACE(real);
        std::string out;
        appendJsonReal(out, real);
        EXPECT_EQ(out, jsonText(real).toStdString());
    }
    for (const char *text : {"", "plain", "quote \" backslash \\", "lines\n\t\x01", "Zoë · 😀"}) {
        SCOPED_TRACE(text);
        std::string out;
        appendJsonString(out, text);
        EXPECT_EQ(out, jsonText(text).toStdString());
    }
    // Inside other values too, and nowhere changed.
    const std::string written = R"([{"a":1.0,"b":"x\"y"},null])";
    Json reply = Json::object();
    // The written text must go in verbatim: handled as an ordinary string it would be quoted and
    // its inner quotes escaped again. The expected reply has rows before count, so it also relies
    // on Json keeping keys in insertion order.
    reply["rows"] = writtenJson(written);
    reply["count"] = 2;
    EXPECT_EQ(jsonText(writtenJson(written)).toStdString(), written);
    EXPECT_EQ(jsonText(reply).toStdString(), R"({"rows":)" + written + R"(,"count":2})");
}

TEST(JsonTextTest, TextOfReadsTextsAndNothingElse)
{
    const Json row = {{"name", "Dritare Përparimi"}, {"count", 3}, {"none", nullptr}, {"empty", ""}};
    struct Case
    {
        const char *key;
        QString expected;
    };
    for (const Case &c : {Case{"name", QStringLiteral("Dritare Përparimi")}, Case{"count", QString()},
                          Case{"none", QString()}, Case{"empty", QString()}, Case{"missing", QString()}}) {
        SCOPED_TRACE(c.key);
        // QString's == treats null and empty as equal, so these cases do not tell a null result
        // from an empty one.
        EXPECT_EQ(textOf(row, c.key), c.expected);
        // A const Json must not be indexed with a key it lacks, so the missing key is tried only
        // through the two-argument form.
        if (row.contains(c.key)) {
            EXPECT_EQ(textOf(row[c.key]), c.expected);
        }
    }
    for (const Json &notAnObject : {Json(nullptr), Json("name"), Json::array({"name"}), Json(7)}) {
        SCOPED_TRACE(notAnObject.dump());
        EXPECT_EQ(textOf(notAnObject, "name"), QString());
    }
    EXPECT_EQ(textOf(Json("ä€😀")), QStringLiteral("ä€😀")) << "UTF-8 throughout";
}

TEST(JsonTextTest, WholeNumbersAreIntegersWhicheverWayJsonWritesThem)
{
    const std::pair<Json, std::optional<qint64>> cases[] = {
        {30, 30},
        {30.0, 30},
        {-7.0, -7},
        {0.0, 0},
        {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min()},
        {30.5, std::nullopt},
        {1e300, std::nullopt}, // whole, but past what a double counts exactly
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {"30", std::nullopt},
        {true, std::nullopt},
        {nullptr, std::nullopt},
        {Json::array({30}), std::nullopt},
    };
    for (const auto &[value, expected] : cases) {
        // Infinity and NaN are dumped as null, so a failure traced as null can belong to either of
        // them or to the nullptr case.
        SCOPED_TRACE(value.dump());
        EXPECT_EQ(wholeNumberOf(value), expected);
    }
}
