/*
 * Feeds raw HTTP bytes to HttpRequestParser and checks what comes back: a finished request, a wait
 * for more bytes, or a failure with a status and an error code. parse() gets a buffer in one call,
 * while parseMore() is called again on the same parser as one buffer grows, until the state leaves
 * Incomplete. The consumed count of a finished request tells where the next one starts in the
 * buffer. Two further tests hand a filled HttpRequest to toServiceRequest(), which decodes the
 * path and query for the service.
 */
#include "server/http_request_parser.h"

#include <gtest/gtest.h>

using namespace mirovel;
using namespace mirovel::server;

namespace {

// Small enough that a length of 1025, one byte past it, is refused in the test of oversized
// bodies.
constexpr qint64 maxBody = 1024;

struct FailureCase
{
    // Becomes the last part of the test's name, so it has to be unique in the list and made of
    // letters, digits and underscores.
    const char *name;
    QByteArray bytes;
    int status;
    const char *code;
};

class HttpRequestParserFailureTest : public ::testing::TestWithParam<FailureCase>
{
};

} // namespace

TEST(HttpRequestParserTest, ReadsAWholeRequestAndSaysHowMuchItTook)
{
    // The body {"a":1} is exactly the 7 bytes that Content-Length declares. The bytes behind it
    // belong to a second request and must stay unread.
    const QByteArray bytes = "POST /rest/v1/quotes?select=*,customers(*) HTTP/1.1\r\n"
                             "Host: x\r\nContent-Type: application/json\r\nContent-Length: 7\r\n"
                             "X-Twice: a\r\nx-twice: b\r\n\r\n{\"a\":1}GET / HTTP/1.1\r\n";
    const ParseResult result = HttpRequestParser(maxBody).parse(bytes);
    ASSERT_EQ(result.state, ParseResult::State::Complete);
    EXPECT_EQ(result.request.method, "POST");
    EXPECT_EQ(result.request.target, "/rest/v1/quotes?select=*,customers(*)");
    EXPECT_EQ(result.request.body, "{\"a\":1}");
    EXPECT_EQ(result.request.header("content-type"), "application/json");
    // Repeated headers are joined in the order they came, and their names match whatever the case:
    // X-Twice and x-twice give one value.
    EXPECT_EQ(result.request.header("x-twice"), "a, b");
    EXPECT_TRUE(result.request.keepAlive);
    EXPECT_EQ(bytes.mid(result.consumed), "GET / HTTP/1.1\r\n");
}

TEST(HttpRequestParserTest, WaitsForTheRestOfHeadersAndBody)
{
    const HttpRequestParser parser(maxBody);
    // The last header line has ended but the blank line that closes the head has not come.
    EXPECT_EQ(parser.parse("GET / HTTP/1.1\r\nHost: x\r\n").state, ParseResult::State::Incomplete);
    // The head is whole here, but only 2 of the 5 declared body bytes are present.
    EXPECT_EQ(parser.parse("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nab").state,
              ParseResult::State::Incomplete);
}

TEST(HttpRequestParserTest, ConnectionHeaderAndVersionDecideKeepAlive)
{
    const HttpRequestParser parser(maxBody);
    // HTTP/1.1 keeps the connection unless told to close it, and HTTP/1.0 closes it unless asked
    // to keep it. The value Keep-Alive is matched without regard to case.
    EXPECT_FALSE(parser.parse("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n").request.keepAlive);
    EXPECT_FALSE(parser.parse("GET / HTTP/1.0\r\n\r\n").request.keepAlive);
    EXPECT_TRUE(parser.parse("GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n").request.keepAlive);
}

TEST(HttpRequestParserTest, RefusesAnOversizedBodyFromItsDeclaredLengthAlone)
{
    const ParseResult result =
        HttpRequestParser(maxBody).parse("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1025\r\n\r\n");
    ASSERT_EQ(result.state, ParseResult::State::Failed);
    EXPECT_EQ(result.failure->status(), 413);
    EXPECT_EQ(result.failure->code(), "payload_too_large");
}

TEST_P(HttpRequestParserFailureTest, AnswersWithTheErrorShape)
{
    const FailureCase &c = GetParam();
    const ParseResult result = HttpRequestParser(maxBody).parse(c.bytes);
    // Has to be an ASSERT: failure is dereferenced next, and a result that did not fail may hold
    // none.
    ASSERT_EQ(result.state, ParseResult::State::Failed);
    EXPECT_EQ(result.failure->status(), c.status);
    EXPECT_EQ(result.failure->code(), c.code);
    const Json body = result.failure->body();
    EXPECT_TRUE(body.contains("message") && body.contains("details") && body.contains("hint"));
}

