#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <future>
#include <thread>

namespace mirovel::backend::test {

/** A mail server on loopback, run on its own thread: it answers every command with the reply the
 *  test scripted and keeps what it heard. It serves `conversations` conversations one after another
 *  (0: as many as come until it is destroyed; the transcript then holds the last one, so that a
 *  benchmark's thousands of megabyte mails do not pile up in it). */
class FakeSmtpServer
{
public:
    explicit FakeSmtpServer(QByteArray authReply = "235 ok", QByteArray rcptReply = "250 ok",
                            int conversations = 1)
        : m_authReply(std::move(authReply)), m_rcptReply(std::move(rcptReply)), m_conversations(conversations)
    {
        std::promise<quint16> port;
        auto ready = port.get_future();
        m_thread = std::thread([this, p = std::move(port)]() mutable { serve(std::move(p)); });
        m_port = ready.get();
    }
    ~FakeSmtpServer()
    {
        m_stop = true;
        m_thread.join();
    }

    quint16 port() const { return m_port; }
    /** What the clients sent, commands and data; valid after the conversations. */
    QByteArray transcript()
    {
        m_thread.join();
        m_thread = std::thread([] {});
        return m_heard;
    }

private:
    void serve(std::promise<quint16> port)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        port.set_value(server.serverPort());
        int served = 0;
        // A single conversation waits up to 10 s for its client; an open-ended server until it is stopped.
        for (int waited = 0; !m_stop && (m_conversations == 0 || served < m_conversations);) {
            if (!server.waitForNewConnection(100)) {
                waited += 100;
                if (m_conversations != 0 && waited >= 10000)
                    return;
                continue;
            }
            QTcpSocket *socket = server.nextPendingConnection();
            converse(socket);
            delete socket;
            ++served;
        }
    }

    void converse(QTcpSocket *socket)
    {
        auto say = [&](const QByteArray &line) {
            socket->write(line + "\r\n");
            socket->waitForBytesWritten(5000);
        };
        // Replies go out at once, as a mail server's do, not held back for the client's acknowledgement.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (m_conversations == 0)
            m_heard.resize(0); // keeps the buffer's room for the next mail
        say("220 fake ready");
        bool inData = false;
        while (socket->state() == QAbstractSocket::ConnectedState) {
            if (!socket->canReadLine() && !socket->waitForReadyRead(10000))
                break;
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine();
                m_heard += line;
                if (inData) {
                    if (line == ".\r\n") {
                        inData = false;
                        say("250 queued");
                    }
                    continue;
                }
                const QByteArray verb = line.left(4).toUpper();
                if (verb == "EHLO")
                    say("250-fake\r\n250-AUTH LOGIN PLAIN\r\n250 8BITMIME");
                else if (verb == "AUTH")
                    say(m_authReply);
                else if (verb == "MAIL")
                    say("250 ok");
                else if (verb == "RCPT")
                    say(m_rcptReply);
                else if (verb == "DATA") {
                    say("354 go on");
                    inData = true;
                } else if (verb == "QUIT") {
                    say("221 bye");
                    socket->waitForDisconnected(2000);
                    return;
                } else
                    say("500 unknown");
            }
        }
    }

    QByteArray m_authReply;
    QByteArray m_rcptReply;
    int m_conversations;
    std::atomic<bool> m_stop = false;
    quint16 m_port = 0;
    QByteArray m_heard;
    std::thread m_thread;
};

} // namespace mirovel::backend::test
