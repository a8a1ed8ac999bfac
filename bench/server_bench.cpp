// Load on mirovel-server over loopback: 32 keep-alive connections, each sending its next request
// when the previous answer is in. Bounded: at most 1,000 requests per connection and 10 s per run.
// Each connection speaks for a different member of the company, as a team's machines do: the server
// limits requests per user, so one user sending everything would measure refusals, not reads.
// The server stores in a SQLite file, or in PostgreSQL when MIROVEL_BENCH_DB names a database.

#include "engine/json.h"
#include "server/server.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace mirovel;

namespace {

constexpr int connections = 32;
constexpr int maxRequestsPerConnection = 1000;
constexpr auto maxRunTime = std::chrono::seconds(10);

/** One blocking keep-alive connection to 127.0.0.1. */
class Connection
{
public:
    explicit Connection(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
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

QByteArray request(const QByteArray &method, const QByteArray &target, const Json &body, const QString &token)
{
    const QByteArray payload = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    QByteArray bytes = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.isEmpty())
        bytes += "Authorization: Bearer " + token.toUtf8() + "\r\n";
    if (!payload.isEmpty())
        bytes += "Content-Type: application/json\r\nPrefer: return=representation\r\n";
    return bytes + "Content-Length: " + QByteArray::number(payload.size()) + "\r\n\r\n" + payload;
}

Json call(Connection &connection, const QByteArray &method, const QByteArray &target, const Json &body,
          const QString &token = {})
{
    const auto [status, answer] = connection.exchange(request(method, target, body, token));
    if (status >= 300)
        throw std::runtime_error("set-up failed: " + answer.toStdString());
    return Json::parse(answer.toStdString());
}

/** The server on its own thread, with a company of 50 quotes, its owner and a signed-in member per
 * connection. */
struct Fixture
{
    QTemporaryDir dir;
    QThread thread;
    QObject *context = nullptr;
    std::unique_ptr<server::Server> server;
    server::AccessLog log{[](const QByteArray &) {}};
    quint16 port = 0;
    std::vector<QString> tokens; // one per connection; the first is the owner's
    QString quoteId;

    Fixture()
    {
        server::ServerSettings settings;
        settings.service = backend::Settings::forTests();
        settings.service.autoconfirm = true;
        settings.service.dataDir = dir.path();
        settings.service.mailDropDir = dir.filePath(QStringLiteral("mail"));
        const QString database = qEnvironmentVariable("MIROVEL_BENCH_DB");
        settings.service.db = database.isEmpty()
                                  ? QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("bench.db"))
                                  : database;
        settings.workers = server::defaultWorkers();
        settings.port = 0;
        context = new QObject;
        context->moveToThread(&thread);
        thread.start();
        QMetaObject::invokeMethod(
            context,
            [&] {
                server = std::make_unique<server::Server>(settings, log);
                if (server->listen())
                    port = server->port();
            },
            Qt::BlockingQueuedConnection);
        if (port == 0)
            throw std::runtime_error("the server did not start");
        seed();
    }

    ~Fixture()
    {
        QMetaObject::invokeMethod(
            context, [&] { server.reset(); }, Qt::BlockingQueuedConnection);
        context->deleteLater();
        thread.quit();
        thread.wait();
    }

