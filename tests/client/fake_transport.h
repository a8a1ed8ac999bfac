/*
 * Stands in for the network in client tests, so that a test decides each answer and can inspect
 * what the client sent. A request is recorded, then answered by the handler after a turn of the
 * event loop, so an event loop must be running. Realtime traffic goes through sockets from a
 * factory that the test supplies, and the test drives those by hand. The free functions build
 * error and session bodies for handlers to return.
 */
#pragma once

#include "client/transport.h"
#include "client/wire.h"

#include <QCoro/QCoroTimer>
#include <QList>
#include <functional>

namespace mirovel::test {

using client::RealtimeSocket;
using client::Transport;

/** A Transport answering from a handler, one event-loop turn later (so concurrent calls really
 *  overlap); records requests and hands out scripted realtime sockets. */
class FakeTransport : public Transport
{
public:
    using Handler = std::function<backend::Response(const backend::Request &)>;

    Handler handler = [](const backend::Request &) { return backend::Response::empty(204); };
    QList<backend::Request> requests;
    QList<std::chrono::milliseconds> limits;

    QCoro::Task<backend::Response> send(backend::Request request, std::chrono::milliseconds limit) override
    {
        requests.append(request);
        limits.append(limit);
        // Recording comes before this suspension and the handler after it, so requests are listed
        // in call order even while several are pending, and a handler replaced meanwhile is the
        // one that answers.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return handler(request);
    }

    std::function<std::unique_ptr<RealtimeSocket>()> socketFactory;
    // There is no default factory, and calling an empty std::function throws, so set one before
    // the client opens realtime.
    std::unique_ptr<RealtimeSocket> openRealtime() override { return socketFactory(); }

    int countPath(const QString &path) const
    {
        int n = 0;
        for (const auto &r : requests)
            n += r.path == path ? 1 : 0;
        return n;
    }
};

/** A realtime socket under the test's control: records frames, opens and closes on demand. */
class FakeSocket : public RealtimeSocket
{
public:
    QList<Json> sent;
    bool open = false;

    void send(const Json &frame) override { sent.append(frame); }
    bool isOpen() const override { return open; }
    void openNow()
    {
        // Set before the signal, so a slot that asks isOpen() sees the new state.
        open = true;
        emit opened();
    }
    void receive(const Json &frame) { emit frameReceived(frame); }
    void closeNow()
    {
        open = false;
        emit closed(QStringLiteral("closed by test"));
    }
};

inline backend::Response errorResponse(int status, const char *code, const char *message)
{
    return backend::Response::json(
        status, Json{{"code", code}, {"message", message}, {"details", nullptr}, {"hint", nullptr}});
}

inline Json sessionJson(const std::string &access, const std::string &refresh, qint64 expiresAt,
                        const std::string &userId = "u1")
{
    // expires_in stays 3600 whatever expiresAt is.
    return Json{{"access_token", access},   {"token_type", "bearer"},
                {"expires_in", 3600},       {"expires_at", expiresAt},
                {"refresh_token", refresh}, {"user", Json{{"id", userId}, {"email", "ana@example.com"}}}};
}

} // namespace mirovel::test
