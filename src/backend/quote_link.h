#pragma once

#include "engine/json.h"

namespace mirovel::backend {

struct WriteContext;

/** A quote's customer link: a new token of the portal's form and the hash it is looked up by, as the
 *  quote's `public_token` and `public_token_hash`. A link belongs to the customer it went to, so a
 *  quote given to another customer gets a new one and the old one answers as an unknown link. */
Json newQuoteLink();

/** Before the write `row` that gives the quote `old` to another customer: what the customer it went to
 *  saw and answered stays theirs. The quote gets a new link; one that customer viewed reads sent again,
 *  and one that customer declined reads sent again with no decline, the decline kept whole in
 *  `quote_declines` for the company. */
void giveQuoteToAnotherCustomer(const WriteContext &context, const Json &old, Json &row);

} // namespace mirovel::backend
