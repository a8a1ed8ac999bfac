/*
 * Turns values into the text that requests carry and responses back into JSON or errors. On the
 * way out, filter values, query pairs and bodies are written as text; on the way back, bodyOf
 * checks the status first and leaves every non-2xx response to errorOf.
 */
#include "client/wire.h"

#include "backend/json_text.h"
#include "engine/json_codec.h"

#include <QUrl>
#include <stdexcept>

namespace mirovel::client::wire {

QString filterText(const Json &value)
{
    // Taken directly, because dump() would put JSON quotes around the text. Null, by contrast,
    // becomes the word null below.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_object() || value.is_array())
        throw std::invalid_argument("a filter value must be a text, number, boolean or null");
    return QString::fromStdString(value.dump());
}

QByteArray bodyText(const Json &body)
{
    // Measured first, then written once into a body of that size: no second copy of a PDF.
    qsizetype size = 0;
    engine::writeJson(body, [&size](std::string_view piece) { size += qsizetype(piece.size()); });
    QByteArray text;
    text.reserve(size);
    engine::writeJson(
        body, [&text](std::string_view piece) { text.append(piece.data(), qsizetype(piece.size())); });
    return text;
}

QByteArray callBody(const Json &params)
{
    return params.is_null() ? bodyText(Json::object()) : bodyText(params);
}

QString quoted(const QString &value)
{
    QString text;
    text.reserve(value.size() + 2);
    text += QLatin1Char('"');
    for (QChar c : value) {
        // The backslash must be escaped as well as the quote, or one at the end of the value would
        // escape the closing quote: a"b becomes "a\"b".
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            text += QLatin1Char('\\');
        text += c;
    }
    text += QLatin1Char('"');
    return text;
}

QByteArray encodeQuery(const QList<std::pair<QString, QString>> &query)
{
    static const QByteArray keep = ",.()*:";
    QByteArray text;
    for (const auto &[key, value] : query) {
        // After the first pair the text holds at least its '=', so this test separates pairs even
        // when a key is empty. The pair name, eq.a&b gives name=eq.a%26b.
        if (!text.isEmpty())
            text += '&';
        text += QUrl::toPercentEncoding(key, keep);
        text += '=';
        text += QUrl::toPercentEncoding(value, keep);
    }
    return text;
}

std::optional<qint64> contentRangeTotal(const QByteArray &contentRange)
{
    const qsizetype slash = contentRange.lastIndexOf('/');
    if (slash < 0)
        return std::nullopt;
    bool ok = false;
    const qint64 total = contentRange.mid(slash + 1).trimmed().toLongLong(&ok);
    if (!ok || total < 0)
        return std::nullopt;
    return total;
}

BackendError errorOf(const backend::Response &response)
{
    // With exceptions off, unreadable text yields a discarded value, which is no object and so
    // falls through to the plain-text error below.
    const Json body = Json::parse(response.body.toStdString(), nullptr, false);
    if (body.is_object() && body.contains("code")) {
        std::optional<QString> details;
        if (auto it = body.find("details"); it != body.end() && it->is_string())
            details = QString::fromStdString(it->get<std::string>());
        return BackendError(response.status, backend::textOf(body, "code"), backend::textOf(body, "message"),
                            details);
    }
    const QString text = QString::fromUtf8(response.body).trimmed();
    return BackendError(response.status, QStringLiteral("http_%1").arg(response.status),
                        text.isEmpty() ? QStringLiteral("HTTP status %1").arg(response.status)
                                       : text.left(200));
}

Json bodyOf(const backend::Response &response)
{
    if (!isSuccess(response.status))
        throw errorOf(response);
    // An empty or blank 2xx body counts as null, not as unreadable JSON.
    if (response.body.trimmed().isEmpty())
        return nullptr;
    // Read where it lies: a reply of ten thousand rows is a megabyte, not copied first.
    Json body = engine::parseJson(std::string_view(response.body.constData(), size_t(response.body.size())));
    if (body.is_discarded())
        throw ClientError(
            QStringLiteral("The service answered with unreadable JSON (status %1)").arg(response.status));
    return body;
}

} // namespace mirovel::client::wire
