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
    if (a.type() != b.type() || a.size() != b.size())
        return false;
    if (a.is_object()) {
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
    return a.dump() == b.dump();
}

std::string nested(int depth)
{
    return std::string(size_t(depth), '[') + "1" + std::string(size_t(depth), ']');
}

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
    const Json expected = Json::parse(text.begin(), text.end(), nullptr, false);
    const Json actual = parseJson(text);
    ASSERT_EQ(actual.is_discarded(), expected.is_discarded());
    if (!expected.is_discarded()) {
        EXPECT_TRUE(sameJson(actual, expected)) << actual.dump() << " vs " << expected.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseJsonTest,
    testing::Values(
        ParseCase{"call", R"({"p_quote":"q1","p_to":"ana@example.com","p_message":null,"p_pdf":")" +
                              longBase64() + R"(","p_lang":"sq"})"},
        ParseCase{"spaces", " \t\r\n{ \"a\" : [ 1 , true , false , null ] , \"b\" : { } , \"c\" : [ ] } \n"},
        ParseCase{"scalars", R"([0,-0,12,-12,18446744073709551615,18446744073709551616,-9223372036854775809,
                                 1.5,-1e3,2E-2,1.0,0.1,123456789012345678901234567890])"},
        ParseCase{"escapes", R"({"a\"b":"line\nnext\ttab \\ \/ \u00eb \ud83d\ude00","c":"\u0000"})"},
        ParseCase{"utf8", "{\"name\":\"Dritare për Tiranë — ok\"}"},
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
        std::string name;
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
        SCOPED_TRACE(value.dump().substr(0, 80));
        EXPECT_EQ(dumpJson(value), value.dump());
    }
}

TEST(DumpJsonTest, RefusesTextThatIsNotUtf8AsNlohmannDoes)
{
    const Json value{{"a", "ok"}, {"b", "bad \xff byte"}};
    EXPECT_THROW(value.dump(), Json::type_error);
    EXPECT_THROW(dumpJson(value), Json::type_error);
}

} // namespace
