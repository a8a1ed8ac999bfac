/*
 * Checks that a write through Repo leaves the cached copy and the outbox in agreement when it is
 * cut short, stalled or refused. The cases compare the stored keys, the outbox of `offline` and
 * the rows or requests at the service. Faults come from two sides: a commit hook on the store
 * throws inside the process, while `faulty` cuts, stalls or refuses calls. After a cut, restart()
 * and then offline->init() have to run before the state is read, because a new Offline reads the
 * stored outbox in init().
 */
#include "client/errors.h"
#include "repo_fixture.h"

namespace mirovel::data::test {
namespace {

/** What a crash may leave of a write: the local copy and the outbox agree. */
class RepoDurabilityTest : public RepoFixture
{
protected:
    /** The cached copy of a quote: its row and its positions. */
    std::pair<std::optional<Json>, std::optional<Json>> cachedCopy(const QString &quoteId)
    {
        // An absent key gives nullopt, so comparing two such pairs also notices a copy that
        // appeared or vanished.
        return {offline->get(QStringLiteral("quote.") + quoteId),
                offline->get(QStringLiteral("items.") + quoteId)};
    }

    /** One write of each kind the outbox carries. */
    QCoro::Task<void> write(std::string kind, QString quoteId, QString itemId)
    {
        // The arguments come by value, since references could dangle once the coroutine suspends.
        // The last branch takes whatever matches no other name, so a misspelt kind would create a
        // quote.
        if (kind == "new position") {
            Repo::ItemInput input = window(quoteId, QStringLiteral("New"), 20);
            co_await repo->saveItem(std::move(input));
        } else if (kind == "price") {
            co_await repo->setItemPrice(quoteId, itemId, 99);
        } else if (kind == "deletion") {
            co_await repo->deleteItem(quoteId, itemId);
        } else if (kind == "quote") {
            const Json values = {{"discount_pct", 5}};
            co_await repo->updateQuote(quoteId, values);
        } else {
            const std::optional<QString> customer;
            co_await repo->createQuote(customer);
        }
    }

