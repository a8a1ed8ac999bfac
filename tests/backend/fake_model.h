#pragma once

#include "engine/json.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace mirovel::backend::test {

/** A language model on 127.0.0.1 for tests, on a thread of its own (the service waits for it on the
 *  test's thread): it keeps every request (head and body) and answers each with the reply set, after
 *  its stall. Plain HTTP/1.1, one request per connection. */
class FakeModel
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        /** Milliseconds before the answer; the service may give up first. */
        int stallMs = 0;
    };

    struct Seen
    {
        QByteArray head;
        QByteArray body;
    };

    FakeModel()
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

    ~FakeModel()
    {
        QMetaObject::invokeMethod(
            m_context, [this] { delete m_context; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/v1/chat/completions").arg(m_port); }

    void setReply(Reply reply)
    {
        QMutexLocker lock(&m_mutex);
        m_reply = std::move(reply);
    }

    QList<Seen> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_seen;
    }

    /** A chat completion whose message holds `content`, with its token counts. */
    static QByteArray completion(const QByteArray &content, int promptTokens = 10, int completionTokens = 5)
    {
        const QByteArray quoted = QByteArray::fromStdString(Json(content.toStdString()).dump());
        return "{\"id\":\"x\",\"choices\":[{\"index\":0,\"message\":{\"role\":\"assistant\",\"content\":" +
               quoted + "}}],\"usage\":{\"prompt_tokens\":" + QByteArray::number(promptTokens) +
               ",\"completion_tokens\":" + QByteArray::number(completionTokens) + "}}";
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
            Reply reply;
            {
                QMutexLocker lock(&m_mutex);
                m_seen.append({head, data->mid(end + 4, length)});
                reply = m_reply;
            }
            data->clear();
            const QByteArray answer = "HTTP/1.1 " + QByteArray::number(reply.status) +
                                      " X\r\nConnection: close\r\nContent-Type: application/json\r\n"
                                      "Content-Length: " +
                                      QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body;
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
    QList<Seen> m_seen;
};

} // namespace mirovel::backend::test
