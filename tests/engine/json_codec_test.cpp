/*
 * Holds parseJson and dumpJson to the behaviour of nlohmann's own parse and dump, which serve as
 * the reference instead of hand-written results. For reading, a text goes through both parsers,
 * which must agree on whether it is valid and, if so, on the value down to its number kinds, as
 * sameJson checks. For writing, the two outputs must match byte for byte, and text that is not
 * UTF-8 must raise the same exception type.
 */
#include "engine/json_codec.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using mirovel::Json;
using mirovel::engine::dumpJson;
using mirovel::engine::parseJson;

namespace {

/** Same value and same kinds throughout: 1, 1u and 1.0 compare equal in nlohmann but are not the same. */
bool sameJson(const Json &a, const Json &b)
{
    // Comparing type() tells signed, unsigned and floating numbers apart. Equal sizes are also
    // what keeps the lockstep walks below from running past the end of the other value.
    if (a.type() != b.type() || a.size() != b.size())
        return false;
    if (a.is_object()) {
        // Keys are matched pair by pair in iteration order, so the same members met in a different
        // order count as a difference.
        auto left = a.items().begin();
        for (const auto &[key, value] : b.items()) {
            if (left.key() != key || !sameJson(left.value(), value))
                return false;
            ++left;
        }
        return true;
    }
    if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameJson(a[i], b[i]))
                return false;
        return true;
    }
    // The kinds are already equal here, so the written form settles it. It is stricter than == for
    // floats: -0.0 and 0.0 compare equal but are written differently.
    return a.dump() == b.dump();
}

std::string nested(int depth)
{
    return std::string(size_t(depth), '[') + "1" + std::string(size_t(depth), ']');
}

