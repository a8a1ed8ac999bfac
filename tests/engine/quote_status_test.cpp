/*
 * Checks the stored names of the quote statuses, the groups they fall in and the steps a user may
 * take between them. The tests walk kQuoteStatuses and compare each answer with a set written out
 * here, so a wrong yes fails just like a wrong no.
 */
#include "engine/quote_status.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>

namespace mirovel::engine {
namespace {

TEST(QuoteStatus, StoredNamesReadBackAndNothingElseDoes)
{
    // Holds views, so the text behind name() must outlive the call.
    std::set<std::string_view> seen;
    for (QuoteStatus status : kQuoteStatuses) {
        SCOPED_TRACE(std::string(name(status)));
        EXPECT_EQ(quoteStatusFromName(name(status)), status);
        EXPECT_TRUE(seen.insert(name(status)).second) << "names are distinct";
    }
    EXPECT_EQ(name(QuoteStatus::draft), "draft");
    for (const char *text : {"", "Draft", "draft ", "new", "open"})
        EXPECT_EQ(quoteStatusFromName(text), std::nullopt) << text;
}

TEST(QuoteStatus, TheSetsTheRulesAndFiguresUse)
{
    using Q = QuoteStatus;
    const std::set<Q> open{Q::draft, Q::sent, Q::viewed};
    const std::set<Q> won{Q::accepted, Q::converted};
    // Overlaps the other two sets without matching either: a draft is open but cannot become an
    // order, while a rejected or expired quote still can.
    const std::set<Q> ordered{Q::sent, Q::viewed, Q::accepted, Q::rejected, Q::expired};
    for (Q status : kQuoteStatuses) {
        SCOPED_TRACE(std::string(name(status)));
        EXPECT_EQ(isOpen(status), open.count(status) == 1);
        EXPECT_EQ(isWon(status), won.count(status) == 1);
        EXPECT_EQ(canBecomeOrder(status), ordered.count(status) == 1);
    }
}

TEST(QuoteStatus, AUserSendsADraftAndRecordsAnAcceptanceNothingMore)
{
    using Q = QuoteStatus;
    // Staying in the same status is not a step either, so equal pairs must be refused.
    const std::set<std::pair<Q, Q>> allowed{
        {Q::draft, Q::sent}, {Q::sent, Q::accepted}, {Q::viewed, Q::accepted}};
    for (Q from : kQuoteStatuses) {
        for (Q to : kQuoteStatuses) {
            SCOPED_TRACE(std::string(name(from)) + " -> " + std::string(name(to)));
            EXPECT_EQ(isUserTransition(from, to), allowed.count({from, to}) == 1);
        }
    }
}

} // namespace
} // namespace mirovel::engine
