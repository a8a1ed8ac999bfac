#pragma once

#include "engine/json.h"

#include <QString>

namespace mirovel::backend {

struct WriteContext;

/** A customer's acceptance given on the customer page stands for the figures it was given for. A
 *  change of what the customer accepted (the positions, the discount, the VAT, the services, the
 *  customer) takes it back: the quote is sent again for a new acceptance, and the acceptance is kept
 *  in `quote_acceptances` as an earlier one. Only a writer that names the acceptance it takes back
 *  (WriteContext::takesBack, its `accepted_at`) may do that; any other such write is refused with
 *  409 `quote_accepted`, so a change made without knowing of the acceptance (an outbox replayed
 *  later, another member's older copy) never lands under a signature. A quote accepted by hand (no
 *  name) keeps no such guard. */
namespace quote_acceptance {

/** The quote holds an acceptance the customer gave on the customer page. */
bool acceptedOnline(const Json &quote);

/** Whether `patch` changes what the customer of `quote` accepted. */
bool changesAccepted(const Json &quote, const Json &patch);

/** Whether a position's new version differs from `old` in what the customer accepted: anything but its
 *  label and place in the list. */
bool changesPosition(const Json &old, const Json &row);

/** Before a change `patch` of the company's quote `quoteId`: one that names none of the columns the
 *  customer accepted is let through without a look; otherwise the quote is locked and read as the last
 *  writer left it, and guardQuote() answers. */
void guardChange(const WriteContext &context, const QString &quoteId, const QString &companyId,
                 const Json &patch);

/** Before a write that changes what the customer of `quote` accepted, the quote read under its lock as
 *  the last writer left it (null: none of the company's, the reference check answers for it): when it
 *  holds an online acceptance, that acceptance is taken back if the writer named it, and the write is
 *  refused otherwise. A writer that names an acceptance another writer already took back is refused
 *  with 409 `acceptance_taken_back`: its change was made over a copy that no longer stands. Nothing else
 *  happens for a quote without an online acceptance. `patch`, when given, is the quote's own change:
 *  only one that changes what was accepted counts. */
void guardQuote(const WriteContext &context, const Json &quote, const Json &patch = Json());

} // namespace quote_acceptance

} // namespace mirovel::backend
