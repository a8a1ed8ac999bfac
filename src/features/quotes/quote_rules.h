#pragma once

#include "engine/quote_status.h"

#include <optional>

namespace mirovel::features::quotes {

/** The controls of the quote editor whose presence depends on the quote and the user: the header's
 *  eight actions, the customer link, and the total's pencil and tap. */
enum class QuoteControl {
    preview,
    pdf,
    sketches,
    cost,
    email,
    markSent,
    markAccepted,
    toProduction,
    customerLink,
    totalPencil,
    totalTap,
};

/** What the rules look at. */
struct QuoteFacts
{
    /** None for a status the app does not know: it is then neither a draft, nor open, nor converted. */
    std::optional<engine::QuoteStatus> status;
    /** The quote has no positions at all. */
    bool noPositions = true;
    /** The quote has positions and every one of them is glass only. */
    bool allGlass = false;
    /** The company trades in glass. */
    bool glassTrade = false;
    /** The user's role sees purchase costs. */
    bool seesCosts = false;
    /** An action of the editor is running. */
    bool busy = false;
    /** Euro, before discount and VAT. */
    double subtotal = 0;
};

/** Whether a control is there, and whether a tap on it does anything. */
struct ControlState
{
    bool shown = false;
    bool enabled = false;

    bool operator==(const ControlState &) const = default;
};

/** The one table of these controls' rules. A converted quote keeps the document actions, its
 *  design and the customer link, nothing else. */
ControlState controlState(QuoteControl control, const QuoteFacts &facts);

/** The quote has become a production order: read-only from then on. */
bool isConverted(const QuoteFacts &facts);

} // namespace mirovel::features::quotes
