#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>
#include <utility>

namespace mirovel::backend {

/** What an outside service answered, or why it did not. */
struct OutboundReply
{
    /** The HTTP status; 0 when no answer came (refused, unreachable, time-out). A redirect (3xx) is
     *  this status and no body: it is never followed. */
    int status = 0;
    QByteArray body;
    /** No answer within the time limit. */
    bool timedOut = false;
};

/** Whether the host name or address is this machine ("localhost" or a loopback address). */
bool isLoopbackHost(const QString &host);

using OutboundHeaders = QList<std::pair<QByteArray, QByteArray>>;

/** Sends a request (`method` "GET" or "POST") to an outside service (a language model, the social
 *  network's graph API, a push gateway) and waits for its answer at most `limit`. The call runs on a
 *  thread of its own with its own event loop, so the calling thread (a service thread) processes
 *  nothing else meanwhile. Headers go as given, to `url` alone: a redirect is never followed, so a
 *  key never reaches an address the settings do not name. None of the headers, nor the address or
 *  the body, is ever logged. Never throws. */
OutboundReply sendOutbound(const QByteArray &method, const QUrl &url, const OutboundHeaders &headers,
                           const QByteArray &body, std::chrono::milliseconds limit);

/** sendOutbound() with POST. */
OutboundReply postOutbound(const QUrl &url, const OutboundHeaders &headers, const QByteArray &body,
                           std::chrono::milliseconds limit);

} // namespace mirovel::backend
