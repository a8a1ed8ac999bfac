#pragma once

// A blocking HTTP/1.1 client for the benchmarks that load mirovel-server over loopback: one keep-alive
// connection, a request's bytes, and a set-up call that fails loudly.

#include "engine/json.h"

#include <QByteArray>
#include <QString>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace mirovel::bench {

/** One blocking keep-alive connection to 127.0.0.1, from another loopback address when `from` names one
 *  (the server counts connections per address). */
class Connection
{
public:
    /** source: the loopback address to connect from (host order), or 0 for the system's choice. */
    explicit Connection(quint16 port, quint32 source = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (source != 0) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_addr.s_addr = htonl(source);
            if (::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0)
                throw std::runtime_error("cannot bind to a loopback address");
        }
        const timeval wait{30, 0}; // an answer that never comes fails the run instead of hanging it
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect");
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~Connection() { ::close(m_fd); }

    /** Sends bytes without waiting for an answer; false once the server has closed the connection. */
    bool send(const QByteArray &bytes)
    {
        return ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }

    /** Sends the request and reads its answer; the status and body. */
    std::pair<int, QByteArray> exchange(const QByteArray &request)
    {
        for (qsizetype sent = 0; sent < request.size();) {
            const ssize_t n =
                ::send(m_fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                throw std::runtime_error("send failed");
            sent += n;
        }
        return receive();
    }

    /** Reads the next answer; the status and body. */
    std::pair<int, QByteArray> receive()
    {
        while (true) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end >= 0) {
                const QByteArray head = m_buffer.left(end).toLower();
                const qsizetype at = head.indexOf("content-length:");
                const qsizetype length =
                    at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
                if (m_buffer.size() >= end + 4 + length) {
                    const int status = m_buffer.mid(9, 3).toInt();
                    QByteArray body = m_buffer.mid(end + 4, length);
                    m_buffer.remove(0, end + 4 + length);
                    return {status, body};
                }
            }
            char chunk[65536];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                throw std::runtime_error("connection closed");
            m_buffer.append(chunk, n);
        }
    }

private:
    int m_fd = -1;
    QByteArray m_buffer;
};

inline QByteArray request(const QByteArray &method, const QByteArray &target, const Json &body,
                          const QString &token)
{
    const QByteArray payload = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    QByteArray bytes = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.isEmpty())
        bytes += "Authorization: Bearer " + token.toUtf8() + "\r\n";
    if (!payload.isEmpty())
        bytes += "Content-Type: application/json\r\nPrefer: return=representation\r\n";
    return bytes + "Content-Length: " + QByteArray::number(payload.size()) + "\r\n\r\n" + payload;
}

inline Json call(Connection &connection, const QByteArray &method, const QByteArray &target, const Json &body,
                 const QString &token = {})
{
    const auto [status, answer] = connection.exchange(request(method, target, body, token));
    if (status >= 300)
        throw std::runtime_error("set-up failed: " + answer.toStdString());
    return Json::parse(answer.toStdString());
}

} // namespace mirovel::bench
