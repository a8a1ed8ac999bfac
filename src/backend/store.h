#pragma once

#include "backend/api_error.h"
#include "backend/schema.h"
#include "backend/sql_dialect.h"
#include "backend/write_gate.h"
#include "engine/json.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// libpq's result of a statement (PGresult), read in place where a statement's rows come whole, and
// its connection (PGconn), on which a page's statement runs by PostgreSQL's own protocol.
struct pg_result;
struct pg_conn;
struct sqlite3;
struct sqlite3_stmt;

namespace mirovel::backend {

class Store;

/** One numbered step of the database's layout; applied once, in order, inside a transaction. */
struct Migration
{
    int version = 0;
    QString description;
    std::function<void(Store &)> apply;
};

/** A statement running on a store's connection: its rows are read with next() and value().
 *  When it ends, its prepared form goes back to the store, so the next run of the same text skips
 *  preparing (on PostgreSQL a round trip to the server each way). */
class StoreQuery
{
public:
    StoreQuery(StoreQuery &&other) noexcept;
    StoreQuery &operator=(StoreQuery &&) = delete;
    StoreQuery(const StoreQuery &) = delete;
    StoreQuery &operator=(const StoreQuery &) = delete;
    ~StoreQuery();

    /** Moves to the next row; false past the last. A statement stopped while its rows were coming
     *  (the request's time, a cancelled or lost connection) throws the service's error for it instead
     *  of looking like the end of its rows. */
    bool next();
    QVariant value(int index) const;
    /** The value as the JSON of the column's kind, as Store::fromSql() makes it. Where the rows came
     *  whole from PostgreSQL (Store::execPage()) it is read from the server's own text in place,
     *  without the driver's value and its conversions. */
    Json json(const Column &column, int index) const;
    /** Appends the value's JSON text, as jsonText() writes json(column, index): where the rows came
     *  whole, a text, a day or a time goes from the server's text into the reply without a Json made
     *  of it. */
    void appendJson(std::string &out, const Column &column, int index) const;
    bool isNull(int index) const;
    int numRowsAffected() const;

private:
    friend class Store;
    StoreQuery(Store *store, const Store &origin, QString sql, QSqlQuery query);
    /** The rows of a statement that Store ran on libpq itself; the query owns them. */
    StoreQuery(const Store &origin, pg_result *rows);

    /** libpq's answer the driver holds, where it is libpq's. */
    const pg_result *driverRows() const;
    /** The answer holding the current row and the row's place in it; null where the rows are not
     *  libpq's. */
    std::pair<const pg_result *, int> currentRows() const;
    /** The place of the current row among the rows that came whole. */
    int row() const { return m_owned ? m_at : m_query.at(); }

    Store *m_store = nullptr; // null when the statement is not kept for reuse
    const Store *m_origin = nullptr;
    QString m_sql;
    QSqlQuery m_query;
    const pg_result *m_rows = nullptr; // every row of the statement, where they came whole
    pg_result *m_owned = nullptr;      // the same, where the store ran the statement on libpq itself
    int m_at = -1;                     // the current row of m_owned
};

/** A row of a statement read in place (Store::eachRow): its values as the store holds them, without a
 *  QVariant made of each. Valid only inside the call it is handed to. */
class StoreRow
{
public:
    virtual bool isNull(int index) const = 0;
    /** The value as UTF-8 text (a number or a day as the store writes it as text). */
    virtual std::string_view text(int index) const = 0;
    /** The value as a real, as StoreQuery::value(index).toDouble() reads it. */
    virtual double real(int index) const = 0;

protected:
    ~StoreRow() = default;
};

/** One database connection, owned by the thread that opened it; every value goes in as a bound parameter. */
class Store
{
public:
    /** Opens "sqlite:<path>" (the folder is created), "sqlite::memory:" (a private database) or
     *  "postgresql://user@host:port/db[?schema=name]" (the schema is created when missing).
     *  Throws std::runtime_error for an address it cannot open. */
    static std::unique_ptr<Store> open(const QString &dbUrl);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    const SqlDialect &dialect() const { return m_dialect; }

    /** Names the database for what the stores of this process share about it: its address, or this
     *  store's own name for a private in-memory database. */
    const QString &databaseKey() const { return m_databaseKey; }

