// Bytes a peer sends on one connection: the parser reads requests off the front of the buffer one
// after the other, each complete, incomplete or failed with the answer to send, never past the
// bytes it was given; each complete one becomes a service request or a 400.

#include "backend/api_error.h"
#include "server/http_request_parser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace mirovel;
using namespace mirovel::server;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A small body limit, so that inputs reach it.
    const HttpRequestParser parser(512);
    QByteArray buffer(reinterpret_cast<const char *>(data), qsizetype(size));
    while (!buffer.isEmpty()) {
        const ParseResult result = parser.parse(buffer);
        if (result.state == ParseResult::State::Failed) {
            if (!result.failure)
                std::abort(); // a failure always carries its answer
            break;
        }
        if (result.state == ParseResult::State::Incomplete)
            break;
        if (result.consumed <= 0 || result.consumed > buffer.size())
            std::abort();
        // The request's own bytes, without what follows, give the same request.
        const ParseResult alone = parser.parse(buffer.left(result.consumed));
        if (alone.state != ParseResult::State::Complete || alone.consumed != result.consumed ||
            alone.request.body != result.request.body)
            std::abort();
        try {
            HttpRequestParser::toServiceRequest(result.request, QStringLiteral("127.0.0.1"));
        } catch (const backend::ApiError &) {
        }
        buffer.remove(0, result.consumed);
    }
    return 0;
}
