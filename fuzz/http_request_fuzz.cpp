// Bytes a peer sends on one connection: the parser reads requests off the front of the buffer one
// after the other, each complete, incomplete or failed with the answer to send, never past the
// bytes it was given; each complete one becomes a service request or a 400.
// The same bytes are also read as a connection reads them, arriving in pieces (the incremental
// parser sees each byte once): the requests and the failure must be the same as when read whole.

#include "backend/api_error.h"
#include "server/http_request_parser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace mirovel;
using namespace mirovel::server;

namespace {

// A small body limit, so that inputs reach it.
constexpr qint64 maxBody = 512;

/** What one parse gave, in a form two ways of reading can be compared in. */
struct Outcome
{
    ParseResult::State state = ParseResult::State::Incomplete;
    QByteArray method, target, version, body;
    QList<std::pair<QByteArray, QByteArray>> headers; // sorted by name
    bool keepAlive = true;
    qsizetype consumed = 0;
    int failureStatus = 0;
    QString failureCode, failureMessage;

    bool operator==(const Outcome &) const = default;
};

Outcome outcomeOf(const ParseResult &result)
{
    Outcome outcome;
    outcome.state = result.state;
    if (result.state == ParseResult::State::Complete) {
        const HttpRequest &request = result.request;
        outcome.method = request.method;
        outcome.target = request.target;
        outcome.version = request.version;
        outcome.body = request.body;
        for (auto it = request.headers.begin(); it != request.headers.end(); ++it)
            outcome.headers.append({it.key(), it.value()});
        std::sort(outcome.headers.begin(), outcome.headers.end());
        outcome.keepAlive = request.keepAlive;
        outcome.consumed = result.consumed;
    }
    if (result.failure) {
        outcome.failureStatus = result.failure->status();
        outcome.failureCode = result.failure->code();
        outcome.failureMessage = result.failure->message();
    }
    return outcome;
}

/** The requests read from the whole bytes at once, ending with the failure if one stops the stream. */
std::vector<Outcome> readWhole(const QByteArray &bytes)
{
    const HttpRequestParser parser(maxBody);
    std::vector<Outcome> outcomes;
    QByteArray buffer = bytes;
    while (!buffer.isEmpty()) {
        const ParseResult result = parser.parse(buffer);
        if (result.state == ParseResult::State::Failed) {
            if (!result.failure)
                std::abort(); // a failure always carries its answer
            outcomes.push_back(outcomeOf(result));
            break;
        }
        if (result.state == ParseResult::State::Incomplete)
            break;
        if (result.consumed <= 0 || result.consumed > buffer.size())
            std::abort();
        // The request's own bytes, without what follows, give the same request.
        const ParseResult alone = parser.parse(buffer.left(result.consumed));
        if (alone.state != ParseResult::State::Complete || outcomeOf(alone) != outcomeOf(result))
            std::abort();
        try {
            HttpRequestParser::toServiceRequest(result.request, QStringLiteral("127.0.0.1"));
        } catch (const backend::ApiError &) {
        }
        outcomes.push_back(outcomeOf(result));
        buffer.remove(0, result.consumed);
    }
    return outcomes;
}

/** The same bytes arriving in pieces, read as a connection reads them: after each piece, requests are
 *  taken off the front of what has arrived until one is incomplete. The pieces end after byte i when
 *  bit i % 64 of the input's last eight bytes is set, so the fuzzer chooses the cuts along with the
 *  bytes (and a cut after every byte is among its choices). */
std::vector<Outcome> readInPieces(const QByteArray &bytes)
{
    quint64 cuts = 0;
    for (qsizetype i = std::max<qsizetype>(0, bytes.size() - 8); i < bytes.size(); ++i)
        cuts = (cuts << 8) | quint8(bytes[i]);
    HttpRequestParser parser(maxBody);
    std::vector<Outcome> outcomes;
    QByteArray buffer;
    qsizetype pieceStart = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i + 1 < bytes.size() && (cuts & (quint64(1) << (i % 64))) == 0)
            continue;
        buffer.append(bytes.constData() + pieceStart, i + 1 - pieceStart);
        pieceStart = i + 1;
        while (!buffer.isEmpty()) {
            const ParseResult result = parser.parseMore(buffer);
            if (result.state == ParseResult::State::Incomplete)
                break;
            outcomes.push_back(outcomeOf(result));
            if (result.state == ParseResult::State::Failed)
                return outcomes;
            buffer.remove(0, result.consumed);
        }
    }
    return outcomes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (readWhole(bytes) != readInPieces(bytes))
        std::abort();
    return 0;
}
