#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <functional>
#include <utility>

namespace mirovel::backend::test {

/** An outside HTTP service on 127.0.0.1 for tests (a language model, the social network's graph
 *  API), on a thread of its own, since the service waits for it on the test's thread: it keeps every
 *  request and answers each with the reply set, or with what the responder makes of it, after its
 *  stall. Plain HTTP/1.1, one request per connection. */
class FakeHttpServer
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        /** Milliseconds before the answer; the service may give up first. */
        int stallMs = 0;
        /** Answered at release() (at once after it), however long the test takes to get there. */
        bool held = false;
        /** Sent after the server's own (a redirect's Location). */
        QList<std::pair<QByteArray, QByteArray>> headers = {};
    };

    struct Seen
    {
        QByteArray head;
        QByteArray body;
        QByteArray method; // "GET", "POST", …
        QByteArray target; // the path with its query, as the request line names it

        QByteArray path() const
        {
            return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
        }
    };

    using Responder = std::function<Reply(const Seen &)>;

    FakeHttpServer()
    {
        m_context->moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                m_server = new QTcpServer(m_context);
                QObject::connect(m_server, &QTcpServer::newConnection, m_context, [this] {
                    while (QTcpSocket *socket = m_server->nextPendingConnection())
                        serve(socket);
                });
                m_server->listen(QHostAddress::LocalHost, 0);
                m_port = m_server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }

    ~FakeHttpServer()
    {
        QMetaObject::invokeMethod(
            m_context, [this] { delete m_context; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    FakeHttpServer(const FakeHttpServer &) = delete;
    FakeHttpServer &operator=(const FakeHttpServer &) = delete;

    /** "http://127.0.0.1:<port>". */
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    /** The reply to every request from now on. */
    void setReply(Reply reply)
    {
        QMutexLocker lock(&m_mutex);
        m_reply = std::move(reply);
        m_responder = {};
        m_released = false;
    }

    /** Answers each request with what `responder` makes of it (on the server's thread). */
    void setResponder(Responder responder)
    {
        QMutexLocker lock(&m_mutex);
        m_responder = std::move(responder);
    }

    /** Sends the held answers, and from now on answers held replies at once. */
    void release()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_released = true;
        }
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                for (const auto &[socket, answer] : std::as_const(m_held)) {
                    if (socket) {
                        socket->write(answer);
                        socket->disconnectFromHost();
                    }
                }
                m_held.clear();
            },
            Qt::BlockingQueuedConnection);
    }

    QList<Seen> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_seen;
    }

private:
    void serve(QTcpSocket *socket)
    {
        auto *data = new QByteArray;
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, data] {
            delete data;
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, data] {
            data->append(socket->readAll());
            const qsizetype end = data->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = data->left(end);
            qsizetype length = 0;
            for (const QByteArray &line : head.split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (data->size() < end + 4 + length)
                return;
            const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
            const Seen seen{head, data->mid(end + 4, length), requestLine.value(0), requestLine.value(1)};
            Responder responder;
            Reply reply;
            bool released = false;
            {
                QMutexLocker lock(&m_mutex);
                m_seen.append(seen);
                responder = m_responder;
                reply = m_reply;
                released = m_released;
            }
            if (responder)
                reply = responder(seen);
            data->clear();
            QByteArray answer = "HTTP/1.1 " + QByteArray::number(reply.status) +
                                " X\r\nConnection: close\r\nContent-Type: application/json\r\n";
            for (const auto &[name, value] : std::as_const(reply.headers))
                answer += name + ": " + value + "\r\n";
            answer += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body;
            if (reply.held && !released) {
                m_held.append({QPointer<QTcpSocket>(socket), answer});
                return;
            }
            QTimer::singleShot(reply.stallMs, socket, [socket, answer] {
                socket->write(answer);
                socket->disconnectFromHost();
            });
        });
    }

    QThread m_thread;
    QObject *m_context = new QObject;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    Reply m_reply;
    Responder m_responder;
    bool m_released = false;
    QList<Seen> m_seen;
    QList<std::pair<QPointer<QTcpSocket>, QByteArray>> m_held; // on the server's thread
};

} // namespace mirovel::backend::test
