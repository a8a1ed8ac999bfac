/*
 * Checks the helpers that turn values into request text and answers into results, with literal
 * inputs and no transport. On the way out, values are written as filter text, quoted, and
 * percent-encoded into a query. On the way in, a total is read from a range, a failed answer
 * becomes an error object, and a body is either parsed or reported by an exception.
 */
#include "client/wire.h"

#include <gtest/gtest.h>

namespace mirovel::client {
namespace {

TEST(WireTest, FilterTextWritesScalarsAndRefusesContainers)
{
    EXPECT_EQ(wire::filterText(Json("a b")), QStringLiteral("a b"));
    EXPECT_EQ(wire::filterText(Json(12)), QStringLiteral("12"));
    EXPECT_EQ(wire::filterText(Json(1.5)), QStringLiteral("1.5"));
    EXPECT_EQ(wire::filterText(Json(true)), QStringLiteral("true"));
    // Objects and arrays throw instead of being dumped as JSON text into a filter, even when they
    // are empty.
    EXPECT_THROW(wire::filterText(Json::object()), std::invalid_argument);
    EXPECT_THROW(wire::filterText(Json::array()), std::invalid_argument);
}

// Commas, brackets, dots and wildcards stay as they are, because the surrounding quotes already
// make them plain text. A quote or backslash would end or alter the quoted text, so each gets a
// backslash: say "hi" becomes "say \"hi\"".
TEST(WireTest, QuotedEscapesQuotesAndBackslashesOnly)
{
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("plain"), QStringLiteral("\"plain\"")},
        {QStringLiteral("a,b)c(.d"), QStringLiteral("\"a,b)c(.d\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \\\"hi\\\"\"")},
        {QStringLiteral("back\\slash"), QStringLiteral("\"back\\\\slash\"")},
        {QStringLiteral("%_*"), QStringLiteral("\"%_*\"")},
        {QString(), QStringLiteral("\"\"")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(wire::quoted(c.in), c.out);
    }
}

// In the second value, & becomes %26 and = becomes %3D; left raw, "b=c" would be read as part of
// another pair. A space is %20, not a plus, and ë becomes its two UTF-8 bytes, %C3%AB. Asterisks,
// commas and brackets stay readable.
TEST(WireTest, EncodeQueryKeepsEveryValueInsideItsPair)
{
    const QByteArray text =
        wire::encodeQuery({{QStringLiteral("select"), QStringLiteral("*, customers(name)")},
                           {QStringLiteral("name"), QStringLiteral("eq.a&b=c d%ë")},
                           {QStringLiteral("or"), QStringLiteral("(name.ilike.\"*x*\")")}});
    EXPECT_EQ(text, QByteArray("select=*,%20customers(name)&name=eq.a%26b%3Dc%20d%25%C3%AB"
                               "&or=(name.ilike.%22*x*%22)"));
}

TEST(WireTest, ContentRangeTotal)
{
    EXPECT_EQ(wire::contentRangeTotal("0-24/25"), 25);
    // Zero is a real total and must stay distinct from nullopt, which stands for a total that
    // can't be read.
    EXPECT_EQ(wire::contentRangeTotal("*/0"), 0);
    EXPECT_EQ(wire::contentRangeTotal("0-1/x"), std::nullopt);
    EXPECT_EQ(wire::contentRangeTotal(""), std::nullopt);
}

TEST(WireTest, ErrorBodyBecomesBackendErrorWithTextOfCodeMessageAndDetails)
{
    // The text is built as code, message, then details in brackets. A null hint must not disturb
    // the parsing.
    const auto withDetails = wire::errorOf(
        backend::Response::json(409, Json{{"code", "23505"},
                                          {"message", "duplicate key value violates unique constraint \"x\""},
                                          {"details", "Key exists"},
                                          {"hint", nullptr}}));
    EXPECT_EQ(withDetails.status(), 409);
    EXPECT_EQ(withDetails.code(), QStringLiteral("23505"));
    EXPECT_STREQ(withDetails.what(),
                 "23505: duplicate key value violates unique constraint \"x\" (Key exists)");

    const auto withoutDetails =
        wire::errorOf(backend::Response::json(400, Json{{"code", "invalid_credentials"},
                                                        {"message", "Invalid login credentials"},
                                                        {"details", nullptr}}));
    // Null details count as absent, so the text ends after the message with no empty brackets.
    EXPECT_FALSE(withoutDetails.details().has_value());
    EXPECT_STREQ(withoutDetails.what(), "invalid_credentials: Invalid login credentials");

    // A body that isn't JSON still gives a usable error: the code is made from the status, 502
    // giving "http_502", and the raw body serves as the message.
    backend::Response garbage;
    garbage.status = 502;
    garbage.body = "Bad gateway";
    const auto fromText = wire::errorOf(garbage);
    EXPECT_EQ(fromText.code(), QStringLiteral("http_502"));
    EXPECT_EQ(fromText.message(), QStringLiteral("Bad gateway"));
}

TEST(WireTest, BodyOfSuccessfulAnswers)
{
    EXPECT_TRUE(wire::bodyOf(backend::Response::empty(204)).is_null());
    // Keys keep the order they were given in; sorting them would put "a" first.
    EXPECT_EQ(wire::bodyOf(backend::Response::json(200, Json{{"b", 1}, {"a", 2}})).dump(),
              "{\"b\":1,\"a\":2}");
    backend::Response broken;
    broken.status = 200;
    broken.body = "{not json";
    // A success status with an unreadable body is a ClientError, while a failure status, as below,
    // is a BackendError.
    EXPECT_THROW(wire::bodyOf(broken), ClientError);
    EXPECT_THROW(wire::bodyOf(backend::Response::json(404, Json{{"code", "not_found"}, {"message", "x"}})),
                 BackendError);
}

} // namespace
} // namespace mirovel::client
