#include "realtime_client.h"
#include "server/http_connection.h"
#include "server/http_server.h"
#include "server/realtime_front.h"
#include "server_fixture.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <arpa/inet.h>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace mirovel;
using namespace mirovel::server;
using namespace mirovel::test;

namespace {

/** A plain connection from a chosen loopback address. */
std::unique_ptr<QTcpSocket> connectFrom(const char *address, quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->bind(QHostAddress(QString::fromLatin1(address)));
    socket->connectToHost(QHostAddress::LocalHost, port);
    (void)QTest::qWaitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; }, 5000);
    return socket;
}

/** Starts a connection attempt from a chosen loopback address without waiting for it (the server's
 *  thread may be held by the test meanwhile); the socket's descriptor. */
int startConnecting(const char *from, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    return fd;
}

/** How many of the attempts have connected within the time, without the server's thread running. */
int connectedWithin(const std::vector<int> &sockets, std::chrono::milliseconds time)
{
    std::vector<pollfd> waiting;
    for (const int fd : sockets)
        waiting.push_back({fd, POLLOUT, 0});
    const auto end = std::chrono::steady_clock::now() + time;
    int connected = 0;
    while (!waiting.empty() && std::chrono::steady_clock::now() < end) {
        ::poll(waiting.data(), waiting.size(), 50);
        std::vector<pollfd> still;
        for (const pollfd &entry : waiting) {
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(entry.fd, SOL_SOCKET, SO_ERROR, &error, &size);
            if ((entry.revents & POLLOUT) && error == 0)
                ++connected;
            else
                still.push_back({entry.fd, POLLOUT, 0});
        }
        waiting = std::move(still);
    }
    return connected;
}

/** True when the server has closed the socket within the bound. */
bool closedWithin(QTcpSocket &socket, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
}

class ConnectionLimitsTest : public ServerFixture
{
};

} // namespace

TEST_F(ConnectionLimitsTest, OneAddressCannotTakeEverySlot)
{
    // A realtime socket holds a slot like any connection.
    RealtimeClient realtime(port());
    ASSERT_EQ(realtime.socket.state(), QAbstractSocket::ConnectedState);
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 1; i < HttpServer::maxConnectionsPerAddress; ++i)
        idle.push_back(connectFrom("127.0.0.1", port()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_server->http().connectionCount() == HttpServer::maxConnectionsPerAddress; }, 5000));

    auto extra = connectFrom("127.0.0.1", port());
    EXPECT_TRUE(closedWithin(*extra, 5000)) << "the address's 65th connection stayed open";
    for (const auto &socket : idle)
        EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState);

    // Another address is served meanwhile.
    auto other = connectFrom("127.0.0.2", port());
    other->write("GET /health HTTP/1.1\r\nHost: t\r\n\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return other->bytesAvailable() > 0; }, 5000));
    EXPECT_TRUE(other->readAll().startsWith("HTTP/1.1 200"));

    // A slot given back is free again; the realtime socket's too once it is gone.
    idle.pop_back();
    realtime.socket.close();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_server->http().connectionCount() == HttpServer::maxConnectionsPerAddress - 1; },
        5000));
    auto again = connectFrom("127.0.0.1", port());
    again->write("GET /health HTTP/1.1\r\nHost: t\r\n\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return again->bytesAvailable() > 0; }, 5000));
}

