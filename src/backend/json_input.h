#pragma once

#include "engine/json.h"

#include <QByteArray>

namespace mirovel::backend {

/** The deepest nesting of arrays and objects the service accepts in JSON from outside (bodies,
 *  parameters, realtime frames, stored values). Copying, comparing and writing a value recurse once per
 *  level, so a value parsed within this bound can be handled anywhere without exhausting the stack. */
constexpr int maxJsonDepth = 64;

/** True when no array or object in the text lies deeper than `limit` levels. Only counts brackets
 *  outside strings, in one pass; whether the text is JSON at all is left to the parser. */
bool jsonDepthWithin(const char *begin, const char *end, int limit = maxJsonDepth);

/** Parses JSON that came from outside the service. Text that is not JSON comes back as a discarded value
 *  (Json::is_discarded), as from Json::parse(…, nullptr, false); JSON nested deeper than maxJsonDepth
 *  throws 400 22P02 before any value is built. */
Json parseJsonInput(const QByteArray &text);

/** The body of a function call: a JSON object, else 400 bad_parameters. */
Json parseFunctionBody(const QByteArray &body);

/** A function's answer that it did not do what was asked: {"ok": false, "error": code}. */
Json functionRefusal(const char *code);

} // namespace mirovel::backend
