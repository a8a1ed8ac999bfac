#include "data/outbox_sender.h"

#include "client/client.h"
#include "data/row_reading.h"

namespace mirovel::data {

QCoro::Task<void> sendOperation(client::Client &client, Json operation)
{
    const std::string op = operation.value("op", std::string());
    if (op == "create_quote") {
        const QString name = QStringLiteral("create_quote_with_id");
        const Json params = {{"p_id", operation.value("quote", Json())},
                             {"p_company", operation.value("company", Json())},
                             {"p_customer", operation.value("customer", Json())},
                             {"p_title", operation.value("title", Json())}};
        co_await client.rpc(name, params);
        co_return;
    }
    if (op != "update_quote" && op != "upsert_item" && op != "item_values" && op != "delete_item")
        co_return;
    // GCC 12 mishandles temporaries with destructors inside co_await expressions.
    const QString name = QStringLiteral("apply_quote_change");
    const Json params = {{"p_change", operation}};
    co_await client.rpc(name, params);
}

Offline::Sender outboxSender(client::Client &client)
{
    return [&client](const Json &operation) { return sendOperation(client, operation); };
}

} // namespace mirovel::data
