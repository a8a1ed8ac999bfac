/*
 * Converts quote statuses to and from their stored names through one table, and answers from the
 * status alone which steps a quote may take. Nothing here keeps state or writes a status; callers
 * act on the answers.
 */
#include "engine/quote_status.h"

#include "engine/stored_names.h"

#include <algorithm>

namespace mirovel::engine {

namespace {

// An enumerator's value is the index read here, so the order must match QuoteStatus: accepted is 3
// and gives names[3]. A missing name would leave an empty last entry that matches empty text.
constexpr StoredNames<QuoteStatus, kQuoteStatuses.size()> kQuoteNames{
    {"draft", "sent", "viewed", "accepted", "converted", "rejected", "expired"}};

} // namespace

bool namesAcceptedColumn(const Json &values)
{
    return std::any_of(kAcceptedQuoteColumns.begin(), kAcceptedQuoteColumns.end(),
                       [&](std::string_view column) { return values.contains(column); });
}

std::string_view name(QuoteStatus status)
{
    return kQuoteNames.of(status);
}

std::optional<QuoteStatus> quoteStatusFromName(std::string_view name)
{
    return kQuoteNames.find(name);
}

bool isOpen(QuoteStatus status)
{
    return status == QuoteStatus::draft || status == QuoteStatus::sent || status == QuoteStatus::viewed;
}

bool isWon(QuoteStatus status)
{
    return status == QuoteStatus::accepted || status == QuoteStatus::converted;
}

bool canBecomeOrder(QuoteStatus status)
{
    return status != QuoteStatus::draft && status != QuoteStatus::converted;
}

bool isInvoiceable(QuoteStatus status)
{
    return status == QuoteStatus::sent || status == QuoteStatus::viewed || status == QuoteStatus::accepted ||
           status == QuoteStatus::converted;
}

bool isUserTransition(QuoteStatus from, QuoteStatus to)
{
    if (from == QuoteStatus::draft)
        return to == QuoteStatus::sent;
    if (from == QuoteStatus::sent || from == QuoteStatus::viewed)
        return to == QuoteStatus::accepted;
    // Writing the unchanged status also ends in false, as with sent to sent.
    return false;
}

} // namespace mirovel::engine
