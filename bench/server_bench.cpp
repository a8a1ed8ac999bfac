// Load on mirovel-server over loopback: 32 keep-alive connections, each sending its next request
// when the previous answer is in. Bounded: at most 1,000 requests per connection and 10 s per run.
// The Attack runs send hostile requests on several threads for 8 s while a second company reads and
// writes from another loopback address, and report that company's worst answer time.
// Each connection speaks for a different member of the company, as a team's machines do: the server
// limits requests per user, so one user sending everything would measure refusals, not reads.
// Two companies are read: one of 50 quotes and one of 5,000, each with its own 32 members, so the
// cost of a company's size shows. Every member signs up from a loopback address of its own, as the
// service limits sign-ups and sign-ins per address.
// The server stores in a SQLite file, or in PostgreSQL when MIROVEL_BENCH_DB names a database.
// MIROVEL_BENCH_FILTER=small runs only what the pgbench comparison (read_vs_pgbench) needs.

#include "backend/store.h"
#include "engine/json.h"
#include "http_company.h"
#include "http_connection.h"
#include "http_load.h"
#include "run_scope.h"
#include "server/server.h"

#include <QCoreApplication>
#include <QFile>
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
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace mirovel;
using bench::call;
using bench::Connection;
using bench::request;

namespace {

constexpr int connections = 32;
constexpr int maxRequestsPerConnection = 1000;
constexpr auto maxRunTime = std::chrono::seconds(10);

/** The loopback address member `n` speaks from: 127.0.1.1, 127.0.1.2, … */
quint32 memberAddress(int n)
{
    return (127u << 24) | (1u << 8) | quint32(n + 1);
}

/** One company with its quotes and 32 members, each with a token of its own (one per connection). */
struct Company : bench::HttpCompany
{
    QString quoteId{};
};

/** The server on its own thread with two companies: 50 quotes and 5,000. */
struct Fixture
{
    QTemporaryDir dir;
    QThread thread;
    QObject *context = nullptr;
    std::unique_ptr<server::Server> server;
    server::AccessLog log{[](const QByteArray &) {}};
    quint16 port = 0;
    Company small;
    Company large;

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
        const bool onlySmall = qEnvironmentVariable("MIROVEL_BENCH_FILTER") == QLatin1String("small");
        small = seed("small", 50, 0);
        if (!onlySmall)
            large = seed("large", 5000, connections);
        // As a database that has held its rows for a while: without the planner's figures a page of
        // the large company is planned as one of a small one, every quote read and sorted.
        backend::Store::open(settings.service.db)->exec(QStringLiteral("ANALYZE"));
        std::printf("companies: small %s large %s\n", qPrintable(small.id), qPrintable(large.id));
        std::fflush(stdout);
    }

    ~Fixture()
    {
        QMetaObject::invokeMethod(
            context, [&] { server.reset(); }, Qt::BlockingQueuedConnection);
        context->deleteLater();
        thread.quit();
        thread.wait();
    }

    /** A company of `quotes` quotes whose members sign up from addresses firstMember, firstMember + 1, … */
    Company seed(const std::string &name, int quotes, int firstMember)
    {
        Company result{bench::seedCompany(port, {name, connections, quotes, 1, memberAddress(firstMember)})};
        Connection connection(port, memberAddress(firstMember));
        const Json last = call(connection, "GET",
                               "/rest/v1/quotes?select=id&company_id=eq." + result.id.toUtf8() + "&limit=1",
                               Json(), result.tokens.front());
        result.quoteId = QString::fromStdString(last.at(0).at("id").get<std::string>());
        return result;
    }
};

/** The server of the run: its threads are stopped while the application still runs their queued calls. */
Fixture &fixture()
{
    return bench::RunScope::once<Fixture>();
}

/** CPU time of every thread of the process so far. */
double processCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/** Runs the load, each connection sending the request that `bytes` makes for its member's token, and
 *  reports requests per second and the 99th percentile of latency. */
