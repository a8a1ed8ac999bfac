#pragma once

#include "backend/rest_query.h"
#include "backend/table_rules.h"
#include "engine/json.h"

#include <QHash>
#include <optional>

namespace mirovel::backend {

/** Inserts, upserts, updates and deletes rows of one table under the caller's rights; one request, one
 * transaction (the caller's). */
class RowWriter
{
public:
    RowWriter(const WriteContext &context, const Table &table);

    /** Each row is inserted; the keys of the written rows come back in order. */
    QList<Json> insert(const Json &rows);
    /** A row written from outside the app (the operator's import), checked as insert() checks it but
     *  for the table's access rule, under which the app inserts no row into it. Its key. */
    Json insertImported(const Json &row);
    /** Rows whose conflict key exists are updated with the sent columns, the others inserted. */
    QList<Json> upsert(const Json &rows, const QList<const Column *> &conflict);
    /** Every visible row matching the filters gets the patch; 404 when none. */
    QList<Json> update(const Json &patch, const QList<Filter> &filters);
    /** Every visible row matching the filters is deleted (none is a success). Returns their keys before
     * deletion. */
    QList<Json> remove(const QList<Filter> &filters,
                       const std::function<void(const QList<Json> &)> &beforeDeletion);

    /** A new row as insert() would store it (service columns, defaults, the company checked against
     *  the caller's rights) and its values checked, without the table's rules, reference checks or
     *  the write: for a caller that checks those itself and writes many rows at once. */
    Json checkedNewRow(const Json &object);

    /** The key (primary-key columns) of a row. */
    Json keyOf(const Json &row) const;

private:
    Json clientColumns(const Json &object) const;
    /** The row an insert of `object` stores, before the table's rules. */
    Json newRow(const Json &object, bool byAccessRule);
    QString resolveCompany(const Json &object);
    /** Inserts one row, checked by the table's access rule unless the caller stands for the operator;
     *  answers it as stored. */
    Json insertOne(const Json &object, bool byAccessRule = true);
    /** Makes the rest of the request recount the kept job sums once, when the table counts in them. */
    void gatherRecounts() const;
    Json updateOne(const Json &old, const Json &patch);
    void validate(const Json &row, const Json *old = nullptr) const;
    void checkReferences(const Json &row, const Json *old) const;
    /** The company of the row of `target` whose `column` holds `value` ("" for a table without
     *  companies); nothing when there is none. */
    std::optional<QString> referencedCompany(const Table &target, const QString &column,
                                             const Json &value) const;
    void checkStillReferenced(const Json &old) const;
    void requireWritable(const Json &old, const Json &patch) const;
    QList<Json> targets(const QList<Filter> &filters);
    /** The primary-key condition of a row, its values appended to binds. */
    QString keyCondition(const Json &row, QVariantList &binds) const;

    const WriteContext &m_context;
    const Table &m_table;
    mutable QHash<QString, QString> m_referenced; // found parents' companies, by table, column and value
};

} // namespace mirovel::backend