    void seed()
    {
        Connection connection(port);
        for (int c = 0; c < connections; ++c) {
            const std::string email = "bench" + std::to_string(c) + "@mirovel.test";
            const Json session = call(
                connection, "POST", "/auth/v1/signup",
                Json{{"email", email}, {"password", "password-123"}, {"data", {{"full_name", "Bench"}}}});
            tokens.push_back(QString::fromStdString(session["access_token"].get<std::string>()));
        }
        const QString &token = tokens.front();
        const Json company =
            call(connection, "POST", "/rest/v1/rpc/create_company",
                 Json{{"p_name", "Dritare"}, {"p_city", "Tiranë"}, {"p_phone", nullptr}}, token);
        const Json customers =
            call(connection, "POST", "/rest/v1/customers",
                 Json{{"company_id", company}, {"name", "Besa Hoxha"}, {"phone", "+355 69 000"}}, token);
        const Json customer = customers.is_array() ? customers[0]["id"] : customers["id"];
        for (int i = 0; i < 50; ++i) {
            const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
            call(connection, "POST", "/rest/v1/rpc/create_quote_with_id",
                 Json{{"p_id", id},
                      {"p_company", company},
                      {"p_customer", customer},
                      {"p_title", "Dritare " + std::to_string(i)}},
                 token);
            quoteId = QString::fromStdString(id);
        }
        for (int c = 1; c < connections; ++c)
            call(connection, "POST", "/rest/v1/rpc/invite_member",
                 Json{{"p_company", company},
                      {"p_email", "bench" + std::to_string(c) + "@mirovel.test"},
                      {"p_role", "sales"}},
                 token);
    }
};

std::unique_ptr<Fixture> s_fixture;

Fixture &fixture()
{
    if (!s_fixture) {
        s_fixture = std::make_unique<Fixture>();
        // The server's threads are stopped while the application still runs their queued calls.
        qAddPostRoutine([] { s_fixture.reset(); });
    }
    return *s_fixture;
}

/** Runs the load, each connection sending the request that `bytes` makes for its member's token, and
 *  reports requests per second and the 99th percentile of latency. */
void runLoad(benchmark::State &state, const std::function<QByteArray(const QString &token)> &bytes)
{
    std::vector<QByteArray> requests;
    for (const QString &token : fixture().tokens)
        requests.push_back(bytes(token));
    for (auto _ : state) {
        std::vector<std::vector<double>> latencies(connections);
        std::atomic<int> failures = 0;
        const auto start = std::chrono::steady_clock::now();
        const auto deadline = start + maxRunTime;
        std::vector<std::thread> clients;
        for (int c = 0; c < connections; ++c) {
            clients.emplace_back([&, c] {
                try {
                    Connection connection(fixture().port);
                    for (int i = 0;
                         i < maxRequestsPerConnection && std::chrono::steady_clock::now() < deadline; ++i) {
                        const auto sent = std::chrono::steady_clock::now();
                        const auto [status, body] = connection.exchange(requests[size_t(c)]);
                        latencies[size_t(c)].push_back(
                            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
                                .count());
                        if (status != 200 && failures++ == 0)
                            std::fprintf(stderr, "refused: %d %s\n", status, body.left(300).constData());
                    }
                } catch (const std::exception &) {
                    ++failures;
                }
            });
        }
        for (std::thread &client : clients)
            client.join();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::vector<double> all;
        for (const auto &one : latencies)
            all.insert(all.end(), one.begin(), one.end());
        std::sort(all.begin(), all.end());
        state.counters["requests"] = double(all.size());
        state.counters["requests_per_s"] = double(all.size()) / seconds;
        state.counters["p99_ms"] =
            all.empty() ? 0 : all[std::min(all.size() - 1, size_t(double(all.size()) * 0.99))];
        state.counters["failures"] = failures.load();
    }
}

void BM_ReadFiftyQuotesWithCustomers(benchmark::State &state)
{
    runLoad(state, [](const QString &token) {
        return request("GET",
                       "/rest/v1/quotes?select=*,customers(*)&order=created_at.desc.nullslast&limit=50",
                       Json(), token);
    });
}
BENCHMARK(BM_ReadFiftyQuotesWithCustomers)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecalcQuote(benchmark::State &state)
{
    const QString quoteId = fixture().quoteId;
    runLoad(state, [&](const QString &token) {
        return request("POST", "/rest/v1/rpc/recalc_quote", Json{{"p_quote", quoteId.toStdString()}}, token);
    });
}
BENCHMARK(BM_RecalcQuote)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
