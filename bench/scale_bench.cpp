// Flat in company size: one company of 1k, 10k and 100k customers and as many quotes, in a store
// that also holds 1,000 small companies (10 customers and 10 quotes each), served by mirovel-server
// over loopback on a SQLite file and on PostgreSQL (the tests' private cluster, or the database in
// MIROVEL_BENCH_DB). One client sends one request at a time; each figure is the median of the
// measured requests, after warm-up requests (PostgreSQL plans a prepared statement anew for its
// first five runs, then may keep one plan for all companies).
// - BM_CustomerSearch: the app's customer search, or=(name,phone,city,email).ilike of the typed text
//   contained anywhere, newest first, limit 500, for a name, a phone fragment with a space, a city
//   (a third of the rows) and an address found once;
// - BM_CustomerSearchPeer: the same search by the store alone, in the same run: a bare SQLite LIKE
//   on the file, or pgbench (one client, prepared) of the statement the server sends to PostgreSQL;
// - BM_QuoteList: the quote list, a page of 300 quotes with their customers, newest first;
// - BM_QuoteListPeer: pgbench of the statement the server sends for it (PostgreSQL).
// Sizes grow in one store in the order they run: run a store's sizes together (the default order).

#include "../tests/support/postgres_cluster.h"
#include "backend/rows.h"
#include "backend/schema.h"
#include "backend/search_index.h"
#include "backend/store.h"
#include "client/wire.h"
#include "http_connection.h"
#include "loopback_server.h"
#include "server/server.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

using namespace mirovel;

