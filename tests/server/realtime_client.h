#pragma once

#include "engine/json.h"
#include "raw_http_client.h"

#include <QTest>
#include <QWebSocket>

namespace mirovel::test {

/** A WebSocket client that keeps every frame it receives. */
struct RealtimeClient
{
    QWebSocket socket;
    QList<Json> frames;
    bool closed = false;

    RealtimeClient(quint16 port, const QString &query = {}, Security security = Security::Plain)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            frames.append(Json::parse(text.toStdString(), nullptr, false));
        });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
        const QString scheme = security == Security::Tls ? QStringLiteral("wss") : QStringLiteral("ws");
        socket.open(QUrl(
            QStringLiteral("%1://127.0.0.1:%2/realtime/v1/websocket%3").arg(scheme).arg(port).arg(query)));
        (void)QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState || closed; },
                              5000);
    }

    void send(const Json &frame) { socket.sendTextMessage(QString::fromStdString(frame.dump())); }

    void join(const QString &userId, const QString &token)
    {
        send(Json{{"topic", ("notifications:" + userId).toStdString()},
                  {"event", "join"},
                  {"payload",
                   {{"access_token", token.toStdString()},
                    {"changes", Json::array({{{"event", "INSERT"},
                                              {"schema", "public"},
                                              {"table", "notifications"},
                                              {"filter", ("user_id=eq." + userId).toStdString()}}})}}},
                  {"ref", "1"}});
    }

    /** The first frame of that event arriving within the bound, or null. */
    Json waitFor(const char *event, int count = 1)
    {
        Json found;
        (void)QTest::qWaitFor(
            [&] {
                int seen = 0;
                for (const Json &frame : frames) {
                    if (frame.is_object() && frame["event"] == event && ++seen == count) {
                        found = frame;
                        return true;
                    }
                }
                return false;
            },
            15000); // generous for a loaded machine; a passing run returns as soon as the frame is in
        return found;
    }
};

} // namespace mirovel::test
