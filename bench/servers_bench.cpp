// Reads spread over 1, 2 and 3 mirovel-server processes on one private PostgreSQL server: a team that
// outgrows one server starts more on the same database, which must then read more, not less.
//
//   servers_bench [--pg-cores=0-3] [--server-cores=4/5/6] [--load-cores=7] [--servers=1,2,3]
//                 [--rounds=3] [--seconds=10] [--workers=N] [Google Benchmark's flags]
//
// PostgreSQL (the tests' private cluster) runs on --pg-cores, server i on the i-th of the '/'-separated
// --server-cores sets (taken in turn when there are fewer sets than servers), and the load on
// --load-cores; a set is taskset's list ("0-1", "2,5"). Two companies, of 50 and of 5,000 quotes, with
// 48 members each, are written once through a server; then each benchmark starts its servers and reads
// the company's page of 50 quotes with their customers, newest first, on 32 keep-alive connections
// spread over the servers (connection c on server c mod N, each request as the next of the company's
// members), every answer compared byte for byte with the page read when the set-up ended. Each round
// reports reads per second, the 99th percentile of answer times, the processor time per read of
// PostgreSQL (the postmaster and all its processes) and of the servers (from /proc), and the answers
// that were not 200 or not the page; beside them, the page's statement planned and run in a session of
// its own right after the round, planned for its values (pg_statement_ms) and on the plan PostgreSQL
// keeps for it, as the server runs it (pg_kept_statement_ms), and PostgreSQL's time per read over each.
// After each round of one server, pgbench runs the page's statement as long as the round, closed loop
// and prepared (-M prepared), with as many clients as the server held connections, under the settings
// the server reads with, on the load's cores: PostgreSQL's processor time per statement there
// (pgbench_pg_cpu_ms) is what a read would cost it with nothing around the page's statement, and
// pg_per_pgbench is PostgreSQL's time per read over it (the median of the rounds is printed with them).

#include "../tests/support/postgres_cluster.h"
#include "backend/settings.h"
#include "backend/store.h"
#include "engine/json.h"
#include "http_company.h"
#include "http_connection.h"
#include "http_load.h"
#include "run_scope.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

using namespace mirovel;
using bench::Connection;
using bench::request;

namespace {

constexpr int connections = 32;
constexpr int members = 48;
constexpr int pageSize = 50;

/** What the command line asks for. */
struct Options
{
    QString pgCores;
    QStringList serverCores;
    QString loadCores;
    QList<int> servers{1, 2, 3};
    int rounds = 3;
    int seconds = 10;
    QString workers; // the servers' service threads; their own default when empty
};

Options &options()
{
    static Options given;
    return given;
}

/** Takes this program's own flags out of argv, leaving Google Benchmark's. */
void takeOptions(int &argc, char **argv)
{
    Options &o = options();
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QString value = arg.section(QLatin1Char('='), 1);
        if (arg.startsWith(QLatin1String("--pg-cores=")))
            o.pgCores = value;
        else if (arg.startsWith(QLatin1String("--server-cores=")))
            o.serverCores = value.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        else if (arg.startsWith(QLatin1String("--load-cores=")))
            o.loadCores = value;
        else if (arg.startsWith(QLatin1String("--servers="))) {
            o.servers.clear();
            for (const QString &n : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                o.servers.append(std::max(1, n.toInt()));
        } else if (arg.startsWith(QLatin1String("--rounds=")))
            o.rounds = std::max(1, value.toInt());
        else if (arg.startsWith(QLatin1String("--seconds=")))
            o.seconds = std::max(1, value.toInt());
        else if (arg.startsWith(QLatin1String("--workers=")))
            o.workers = value;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
}

/** How many cores the calling thread may run on. */
int pinnedCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&set));
}

/** Pins the calling thread (and what it starts from here on) to the cores of a list such as "0-3,6";
 *  an empty list leaves it as it is. */
void pinTo(const QString &cores)
{
    if (cores.isEmpty())
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const QString &part : cores.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int first = part.section(QLatin1Char('-'), 0, 0).toInt();
        const int last = part.contains(QLatin1Char('-')) ? part.section(QLatin1Char('-'), 1).toInt() : first;
        for (int core = first; core <= last; ++core)
            CPU_SET(core, &set);
    }
    if (::sched_setaffinity(0, sizeof set, &set) != 0)
        throw std::runtime_error("cannot pin to cores " + cores.toStdString());
}

