#pragma once

#include "data/offline.h"
#include "engine/json.h"

#include <qcoro/qcorotask.h>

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

/** The outbox's sender on this client. */
Offline::Sender outboxSender(client::Client &client);

} // namespace mirovel::data