// The endless header case sends 70 * 1024 = 71680 filler bytes and no end of line, so the parser
// must give up on size alone instead of waiting for the head to end.
INSTANTIATE_TEST_SUITE_P(
    Malformed, HttpRequestParserFailureTest,
    ::testing::Values(
        FailureCase{"RequestLineWithoutVersion", "GET /\r\nHost: x\r\n\r\n", 400, "bad_request"},
        FailureCase{"UnknownVersion", "GET / HTTP/2.0\r\nHost: x\r\n\r\n", 400, "bad_request"},
        FailureCase{"BareLineFeeds", "GET / HTTP/1.1\nHost: x\n\r\n\r\n", 400, "bad_request"},
        FailureCase{"HeaderWithoutColon", "GET / HTTP/1.1\r\nHost: x\r\nnonsense\r\n\r\n", 400,
                    "bad_request"},
        FailureCase{"FoldedHeader", "GET / HTTP/1.1\r\nHost: x\r\n folded\r\n\r\n", 400, "bad_request"},
        FailureCase{"NegativeLength", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n", 400,
                    "bad_request"},
        FailureCase{"TwoLengths",
                    "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400,
                    "bad_request"},
        FailureCase{"MissingHost", "GET / HTTP/1.1\r\n\r\n", 400, "bad_request"},
        FailureCase{"ControlCharacterInTarget", "GET /a\x01 HTTP/1.1\r\nHost: x\r\n\r\n", 400, "bad_request"},
        FailureCase{"Chunked", "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", 411,
                    "length_required"},
        FailureCase{"EndlessHeaders", "GET / HTTP/1.1\r\nHost: x\r\nX-Long: " + QByteArray(70 * 1024, 'a'),
                    431, "headers_too_large"}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

TEST(HttpRequestParserTest, ServiceRequestHasDecodedPathAndOrderedQuery)
{
    HttpRequest http;
    http.method = "GET";
    // In the first value %22 becomes a quote, %25 a percent sign and %2C a comma. The plus in a+b
    // stays a plus and is not read as a space, while %2B decodes to a plus.
    http.target = "/rest/v1/customers?or=(name.ilike.%22%25a%2Cb%25%22)&select=id&limit=5&flag&a+b=c%2Bd";
    http.headers.insert("authorization", "Bearer t");
    const backend::Request request = HttpRequestParser::toServiceRequest(http, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(request.path, "/rest/v1/customers");
    ASSERT_EQ(request.query.size(), 5);
    EXPECT_EQ(request.query[0],
              std::make_pair(QStringLiteral("or"), QStringLiteral("(name.ilike.\"%a,b%\")")));
    EXPECT_EQ(request.query[1], std::make_pair(QStringLiteral("select"), QStringLiteral("id")));
    // A key without an equals sign is kept, with an empty value. QString() compares equal to an
    // empty string, so null and empty are not told apart here.
    EXPECT_EQ(request.query[3], std::make_pair(QStringLiteral("flag"), QString()));
    EXPECT_EQ(request.query[4], std::make_pair(QStringLiteral("a+b"), QStringLiteral("c+d")));
    EXPECT_EQ(request.header("authorization"), "Bearer t");
    EXPECT_EQ(request.peerAddress, "127.0.0.1");
}

TEST(HttpRequestParserTest, ServiceRequestRefusesATargetThatIsNotAPath)
{
    HttpRequest http;
    http.method = "GET";
    http.target = "http://elsewhere/health";
    try {
        HttpRequestParser::toServiceRequest(http, QString());
        // Reached only if the call above did not throw.
        FAIL() << "an absolute URL was taken";
    } catch (const backend::ApiError &error) {
        EXPECT_EQ(error.status(), 400);
    }
}

TEST(HttpRequestParserTest, ReadsPieceByPieceAsAWholeRead)
{
    // A large head and a body, arriving in pieces of every size; the end of the head falls across pieces.
    QByteArray head = "POST /rest/v1/customers HTTP/1.1\r\nHost: x\r\nContent-Length: 20\r\n";
    for (int i = 0; i < 90; ++i)
        head += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(300, 'f') + "\r\n";
    // head already ends with the line break of its last header, so two more bytes close it. That
    // is why head.size() + 2 below is the length of the whole head.
    const QByteArray bytes = head + "\r\n" + QByteArray(20, 'b') + "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
    const ParseResult whole = HttpRequestParser(maxBody).parse(bytes);
    ASSERT_EQ(whole.state, ParseResult::State::Complete);
    // Pieces of 1, 2 and 3 bytes split the four closing bytes of the head at different places, and
    // 4096 brings many headers at once.
    for (const qsizetype piece : {1, 2, 3, 5, 64, 4096}) {
        SCOPED_TRACE(piece);
        HttpRequestParser parser(maxBody);
        QByteArray buffer;
        ParseResult result;
        qsizetype sent = 0;
        // A fresh ParseResult has to start as Incomplete, or the loop would not run at all.
        while (result.state == ParseResult::State::Incomplete && sent < bytes.size()) {
            buffer += bytes.mid(sent, piece);
            sent += piece;
            result = parser.parseMore(buffer);
            // hasHead() is true only between the end of the head and the end of the body. Once the
            // request is complete it is false again, ready for the next one.
            EXPECT_EQ(parser.hasHead(),
                      result.state == ParseResult::State::Incomplete && buffer.size() >= head.size() + 2);
        }
        ASSERT_EQ(result.state, ParseResult::State::Complete);
        EXPECT_EQ(result.consumed, whole.consumed);
        EXPECT_EQ(result.request.body, whole.request.body);
        EXPECT_EQ(result.request.headers, whole.request.headers);
        // The next request starts afresh in the rest of the buffer.
        buffer = bytes.mid(result.consumed);
        // The same parser is used on purpose: state left over from the first request would spoil
        // this one.
        const ParseResult next = parser.parseMore(buffer);
        ASSERT_EQ(next.state, ParseResult::State::Complete);
        EXPECT_EQ(next.request.target, "/health");
    }
}

TEST(HttpRequestParserTest, PieceByPieceStillRefusesOversizedHeads)
{
    HttpRequestParser parser(maxBody);
    QByteArray buffer = "GET / HTTP/1.1\r\nHost: x\r\n";
    ParseResult result;
    // Each round adds 1010 bytes. The bound of twice the limit ends the loop even if the parser
    // never refuses, and the ASSERT below then fails.
    while (result.state == ParseResult::State::Incomplete &&
           buffer.size() < 2 * HttpRequestParser::maxHeaderBytes) {
        buffer += "X-Long: " + QByteArray(1000, 'l') + "\r\n";
        result = parser.parseMore(buffer);
    }
    ASSERT_EQ(result.state, ParseResult::State::Failed);
    EXPECT_EQ(result.failure->status(), 431);
}