    /** Grows whenever a write to sessions, accounts, memberships or companies commits through any
     *  store of the process (counted once its transaction ends), so that what was read of them while
     *  it had one value is known to be current while it keeps that value. */
    static quint64 accessGeneration();
    /** The channel on which a committed change of sessions, accounts, memberships or companies is
     *  announced to every connection of the database (where the store has messages), so that the
     *  other servers on it drop what they keep of them at once. */
    static const QString &accessChannel();
    /** Counts a change announced on accessChannel() by another connection. */
    static void accessChangedElsewhere();

    /** Runs one statement. A failure throws the service's error for it (duplicate key → 409 23505, …). */
    StoreQuery exec(const QString &sql, const QVariantList &binds = {});
    /** How a statement of a read (readWithinTime()) is planned on PostgreSQL. */
    enum class PlanChoice {
        /** For the values of each run: a company's own size decides (a large company's list walks
         *  its index where an average one's would be sorted whole). */
        eachRun,
        /** Once for the statement's text, kept for every run: for shapes whose plan is the same for
         *  every company (a list walked in an index that gives its order, related rows joined by
         *  their key), which then cost the server no planning at all. */
        kept,
    };

    /** Runs one statement of a bounded number of rows (a page, under a LIMIT) as exec() does. On
     *  PostgreSQL a statement with values goes as the protocol's prepared statement (runPrepared()),
     *  its rows come in one answer instead of one answer per row, and StoreQuery::json() reads them
     *  from the server's text in place; inside a read it is planned as `plans` says. */
    StoreQuery execPage(const QString &sql, const QVariantList &binds = {},
                        PlanChoice plans = PlanChoice::eachRun);
    /** Runs a read and hands its rows one by one to `row`, read in place: on SQLite straight from the
     *  statement, without the copy of every value that a StoreQuery row makes (for a list of thousands
     *  of rows written out as they are read, those copies cost more than the statement); on PostgreSQL
     *  from the server's text of rows that come in one answer, as execPage()'s. Fails as exec() does;
     *  the statement stays prepared for its next run. */
    void eachRow(const QString &sql, const QVariantList &binds,
                 const std::function<void(const StoreRow &)> &row);
    /** Runs statements without values in their order: on PostgreSQL in one round trip (a new
     *  schema's hundreds of statements were as many round trips), on SQLite one after another. */
    void execAll(const QStringList &statements);

    /** Runs work in a transaction: commit on return, rollback on any exception, which is rethrown.
     *  Nested calls become savepoints, so an inner failure undoes only the inner part when caught. */
    template <typename F> auto transaction(F &&work) -> std::invoke_result_t<F &>
    {
        begin();
        return finishBegun(work);
    }
    bool inTransaction() const { return m_depth > 0; }

    /** Runs work, a read, so that none of its statements runs past the request's time: on PostgreSQL
     *  under the connection's read settings (SqlDialect::readSettings(): the server cancels a
     *  statement at the time the request has left, rounded up to readTimeGrain, and plans it as its
     *  PlanChoice says), set for the session and sent with a statement only when they differ from
     *  the last statement's, so that a read of one statement is one round trip; the next statement
     *  outside a read restores the standing settings first.
     *  Elsewhere as it is (SQLite stops a statement at the request's time itself). Inside a
     *  transaction or outside a request, as it is. Its statements run outside any transaction, each
     *  on its own snapshot as they would in a read-committed one. */
    template <typename F> auto readWithinTime(F &&work) -> std::invoke_result_t<F &>
    {
        if (!enterTimedRead())
            return work();
        const TimedRead scope{*this};
        return work();
    }

    /** The step to which a read's time is rounded up, so that reads with about the same time left
     *  share their settings: a read may run this much past its time before the server cancels it. */
    static constexpr std::chrono::milliseconds readTimeGrain{10};

    /** Statements run once just before the outermost open transaction commits, after all of its work
     *  (on PostgreSQL in the commit's own round trip); never when it rolls back. Registered under a
     *  key: asking again with the same key within one transaction adds nothing and answers false. */
    bool beforeCommit(const QString &key, const QStringList &statements);

