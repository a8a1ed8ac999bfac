/*
 * Checks the limit on how deeply JSON input may nest. The first test gives raw text to
 * jsonDepthWithin; the second goes through parseJsonInput, which throws an ApiError for too much
 * depth but returns a discarded value for shallow text that is malformed.
 */
#include "backend/api_error.h"
#include "backend/json_input.h"

#include <gtest/gtest.h>

using namespace mirovel;
using namespace mirovel::backend;

namespace {

/** Arrays nested `depth` deep around nothing: "[[…]]". */
QByteArray nested(int depth)
{
    return QByteArray("[").repeated(depth) + QByteArray("]").repeated(depth);
}

} // namespace

TEST(JsonInputTest, DepthCountsOnlyBracketsOutsideStrings)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        bool within;
    };
    // The scan judges depth alone, not validity: two arrays side by side are no JSON value, yet
    // pass because the count falls back to 0 between them. The escaped backslash case reaches 1 +
    // 100 = 101 levels, so it holds only while maxJsonDepth is below 101, and the last case needs
    // a limit of at least 40.
    const std::vector<Case> cases = {
        {"flat", R"({"a":1,"b":[1,2]})", true},
        {"at_the_limit", nested(maxJsonDepth), true},
        {"one_past_the_limit", nested(maxJsonDepth + 1), false},
        {"objects_count_too",
         QByteArray(R"({"a":)").repeated(maxJsonDepth + 1) + "1" + QByteArray("}").repeated(maxJsonDepth + 1),
         false},
        {"brackets_inside_a_string", "[\"" + QByteArray("[{").repeated(1000) + "\"]", true},
        {"escaped_quote_keeps_the_string_open", "[\"\\\"" + QByteArray("[").repeated(1000) + "\"]", true},
        {"escaped_backslash_closes_the_string", "[\"\\\\\"" + QByteArray("[").repeated(100) + "]", false},
        {"closing_brackets_lower_the_depth", nested(40) + nested(40), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jsonDepthWithin(c.text.constData(), c.text.constData() + c.text.size()), c.within);
    }
}

TEST(JsonInputTest, DeepInputIsRefusedBeforeParsing)
{
    // 100,000 levels: parsing and then copying such a value used to exhaust the stack.
    try {
        parseJsonInput(QByteArray(R"({"a":)").repeated(100000) + "1" + QByteArray("}").repeated(100000));
        FAIL() << "a deep value was accepted";
    } catch (const ApiError &error) {
        EXPECT_EQ(error.status(), 400);
        EXPECT_EQ(error.code(), QStringLiteral("22P02"));
    }
    EXPECT_EQ(parseJsonInput(nested(maxJsonDepth)).dump(), nested(maxJsonDepth).toStdString());
    EXPECT_TRUE(parseJsonInput("{\"a\":").is_discarded());
}
