/*
 * Answers a table request from path to response: it finds the table, parses the query, checks its
 * terms against the caller's permissions, and then reads or writes. A read goes through RowReader
 * under a shortened deadline. A write goes through RowWriter inside one transaction, and the rows
 * the client asked to get back are read in that same transaction. Notification rows gathered
 * during the write reach the sink only after the transaction has returned.
 */
#include "backend/rest.h"

#include "backend/api_error.h"
#include "backend/caller.h"
#include "backend/json_input.h"
#include "backend/permissions.h"
#include "backend/request_deadline.h"
#include "backend/rest_query.h"
#include "backend/row_reader.h"
#include "backend/row_writer.h"
#include "backend/schema.h"
#include "backend/settings.h"
#include "backend/store.h"
#include "backend/table_rules.h"

namespace mirovel::backend {

namespace {

const QByteArray singleObjectType = QByteArrayLiteral("application/vnd.mirovel.object+json");

/** The tokens of the Prefer header, trimmed. */
QList<QByteArray> preferences(const Request &request)
{
    QList<QByteArray> tokens;
    // Without the header this gives one empty token, which matches no preference.
    for (const QByteArray &token : request.header("prefer").split(','))
        tokens.append(token.trimmed());
    return tokens;
}

Json parseBody(const QByteArray &body)
{
    Json value = parseJsonInput(body);
    if (value.is_discarded())
        throw ApiError::invalidValue(QStringLiteral("The request body is not valid JSON"));
    return value;
}

/** The rows of an insert: one object, or an array of at most bounds::rowsPerInsert (a longer list
 *  would hold the store's write turn for as long as its rows take). */
Json insertedRows(const QByteArray &body)
{
    Json rows = parseBody(body);
    // A lone object is wrapped in an array, so the writer gets the same shape in both cases.
    if (rows.is_object())
        return Json::array({std::move(rows)});
    if (!rows.is_array())
        throw ApiError::invalidValue(QStringLiteral("Expected a row object or an array of rows"));
    if (qsizetype(rows.size()) > bounds::rowsPerInsert)
        throw ApiError::invalidValue(QStringLiteral("too many rows"));
    return rows;
}

/** Reads the written rows back by key, in the order they were written. */
Json representation(Store &store, RowReader &reader, const SelectNode &select, const QList<Json> &keys)
{
    const Table &table = *select.table;
    Json rows = Json::array();
    // One read per key keeps the order of writing, which a single read of all keys would not
    // promise. A key for which the reader gives no row adds nothing, so the result can be shorter
    // than the list of keys.
    for (const Json &key : keys) {
        QStringList conditions;
        QVariantList binds;
        // A table t with the key columns a and b gives t.a = ? AND t.b = ?, with the names quoted
        // by the dialect. Condition and value are appended in the same turn, which keeps the
        // values in step with the question marks.
        for (const QString &name : table.primaryKey) {
            conditions.append(store.dialect().quote(table.name) + QLatin1Char('.') +
                              store.dialect().quote(name) + QStringLiteral(" = ?"));
            binds.append(store.toSql(*table.column(name), key.at(name.toStdString())));
        }
        for (Json &row : reader.readWhere(select, conditions.join(QStringLiteral(" AND ")), binds))
            rows.push_back(std::move(row));
    }
    return rows;
}

// With `single`, exactly one row is answered as a bare object, and none or several are refused.
// The writes call this inside their transaction, so that such a refusal also undoes the write.
Response rowsResponse(int status, const Json &rows, bool single)
{
    if (!single)
        return Response::json(status, rows);
    if (rows.size() != 1)
        throw ApiError::singleRowExpected();
    return Response::json(status, rows[0]);
}

} // namespace

Rest::Rest(Store &store, const Settings &settings) : m_store(store), m_settings(settings) {}

Response Rest::handle(const Request &request, const Caller &caller)
{
    // The prefix is cut off by its length and not compared, so only paths that begin with it may
    // be handed in.
    const QString name = request.path.mid(int(qstrlen("/rest/v1/")));
    const Table *table = Schema::instance().find(name);
    // An internal table gets the same answer as a name that does not exist, so a client cannot
    // tell the two apart.
    if (!table || table->access.scope == Scope::Internal)
        throw ApiError::unknownTable(name);

    const Permissions permissions(m_store, caller);
    const RestQuery query = RestQuery::parse(*table, request, m_store);
    table_rules::requireReadableTerms(*table, query, permissions,
                                      request.method == "PATCH" || request.method == "DELETE");
    const QList<QByteArray> prefer = preferences(request);
    // A substring test, so the type is also found in a list of types or with parameters after it.
    const bool single = request.header("accept").contains(singleObjectType);
    RowReader reader(m_store, permissions);

    if (request.method == "GET" || request.method == "HEAD") {
        permissions.requireTable(*table, Permissions::Operation::Select);
        permissions.refuseSuspendedReach(*table, query.filters);
        const bool count = prefer.contains("count=exact");
        // A read works for a short time, searches included, so reads cannot hold the service's threads.
        const RequestDeadline readTime =
            RequestDeadline::within(std::chrono::milliseconds(m_settings.readTimeLimitMs));
        // `readTime` has to stay a named local: it holds the shortened deadline until this branch
        // returns, so the building of the JSON and the check after it count too. A row cap of 0
        // stands for no cap.
        const RowReader::Result result = m_store.readWithinTime(
            [&] { return reader.read(query, count, table->uncapped ? 0 : m_settings.maxRows); });
        Response response = rowsResponse(200, result.rows, single);
        // Rows made ready past the time are not answered as if in time.
        RequestDeadline::check();
        if (count) {
            const qint64 shown = qint64(result.rows.size());
            const QByteArray range = shown == 0 ? QByteArrayLiteral("*")
                                                : QByteArray::number(0) + '-' + QByteArray::number(shown - 1);
            response.headers.append(
                {QByteArrayLiteral("content-range"), range + '/' + QByteArray::number(result.total)});
        }
        // HEAD does the whole read and drops only the body, so its status and headers are those
        // GET would give.
        if (request.method == "HEAD")
            response.body.clear();
        return response;
    }

    const bool wantRows = prefer.contains("return=representation");
    QList<Json> notifications;
    // The time is taken once, so all rows of this write work with the same timestamp. The callback
    // holds `notifications` by reference, which is why the list is declared before the context.
    const WriteContext context{m_store, permissions, m_settings, Store::timestampText(m_store.now()),
                               [&notifications](const Json &row) { notifications.append(row); }};
    RowWriter writer(context, *table);

    // An insert is read and measured before the transaction: a refused one never waits for the
    // write turn.
    Json inserted;
    if (request.method == "POST") {
        permissions.requireTable(*table, Permissions::Operation::Insert);
        inserted = insertedRows(request.body);
    }
    const Response response = m_store.transaction([&]() -> Response {
        if (request.method == "POST") {
            const QList<Json> keys = prefer.contains("resolution=merge-duplicates")
                                         ? writer.upsert(inserted, query.onConflict)
                                         : writer.insert(inserted);
            if (!wantRows)
                return Response::empty(201);
            return rowsResponse(201, representation(m_store, reader, query.select, keys), single);
        }
        if (request.method == "PATCH") {
            permissions.requireTable(*table, Permissions::Operation::Update);
            permissions.refuseSuspendedReach(*table, query.filters);
            const QList<Json> keys = writer.update(parseBody(request.body), query.filters);
            if (!wantRows)
                return Response::empty(204);
            return rowsResponse(200, representation(m_store, reader, query.select, keys), single);
        }
        if (request.method == "DELETE") {
            permissions.requireTable(*table, Permissions::Operation::Delete);
            permissions.refuseSuspendedReach(*table, query.filters);
            // Deleted rows cannot be read back afterwards, so they are read in the callback from
            // the keys it is given, and not from a returned list as after an update.
            Json before = Json::array();
            writer.remove(query.filters, [&](const QList<Json> &keys) {
                if (wantRows)
                    before = representation(m_store, reader, query.select, keys);
            });
            if (!wantRows)
                return Response::empty(204);
            return rowsResponse(200, before, single);
        }
        throw ApiError::notFound(QStringLiteral("Method not offered on tables"));
    });

    // A refused write leaves by exception before this point, so the notifications it had gathered
    // are dropped with it.
    if (m_notificationSink && !notifications.isEmpty())
        m_notificationSink(notifications);
    return response;
}

} // namespace mirovel::backend
