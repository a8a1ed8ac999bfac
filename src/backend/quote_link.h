#pragma once

#include "engine/json.h"

namespace mirovel::backend {

/** A quote's customer link: a new token of the portal's form and the hash it is looked up by, as the
 *  quote's `public_token` and `public_token_hash`. A link belongs to the customer it went to, so a
 *  quote given to another customer gets a new one and the old one answers as an unknown link. */
Json newQuoteLink();

} // namespace mirovel::backend
