#include "backend/sql_dialect.h"

#include "backend/api_error.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlError>
#include <algorithm>

namespace mirovel::backend {

Q_LOGGING_CATEGORY(lcStore, "mirovel.backend.store")

namespace {

QString onDeleteSql(OnDelete onDelete)
{
    switch (onDelete) {
    case OnDelete::Cascade:
        return QStringLiteral(" ON DELETE CASCADE");
    case OnDelete::SetNull:
        return QStringLiteral(" ON DELETE SET NULL");
    case OnDelete::Restrict:
        break;
    }
    return {};
}

/** The constraint name of a unique failure, found from the columns SQLite names ("t.a, t.b"). */
QString uniqueName(const QString &message)
{
    static const QRegularExpression indexForm(QStringLiteral("index '([A-Za-z0-9_]+)'"));
    if (const auto match = indexForm.match(message); match.hasMatch())
        return match.captured(1);
    static const QRegularExpression columnsForm(QStringLiteral("failed: (.*)$"));
    const auto match = columnsForm.match(message);
    if (!match.hasMatch())
        return QStringLiteral("unique");
    QString tableName;
    QStringList columns;
    for (const QString &part : match.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList pieces = part.trimmed().split(QLatin1Char('.'));
        if (pieces.size() != 2)
            continue;
        tableName = pieces[0];
        columns.append(pieces[1]);
    }
    if (const Table *table = Schema::instance().find(tableName)) {
        if (table->primaryKey == columns)
            return table->name + QStringLiteral("_pkey");
        for (const UniqueKey &key : table->uniques) {
            if (key.columns == columns)
                return key.name;
        }
    }
    return tableName + QLatin1Char('_') + columns.join(QLatin1Char('_')) + QStringLiteral("_key");
}

// Any fixed number names the set-up lock, the same whether held by a session or by a transaction.
constexpr int setUpLockKey = 842042;

} // namespace

QString SqlDialect::quote(const QString &identifier) const
{
    QString quoted = identifier;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString SqlDialect::literal(ColumnKind kind, const Json &value) const
{
    if (value.is_boolean()) {
        if (m_kind == Kind::Postgres)
            return value.get<bool>() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return value.get<bool>() ? QStringLiteral("1") : QStringLiteral("0");
    }
    if (value.is_number() && kind != ColumnKind::Json)
        return QString::fromStdString(value.dump());
    const std::string text =
        value.is_string() && kind != ColumnKind::Json ? value.get<std::string>() : value.dump();
    QString quoted = QString::fromStdString(text);
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString SqlDialect::columnType(ColumnKind kind) const
{
    const bool pg = m_kind == Kind::Postgres;
    switch (kind) {
    case ColumnKind::Text:
        return QStringLiteral("TEXT");
    case ColumnKind::Integer:
        return pg ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
    case ColumnKind::Real:
        return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    case ColumnKind::Bool:
        return pg ? QStringLiteral("BOOLEAN") : QStringLiteral("INTEGER");
    case ColumnKind::Json:
        return pg ? QStringLiteral("JSON") : QStringLiteral("TEXT");
    case ColumnKind::Timestamp:
        return pg ? QStringLiteral("TIMESTAMPTZ") : QStringLiteral("TEXT");
    case ColumnKind::Date:
        return pg ? QStringLiteral("DATE") : QStringLiteral("TEXT");
    }
    return QStringLiteral("TEXT");
}

QString SqlDialect::columnDefinition(const Column &column) const
{
    QString sql = quote(column.name) + QLatin1Char(' ') + columnType(column.kind);
    // Not-null is checked in C++ before every write; the store keeps it as a backstop, except
    // where the service fills the value itself after the row is built.
    if (column.required && !column.nextWhenAbsent)
        sql += QStringLiteral(" NOT NULL");
    if (column.defaultValue)
        sql += QStringLiteral(" DEFAULT ") + literal(column.kind, *column.defaultValue);
    // SQLite takes a reference to a table created later; PostgreSQL gets them once every table exists.
    if (column.reference && m_kind == Kind::Sqlite)
        sql += referenceSql(*column.reference);
    return sql;
}

QString SqlDialect::addColumn(const Table &table, const Column &column) const
{
    return QStringLiteral("ALTER TABLE ") + quote(table.name) + QStringLiteral(" ADD COLUMN ") +
           columnDefinition(column);
}

QStringList SqlDialect::createTable(const Table &table) const
{
    if (table.isView())
        return {QStringLiteral("CREATE VIEW ") + quote(table.name) + QStringLiteral(" AS ") + table.viewSql};
    QStringList parts;
    for (const Column &column : table.columns)
        parts.append(columnDefinition(column));
    if (!table.primaryKey.isEmpty()) {
        QStringList keys;
        for (const QString &key : table.primaryKey)
            keys.append(quote(key));
        parts.append(QStringLiteral("PRIMARY KEY (") + keys.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    QStringList statements{QStringLiteral("CREATE TABLE ") + quote(table.name) + QStringLiteral(" (\n  ") +
                           parts.join(QStringLiteral(",\n  ")) + QStringLiteral("\n)")};
    for (const UniqueKey &key : table.uniques) {
        QString keyColumns = key.expressionSql;
        if (keyColumns.isEmpty()) {
            QStringList quoted;
            for (const QString &column : key.columns)
                quoted.append(quote(column));
            keyColumns = quoted.join(QStringLiteral(", "));
        }
        QString sql = QStringLiteral("CREATE UNIQUE INDEX ") + quote(key.name) + QStringLiteral(" ON ") +
                      quote(table.name) + QStringLiteral(" (") + keyColumns + QLatin1Char(')');
        if (!key.whereSql.isEmpty())
            sql += QStringLiteral(" WHERE ") + key.whereSql;
        statements.append(sql);
    }
    // Every reference column and every company column gets an index: the access rules and the
    // cascades look rows up by them.
    for (const Column &column : table.columns) {
        if (!column.reference || (!table.primaryKey.isEmpty() && table.primaryKey.first() == column.name))
            continue;
        statements.append(QStringLiteral("CREATE INDEX ") +
                          quote(table.name + QLatin1Char('_') + column.name + QStringLiteral("_idx")) +
                          QStringLiteral(" ON ") + quote(table.name) + QStringLiteral(" (") +
                          quote(column.name) + QLatin1Char(')'));
    }
    return statements;
}

QString SqlDialect::listIndex(const Table &table, const QString &columnName, bool ascending) const
{
    // The keys are written as the reads write their ORDER BY (byteOrder, the same direction and
    // empties last), or the store would sort instead of walking the index. SQLite puts empties
    // last in a descending order by itself and has no NULLS clause in an index.
    const bool pg = m_kind == Kind::Postgres;
    const auto key = [&](const QString &name, bool asc) {
        QString sql = byteOrder(quote(name), table.column(name)->kind);
        if (!asc)
            sql += pg ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" DESC");
        return sql;
    };
    QStringList keys{quote(table.ownerColumn), key(columnName, ascending)};
    for (const QString &name : table.primaryKey)
        keys.append(key(name, true));
    return QStringLiteral("CREATE INDEX IF NOT EXISTS ") +
           quote(table.name + QStringLiteral("_list_") + columnName + QStringLiteral("_idx")) +
           QStringLiteral(" ON ") + quote(table.name) + QStringLiteral(" (") +
           keys.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString SqlDialect::referenceSql(const Reference &reference) const
{
    return QStringLiteral(" REFERENCES ") + quote(reference.table) + QLatin1Char('(') +
           quote(reference.column) + QLatin1Char(')') + onDeleteSql(reference.onDelete);
}

QStringList SqlDialect::addReferences(const Table &table) const
{
    QStringList statements;
    if (m_kind == Kind::Sqlite || table.isView())
        return statements;
    for (const Column &column : table.columns) {
        if (!column.reference)
            continue;
        statements.append(QStringLiteral("ALTER TABLE ") + quote(table.name) +
                          QStringLiteral(" ADD CONSTRAINT ") +
                          quote(table.name + QLatin1Char('_') + column.name + QStringLiteral("_fkey")) +
                          QStringLiteral(" FOREIGN KEY (") + quote(column.name) + QLatin1Char(')') +
                          referenceSql(*column.reference));
    }
    return statements;
}

QStringList SqlDialect::connectionSetup() const
{
    if (m_kind == Kind::Postgres)
        // Times travel in UTC; a statement running past 30 s is cancelled and answers 503.
        return {QStringLiteral("SET TIME ZONE 'UTC'"),
                QStringLiteral("SET statement_timeout = %1").arg(statementLimit.count()),
                QStringLiteral("SET client_min_messages = warning")};
    // A statement's undo pages stay in memory instead of a temporary file (a multi-row insert into
    // indexed tables writes them for every page it touches), and a transaction keeps up to 64 MiB of
    // changed pages (16,384 of 4 KiB) before writing them to the log early: both are time spent
    // holding the one write lock of the file. The file is read through a mapping of up to 1 GiB, shared
    // by every connection: a read of a large company's rows (ten thousand jobs, two thousand overdue
    // invoices, a search's candidates) otherwise reads most of its pages past the connection's 2 MiB
    // cache, one system call and copy per page.
    return {QStringLiteral("PRAGMA journal_mode = WAL"),   QStringLiteral("PRAGMA foreign_keys = ON"),
            QStringLiteral("PRAGMA synchronous = NORMAL"), QStringLiteral("PRAGMA temp_store = MEMORY"),
            QStringLiteral("PRAGMA cache_spill = 16384"),  QStringLiteral("PRAGMA mmap_size = 1073741824")};
}

QStringList SqlDialect::useSchema(const QString &schema) const
{
    if (m_kind != Kind::Postgres || schema.isEmpty())
        return {};
    return {QStringLiteral("SET search_path TO ") + quote(schema)};
}

QString SqlDialect::createSchema(const QString &schema) const
{
    return QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + quote(schema);
}

QStringList SqlDialect::setUpTurn() const
{
    if (m_kind != Kind::Postgres)
        return {};
    // The wait is not cut at the statement limit: the holder's own statements are, and its turn ends
    // with its connection.
    return {QStringLiteral("SET statement_timeout = 0"),
            QStringLiteral("SELECT pg_advisory_lock(%1)").arg(setUpLockKey),
            QStringLiteral("SET statement_timeout = %1").arg(statementLimit.count())};
}

QString SqlDialect::setUpTurnEnd() const
{
    return m_kind == Kind::Postgres ? QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(setUpLockKey)
                                    : QString();
}

QString SqlDialect::migrationLock() const
{
    return m_kind == Kind::Postgres ? QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(setUpLockKey)
                                    : QString();
}

QString SqlDialect::keyLock() const
{
    // The two-number form keeps these locks apart from the migration's single-number one.
    return m_kind == Kind::Postgres ? QStringLiteral("SELECT pg_advisory_xact_lock(842043, hashtext(?))")
                                    : QString();
}

QString SqlDialect::notifySql() const
{
    return m_kind == Kind::Postgres ? QStringLiteral("SELECT pg_notify(?, ?)") : QString();
}

QString SqlDialect::insertFromJson(const Table &table) const
{
    if (m_kind != Kind::Postgres)
        return {};
    QStringList names;
    for (const Column &column : table.columns)
        names.append(quote(column.name));
    const QString list = names.join(QStringLiteral(", "));
    // The table's own row type gives every column its type, so the JSON is read as a bound row would be.
    return QStringLiteral("INSERT INTO ") + quote(table.name) + QStringLiteral(" (") + list +
           QStringLiteral(") SELECT ") + list + QStringLiteral(" FROM json_populate_recordset(NULL::") +
           quote(table.name) + QStringLiteral(", ?::json)");
}

QString SqlDialect::beginWrite() const
{
    return m_kind == Kind::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

QString SqlDialect::noLockWaits() const
{
    if (m_kind != Kind::Postgres)
        return {};
    // 0 would mean no limit at all; a millisecond is the least wait the server takes.
    return QStringLiteral("SET LOCAL lock_timeout = 1");
}

QString SqlDialect::readSettings(std::chrono::milliseconds timeLimit, bool keptPlans) const
{
    if (m_kind != Kind::Postgres)
        return {};
    // 0 would mean no limit at all. A read's prepared statement is planned for the values of each
    // run unless its shape has one right plan for every company: after a few runs PostgreSQL would
    // otherwise keep one plan sized for an average company, which reads a large company's every row
    // (its whole quotes and customers for a page of them). A kept plan skips the planner's work (and
    // its memory, taken and handed back to the system at every run) where it cannot go wrong.
    return QStringLiteral("SET statement_timeout = %1; SET plan_cache_mode = %2")
        .arg(std::max<qint64>(1, qint64(timeLimit.count())))
        .arg(keptPlans ? QStringLiteral("force_generic_plan") : QStringLiteral("force_custom_plan"));
}

QString SqlDialect::standingSettings(bool transactionOnly) const
{
    if (m_kind != Kind::Postgres)
        return {};
    // DEFAULT is the value the connection started with, the server's own choice.
    const QString scope = transactionOnly ? QStringLiteral("SET LOCAL") : QStringLiteral("SET");
    return QStringLiteral("%1 statement_timeout = %2; %1 plan_cache_mode = DEFAULT")
        .arg(scope)
        .arg(statementLimit.count());
}

QString SqlDialect::jsonArrayContainsText(const QString &columnSql) const
{
    if (m_kind == Kind::Postgres)
        return QStringLiteral("EXISTS (SELECT 1 FROM json_array_elements_text(") + columnSql +
               QStringLiteral(") AS e(v) WHERE e.v = ?)");
    return QStringLiteral("EXISTS (SELECT 1 FROM json_each(") + columnSql +
           QStringLiteral(") WHERE json_each.value = ?)");
}

QString SqlDialect::byteOrder(const QString &expressionSql, ColumnKind kind) const
{
    // Only text has a collation; PostgreSQL refuses one on times, numbers and the rest.
    if (m_kind == Kind::Postgres && kind == ColumnKind::Text)
        return expressionSql + QStringLiteral(" COLLATE \"C\"");
    return expressionSql; // SQLite compares text with BINARY unless told otherwise
}

QString SqlDialect::selectValue(const QString &columnSql, ColumnKind kind) const
{
    if (m_kind == Kind::Postgres && kind == ColumnKind::Timestamp)
        return QStringLiteral("to_char(") + columnSql +
               QStringLiteral(" AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')");
    // SQLite hands the driver a text as UTF-16, converted on the way: a stored U+FFFE or U+FFFF
    // comes out as U+FFFD. The stored UTF-8 itself comes as bytes.
    if (m_kind == Kind::Sqlite && (kind == ColumnKind::Text || kind == ColumnKind::Json))
        return QStringLiteral("CAST(") + columnSql + QStringLiteral(" AS BLOB)");
    return columnSql;
}

QString SqlDialect::selectPageValue(const QString &columnSql, ColumnKind kind) const
{
    if (m_kind == Kind::Postgres && kind == ColumnKind::Timestamp)
        return columnSql;
    return selectValue(columnSql, kind);
}

ApiError SqlDialect::translate(const QSqlError &error) const
{
    const QString text = error.databaseText();
    if (m_kind == Kind::Postgres)
        return translatePostgres(error.nativeErrorCode(), text);
    if (text.contains(QLatin1String("UNIQUE constraint failed")))
        return ApiError::duplicate(uniqueName(text));
    if (text.contains(QLatin1String("FOREIGN KEY constraint failed")))
        return ApiError::foreignKey(QStringLiteral("row"), QStringLiteral("foreign_key"));
    if (text.contains(QLatin1String("NOT NULL constraint failed"))) {
        const QString column = text.section(QLatin1Char('.'), -1).trimmed();
        return ApiError::notNull(column);
    }
    if (text.contains(QLatin1String("database is locked")) || text.contains(QLatin1String("busy")))
        return ApiError::unavailable();
    // Stopped at the request's time (SQLITE_INTERRUPT).
    if (error.nativeErrorCode() == QLatin1String("9"))
        return ApiError::tookTooLong();
    // The store's own words stay in the log: they may name values, which never go to a client.
    qCWarning(lcStore) << "store failure:" << error.nativeErrorCode() << text;
    return ApiError::internal();
}

ApiError SqlDialect::translatePostgres(const QString &state, const QString &text) const
{
    // The SQLSTATE decides; names are read from the message only where the answer carries them.
    static const QRegularExpression quotedName(QStringLiteral("\"([^\"]+)\""));
    const auto firstQuoted = [&text]() {
        const auto match = quotedName.match(text);
        return match.hasMatch() ? match.captured(1) : QString();
    };
    if (state == QLatin1String("23505")) {
        static const QRegularExpression constraint(QStringLiteral("unique constraint \"([^\"]+)\""));
        const auto match = constraint.match(text);
        return ApiError::duplicate(match.hasMatch() ? match.captured(1) : QStringLiteral("unique"));
    }
    if (state == QLatin1String("23503"))
        return ApiError::foreignKey(QStringLiteral("row"), QStringLiteral("foreign_key"));
    if (state == QLatin1String("23502"))
        return ApiError::notNull(firstQuoted());
    // Cancelled at the statement's time.
    if (state == QLatin1String("57014"))
        return ApiError::tookTooLong();
    // Lock or serialisation conflicts, a lost or closing server.
    if (state == QLatin1String("55P03") || state == QLatin1String("40001") ||
        state == QLatin1String("40P01") || state.startsWith(QLatin1String("08")) ||
        state.startsWith(QLatin1String("57P")) || state.isEmpty())
        return ApiError::unavailable();
    qCWarning(lcStore) << "store failure:" << state << text;
    return ApiError::internal();
}

} // namespace mirovel::backend
