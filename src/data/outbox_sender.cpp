#include "data/outbox_sender.h"

#include "client/client.h"
#include "data/row_reading.h"

namespace mirovel::data {

namespace {

// Every co_await below takes only named values: GCC 12 mishandles temporaries with
// destructors inside co_await expressions.

QCoro::Task<void> recalc(client::Client &client, const Json &quoteId)
{
    const QString name = QStringLiteral("recalc_quote");
    const Json params = {{"p_quote", quoteId}};
    co_await client.rpc(name, params);
}

QCoro::Task<void> updateById(client::Client &client, QString table, Json id, Json values)
{
    client::Query query = client.from(table);
    query.eq(QStringLiteral("id"), id).minimal();
    co_await query.update(values);
}

QCoro::Task<void> upsertInto(client::Client &client, QString table, QString onConflict, Json row)
{
    client::Query query = client.from(table);
    query.onConflict(onConflict).minimal();
    co_await query.upsert(row);
}

} // namespace

QCoro::Task<void> sendOperation(client::Client &client, Json operation)
{
    const Json quoteId = operation.value("quote", Json());
    const std::string op = operation.value("op", std::string());
    if (op == "create_quote") {
        const QString name = QStringLiteral("create_quote_with_id");
        const Json params = {{"p_id", quoteId},
                             {"p_company", operation.value("company", Json())},
                             {"p_customer", operation.value("customer", Json())},
                             {"p_title", operation.value("title", Json())}};
        co_await client.rpc(name, params);
        co_return;
    }
    const QString items = QStringLiteral("quote_items");
    if (op == "update_quote") {
        const QString quotes = QStringLiteral("quotes");
        const Json values = operation.at("values");
        co_await updateById(client, quotes, quoteId, values);
    } else if (op == "upsert_item") {
        const QString byId = QStringLiteral("id");
        const Json row = operation.at("row");
        co_await upsertInto(client, items, byId, row);
        const Json cost = operation.value("cost", Json());
        if (!cost.is_null()) {
            const QString costs = QStringLiteral("quote_item_costs");
            const QString byItem = QStringLiteral("item_id");
            co_await upsertInto(client, costs, byItem, cost);
        }
    } else if (op == "item_values") {
        const Json itemId = operation.at("item");
        const Json values = operation.at("values");
        co_await updateById(client, items, itemId, values);
    } else if (op == "delete_item") {
        client::Query query = client.from(items);
        query.eq(QStringLiteral("id"), operation.at("item")).minimal();
        co_await query.remove();
        const Json renumber = operation.value("renumber", Json());
        if (renumber.is_array()) {
            for (const Json &entry : renumber) {
                const Json itemId = entry.at("id");
                const Json values = {{"position", entry.at("position")}, {"sort", entry.at("sort")}};
                co_await updateById(client, items, itemId, values);
            }
        }
    } else {
        co_return;
    }
    co_await recalc(client, quoteId);
}

Offline::Sender outboxSender(client::Client &client)
{
    return [&client](const Json &operation) { return sendOperation(client, operation); };
}

} // namespace mirovel::data
