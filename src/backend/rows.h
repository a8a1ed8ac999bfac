#pragma once

#include "engine/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace mirovel::backend {

class Store;

// Row access for the service's own code (auth and procedures), by declared
// table name: every column name comes from the schema, every value is bound.
// No access rule applies here; callers have checked the caller's rights.

/** A boolean as the store binds it (0/1 on SQLite, a real boolean on PostgreSQL). */
QVariant sqlBool(const Store &store, bool value);

/** All columns of the rows matching `whereSql` (fixed SQL text with `?` placeholders). */
QList<Json> selectRows(Store &store, const QString &table, const QString &whereSql,
                       const QVariantList &binds = {}, const QString &orderSql = {});

/** selectRows for the named (declared) columns alone, in their order: a reader of a few columns then
 *  leaves the large ones (signatures, designs) unread. */
QList<Json> selectColumns(Store &store, const QString &table, const QStringList &columns,
                          const QString &whereSql, const QVariantList &binds = {},
                          const QString &orderSql = {});

/** The one row matching, or nothing. */
std::optional<Json> selectRow(Store &store, const QString &table, const QString &whereSql,
                              const QVariantList &binds = {});

/** The rows (all columns) whose declared column equals a JSON value of its kind, in primary-key order. */
QList<Json> selectRowsBy(Store &store, const QString &table, const QString &column, const Json &value);

/** The first such row, or null. */
Json selectRowBy(Store &store, const QString &table, const QString &column, const Json &value);

/** Inserts a row: declared defaults fill what `values` leaves out, `id` gets a
 *  fresh UUID when the table has one, `created_at` (and `updated_at`) come from
 *  the store's clock. Returns the row as stored. */
Json insertRow(Store &store, const QString &table, Json values);

/** Inserts the rows as insertRow does, many to a statement: a few hundred rows of bound values on SQLite,
 *  a few thousand handed over as one JSON value on PostgreSQL. */
void insertRows(Store &store, const QString &table, const QList<Json> &rows);

/** One INSERT statement with every value converted and bound, ready to run. */
struct PreparedInsert
{
    QString sql;
    QVariantList binds;
};

/** The statements insertRows runs for the rows (ids and times filled in now), made without running
 *  them: a large write converts its rows before its transaction and holds the write lock only to run
 *  them. Throws as insertRows does for a value its column refuses. */
QList<PreparedInsert> prepareInsert(const Store &store, const QString &table, const QList<Json> &rows);
void runPrepared(Store &store, const QList<PreparedInsert> &statements);

/** updateRows for many rows, each with values of its own: every object of `rows` holds the row's key
 *  (`keyColumn`) and the same other columns to set (and `updated_at` is set as updateRows sets it). On
 *  PostgreSQL a statement per few thousand rows, handed over as one JSON value; on SQLite, which has no
 *  round trips, a statement per row. */
void updateRowsByKey(Store &store, const QString &table, const QString &keyColumn, const QList<Json> &rows);

/** Sets the given columns (and `updated_at` when the table has one) on the
 *  matching rows; returns how many changed. */
int updateRows(Store &store, const QString &table, const Json &values, const QString &whereSql,
               const QVariantList &binds);

/** Makes concurrent writers of one row take turns for the rest of the caller's transaction: a second
 *  caller waits here until the first commits, then reads what it wrote. A row lock on PostgreSQL;
 *  SQLite's write transaction already excludes every other writer, so there nothing is run. True
 *  when a lock was taken (a row read before may have changed meanwhile). */
bool lockRow(Store &store, const QString &table, const QString &column, const QVariant &value);

/** lockRow for the row `id` of a company's table, taken only when the row is that company's: a row of
 *  another company is neither locked nor waited for, as a missing one would not be. */
bool lockCompanyRow(Store &store, const QString &table, const QString &id, const QString &companyId);

/** The row `id` of a company's table, locked in the same statement against other writers until the
 *  transaction ends (on PostgreSQL; SQLite's write transaction already excludes them): the row as the last
 *  writer before left it. Nothing for a row that is absent or another company's, which is neither locked
 *  nor waited for. */
std::optional<Json> lockedCompanyRow(Store &store, const QString &table, const QString &id,
                                     const QString &companyId);

/** The next value of a company's named counter for a year (1 first), drawn inside the caller's
 *  transaction: concurrent draws wait for each other on the counter's row, so no value is given twice.
 *  A counter that does not run by year uses year 0. */
qint64 nextCounter(Store &store, const QString &companyId, const QString &name, int year);

} // namespace mirovel::backend
