/*
 * Guards the JSON parser against deep nesting: a scan of the raw bytes counts open brackets before
 * any value is built, and only text that passes reaches engine::parseJson. Function bodies go
 * through the same gate and must then come out as an object, so an empty body and a discarded
 * parse result are refused alike.
 */
#include "backend/json_input.h"

#include "backend/api_error.h"
#include "engine/json_codec.h"

namespace mirovel::backend {

bool jsonDepthWithin(const char *begin, const char *end, int limit)
{
    int depth = 0;
    bool inString = false;
    for (const char *p = begin; p != end; ++p) {
        const char c = *p;
        if (inString) {
            if (c == '\\') {
                // Steps over the escaped character, so the quote in \" does not end the string. A
                // backslash as the last byte leaves the loop here, before its own ++p would step
                // past end.
                if (++p == end)
                    break;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > limit)
                return false;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

Json parseJsonInput(const QByteArray &text)
{
    const char *begin = text.constData();
    const char *end = begin + text.size();
    if (!jsonDepthWithin(begin, end))
        throw ApiError::invalidValue(
            QStringLiteral("JSON nested deeper than %1 levels is not accepted").arg(maxJsonDepth));
    return engine::parseJson(std::string_view(begin, size_t(end - begin)));
}

Json parseFunctionBody(const QByteArray &body)
{
    const Json parsed = body.trimmed().isEmpty() ? Json() : parseJsonInput(body);
    if (!parsed.is_object())
        throw ApiError::badRequest(QStringLiteral("bad_parameters"),
                                   QStringLiteral("The body must be a JSON object"));
    return parsed;
}

Json functionRefusal(const char *code)
{
    return Json{{"ok", false}, {"error", code}};
}

} // namespace mirovel::backend
