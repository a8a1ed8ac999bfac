#pragma once

#include "engine/json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace mirovel::backend {

/** One request to the service, as every transport hands it over. */
struct Request
{
    QByteArray method;                        // "GET", "HEAD", "POST", "PATCH", "PUT", "DELETE"
    QString path;                             // "/rest/v1/quotes", "/auth/v1/token"
    QList<std::pair<QString, QString>> query; // percent-decoded, in the order sent
    QHash<QByteArray, QByteArray> headers;    // names lower-case
    QByteArray body;
    QString peerAddress; // for rate limits and logs

    /** The header's value, empty when absent. */
    QByteArray header(const QByteArray &lowerName) const;
    /** The first value given for the key. */
    std::optional<QString> queryValue(const QString &key) const;
};

/** The service's answer: status, headers and a UTF-8 JSON body (or none). */
struct Response
{
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    /** Work that waits until the answer is on its way: mail whose delay would tell the caller
     *  something (whether an address has an account). Whoever hands the answer over runs it
     *  afterwards, on the service's thread; it throws nothing. */
    std::function<void()> afterAnswer;

    static Response json(int status, const Json &body);
    static Response empty(int status);

    /** The first header of that name (case-insensitive), empty when absent. */
    QByteArray header(const QByteArray &name) const;
    /** The body parsed; a null value when the body is empty. */
    Json bodyJson() const;
};

} // namespace mirovel::backend