/** The fields of /proc/<pid>/stat after the program's name: [0] state, [1] parent, [11] user time,
 *  [12] system time (clock ticks). Empty when the process is gone. */
QList<QByteArray> statFields(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ');
}

/** Processor time of a process's own threads so far, in seconds. */
double processSeconds(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

/** Processor time of a process, of its children that ended (once it has waited for them) and of
 *  those that run now, in seconds: a pgbench client's backend ends with it. */
double familySeconds(qint64 parent)
{
    const QList<QByteArray> own = statFields(parent);
    double seconds = processSeconds(parent);
    if (own.size() >= 15)
        seconds += double(own[13].toLongLong() + own[14].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
    const QString proc = QStringLiteral("/proc");
    for (const QString &entry : QDir(proc).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() >= 13 && fields[1].toLongLong() == parent)
            seconds +=
                double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
    }
    return seconds;
}

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

/** The loopback address member `n` signs up from (the service limits sign-ups per address). */
quint32 memberAddress(int n)
{
    return (127u << 24) | (2u << 8) | quint32(n + 1);
}

/** One mirovel-server process pinned to its cores. */
class ServerProcess
{
public:
    ServerProcess(const QString &database, const QString &cores, const QString &folder)
    {
        m_port = freeLoopbackPort();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MIROVEL_DB"), database);
        environment.insert(QStringLiteral("MIROVEL_LISTEN"), QStringLiteral("127.0.0.1:%1").arg(m_port));
        environment.insert(QStringLiteral("MIROVEL_AUTOCONFIRM"), QStringLiteral("true"));
        environment.insert(QStringLiteral("MIROVEL_DATA_DIR"), folder);
        // Three servers read more pages a second than the 48 members may ask for in a minute; the
        // limit's counts are still kept, as they are for every request.
        environment.insert(QStringLiteral("MIROVEL_USER_REQUESTS_PER_MINUTE"), QStringLiteral("1000000"));
        if (!options().workers.isEmpty())
            environment.insert(QStringLiteral("MIROVEL_WORKERS"), options().workers);
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(folder);
        // One line of access log per request: kept out of the measurement.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(folder + QStringLiteral("/server-%1.log").arg(m_port));
        const QString server = QCoreApplication::applicationDirPath() + QStringLiteral("/mirovel-server");
        if (cores.isEmpty())
            m_process.start(server, {});
        else
            m_process.start(QStringLiteral("taskset"), {QStringLiteral("-c"), cores, server});
        if (!m_process.waitForStarted(10000))
            throw std::runtime_error("mirovel-server did not start");
        // taskset runs the server in its own process.
        for (int waited = 0; waited < 60000; waited += 50) {
            try {
                Connection probe(m_port);
                if (probe.exchange(request("GET", "/health", Json(), {})).first == 200)
                    return;
            } catch (const std::exception &) {
            }
            if (m_process.state() == QProcess::NotRunning)
                break;
            QThread::msleep(50);
        }
        throw std::runtime_error("mirovel-server did not answer; see " + folder.toStdString());
    }

    ~ServerProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

/** A company with its members' tokens and the page every read must answer. */
struct Company : bench::HttpCompany
{
    QByteArray page{};
    // The page's statement as the server prepared it, and its values (found in PostgreSQL's log).
    QString statement{};
    QString values{};
};

/** The private PostgreSQL server on its cores, the two companies written once, and the servers of the
 *  benchmark in hand. */
struct Setup
{
    QTemporaryDir folder;
    test::PostgresCluster *cluster = nullptr;
    QString database;
    qint64 postmaster = 0;
    Company small;
    Company large;
    std::vector<std::unique_ptr<ServerProcess>> servers;

    Setup()
    {
        pinTo(options().pgCores);
        cluster = test::PostgresCluster::shared();
        pinTo(options().loadCores);
        if (!cluster)
            throw std::runtime_error("no PostgreSQL: " +
                                     test::PostgresCluster::unavailableReason().toStdString());
        database = cluster->createDatabase();
        const QString data =
            cluster->psql(QStringLiteral("postgres"), QStringLiteral("SHOW data_directory")).trimmed();
        QFile pidFile(data + QStringLiteral("/postmaster.pid"));
        if (pidFile.open(QIODevice::ReadOnly))
            postmaster = pidFile.readLine().trimmed().toLongLong();
        startServers(1);
        small = seed("small", 50, 0);
        large = seed("large", 5000, members);
        // As a database that has held its rows for a while: the planner has its figures.
        cluster->psql(database.section(QLatin1Char('/'), -1), QStringLiteral("ANALYZE"));
        // The statements the server sends go to PostgreSQL's log while the pages are read once.
        const auto logStatements = [&](bool on) {
            cluster->psql(QStringLiteral("postgres"),
                          on ? QStringLiteral("ALTER SYSTEM SET log_min_duration_statement = 0")
                             : QStringLiteral("ALTER SYSTEM RESET log_min_duration_statement"));
            cluster->psql(QStringLiteral("postgres"), QStringLiteral("SELECT pg_reload_conf()"));
            QThread::msleep(500);
        };
        logStatements(true);
        for (Company *company : {&small, &large}) {
            Connection connection(servers.front()->port());
            const auto [status, body] = connection.exchange(
                request("GET", company->pageTarget(pageSize), Json(), company->tokens[0]));
            if (status != 200)
                throw std::runtime_error("the page was refused: " + body.left(300).toStdString());
            company->page = body;
        }
        logStatements(false);
        QFile log(data + QStringLiteral("/../server.log"));
        const QString logged = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        // Sent as the text of an EXECUTE: "statement: EXECUTE <name> (<values>)", then "DETAIL:  prepare:
        // PREPARE <name> AS <text>". Sent by the protocol's own messages: "execute <name>: <text>", then
        // "DETAIL:  parameters: $1 = '<value>', …", whose values become an EXECUTE's list.
        static const QRegularExpression asText(QStringLiteral(
            R"(statement: EXECUTE (\w+) (\([^\n]*\))\n[^\n]*DETAIL:  prepare: PREPARE \1 AS ([^\n]*LATERAL[^\n]*))"));
        static const QRegularExpression asMessages(
            QStringLiteral(R"(execute \w+: ([^\n]*LATERAL[^\n]*)\n[^\n]*DETAIL:  parameters: ([^\n]*))"));
        static const QRegularExpression parameter(QStringLiteral(R"(\$\d+ = ('(?:[^']|'')*'|NULL))"));
        const auto found = [&](const QString &statement, const QString &values) {
            for (Company *company : {&small, &large}) {
                if (values.contains(company->id)) {
                    company->values = values;
                    company->statement = statement;
                }
            }
        };
        for (auto it = asText.globalMatch(logged); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            found(match.captured(3), match.captured(2));
        }
        for (auto it = asMessages.globalMatch(logged); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            QStringList values;
            for (auto value = parameter.globalMatch(match.captured(2)); value.hasNext();)
                values.append(value.next().captured(1));
            found(match.captured(1), QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')'));
        }
    }

    /** The page's statement planned and run for the company's values in a session of its own, as
     *  psql would: the median of 21 runs of EXPLAIN ANALYZE's planning and execution times, in
     *  milliseconds; 0 when PostgreSQL's log did not show the statement. Planned for each run's
     *  values, or with `kept` on the one plan PostgreSQL keeps for it, as the server runs it. */
    double statementMs(const Company &company, bool kept) const
    {
        if (company.statement.isEmpty())
            return 0;
        auto store = backend::Store::open(database);
        store->exec(kept ? QStringLiteral("SET plan_cache_mode = force_generic_plan")
                         : QStringLiteral("SET plan_cache_mode = force_custom_plan"));
        store->exec(QStringLiteral("PREPARE page AS ") + company.statement);
        std::vector<double> times;
        for (int run = 0; run < 21; ++run) {
            backend::StoreQuery plan = store->exec(
                QStringLiteral("EXPLAIN (ANALYZE, TIMING OFF, FORMAT JSON) EXECUTE page ") + company.values);
            if (!plan.next())
                return 0;
            const Json figures = Json::parse(plan.value(0).toString().toStdString()).at(0);
            times.push_back(figures.at("Planning Time").get<double>() +
                            figures.at("Execution Time").get<double>());
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

    /** The connections a program (by its application name) holds to PostgreSQL now. */
    int clientsOf(const QString &application) const
    {
        return cluster
            ->psql(QStringLiteral("postgres"),
                   QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE application_name = '%1' "
                                  "AND backend_type = 'client backend'")
                       .arg(application))
            .trimmed()
            .toInt();
    }

    /** What pgbench running the company's page statement cost PostgreSQL. */
    struct Pgbench
    {
        double statementsPerSecond = 0;
        double pgCpuMs = 0; // PostgreSQL's processor time per statement
    };

    /** Runs the page's statement with pgbench for `seconds` on `clients` connections, closed loop and
     *  prepared, under the settings the server reads a page with (its time limit, the kept plan, times
     *  in UTC), on this thread's cores; nothing when the statement was not seen or pgbench fails. */
    Pgbench pgbench(const Company &company, int clients, int seconds) const
    {
        if (company.statement.isEmpty() || clients < 1)
            return {};
        // The statement's $n become pgbench's variables :pn, given the values the server bound.
        QString script = company.statement;
        script.replace(QRegularExpression(QStringLiteral("\\$(\\d+)")), QStringLiteral(":p\\1"));
        QFile file(folder.filePath(QStringLiteral("page.sql")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(script.toUtf8() + ";\n");
        file.close();
        const QUrl url(database);
        QStringList arguments{QStringLiteral("-n"),
                              QStringLiteral("-M"),
                              QStringLiteral("prepared"),
                              QStringLiteral("-c"),
                              QString::number(clients),
                              QStringLiteral("-j"),
                              QString::number(std::min(clients, pinnedCores())),
                              QStringLiteral("-T"),
                              QString::number(seconds),
                              QStringLiteral("-h"),
                              url.host(),
                              QStringLiteral("-p"),
                              QString::number(url.port()),
                              QStringLiteral("-U"),
                              url.userName(),
                              QStringLiteral("-f"),
                              file.fileName()};
        // The values as EXECUTE's list writes them: quoted texts ('' a quote) and bare numbers.
        static const QRegularExpression value(QStringLiteral("'((?:[^']|'')*)'|([^,\\s()]+)"));
        int n = 0;
        for (auto it = value.globalMatch(company.values); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const QString text = match.capturedStart(1) >= 0
                                     ? match.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"))
                                     : match.captured(2);
            arguments << QStringLiteral("-D") << QStringLiteral("p%1=%2").arg(++n).arg(text);
        }
        arguments << url.path().mid(1);
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGOPTIONS"),
                           QStringLiteral("-c plan_cache_mode=force_generic_plan -c statement_timeout=%1 "
                                          "-c TimeZone=UTC")
                               .arg(backend::Settings().readTimeLimitMs));
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        const double before = familySeconds(postmaster);
        run.start(QStringLiteral("pgbench"), arguments);
        if (!run.waitForFinished((seconds + 60) * 1000) || run.exitCode() != 0) {
            std::fprintf(stderr, "pgbench failed: %s\n", run.readAll().left(600).constData());
            return {};
        }
        // Its backends end after it; their time counts once PostgreSQL has waited for them.
        for (int waited = 0; waited < 5000 && clientsOf(QStringLiteral("pgbench")) > 0; waited += 100)
            QThread::msleep(100);
        const double pg = familySeconds(postmaster) - before;
        static const QRegularExpression processed(
            QStringLiteral("number of transactions actually processed: (\\d+)"));
        const QString output = QString::fromUtf8(run.readAll());
        const double statements = processed.match(output).captured(1).toDouble();
        if (statements <= 0)
            return {};
        return {statements / seconds, pg * 1000 / statements};
    }

    /** Starts `count` servers on the database, stopping those of the benchmark before. */
    void startServers(int count)
    {
        if (int(servers.size()) == count)
            return;
        servers.clear();
        const QStringList &sets = options().serverCores;
        for (int i = 0; i < count; ++i)
            servers.push_back(std::make_unique<ServerProcess>(
                database, sets.isEmpty() ? QString() : sets[i % sets.size()], folder.path()));
    }

    /** A company of `quotes` quotes, one customer for every ten, whose members sign up from the
     *  addresses of members firstMember, firstMember + 1, … */
    Company seed(const std::string &name, int quotes, int firstMember)
    {
        return Company{
            bench::seedCompany(servers.front()->port(), {name, members, quotes, std::max(1, quotes / 10),
                                                         memberAddress(firstMember)})};
    }
};

Setup &setup()
{
    return bench::RunScope::once<Setup>();
}

/** What the load saw in one run. */
struct LoadRun : bench::LoadTimes
{
    int notOk = 0;
    int otherPage = 0;
};

/** Reads the company's page on every connection until `time` has passed. */
LoadRun load(Setup &s, const Company &company, std::chrono::milliseconds time)
{
    std::vector<QByteArray> requests;
    for (const QString &token : company.tokens)
        requests.push_back(request("GET", company.pageTarget(pageSize), Json(), token));
    std::atomic<int> notOk = 0;
    std::atomic<int> otherPage = 0;
    bench::LoadClient client;
    client.connections = connections;
    client.time = time;
    client.port = [&](int c) { return s.servers[size_t(c) % s.servers.size()]->port(); };
    client.request = [&](int c, int i) -> const QByteArray & {
        return requests[size_t(c + i * connections) % requests.size()];
    };
    client.answered = [&](int status, const QByteArray &body) {
        if (status != 200) {
            if (notOk++ == 0)
                std::fprintf(stderr, "answered %d: %s\n", status, body.left(300).constData());
        } else if (body != company.page && otherPage++ == 0) {
            std::fprintf(stderr, "another page: %s\n", body.left(300).constData());
        }
    };
    client.ended = [&](const std::exception &error) {
        std::fprintf(stderr, "connection ended: %s\n", error.what());
        ++notOk;
    };
    LoadRun run{bench::runLoad(client)};
    run.notOk = notOk;
    run.otherPage = otherPage;
    return run;
}

void BM_Page(benchmark::State &state, bool largeCompany, int serverCount)
{
    Setup *s = nullptr;
    try {
        s = &setup();
        s->startServers(serverCount);
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    const Company &company = largeCompany ? s->large : s->small;
    // Each server's connections prepare their statements and learn the members' sessions first.
    load(*s, company, std::chrono::seconds(1));
    for (auto _ : state) {
        double loadAverage = 0;
        getloadavg(&loadAverage, 1);
        const auto serverSeconds = [&] {
            double seconds = 0;
            for (const auto &server : s->servers)
                seconds += processSeconds(server->pid());
            return seconds;
        };
        const double pgBefore = familySeconds(s->postmaster);
        const double serversBefore = serverSeconds();
        const LoadRun run = load(*s, company, std::chrono::seconds(options().seconds));
        const double pg = familySeconds(s->postmaster) - pgBefore;
        const double servers = serverSeconds() - serversBefore;
        const double reads = double(run.latencies.size());
        const int serverConnections = s->clientsOf(QStringLiteral("mirovel"));
        state.counters["reads_per_s"] = reads / run.seconds;
        state.counters["p99_ms"] = run.p99();
        state.counters["pg_cpu_ms_per_read"] = reads > 0 ? pg * 1000 / reads : 0;
        state.counters["server_cpu_ms_per_read"] = reads > 0 ? servers * 1000 / reads : 0;
        // What a read costs PostgreSQL beside its statement's own planning and running, measured
        // right after the round on the same cores.
        const double statement = s->statementMs(company, false);
        state.counters["pg_statement_ms"] = statement;
        state.counters["pg_per_statement"] = reads > 0 && statement > 0 ? pg * 1000 / reads / statement : 0;
        const double kept = s->statementMs(company, true);
        state.counters["pg_kept_statement_ms"] = kept;
        state.counters["pg_per_kept_statement"] = reads > 0 && kept > 0 ? pg * 1000 / reads / kept : 0;
        // The same statement alone, as its own client runs it, beside one server's reads.
        if (serverCount == 1) {
            const Setup::Pgbench alone = s->pgbench(company, serverConnections, options().seconds);
            state.counters["pgbench_clients"] = serverConnections;
            state.counters["pgbench_per_s"] = alone.statementsPerSecond;
            state.counters["pgbench_pg_cpu_ms"] = alone.pgCpuMs;
            state.counters["pg_per_pgbench"] =
                reads > 0 && alone.pgCpuMs > 0 ? pg * 1000 / reads / alone.pgCpuMs : 0;
        }
        state.counters["not_200"] = run.notOk;
        state.counters["other_page"] = run.otherPage;
        state.counters["load"] = loadAverage;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    takeOptions(argc, argv);
    // What the benchmarks share (the servers, the PostgreSQL server) ends here, before the application.
    bench::RunScope run;
    benchmark::Initialize(&argc, argv);
    for (const bool large : {false, true}) {
        for (const int n : options().servers) {
            const std::string name =
                "BM_Page/quotes:" + std::string(large ? "5000" : "50") + "/servers:" + std::to_string(n);
            benchmark::RegisterBenchmark(name.c_str(), BM_Page, large, n)
                ->Iterations(1)
                ->Repetitions(options().rounds)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
