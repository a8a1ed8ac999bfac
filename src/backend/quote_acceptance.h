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

/** Before a write that changes what the customer of the company's quote `quoteId` accepted: the quote is
 *  locked and read as the last writer left it; when it holds an online acceptance, that acceptance is
 *  taken back if the writer named it, and the write is refused otherwise. Nothing happens for a quote
 *  without one (or none of the company's: the reference check answers for it). `patch`, when given,
 *  is the quote's own change: only one that changes what was accepted counts, and one that names none of
 *  those columns is let through without a look. */
void guardChange(const WriteContext &context, const QString &quoteId, const QString &companyId,
                 const Json &patch = Json());

/** guardChange() for a quote the caller read under its lock (null: none of the company's). */
void guardQuote(const WriteContext &context, const Json &quote, const Json &patch = Json());

} // namespace quote_acceptance

} // namespace mirovel::backend