namespace {

constexpr int kOtherCompanies = 1000;
constexpr int kRowsPerOtherCompany = 10;
constexpr int kWarmUp = 8;
constexpr int kMeasured = 25;
constexpr int kSearchLimit = 500;
constexpr int kQuotePage = 300;

enum StoreKind { sqliteStore = 0, postgresStore = 1 };

const char *const kFirstNames[] = {"Arben",  "Besa", "Drita",  "Gent", "Ilir",   "Jeta",  "Kushtrim", "Lule",
                                   "Mimoza", "Nora", "Petrit", "Rina", "Shpend", "Teuta", "Valon",    "Zana"};
const char *const kLastNames[] = {"Gashi",  "Berisha", "Krasniqi", "Hoxha",    "Shala", "Morina", "Kelmendi",
                                  "Bytyqi", "Rexhepi", "Ahmeti",   "Dervishi", "Leka",  "Çela",   "Mehmeti"};
const char *const kCities[] = {"Prishtinë", "Tiranë", "Prizren", "Pejë",    "Gjakovë", "Mitrovicë",
                               "Ferizaj",   "Gjilan", "Durrës",  "Shkodër", "Vlorë",   "Elbasan"};

/** A typed search as the app sends it: contained anywhere, each wildcard character as itself. */
QString typedPattern(const QString &text)
{
    QString pattern = QStringLiteral("%");
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('*'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

struct SearchTerm
{
    const char *name;
    const char *text;
};
const SearchTerm kTerms[] = {
    {"name", "Arben Gash"}, {"phone", "044 12"}, {"city", "Prishtin"}, {"address", "k4321@"}};

Json customer(const std::string &id, const QString &company, int i, std::mt19937 &random)
{
    const std::string first = kFirstNames[random() % std::size(kFirstNames)];
    const std::string last = kLastNames[random() % std::size(kLastNames)];
    char phone[32];
    std::snprintf(phone, sizeof phone, "0%d %03u %03u", 44 + int(random() % 3) * 3, unsigned(random() % 1000),
                  unsigned(random() % 1000));
    return Json{
        {"id", id},
        {"company_id", company.toStdString()},
        {"kind", i % 7 == 0 ? "business" : "person"},
        {"name", first + " " + last},
        {"phone", phone},
        {"city", kCities[random() % std::size(kCities)]},
        {"email", "k" + std::to_string(i) + "@example.com"},
        {"created_at", backend::Store::timestampText(
                           QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc()).addSecs(i * 60))
                           .toStdString()}};
}

Json quote(const std::string &id, const QString &company, const std::string &customerId, int i)
{
    return Json{
        {"id", id},
        {"company_id", company.toStdString()},
        {"customer_id", customerId},
        {"number", "2026-" + std::to_string(10000 + i)},
        {"title", "Dritare " + std::to_string(i)},
        {"status", i % 4 == 0 ? "sent" : "draft"},
        {"subtotal", 1000.0 + i % 500},
        {"total", 1180.0 + i % 500},
        {"created_at", backend::Store::timestampText(
                           QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc()).addSecs(i * 60 + 30))
                           .toStdString()}};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

/** mirovel-server on one store with the measured company and the 1,000 others. */
class Scale
{
public:
    /** The store's fixture, made on first use; null (with the reason) when the store cannot run here. */
    static Scale *of(StoreKind kind, QString &reason)
    {
        static std::map<StoreKind, std::unique_ptr<Scale>> made;
        static const bool cleared = [] {
            // The servers' threads stop while the application still runs their queued calls.
            qAddPostRoutine([] { made.clear(); });
            return true;
        }();
        Q_UNUSED(cleared);
        auto &slot = made[kind];
        if (!slot) {
            slot.reset(new Scale(kind));
            if (!slot->m_server.error().isEmpty()) {
                reason = slot->m_server.error();
                slot.reset();
                return nullptr;
            }
        }
        return slot.get();
    }

    StoreKind kind() const { return m_kind; }
    const QString &database() const { return m_server.database(); }
    const QString &company() const { return m_company; }
    backend::Store &store() { return *m_store; }

    /** Adds customers and quotes to the measured company until it holds `size` of each. */
    void grow(int size)
    {
        if (size <= m_size)
            return;
        std::mt19937 random(20260000u + unsigned(m_size));
        QList<Json> customers;
        QList<Json> quotes;
        for (int i = m_size; i < size; ++i) {
            const std::string customerId = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
            customers.append(customer(customerId, m_company, i, random));
            quotes.append(quote(QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(), m_company,
                                customerId, i));
        }
        insert(customers, quotes);
        m_size = size;
    }

    /** A GET of the service, answered 200, and how long it took in milliseconds. */
    double timedGet(const QByteArray &target)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto [status, body] = m_connection->exchange(bench::request("GET", target, Json(), m_token));
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (status != 200)
            throw std::runtime_error("refused: " + body.left(300).toStdString());
        return ms;
    }

private:
    explicit Scale(StoreKind kind)
        : m_kind(kind),
          m_server(kind == sqliteStore ? bench::LoopbackStore::sqliteFile : bench::LoopbackStore::postgresql)
    {
        if (!m_server.error().isEmpty())
            return;
        m_connection = std::make_unique<bench::Connection>(m_server.port());
        const Json session = bench::call(*m_connection, "POST", "/auth/v1/signup",
                                         Json{{"email", "owner@mirovel.test"}, {"password", "password-123"}});
        m_token = QString::fromStdString(session["access_token"].get<std::string>());
        const Json company =
            bench::call(*m_connection, "POST", "/rest/v1/rpc/create_company",
                        Json{{"p_name", "Dritare"}, {"p_city", "Tiranë"}, {"p_phone", nullptr}}, m_token);
        m_company = QString::fromStdString(company.get<std::string>());
        m_store = backend::Store::open(m_server.database());
        seedOthers();
    }

    /** The 1,000 small companies, each with its customers and their quotes. */
    void seedOthers()
    {
        std::mt19937 random(7);
        QList<Json> companies;
        QList<Json> customers;
        QList<Json> quotes;
        for (int c = 0; c < kOtherCompanies; ++c) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            companies.append(Json{{"id", id.toStdString()}, {"name", "Kompania " + std::to_string(c)}});
            for (int i = 0; i < kRowsPerOtherCompany; ++i) {
                const std::string customerId =
                    QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
                customers.append(customer(customerId, id, c * kRowsPerOtherCompany + i, random));
                quotes.append(quote(QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(), id,
                                    customerId, i));
            }
        }
        m_store->transaction([&] { backend::insertRows(*m_store, QStringLiteral("companies"), companies); });
        insert(customers, quotes);
    }

