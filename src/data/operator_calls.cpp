/*
 * Thin coroutine wrappers that turn each call into one awaited client request and return its
 * answer unshaped, letting errors pass to the caller. Parameters are taken by value, so the
 * coroutine frame keeps them alive while the request is suspended.
 */
#include "data/operator_calls.h"

#include "client/client.h"

namespace mirovel::data {

QCoro::Task<Json> OperatorCalls::call(QString procedure, Json params)
{
    Json answer = co_await m_client.rpc(std::move(procedure), std::move(params));
    co_return answer;
}

QCoro::Task<Json> OperatorCalls::rows(QString table, QStringList order)
{
    client::Query query = m_client.from(table);
    query.select(QStringLiteral("*"));
    for (const QString &column : order)
        query.order(column);
    Json rows = co_await query.get();
    co_return rows;
}

QCoro::Task<> OperatorCalls::update(QString table, QString column, Json value, Json values)
{
    client::Query query = m_client.from(table);
    // The filter must be set before the update is awaited, because it limits which rows are
    // written.
    query.eq(column, value).minimal();
    co_await query.update(values);
}

QCoro::Task<Json> OperatorCalls::invoke(QString function, Json body,
                                        std::optional<std::chrono::milliseconds> limit)
{
    Json reply = co_await m_client.invoke(std::move(function), std::move(body), limit);
    co_return reply;
}

} // namespace mirovel::data
