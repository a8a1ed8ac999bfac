/*
 * Finds headers and query values by name, builds JSON or empty answers, and parses an answer's
 * body back. An absent header gives an empty array, but an absent query key gives no value at all,
 * so a key sent with an empty value can be told from one not sent.
 */
#include "backend/request.h"

#include "backend/json_text.h"

namespace mirovel::backend {

QByteArray Request::header(const QByteArray &lowerName) const
{
    // The names are compared exactly here, so a name with capitals finds nothing.
    return headers.value(lowerName);
}

std::optional<QString> Request::queryValue(const QString &key) const
{
    for (const auto &[name, value] : query) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

Response Response::json(int status, const Json &body)
{
    Response response;
    response.status = status;
    response.headers.append({QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json")});
    response.body = jsonText(body);
    return response;
}

Response Response::empty(int status)
{
    Response response;
    response.status = status;
    return response;
}

QByteArray Response::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

Json Response::bodyJson() const
{
    if (body.isEmpty())
        return nullptr;
    return Json::parse(body.constData(), body.constData() + body.size());
}

} // namespace mirovel::backend
