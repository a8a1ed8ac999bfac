/*
 * Builds and runs the SQL by which the service's own code reads, inserts, updates and locks rows
 * of declared tables. Reads turn each result row into a JSON object through the column kinds of
 * the schema. Inserts first complete each row with its ids, times and defaults, then become
 * prepared statements, either tuples of bound values or one JSON text, which run in a separate
 * step. Updates join SET and WHERE texts whose bound values must follow the order of the
 * placeholders. No transaction is opened here, so work of several statements, the row locks and
 * the counter all rely on the caller's.
 */
#include "backend/rows.h"

#include "backend/api_error.h"
#include "backend/crypto.h"
#include "backend/json_text.h"
#include "backend/request_deadline.h"
#include "backend/schema.h"
#include "backend/sql_dialect.h"
#include "backend/store.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

namespace mirovel::backend {
namespace {

// The reference stays good for the whole run, since it points into the one constant schema. An
// unknown name is a mistake in the service's code, not in a request, hence a logic_error and no
// ApiError.
const Table &declared(const QString &name)
{
    const Table *table = Schema::instance().find(name);
    if (!table)
        throw std::logic_error("undeclared table " + name.toStdString());
    return *table;
}

const Column &declaredColumn(const Table &table, const std::string &name)
{
    const Column *column = table.column(QString::fromStdString(name));
    if (!column)
        throw std::logic_error("undeclared column " + name + " of " + table.name.toStdString());
    return *column;
}

} // namespace

QVariant sqlBool(const Store &store, bool value)
{
    // A column made up on the spot: toSql picks the bound form from the kind, so a flag that
    // belongs to no declared column is still bound as one that does.
    Column flag;
    flag.kind = ColumnKind::Bool;
    return store.toSql(flag, value);
}

namespace {

/** The rows of `columns` of the table, each a row of them in their order. */
template <typename Columns>
QList<Json> selectFrom(Store &store, const Table &table, const Columns &columns, const QString &whereSql,
                       const QVariantList &binds, const QString &orderSql)
{
    // The SELECT list follows the order of `columns`, and the reading loop below counts on that
    // order.
    QStringList names;
    for (const Column &column : columns)
        names << store.dialect().selectValue(store.dialect().quote(column.name), column.kind);
    QString sql = QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                  store.dialect().quote(table.name);
    // An empty condition selects the whole table.
    if (!whereSql.isEmpty())
        sql += QStringLiteral(" WHERE ") + whereSql;
    if (!orderSql.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderSql;
    StoreQuery query = store.exec(sql, binds);
    QList<Json> rows;
    while (query.next()) {
        Json row = Json::object();
        // Values are fetched by position, not by name: result column 0 belongs to the first of
        // `columns`, and so on. Both loops must therefore walk the same list.
        int index = 0;
        for (const Column &column : columns)
            row[column.name.toStdString()] = store.fromSql(column, query.value(index++));
        rows.append(std::move(row));
    }
    // A statement stopped for the request's time ends as if it had no more rows.
    RequestDeadline::check();
    return rows;
}

} // namespace

QList<Json> selectRows(Store &store, const QString &tableName, const QString &whereSql,
                       const QVariantList &binds, const QString &orderSql)
{
    const Table &table = declared(tableName);
    return selectFrom(store, table, table.columns, whereSql, binds, orderSql);
}

QList<Json> selectColumns(Store &store, const QString &tableName, const QStringList &columnNames,
                          const QString &whereSql, const QVariantList &binds, const QString &orderSql)
{
    const Table &table = declared(tableName);
    // References to the schema's own columns, in the order the caller named them. selectFrom takes
    // this list and a table's full column list alike, as a wrapper converts to `const Column &` in
    // its loops.
    std::vector<std::reference_wrapper<const Column>> columns;
    for (const QString &name : columnNames)
        columns.push_back(declaredColumn(table, name.toStdString()));
    return selectFrom(store, table, columns, whereSql, binds, orderSql);
}

std::optional<Json> selectRow(Store &store, const QString &table, const QString &whereSql,
                              const QVariantList &binds)
{
    // The query sets no limit: when several rows match, all of them are read and the first is
    // kept, in whatever order the store returned them. The condition should therefore name one row
    // at most.
    QList<Json> rows = selectRows(store, table, whereSql, binds);
    if (rows.isEmpty())
        return std::nullopt;
    return std::move(rows.first());
}

QList<Json> selectRowsBy(Store &store, const QString &tableName, const QString &column, const Json &value)
{
    const Table &table = declared(tableName);
    // Ordering by the full primary key makes the result repeatable, so selectRowBy picks the same
    // row each time among several with one value.
    QStringList order;
    for (const QString &key : table.primaryKey)
        order << store.dialect().quote(key);
    // The comparison is a plain `=`, which in SQL never holds for NULL: a value that binds as NULL
    // finds no rows, not the rows where the column is empty.
    return selectRows(
        store, tableName,
        store.dialect().quote(declaredColumn(table, column.toStdString()).name) + QStringLiteral(" = ?"),
        {store.toSql(declaredColumn(table, column.toStdString()), value)}, order.join(QStringLiteral(", ")));
}

Json selectRowBy(Store &store, const QString &table, const QString &column, const Json &value)
{
    const QList<Json> rows = selectRowsBy(store, table, column, value);
    return rows.isEmpty() ? Json() : rows.first();
}

namespace {

/** The row as it will be stored: defaults, a fresh id and the store's time fill what values leave out.
 *  Its fields are the table's columns in their order. */
Json completed(const Table &table, const QString &now, const Json &values)
{
    Json row = Json::object();
    // Appending to the field list directly keeps the fields in table order. toJsonRow depends on
    // it, as it takes field i to be column i.
    auto &fields = fieldList(row);
    fields.reserve(table.columns.size());
    std::size_t given = 0;
    for (const Column &column : table.columns) {
        std::string name = column.name.toStdString();
        // Stays null when nothing below fills it. Whether the column accepts null is not checked
        // here.
        Json value;
        // A key that is present wins even when its value is null, so an explicit null suppresses
        // the default, the fresh id or the time.
        if (const auto found = values.find(name); found != values.end()) {
            value = *found;
            ++given;
        } else if (column.name == QLatin1String("created_at") || column.name == QLatin1String("updated_at")) {
            value = now.toStdString();
        } else if (column.name == QLatin1String("id") &&
                   table.primaryKey == QStringList{QStringLiteral("id")} && column.kind == ColumnKind::Text) {
            value = crypto::uuidV4().toStdString();
        } else if (column.defaultValue) {
            value = *column.defaultValue;
        }
        fields.emplace_back(std::move(name), std::move(value));
    }
    // A typo in the service's own code must not pass silently: a key that is no column.
    if (given != values.size()) {
        // `given` counts the keys that matched a column. With three keys of which two are columns
        // it is 2, not 3, and this loop throws at the one that declaredColumn does not find.
        for (const auto &[name, value] : values.items())
            declaredColumn(table, name);
    }
    return row;
}

/** One INSERT of the rows, every value converted for its column. */
PreparedInsert prepareCompleted(const Store &store, const Table &table, const QList<Json> &rows)
{
    QStringList names;
    for (const Column &column : table.columns)
        names << store.dialect().quote(column.name);
    // One tuple of placeholders, `(?, ?, ?)` for a table of three columns. It is repeated for each
    // row, so two such rows need six bound values.
    const QString marks =
        QLatin1Char('(') +
        QStringList(qsizetype(table.columns.size()), QStringLiteral("?")).join(QStringLiteral(", ")) +
        QLatin1Char(')');
    QStringList tuples;
    PreparedInsert statement;
    for (const Json &row : rows) {
        tuples << marks;
        // Values are bound row by row in the column order of `names`, the order in which the
        // placeholders are read.
        for (const Column &column : table.columns)
            statement.binds << store.toSql(column, row[column.name.toStdString()]);
    }
    statement.sql = QStringLiteral("INSERT INTO ") + store.dialect().quote(table.name) +
                    QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ") +
                    tuples.join(QStringLiteral(", "));
    return statement;
}

} // namespace

Json insertRow(Store &store, const QString &tableName, Json values)
{
    const Table &table = declared(tableName);
    // This completed row is also what the caller gets back; nothing is read again from the store
    // after the insert.
    Json row = completed(table, Store::timestampText(store.now()), values);
    runPrepared(store, {prepareCompleted(store, table, {row})});
    return row;
}

void insertRows(Store &store, const QString &table, const QList<Json> &rows)
{
    // All rows are converted before the first statement runs, so a value refused in conversion
    // stops the call with nothing written.
    runPrepared(store, prepareInsert(store, table, rows));
}

namespace {

/** A value as json_populate_recordset reads it: checked and converted as its column binds it
 *  (Store::toSql), times in their stored form. */
void toJsonValue(const Store &store, const Column &column, Json &value)
{
    // Called for its checks as much as for its result: the JSON path must refuse the same values
    // as the path with bound ones.
    const QVariant bound = store.toSql(column, value);
    // Whatever would be bound as NULL becomes a JSON null, so both ways of inserting store the
    // same.
    if (bound.isNull()) {
        value = nullptr;
        return;
    }
    switch (column.kind) {
    case ColumnKind::Text:
        // Inside JSON a NUL is an escape that the store's check of bound texts never sees.
        if (value.get_ref<const std::string &>().find('\0') != std::string::npos)
            throw ApiError::nulInText();
        break;
    case ColumnKind::Integer:
        // Taken from the bound value, so the JSON text carries the very number a placeholder would
        // have received.
        value = bound.toLongLong();
        break;
    case ColumnKind::Timestamp:
        value = bound.toString().toStdString();
        break;
    case ColumnKind::Real:
    case ColumnKind::Bool:
    case ColumnKind::Json:
    case ColumnKind::Date:
        break; // the value as given is the value bound
    }
}

/** A completed row (its fields the table's columns in order) as json_populate_recordset reads it. */
void toJsonRow(const Store &store, const Table &table, Json &row)
{
    // Fields and columns are paired by index alone, without comparing names. Only a row built by
    // completed() may come here.
    auto &fields = fieldList(row);
    for (std::size_t i = 0; i < fields.size(); ++i)
        toJsonValue(store, table.columns[i], fields[i].second);
}

/** The rows as JSON arrays of a few thousand each, one bound value per statement: a statement of bound
 *  values holds a few hundred rows, and PostgreSQL parses and converts each of its values apart (50,000
 *  articles took 4 s of statements that way). */
QList<PreparedInsert> prepareJsonInsert(const Store &store, const Table &table, const QString &sql,
                                        const QString &now, const QList<Json> &rows)
{
    // Whichever limit is reached first ends a statement: 12,000 small rows make three, of 5,000,
    // 5,000 and 2,000 rows.
    constexpr int rowsPerStatement = 5000;
    // 8 MiB of JSON text. The size is tested after a row is appended, so a statement can exceed
    // this by part of its last row.
    constexpr std::size_t bytesPerStatement = std::size_t(8) << 20;
    QList<PreparedInsert> statements;
    std::string text;
    int count = 0;
    // Closes the array, makes it the single bound value of a statement and starts afresh. It must
    // run only when `count` is above zero, or the text would be a lone bracket.
    const auto flush = [&] {
        text += ']';
        statements.append({sql, {QString::fromUtf8(text.data(), qsizetype(text.size()))}});
        text.clear();
        count = 0;
    };
    for (const Json &values : rows) {
        Json row = completed(table, now, values);
        toJsonRow(store, table, row);
        // A count of zero marks the first row after the start or a flush, which opens a new array;
        // later rows are parted by commas.
        text += count == 0 ? '[' : ',';
        appendJsonValue(text, row);
        if (++count == rowsPerStatement || text.size() >= bytesPerStatement)
            flush();
    }
    // The rows short of a full statement. With no rows at all, nothing was begun and the list
    // stays empty.
    if (count > 0)
        flush();
    return statements;
}

} // namespace

QList<PreparedInsert> prepareInsert(const Store &store, const QString &tableName, const QList<Json> &rows)
{
    const Table &table = declared(tableName);
    // Read once, so all rows of one call that bring no times of their own share the same
    // created_at and updated_at, however many statements they fill.
    const QString now = Store::timestampText(store.now());
    // The dialect decides the path: a non-empty text is an INSERT taking one JSON value, an empty
    // one means that rows go in as bound values.
    const QString fromJson = store.dialect().insertFromJson(table);
    if (!fromJson.isEmpty())
        return prepareJsonInsert(store, table, fromJson, now, rows);
    // Well below every store's limit of bound values per statement.
    const qsizetype perStatement = std::max<qsizetype>(1, 4000 / qsizetype(table.columns.size()));
    QList<PreparedInsert> statements;
    QList<Json> batch;
    for (const Json &values : rows) {
        batch.append(completed(table, now, values));
        // A table of 20 columns gets 4000 / 20 = 200 rows per statement. The lower limit of 1
        // keeps the size from becoming 0 for a table of more than 4000 columns.
        if (batch.size() == perStatement) {
            statements.append(prepareCompleted(store, table, batch));
            batch.clear();
        }
    }
    if (!batch.isEmpty())
        statements.append(prepareCompleted(store, table, batch));
    return statements;
}

void runPrepared(Store &store, const QList<PreparedInsert> &statements)
{
    // Each statement stands by itself; only the caller's transaction makes a list of them succeed
    // or fail as a whole.
    for (const PreparedInsert &statement : statements)
        store.exec(statement.sql, statement.binds);
}

void updateRowsByKey(Store &store, const QString &tableName, const QString &keyColumn,
                     const QList<Json> &rows)
{
    // The statement further down takes its columns from the first row, so there must be one.
    if (rows.isEmpty())
        return;
    const Table &table = declared(tableName);
    const std::string key = keyColumn.toStdString();
    if (store.dialect().kind() != SqlDialect::Kind::Postgres) {
        for (const Json &row : rows) {
            // The key comes out of a copy, so it serves only in the condition and is not set.
            // updateRows then adds updated_at as for a single update.
            Json values = row;
            values.erase(key);
            updateRows(store, tableName, values, store.dialect().quote(keyColumn) + QStringLiteral(" = ?"),
                       {store.toSql(declaredColumn(table, key), row[key])});
        }
        return;
    }
    const SqlDialect &dialect = store.dialect();
    QStringList sets;
    std::vector<const Column *> columns;
    // The first row's fields fix the columns for all rows. The key stays in `columns`, because the
    // join needs it in the JSON, but is left out of `sets`.
    for (const auto &[name, value] : rows.first().items()) {
        const Column &column = declaredColumn(table, name);
        columns.push_back(&column);
        if (name != key)
            sets << dialect.quote(column.name) + QStringLiteral(" = v.") + dialect.quote(column.name);
    }
    QVariantList before;
    // Rows that bring their own updated_at keep it; naming the column twice in one SET would be an
    // error.
    if (table.hasUpdatedAt && !rows.first().contains("updated_at")) {
        sets << dialect.quote(QStringLiteral("updated_at")) + QStringLiteral(" = ?");
        before << Store::timestampText(store.now());
    }
    // The table's own row type gives every column its type, so the JSON is read as bound values would be.
    const QString sql = QStringLiteral("UPDATE ") + dialect.quote(table.name) + QStringLiteral(" AS t SET ") +
                        sets.join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM json_populate_recordset(NULL::") + dialect.quote(table.name) +
                        QStringLiteral(", ?::json) AS v WHERE t.") + dialect.quote(keyColumn) +
                        QStringLiteral(" = v.") + dialect.quote(keyColumn);
    constexpr qsizetype rowsPerStatement = 5000;
    // For 12,000 rows the parts begin at 0, 5,000 and 10,000, and the inner bound cuts the last
    // one to 2,000.
    for (qsizetype first = 0; first < rows.size(); first += rowsPerStatement) {
        Json part = Json::array();
        for (qsizetype i = first; i < std::min(rows.size(), first + rowsPerStatement); ++i) {
            Json row = Json::object();
            for (const Column *column : columns) {
                // A field the first row has and this one lacks is sent as null and overwrites the
                // stored value, which is why the rows must share the same fields.
                Json value = rows[i].value(column->name.toStdString(), Json());
                toJsonValue(store, *column, value);
                row[column->name.toStdString()] = std::move(value);
            }
            part.push_back(std::move(row));
        }
        // The placeholder for updated_at stands in SET, ahead of the JSON one in FROM, so its
        // value is bound first.
        QVariantList binds = before;
        binds << QString::fromStdString(part.dump());
        store.exec(sql, binds);
    }
}

int updateRows(Store &store, const QString &tableName, const Json &values, const QString &whereSql,
               const QVariantList &binds)
{
    const Table &table = declared(tableName);
    QStringList sets;
    QVariantList all;
    for (const auto &[name, value] : values.items()) {
        const Column &column = declaredColumn(table, name);
        sets << store.dialect().quote(column.name) + QStringLiteral(" = ?");
        all << store.toSql(column, value);
    }
    // A time given by the caller is kept. Otherwise the row is stamped, even when `values` is
    // empty.
    if (table.hasUpdatedAt && !values.contains("updated_at")) {
        sets << store.dialect().quote(QStringLiteral("updated_at")) + QStringLiteral(" = ?");
        all << Store::timestampText(store.now());
    }
    // The condition's values come last because WHERE follows SET in the text. Unlike in
    // selectFrom, the condition may not be empty: the word WHERE is always written.
    all << binds;
    StoreQuery query =
        store.exec(QStringLiteral("UPDATE ") + store.dialect().quote(table.name) + QStringLiteral(" SET ") +
                       sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + whereSql,
                   all);
    // The database counts the rows that matched, including those that already held these values.
    return query.numRowsAffected();
}

bool lockRow(Store &store, const QString &table, const QString &column, const QVariant &value)
{
    if (store.dialect().kind() != SqlDialect::Kind::Postgres)
        return false;
    // Table and column enter the text unquoted, so they must be fixed names of the service that
    // need no quoting; only the value is bound. The result true tells that the statement ran, also
    // when no row matched.
    store.exec(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? FOR UPDATE").arg(table, column), {value});
    return true;
}

bool lockCompanyRow(Store &store, const QString &table, const QString &id, const QString &companyId)
{
    if (store.dialect().kind() != SqlDialect::Kind::Postgres)
        return false;
    store.exec(QStringLiteral("SELECT 1 FROM %1 WHERE id = ? AND company_id = ? FOR UPDATE").arg(table),
               {id, companyId});
    return true;
}

std::optional<Json> lockedCompanyRow(Store &store, const QString &table, const QString &id,
                                     const QString &companyId)
{
    const bool postgres = store.dialect().kind() == SqlDialect::Kind::Postgres;
    // The lock clause travels at the end of the condition. That works because selectRow passes no
    // order, so nothing is written after it.
    return selectRow(store, table,
                     QStringLiteral("id = ? AND company_id = ?") +
                         (postgres ? QStringLiteral(" FOR UPDATE") : QString()),
                     {id, companyId});
}

qint64 nextCounter(Store &store, const QString &companyId, const QString &name, int year)
{
    // The first draw inserts 1, and each later one adds 1 to the stored value. Writing before
    // reading matters: the write holds the counter's row until the transaction ends, so the SELECT
    // below sees this draw and no other. A rollback undoes the draw, and its number is given out
    // again. ON CONFLICT needs a unique key over these three columns.
    store.exec(QStringLiteral(
                   "INSERT INTO counters (company_id, name, year, value, created_at) VALUES (?, ?, ?, 1, ?) "
                   "ON CONFLICT (company_id, name, year) DO UPDATE SET value = counters.value + 1"),
               {companyId, name, year, Store::timestampText(store.now())});
    StoreQuery value = store.exec(
        QStringLiteral("SELECT value FROM counters WHERE company_id = ? AND name = ? AND year = ?"),
        {companyId, name, year});
    // The statement above made sure that the row exists, so there is one to step to.
    value.next();
    return value.value(0).toLongLong();
}

} // namespace mirovel::backend