    /** Runs work in a transaction as transaction() does, unless it would wait for another writer:
     *  another connection of the process holding a SQLite file's write turn, another process (an
     *  import) holding the file's write lock, or on PostgreSQL another transaction holding a lock that
     *  a statement of the work needs. Then nothing of it stays written and it answers false. For
     *  bookkeeping that may as well be written a little later and must never hold up the request it
     *  goes with. Inside an open transaction it is a savepoint of that transaction, whose turn is
     *  taken already. */
    template <typename F> bool transactionIfFree(F &&work)
    {
        try {
            if (!begin(std::chrono::milliseconds(0), LockWaits::none))
                return false;
            finishBegun(work);
        } catch (const ApiError &error) {
            // The BEGIN or a statement met another's lock and failed at once; all is rolled back.
            if (error.status() != 503)
                throw;
            return false;
        }
        return true;
    }

    /** True where connections tell each other of events (PostgreSQL); see listen() and notify(). */
    bool hasMessages() const { return !m_dialect.notifySql().isEmpty(); }

    /** Calls onMessage with the payload of every message sent on the channel by another connection,
     *  from this thread's event loop; false where the store has no such messages (SQLite). */
    bool listen(const QString &channel, std::function<void(const QString &payload)> onMessage);
    /** Sends a message on the channel to every other connection listening to it, once the current
     *  transaction (if any) commits; nothing where the store has no such messages. */
    void notify(const QString &channel, const QString &payload);

    /** Applies the migrations above the stored version; the version row records the last one. */
    void migrate(const QList<Migration> &migrations);
    int version();

    /** The server clock every stored time comes from; tests may set their own. */
    QDateTime now() const;
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    /** A time in its wire and stored form: UTC with milliseconds, "2026-03-07T09:05:00.123Z". */
    static QString timestampText(const QDateTime &time);
    /** The instant of a stored or wire time: timestampText's form or any ISO 8601 time with "Z" or an
     *  offset; invalid for other text. */
    static QDateTime timestampFrom(const QString &text);

    /** A JSON value of the column's kind as the value to bind; throws 400 22P02 when it does not convert. */
    QVariant toSql(const Column &column, const Json &value) const;
    /** A boolean as this store binds it. */
    QVariant boolValue(bool value) const;
    /** A stored value as the column's JSON form. */
    Json fromSql(const Column &column, const QVariant &value) const;
    /** A non-null value as PostgreSQL writes it in text (times in their wire form, as
     *  SqlDialect::selectValue() selects them, or in PostgreSQL's own, as selectPageValue() does, cut
     *  to the millisecond) as the column's JSON form, the same as fromSql() makes of the driver's value
     *  selected by selectValue(); nothing for a text not of that form. */
    static std::optional<Json> fromStoreText(const Column &column, std::string_view text);

private:
    friend class StoreQuery;

