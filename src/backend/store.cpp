#include "backend/store.h"

#include "backend/api_error.h"
#include "backend/json_input.h"
#include "backend/json_text.h"
#include "backend/postgres_time_text.h"
#include "backend/request_deadline.h"
#include "backend/sqlite_ilike.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <libpq-fe.h>
#include <limits>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <stdexcept>
#include <utility>
#include <vector>

namespace mirovel::backend {

namespace {

QAtomicInt s_connectionCount;

QString nullText(const QString &column, const char *expected)
{
    return QStringLiteral("invalid input for column \"%1\": %2 expected")
        .arg(column, QLatin1String(expected));
}

QVariant typedNull(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer:
    case ColumnKind::Bool:
        return QVariant(QMetaType::fromType<qlonglong>());
    case ColumnKind::Real:
        return QVariant(QMetaType::fromType<double>());
    default:
        return QVariant(QMetaType::fromType<QString>());
    }
}

QString fromJsonText(const Json &value)
{
    const auto &text = value.get_ref<const std::string &>();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

/** SQLite counts every allocation under one process-wide lock unless told not to; with several
 *  service threads reading at once that lock is where they all wait. The setting only takes while
 *  SQLite is not yet initialised, so it is made before the first connection of the process. */
void tuneSqliteOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

/** The one write gate of every connection of this process to the SQLite file at path. */
std::shared_ptr<WriteGate> writeGateFor(const QString &path)
{
    static std::mutex registryLock;
    static std::map<QString, std::weak_ptr<WriteGate>> gates;
    const std::lock_guard guard(registryLock);
    const QString key = QFileInfo(path).absoluteFilePath();
    std::shared_ptr<WriteGate> gate = gates[key].lock();
    if (!gate) {
        gate = std::make_shared<WriteGate>();
        gates[key] = gate;
    }
    return gate;
}

// SQLite's own threshold for copying its log back into the file (wal_autocheckpoint).
constexpr int checkpointPages = 1000;

/** Called by SQLite after each commit on a connection with the pages its log now holds. It replaces
 *  SQLite's automatic checkpoint, which would run inside the committing statement, so inside the
 *  write turn. */
int noteLogPages(void *store, sqlite3 *, const char *, int pages)
{
    *static_cast<int *>(store) = pages;
    return SQLITE_OK;
}

// How long a SQLite statement waits for another connection's lock before it fails as busy.
constexpr int sqliteBusyWaitMs = 10000;

// Steps of SQLite's machine between two looks at the request's time: well under a millisecond.
constexpr int stepsBetweenTimeChecks = 10000;

/** Called by SQLite every few thousand steps of a running statement: a statement of a request past
 *  its time stops there, failing as interrupted (a write's transaction is rolled back), which the
 *  store answers as out of time. */
int stopPastRequestTime(void *)
{
    return RequestDeadline::expired() ? 1 : 0;
}

std::atomic<quint64> s_accessGeneration{0};

/** True for a statement that may change who a token or a member is: any statement but a read that
 *  names the tables of sessions, accounts, memberships or companies. Erring towards true only
 *  costs a cache refill. */
bool writesAccess(const QString &sql)
{
    if (sql.startsWith(QLatin1String("SELECT")))
        return false;
    static const QLatin1String tables[] = {QLatin1String("auth_sessions"), QLatin1String("auth_users"),
                                           QLatin1String("auth_access_tokens"), QLatin1String("memberships"),
                                           QLatin1String("companies")};
    for (const QLatin1String &table : tables) {
        if (sql.contains(table))
            return true;
    }
    return false;
}

/** A stored JSON column's text as its value. Text written outside the service that is not JSON or
 *  nested deeper than the service accepts is handed back as the text it is. */
Json storedJson(std::string_view text)
{
    const char *const end = text.data() + text.size();
    if (!jsonDepthWithin(text.data(), end))
        return std::string(text);
    Json parsed = Json::parse(text.data(), end, nullptr, false);
    if (parsed.is_discarded())
        return std::string(text);
    return parsed;
}

/** The images of private in-memory databases just after a run of migration steps from nothing, by
 *  the steps' versions. In a test program, which makes such stores by the hundred, a new one starts
 *  from a copy of the image instead of running every step again: hundreds of statements, each making
 *  SQLite read the whole schema anew. */
class MigratedImages
{
public:
    static MigratedImages &ofProcess()
    {
        static MigratedImages images;
        return images;
    }

    QByteArray find(const std::vector<int> &versions)
    {
        const std::lock_guard guard(m_lock);
        const auto found = m_images.find(versions);
        return found == m_images.end() ? QByteArray() : found->second;
    }

    void keep(const std::vector<int> &versions, QByteArray image)
    {
        const std::lock_guard guard(m_lock);
        m_images.emplace(versions, std::move(image));
    }

private:
    std::mutex m_lock;
    std::map<std::vector<int>, QByteArray> m_images;
};

std::vector<int> versionsOf(const QList<Migration> &steps)
{
    std::vector<int> versions;
    versions.reserve(size_t(steps.size()));
    for (const Migration &step : steps)
        versions.push_back(step.version);
    return versions;
}

sqlite3 *sqliteConnection(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

/** libpq's connection under a PostgreSQL connection of the driver; null for another driver. */
pg_conn *postgresConnection(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    // The driver names the type after libpq's struct or after its typedef, by Qt's version.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<pg_conn *const *>(handle.constData());
}

/** A statement's text with PostgreSQL's numbered placeholders ($1, $2, …) for its `?`s, as the driver
 *  numbers them: a `?` inside quotes is text. */
QByteArray numberedPlaceholders(const QString &sql)
{
    QString numbered;
    numbered.reserve(sql.size() + sql.size() / 8);
    QChar closingQuote;
    int count = 0;
    for (const QChar ch : sql) {
        if (!closingQuote.isNull()) {
            if (ch == closingQuote)
                closingQuote = QChar();
            numbered += ch;
        } else if (ch == QLatin1Char('?')) {
            numbered += QLatin1Char('$') + QString::number(++count);
        } else {
            if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`'))
                closingQuote = ch;
            numbered += ch;
        }
    }
    return numbered.toUtf8();
}

/** The failure of a statement run on libpq itself, as the driver reports one. */
QSqlError postgresError(pg_conn *connection, const pg_result *result)
{
    const QString state =
        result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
    return QSqlError(QStringLiteral("QPSQL: Unable to create query"),
                     QString::fromUtf8(PQerrorMessage(connection)) + QStringLiteral("(%1)").arg(state),
                     QSqlError::StatementError, state);
}

// Distinct statement texts kept prepared per connection; past this the cache starts afresh.
constexpr int maxPreparedTexts = 256;

} // namespace

std::unique_ptr<Store> Store::open(const QString &dbUrl)
{
    if (dbUrl.startsWith(QLatin1String("postgresql://")) || dbUrl.startsWith(QLatin1String("postgres://")))
        return openPostgres(dbUrl);
    if (!dbUrl.startsWith(QLatin1String("sqlite:")))
        throw std::runtime_error("unsupported database address (expected sqlite:<path>, sqlite::memory: or "
                                 "postgresql://user@host:port/db)");
    QString path = dbUrl.mid(int(qstrlen("sqlite:")));
    if (path.isEmpty())
        throw std::runtime_error("the sqlite: address names no file");
    if (path != QLatin1String(":memory:")) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder))
            throw std::runtime_error("cannot create the database folder " + folder.toStdString());
    }
    tuneSqliteOnce();
    const QString name = QStringLiteral("mirovel-store-%1").arg(s_connectionCount.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    // A writer waits up to 10 s for another connection's lock; past that the request answers 503.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(sqliteBusyWaitMs));
    std::unique_ptr<Store> store = finishOpen(db, SqlDialect(SqlDialect::Kind::Sqlite), name, {});
    sqlite3 *connection = sqliteConnection(store->m_db);
    if (!connection)
        throw std::runtime_error("the SQLite driver gave no connection handle");
    store->m_privateMemory = path == QLatin1String(":memory:");
    store->m_sqlite = connection;
    if (!addSqliteIlike(connection))
        throw std::runtime_error("SQLite refused the service's search function");
    sqlite3_progress_handler(connection, stepsBetweenTimeChecks, &stopPastRequestTime, nullptr);
    if (path != QLatin1String(":memory:")) {
        store->m_writeGate = writeGateFor(path);
        sqlite3_wal_hook(connection, &noteLogPages, &store->m_logPages);
        store->m_databaseKey = QStringLiteral("sqlite:") + QFileInfo(path).absoluteFilePath();
    }
    return store;
}

std::unique_ptr<Store> Store::openPostgres(const QString &dbUrl)
{
    const QUrl url(dbUrl);
    const QString database = url.path().mid(1);
    if (!url.isValid() || url.host().isEmpty() || database.isEmpty())
        throw std::runtime_error(
            "the PostgreSQL address needs a host and a database: postgresql://user@host:port/db");
    // An optional schema keeps several services (or test runs) apart in one database.
    const QString schema = QUrlQuery(url).queryItemValue(QStringLiteral("schema"));
    static const QRegularExpression identifier(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!schema.isEmpty() && !identifier.match(schema).hasMatch())
        throw std::runtime_error("the schema of the PostgreSQL address must be a lower-case identifier");
    const QString name = QStringLiteral("mirovel-store-%1").arg(s_connectionCount.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(url.host());
    db.setPort(url.port(5432));
    db.setDatabaseName(database);
    db.setUserName(url.userName());
    // The password comes from the environment (PGPASSWORD) or the password file, never from the address.
    db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=mirovel"));
    std::unique_ptr<Store> store = finishOpen(db, SqlDialect(SqlDialect::Kind::Postgres), name, schema);
    store->m_databaseKey = dbUrl;
    store->m_pg = postgresConnection(store->m_db);
    return store;
}

std::unique_ptr<Store> Store::finishOpen(QSqlDatabase db, SqlDialect dialect, const QString &name,
                                         const QString &schema)
{
    if (!db.open()) {
        const std::string reason = db.lastError().text().toStdString();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw std::runtime_error("cannot open the database: " + reason);
    }
    std::unique_ptr<Store> store(new Store(db, dialect, name));
    for (const QString &statement : store->m_dialect.connectionSetup())
        store->exec(statement);
    for (const QString &statement : store->m_dialect.useSchema(schema))
        store->exec(statement);
    if (!schema.isEmpty())
        store->createSchema(schema);
    return store;
}

Store::Store(QSqlDatabase database, SqlDialect dialect, QString connectionName)
    : m_db(std::move(database)), m_dialect(dialect), m_connectionName(std::move(connectionName)),
      m_databaseKey(m_connectionName)
{}

quint64 Store::accessGeneration()
{
    return s_accessGeneration.load();
}

const QString &Store::accessChannel()
{
    static const QString channel = QStringLiteral("mirovel_access");
    return channel;
}

void Store::accessChangedElsewhere()
{
    ++s_accessGeneration;
}

Store::~Store()
{
    // Prepared statements belong to the connection and go before it.
    m_prepared.clear();
    for (sqlite3_stmt *statement : std::as_const(m_sqliteStatements))
        sqlite3_finalize(statement);
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

namespace {

/** A row of a PostgreSQL statement whose rows came whole (Store::execPage()), read from the server's
 *  own text in place. */
class PgResultRow final : public StoreRow
{
public:
    PgResultRow(const pg_result *rows, int row) : m_rows(rows), m_row(row) {}

    bool isNull(int index) const override { return PQgetisnull(m_rows, m_row, index) != 0; }
    std::string_view text(int index) const override
    {
        return std::string_view(PQgetvalue(m_rows, m_row, index), size_t(PQgetlength(m_rows, m_row, index)));
    }
    double real(int index) const override
    {
        // A real's text is one that reads back as the same double, as the driver reads it.
        const std::string_view value = text(index);
        double number = 0;
        const auto [last, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (error == std::errc() && last == value.data() + value.size())
            return number;
        return QVariant(QString::fromUtf8(value.data(), qsizetype(value.size()))).toDouble();
    }

private:
    const pg_result *m_rows;
    int m_row;
};

/** A value of rows that came whole from libpq as the PostgreSQL driver makes it of the same text, by
 *  the column's type: a truth value, a whole number, a real, a day, a time of day, a time, bytes or
 *  text; a null of that kind for a null. */
QVariant driverValue(const pg_result *rows, int row, int column)
{
    // PostgreSQL's numbers for its built-in types (pg_type.oid), which never change.
    enum : Oid {
        boolOid = 16,
        byteaOid = 17,
        int8Oid = 20,
        int2Oid = 21,
        int4Oid = 23,
        regprocOid = 24,
        oidOid = 26,
        xidOid = 28,
        cidOid = 29,
        float4Oid = 700,
        float8Oid = 701,
        dateOid = 1082,
        timeOid = 1083,
        timestampOid = 1114,
        timestampTzOid = 1184,
        timeTzOid = 1266,
        numericOid = 1700,
    };
    const bool null = PQgetisnull(rows, row, column) != 0;
    const QByteArray text =
        QByteArray::fromRawData(PQgetvalue(rows, row, column), qsizetype(PQgetlength(rows, row, column)));
    const auto of = [null](QMetaType kind, const auto &made) {
        return null ? QVariant(kind, nullptr) : made();
    };
    switch (PQftype(rows, column)) {
    case boolOid:
        return of(QMetaType::fromType<bool>(), [&] { return QVariant(text.startsWith('t')); });
    case int8Oid:
        return of(QMetaType::fromType<qlonglong>(), [&] { return QVariant(text.toLongLong()); });
    case int2Oid:
    case int4Oid:
    case regprocOid:
    case oidOid:
    case xidOid:
    case cidOid:
        return of(QMetaType::fromType<int>(), [&] { return QVariant(text.toInt()); });
    case float4Oid:
    case float8Oid:
    case numericOid:
        return of(QMetaType::fromType<double>(), [&] {
            bool ok = false;
            const double number = text.toDouble(&ok);
            if (ok)
                return QVariant(number);
            if (text.compare("NaN", Qt::CaseInsensitive) == 0)
                return QVariant(std::numeric_limits<double>::quiet_NaN());
            if (text.compare("Infinity", Qt::CaseInsensitive) == 0 ||
                text.compare("-Infinity", Qt::CaseInsensitive) == 0)
                return QVariant((text.startsWith('-') ? -1 : 1) * std::numeric_limits<double>::infinity());
            return QVariant();
        });
    case dateOid:
        return of(QMetaType::fromType<QDate>(),
                  [&] { return QVariant(QDate::fromString(QLatin1StringView(text), Qt::ISODate)); });
    case timeOid:
    case timeTzOid:
        return of(QMetaType::fromType<QTime>(),
                  [&] { return QVariant(QTime::fromString(QLatin1StringView(text), Qt::ISODate)); });
    case timestampOid:
    case timestampTzOid:
        return of(QMetaType::fromType<QDateTime>(), [&] {
            // A time without a zone is read as UTC, the session's zone.
            QString written = QString::fromLatin1(text);
            const QStringView clock = QStringView(written).mid(11);
            if (!clock.contains(QLatin1Char('-')) && !clock.contains(QLatin1Char('+')) &&
                !clock.endsWith(QLatin1Char('Z')))
                written += QLatin1Char('Z');
            return QVariant(QDateTime::fromString(written, Qt::ISODate));
        });
    case byteaOid:
        return of(QMetaType::fromType<QByteArray>(), [&] {
            size_t size = 0;
            unsigned char *bytes =
                PQunescapeBytea(reinterpret_cast<const unsigned char *>(text.constData()), &size);
            QByteArray value(reinterpret_cast<const char *>(bytes), qsizetype(size));
            PQfreemem(bytes);
            return QVariant(value);
        });
    default:
        return of(QMetaType::fromType<QString>(), [&] { return QVariant(QString::fromUtf8(text)); });
    }
}

/** True for a value of a text column, a day or a time that PostgreSQL's text gives in its JSON form
 *  already: a JSON string of the text itself. */
bool storeTextIsJsonText(const Column &column, std::string_view text)
{
    switch (column.kind) {
    case ColumnKind::Text:
        return true;
    case ColumnKind::Timestamp:
        // Only the wire form ("2026-03-07T09:05:00.123Z") is taken as it is.
        return text.size() == 24 && text[10] == 'T' && text.back() == 'Z';
    case ColumnKind::Date:
        return text.size() == 10 && text[4] == '-' && text[7] == '-';
    default:
        return false;
    }
}

} // namespace

StoreQuery::StoreQuery(Store *store, const Store &origin, QString sql, QSqlQuery query)
    : m_store(store), m_origin(&origin), m_sql(std::move(sql)), m_query(std::move(query))
{}

StoreQuery::StoreQuery(const Store &origin, pg_result *rows) : m_origin(&origin), m_rows(rows), m_owned(rows)
{}

StoreQuery::StoreQuery(StoreQuery &&other) noexcept
    : m_store(std::exchange(other.m_store, nullptr)), m_origin(other.m_origin), m_sql(std::move(other.m_sql)),
      m_query(std::move(other.m_query)), m_rows(std::exchange(other.m_rows, nullptr)),
      m_owned(std::exchange(other.m_owned, nullptr)), m_at(other.m_at)
{}

bool StoreQuery::next()
{
    if (m_owned) {
        m_at = std::min(m_at + 1, PQntuples(m_owned));
        return m_at < PQntuples(m_owned);
    }
    if (m_query.next())
        return true;
    const QSqlError error = m_query.lastError();
    if (!error.isValid())
        return false;
    // As a statement that failed at its start: not kept, and out of time when the request is.
    m_store = nullptr;
    RequestDeadline::check();
    throw m_origin->dialect().translate(error);
}

const pg_result *StoreQuery::driverRows() const
{
    const QVariant handle = m_query.result()->handle();
    // The driver names the type after libpq's struct or after its typedef, by Qt's version.
    if (handle.isValid() &&
        (qstrcmp(handle.typeName(), "pg_result*") == 0 || qstrcmp(handle.typeName(), "PGresult*") == 0))
        return *static_cast<const pg_result *const *>(handle.constData());
    return nullptr;
}

std::pair<const pg_result *, int> StoreQuery::currentRows() const
{
    if (m_rows)
        return {m_rows, row()};
    const pg_result *rows = driverRows();
    if (!rows)
        return {nullptr, 0};
    // Read forward only, the driver holds an answer of the current row alone; otherwise all of them.
    return {rows, PQntuples(rows) == 1 ? 0 : m_query.at()};
}

bool StoreQuery::isNull(int index) const
{
    if (m_rows)
        return PgResultRow(m_rows, row()).isNull(index);
    return m_query.isNull(index);
}

QVariant StoreQuery::value(int index) const
{
    if (m_owned)
        return driverValue(m_owned, m_at, index);
    return m_query.value(index);
}

int StoreQuery::numRowsAffected() const
{
    if (m_owned)
        return QByteArray(PQcmdTuples(m_owned)).toInt();
    return m_query.numRowsAffected();
}

Json StoreQuery::json(const Column &column, int index) const
{
    if (m_rows) {
        const PgResultRow row(m_rows, this->row());
        if (row.isNull(index))
            return nullptr;
        if (std::optional<Json> value = Store::fromStoreText(column, row.text(index)))
            return std::move(*value);
    }
    return m_origin->fromSql(column, m_query.value(index));
}

void StoreQuery::appendJson(std::string &out, const Column &column, int index) const
{
    if (m_rows) {
        const PgResultRow row(m_rows, this->row());
        if (row.isNull(index)) {
            out.append("null", 4);
            return;
        }
        const std::string_view text = row.text(index);
        if (storeTextIsJsonText(column, text)) {
            appendJsonString(out, text);
            return;
        }
        // A time not in the wire form is in PostgreSQL's own, made the wire form in place; fromStoreText()
        // would only try the same again.
        if (column.kind == ColumnKind::Timestamp) {
            if (const std::optional<WireTime> wire = wireTimeFromPostgresText(text)) {
                appendJsonString(out, std::string_view(wire->data(), wire->size()));
                return;
            }
        } else if (const std::optional<Json> value = Store::fromStoreText(column, text)) {
            appendJsonValue(out, *value);
            return;
        }
    }
    appendJsonValue(out, m_origin->fromSql(column, m_query.value(index)));
}

StoreQuery::~StoreQuery()
{
    if (m_owned)
        PQclear(m_owned);
    if (m_store)
        m_store->keepPrepared(m_sql, std::move(m_query));
}

void Store::keepPrepared(const QString &sql, QSqlQuery query)
{
    // Ends the statement's reading (SQLite resets it, PostgreSQL drops the rows) but keeps it prepared.
    query.finish();
    if (m_prepared.size() >= maxPreparedTexts && !m_prepared.contains(sql))
        m_prepared.clear();
    m_prepared[sql].append(std::move(query));
}

void Store::execAll(const QStringList &statements)
{
    if (statements.isEmpty())
        return;
    if (m_dialect.kind() == SqlDialect::Kind::Postgres) {
        // The simple query protocol takes several statements in one text and runs them in order.
        exec(statements.join(QStringLiteral(";\n")));
        return;
    }
    for (const QString &statement : statements)
        exec(statement);
}

StoreQuery Store::exec(const QString &sql, const QVariantList &binds)
{
    return run(sql, binds, false);
}

StoreQuery Store::execPage(const QString &sql, const QVariantList &binds, PlanChoice plans)
{
    // The driver would run a prepared statement as the text of an EXECUTE with the values written
    // into it, which PostgreSQL parses and evaluates at every run: for a page, more of its processor
    // time than the statement's own protocol takes.
    if (m_pg && !binds.isEmpty()) {
        if (std::optional<StoreQuery> rows = runPrepared(sql, binds, plans))
            return std::move(*rows);
    }
    return run(sql, binds, m_dialect.kind() == SqlDialect::Kind::Postgres, plans);
}

std::optional<StoreQuery> Store::runPrepared(const QString &sql, const QVariantList &binds, PlanChoice plans)
{
    // Each value in PostgreSQL's text, as the driver writes it: a null string is null.
    std::vector<QByteArray> texts(size_t(binds.size()));
    std::vector<const char *> values(size_t(binds.size()), nullptr);
    for (qsizetype i = 0; i < binds.size(); ++i) {
        const QVariant &value = binds[i];
        if (value.isNull())
            continue;
        QByteArray &text = texts[size_t(i)];
        switch (value.typeId()) {
        case QMetaType::Bool:
            text = value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
            text = QByteArray::number(value.toLongLong());
            break;
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            text = QByteArray::number(value.toULongLong());
            break;
        case QMetaType::Double: {
            const double number = value.toDouble();
            if (std::isnan(number))
                text = QByteArrayLiteral("NaN");
            else if (std::isinf(number))
                text = number > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
            else
                text = QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
            break;
        }
        case QMetaType::QString: {
            const QString string = value.toString();
            if (string.isNull())
                continue;
            if (string.contains(QChar(0)))
                throw ApiError::nulInText();
            text = string.toUtf8();
            break;
        }
        default:
            return std::nullopt;
        }
        values[size_t(i)] = text.constData();
    }
    beforeStatement(plans);
    const QByteArray name = preparedName(sql, int(values.size()));
    pg_result *rows =
        PQexecPrepared(m_pg, name.constData(), int(values.size()), values.data(), nullptr, nullptr, 0);
    passOnMessages();
    const ExecStatusType status = PQresultStatus(rows);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const QSqlError error = postgresError(m_pg, rows);
        PQclear(rows);
        // A statement the session no longer holds, or whose rows' kinds its tables no longer give, is
        // prepared anew at its next run; any other failure leaves it as it was.
        if (error.nativeErrorCode() == QLatin1String("26000") ||
            error.nativeErrorCode() == QLatin1String("0A000"))
            m_pgStatements.remove(sql);
        RequestDeadline::check();
        throw m_dialect.translate(error);
    }
    noteWrite(sql);
    return StoreQuery(*this, rows);
}

QByteArray Store::preparedName(const QString &sql, int values)
{
    if (const auto kept = m_pgStatements.constFind(sql); kept != m_pgStatements.constEnd())
        return *kept;
    // Past the bound the session's statements go (in one round trip), outside a transaction, whose
    // failure would refuse them.
    if (m_pgStatements.size() >= maxPreparedTexts && m_depth == 0) {
        QStringList gone;
        for (const QByteArray &name : std::as_const(m_pgStatements))
            gone.append(QStringLiteral("DEALLOCATE ") + QString::fromLatin1(name));
        run(gone.join(QStringLiteral(";\n")), {}, false, std::nullopt);
        m_pgStatements.clear();
    }
    const QByteArray name = QByteArrayLiteral("mirovel_") + QByteArray::number(++m_pgNamed);
    pg_result *prepared =
        PQprepare(m_pg, name.constData(), numberedPlaceholders(sql).constData(), values, nullptr);
    if (PQresultStatus(prepared) != PGRES_COMMAND_OK) {
        const QSqlError error = postgresError(m_pg, prepared);
        PQclear(prepared);
        RequestDeadline::check();
        throw m_dialect.translate(error);
    }
    PQclear(prepared);
    m_pgStatements.insert(sql, name);
    return name;
}

void Store::passOnMessages()
{
    struct Message
    {
        QString channel;
        bool own = false;
        QString payload;
    };
    QList<Message> messages;
    while (PGnotify *message = PQnotifies(m_pg)) {
        messages.append({QString::fromUtf8(message->relname), message->be_pid == PQbackendPID(m_pg),
                         QString::fromUtf8(message->extra)});
        PQfreemem(message);
    }
    if (messages.isEmpty())
        return;
    QSqlDriver *driver = m_db.driver();
    QMetaObject::invokeMethod(
        driver,
        [driver, messages] {
            const QStringList channels = driver->subscribedToNotifications();
            for (const Message &message : messages) {
                if (channels.contains(message.channel))
                    emit driver->notification(message.channel,
                                              message.own ? QSqlDriver::SelfSource : QSqlDriver::OtherSource,
                                              message.payload);
            }
        },
        Qt::QueuedConnection);
}

void Store::beforeStatement(std::optional<PlanChoice> plans)
{
    // Every loop that reaches the store ends with its request's time.
    RequestDeadline::check();
    if (m_depth == 0 && plans) {
        checkpointWhenDue();
        if (m_inTimedRead)
            applyReadSettings(*plans);
        else if (m_readSettingsMs != 0)
            leaveReadSettings();
    }
}

StoreQuery Store::run(const QString &sql, const QVariantList &binds, bool page,
                      std::optional<PlanChoice> plans)
{
    beforeStatement(plans);
    // A statement without values runs as it is: PostgreSQL cannot prepare transaction, schema or
    // setting statements, and nothing of the caller's reaches such text.
    // A statement read forward only takes its rows one answer at a time (the PostgreSQL driver asks
    // for them row by row); a page takes them in one, read in place (StoreQuery::json()).
    const auto wholeRows = [&](StoreQuery &done) {
        if (page)
            done.m_rows = done.driverRows();
    };
    if (binds.isEmpty()) {
        QSqlQuery query(m_db);
        query.setForwardOnly(!page);
        if (!query.exec(sql)) {
            RequestDeadline::check();
            throw m_dialect.translate(query.lastError());
        }
        noteWrite(sql);
        StoreQuery done(nullptr, *this, sql, std::move(query));
        wholeRows(done);
        return done;
    }
    QSqlQuery query;
    const auto idle = m_prepared.find(sql);
    if (idle != m_prepared.end() && !idle->isEmpty()) {
        query = idle->takeLast();
    } else {
        query = QSqlQuery(m_db);
        if (!query.prepare(sql))
            throw m_dialect.translate(query.lastError());
    }
    query.setForwardOnly(!page);
    for (int i = 0; i < binds.size(); ++i) {
        if (binds[i].typeId() == QMetaType::QString && binds[i].toString().contains(QChar(0)))
            throw ApiError::nulInText();
        query.bindValue(i, binds[i]);
    }
    // A statement that failed is not kept: whatever made it fail should not be met again. One that a
    // callback stopped for the request's time answers as out of time.
    if (!query.exec()) {
        RequestDeadline::check();
        throw m_dialect.translate(query.lastError());
    }
    noteWrite(sql);
    StoreQuery done(this, *this, sql, std::move(query));
    wholeRows(done);
    return done;
}

namespace {

/** A row of a SQLite statement, read from the statement itself. */
class SqliteRow final : public StoreRow
{
public:
    explicit SqliteRow(sqlite3_stmt *statement) : m_statement(statement) {}

    bool isNull(int index) const override { return sqlite3_column_type(m_statement, index) == SQLITE_NULL; }
    std::string_view text(int index) const override
    {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, index));
        return bytes ? std::string_view(bytes, size_t(sqlite3_column_bytes(m_statement, index)))
                     : std::string_view();
    }
    double real(int index) const override
    {
        // As the driver reads it: a text value is read as QVariant's conversion reads it.
        if (sqlite3_column_type(m_statement, index) == SQLITE_TEXT) {
            const std::string_view value = text(index);
            return QVariant(QString::fromUtf8(value.data(), qsizetype(value.size()))).toDouble();
        }
        return sqlite3_column_double(m_statement, index);
    }

private:
    sqlite3_stmt *m_statement;
};

/** A row of exec()'s rows: each text converted once, when asked for. */
class QueryRow final : public StoreRow
{
public:
    explicit QueryRow(const StoreQuery &query) : m_query(query) {}

    /** Forgets the texts of the row before. */
    void next() { m_texts.clear(); }
    bool isNull(int index) const override { return m_query.value(index).isNull(); }
    std::string_view text(int index) const override
    {
        const QByteArray &bytes = m_texts.emplace_back(m_query.value(index).toString().toUtf8());
        return std::string_view(bytes.constData(), size_t(bytes.size()));
    }
    double real(int index) const override { return m_query.value(index).toDouble(); }

private:
    const StoreQuery &m_query;
    // A list that never moves what it holds: the views handed out stay valid for the row.
    mutable std::deque<QByteArray> m_texts;
};

/** The SQLite error of the connection as the driver would report it. */
QSqlError sqliteError(sqlite3 *connection, int code)
{
    return QSqlError(QStringLiteral("Unable to fetch row"), QString::fromUtf8(sqlite3_errmsg(connection)),
                     QSqlError::StatementError, QString::number(code & 0xff));
}

} // namespace

sqlite3_stmt *Store::sqliteStatement(const QString &sql)
{
    if (sqlite3_stmt *kept = m_sqliteStatements.take(sql))
        return kept;
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    const int code = sqlite3_prepare_v3(m_sqlite, text.constData(), int(text.size()),
                                        SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw m_dialect.translate(sqliteError(m_sqlite, code));
    }
    return statement;
}

void Store::eachRow(const QString &sql, const QVariantList &binds,
                    const std::function<void(const StoreRow &)> &row)
{
    if (!m_sqlite) {
        // On PostgreSQL the driver takes the rows one answer at a time (forward only), each read
        // from the server's text in place; through the driver's values where its answer is not
        // libpq's. One answer of thousands of rows took longer: its memory is taken anew each time.
        StoreQuery query = exec(sql, binds);
        QueryRow values(query);
        while (query.next()) {
            if (const auto [rows, at] = query.currentRows(); rows) {
                row(PgResultRow(rows, at));
            } else {
                values.next();
                row(values);
            }
        }
        return;
    }
    beforeStatement(PlanChoice::eachRun);
    sqlite3_stmt *statement = sqliteStatement(sql);
    // Reset and kept for the next run however the reading ends; one run inside another of the same
    // text keeps its own.
    const auto keep = qScopeGuard([&] {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (m_sqliteStatements.contains(sql) || m_sqliteStatements.size() >= maxPreparedTexts)
            sqlite3_finalize(statement);
        else
            m_sqliteStatements.insert(sql, statement);
    });
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant &value = binds[i];
        int code = SQLITE_OK;
        if (value.isNull()) {
            code = sqlite3_bind_null(statement, i + 1);
        } else {
            switch (value.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
                code = sqlite3_bind_int64(statement, i + 1, value.toLongLong());
                break;
            case QMetaType::Double:
                code = sqlite3_bind_double(statement, i + 1, value.toDouble());
                break;
            default: {
                const QString text = value.toString();
                if (text.contains(QChar(0)))
                    throw ApiError::nulInText();
                const QByteArray bytes = text.toUtf8();
                code = sqlite3_bind_text(statement, i + 1, bytes.constData(), int(bytes.size()),
                                         SQLITE_TRANSIENT);
            }
            }
        }
        if (code != SQLITE_OK)
            throw m_dialect.translate(sqliteError(m_sqlite, code));
    }
    const SqliteRow values(statement);
    for (;;) {
        const int code = sqlite3_step(statement);
        if (code == SQLITE_DONE)
            return;
        if (code != SQLITE_ROW) {
            // As exec(): stopped for the request's time, it answers as out of time.
            RequestDeadline::check();
            throw m_dialect.translate(sqliteError(m_sqlite, code));
        }
        row(values);
    }
}

void Store::begin()
{
    // The same wait as SQLite's own for a lock held elsewhere, answered the same way.
    if (!begin(std::chrono::seconds(10)))
        throw ApiError::unavailable();
}

bool Store::begin(std::chrono::milliseconds wait, LockWaits lockWaits)
{
    if (m_depth == 0) {
        if (m_writeGate) {
            if (!m_writeGate->acquire(wait))
                return false;
            m_holdsGate = true;
        }
        QString sql = m_dialect.beginWrite();
        if (lockWaits == LockWaits::none) {
            if (m_sqlite) {
                // Another process's write lock is met by BEGIN IMMEDIATE alone: it fails busy at once
                // instead of waiting in SQLite's busy handler.
                sqlite3_busy_timeout(m_sqlite, 0);
                m_busyWaitOff = true;
            }
            if (const QString setting = m_dialect.noLockWaits(); !setting.isEmpty())
                sql += QStringLiteral("; ") + setting;
        }
        try {
            // A transaction begun after reads runs under the standing settings, sent with its BEGIN
            // for the transaction alone: the session keeps the reads' for the reads after it. One
            // begun inside a read keeps the read's.
            const bool ownSettings = m_readSettingsMs != 0 && !m_inTimedRead;
            if (ownSettings)
                sql += QStringLiteral("; ") + m_dialect.standingSettings(true);
            run(sql, {}, false, ownSettings ? std::nullopt : std::optional(PlanChoice::eachRun));
        } catch (...) {
            endTransaction();
            throw;
        }
    } else {
        exec(QStringLiteral("SAVEPOINT sp%1").arg(m_depth));
    }
    ++m_depth;
    return true;
}

bool Store::enterTimedRead()
{
    const std::optional<std::chrono::milliseconds> timeLeft = RequestDeadline::remaining();
    if (!timeLeft || m_depth > 0 || m_inTimedRead || m_dialect.readSettings(*timeLeft).isEmpty())
        return false;
    const qint64 grain = readTimeGrain.count();
    const qint64 limit = std::max<qint64>(1, (qint64(timeLeft->count()) + grain - 1) / grain) * grain;
    m_readWantedMs = limit;
    m_inTimedRead = true;
    return true;
}

void Store::applyReadSettings(PlanChoice plans)
{
    const bool kept = plans == PlanChoice::kept;
    if (m_readSettingsMs == m_readWantedMs && m_readPlansKept == kept)
        return;
    const qint64 limit = std::exchange(m_readSettingsMs, m_readWantedMs);
    const bool wasKept = std::exchange(m_readPlansKept, kept);
    try {
        run(m_dialect.readSettings(std::chrono::milliseconds(m_readWantedMs), kept), {}, false, std::nullopt);
    } catch (...) {
        // The settings of one text change together or not at all.
        m_readSettingsMs = limit;
        m_readPlansKept = wasKept;
        throw;
    }
}

void Store::leaveReadSettings()
{
    const qint64 limit = std::exchange(m_readSettingsMs, 0);
    try {
        run(m_dialect.standingSettings(false), {}, false, std::nullopt);
    } catch (...) {
        m_readSettingsMs = limit;
        throw;
    }
    m_readPlansKept = false;
}

void Store::commit()
{
    // The depth goes down only once the statement has run: a failed COMMIT is followed by rollback().
    if (m_depth == 1) {
        // Sent with the commit, never for a change rolled back.
        if (m_accessWritten)
            notify(accessChannel(), QString());
        execAll(m_beforeCommit + QStringList{QStringLiteral("COMMIT")});
    } else
        exec(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_depth - 1));
    --m_depth;
    if (m_depth == 0)
        endTransaction();
}

void Store::rollback()
{
    --m_depth;
    // A failed rollback leaves nothing to undo; the original failure is what the caller needs.
    QSqlQuery query(m_db);
    if (m_depth == 0)
        query.exec(QStringLiteral("ROLLBACK"));
    else
        query.exec(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(m_depth));
    if (m_depth == 0)
        endTransaction();
}

void Store::noteWrite(const QString &sql)
{
    if (!writesAccess(sql))
        return;
    // Counted once the change is visible to the other connections: on its own, now; inside a
    // transaction, when it ends (a rollback counts too, which only costs a cache refill).
    if (m_depth == 0) {
        ++s_accessGeneration;
        notify(accessChannel(), QString());
    } else {
        m_accessWritten = true;
    }
}

bool Store::beforeCommit(const QString &key, const QStringList &statements)
{
    if (m_depth == 0 || m_beforeCommitKeys.contains(key))
        return false;
    m_beforeCommitKeys.append(key);
    m_beforeCommit += statements;
    return true;
}

void Store::endTransaction()
{
    m_beforeCommitKeys.clear();
    m_beforeCommit.clear();
    if (m_accessWritten) {
        m_accessWritten = false;
        ++s_accessGeneration;
    }
    if (m_busyWaitOff) {
        m_busyWaitOff = false;
        sqlite3_busy_timeout(m_sqlite, sqliteBusyWaitMs);
    }
    if (m_holdsGate) {
        m_holdsGate = false;
        m_writeGate->release();
    }
    checkpointWhenDue();
}

void Store::checkpointWhenDue()
{
    if (m_logPages < checkpointPages)
        return;
    m_logPages = 0;
    // As SQLite's own checkpoint: it copies what no reader still needs, waits for nobody, and a
    // failure leaves the log to the next one. The connection's next commit reports the log again.
    QSqlQuery query(m_db);
    query.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
}

bool Store::listen(const QString &channel, std::function<void(const QString &payload)> onMessage)
{
    if (!hasMessages())
        return false;
    QSqlDriver *driver = m_db.driver();
    if (!driver->subscribeToNotification(channel))
        throw std::runtime_error("cannot listen to " + channel.toStdString());
    QObject::connect(driver, &QSqlDriver::notification, driver,
                     [channel, onMessage = std::move(onMessage)](const QString &name,
                                                                 QSqlDriver::NotificationSource source,
                                                                 const QVariant &payload) {
                         // Messages of this very connection were handled where they were sent.
                         if (name == channel && source == QSqlDriver::OtherSource)
                             onMessage(payload.toString());
                     });
    return true;
}

void Store::notify(const QString &channel, const QString &payload)
{
    const QString sql = m_dialect.notifySql();
    if (!sql.isEmpty())
        exec(sql, {channel, payload});
}

namespace {

/** The turn at setting the database up, held by one connection among every process on the database
 *  from construction to destruction, so that servers started together create the schema and migrate
 *  one at a time and each reads what the one before left. */
class SetUpTurn
{
public:
    explicit SetUpTurn(Store &store) : m_store(store)
    {
        for (const QString &statement : store.dialect().setUpTurn())
            store.exec(statement);
    }
    ~SetUpTurn()
    {
        const QString end = m_store.dialect().setUpTurnEnd();
        if (end.isEmpty())
            return;
        try {
            m_store.exec(end);
        } catch (const std::exception &) {
            // A connection that cannot run it is lost, and its turn ends with it.
        }
    }
    SetUpTurn(const SetUpTurn &) = delete;
    SetUpTurn &operator=(const SetUpTurn &) = delete;

private:
    Store &m_store;
};

} // namespace

void Store::createSchema(const QString &schema)
{
    // Every open but the first finds it there and takes no turn.
    if (exec(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ?"), {schema}).next())
        return;
    const SetUpTurn turn(*this);
    exec(m_dialect.createSchema(schema));
}

int Store::version()
{
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"));
    StoreQuery query = exec(QStringLiteral("SELECT MAX(version) FROM schema_version"));
    return query.next() ? query.value(0).toInt() : 0;
}

void Store::migrate(const QList<Migration> &steps)
{
    // Several servers may start at once on one database: the first to take the turn migrates, the
    // others read the version it left once they get it.
    const SetUpTurn turn(*this);
    const int current = version();
    const bool fromNothing = current == 0 && holdsNothingYet();
    if (fromNothing && startFromMigratedImage(steps))
        return;
    for (const Migration &step : steps) {
        if (step.version <= current)
            continue;
        transaction([&] {
            step.apply(*this);
            exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {step.version});
        });
    }
    if (fromNothing)
        keepMigratedImage(steps);
}

bool Store::holdsNothingYet()
{
    // Test programs ask for the copies (their main sets this); benchmarks time what a store does.
    static const bool copies = qEnvironmentVariableIsSet("MIROVEL_TEST_MIGRATED_COPIES");
    if (!m_privateMemory || !copies)
        return false;
    // The version table version() made is the only thing there.
    StoreQuery objects = exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    return objects.next() && objects.value(0).toInt() == 1;
}

bool Store::startFromMigratedImage(const QList<Migration> &steps)
{
    const QByteArray image = MigratedImages::ofProcess().find(versionsOf(steps));
    if (image.isEmpty() || !m_sqlite)
        return false;
    auto *copy = static_cast<unsigned char *>(sqlite3_malloc64(sqlite3_uint64(image.size())));
    if (!copy)
        return false;
    std::memcpy(copy, image.constData(), size_t(image.size()));
    // The statements prepared so far read the schema that goes; SQLite frees the copy with the
    // database, or at once when it refuses it.
    m_prepared.clear();
    return sqlite3_deserialize(m_sqlite, "main", copy, image.size(), image.size(),
                               SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) == SQLITE_OK;
}

void Store::keepMigratedImage(const QList<Migration> &steps)
{
    sqlite3_int64 size = 0;
    unsigned char *bytes = m_sqlite ? sqlite3_serialize(m_sqlite, "main", &size, 0) : nullptr;
    if (!bytes)
        return;
    QByteArray image(reinterpret_cast<const char *>(bytes), qsizetype(size));
    sqlite3_free(bytes);
    MigratedImages::ofProcess().keep(versionsOf(steps), std::move(image));
}

QDateTime Store::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

QDateTime Store::timestampFrom(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

QString Store::timestampText(const QDateTime &time)
{
    // Written from the instant itself: replies carry thousands of times, and formatting each
    // through a pattern costs microseconds. Years outside 1..9999 take the pattern's way.
    if (!time.isValid())
        return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
    const qint64 ms = time.toMSecsSinceEpoch();
    const qint64 msPerDay = 86400000;
    qint64 days = ms / msPerDay;
    qint64 rest = ms % msPerDay;
    if (rest < 0) {
        rest += msPerDay;
        --days;
    }
    // The civil date of a day count from 1970-01-01 (proleptic Gregorian).
    const qint64 z = days + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const qint64 day = doy - (153 * mp + 2) / 5 + 1;
    const qint64 month = mp < 10 ? mp + 3 : mp - 9;
    const qint64 year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 1 || year > 9999)
        return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ",
                  static_cast<long long>(year), static_cast<long long>(month), static_cast<long long>(day),
                  static_cast<long long>(rest / 3600000), static_cast<long long>(rest / 60000 % 60),
                  static_cast<long long>(rest / 1000 % 60), static_cast<long long>(rest % 1000));
    return QString::fromLatin1(text);
}

QVariant Store::toSql(const Column &column, const Json &value) const
{
    if (value.is_null())
        return typedNull(column.kind);
    switch (column.kind) {
    case ColumnKind::Text: {
        if (!value.is_string())
            throw ApiError::invalidValue(nullText(column.name, "text"));
        QString text = fromJsonText(value);
        const qsizetype bound = column.lengthBound();
        if (text.size() > bound && characterCount(text) > bound)
            throw ApiError::valueTooLong(QStringLiteral("column \"%1\"").arg(column.name), bound);
        return text;
    }
    case ColumnKind::Integer:
        if (const std::optional<qint64> number = wholeNumberOf(value))
            return QVariant(qlonglong(*number));
        throw ApiError::invalidValue(nullText(column.name, "integer"));
    case ColumnKind::Real:
        if (!value.is_number())
            throw ApiError::invalidValue(nullText(column.name, "number"));
        return QVariant(value.get<double>());
    case ColumnKind::Bool:
        if (!value.is_boolean())
            throw ApiError::invalidValue(nullText(column.name, "true or false"));
        return boolValue(value.get<bool>());
    case ColumnKind::Json: {
        const std::string text = value.dump();
        if (qsizetype(text.size()) > column.lengthBound())
            throw ApiError::valueTooLong(QStringLiteral("column \"%1\"").arg(column.name),
                                         column.lengthBound());
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    case ColumnKind::Timestamp: {
        static const QRegularExpression zoned(QStringLiteral(
            R"(^\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}(:\d{2}(\.\d{1,9})?)?(Z|[+-]\d{2}(:?\d{2})?)$)"));
        if (!value.is_string() || !zoned.match(fromJsonText(value)).hasMatch())
            throw ApiError::invalidValue(nullText(column.name, "timestamp with Z or an offset"));
        QString text = fromJsonText(value);
        text.replace(QLatin1Char(' '), QLatin1Char('T'));
        // Qt reads at most milliseconds; finer digits are cut, not rounded, so a time never moves forward.
        static const QRegularExpression fine(QStringLiteral(R"((\.\d{3})\d+)"));
        text.replace(fine, QStringLiteral("\\1"));
        const QDateTime time = timestampFrom(text);
        if (!time.isValid())
            throw ApiError::invalidValue(nullText(column.name, "timestamp with Z or an offset"));
        return timestampText(time);
    }
    case ColumnKind::Date: {
        static const QRegularExpression dateForm(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
        if (!value.is_string() || !dateForm.match(fromJsonText(value)).hasMatch() ||
            !QDate::fromString(fromJsonText(value), Qt::ISODate).isValid())
            throw ApiError::invalidValue(nullText(column.name, "date YYYY-MM-DD"));
        return fromJsonText(value);
    }
    }
    return typedNull(column.kind);
}

QVariant Store::boolValue(bool value) const
{
    if (m_dialect.kind() == SqlDialect::Kind::Postgres)
        return QVariant(value);
    return QVariant(qlonglong(value ? 1 : 0));
}

std::optional<Json> Store::fromStoreText(const Column &column, std::string_view text)
{
    const char *const end = text.data() + text.size();
    switch (column.kind) {
    case ColumnKind::Integer: {
        std::int64_t number = 0;
        const auto [last, error] = std::from_chars(text.data(), end, number);
        if (error != std::errc() || last != end)
            return std::nullopt;
        return Json(number);
    }
    case ColumnKind::Real: {
        double number = 0;
        const auto [last, error] = std::from_chars(text.data(), end, number);
        if (error != std::errc() || last != end)
            return std::nullopt;
        return Json(number);
    }
    case ColumnKind::Bool:
        if (text == "t" || text == "f")
            return Json(text == "t");
        return std::nullopt;
    case ColumnKind::Json:
        return storedJson(text);
    case ColumnKind::Timestamp:
        // A page selects its times as PostgreSQL writes them (SqlDialect::selectPageValue()).
        if (!storeTextIsJsonText(column, text)) {
            if (const std::optional<WireTime> wire = wireTimeFromPostgresText(text))
                return Json(std::string(wire->data(), wire->size()));
            return std::nullopt;
        }
        break;
    case ColumnKind::Date:
    case ColumnKind::Text:
        break;
    }
    if (!storeTextIsJsonText(column, text))
        return std::nullopt;
    return Json(std::string(text));
}

Json Store::fromSql(const Column &column, const QVariant &value) const
{
    if (value.isNull())
        return nullptr;
    switch (column.kind) {
    case ColumnKind::Integer:
        return std::int64_t(value.toLongLong());
    case ColumnKind::Real:
        return value.toDouble();
    case ColumnKind::Bool:
        return value.toLongLong() != 0 || value.toString() == QLatin1String("true");
    case ColumnKind::Json: {
        // Selected as its stored bytes on SQLite (SqlDialect::selectValue()), as text elsewhere.
        const QByteArray text =
            value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
        return storedJson(std::string_view(text.constData(), size_t(text.size())));
    }
    case ColumnKind::Timestamp:
        // PostgreSQL hands a timestamptz back as a time; SQLite keeps the stored text.
        if (value.typeId() == QMetaType::QDateTime)
            return timestampText(value.toDateTime()).toStdString();
        break;
    case ColumnKind::Date:
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(Qt::ISODate).toStdString();
        break;
    case ColumnKind::Text:
        if (value.typeId() == QMetaType::QByteArray)
            return value.toByteArray().toStdString();
        break;
    }
    return value.toString().toStdString();
}

} // namespace mirovel::backend