void runLoad(benchmark::State &state, const std::vector<QString> &tokens,
             const std::function<QByteArray(const QString &token)> &bytes)
{
    std::vector<QByteArray> requests;
    for (const QString &token : tokens)
        requests.push_back(bytes(token));
    for (auto _ : state) {
        std::atomic<int> failures = 0;
        const double cpuBefore = processCpuSeconds();
        bench::LoadClient client;
        client.connections = connections;
        client.time = maxRunTime;
        client.maxPerConnection = maxRequestsPerConnection;
        client.port = [](int) { return fixture().port; };
        client.request = [&](int c, int) -> const QByteArray & { return requests[size_t(c)]; };
        client.answered = [&](int status, const QByteArray &body) {
            if (status != 200 && failures++ == 0)
                std::fprintf(stderr, "refused: %d %s\n", status, body.left(300).constData());
        };
        client.ended = [&](const std::exception &) { ++failures; };
        const bench::LoadTimes run = bench::runLoad(client);
        const double count = double(run.latencies.size());
        state.counters["requests"] = count;
        state.counters["requests_per_s"] = count / run.seconds;
        state.counters["p99_ms"] = run.p99();
        state.counters["failures"] = failures.load();
        // The process's CPU per request (server and these clients; a PostgreSQL server's own
        // time not included): unlike the rate, it hardly changes with the machine's load.
        state.counters["cpu_ms_per_request"] =
            run.latencies.empty() ? 0 : (processCpuSeconds() - cpuBefore) * 1000.0 / count;
    }
}

/** A page of 50 quotes with their customers, newest first, as the app's quote list reads it. */
void readPage(benchmark::State &state, const Company &company)
{
    const QByteArray target = company.pageTarget();
    runLoad(state, company.tokens,
            [&](const QString &token) { return request("GET", target, Json(), token); });
}

void BM_ReadFiftyQuotesWithCustomers(benchmark::State &state)
{
    readPage(state, fixture().small);
}
BENCHMARK(BM_ReadFiftyQuotesWithCustomers)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadFiftyOfFiveThousandQuotes(benchmark::State &state)
{
    if (fixture().large.id.isEmpty()) {
        state.SkipWithError("only the small company was seeded");
        return;
    }
    readPage(state, fixture().large);
}
BENCHMARK(BM_ReadFiftyOfFiveThousandQuotes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecalcQuote(benchmark::State &state)
{
    const QString quoteId = fixture().small.quoteId;
    runLoad(state, fixture().small.tokens, [&](const QString &token) {
        return request("POST", "/rest/v1/rpc/recalc_quote", Json{{"p_quote", quoteId.toStdString()}}, token);
    });
}
BENCHMARK(BM_RecalcQuote)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

/** The process's peak resident memory in MiB since the last reset. */
double peakResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

/** Starts peak resident memory afresh from what the process holds now. */
void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void BM_SignInBurst(benchmark::State &state)
{
    // Every member of a company signs in at the same moment, each from its own address; the
    // server's peak memory (it runs in this process) is what the password hashes take at once.
    Fixture &f = fixture();
    const int members = connections;
    for (auto _ : state) {
        resetPeakResident();
        const double before = peakResidentMiB();
        std::atomic<int> failures = 0;
        std::vector<std::thread> clients;
        const auto start = std::chrono::steady_clock::now();
        for (int c = 0; c < members; ++c) {
            clients.emplace_back([&, c] {
                try {
                    Connection connection(f.port, memberAddress(c));
                    const Json body{{"email", "small" + std::to_string(c) + "@mirovel.test"},
                                    {"password", "password-123"}};
                    const auto [status, answer] =
                        connection.exchange(request("POST", "/auth/v1/token?grant_type=password", body, {}));
                    if (status != 200 && failures++ == 0)
                        std::fprintf(stderr, "refused: %d %s\n", status, answer.left(300).constData());
                } catch (const std::exception &) {
                    ++failures;
                }
            });
        }
        for (std::thread &client : clients)
            client.join();
        state.counters["seconds"] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["rss_before_mib"] = before;
        state.counters["peak_rss_mib"] = peakResidentMiB();
        state.counters["failures"] = failures.load();
    }
}
BENCHMARK(BM_SignInBurst)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

/** A second company, the one under attack's neighbour: its owner reads and writes while the first
 *  company's members attack the server. */
struct Neighbour
{
    QString token;
    std::string customerId;
};

const Neighbour &neighbour()
{
    static const Neighbour made = [] {
        Neighbour n;
        Connection connection(fixture().port);
        const Json session = call(connection, "POST", "/auth/v1/signup",
                                  Json{{"email", "neighbour@mirovel.test"},
                                       {"password", "password-123"},
                                       {"data", {{"full_name", "Neighbour"}}}});
        n.token = QString::fromStdString(session["access_token"].get<std::string>());
        const Json company =
            call(connection, "POST", "/rest/v1/rpc/create_company",
                 Json{{"p_name", "Fqinj"}, {"p_city", "Durrës"}, {"p_phone", nullptr}}, n.token);
        const Json customers = call(connection, "POST", "/rest/v1/customers",
                                    Json{{"company_id", company}, {"name", "Arta"}}, n.token);
        n.customerId = customers[0]["id"].get<std::string>();
        return n;
    }();
    return made;
}

/** Median, 99th percentile and worst of answer times in ms, as counters named `prefix`_median_ms, … */
void reportTimes(benchmark::State &state, const std::string &prefix, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const auto at = [&](std::size_t index) {
        return times.empty() ? 0.0 : times[std::min(times.size() - 1, index)];
    };
    state.counters[prefix + "_median_ms"] = at(times.size() / 2);
    state.counters[prefix + "_p99_ms"] = at(times.size() * 99 / 100);
    state.counters[prefix + "_worst_ms"] = at(times.size());
}

/** The neighbour's answer times in ms, of reads and of writes apart (on a SQLite file only writes may
 *  wait for a long write), and its failures. */
struct NeighbourTimes
{
    std::vector<double> reads;
    std::vector<double> writes;
    int failures = 0;
};

/** The neighbour company reads its customers and changes one, one request after another from another
 *  client address, for `duration`; on a new connection for every request when `freshConnections`. */
NeighbourTimes neighbourWorks(std::chrono::seconds duration, bool freshConnections = false)
{
    const Neighbour &other = neighbour();
    const QByteArray read = request("GET", "/rest/v1/customers?select=id,name&limit=10", Json(), other.token);
    const QByteArray write =
        request("PATCH", QByteArray("/rest/v1/customers?id=eq.") + other.customerId.c_str(),
                Json{{"city", "Durrës"}}, other.token);
    NeighbourTimes times;
    try {
        auto connection = std::make_unique<Connection>(fixture().port, 0x7F000002u); // 127.0.0.2
        const auto end = std::chrono::steady_clock::now() + duration;
        for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
            const auto sent = std::chrono::steady_clock::now();
            // A newcomer each time, where the attack is on the server's connections.
            if (freshConnections && i > 0)
                connection = std::make_unique<Connection>(fixture().port, 0x7F000002u);
            const auto [status, body] = connection->exchange(i % 2 == 0 ? read : write);
            (i % 2 == 0 ? times.reads : times.writes)
                .push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
                               .count());
            if (status >= 300 && times.failures++ == 0)
                std::fprintf(stderr, "neighbour refused: %d %s\n", status, body.left(300).constData());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    } catch (const std::exception &error) {
        ++times.failures;
        std::fprintf(stderr, "neighbour's connection failed: %s\n", error.what());
    }
    return times;
}

