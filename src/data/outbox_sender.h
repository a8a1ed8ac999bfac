#pragma once

#include "data/offline.h"
#include "engine/json.h"

#include <exception>
#include <qcoro/qcorotask.h>
#include <vector>

namespace mirovel::client {
class Client;
}

namespace mirovel::data {

/** Carries out one quote or position change on the service in one call, so the
 *  service applies all of its steps in one transaction or none of them:
 *  - "create_quote": `create_quote_with_id`;
 *  - "update_quote", "upsert_item", "item_values", "delete_item": `apply_quote_change`
 *    with the operation itself, which writes the rows (a position with its cost row, a
 *    deletion with the renumbering of the rest) and recalculates the quote;
 *  - any other "op": nothing.
 *  Sending a change again is harmless: the rows carry the app's own ids. */
QCoro::Task<void> sendOperation(client::Client &client, Json operation);

/** Carries out a run of outbox operations: one alone as sendOperation() does, several in one
 *  `apply_quote_changes` call, which applies each as sendOperation() would (creations
 *  included) and answers per change. Operations of no known kind count as carried out
 *  without being sent. */
QCoro::Task<std::vector<std::exception_ptr>> sendOperations(client::Client &client,
                                                            std::vector<Json> operations);

/** The outbox's sender on this client, runs of up to Offline::kBatchLimit per call. */
Offline::BatchSender outboxSender(client::Client &client);

} // namespace mirovel::data