    static QStringList paths(const QList<backend::Request> &requests, const QByteArray &method)
    {
        QStringList out;
        for (const backend::Request &request : requests) {
            if (request.method == method)
                out.append(request.path);
        }
        return out;
    }
};

TEST_F(RepoDurabilityTest, AStoreCommitCutShortLeavesNeitherTheLocalChangeNorItsOperation)
{
    // Offline, so every write is a local change and an outbox entry. A throw from the
    // commit hook stands for the app being killed just before the store commits.
    faulty.setOffline(true);
    const QString quoteId = mirovel::test::waitFor(repo->createQuote(std::nullopt, QStringLiteral("Base")));
    const QString kept = mirovel::test::waitFor(repo->saveItem(window(quoteId, QStringLiteral("Kept"), 10)));

    // The order matters: "price" needs the position that "deletion" removes. Once a deletion has
    // gone through, later rounds delete the same id again and still have to add one operation
    // unless cut.
    const std::vector<std::string> cases{"new position", "price", "deletion", "quote", "new quote"};
    for (const std::string &name : cases) {
        // cutAt picks the commit that fails. A write that commits once throws for cutAt 1 and goes
        // through for 2, 3 and 4; a write split over several commits would be caught with half of
        // it stored.
        for (int cutAt = 1; cutAt <= 4; ++cutAt) {
            SCOPED_TRACE(name + " cut at commit " + std::to_string(cutAt));
            const auto before = cachedCopy(quoteId);
            // A new quote would show up in this list and not in the copy of the base quote, so the
            // list is compared too.
            const Json listBefore = offline->get(QStringLiteral("quotes.") + companyId).value_or(Json());
            const int pendingBefore = offline->pendingCount();
            int commits = 0;
            store->setCommitHook([&] {
                if (++commits == cutAt)
                    throw KeyValueStoreError("killed");
            });
            bool cut = false;
            try {
                mirovel::test::waitFor(write(name, quoteId, kept));
            } catch (const KeyValueStoreError &) {
                cut = true;
            }
            // An uncut round may not have reached cutAt yet, so without this the hook could still
            // throw during the restart.
            store->setCommitHook({});
            restart();
            offline->init();
            faulty.setOffline(true);
            if (cut) {
                EXPECT_EQ(offline->pendingCount(), pendingBefore);
                EXPECT_EQ(cachedCopy(quoteId), before);
                EXPECT_EQ(offline->get(QStringLiteral("quotes.") + companyId).value_or(Json()), listBefore);
            } else {
                EXPECT_EQ(offline->pendingCount(), pendingBefore + 1);
            }
        }
    }
    // What remains arrives whole and nothing is refused.
    faulty.setOffline(false);
    mirovel::test::waitFor(offline->sync());
    waitSent();
    EXPECT_TRUE(offline->failed().empty());
}

TEST_F(RepoDurabilityTest, AnOnlinePositionIsOneServiceCallAndIsQueuedBeforeItLeaves)
{
    const QString quoteId = mirovel::test::waitFor(repo->createQuote(std::nullopt));
    mirovel::test::waitFor(repo->items(quoteId));
    faulty.clearRequests();
    Repo::ItemInput input = window(quoteId, QStringLiteral("A"), 125, 2);
    input.unitCost = 80;
    // The service carries the position out, but the app is killed before the answer.
    int commits = 0;
    store->setCommitHook([&] {
        // Just the first commit is checked: it has to come before the POST, while later ones may
        // follow it.
        if (++commits == 1)
            EXPECT_TRUE(paths(faulty.requests(), "POST").isEmpty()) << "sent before it was stored";
    });
    // The second limit applies to writes: after 300 ms the save stops waiting, still returns the
    // id and leaves its operation queued.
    offline->setTimeLimits(10s, 300ms);
    faulty.stallNext();
    const QString itemId = mirovel::test::waitFor(repo->saveItem(input));
    store->setCommitHook({});
    EXPECT_EQ(paths(faulty.requests(), "POST"),
              QStringList{QStringLiteral("/rest/v1/rpc/apply_quote_change")});
    EXPECT_EQ(paths(faulty.requests(), "PATCH") + paths(faulty.requests(), "DELETE"), QStringList());
    EXPECT_EQ(offline->pendingCount(), 1);

    // restart() also puts the limits back to 10 s. init() then sends the operation again, and the
    // single row below shows that repeating a change already carried out adds no second position.
    restart();
    offline->init();
    waitSent();
    EXPECT_TRUE(offline->failed().empty());
    const Json rows = serviceRows(QStringLiteral("quote_items"), QStringLiteral("quote_id"), quoteId);
    ASSERT_EQ(rows.size(), 1u);
    // 2 × 125 = 250; with 18 % VAT the quote's total is 250 × 1.18 = 295.
    EXPECT_EQ(rows[0]["line_total"], 250.0);
    EXPECT_EQ(serviceRows(QStringLiteral("quote_item_costs"), QStringLiteral("item_id"), itemId).size(), 1u);
    EXPECT_EQ(mirovel::test::waitFor(repo->quote(quoteId)).total, 295.0);
}

TEST_F(RepoDurabilityTest, ARefusedOnlineWriteReachesTheCallerAndLeavesTheLocalCopyAsItWas)
{
    const QString quoteId = mirovel::test::waitFor(repo->createQuote(std::nullopt));
    mirovel::test::waitFor(repo->quote(quoteId));
    const QString first = mirovel::test::waitFor(repo->saveItem(window(quoteId, QStringLiteral("A"), 10)));
    const std::optional<Json> quoteBefore = cachedCopy(quoteId).first;
    faulty.refuse(409, QStringLiteral("quote_converted"), 1, QStringLiteral("apply_quote_change"));
    EXPECT_THROW(mirovel::test::waitFor(repo->saveItem(window(quoteId, QStringLiteral("B"), 20))),
                 client::BackendError);
    // An online refusal goes to the caller as an exception, so it must neither stay queued nor be
    // listed in failed(), where refusals met by sync() go.
    EXPECT_EQ(offline->pendingCount(), 0);
    EXPECT_TRUE(offline->failed().empty());
    EXPECT_EQ(cachedCopy(quoteId).first, quoteBefore);

    faulty.refuse(403, QStringLiteral("42501"), 1, QStringLiteral("create_quote_with_id"));
    EXPECT_THROW(mirovel::test::waitFor(repo->createQuote(std::nullopt, QStringLiteral("Refused"))),
                 client::BackendError);
    // Offline, the reads below answer from the local copy, so a refused quote or position left
    // there would show up.
    faulty.setOffline(true);
    const std::vector<QuoteRow> listed = mirovel::test::waitFor(repo->quotes());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, quoteId);
    const std::vector<QuoteItem> items = mirovel::test::waitFor(repo->items(quoteId));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, first);
}

TEST_F(RepoDurabilityTest, PositionsSavedOnlineAreNumberedAndListedOfflineInTheirOrder)
{
    const QString quoteId = mirovel::test::waitFor(repo->createQuote(std::nullopt));
    mirovel::test::waitFor(repo->quote(quoteId));
    const QString online1 =
        mirovel::test::waitFor(repo->saveItem(window(quoteId, QStringLiteral("On 1"), 10)));
    const QString online2 =
        mirovel::test::waitFor(repo->saveItem(window(quoteId, QStringLiteral("On 2"), 20)));
    faulty.setOffline(true);
    const QString offline1 =
        mirovel::test::waitFor(repo->saveItem(window(quoteId, QStringLiteral("Off"), 30)));

    const std::vector<QString> ids{online1, online2, offline1};
    // A failed ASSERT leaves just this lambda, and the test runs on. For i = 2 the offline
    // position has to be "P3" with sort 2, numbered on from the two saved online.
    auto expectOrder = [&](const std::vector<QuoteItem> &items) {
        ASSERT_EQ(items.size(), ids.size());
        for (size_t i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(items[i].id, ids[i]);
            EXPECT_EQ(items[i].position, QStringLiteral("P%1").arg(i + 1));
            EXPECT_EQ(items[i].sort, int(i));
        }
    };
    {
        SCOPED_TRACE("offline");
        expectOrder(mirovel::test::waitFor(repo->items(quoteId)));
        EXPECT_EQ(mirovel::test::waitFor(repo->quote(quoteId)).subtotal, 60.0);
    }
    faulty.setOffline(false);
    mirovel::test::waitFor(offline->sync());
    waitSent();
    {
        SCOPED_TRACE("service");
        expectOrder(mirovel::test::waitFor(repo->items(quoteId)));
        EXPECT_EQ(mirovel::test::waitFor(repo->quote(quoteId)).subtotal, 60.0);
    }
}

} // namespace
} // namespace mirovel::data::test
