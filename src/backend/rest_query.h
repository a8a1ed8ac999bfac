#pragma once

#include "backend/ilike.h"
#include "backend/schema.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>
#include <utility>

namespace mirovel::backend {

class Store;
struct Request;

/** A select list checked against the schema: columns and embedded relations in the order asked. */
struct SelectNode
{
    struct Embed;
    struct Entry
    {
        const Column *column = nullptr; // a column, or
        int embed = -1;                 // an index into embeds
    };
    const Table *table = nullptr;
    QList<Entry> entries;
    QList<Embed> embeds;
};

struct SelectNode::Embed
{
    const Relation *relation = nullptr;
    SelectNode node; // node.table is the related table
};

/** One condition of a request; values are already converted to the column's kind for binding. */
struct Filter
{
    enum class Op { Eq, In, IsNull, IsTrue, IsFalse, NotIsNull, NotIsTrue, NotIsFalse, AnyIlike };
    Op op = Op::Eq;
    const Column *column = nullptr;                          // unused for AnyIlike
    QVariantList values;                                     // Eq: one; In: the list
    QList<std::pair<const Column *, IlikePattern>> patterns; // AnyIlike: column and pattern
};

struct OrderKey
{
    const Column *column = nullptr;
    bool ascending = true;
    bool nullsFirst = false;
};

/** The parsed query string of a table request. Every name in it is a declared one. */
struct RestQuery
{
    SelectNode select;
    QList<Filter> filters;
    QList<OrderKey> order;
    std::optional<qint64> limit;
    QList<const Column *> onConflict;

    /** Parses and validates; throws 400 bad_select/bad_filter/42703/22P02. */
    static RestQuery parse(const Table &table, const Request &request, const Store &store);
    bool hasPatternFilter() const;
};

/** Parses a select list for a table (exposed for tests); throws 400 bad_select or 42703. */
SelectNode parseSelect(const Table &table, const QString &text);

/** The SQL condition of the filters, joined by AND, with its binds. Patterns are part of it where the
 *  store matches them (patternsInStatement); elsewhere the condition only narrows the rows to those
 *  that may match (searchCandidateSql) and the patterns are left to patternsLeft. */
QString filterSql(Store &store, const Table &table, const QList<Filter> &filters, QVariantList &binds);

/** True where the statement matches ilike patterns itself: SQLite, through the service's own function,
 *  which folds case as the service does. PostgreSQL's lower-casing follows the server's locale, so
 *  there the patterns run over the fetched rows. */
bool patternsInStatement(const Store &store);

/** The pattern filters that filterSql left out, to be checked over the fetched rows. */
QList<Filter> patternsLeft(const Store &store, const QList<Filter> &filters);

} // namespace mirovel::backend
