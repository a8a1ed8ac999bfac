#pragma once

#include "backend/rest_query.h"
#include "engine/json.h"

#include <QString>
#include <QVariantList>
#include <vector>

namespace mirovel::backend {

class Permissions;
class Store;
class StoreQuery;

/** Reads rows with their embedded relations, leaving out every row the caller may not see. */
class RowReader
{
public:
    RowReader(Store &store, const Permissions &permissions);

    struct Result
    {
        Json rows = Json::array();
        qint64 total = -1; // with count: the matching rows without the limit
    };

    /** The rows of a parsed query: visible, filtered, ordered, limited (maxRows caps it when above 0). */
    Result read(const RestQuery &query, bool withCount, qint64 maxRows);

    /** The rows of the node's table under an extra condition (for write representations), primary-key order.
     */
    Json readWhere(const SelectNode &node, const QString &conditionSql, const QVariantList &binds);

private:
    struct Fetch
    {
        QString where;
        QVariantList binds;
        QList<OrderKey> order;
        std::optional<qint64> limit;
        std::optional<qint64> stopAfter; // rows kept, after which reading ends
        bool topLevel = true;
        bool joinEmbeds = false;            // fetch the node's embeds in the same statement (see joinable())
        const Column *joinColumn = nullptr; // fetched as well: embedded rows are grouped by it
        // SQLite: the search index's entries (a JSON array) of the only rows that may match the
        // search; the statement reads those rows by id instead of walking the list.
        QString candidates;
        // Each row written as JSON text in the select list's shape as it is read (see writable()).
        bool written = false;
        // One owner's rows in the order of a list index, filtered by nothing else (see walksList()):
        // the statement's plan is the same for an owner of any size, so the store keeps it.
        bool listWalk = false;
    };

    /** The rows of the node's table as `how` says, checked against the patterns left to the service;
     *  `read` (when given) counts the rows the statement gave, matching or not. */
    std::vector<Json> fetch(const SelectNode &node, const Fetch &how, const QList<Filter> &patterns,
                            qint64 *read = nullptr);
    /** SQLite: the search index's candidates for the query's first search it narrows (see
     *  searchCandidates); empty when it narrows none. */
    QString indexedCandidates(const RestQuery &query, std::optional<qint64> limit) const;
    /** True when the query reads one owner's rows (an eq filter on the owner column and nothing
     *  else) in the order of a list index (hasListIndex()): PostgreSQL walks the index's first
     *  entries for a page whatever the owner's size. */
    static bool walksList(const RestQuery &query);
    /** True when every embed of the node is one related row with no embeds of its own, which one
     *  statement fetches with the node's rows (a left join on the relation and the related table's
     *  access rule). */
    static bool joinable(const SelectNode &node);
    /** True when the node's rows go out as the store holds them, so each can be written as JSON text
     *  straight from the statement's values: none of the caller's companies is suspended, no rule
     *  changes a row of its tables on the way out, and every embed is joined in the statement. A
     *  page of rows of dozens of values each otherwise costs the service more in building, writing
     *  and freeing their Json than the statement costs the store. */
    bool writable(const SelectNode &node) const;
    /** An embedded row read from its joined columns, starting at `first`; null when absent or hidden. */
    Json joinedRow(const SelectNode &node, const QList<const Column *> &columns, const StoreQuery &query,
                   int first) const;
    /** Throws 403 company_suspended when a count would include rows of a suspended company. */
    void refuseSuspendedCount(const SelectNode &node, const Fetch &how);
    void embed(const SelectNode &node, std::vector<Json> &rows);
    /** The row in the select list's shape; consume moves the values out of row instead of copying. */
    Json project(const SelectNode &node, Json &row, bool consume) const;
    bool isIdentity(const SelectNode &node, size_t fetchedFields) const;
    QList<const Column *> fetchedColumns(const SelectNode &node, const Fetch &how,
                                         const QList<Filter> &patterns) const;

    Store &m_store;
    const Permissions &m_permissions;
};

} // namespace mirovel::backend