    Store(QSqlDatabase database, SqlDialect dialect, QString connectionName);
    static std::unique_ptr<Store> openPostgres(const QString &dbUrl);
    static std::unique_ptr<Store> finishOpen(QSqlDatabase db, SqlDialect dialect, const QString &name,
                                             const QString &schema);
    /** Creates the connection's named schema where it is missing, in the set-up turn. */
    void createSchema(const QString &schema);
    void begin();
    enum class LockWaits { usual, none };
    /** Begins unless the write turn does not come within `wait` (false then, nothing begun). With
     *  LockWaits::none (where nothing is begun yet), no statement of the transaction waits for a lock
     *  held outside the process's write turn: its BEGIN or statement fails with 503 instead. */
    bool begin(std::chrono::milliseconds wait, LockWaits lockWaits = LockWaits::usual);
    /** Ends a timed read when its work ends, however it ends. */
    struct TimedRead
    {
        Store &store;
        ~TimedRead() { store.m_inTimedRead = false; }
    };
    /** Takes the request's time for the read settings where readWithinTime() uses them (false
     *  where it runs the work as it is); they are sent with the read's first statement. */
    bool enterTimedRead();
    /** Inside a timed read, puts the connection under the read settings for a statement planned as
     *  `plans` says, where it is not under them already. */
    void applyReadSettings(PlanChoice plans);
    /** Puts the connection back under the standing settings after reads. */
    void leaveReadSettings();
    /** Runs work in the transaction just begun: commit on return, rollback on any exception. */
    template <typename F> auto finishBegun(F &work) -> std::invoke_result_t<F &>
    {
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F &>>) {
                work();
                commit();
            } else {
                auto result = work();
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }
    void commit();
    void rollback();
    void endTransaction();
    /** Copies a long SQLite log back into the file, outside the write turn. */
    void checkpointWhenDue();
    /** Counts a statement that changed sessions, accounts, memberships or companies. */
    void noteWrite(const QString &sql);
    /** `plans`: how a statement of a timed read is planned; none for a statement that carries the
     *  settings it runs under (the settings' own, a BEGIN with its transaction's). */
    StoreQuery run(const QString &sql, const QVariantList &binds, bool page,
                   std::optional<PlanChoice> plans = PlanChoice::eachRun);
    /** Takes back a finished statement for the next run of its text. */
    void keepPrepared(const QString &sql, QSqlQuery query);
    /** PostgreSQL: runs a statement with values by PostgreSQL's own protocol for prepared statements
     *  (prepared once per text, then each run one message carrying its values), its rows whole;
     *  nothing for a value of a kind it does not send, which then goes through the driver. */
    std::optional<StoreQuery> runPrepared(const QString &sql, const QVariantList &binds, PlanChoice plans);
    /** The name of the connection's prepared statement of a text, prepared now when it has none. */
    QByteArray preparedName(const QString &sql, int values);
    /** Hands the messages libpq read while a statement of runPrepared() ran to the listeners, from
     *  this thread's event loop, as the driver hands those it reads. */
    void passOnMessages();
    /** A private in-memory database that holds nothing but the version table, in a program that
     *  asks for copies of migrated ones (MIROVEL_TEST_MIGRATED_COPIES). */
    bool holdsNothingYet();
    /** Makes such a database a copy of one migrated by the same steps in this process (false where
     *  none was, or SQLite refused it). */
    bool startFromMigratedImage(const QList<Migration> &steps);
    /** Keeps the image of such a database just migrated, for the next ones. */
    void keepMigratedImage(const QList<Migration> &steps);
    /** What every statement does first: the request's time checked and, outside a transaction, a due
     *  checkpoint and the standing settings back after reads. */
    void beforeStatement(std::optional<PlanChoice> plans);
    /** SQLite: the statement of the text prepared on the connection itself, kept for its next run. */
    sqlite3_stmt *sqliteStatement(const QString &sql);

    QSqlDatabase m_db;
    SqlDialect m_dialect;
    QString m_connectionName;
    int m_depth = 0;
    // The session runs under the read settings for this time limit (milliseconds), or under the
    // standing ones (0).
    qint64 m_readSettingsMs = 0;
    bool m_readPlansKept = false; // under the read settings: plans kept (PlanChoice::kept)
    qint64 m_readWantedMs = 0;    // the time limit of the timed read in hand
    bool m_inTimedRead = false;
    QString m_databaseKey;
    bool m_accessWritten = false;   // a write of the open transaction changes accessGeneration() at its end
    QStringList m_beforeCommitKeys; // of the open transaction
    QStringList m_beforeCommit;
    std::function<QDateTime()> m_clock;
    // Idle prepared statements by text; a text may have several when one runs inside another's rows.
    QHash<QString, QList<QSqlQuery>> m_prepared;
    // PostgreSQL: the connection's own handle, and the statements runPrepared() prepared on it: their
    // names by text, and how many were named.
    pg_conn *m_pg = nullptr;
    QHash<QString, QByteArray> m_pgStatements;
    quint64 m_pgNamed = 0;
    // SQLite: the connection's own handle, and the statements eachRow() prepared on it by text.
    sqlite3 *m_sqlite = nullptr;
    QHash<QString, sqlite3_stmt *> m_sqliteStatements;
    // Connections of this process to one SQLite file write one after the other through this gate
    // instead of polling SQLite's lock; empty for other stores.
    std::shared_ptr<WriteGate> m_writeGate;
    bool m_holdsGate = false;
    // SQLite: the open transaction runs without the busy wait, which comes back when it ends.
    bool m_busyWaitOff = false;
    // Pages in the SQLite file's log after this connection's last commit; past a threshold the log is
    // copied into the file once the write turn is handed on (see checkpointWhenDue()).
    int m_logPages = 0;
    // A SQLite database in memory, of this connection alone.
    bool m_privateMemory = false;
};

/** The service's migrations, oldest first. */
const QList<Migration> &migrations();

} // namespace mirovel::backend
