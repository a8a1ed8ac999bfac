#pragma once

#include "engine/json.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace mirovel::backend {

/** The compact JSON text of a value, as Json::dump() writes it but several times faster, because
 *  every table read of the app ends here (1,000 rows are about a megabyte). Texts pass through as
 *  UTF-8; numbers keep their kind (a whole real is written "12.0"); non-finite reals become null. */
QByteArray jsonText(const Json &value);

/** A reply already written as JSON text, carried as a Json value to where replies are written: jsonText
 *  writes it as it is. For a reply of thousands of rows written straight from a statement's rows, whose
 *  Json of a million small values cost more to build, write and free than the statement took. Nothing
 *  but jsonText reads it: it is the last value a procedure hands back, or a value within it. */
Json writtenJson(std::string_view text);

/** The calling thread's buffer to write such a text in, emptied. It keeps its memory from one reply
 *  to the next (up to a few megabytes): a reply of a megabyte written into memory taken fresh from
 *  the system and grown step by step costs more than writing it. Valid until the thread's next call. */
std::string &replyBuffer();

/** Appends the value's text as jsonText writes it. */
void appendJsonValue(std::string &out, const Json &value);
/** Appends a text as a JSON string, as jsonText writes one (the parts of writtenJson's text). */
void appendJsonString(std::string &out, std::string_view text);
/** Appends a real as jsonText writes one: the shortest text that reads back as the same double, a
 *  whole one with ".0", a non-finite one as null. */
void appendJsonReal(std::string &out, double number);

/** The text of a JSON string; empty for any other value. The one reader of texts out of the
 *  service's JSON, so a missing or mistyped value reads the same everywhere. */
QString textOf(const Json &value);
/** The text under `key` of an object; empty when there is no such key, the value is not text or
 *  `object` is not an object. */
QString textOf(const Json &object, const char *key);

/** A text as the UTF-8 string a JSON value holds. */
inline std::string str(const QString &text)
{
    return text.toStdString();
}

/** A text as a JSON value, null when empty (a nullable text column). */
Json textOrNull(const QString &text);

/** The number under `key` of an object; 0 when there is no such key or the value is not a number. */
double numberOf(const Json &object, const char *key);

/** A JSON value as a whole number: an integer, or a number with no fractional part (`12.0`) within the
 *  integers a double holds exactly; nothing for any other value. How integer columns and parameters
 *  read what they are sent. */
std::optional<qint64> wholeNumberOf(const Json &value);

} // namespace mirovel::backend
