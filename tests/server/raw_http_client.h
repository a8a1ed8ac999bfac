#pragma once

#include "engine/json.h"

#include <QByteArray>
#include <QHash>
#include <QSslSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace mirovel::test {

/** How a test client speaks to the server: plain, or TLS checked against the trusted authorities. */
enum class Security { Plain, Tls };

/** One answer as read off the socket. */
struct RawResponse
{
    int status = 0;
    QHash<QByteArray, QByteArray> headers; // names lower-case
    QByteArray body;
};

/** A bare HTTP client on one loopback connection, for sending exactly the bytes a test needs.
 *  Every wait spins the event loop with a bound, so a server in the same thread keeps running. */
class RawHttpClient
{
public:
    explicit RawHttpClient(quint16 port, Security security = Security::Plain)
    {
        if (security == Security::Tls)
            m_socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        else
            m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        // Settles on connected (after the handshake over TLS), or on unconnected once the attempt has failed.
        (void)QTest::qWaitFor(
            [&] {
                return (m_socket.state() == QAbstractSocket::ConnectedState &&
                        (security == Security::Plain || m_socket.isEncrypted())) ||
                       m_socket.state() == QAbstractSocket::UnconnectedState;
            },
            5000);
    }

    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool encrypted() const { return m_socket.isEncrypted(); }

    void send(const QByteArray &bytes) { m_socket.write(bytes); }

    /** The next complete answer, or none within the bound. headRequest: the answer has no body. */
    std::optional<RawResponse> next(bool headRequest = false, int timeoutMs = 10000)
    {
        std::optional<RawResponse> response;
        (void)QTest::qWaitFor(
            [&] {
                m_buffer += m_socket.readAll();
                response = take(headRequest);
                return response.has_value();
            },
            timeoutMs);
        return response;
    }

    /** True when the server closed the connection within the bound. */
    bool waitClosed(int timeoutMs = 5000)
    {
        return QTest::qWaitFor(
            [&] {
                m_buffer += m_socket.readAll();
                return m_socket.state() == QAbstractSocket::UnconnectedState;
            },
            timeoutMs);
    }

    RawResponse exchange(const QByteArray &bytes)
    {
        send(bytes);
        return next().value_or(RawResponse{});
    }

private:
    std::optional<RawResponse> take(bool headRequest)
    {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return std::nullopt;
        RawResponse response;
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        response.status = lines.first().split(' ').value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            response.headers.insert(line.left(colon).toLower(), line.mid(colon + 1).trimmed());
        }
        const qsizetype length = headRequest ? 0 : response.headers.value("content-length").toLongLong();
        if (m_buffer.size() < end + 4 + length)
            return std::nullopt;
        response.body = m_buffer.mid(end + 4, length);
        m_buffer.remove(0, end + 4 + length);
        return response;
    }

    QSslSocket m_socket; // in plain mode a TCP socket like any other
    QByteArray m_buffer;
};

/** A request with a JSON body (none when null) and a bearer token (none when empty). */
inline QByteArray request(const QByteArray &method, const QByteArray &target, const Json &body = Json(),
                          const QString &token = {})
{
    QByteArray bytes = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.isEmpty())
        bytes += "Authorization: Bearer " + token.toUtf8() + "\r\n";
    QByteArray payload;
    if (!body.is_null()) {
        payload = QByteArray::fromStdString(body.dump());
        bytes += "Content-Type: application/json\r\n";
    }
    bytes += "Content-Length: " + QByteArray::number(payload.size()) + "\r\n\r\n" + payload;
    return bytes;
}

inline Json bodyOf(const RawResponse &response)
{
    return Json::parse(response.body.constData(), response.body.constData() + response.body.size(), nullptr,
                       false);
}

/** The access token of a new account, confirmed at once (the server runs with autoconfirm). */
inline QString signUp(RawHttpClient &client, const QString &email, QString *userId = nullptr)
{
    const RawResponse response = client.exchange(request("POST", "/auth/v1/signup",
                                                         Json{{"email", email.toStdString()},
                                                              {"password", "password-123"},
                                                              {"data", {{"full_name", "Tester"}}}}));
    EXPECT_EQ(response.status, 200) << response.body.toStdString();
    const Json session = bodyOf(response);
    if (userId && session.is_object())
        *userId = QString::fromStdString(session["user"].value("id", std::string()));
    return QString::fromStdString(session.is_object() ? session.value("access_token", std::string())
                                                      : std::string());
}

} // namespace mirovel::test
