/*
 * Decides from a snapshot of facts which controls of the quote editor are shown and which react.
 * The functions keep no state and change nothing, so a caller has to ask again whenever a fact
 * changes. Each case of controlState first settles visibility and then narrows it to enabled, so a
 * hidden control is never enabled.
 */
#include "features/quotes/quote_rules.h"

namespace mirovel::features::quotes {

namespace {

using engine::QuoteStatus;

// An empty status equals none of the values, so this is false for it whichever status is asked.
bool is(const QuoteFacts &facts, QuoteStatus status)
{
    return facts.status == status;
}

/** Draft, sent or viewed: the total may still be set by hand. */
bool totalEditable(const QuoteFacts &facts)
{
    return is(facts, QuoteStatus::draft) || is(facts, QuoteStatus::sent) || is(facts, QuoteStatus::viewed);
}

} // namespace

bool isConverted(const QuoteFacts &facts)
{
    return is(facts, QuoteStatus::converted);
}

ControlState controlState(QuoteControl control, const QuoteFacts &facts)
{
    const bool withPositions = !facts.noPositions;
    // The document actions need positions and no running action.
    const bool documentReady = withPositions && !facts.busy;
    // Either a glass-trading company or an all-glass quote is enough to hide the sketches and the
    // step to production.
    const bool makesUnits = !facts.glassTrade && !facts.allGlass;
    switch (control) {
    case QuoteControl::preview:
    case QuoteControl::pdf:
    case QuoteControl::email:
        return {true, documentReady};
    case QuoteControl::sketches:
        return {makesUnits, makesUnits && documentReady};
    case QuoteControl::cost:
        // Only reads what is loaded, so a running action does not stop it.
        return {facts.seesCosts, facts.seesCosts && withPositions};
    case QuoteControl::markSent: {
        const bool shown = is(facts, QuoteStatus::draft);
        return {shown, shown && documentReady};
    }
    case QuoteControl::markAccepted: {
        const bool shown = is(facts, QuoteStatus::sent) || is(facts, QuoteStatus::viewed);
        // Unlike marking as sent, this does not ask for positions.
        return {shown, shown && !facts.busy};
    }
    case QuoteControl::toProduction: {
        const bool shown = !is(facts, QuoteStatus::draft) && !isConverted(facts) && makesUnits;
        return {shown, shown && documentReady};
    }
    case QuoteControl::customerLink: {
        const bool shown = !is(facts, QuoteStatus::draft);
        return {shown, shown};
    }
    case QuoteControl::totalPencil: {
        const bool shown = totalEditable(facts);
        return {shown, shown};
    }
    case QuoteControl::totalTap: {
        const bool shown = totalEditable(facts);
        // The tap also needs an idle editor and a subtotal above 0; the pencil needs neither.
        return {shown, shown && !facts.busy && facts.subtotal > 0};
    }
    }
    return {};
}

} // namespace mirovel::features::quotes
