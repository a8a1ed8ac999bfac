/*
 * Builds one table request from chained calls and sends it through the Client. The chain calls
 * only record state: filters become text as they are added, while request() puts address, headers
 * and body together when a terminal call runs. The writes add a prefer header and, like get() and
 * single(), finish in run(); count() has a coroutine of its own because its result comes from a
 * response header and not from the body.
 */
#include "client/query.h"

#include "client/client.h"
#include "client/wire.h"

#include <stdexcept>

namespace mirovel::client {

namespace {

// Other values, numbers and strings included, throw while the query is still being built, so no
// request goes out.
QString isValue(const Json &value)
{
    if (value.is_null())
        return QStringLiteral("null");
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    throw std::invalid_argument("is() takes null, true or false");
}

} // namespace

// Only a pointer to the client is kept, so the client must outlive the builder and the calls it
// has started.
Query::Query(Client &client, QString table) : m_client(&client), m_table(std::move(table)) {}

Query &Query::select(const QString &columns)
{
    m_select = columns;
    return *this;
}

Query &Query::eq(const QString &column, const Json &value)
{
    // SQL equality with null matches no row, so a null value becomes an is filter.
    if (value.is_null())
        return is(column, value);
    m_filters.append({column, QStringLiteral("eq.") + wire::filterText(value)});
    return *this;
}

Query &Query::in(const QString &column, const Json &values)
{
    if (!values.is_array())
        throw std::invalid_argument("in() takes an array of values");
    // Each value is quoted on its own before the join, so a comma inside one does not split it
    // into two entries. An empty array gives in.().
    QStringList items;
    for (const Json &value : values)
        items << wire::quoted(wire::filterText(value));
    m_filters.append({column, QStringLiteral("in.(") + items.join(QLatin1Char(',')) + QLatin1Char(')')});
    return *this;
}

Query &Query::is(const QString &column, const Json &value)
{
    m_filters.append({column, QStringLiteral("is.") + isValue(value)});
    return *this;
}

Query &Query::isNot(const QString &column, const Json &value)
{
    m_filters.append({column, QStringLiteral("not.is.") + isValue(value)});
    return *this;
}

Query &Query::orIlike(const QList<std::pair<QString, QString>> &patterns)
{
    // All pairs share one parameter named or: the columns name and city give
    // (name.ilike.X,city.ilike.Y), where X and Y are the quoted patterns. Other filters stay
    // parameters of their own.
    QStringList conditions;
    for (const auto &[column, pattern] : patterns)
        conditions << column + QStringLiteral(".ilike.") + wire::quoted(pattern);
    m_filters.append(
        {QStringLiteral("or"), QLatin1Char('(') + conditions.join(QLatin1Char(',')) + QLatin1Char(')')});
    return *this;
}

Query &Query::order(const QString &column, bool ascending, bool nullsFirst)
{
    // Keys add up in call order, the first being the main one: order("name") then order("id",
    // false) sends name.asc.nullslast,id.desc.nullslast.
    m_order << column + (ascending ? QStringLiteral(".asc") : QStringLiteral(".desc")) +
                   (nullsFirst ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast"));
    return *this;
}

Query &Query::limit(int rows)
{
    m_limit = rows;
    return *this;
}

Query &Query::onConflict(const QString &columns)
{
    m_onConflict = columns;
    return *this;
}

Query &Query::object()
{
    m_object = true;
    return *this;
}

Query &Query::minimal()
{
    m_minimal = true;
    return *this;
}

Query &Query::timeLimit(std::chrono::milliseconds limit)
{
    m_limitTime = limit;
    return *this;
}

backend::Request Query::request(const QByteArray &method, const std::optional<Json> &body) const
{
    backend::Request request;
    request.method = method;
    request.path = QStringLiteral("/rest/v1/") + m_table;
    // Order and limit go out only with reads. A write carries its filters but neither of these, so
    // a limit set on the builder does not bound the rows it touches.
    const bool read = method == "GET" || method == "HEAD";
    if (!m_select.isEmpty())
        request.query.append({QStringLiteral("select"), m_select});
    // The filters are a list and not a map, so two conditions on the same column both go out.
    request.query.append(m_filters);
    if (read && !m_order.isEmpty())
        request.query.append({QStringLiteral("order"), m_order.join(QLatin1Char(','))});
    if (read && m_limit)
        request.query.append({QStringLiteral("limit"), QString::number(*m_limit)});
    if (!m_onConflict.isEmpty())
        request.query.append({QStringLiteral("on_conflict"), m_onConflict});
    if (m_object)
        request.headers.insert("accept", wire::singleObjectType);
    if (body) {
        request.headers.insert("content-type", "application/json");
        request.body = wire::bodyText(*body);
    }
    return request;
}

QString Query::prefer(std::initializer_list<const char *> extra) const
{
    // An upsert after minimal() gets return=minimal,resolution=merge-duplicates. Only the writes
    // call this, so minimal() changes nothing for get() or count().
    QStringList tokens;
    tokens << (m_minimal ? QStringLiteral("return=minimal") : QStringLiteral("return=representation"));
    for (const char *token : extra)
        tokens << QString::fromLatin1(token);
    return tokens.join(QLatin1Char(','));
}

QCoro::Task<Json> Query::get()
{
    return run(request("GET"));
}

QCoro::Task<Json> Query::single()
{
    // The mode stays set on the builder, so a later call on the same one asks for a single object
    // too.
    m_object = true;
    return run(request("GET"));
}

QCoro::Task<qint64> Query::count()
{
    // HEAD brings no rows; count=exact asks for the total, which stands after the slash in
    // content-range: 0-24/57 means 57 rows.
    backend::Request head = request("HEAD");
    head.headers.insert("prefer", "count=exact");
    Client *client = m_client;
    const auto limit = m_limitTime.value_or(client->options().defaultLimit);
    // The lambda captures nothing on purpose: captures would live in the closure, a temporary gone
    // after this statement, while parameters are copied into the coroutine's frame and last until
    // it ends.
    return
        [](Client *client, backend::Request request, std::chrono::milliseconds limit) -> QCoro::Task<qint64> {
            const backend::Response response = co_await client->send(std::move(request), limit);
            wire::bodyOf(response); // throws for non-2xx
            const auto total = wire::contentRangeTotal(response.header("content-range"));
            // A missing total is an error and not a zero, so a caller cannot take it for an empty
            // result.
            if (!total)
                throw ClientError(QStringLiteral("The service sent no row count"));
            co_return *total;
        }(client, std::move(head), limit);
}

QCoro::Task<Json> Query::insert(const Json &rows)
{
    backend::Request post = request("POST", rows);
    post.headers.insert("prefer", prefer({}).toUtf8());
    return run(std::move(post));
}

QCoro::Task<Json> Query::upsert(const Json &rows)
{
    backend::Request post = request("POST", rows);
    // This token is what sets an upsert apart from insert(): it asks for rows with an existing key
    // to be merged.
    post.headers.insert("prefer", prefer({"resolution=merge-duplicates"}).toUtf8());
    return run(std::move(post));
}

QCoro::Task<Json> Query::update(const Json &values)
{
    backend::Request patch = request("PATCH", values);
    patch.headers.insert("prefer", prefer({}).toUtf8());
    return run(std::move(patch));
}

QCoro::Task<Json> Query::remove()
{
    backend::Request del = request("DELETE");
    del.headers.insert("prefer", prefer({}).toUtf8());
    return run(std::move(del));
}

QCoro::Task<Json> Query::run(backend::Request request)
{
    // Not a coroutine itself: the builder is usually a temporary that is gone by the time the
    // answer comes, so the coroutine below owns copies of everything it touches.
    const auto limit = m_limitTime.value_or(m_client->options().defaultLimit);
    return
        [](Client *client, backend::Request request, std::chrono::milliseconds limit) -> QCoro::Task<Json> {
            const backend::Response response = co_await client->send(std::move(request), limit);
            co_return wire::bodyOf(response);
        }(m_client, std::move(request), limit);
}

} // namespace mirovel::client
