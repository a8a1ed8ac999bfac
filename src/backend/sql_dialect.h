#pragma once

#include "backend/schema.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

class QSqlError;

namespace mirovel::backend {

class ApiError;

/** Every piece of SQL that differs between the stores, so the rest of the service writes portable SQL. */
class SqlDialect
{
public:
    enum class Kind { Sqlite, Postgres };

    /** How long a statement may run on PostgreSQL outside a read (the server cancels it then). */
    static constexpr std::chrono::milliseconds statementLimit{30'000};

    explicit SqlDialect(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }

    /** A declared (already validated) name as an SQL identifier. */
    QString quote(const QString &identifier) const;
    QString columnType(ColumnKind kind) const;
    /** The statements that create a table (or view) with its keys, references and indexes. */
    QStringList createTable(const Table &table) const;
    /** An index serving the list read of an owner's rows (a company's, a user's) in the order of one
     *  column, empties last, with the primary key breaking ties as every read does. */
    QString listIndex(const Table &table, const QString &column, bool ascending) const;
    /** The statement that adds a declared column to an existing table. */
    QString addColumn(const Table &table, const Column &column) const;
    /** The references of a table where the store adds them after every table exists (none on SQLite). */
    QStringList addReferences(const Table &table) const;
    /** Statements run once on every new connection. */
    QStringList connectionSetup() const;
    /** Statements that make a named schema the connection's own (it need not exist yet); none for SQLite. */
    QStringList useSchema(const QString &schema) const;
    /** The statement that creates a named schema when it is missing. */
    QString createSchema(const QString &schema) const;
    /** Statements that give this connection the turn at setting the database up (its schema, its
     *  migrations) among every connection of every process on it, waiting as long as another holds it;
     *  the turn is held until setUpTurnEnd() or the connection's end. None where each migration step's
     *  write transaction already excludes the others. */
    QStringList setUpTurn() const;
    QString setUpTurnEnd() const;
    /** A statement that holds the set-up turn until the transaction ends, for set-up work done inside
     *  one transaction; empty where the write transaction already excludes the others. */
    QString migrationLock() const;
    /** A statement that holds a lock named by the text bound to its placeholder until the transaction
     *  ends, so that transactions of one name run one after the other; empty where the write
     *  transaction already excludes the others. */
    QString keyLock() const;
    /** A statement sending a message (channel, payload: the next two placeholders) to the other
     *  connections of the database; empty where the store has no such messages. */
    QString notifySql() const;
    /** An INSERT of every declared column of the table from the rows of a JSON array (objects keyed by
     *  column name) bound to its one placeholder; empty where the store has no such form (SQLite, where
     *  a statement of bound values costs no round trip). */
    QString insertFromJson(const Table &table) const;
    /** Starts a write transaction that holds the write lock from the start, so it never fails half-way on an
     * upgrade. */
    QString beginWrite() const;
    /** A setting sent with beginWrite() for a transaction that must never wait for a lock held by
     *  another transaction: a statement that would wait fails at once (503 unavailable) instead. Empty
     *  where the store does it otherwise (SQLite: Store turns its busy wait off). */
    QString noLockWaits() const;
    /** The settings a connection's reads run under, for the whole session (one round trip, kept
     *  while the next reads have the same time and plans): their statements are cancelled once
     *  `timeLimit` has passed, and planned for the values of each run, or with `keptPlans` run on
     *  the one plan PostgreSQL keeps for their text (Store::PlanChoice). Empty where the store has
     *  no such settings (SQLite stops a statement at the request's time itself). */
    QString readSettings(std::chrono::milliseconds timeLimit, bool keptPlans = false) const;
    /** The settings every statement but a read's runs under, undoing readSettings(): the statement
     *  limit of 30 s and the server's own choice of plans; with `transactionOnly` for the
     *  transaction just begun alone (sent with its BEGIN). Empty where readSettings() is. */
    QString standingSettings(bool transactionOnly) const;
    /** A condition true when the JSON array in columnSql holds the text bound to the next placeholder. */
    QString jsonArrayContainsText(const QString &columnSql) const;
    /** An expression of a column of that kind, ordering text byte-wise, the same on every store. */
    QString byteOrder(const QString &expressionSql, ColumnKind kind) const;
    /** A column as a select list reads it. PostgreSQL hands times over as text in their wire form:
     *  its driver would turn them into local times, and every such conversion takes the process's
     *  time-zone lock, which service threads reading hundreds of rows then queue on. SQLite hands
     *  texts and JSON over as their stored UTF-8 bytes (a QByteArray value): its driver reads text as
     *  UTF-16, and SQLite's conversion to it turns U+FFFE and U+FFFF into U+FFFD. */
    QString selectValue(const QString &columnSql, ColumnKind kind) const;
    /** A column as the select list of a page reads it, whose rows come whole and are read from
     *  PostgreSQL's own text (Store::execPage()): as selectValue(), but a time comes as PostgreSQL
     *  writes it, which the reader makes the wire form (Store::fromStoreText()). Written by to_char,
     *  the eight times of a page of quotes took a third of PostgreSQL's processor time per page. */
    QString selectPageValue(const QString &columnSql, ColumnKind kind) const;
    /** Turns a store failure into the service's error; unknown failures become 500 internal. */
    ApiError translate(const QSqlError &error) const;

private:
    ApiError translatePostgres(const QString &state, const QString &text) const;
    /** A declared default as SQL text; only ever given values of the schema's declarations. */
    QString literal(ColumnKind kind, const Json &value) const;
    QString columnDefinition(const Column &column) const;
    QString referenceSql(const Reference &reference) const;

    Kind m_kind;
};

} // namespace mirovel::backend