    void insert(const QList<Json> &customers, const QList<Json> &quotes)
    {
        constexpr qsizetype chunk = 5000;
        for (qsizetype from = 0; from < customers.size(); from += chunk) {
            m_store->transaction([&] {
                backend::insertRows(*m_store, QStringLiteral("customers"), customers.mid(from, chunk));
                backend::insertRows(*m_store, QStringLiteral("quotes"), quotes.mid(from, chunk));
            });
        }
        // As a store that has been in use: PostgreSQL's figures of its tables are current.
        if (m_kind == postgresStore)
            m_store->exec(QStringLiteral("ANALYZE"));
    }

    StoreKind m_kind;
    bench::LoopbackServer m_server;
    std::unique_ptr<bench::Connection> m_connection;
    QString m_token;
    QString m_company;
    std::unique_ptr<backend::Store> m_store;
    int m_size = 0;
};

Scale *scaleFor(benchmark::State &state)
{
    QString reason;
    Scale *scale = nullptr;
    try {
        scale = Scale::of(StoreKind(state.range(0)), reason);
    } catch (const std::exception &error) {
        reason = QString::fromUtf8(error.what());
    }
    if (!scale) {
        state.SkipWithError(qPrintable(reason));
        return nullptr;
    }
    scale->grow(int(state.range(1)));
    return scale;
}

QByteArray customerSearchTarget(const Scale &scale, const QString &text)
{
    const QString pattern = client::wire::quoted(typedPattern(text));
    QStringList terms;
    for (const char *column : {"name", "phone", "city", "email"})
        terms.append(QLatin1String(column) + QStringLiteral(".ilike.") + pattern);
    return "/rest/v1/customers?" +
           client::wire::encodeQuery(
               {{QStringLiteral("select"), QStringLiteral("*")},
                {QStringLiteral("company_id"), QStringLiteral("eq.") + scale.company()},
                {QStringLiteral("or"), QLatin1Char('(') + terms.join(QLatin1Char(',')) + QLatin1Char(')')},
                {QStringLiteral("order"), QStringLiteral("created_at.desc.nullslast")},
                {QStringLiteral("limit"), QString::number(kSearchLimit)}});
}

QByteArray quoteListTarget(const Scale &scale)
{
    return "/rest/v1/quotes?" +
           client::wire::encodeQuery({{QStringLiteral("select"), QStringLiteral("*, customers(*)")},
                                      {QStringLiteral("company_id"), QStringLiteral("eq.") + scale.company()},
                                      {QStringLiteral("order"), QStringLiteral("created_at.desc.nullslast")},
                                      {QStringLiteral("limit"), QString::number(kQuotePage)}});
}

