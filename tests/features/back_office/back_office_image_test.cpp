/*
 * Checks the loading of pictures from the web against a small HTTP server inside the test process.
 * The test stores bodies by path in PictureSite and loads them through loadWebImage and
 * AdminPicture. The server's request count then shows what reached the network, which is how the
 * kept picture and the refused schemes are proved. The order matters: small.png must be fetched
 * once before the count is noted and the picture is asked for again.
 */
#include "../../support/wait_for.h"
#include "features/back_office/back_office_image.h"

#include <QBuffer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

namespace mirovel::features::back_office {
namespace {

/** A plain web server on 127.0.0.1 that answers each path with its bytes (404 otherwise), with or
 *  without a declared length, and counts the requests. */
class PictureSite : public QObject
{
public:
    // With declareLength off the reply has no Content-Length, so a client learns the size only as
    // the bytes arrive.
    struct Answer
    {
        QByteArray body;
        bool declareLength = true;
    };

    PictureSite()
    {
        // One signal can stand for several waiting connections, so the queue is emptied each time.
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        // Port 0 lets the system pick a free port, which at() reads back for the addresses.
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString at(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    void set(const QString &path, Answer answer) { m_answers.insert(path, std::move(answer)); }
    int requests = 0;

private:
    void serve(QTcpSocket *socket)
    {
        // The socket frees itself once the connection ends; deleteLater waits until its signal
        // handlers have returned.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            const QByteArray head = socket->readAll();
            if (!head.contains("\r\n\r\n"))
                return;
            ++requests;
            // The path is the second word of the request line: "GET /small.png HTTP/1.1" gives
            // "/small.png".
            const QString path = QString::fromLatin1(head.split(' ').value(1));
            const auto found = m_answers.constFind(path);
            const Answer answer = found == m_answers.constEnd() ? Answer{"not here"} : *found;
            QByteArray reply = found == m_answers.constEnd() ? "HTTP/1.1 404 X\r\n" : "HTTP/1.1 200 OK\r\n";
            reply += "Connection: close\r\nContent-Type: image/png\r\n";
            if (answer.declareLength)
                reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
            socket->write(reply + "\r\n" + answer.body);
            // Qt sends the bytes still waiting before it closes. The close also marks the end of a
            // body without a declared length.
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
};

QByteArray png(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(AdminImageTest, OnlyWebPicturesOfBoundedSizeAreFetchedAndShown)
{
    PictureSite site;
    site.set(QStringLiteral("/small.png"), {png(QSize(40, 20))});
    site.set(QStringLiteral("/wide.png"), {png(QSize(1000, 500))});
    // One byte above the limit, served with and without a declared length, so both ways of
    // noticing the excess are covered.
    const QByteArray huge(kWebImageBytes + 1, 'x');
    site.set(QStringLiteral("/huge"), {huge});
    site.set(QStringLiteral("/endless"), {huge, false});

    std::optional<QImage> small = test::waitFor(loadWebImage(site.at(QStringLiteral("/small.png")), 100));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), QSize(40, 20));
    std::optional<QImage> wide = test::waitFor(loadWebImage(site.at(QStringLiteral("/wide.png")), 100));
    ASSERT_TRUE(wide);
    // The limit of 100 scales 1000 x 500 down to 100 x 50 with its proportions kept; the 40 x 20
    // picture above is not enlarged.
    EXPECT_EQ(wide->size(), QSize(100, 50));
    EXPECT_FALSE(test::waitFor(loadWebImage(site.at(QStringLiteral("/huge")), 100)));
    EXPECT_FALSE(test::waitFor(loadWebImage(site.at(QStringLiteral("/endless")), 100)));
    EXPECT_FALSE(test::waitFor(loadWebImage(site.at(QStringLiteral("/missing.png")), 100)));
    const int asked = site.requests;
    // Kept for the run: the same picture is not fetched again.
    EXPECT_TRUE(test::waitFor(loadWebImage(site.at(QStringLiteral("/small.png")), 100)));
    // Other schemes never leave the app.
    for (const QString &address :
         {QStringLiteral("file:///etc/hostname"), QStringLiteral("ftp://127.0.0.1/a.png"),
          QStringLiteral("data:image/png;base64,AAAA"), QString()})
        EXPECT_FALSE(test::waitFor(loadWebImage(address, 100))) << address.toStdString();
    // An unchanged count covers both the repeated picture and the refused addresses, the empty one
    // included.
    EXPECT_EQ(site.requests, asked);

    AdminPicture picture(site.at(QStringLiteral("/wide.png")), QSize(48, 60), true);
    EXPECT_TRUE(QTest::qWaitFor([&picture] { return picture.property("loaded").toBool(); }));
    AdminPicture none(QStringLiteral("file:///etc/hostname"), QSize(48, 60), true);
    // A load started by mistake gets time to finish before the property is read.
    QTest::qWait(50);
    EXPECT_FALSE(none.property("loaded").toBool());
}

} // namespace
} // namespace mirovel::features::back_office
