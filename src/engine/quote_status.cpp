#include "engine/quote_status.h"

namespace mirovel::engine {

namespace {

constexpr std::array<std::string_view, kQuoteStatuses.size()> kQuoteNames = {
    "draft", "sent", "viewed", "accepted", "converted", "rejected", "expired",
};

constexpr std::array<std::string_view, kOrderStatuses.size()> kOrderNames = {
    "new",   "materials", "cutting", "welding",    "cleaning", "assembly",
    "beads", "glazing",   "ready",   "installing", "done",     "cancelled",
};

} // namespace

std::string_view name(QuoteStatus status)
{
    return kQuoteNames.at(std::size_t(status));
}

std::optional<QuoteStatus> quoteStatusFromName(std::string_view name)
{
    for (QuoteStatus status : kQuoteStatuses) {
        if (kQuoteNames[std::size_t(status)] == name)
            return status;
    }
    return std::nullopt;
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

bool isUserTransition(QuoteStatus from, QuoteStatus to)
{
    if (from == QuoteStatus::draft)
        return to == QuoteStatus::sent;
    if (from == QuoteStatus::sent || from == QuoteStatus::viewed)
        return to == QuoteStatus::accepted;
    return false;
}

std::string_view name(OrderStatus status)
{
    return kOrderNames.at(std::size_t(status));
}

std::optional<OrderStatus> orderStatusFromName(std::string_view name)
{
    for (OrderStatus status : kOrderStatuses) {
        if (kOrderNames[std::size_t(status)] == name)
            return status;
    }
    return std::nullopt;
}

bool isActive(OrderStatus status)
{
    return status != OrderStatus::done && status != OrderStatus::cancelled;
}

} // namespace mirovel::engine