/** Sends the request kWarmUp times, then once per iteration; the median in milliseconds. */
void measure(benchmark::State &state, Scale &scale, const QByteArray &target)
{
    for (int i = 0; i < kWarmUp; ++i)
        scale.timedGet(target);
    std::vector<double> times;
    for (auto _ : state) {
        const double ms = scale.timedGet(target);
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    state.counters["median_ms"] = median(times);
    state.counters["load"] = [] {
        double load[1] = {0};
        return getloadavg(load, 1) == 1 ? load[0] : -1;
    }();
}

void BM_CustomerSearch(benchmark::State &state)
{
    Scale *scale = scaleFor(state);
    if (!scale)
        return;
    const SearchTerm &term = kTerms[state.range(2)];
    state.SetLabel(term.name);
    measure(state, *scale, customerSearchTarget(*scale, QString::fromUtf8(term.text)));
}

void BM_QuoteList(benchmark::State &state)
{
    Scale *scale = scaleFor(state);
    if (!scale)
        return;
    measure(state, *scale, quoteListTarget(*scale));
}

// Peers ---------------------------------------------------------------------------------------------

/** The select list of a table as the server writes it for PostgreSQL, times as their wire text; colons
 *  written as chr(58), which pgbench would take for its variables. */
QString pgbenchColumns(const backend::Store &store, const backend::Table &table, const QString &alias)
{
    QStringList columns;
    for (const backend::Column &column : table.columns) {
        if (column.hidden)
            continue;
        const QString qualified = alias + QLatin1Char('.') + store.dialect().quote(column.name);
        columns.append(
            column.kind == backend::ColumnKind::Timestamp
                ? QStringLiteral("to_char(%1 AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24' || chr(58) || "
                                 "'MI' || chr(58) || 'SS.MS\"Z\"')")
                      .arg(qualified)
                : qualified);
    }
    return columns.join(QStringLiteral(", "));
}

/** pgbench's mean latency in milliseconds for the statement, one client, prepared, over 3 s. */
double pgbenchLatency(const Scale &scale, const QString &sql, const QStringList &variables, QString &error)
{
    const QString pgbench = QStandardPaths::findExecutable(QStringLiteral("pgbench"));
    if (pgbench.isEmpty()) {
        error = QStringLiteral("pgbench is not installed");
        return 0;
    }
    QTemporaryDir dir;
    QFile script(dir.filePath(QStringLiteral("statement.sql")));
    if (!script.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write pgbench's script");
    script.write(sql.toUtf8() + ";\n");
    script.close();
    const QUrl url(scale.database());
    QStringList arguments{QStringLiteral("-n"),
                          QStringLiteral("-M"),
                          QStringLiteral("prepared"),
                          QStringLiteral("-c"),
                          QStringLiteral("1"),
                          QStringLiteral("-T"),
                          QStringLiteral("3"),
                          QStringLiteral("-h"),
                          url.host(),
                          QStringLiteral("-p"),
                          QString::number(url.port(5432)),
                          QStringLiteral("-U"),
                          url.userName()};
    for (const QString &variable : variables)
        arguments << QStringLiteral("-D") << variable;
    arguments << QStringLiteral("-f") << script.fileName() << url.path().mid(1);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The server's own session: its schema, and plans made for the values of each run.
    QString options = QStringLiteral("-c plan_cache_mode=force_custom_plan");
    const QString schema = QUrlQuery(url).queryItemValue(QStringLiteral("schema"));
    if (!schema.isEmpty())
        options += QStringLiteral(" -c search_path=") + schema;
    environment.insert(QStringLiteral("PGOPTIONS"), options);
    process.setProcessEnvironment(environment);
    process.start(pgbench, arguments);
    process.waitForFinished(60000);
    const QString output =
        QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    static const QRegularExpression latency(QStringLiteral("latency average = ([0-9.]+) ms"));
    const auto match = latency.match(output);
    if (!match.hasMatch()) {
        error = output.left(400);
        return 0;
    }
    return match.captured(1).toDouble();
}

/** The bare SQLite search: LIKE (ASCII case folding) on the four columns, same order and limit. */
double sqliteLikeMs(Scale &scale, const QString &text)
{
    const QString path = scale.database().mid(int(qstrlen("sqlite:")));
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the SQLite file");
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT * FROM customers WHERE company_id = ?1 AND (name LIKE ?2 ESCAPE '\\' OR phone "
        "LIKE ?2 ESCAPE '\\' OR city LIKE ?2 ESCAPE '\\' OR email LIKE ?2 ESCAPE '\\') ORDER BY "
        "created_at DESC, id LIMIT 500",
        -1, &statement, nullptr);
    const QByteArray company = scale.company().toUtf8();
    const QByteArray pattern = typedPattern(text).toUtf8();
    std::vector<double> times;
    for (int run = 0; run < kWarmUp + kMeasured; ++run) {
        const auto start = std::chrono::steady_clock::now();
        sqlite3_bind_text(statement, 1, company.constData(), int(company.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
        }
        sqlite3_reset(statement);
        if (run >= kWarmUp)
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return median(times);
}

void BM_CustomerSearchPeer(benchmark::State &state)
{
    Scale *scale = scaleFor(state);
    if (!scale)
        return;
    const SearchTerm &term = kTerms[state.range(2)];
    state.SetLabel(term.name);
    const QString text = QString::fromUtf8(term.text);
    double ms = 0;
    QString error;
    if (scale->kind() == sqliteStore) {
        ms = sqliteLikeMs(*scale, text);
    } else {
        backend::Store &store = scale->store();
        const backend::Table &customers = *backend::Schema::instance().find(QStringLiteral("customers"));
        const backend::SearchIndex &index = *backend::searchIndexOf(customers);
        // The server's statement: the company's rows narrowed by the indexed text, newest first.
        const QString sql =
            QStringLiteral("SELECT %1 FROM customers WHERE customers.company_id IN (:company) AND "
                           "((customers.company_id = :company) AND (%2 LIKE :pattern)) ORDER BY "
                           "customers.created_at DESC NULLS LAST, customers.id COLLATE \"C\" ASC LIMIT 500")
                .arg(pgbenchColumns(store, customers, QStringLiteral("customers")),
                     backend::searchTextSql(store, index));
        QString like = typedPattern(text).toLower();
        ms = pgbenchLatency(
            *scale, sql, {QStringLiteral("company=") + scale->company(), QStringLiteral("pattern=") + like},
            error);
    }
    if (!error.isEmpty()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(ms / 1000);
    state.counters["median_ms"] = ms;
}

void BM_QuoteListPeer(benchmark::State &state)
{
    Scale *scale = scaleFor(state);
    if (!scale)
        return;
    if (scale->kind() != postgresStore) {
        state.SkipWithError("pgbench runs on PostgreSQL");
        return;
    }
    backend::Store &store = scale->store();
    const backend::Schema &schema = backend::Schema::instance();
    const QString sql =
        QStringLiteral(
            "SELECT %1, %2 FROM quotes LEFT JOIN customers ON customers.id = quotes.customer_id AND "
            "(customers.company_id IN (:company)) WHERE quotes.company_id IN (:company) AND "
            "(quotes.company_id = :company) ORDER BY quotes.created_at DESC NULLS LAST, quotes.id "
            "COLLATE \"C\" ASC LIMIT 300")
            .arg(pgbenchColumns(store, *schema.find(QStringLiteral("quotes")), QStringLiteral("quotes")),
                 pgbenchColumns(store, *schema.find(QStringLiteral("customers")),
                                QStringLiteral("customers")));
    QString error;
    const double ms = pgbenchLatency(*scale, sql, {QStringLiteral("company=") + scale->company()}, error);
    if (!error.isEmpty()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(ms / 1000);
    state.counters["median_ms"] = ms;
}

// One store's sizes run together, growing it; the benchmarks of one size run before the next size.
void registerAll()
{
    for (const int store : {sqliteStore, postgresStore}) {
        for (const int size : {1000, 10000, 100000}) {
            const auto suffix = [&](const char *name) {
                return std::string(name) + (store == sqliteStore ? "/sqlite/" : "/postgresql/") +
                       std::to_string(size);
            };
            for (int term = 0; term < int(std::size(kTerms)); ++term) {
                benchmark::RegisterBenchmark((suffix("BM_CustomerSearch") + "/" + kTerms[term].name).c_str(),
                                             BM_CustomerSearch)
                    ->Args({store, size, term})
                    ->Iterations(kMeasured)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(
                    (suffix("BM_CustomerSearchPeer") + "/" + kTerms[term].name).c_str(),
                    BM_CustomerSearchPeer)
                    ->Args({store, size, term})
                    ->Iterations(1)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
            benchmark::RegisterBenchmark(suffix("BM_QuoteList").c_str(), BM_QuoteList)
                ->Args({store, size})
                ->Iterations(kMeasured)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            if (store == postgresStore)
                benchmark::RegisterBenchmark(suffix("BM_QuoteListPeer").c_str(), BM_QuoteListPeer)
                    ->Args({store, size})
                    ->Iterations(1)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
        }
    }
}

const bool registered = (registerAll(), true);

} // namespace
