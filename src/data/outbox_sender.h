#pragma once

#include "data/offline.h"
#include "engine/json.h"

#include <qcoro/qcorotask.h>

namespace mirovel::client {
class Client;
}

namespace mirovel::data {

/** Carries out one quote or position change on the service, step by step in its
 *  defined order, each step awaited before the next:
 *  - "create_quote": `create_quote_with_id` alone;
 *  - "update_quote": update of `quotes`, then `recalc_quote`;
 *  - "upsert_item": upsert of the position row, of its cost row when one is given,
 *    then `recalc_quote`;
 *  - "item_values": update of one position, then `recalc_quote`;
 *  - "delete_item": delete of the position, renumbering of the rest in order, then
 *    `recalc_quote`;
 *  - any other "op": nothing.
 *  The outbox sends queued changes with it, and Repo's direct writes send the very
 *  same operation, so a change reaches the service alike on both roads. */
QCoro::Task<void> sendOperation(client::Client &client, Json operation);

/** The outbox's sender on this client. */
Offline::Sender outboxSender(client::Client &client);

} // namespace mirovel::data
