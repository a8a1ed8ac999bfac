#pragma once

#include "engine/json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <chrono>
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
    /** The hash of the bearer token when the server has already made it to line the request up by
     *  caller (Auth::requestOwner), so that resolving the caller does not hash it again; empty
     *  otherwise. Set on this side only, never taken from what the client sends. */
    QString bearerTokenHash;
    /** When the server took the request in; its time runs from there, its wait for a service thread
     *  included. None where it is served at once (the in-process transport): its time runs from when
     *  the service starts on it. */
    std::optional<std::chrono::steady_clock::time_point> receivedAt;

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
    /** Set when the answer waits on a slow outside service (the language model): the answer is not
     *  complete yet. `outside` makes that call without touching the store, so it may run on any
     *  thread, and gives the step that completes the answer on the service's thread
     *  (Service::complete). Service::handle runs both itself; the in-process transport runs `outside`
     *  on a thread of its own, so the app's other requests are served meanwhile. */
    std::function<std::function<Response()>()> outside;

    static Response json(int status, const Json &body);
    static Response empty(int status);

    /** The first header of that name (case-insensitive), empty when absent. */
    QByteArray header(const QByteArray &name) const;
    /** The body parsed; a null value when the body is empty. */
    Json bodyJson() const;
};

} // namespace mirovel::backend
