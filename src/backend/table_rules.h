#pragma once

#include "engine/json.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>

namespace mirovel::backend {

class Permissions;
class Store;
struct RestQuery;
struct Settings;
struct Table;

/** What a write of one request knows: the store, the caller's rights, the server time of the request. */
struct WriteContext
{
    Store &store;
    const Permissions &permissions;
    const Settings &settings;
    QString now;                                    // the request's server time in wire form
    std::function<void(const Json &)> notification; // called for every notification row written
    /** The customer's online acceptance (its `accepted_at` in wire form) the writer agreed to take
     *  back with this write; empty for none (quote_acceptance.h). */
    QString takesBack = QString();
};

/** The rules and effects of single tables that a declaration cannot say, checked in C++ for every row. */
namespace table_rules {

enum class Write { Insert, Update, Delete };

/** Positions one quote holds at most; its order makes a unit of every piece of every position. */
inline constexpr qint64 maxPositionsPerQuote = 500;

/** Before an insert: row is complete (defaults applied, service columns set); may adjust it or refuse. */
void beforeInsert(const WriteContext &context, const Table &table, Json &row);
/** The money a quote or position carries inside its JSON, as beforeInsert and beforeUpdate check it
 *  (a write that checks the rest of its rules itself). */
void checkJsonMoney(const Table &table, const Json &row);
/** Before an update: old is the stored row, row the new version, patch the client's columns (service ones
 * removed). */
void beforeUpdate(const WriteContext &context, const Table &table, const Json &old, Json &row,
                  const Json &patch);
void beforeDelete(const WriteContext &context, const Table &table, const Json &old);
/** After the write, in the same transaction: activity (of updates and deletes), notifications. */
void afterWrite(const WriteContext &context, const Table &table, Write write, const Json &old,
                const Json &row);
/** After the last row of one request's inserts (`rows`, as stored): their activity entries, and the
 *  totals they add to, each counted once over all of its rows (an invoice's paid sum and status), not
 *  once per row. */
void afterInserts(const WriteContext &context, const Table &table, const QList<Json> &rows);
/** A row on its way out to the caller: costs and other users' private columns left out. */
void outgoing(const Table &table, Json &row, const Permissions &permissions);
/** True for a table whose rows outgoing() may change; the rows of others go out as they are stored. */
bool changesOutgoing(const Table &table);
/** Refuses (403 42501) a filter, order or or=(…) term naming a column the caller cannot read in the rows
 * the request reaches: which rows match would tell the hidden value. `write` is set for updates and
 * deletes, which reach cost rows that sellers write without reading. */
void requireReadableTerms(const Table &table, const RestQuery &query, const Permissions &permissions,
                          bool write);

} // namespace table_rules

} // namespace mirovel::backend
