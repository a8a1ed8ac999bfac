#pragma once

#include "engine/json.h"

#include <array>
#include <optional>
#include <string_view>

namespace mirovel::engine {

/** Where a quote stands. The stored names are the enumerators' names. */
enum class QuoteStatus { draft, sent, viewed, accepted, converted, rejected, expired };

/** The columns of a quote that make what its customer accepts, besides its positions: a change of
 *  any of them (as of a position) takes back an acceptance given on the customer page. The texts the
 *  offer prints above and below the positions (what the price includes, payment, warranty) are part
 *  of it; the title, the language and the PDF design are not. */
inline constexpr std::array<std::string_view, 6> kAcceptedQuoteColumns = {
    "customer_id", "discount_pct", "vat_rate", "services", "intro_text", "notes"};

/** Whether a quote's values (a change of it) name any of kAcceptedQuoteColumns. */
bool namesAcceptedColumn(const Json &values);

/** The days a quote stays valid from the day it is made when its company sets none
 *  (`companies.quote_valid_days`). */
inline constexpr int kQuoteValidDays = 15;

/** Every quote status, in the order of its life. */
inline constexpr std::array<QuoteStatus, 7> kQuoteStatuses = {
    QuoteStatus::draft,     QuoteStatus::sent,     QuoteStatus::viewed,  QuoteStatus::accepted,
    QuoteStatus::converted, QuoteStatus::rejected, QuoteStatus::expired,
};

/** The stored name ("draft", "sent", …). */
std::string_view name(QuoteStatus status);
/** The status of a stored name; nullopt for any other text (case and blanks count). */
std::optional<QuoteStatus> quoteStatusFromName(std::string_view name);

/** Whether the quote is still open: not yet accepted, so its contents and price may change. */
bool isOpen(QuoteStatus status);
/** Whether the quote counts as won business: accepted, or already turned into an order. */
bool isWon(QuoteStatus status);
/** Whether the quote may become a production order: it has left the draft and is no order yet. */
bool canBecomeOrder(QuoteStatus status);
/** Whether an invoice may be issued from the quote: it went out to the customer (sent, viewed),
 *  was accepted, or is already an order. Drafts, refused and lapsed quotes are never billed. */
bool isInvoiceable(QuoteStatus status);
/** The changes a user makes by writing the status: a draft is sent, a sent or viewed quote is
 *  accepted. Every other change belongs to the service (viewed by the portal, converted with the
 *  order, rejected and expired by their own procedures). */
bool isUserTransition(QuoteStatus from, QuoteStatus to);

} // namespace mirovel::engine
