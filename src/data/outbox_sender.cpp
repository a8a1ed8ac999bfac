/*
 * Translates queued operations into remote procedure calls and the answers back into one outcome
 * per operation. A lone operation takes the single-call path, where a failure is thrown; a longer
 * run goes out as one batch, where refusals come back as exception pointers. The function returned
 * at the end plugs this into the offline store's sync.
 */
#include "data/outbox_sender.h"

#include "client/client.h"
#include "data/row_reading.h"

namespace mirovel::data {

namespace {

bool isChange(const std::string &op)
{
    return op == "update_quote" || op == "upsert_item" || op == "item_values" || op == "delete_item";
}

/** A refused change of a batch as the error the single call would have thrown. */
std::exception_ptr refusalOf(const Json &result)
{
    // A refusal without details text carries nullopt, and a missing status becomes 0.
    const Json details = result.value("details", Json());
    return std::make_exception_ptr(client::BackendError(
        result.value("status", 0), QString::fromStdString(result.value("code", std::string())),
        QString::fromStdString(result.value("message", std::string())),
        details.is_string() ? std::optional<QString>(QString::fromStdString(details.get<std::string>()))
                            : std::nullopt));
}

} // namespace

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
    // An unknown kind returns normally, so the caller sees it as carried out.
    if (!isChange(op))
        co_return;
    // GCC 12 mishandles temporaries with destructors inside co_await expressions.
    const QString name = QStringLiteral("apply_quote_change");
    const Json params = {{"p_change", operation}};
    co_await client.rpc(name, params);
}

QCoro::Task<std::vector<std::exception_ptr>> sendOperations(client::Client &client,
                                                            std::vector<Json> operations)
{
    // Every outcome starts as null, which means carried out, so only refusals need filling in
    // below.
    std::vector<std::exception_ptr> outcomes(operations.size());
    if (operations.size() == 1) {
        // An online edit, or a run the service refused whole: the single call, which any
        // service version takes.
        co_await sendOperation(client, operations.front());
        co_return outcomes;
    }
    Json changes = Json::array();
    // For create_quote, an unknown kind, then delete_item, this holds {0, 2}: a refusal in the
    // second result lands in outcomes[2], and outcomes[1] stays null.
    std::vector<size_t> sent; // index in operations of each change sent
    for (size_t i = 0; i < operations.size(); ++i) {
        const std::string op = operations[i].value("op", std::string());
        if (op == "create_quote" || isChange(op)) {
            changes.push_back(operations[i]);
            sent.push_back(i);
        }
    }
    if (changes.empty())
        co_return outcomes;
    const QString name = QStringLiteral("apply_quote_changes");
    const Json params = {{"p_changes", std::move(changes)}};
    const Json results = co_await client.rpc(name, params);
    // Results are matched to changes by position alone, so a different count cannot be assigned
    // and the whole call fails.
    if (!results.is_array() || results.size() != sent.size())
        throw std::runtime_error("apply_quote_changes answered " + std::to_string(results.size()) +
                                 " results for " + std::to_string(sent.size()) + " changes");
    for (size_t i = 0; i < sent.size(); ++i) {
        // An entry that is not an object, or lacks "ok", counts as refused.
        if (!results[i].is_object() || !results[i].value("ok", false))
            outcomes[sent[i]] = refusalOf(results[i].is_object() ? results[i] : Json::object());
    }
    co_return outcomes;
}

Offline::BatchSender outboxSender(client::Client &client)
{
    // The client is captured by reference and must outlive the returned sender and its running
    // tasks.
    return [&client](std::vector<Json> operations) { return sendOperations(client, std::move(operations)); };
}

} // namespace mirovel::data
