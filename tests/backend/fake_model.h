#pragma once

#include "engine/json.h"
#include "fake_http_server.h"

namespace mirovel::backend::test {

/** A language model on 127.0.0.1 for tests: it keeps every request (head and body) and answers each
 *  with the reply set, after its stall. */
class FakeModel : public FakeHttpServer
{
public:
    QString url() const { return origin() + QStringLiteral("/v1/chat/completions"); }

    /** A chat completion whose message holds `content`, with its token counts. */
    static QByteArray completion(const QByteArray &content, int promptTokens = 10, int completionTokens = 5)
    {
        const QByteArray quoted = QByteArray::fromStdString(Json(content.toStdString()).dump());
        return "{\"id\":\"x\",\"choices\":[{\"index\":0,\"message\":{\"role\":\"assistant\",\"content\":" +
               quoted + "}}],\"usage\":{\"prompt_tokens\":" + QByteArray::number(promptTokens) +
               ",\"completion_tokens\":" + QByteArray::number(completionTokens) + "}}";
    }
};

} // namespace mirovel::backend::test