/** Runs `attack` on `attackers` threads (each until told to stop) while the neighbour works for 8 s.
 *  Reports the neighbour's answer times (median, 99th percentile and worst) of reads and of writes
 *  apart, and its failures. */
void runUnderAttack(benchmark::State &state, int attackers,
                    const std::function<void(const std::atomic<bool> &stop)> &attack,
                    bool freshConnections = false)
{
    // The server and the neighbour's company are set up before any attack begins.
    neighbour();
    for (auto _ : state) {
        std::atomic<bool> stop = false;
        std::vector<std::thread> threads;
        for (int a = 0; a < attackers; ++a)
            threads.emplace_back([&] { attack(stop); });
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the attack under way
        const NeighbourTimes times = neighbourWorks(std::chrono::seconds(8), freshConnections);
        stop = true;
        for (std::thread &thread : threads)
            thread.join();
        state.counters["neighbour_requests"] = double(times.reads.size() + times.writes.size());
        reportTimes(state, "neighbour_read", times.reads);
        reportTimes(state, "neighbour_write", times.writes);
        state.counters["neighbour_failures"] = times.failures;
    }
}

/** Sends the request again and again on fresh connections when the server closes them, until stopped. */
void repeat(const std::atomic<bool> &stop, const std::function<QByteArray()> &bytes)
{
    while (!stop) {
        try {
            Connection connection(fixture().port);
            while (!stop)
                connection.exchange(bytes());
        } catch (const std::exception &) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

void BM_AttackDeepJson(benchmark::State &state)
{
    // Sign-ups whose data is nested 100,000 deep (about 600 KB each).
    const QByteArray deep = QByteArray(R"({"a":)").repeated(100000) + "1" + QByteArray("}").repeated(100000);
    const QByteArray body = R"({"email":"deep@mirovel.test","password":"password-123","data":)" + deep + "}";
    const QByteArray bytes = "POST /auth/v1/signup HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\n\r\n" + body;
    runUnderAttack(state, 4, [&](const std::atomic<bool> &stop) { repeat(stop, [&] { return bytes; }); });
}
BENCHMARK(BM_AttackDeepJson)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AttackLargestOrders(benchmark::State &state)
{
    // Quotes of one position at the largest quantity, each turned into an order of 10,000 units.
    const QString token = fixture().small.tokens.front();
    Connection setUp(fixture().port);
    const Json membership =
        call(setUp, "GET", "/rest/v1/memberships?select=company_id&limit=1", Json(), token);
    const std::string company = membership[0]["company_id"];
    runUnderAttack(state, 2, [&](const std::atomic<bool> &stop) {
        try {
            Connection connection(fixture().port);
            while (!stop) {
                const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
                call(connection, "POST", "/rest/v1/rpc/create_quote_with_id",
                     Json{{"p_id", id}, {"p_company", company}, {"p_customer", nullptr}, {"p_title", "Big"}},
                     token);
                call(connection, "POST", "/rest/v1/quote_items",
                     Json{{"quote_id", id},
                          {"kind", "window"},
                          {"position", "P1"},
                          {"qty", 10000},
                          {"design", Json::object()}},
                     token);
                call(connection, "PATCH", QByteArray("/rest/v1/quotes?id=eq.") + id.c_str(),
                     Json{{"status", "sent"}}, token);
                connection.exchange(
                    request("POST", "/rest/v1/rpc/quote_to_order", Json{{"p_quote", id}}, token));
            }
        } catch (const std::exception &error) {
            std::fprintf(stderr, "attack stopped: %s\n", error.what());
        }
    });
}
BENCHMARK(BM_AttackLargestOrders)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AttackLongPatterns(benchmark::State &state)
{
    // 300 customers with notes at their 20,000-character bound, searched with 200-character patterns
    // that nearly match everywhere.
    const QString token = fixture().small.tokens.front();
    Connection setUp(fixture().port);
    const Json membership =
        call(setUp, "GET", "/rest/v1/memberships?select=company_id&limit=1", Json(), token);
    Json rows = Json::array();
    for (int i = 0; i < 300; ++i)
        rows.push_back(Json{{"company_id", membership[0]["company_id"]},
                            {"name", "Long " + std::to_string(i)},
                            {"notes", std::string(20000, 'a')}});
    call(setUp, "POST", "/rest/v1/customers", rows, token);
    QByteArray pattern = "%25";
    for (int i = 0; i < 99; ++i)
        pattern += "a%25";
    pattern += "b";
    const QByteArray bytes = request(
        "GET", "/rest/v1/customers?select=id&or=(name.ilike." + pattern + ",notes.ilike." + pattern + ")",
        Json(), token);
    runUnderAttack(state, 8, [&](const std::atomic<bool> &stop) { repeat(stop, [&] { return bytes; }); });
}
BENCHMARK(BM_AttackLongPatterns)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AttackSlowClients(benchmark::State &state)
{
    // 300 connections from one address, each sending a request head one byte a second.
    runUnderAttack(state, 1, [&](const std::atomic<bool> &stop) {
        std::vector<std::unique_ptr<Connection>> held;
        for (int i = 0; i < 300 && !stop; ++i) {
            try {
                held.push_back(std::make_unique<Connection>(fixture().port));
                held.back()->send("GET /health HTTP/1.1\r\n");
            } catch (const std::exception &) {
            }
        }
        while (!stop) {
            for (auto &connection : held)
                connection->send("X");
            for (int i = 0; i < 10 && !stop; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
}
BENCHMARK(BM_AttackSlowClients)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

/** A company of its own for an attack, its owner signed up from `address`. */
struct Attacker
{
    QString token;
    std::string companyId;
};

Attacker attackerCompany(const std::string &name, quint32 address)
{
    Connection connection(fixture().port, address);
    const Json session = call(connection, "POST", "/auth/v1/signup",
                              Json{{"email", name + "@attack.test"}, {"password", "password-123"}});
    Attacker attacker;
    attacker.token = QString::fromStdString(session["access_token"].get<std::string>());
    attacker.companyId =
        call(connection, "POST", "/rest/v1/rpc/create_company",
             Json{{"p_name", "Attack " + name}, {"p_city", "Fier"}, {"p_phone", nullptr}}, attacker.token)
            .get<std::string>();
    return attacker;
}

/** Answers of an attack by status, printed when it ends. */
struct Tally
{
    std::mutex lock;
    std::map<int, int> statuses;

    void add(int status)
    {
        const std::lock_guard guard(lock);
        ++statuses[status];
    }
    void print(const char *what)
    {
        std::string line;
        for (const auto &[status, count] : statuses)
            line += " " + std::to_string(count) + " x " + std::to_string(status);
        std::fprintf(stderr, "attack answers (%s):%s\n", what, line.c_str());
    }
};

/** Sends `perConnection` requests on each of `connections` connections from `address` before reading
 *  any answer, then reads them all. */
void burst(quint32 address, int connections, int perConnection, const std::function<QByteArray(int)> &bytes,
           Tally &tally)
{
    std::vector<std::unique_ptr<Connection>> open;
    for (int c = 0; c < connections; ++c) {
        open.push_back(std::make_unique<Connection>(fixture().port, address));
        for (int i = 0; i < perConnection; ++i)
            open.back()->send(bytes(c * perConnection + i));
    }
    for (auto &connection : open) {
        for (int i = 0; i < perConnection; ++i) {
            try {
                tally.add(connection->receive().first);
            } catch (const std::exception &) {
                tally.add(0);
                break;
            }
        }
    }
}

/** Requests sent again and again from `attackers` threads while the neighbour works, each thread on a
 *  connection of its own sending the request that `bytesOf` makes for its number; their answers are
 *  tallied. */
void repeatUnderAttack(benchmark::State &state, int attackers,
                       const std::function<QByteArray(int attacker)> &bytesOf, const char *what)
{
    Tally tally;
    std::atomic<int> next = 0;
    runUnderAttack(state, attackers, [&](const std::atomic<bool> &stop) {
        const QByteArray bytes = bytesOf(next++);
        try {
            Connection connection(fixture().port);
            while (!stop)
                tally.add(connection.exchange(bytes).first);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "attack stopped: %s\n", error.what());
        }
    });
    tally.print(what);
}

void BM_AttackSignUpFlood(benchmark::State &state)
{
    // 60 sign-ups sent at once from one address, as many as its auth limit lets through.
    Tally tally;
    runUnderAttack(state, 1, [&](const std::atomic<bool> &) {
        burst(
            0x7F000401u, 10, 6,
            [](int i) {
                return request("POST", "/auth/v1/signup",
                               Json{{"email", "flood" + std::to_string(i) + "@attack.test"},
                                    {"password", "password-123"}},
                               {});
            },
            tally);
    });
    tally.print("sign-ups");
}
BENCHMARK(BM_AttackSignUpFlood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AttackSignInFlood(benchmark::State &state)
{
    // 480 sign-ins with the right password sent at once from 8 addresses, 60 each (their auth limit).
    Tally tally;
    std::atomic<int> next = 0;
    runUnderAttack(state, 8, [&](const std::atomic<bool> &) {
        const int a = next++;
        burst(
            0x7F000301u + quint32(a), 6, 10,
            [](int i) {
                return request("POST", "/auth/v1/token?grant_type=password",
                               Json{{"email", "small" + std::to_string(i % connections) + "@mirovel.test"},
                                    {"password", "password-123"}},
                               {});
            },
            tally);
    });
    tally.print("sign-ins");
}
BENCHMARK(BM_AttackSignInFlood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

/** `count` customers of the attacker's company with notes of `noteLength` characters, written
 *  `perRequest` at a time. */
void addNotedCustomers(Connection &connection, const Attacker &attacker, int count, int noteLength,
                       int perRequest)
{
    for (int first = 0; first < count; first += perRequest) {
        Json rows = Json::array();
        for (int i = first; i < std::min(count, first + perRequest); ++i)
            rows.push_back(Json{{"company_id", attacker.companyId},
                                {"name", "Noted " + std::to_string(i)},
                                {"notes", std::string(size_t(noteLength), 'a')}});
        call(connection, "POST", "/rest/v1/customers", rows, attacker.token);
    }
}

/** A read of customers with the widest filter taken: 20 terms of 200 characters, each scanning every
 *  note to its end (4 words of state per character). */
QByteArray widestSearch(const QString &token)
{
    QByteArray terms;
    for (int t = 0; t < 20; ++t)
        terms += (t ? "," : "") + QByteArray("notes.ilike.%25") + QByteArray(197, 'a') +
                 QByteArray::number(t % 10) + "%25";
    return request("GET", "/rest/v1/customers?select=id&or=(" + terms + ")", Json(), token);
}

void BM_AttackWideFilters(benchmark::State &state)
{
    // 3,000 customers with notes of 2,000 characters, searched by one member with the widest filter
    // taken from 8 threads.
    const Attacker attacker = attackerCompany("wide", 0x7F000501u);
    Connection setUp(fixture().port, 0x7F000501u);
    addNotedCustomers(setUp, attacker, 3000, 2000, 1000);
    const QByteArray search = widestSearch(attacker.token);
    repeatUnderAttack(
        state, 8, [&](int) { return search; }, "wide filters");
}
BENCHMARK(BM_AttackWideFilters)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

/** A sent quote of `positions` positions of 10,000 each (written in one request); its id. */
std::string largeQuote(Connection &connection, const Attacker &attacker, int positions)
{
    const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    call(connection, "POST", "/rest/v1/rpc/create_quote_with_id",
         Json{{"p_id", id}, {"p_company", attacker.companyId}, {"p_customer", nullptr}, {"p_title", "Big"}},
         attacker.token);
    Json items = Json::array();
    for (int p = 0; p < positions; ++p)
        items.push_back(Json{{"quote_id", id},
                             {"kind", "window"},
                             {"position", "P" + std::to_string(p + 1)},
                             {"sort", p},
                             {"qty", 10000},
                             {"design", Json::object()}});
    call(connection, "POST", "/rest/v1/quote_items", items, attacker.token);
    call(connection, "PATCH", QByteArray("/rest/v1/quotes?id=eq.") + id.c_str(), Json{{"status", "sent"}},
         attacker.token);
    return id;
}

void BM_AttackHugeOrders(benchmark::State &state)
{
    // Orders of 60 positions of 10,000 units (refused) and of 2 (20,000 units, the most one order
    // makes), back to back from 2 threads.
    const Attacker attacker = attackerCompany("orders", 0x7F000502u);
    Tally tally;
    runUnderAttack(state, 2, [&](const std::atomic<bool> &stop) {
        try {
            Connection connection(fixture().port);
            for (int round = 0; !stop; ++round) {
                const std::string id = largeQuote(connection, attacker, round % 2 == 0 ? 60 : 2);
                tally.add(connection
                              .exchange(request("POST", "/rest/v1/rpc/quote_to_order", Json{{"p_quote", id}},
                                                attacker.token))
                              .first);
            }
        } catch (const std::exception &error) {
            std::fprintf(stderr, "attack stopped: %s\n", error.what());
        }
    });
    tally.print("orders");
}
BENCHMARK(BM_AttackHugeOrders)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AttackSlowHeadsFromManyAddresses(benchmark::State &state)
{
    // 33 addresses, 64 connections each (more than the server's 2,048 slots), every one sending its
    // head a byte a second and coming back when closed; the neighbour opens a new connection for
    // every request.
    std::atomic<int> reopened = 0;
    runUnderAttack(
        state, 1,
        [&](const std::atomic<bool> &stop) {
            std::vector<std::pair<quint32, std::unique_ptr<Connection>>> held;
            const auto open = [&](quint32 address) {
                try {
                    auto connection = std::make_unique<Connection>(fixture().port, address);
                    connection->send("GET /health HTTP/1.1\r\nX-Slow: ");
                    return connection;
                } catch (const std::exception &) {
                    return std::unique_ptr<Connection>();
                }
            };
            for (int a = 0; a < 33 && !stop; ++a)
                for (int c = 0; c < 64; ++c)
                    held.emplace_back(0x7F000601u + quint32(a), open(0x7F000601u + quint32(a)));
            while (!stop) {
                for (auto &[address, connection] : held) {
                    if (!connection || !connection->send("s")) {
                        connection = open(address);
                        ++reopened;
                    }
                }
                for (int i = 0; i < 10 && !stop; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        },
        true);
    std::fprintf(stderr, "attack answers (slow heads): %d connections reopened\n", reopened.load());
}
BENCHMARK(BM_AttackSlowHeadsFromManyAddresses)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AttackWideSearchByEightMembers(benchmark::State &state)
{
    // Eight members of one company, each with two of the widest searches taken at a time, over 3,000
    // customers with notes at their 20,000-character bound. The neighbour's times on the quiet server
    // come first, in the same run.
    const quint32 ownerAddress = 0x7F000506u;
    const Attacker owner = attackerCompany("search", ownerAddress);
    std::vector<QString> members{owner.token};
    Connection setUp(fixture().port, ownerAddress);
    for (int m = 1; m < 8; ++m) {
        Connection connection(fixture().port, ownerAddress + quint32(m));
        const std::string email = "search" + std::to_string(m) + "@attack.test";
        const Json session =
            call(connection, "POST", "/auth/v1/signup", Json{{"email", email}, {"password", "password-123"}});
        members.push_back(QString::fromStdString(session["access_token"].get<std::string>()));
        call(setUp, "POST", "/rest/v1/rpc/invite_member",
             Json{{"p_company", owner.companyId}, {"p_email", email}, {"p_role", "sales"}}, owner.token);
    }
    // 10 MB a request, within the body's limit.
    addNotedCustomers(setUp, owner, 3000, 20000, 500);

    // The store settles after the writes (SQLite copies its log back into the file), then the neighbour
    // works as long as it will under attack.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const NeighbourTimes quiet = neighbourWorks(std::chrono::seconds(8));
    reportTimes(state, "quiet_read", quiet.reads);
    reportTimes(state, "quiet_write", quiet.writes);
    repeatUnderAttack(
        state, 16, [&](int attacker) { return widestSearch(members[size_t(attacker % 8)]); },
        "wide searches");
}
BENCHMARK(BM_AttackWideSearchByEightMembers)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

/** An import of `count` articles with codes A0 … as the catalogue page sends it. */
QByteArray articleImport(const Attacker &attacker, int count)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back(Json{{"code", "A" + std::to_string(i)},
                            {"name", "Article " + std::to_string(i)},
                            {"kind", "profile"},
                            {"unit", "m"},
                            {"price", 12.5},
                            {"cost", 7.25}});
    return request("POST", "/rest/v1/rpc/import_articles",
                   Json{{"p_company", attacker.companyId}, {"p_rows", rows}}, attacker.token);
}

void BM_AttackArticleImports(benchmark::State &state)
{
    // Imports of 50,000 articles back to back (the first inserts them, the others update them).
    const Attacker attacker = attackerCompany("imports", 0x7F000503u);
    const QByteArray bytes = articleImport(attacker, 50000);
    repeatUnderAttack(
        state, 1, [&](int) { return bytes; }, "imports");
}
BENCHMARK(BM_AttackArticleImports)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportFiftyThousandArticles(benchmark::State &state)
{
    // One import of 50,000 new articles, then the same again (every code known): seconds of each.
    const Attacker owner = attackerCompany("catalogue", 0x7F000504u);
    const QByteArray bytes = articleImport(owner, 50000);
    for (auto _ : state) {
        Connection connection(fixture().port);
        for (const char *counter : {"new_s", "known_s"}) {
            const auto start = std::chrono::steady_clock::now();
            const auto [status, body] = connection.exchange(bytes);
            state.counters[counter] =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (status != 200)
                state.SkipWithError(("import refused: " + body.left(300).toStdString()).c_str());
        }
    }
}
BENCHMARK(BM_ImportFiftyThousandArticles)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OrderOfTwentyThousandUnits(benchmark::State &state)
{
    // quote_to_order of the largest order: 2 positions of 10,000 units.
    const Attacker owner = attackerCompany("order", 0x7F000505u);
    for (auto _ : state) {
        state.PauseTiming();
        Connection connection(fixture().port);
        const std::string id = largeQuote(connection, owner, 2);
        state.ResumeTiming();
        const auto [status, body] = connection.exchange(
            request("POST", "/rest/v1/rpc/quote_to_order", Json{{"p_quote", id}}, owner.token));
        if (status != 200)
            state.SkipWithError(("order refused: " + body.left(300).toStdString()).c_str());
    }
}
BENCHMARK(BM_OrderOfTwentyThousandUnits)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
