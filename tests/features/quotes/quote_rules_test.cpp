/*
 * Checks the rules that decide which controls of a quote are shown and enabled, without any
 * window. Each case turns a set of facts into one string with a letter per control, so a whole row
 * of a truth table is compared at once and a mismatch shows which control differs.
 */
#include "features/quotes/quote_rules.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace mirovel::features::quotes {
namespace {

using engine::QuoteStatus;
using C = QuoteControl;

// This order decides which letter of an expected string belongs to which control. Changing it
// means rewriting every expected string below.
constexpr C kAll[] = {C::preview,      C::pdf,         C::sketches,     C::cost,
                      C::email,        C::markSent,    C::markAccepted, C::toProduction,
                      C::customerLink, C::totalPencil, C::totalTap};

std::string name(C control)
{
    // Indexed by the control's numeric value, so the names have to stay in the order of the
    // enumerators.
    static const char *names[] = {"preview",      "pdf",         "sketches",     "cost",
                                  "email",        "markSent",    "markAccepted", "toProduction",
                                  "customerLink", "totalPencil", "totalTap"};
    return names[int(control)];
}

/** A sales owner's quote with positions, not busy: the ordinary case each row changes. */
QuoteFacts facts(std::optional<QuoteStatus> status)
{
    // The fields not set here keep their defaults. The subtotal is above 0 so that there is an
    // amount to spread.
    QuoteFacts f;
    f.status = status;
    f.noPositions = false;
    f.seesCosts = true;
    f.subtotal = 100;
    return f;
}

/** "S" shown and enabled, "s" shown and disabled, "-" hidden. */
std::string states(const QuoteFacts &f)
{
    std::string out;
    for (C control : kAll) {
        const ControlState state = controlState(control, f);
        // A control that is enabled but hidden would be written as "-" and go unnoticed in the
        // string, so it is checked here.
        EXPECT_FALSE(state.enabled && !state.shown) << name(control);
        out += !state.shown ? '-' : (state.enabled ? 'S' : 's');
    }
    return out;
}

TEST(QuoteRulesTest, EveryControlByStatusPositionsGlassTradeRoleAndBusy)
{
    struct Case
    {
        const char *name;
        QuoteFacts facts;
        // preview pdf sketches cost email markSent markAccepted toProduction customerLink totalPencil
        // totalTap
        const char *expected;
    };
    // The empty quotes also get a subtotal of 0, as a quote without positions has nothing to add
    // up.
    QuoteFacts empty = facts(QuoteStatus::draft);
    empty.noPositions = true;
    empty.subtotal = 0;
    QuoteFacts emptySent = facts(QuoteStatus::sent);
    emptySent.noPositions = true;
    emptySent.subtotal = 0;
    QuoteFacts emptyAccepted = facts(QuoteStatus::accepted);
    emptyAccepted.noPositions = true;
    emptyAccepted.subtotal = 0;
    QuoteFacts allGlass = facts(QuoteStatus::accepted);
    allGlass.allGlass = true;
    QuoteFacts glassTrade = facts(QuoteStatus::accepted);
    glassTrade.glassTrade = true;
    QuoteFacts busy = facts(QuoteStatus::sent);
    busy.busy = true;
    QuoteFacts sales = facts(QuoteStatus::draft);
    sales.seesCosts = false;
    // Unlike the empty draft this one has positions, just with a sum of 0. It separates the two
    // conditions: the documents stay enabled and only the tap on the total is disabled.
    QuoteFacts nothingToSpread = facts(QuoteStatus::draft);
    nothingToSpread.subtotal = 0;
    // Reading the draft row: the six controls from preview to markSent are enabled, markAccepted,
    // toProduction and customerLink are hidden, and both total controls are enabled.
    const std::vector<Case> cases = {
        {"draft", facts(QuoteStatus::draft), "SSSSSS---SS"},
        {"empty draft: no document action", empty, "ssssss---Ss"},
        {"sent", facts(QuoteStatus::sent), "SSSSS-SSSSS"},
        {"viewed", facts(QuoteStatus::viewed), "SSSSS-SSSSS"},
        {"empty sent: still accepted by hand", emptySent, "sssss-SsSSs"},
        {"accepted", facts(QuoteStatus::accepted), "SSSSS--SS--"},
        {"empty accepted", emptyAccepted, "sssss--sS--"},
        {"rejected", facts(QuoteStatus::rejected), "SSSSS--SS--"},
        {"expired", facts(QuoteStatus::expired), "SSSSS--SS--"},
        {"converted keeps the documents and the link", facts(QuoteStatus::converted), "SSSSS---S--"},
        {"all glass: no sketches, no production", allGlass, "SS-SS---S--"},
        {"glass trade: never sketches nor production", glassTrade, "SS-SS---S--"},
        {"busy: cost stays, the rest waits", busy, "sssSs-ssSSs"},
        {"a role without costs", sales, "SSS-SS---SS"},
        {"nothing to spread: the pencil without the tap", nothingToSpread, "SSSSSS---Ss"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(states(c.facts), c.expected);
    }
}

TEST(QuoteRulesTest, OnlyConvertedIsReadOnly)
{
    for (QuoteStatus status : engine::kQuoteStatuses)
        EXPECT_EQ(isConverted(facts(status)), status == QuoteStatus::converted);
    // A quote whose status is not known counts as not converted.
    EXPECT_FALSE(isConverted(facts(std::nullopt)));
}

} // namespace
} // namespace mirovel::features::quotes