TEST_F(ConnectionLimitsTest, SlowRequestsAreClosedWhateverTheyTrickle)
{
    m_server->http().setConnectionTimes(std::chrono::seconds(30), std::chrono::milliseconds(400),
                                        std::chrono::milliseconds(800));
    struct Case
    {
        const char *name;
        QByteArray start; // sent at once
        QByteArray drip;  // then one byte of it every 50 ms
    };
    const std::vector<Case> cases = {
        {"head_a_byte_at_a_time", "GET /health HTTP/1.1\r\n", QByteArray("X-Slow: ") + QByteArray(200, 's')},
        {"body_a_byte_at_a_time", "POST /auth/v1/signup HTTP/1.1\r\nHost: t\r\nContent-Length: 500\r\n\r\n",
         QByteArray(500, '{')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto socket = connectFrom("127.0.0.1", port());
        socket->write(c.start);
        QElapsedTimer clock;
        clock.start();
        qsizetype dripped = 0;
        // Each byte used to restart the connection's timer, so the connection stayed as long as it dripped.
        const bool closed = QTest::qWaitFor(
            [&] {
                if (dripped < c.drip.size() && clock.elapsed() > dripped * 50)
                    socket->write(c.drip.mid(dripped++, 1));
                socket->readAll();
                return socket->state() == QAbstractSocket::UnconnectedState;
            },
            8000);
        EXPECT_TRUE(closed);
        expectStillServing();
    }
}

TEST_F(ConnectionLimitsTest, SlowHeadsFromManyAddressesLeaveRoomForNewcomers)
{
    constexpr int places = 8;
    m_server->http().setMaxConnections(places);
    // Every slot taken by a head that never ends, each from an address of its own.
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int i = 0; i < places; ++i) {
        slow.push_back(connectFrom(qPrintable(QStringLiteral("127.0.1.%1").arg(i + 1)), port()));
        slow.back()->write("GET /health HTTP/1.1\r\nX-Slow: ");
        QTest::qWait(20); // in order of arrival
    }
    // Newcomers are served, one after another, by the slots of the oldest waiting heads.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto newcomer = connectFrom(qPrintable(QStringLiteral("127.0.2.%1").arg(i + 1)), port());
        newcomer->write("GET /health HTTP/1.1\r\nHost: t\r\n\r\n");
        EXPECT_TRUE(QTest::qWaitFor([&] { return newcomer->bytesAvailable() > 0; }, 5000));
        EXPECT_TRUE(newcomer->readAll().startsWith("HTTP/1.1 200"));
    }
    EXPECT_TRUE(closedWithin(*slow.front(), 2000)) << "the oldest head kept its slot";
    EXPECT_EQ(slow.back()->state(), QAbstractSocket::ConnectedState) << "the youngest head lost its slot";
    EXPECT_LE(m_server->http().connectionCount(), places);
}

TEST_F(ConnectionLimitsTest, ABurstOfConnectionsIsQueuedWhileTheServerIsBusy)
{
    // While the server's thread is busy (here: the test holds it), the system completes connections
    // and queues them for it. At Qt's default queue of 50, the attempts past it were dropped and tried
    // again by the client's system only a second later, so a newcomer in a burst of slow heads waited
    // that long.
    constexpr int burst = 120; // past Qt's 50, within the queue of older systems (128)
    std::vector<int> sockets;
    for (int i = 0; i < burst; ++i)
        sockets.push_back(startConnecting("127.0.0.1", port()));
    // Half a second is far below the client's one-second retry.
    EXPECT_EQ(connectedWithin(sockets, std::chrono::milliseconds(500)), burst);
    for (const int fd : sockets)
        ::close(fd);
    // And the server is still serving once its thread is free again.
    auto newcomer = connectFrom("127.0.0.2", port());
    newcomer->write("GET /health HTTP/1.1\r\nHost: t\r\n\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return newcomer->bytesAvailable() > 0; }, 5000));
    EXPECT_TRUE(newcomer->readAll().startsWith("HTTP/1.1 200"));
}

TEST_F(ConnectionLimitsTest, ANewcomerInsideABurstOfSlowHeadsIsServed)
{
    // Slow heads queued before and after a newcomer whose request is whole, far more than the slots
    // kept for awaited heads, all waiting for the server's thread at once.
    constexpr int places = 8;
    m_server->http().setMaxConnections(places);
    std::vector<int> slow;
    const auto slowHeads = [&](int count) {
        std::vector<int> opened;
        for (int i = 0; i < count; ++i)
            opened.push_back(startConnecting(
                qPrintable(QStringLiteral("127.0.3.%1").arg(slow.size() + opened.size() + 1)), port()));
        ASSERT_EQ(connectedWithin(opened, std::chrono::milliseconds(2000)), count);
        for (const int fd : opened)
            ::send(fd, "GET /health HTTP/1.1\r\nX-Slow: ", 30, MSG_NOSIGNAL);
        slow.insert(slow.end(), opened.begin(), opened.end());
    };
    slowHeads(40);
    const int newcomer = startConnecting("127.0.4.1", port());
    ASSERT_EQ(connectedWithin({newcomer}, std::chrono::milliseconds(2000)), 1);
    const QByteArray request = "GET /health HTTP/1.1\r\nHost: t\r\n\r\n";
    ::send(newcomer, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    slowHeads(40);

    QByteArray answer;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            char bytes[512];
            const ssize_t read = ::recv(newcomer, bytes, sizeof bytes, MSG_DONTWAIT);
            if (read > 0)
                answer.append(bytes, qsizetype(read));
            return read == 0 || answer.contains("\r\n\r\n");
        },
        5000));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << "the newcomer was closed unread";
    EXPECT_LE(m_server->http().connectionCount(), places);
    ::close(newcomer);
    for (const int fd : slow)
        ::close(fd);
}
