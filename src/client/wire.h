#pragma once

#include "backend/request.h"
#include "client/errors.h"
#include "engine/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// The text forms of the wire protocol that both transports share: filter values, the
// query string, error bodies and the count header.
namespace mirovel::client::wire {

inline constexpr char singleObjectType[] = "application/vnd.mirovel.object+json";

/** The text of a value after "eq.": texts as they are, numbers and booleans as JSON writes them.
 *  Objects and arrays are refused with std::invalid_argument; they have no filter form. */
QString filterText(const Json &value);

/** A value written in double quotes, with '"' and '\' escaped, so that commas, parentheses,
 *  dots and quotes inside it cannot change the shape of an in.(…) list or an or=(…) group. */
QString quoted(const QString &value);

/** Query pairs as an HTTP query string: every byte outside the unreserved set and the
 *  protocol's own punctuation ( , . ( ) * : ) is percent-encoded, so a value never adds a pair. */
QByteArray encodeQuery(const QList<std::pair<QString, QString>> &query);

/** The total after the slash of a Content-Range header such as "0-24/25"; nullopt when there is none. */
std::optional<qint64> contentRangeTotal(const QByteArray &contentRange);

/** A request's JSON body as text; long base64 members (PDFs, photos) are copied whole. */
QByteArray bodyText(const Json &body);

/** The body of a procedure or function call: its parameters as bodyText, `{}` when there are none
 *  (null). Written from the value itself, never from a copy: it can hold a whole PDF in base64. */
QByteArray callBody(const Json &params);

/** The error a non-2xx response stands for. A body that is not the error object still gives an
 *  error: code "http_<status>" and the body's text (or the status) as message. */
BackendError errorOf(const backend::Response &response);

/** The JSON of a 2xx response (null for an empty body); throws errorOf() for any other status
 *  and ClientError for a 2xx body that is not JSON. */
Json bodyOf(const backend::Response &response);

inline bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

} // namespace mirovel::client::wire
