#pragma once

#include "backend/request.h"
#include "engine/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>
#include <utility>

namespace mirovel::client {

class Client;

/** One table request being built: columns, filters, order and limit, then one terminal call.
 *  Filter values travel as values of the query, never as query text: quoting keeps a value
 *  from adding filters or list entries. The terminal calls copy what they need, so the
 *  builder may be a temporary. */
class Query
{
public:
    Query(Client &client, QString table);

    /** Column list with embedded relations, e.g. "*, customers(name)". Default "*". */
    Query &select(const QString &columns);
    /** column = value; a null value means "is null". */
    Query &eq(const QString &column, const Json &value);
    /** column is one of values (a JSON array). */
    Query &in(const QString &column, const Json &values);
    /** column is null, true or false (value null, true or false). */
    Query &is(const QString &column, const Json &value);
    /** Negation of is(). */
    Query &isNot(const QString &column, const Json &value);
    /** Any of the (column, pattern) pairs matches case-insensitively; '%' and '_' in a pattern
     *  stay wildcards. */
    Query &orIlike(const QList<std::pair<QString, QString>> &patterns);
    /** Adds an ordering key; empties go last unless nullsFirst. */
    Query &order(const QString &column, bool ascending = true, bool nullsFirst = false);
    Query &limit(int rows);
    /** Unique key an upsert merges on (comma list); default the primary key. */
    Query &onConflict(const QString &columns);
    /** Answers are one object instead of an array; no row or several rows fail with 406. */
    Query &object();
    /** Writes answer without their rows. */
    Query &minimal();
    /** Time limit of the whole call, retries included. */
    Query &timeLimit(std::chrono::milliseconds limit);

    /** The rows (an array), or the one row in object() mode. */
    QCoro::Task<Json> get();
    /** The one row as an object. */
    QCoro::Task<Json> single();
    /** The number of matching rows, without the rows. */
    QCoro::Task<qint64> count();
    /** Inserts an object or an array of objects; returns the stored rows unless minimal(). */
    QCoro::Task<Json> insert(const Json &rows);
    /** Inserts, or merges into the row with the same key. */
    QCoro::Task<Json> upsert(const Json &rows);
    QCoro::Task<Json> update(const Json &values);
    QCoro::Task<Json> remove();

    /** The request a terminal call with this method and body sends (before auth headers). */
    backend::Request request(const QByteArray &method, const std::optional<Json> &body = std::nullopt) const;

private:
    QCoro::Task<Json> run(backend::Request request);
    QString prefer(std::initializer_list<const char *> extra) const;

    Client *m_client;
    QString m_table;
    QString m_select;
    QList<std::pair<QString, QString>> m_filters;
    QStringList m_order;
    std::optional<int> m_limit;
    QString m_onConflict;
    bool m_object = false;
    bool m_minimal = false;
    std::optional<std::chrono::milliseconds> m_limitTime;
};

} // namespace mirovel::client