// Repeats an eight-character pattern 25,000 times to imitate a large embedded file. It includes +
// and /, which are part of the Base64 alphabet and need no escaping in JSON.
std::string longBase64()
{
    std::string text;
    for (int i = 0; i < 200'000; ++i)
        text += "QUJD+/9z"[i % 8];
    return text;
}

struct ParseCase
{
    const char *name;
    std::string text;
};

class ParseJsonTest : public testing::TestWithParam<ParseCase>
{
};

// Every text reads exactly as nlohmann reads it: the same value with the same kinds, or discarded.
TEST_P(ParseJsonTest, ReadsAsNlohmannDoes)
{
    const std::string &text = GetParam().text;
    // The last argument turns exceptions off, so invalid text gives a discarded value that can be
    // compared with the other parser's verdict.
    const Json expected = Json::parse(text.begin(), text.end(), nullptr, false);
    const Json actual = parseJson(text);
    // For invalid text this agreement is the whole check. ASSERT stops on a mismatch, so a
    // discarded value is not compared with a real one.
    ASSERT_EQ(actual.is_discarded(), expected.is_discarded());
    if (!expected.is_discarded()) {
        EXPECT_TRUE(sameJson(actual, expected)) << actual.dump() << " vs " << expected.dump();
    }
}

// Some literals are split right after a hex escape because the escape takes in every hex digit
// that follows: "\x7fb" would be read as one escape, not as 0x7f and then b. The integers sit at
// the 64-bit edges, where the kind changes: 18446744073709551615 still fits an unsigned integer
// and 18446744073709551616 does not.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseJsonTest,
    testing::Values(
        ParseCase{"call", R"({"p_quote":"q1","p_to":"ana@example.com","p_message":null,"p_pdf":")" +
                              longBase64() + R"(","p_lang":"sq"})"},
        ParseCase{"spaces", " \t\r\n{ \"a\" : [ 1 , true , false , null ] , \"b\" : { } , \"c\" : [ ] } \n"},
        ParseCase{"scalars", R"([0,-0,12,-12,18446744073709551615,18446744073709551616,-9223372036854775809,
                                 1.5,-1e3,2E-2,1.0,0.1,123456789012345678901234567890])"},
        ParseCase{"numbers", R"([-0,-0.0,0e0,1E+2,1e-2,0.5e1,9223372036854775807,-9223372036854775808,
                                 -9223372036854775809,1.7976931348623157e308,1e400,-1e400,4.9e-324,1e-400,
                                 0.0e-999,2.2250738585072014e-308,123456789.123456789e-5,0.30000000000000004])"},
        ParseCase{"number rows", R"([{"order_id":"a","sale":1234.25,"planned_cost":0.30000000000000004,
                                 "material_cost":0.0,"expenses":-12.5,"has_real_cost":true,"n":7}])"},
        ParseCase{"point without digits", "[1.]"}, ParseCase{"digits after a point only", "[.5]"},
        ParseCase{"exponent without digits", "[1e]"}, ParseCase{"signed exponent without digits", "[1e+]"},
        ParseCase{"negative leading zero", "[-01]"}, ParseCase{"two points", "[1.5.3]"},
        ParseCase{"two minuses", "[--1]"}, ParseCase{"minus inside", "[1-2]"},
        ParseCase{"escapes", R"({"a\"b":"line\nnext\ttab \\ \/ \u00eb \ud83d\ude00","c":"\u0000"})"},
        ParseCase{"utf8", "{\"name\":\"Dritare për Tiranë — ok\"}"},
        ParseCase{"utf8 of every length", "[\"Çelik ë Ђорђе € 😀 \x7f\"]"},
        ParseCase{"overlong utf-8", "[\"\xC0\xAF\"]"},
        ParseCase{"overlong three bytes", "[\"\xE0\x80\xAF\"]"},
        ParseCase{"surrogate in utf-8", "[\"\xED\xA0\x80\"]"},
        ParseCase{"past the last code point", "[\"\xF4\x90\x80\x80\"]"},
        ParseCase{"cut utf-8", "[\"ab\xC3\"]"}, ParseCase{"cut four bytes", "[\"\xF0\x9F\x98\"]"},
        ParseCase{"lone continuation byte", "[\"a\x80\"]"},
        ParseCase{"repeated key", R"({"a":1,"b":2,"a":3})"}, ParseCase{"top-level string", R"("plain")"},
        ParseCase{"top-level number", "42"}, ParseCase{"deep", nested(300)},
        ParseCase{"plain with 0x7f", "\"a\x7f"
                                     "b\""},
        ParseCase{"empty", ""}, ParseCase{"only spaces", "   "}, ParseCase{"trailing text", R"({"a":1} x)"},
        ParseCase{"two values", "1 2"}, ParseCase{"trailing comma in array", "[1,]"},
        ParseCase{"trailing comma in object", R"({"a":1,})"}, ParseCase{"missing colon", R"({"a" 1})"},
        ParseCase{"key not a string", "{1:2}"}, ParseCase{"unclosed string", R"(["abc)"},
        ParseCase{"unclosed escape", "[\"abc\\"},
        ParseCase{"control byte in string", "[\"a\x01"
                                            "b\"]"},
        ParseCase{"invalid utf-8", "[\"a\xff"
                                   "b\"]"},
        ParseCase{"bad escape", R"(["\x"])"}, ParseCase{"leading zero", "[01]"},
        ParseCase{"bare minus", "[-]"}, ParseCase{"plus sign", "[+1]"},
        ParseCase{"number then letters", "[1true]"}, ParseCase{"short literal", "[tru]"},
        ParseCase{"long literal", "[nullx]"}, ParseCase{"byte order mark", "\xEF\xBB\xBF{\"a\":1}"},
        ParseCase{"single quotes", "{'a':1}"}, ParseCase{"comment", "[1 /* no */]"}),
    [](const testing::TestParamInfo<ParseCase> &info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "top-level
        // string" becomes top_level_string. Names must stay distinct after the replacement, or the
        // suite is refused.
        std::string name;
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (const char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(DumpJsonTest, WritesAsNlohmannDoes)
{
    const std::vector<Json> values{
        Json::object(),
        Json::array(),
        Json{{"p_pdf", longBase64()},
             {"p_message", nullptr},
             {"n", 1},
             {"f", 1.5},
             {"u", 18446744073709551615u}},
        Json{{"escapes", "quote \" backslash \\ line\n tab\t nul"}, {"ctl", std::string("\x01\x1f")}},
        Json{{"utf8 ë key", "Tiranë — ok"}, {"del", "a\x7f"}},
        Json{{"nested", Json{{"a", Json::array({1, -2, 3.25, true, false, nullptr, "x", Json::object()})}}}},
        Json("top"),
        Json(-7),
        Json(0.1),
        Json::parse(nested(300)),
    };
    for (const Json &value : values) {
        // Cut to 80 characters so that a failure does not print the whole 200,000-character text.
        SCOPED_TRACE(value.dump().substr(0, 80));
        EXPECT_EQ(dumpJson(value), value.dump());
    }
}

TEST(DumpJsonTest, RefusesTextThatIsNotUtf8AsNlohmannDoes)
{
    const Json value{{"a", "ok"}, {"b", "bad \xff byte"}};
    // nlohmann's dump is strict by default and throws on the stray byte 0xFF. Checking that first
    // shows the reference really refuses this value, so dumpJson may not replace or drop the byte
    // either.
    EXPECT_THROW(value.dump(), Json::type_error);
    EXPECT_THROW(dumpJson(value), Json::type_error);
}

} // namespace
