/*
 * Exercises Repo while the service is out of reach, and the sending of queued writes once it
 * returns. A write made offline changes the cached copy and adds an operation to the outbox;
 * offline->sync(), or init() after a restart, sends what waits in order. Refused operations move
 * to failed(), whereas time-outs and passing errors leave them queued. Cases therefore call
 * waitSent() after sending, then look at failed() and at what Repo or serviceRows() returns. Reads
 * made online beforehand matter, as they fill the cache that offline reads answer from.
 */
#include "backend/service.h"
#include "client/errors.h"
#include "engine/quote_totals.h"
#include "page_decision.h"
#include "repo_fixture.h"

namespace mirovel::data::test {
namespace {

class RepoOfflineTest : public RepoFixture
{
};

TEST_F(RepoOfflineTest, OfflineWorkSurvivesARestartAndArrivesInOrder)
{
    const QString customerId = customer(QStringLiteral("Arben Gashi"));
    // Fill the cache while the service can be reached: the draft made offline below has to show
    // the customer's name.
    mirovel::test::waitFor(repo->customers());
    mirovel::test::waitFor(repo->company());

    faulty.setOffline(true);
    const QString quoteId =
        mirovel::test::waitFor(repo->createQuote(customerId, QStringLiteral("  Kuzhina ")));
    // The failed call turns online() false, yet the write itself succeeds and returns an id.
    EXPECT_FALSE(offline->online());
    QuoteRow draft = mirovel::test::waitFor(repo->quote(quoteId));
    // The service assigns the real number and the public token on arrival, as checked further
    // down.
    EXPECT_EQ(draft.number, "OFFLINE");
    EXPECT_EQ(draft.status, "draft");
    EXPECT_EQ(draft.title, QStringLiteral("Kuzhina"));
    EXPECT_EQ(draft.vatRate, 18.0);
    ASSERT_TRUE(draft.customer);
    EXPECT_EQ(draft.customer->name, "Arben Gashi");
    EXPECT_EQ(draft.validUntil, QDate::currentDate().addDays(15));
    EXPECT_TRUE(mirovel::test::waitFor(repo->items(quoteId)).empty());
    EXPECT_EQ(mirovel::test::waitFor(repo->quotes()).front().id, quoteId);

    const QString p1 =
        mirovel::test::waitFor(repo->saveItem(window(quoteId, QStringLiteral("Dritare 1"), 120.125, 2)));
    const QString p2 =
        mirovel::test::waitFor(repo->saveItem(window(quoteId, QStringLiteral("Dritare 2"), 99.99)));
    const QString p3 =
        mirovel::test::waitFor(repo->saveItem(window(quoteId, QStringLiteral("Dritare 3"), 310.5, 3)));
    mirovel::test::waitFor(repo->setItemName(quoteId, p3, QStringLiteral("Derë ballkoni")));
    mirovel::test::waitFor(repo->deleteItem(quoteId, p2));
    mirovel::test::waitFor(repo->setItemPrice(quoteId, p1, 133.335));
    mirovel::test::waitFor(repo->updateQuote(quoteId, Json{{"discount_pct", 7.5}}));
    // One operation per write, with no merging: the creation, three saves, a rename, a deletion, a
    // price and a discount.
    EXPECT_EQ(offline->pendingCount(), 8);

    const QuoteRow local = mirovel::test::waitFor(repo->quote(quoteId));
    const std::vector<QuoteItem> localItems = mirovel::test::waitFor(repo->items(quoteId));
    ASSERT_EQ(localItems.size(), 2u);
    // Deleting P2 moved the third position up, so p3 now carries the label P2.
    EXPECT_EQ(localItems[1].position, "P2");
    EXPECT_EQ(localItems[1].name, "Derë ballkoni");
    EXPECT_GT(local.total, 0);

    // A new process on the same store, then the network comes back.
    restart();
    // The new Offline does not know the stored outbox until init() reads it. init() also starts
    // the sending, so the connection is restored before it.
    EXPECT_EQ(offline->pendingCount(), 0);
    faulty.setOffline(false);
    offline->init();
    waitSent();
    EXPECT_TRUE(offline->failed().empty());

    const QuoteRow sent = mirovel::test::waitFor(repo->quote(quoteId));
    EXPECT_NE(sent.number, "OFFLINE");
    EXPECT_FALSE(sent.publicToken.isEmpty());
    EXPECT_EQ(sent.title, QStringLiteral("Kuzhina"));
    EXPECT_EQ(sent.discountPct, 7.5);
    // Amounts are compared exactly, so the local calculation and the service's must round alike.
    // Here p1 gives 2 × 133.335 = 266.67 and p3 gives 3 × 310.5 = 931.5, a subtotal of 1198.17.
    EXPECT_EQ(sent.subtotal, local.subtotal);
    EXPECT_EQ(sent.discount, local.discount);
    EXPECT_EQ(sent.vat, local.vat);
    EXPECT_EQ(sent.total, local.total);
    const std::vector<QuoteItem> sentItems = mirovel::test::waitFor(repo->items(quoteId));
    ASSERT_EQ(sentItems.size(), 2u);
    for (size_t i = 0; i < sentItems.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sentItems[i].id, localItems[i].id);
        EXPECT_EQ(sentItems[i].position, localItems[i].position);
        EXPECT_EQ(sentItems[i].sort, int(i));
        EXPECT_EQ(sentItems[i].name, localItems[i].name);
        EXPECT_EQ(sentItems[i].unitPrice, localItems[i].unitPrice);
        EXPECT_EQ(sentItems[i].lineTotal, localItems[i].lineTotal);
        EXPECT_EQ(sentItems[i].meta, localItems[i].meta);
    }
    EXPECT_EQ(sentItems[0].id, p1);
    // window() passes manual as false; it was setItemPrice() that turned this on.
    EXPECT_TRUE(sentItems[0].manualPrice);
    EXPECT_EQ(sentItems[1].id, p3);
}

TEST_F(RepoOfflineTest, TheOutboxKeepsWhatNamesAPositionsChangeAndTheServiceTakesItAsBefore)
{
    faulty.setOffline(true);
    const QString quoteId = mirovel::test::waitFor(repo->createQuote(std::nullopt));
    Repo::ItemInput input = window(quoteId, QStringLiteral("Dritare e kuzhinës"), 120);
    const QString itemId = mirovel::test::waitFor(repo->saveItem(input));
    // With its id set, the same input edits the stored position instead of adding one. It differs
    // in qty alone, which is why "was" holds nothing else.
    input.itemId = itemId;
    input.qty = 2;
    mirovel::test::waitFor(repo->saveItem(input));
    mirovel::test::waitFor(repo->deleteItem(quoteId, itemId));
    const std::vector<Json> waiting = offline->outbox();
    // Entry 0 creates the quote; the changes of the position follow at 1, 2 and 3.
    ASSERT_EQ(waiting.size(), 4u);
    EXPECT_EQ(waiting[1].value("added", Json()), true) << "a position new to the quote";
    EXPECT_FALSE(waiting[2].contains("added")) << "one it holds already";
    EXPECT_EQ(waiting[2].value("was", Json()), (Json{{"qty", 1}})) << "the quantity the change replaced";
    ASSERT_EQ(waiting[3]["op"], "delete_item");
    EXPECT_EQ(waiting[3]["was"]["position"], "P1") << "the deleted one as it was";
    EXPECT_EQ(waiting[3]["was"]["name"], "Dritare e kuzhinës");
    EXPECT_EQ(waiting[3]["was"]["kind"], "window");
    EXPECT_TRUE(waiting[3]["was"]["design"].is_object());

    // The service has to accept operations that carry these extra keys, and a position added and
    // deleted in the same run ends up absent.
    faulty.setOffline(false);
    mirovel::test::waitFor(offline->sync());
    waitSent();
    EXPECT_TRUE(offline->failed().empty());
    EXPECT_TRUE(mirovel::test::waitFor(repo->items(quoteId)).empty());
}

TEST_F(RepoOfflineTest, AQueuedChangeOfTheServicesKeepsTheLinesAsTheyWereBeforeIt)
{
    faulty.setOffline(true);
    const QString quoteId = mirovel::test::waitFor(repo->createQuote(std::nullopt));
    // This local hides the fixture's `transport` for the rest of the test.
    const QuoteService transport{"transport", "Transporti", 1, "paushall", 50};
    const QuoteService fitting{"montim", "Montimi", 1, "paushall", 80};
    mirovel::test::waitFor(repo->saveServices(quoteId, {transport}));
    mirovel::test::waitFor(repo->saveServices(quoteId, {transport, fitting}));
    // Saving replaces the whole list, so leaving a line out removes it. The "was" of the three
    // saves is the list before each: [], [transport], then [transport, fitting].
    mirovel::test::waitFor(repo->saveServices(quoteId, {fitting}));
    const std::vector<Json> waiting = offline->outbox();
    ASSERT_EQ(waiting.size(), 4u);
    EXPECT_EQ(waiting[1]["was"]["services"], Json::array());
    EXPECT_EQ(waiting[2]["was"]["services"], Json::array({transport.toJson()}));
    EXPECT_EQ(waiting[3]["was"]["services"], Json::array({transport.toJson(), fitting.toJson()}));
    EXPECT_EQ(waiting[3]["values"]["services"], Json::array({fitting.toJson()}));

    faulty.setOffline(false);
    mirovel::test::waitFor(offline->sync());
    waitSent();
    EXPECT_TRUE(offline->failed().empty()) << "the service takes the change as before";
}

TEST_F(RepoOfflineTest, RefusedOperationInTheMiddleIsListedAndTheRestArrives)
{
    faulty.setOffline(true);
    const QString quoteId = mirovel::test::waitFor(repo->createQuote(std::nullopt));
    mirovel::test::waitFor(repo->saveItem(window(quoteId, QStringLiteral("Refused"), 50)));
    mirovel::test::waitFor(repo->updateQuote(quoteId, Json{{"vat_rate", 0}}));
    ASSERT_EQ(offline->pendingCount(), 3);

    faulty.setOffline(false);
    // A service without batches: the run goes one by one, and the position is refused.
    faulty.refuse(404, QStringLiteral("not_found"), 1, QStringLiteral("/rest/v1/rpc/apply_quote_changes"),
                  QStringLiteral("Unknown procedure"));
    // The 404 for the batch counts against no operation. This 403 does, for the position sent by
    // itself, and the VAT change after it still arrives.
    faulty.refuse(403, QStringLiteral("42501"), 1, QStringLiteral("/rest/v1/rpc/apply_quote_change"),
                  QStringLiteral("permission denied for table quote_items"));
    mirovel::test::waitFor(offline->sync());
    waitSent();
    ASSERT_EQ(offline->failed().size(), 1u);
    EXPECT_EQ(offline->failed().front()["operation"]["op"], "upsert_item");
    EXPECT_EQ(offline->failed().front()["code"], "42501");
    EXPECT_EQ(mirovel::test::waitFor(repo->quote(quoteId)).vatRate, 0.0);
    EXPECT_TRUE(mirovel::test::waitFor(repo->items(quoteId)).empty());
}

TEST_F(RepoOfflineTest, ABatchWithARefusedChangeInTheMiddleAppliesTheRestAndListsItAlone)
{
    faulty.setOffline(true);
    const QString quoteId = mirovel::test::waitFor(repo->createQuote(std::nullopt, QStringLiteral("Batch")));
    const QString a =
        mirovel::test::waitFor(repo->saveItem(window(quoteId, QStringLiteral("A"), 120.125, 2)));
    // More than the service takes of one position: refused, alone.
    mirovel::test::waitFor(repo->saveItem(window(quoteId, QStringLiteral("Too many"), 10, 20'000)));
    const QString c = mirovel::test::waitFor(repo->saveItem(window(quoteId, QStringLiteral("C"), 99.99)));
    mirovel::test::waitFor(repo->setItemPrice(quoteId, a, 133.335));
    mirovel::test::waitFor(repo->updateQuote(quoteId, Json{{"discount_pct", 7.5}}));
    // The creation, A, the oversized position, C, the price of A and the discount. The third is
    // refused, yet the three after it still take effect.
    ASSERT_EQ(offline->pendingCount(), 6);

    faulty.setOffline(false);
    faulty.clearRequests();
    mirovel::test::waitFor(offline->sync());
    waitSent();
    // One call for the whole run.
    QStringList calls;
    // Collected before serviceRows() is called, whose own requests pass through `faulty` as well.
    for (const backend::Request &request : faulty.requests())
        calls.append(request.path);
    EXPECT_EQ(calls, QStringList{QStringLiteral("/rest/v1/rpc/apply_quote_changes")});
    ASSERT_EQ(offline->failed().size(), 1u);
    EXPECT_EQ(offline->failed().front()["operation"]["row"]["name"], "Too many");
    EXPECT_EQ(offline->failed().front()["status"], 400);
    EXPECT_EQ(offline->failed().front()["code"], "23514");

    // Ask for a fixed order, since the rows are compared by index.
    const Json rows = serviceRows(QStringLiteral("quote_items"), QStringLiteral("quote_id"), quoteId,
                                  QStringLiteral("sort"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(QString::fromStdString(rows[0]["id"]), a);
    EXPECT_EQ(rows[0]["unit_price"], 133.335);
    EXPECT_EQ(QString::fromStdString(rows[1]["id"]), c);
    // C keeps the label the app gave it; the refused position's P2 stays free, as one by one.
    EXPECT_EQ(rows[1]["position"], "P3");
    const Json quote = serviceRows(QStringLiteral("quotes"), QStringLiteral("id"), quoteId)[0];
    EXPECT_EQ(quote["discount_pct"], 7.5);
    // recalcQuoteTotals() writes line totals into the rows it is given, so it gets a copy and
    // `rows` stays as the service stored them.
    Json recomputed = rows;
    const Json totals = engine::recalcQuoteTotals(quote, recomputed);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]["line_total"], recomputed[i]["line_total"]);
    for (const char *key : {"subtotal", "discount", "vat", "total"})
        EXPECT_EQ(quote[key], totals[key]) << key;
    EXPECT_EQ(quote["subtotal"], 366.66); // 133.335 × 2 = 266.67, + 99.99
}

TEST_F(RepoOfflineTest, AChangeOfAQuoteAcceptedOnlineGoesOnlyWithTheAcceptanceTheUserAgreedToTakeBack)
{
    const QString quoteId = mirovel::test::waitFor(repo->createQuote(std::nullopt));
    mirovel::test::waitFor(repo->saveItem(window(quoteId, QStringLiteral("Kitchen"), 300)));
    mirovel::test::waitFor(repo->setQuoteStatus(quoteId, QStringLiteral("sent")));
    const std::string token =
        serviceRows(QStringLiteral("quotes"), QStringLiteral("id"), quoteId)[0]["public_token"];
    // The customer's decision goes straight to the service on its own thread, past Repo, so the
    // local copy learns of it through the quote() read below. The token is captured by value
    // because the lambda runs on that other thread.
    mirovel::test::waitFor(transport.onServiceThread([token](backend::Service &service) {
        return mirovel::test::decideOnPage(
            service, QStringLiteral("portal_accept"),
            Json{{"p_token", token}, {"p_name", "Arta Berisha"}, {"p_signature", nullptr}});
    }));
    const QuoteRow accepted = mirovel::test::waitFor(repo->quote(quoteId));
    ASSERT_TRUE(accepted.acceptedOnline());
    // The stamp identifies this one acceptance; the operation carries it as takes_back, naming
    // what the user agreed to give up.
    const QString stamp = acceptanceStamp(*accepted.acceptedAt);

    // Offline: one change made without knowing of the acceptance, one the user agreed to.
    faulty.setOffline(true);
    mirovel::test::waitFor(repo->updateQuote(quoteId, Json{{"discount_pct", 10}}));
    EXPECT_TRUE(mirovel::test::waitFor(repo->quote(quoteId)).acceptedOnline());
    {
        // The agreement lasts as long as this object: the write inside the block carries the
        // stamp, the one before it does not. It needs a name, because an unnamed temporary would
        // be gone before updateQuote() runs.
        const Repo::TakingBack agreed(*repo, quoteId, stamp);
        mirovel::test::waitFor(repo->updateQuote(quoteId, Json{{"vat_rate", 8}}));
    }
    const QuoteRow local = mirovel::test::waitFor(repo->quote(quoteId));
    // The local copy drops the acceptance at once, without waiting for the service.
    EXPECT_EQ(local.status, QStringLiteral("sent"));
    EXPECT_FALSE(local.acceptedName.has_value());
    const std::vector<Json> waiting = offline->outbox();
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_FALSE(waiting[0].contains("takes_back"));
    EXPECT_EQ(waiting[1]["takes_back"], stamp.toStdString());

    // Back online: the first is refused and listed, the second takes the acceptance back.
    faulty.setOffline(false);
    mirovel::test::waitFor(offline->sync());
    waitSent();
    ASSERT_EQ(offline->failed().size(), 1u);
    EXPECT_EQ(offline->failed().front()["code"], "quote_accepted");
    EXPECT_EQ(offline->failed().front()["operation"]["values"]["discount_pct"], 10);
    const Json stored = serviceRows(QStringLiteral("quotes"), QStringLiteral("id"), quoteId)[0];
    EXPECT_EQ(stored["status"], "sent");
    // The refused discount stays out, although the change sent after it took the acceptance back.
    EXPECT_EQ(stored["discount_pct"], 0);
    EXPECT_EQ(stored["vat_rate"], 8);
    EXPECT_TRUE(stored["accepted_name"].is_null());
    // Taking an acceptance back does not erase it: its name and time remain readable.
    const std::optional<EarlierAcceptance> earlier = mirovel::test::waitFor(repo->earlierAcceptance(quoteId));
    ASSERT_TRUE(earlier.has_value());
    EXPECT_EQ(earlier->name, QStringLiteral("Arta Berisha"));
    EXPECT_EQ(earlier->acceptedAt, *accepted.acceptedAt);
}

TEST_F(RepoOfflineTest, PausesAndExpiredSessionsKeepOperationsQueued)
{
    struct Case
    {
        const char *name;
        int status;
        const char *code;
    };
    // Errors that may pass: the operation has to stay in the outbox and must not be listed in
    // failed(), unlike one refused with 403.
    for (const Case &c : std::vector<Case>{{"server error", 500, "internal"},
                                           {"unavailable", 503, "unavailable"},
                                           {"rate limit", 429, "rate_limit"},
                                           {"session", 401, "session_expired"}}) {
        SCOPED_TRACE(c.name);
        faulty.setOffline(true);
        const QString quoteId =
            mirovel::test::waitFor(repo->createQuote(std::nullopt, QString::fromLatin1(c.name)));
        faulty.setOffline(false);
        // A creation waiting alone goes by its own procedure and not by the batch call, so this is
        // the path to refuse. The count of -1 keeps the refusal in place until reset().
        faulty.refuse(c.status, QString::fromLatin1(c.code), -1,
                      QStringLiteral("/rest/v1/rpc/create_quote_with_id"));
        mirovel::test::waitFor(offline->sync());
        EXPECT_EQ(offline->pendingCount(), 1);
        EXPECT_TRUE(offline->failed().empty());
        // After the reset a plain sync() is enough to send the queued operation, with no new
        // sign-in even for the 401 case.
        faulty.reset();
        mirovel::test::waitFor(offline->sync());
        waitSent();
        EXPECT_EQ(mirovel::test::waitFor(repo->quote(quoteId)).title, QString::fromLatin1(c.name));
    }
}

TEST_F(RepoOfflineTest, TimedOutCreationIsResentAndCountsAsSentInOrder)
{
    // The limits are for reads and writes, in that order, so sending gives up after 300 ms.
    offline->setTimeLimits(2s, 300ms);
    faulty.setOffline(true);
    const QString quoteId = mirovel::test::waitFor(repo->createQuote(std::nullopt));
    const QString item = mirovel::test::waitFor(repo->saveItem(window(quoteId, QStringLiteral("A"), 10)));
    mirovel::test::waitFor(repo->setItemName(quoteId, item, QStringLiteral("B")));
    faulty.setOffline(false);
    // The creation reaches the service but its answer comes too late.
    faulty.stallNext();
    mirovel::test::waitFor(offline->sync());
    EXPECT_FALSE(offline->online());
    // Without an answer nothing may count as sent, not even the creation that the service did
    // carry out.
    EXPECT_EQ(offline->pendingCount(), 3);
    // Longer limits let the next attempt finish. It repeats the creation, which has to count as
    // sent rather than fail as a duplicate.
    offline->setTimeLimits(10s, 10s);
    // Two runs started together: one sends, the other returns at once.
    auto first = offline->sync();
    auto second = offline->sync();
    mirovel::test::waitFor(std::move(second));
    mirovel::test::waitFor(std::move(first));
    waitSent();
    EXPECT_TRUE(offline->failed().empty());
    const std::vector<QuoteItem> items = mirovel::test::waitFor(repo->items(quoteId));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, "B");
}

TEST_F(RepoOfflineTest, DirectWritesOnlyWithAnEmptyOutbox)
{
    const QString other = mirovel::test::waitFor(repo->createQuote(std::nullopt));
    EXPECT_TRUE(repo->direct());
    EXPECT_FALSE(offline->hasPending(other));
    // Cache the quote, as a change made offline needs its row at hand.
    mirovel::test::waitFor(repo->quote(other));
    faulty.setOffline(true);
    mirovel::test::waitFor(repo->updateQuote(other, Json{{"notes", "x"}}));
    EXPECT_FALSE(repo->direct());
    faulty.setOffline(false);
    EXPECT_FALSE(repo->direct()); // still waiting, though the service is there
    faulty.clearRequests();
    faulty.setOffline(true);
    faulty.setOffline(false);
    // Made while the service is reachable, yet queued: sent directly, it would overtake the change
    // still waiting.
    const QString quoteId = mirovel::test::waitFor(repo->createQuote(std::nullopt));
    EXPECT_TRUE(offline->hasPending(quoteId));
    mirovel::test::waitFor(offline->sync());
    waitSent();
    EXPECT_TRUE(repo->direct());
    EXPECT_EQ(mirovel::test::waitFor(repo->quote(quoteId)).status, "draft");
    EXPECT_EQ(mirovel::test::waitFor(repo->quote(other)).notes, QStringLiteral("x"));
}

TEST_F(RepoOfflineTest, OfflineUpdateWithoutCachedQuoteFails)
{
    faulty.setOffline(true);
    // The fresh id has no cached row to change, so the write fails before anything is queued.
    EXPECT_THROW(mirovel::test::waitFor(repo->updateQuote(Repo::newId(), Json{{"notes", "x"}})),
                 NotCachedError);
    EXPECT_EQ(offline->pendingCount(), 0);
}

TEST_F(RepoOfflineTest, OfflineReadsAnswerFromTheCache)
{
    const QString customerId = customer(QStringLiteral("Besa"), QStringLiteral("Pejë"));
    customer(QStringLiteral("Drin"), QStringLiteral("Gjakovë"));
    const QString quoteId = mirovel::test::waitFor(repo->createQuote(customerId));
    mirovel::test::waitFor(repo->saveItem(window(quoteId, QStringLiteral("W"), 10)));
    mirovel::test::waitFor(
        repo->saveAsset(QStringLiteral("logo"), QByteArray("old"), QStringLiteral("image/png")));
    // These reads fill the cache. The two saves after them are not read back, so offline the logo
    // is still "old" and the company keeps its first name: for both, the cache holds what was last
    // read, not what was last saved.
    mirovel::test::waitFor(repo->quotes());
    mirovel::test::waitFor(repo->quote(quoteId));
    mirovel::test::waitFor(repo->items(quoteId));
    mirovel::test::waitFor(repo->customers());
    mirovel::test::waitFor(repo->company());
    mirovel::test::waitFor(repo->assets());
    mirovel::test::waitFor(
        repo->saveAsset(QStringLiteral("logo"), QByteArray("new"), QStringLiteral("image/png")));
    mirovel::test::waitFor(repo->saveCompany(Json{{"name", "Renamed"}}));

    faulty.setOffline(true);
    EXPECT_EQ(mirovel::test::waitFor(repo->quotes()).size(), 1u);
    // The online read had no filter, so offline the filter is applied to the cached list.
    EXPECT_EQ(mirovel::test::waitFor(repo->quotes(customerId)).size(), 1u);
    EXPECT_TRUE(mirovel::test::waitFor(repo->quotes(QStringLiteral("nobody"))).empty());
    EXPECT_EQ(mirovel::test::waitFor(repo->quote(quoteId)).id, quoteId);
    EXPECT_EQ(mirovel::test::waitFor(repo->items(quoteId)).size(), 1u);
    // An unknown quote gives an empty list of positions, whereas asking for the quote itself
    // throws below.
    EXPECT_TRUE(mirovel::test::waitFor(repo->items(Repo::newId())).empty());
    EXPECT_EQ(mirovel::test::waitFor(repo->company()).name, "Dritare Sh.p.k.");
    EXPECT_EQ(mirovel::test::waitFor(repo->assets()).value(QStringLiteral("logo")), QByteArray("old"));
    // The search ignores case and looks at the city too: "PEJ" finds Besa through "Pejë".
    const std::vector<Customer> found = mirovel::test::waitFor(repo->customers(QStringLiteral("PEJ")));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "Besa");
    EXPECT_EQ(mirovel::test::waitFor(repo->customers()).size(), 2u);
    EXPECT_THROW(mirovel::test::waitFor(repo->quote(Repo::newId())), client::NetworkError);
    EXPECT_FALSE(offline->online());

    // Nothing cached: empty answers, not failures, where the lists allow it.
    restart();
    // Built after restart(), which replaced *offline. The list of quotes is cached under the
    // company's id, so a new id finds nothing although the store still holds the first company's
    // data.
    Repo other(client, *offline, Repo::newId());
    EXPECT_TRUE(mirovel::test::waitFor(other.quotes()).empty());
    EXPECT_TRUE(mirovel::test::waitFor(other.customers()).empty());
    EXPECT_TRUE(mirovel::test::waitFor(other.assets()).isEmpty());
    EXPECT_THROW(mirovel::test::waitFor(other.company()), client::NetworkError);
}

TEST_F(RepoOfflineTest, StalledReadFallsBackAtItsLimit)
{
    mirovel::test::waitFor(repo->company());
    offline->setTimeLimits(300ms, 2s);
    // The stalled read is given up after 300 ms and answered from the cache. Both reads return the
    // same name, so online() is what tells them apart: false after the cache, true once the
    // service has answered.
    faulty.stallNext();
    EXPECT_EQ(mirovel::test::waitFor(repo->company()).name, "Dritare Sh.p.k.");
    EXPECT_FALSE(offline->online());
    offline->setTimeLimits(10s, 10s);
    EXPECT_EQ(mirovel::test::waitFor(repo->company()).name, "Dritare Sh.p.k.");
    EXPECT_TRUE(offline->online());
}

} // namespace
} // namespace mirovel::data::test
