#pragma once

#include "../server/test_certificate.h"

#include <QHash>
#include <QSslServer>
#include <QSslSocket>
#include <QStringList>
#include <QTimer>

namespace mirovel::test {

/** A download site on 127.0.0.1 over TLS with a throw-away certificate that this process trusts
 *  while the site lives. It answers each path (the query is ignored) with the reply set for it,
 *  404 otherwise, one request per connection, and keeps every requested target in order. */
class UpdateSite : public QObject
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        /** Without a declared length the body ends where the connection closes. */
        bool declareLength = true;
        /** When set, the second half of the body follows after this many milliseconds. */
        int pauseMs = 0;
    };

    UpdateSite()
    {
        if (!m_certificate.made())
            return;
        m_certificate.trust();
        m_server.setSslConfiguration(m_certificate.serverSide());
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    bool isListening() const { return m_server.isListening(); }
    QString location() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()); }

    void set(const QString &path, Reply reply) { m_replies.insert(path, std::move(reply)); }
    /** The requested targets (path and query) in the order they came. */
    const QStringList &requests() const { return m_requests; }
    qsizetype requestsFor(const QString &path) const
    {
        return std::count_if(m_requests.begin(), m_requests.end(),
                             [&path](const QString &target) { return target.section(u'?', 0, 0) == path; });
    }

private:
    void serve(QTcpSocket *socket)
    {
        auto *head = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, socket, [socket, head] {
            delete head;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
            head->append(socket->readAll());
            if (!head->contains("\r\n\r\n") || head->isEmpty())
                return;
            const QList<QByteArray> requestLine = head->left(head->indexOf("\r\n")).split(' ');
            head->clear();
            const QString target = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
            m_requests << target;
            const Reply reply = m_replies.value(target.section(u'?', 0, 0), Reply{404, "not here"});
            QByteArray answer =
                "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nConnection: close\r\n";
            if (reply.declareLength)
                answer += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
            answer += "Content-Type: application/octet-stream\r\n\r\n";
            if (reply.pauseMs <= 0) {
                socket->write(answer + reply.body);
                socket->disconnectFromHost();
                return;
            }
            const qsizetype half = reply.body.size() / 2;
            socket->write(answer + reply.body.left(half));
            QTimer::singleShot(reply.pauseMs, socket, [socket, rest = reply.body.mid(half)] {
                socket->write(rest);
                socket->disconnectFromHost();
            });
        });
    }

    TestCertificate m_certificate;
    QSslServer m_server;
    QHash<QString, Reply> m_replies;
    QStringList m_requests;
};

} // namespace mirovel::test
