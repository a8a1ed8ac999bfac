/*
 * Sends quote changes to the service through rpc, singly and as a batch, and reads the outcome
 * back from the store's tables rather than from the answers alone. A step hook that throws stands
 * in for a crash between two writes, so the tests can check that nothing of the call stays behind.
 * Expected places and totals are spelled out, and stored totals are also compared with a fresh run
 * of engine::recalcQuoteTotals. The last part replays the same queues one by one and in one call,
 * under separate ids in one store, and demands equal outcomes and equal rows. Most tests build on
 * their own earlier steps, so the order of calls within a test matters.
 */
#include "backend/procedures.h"
#include "backend/rows.h"
#include "engine/quote_totals.h"
#include "service_fixture.h"

#include <functional>
#include <stdexcept>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

/** apply_quote_change: the app's offline-capable changes, each in one transaction. */
class QuoteChangeTest : public ServiceFixture
{
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can take for granted
    // that the owner, the company and an empty quote under quoteId exist.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        owner =
            confirmedUser(QStringLiteral("owner@b.co"), QStringLiteral("Olta Owner"), QStringLiteral("sq"));
        company = companyOf(owner);
        // The caller chooses the quote's id and create_quote_with_id takes it, so changes and
        // queries can name the quote without reading an answer first.
        quoteId = QStringLiteral("6f1c2a9e-4b7d-4c1e-9a2b-000000000001");
        const Response created =
            createQuote(Json(quoteId.toStdString()), Json(company.toStdString()), "Kitchen");
        ASSERT_EQ(created.status, 200) << created.body.toStdString();
    }

    // Sent as the owner whichever user a test is about, and without a customer. The arguments are
    // Json so that the members of a queued create_quote change can be handed over unchanged.
    Response createQuote(const Json &id, const Json &companyId, const Json &title)
    {
        return rpc(QStringLiteral("create_quote_with_id"),
                   Json{{"p_id", id}, {"p_company", companyId}, {"p_customer", nullptr}, {"p_title", title}},
                   owner);
    }

    // Pads n to the twelve digits of the last group, so the result keeps the form of a UUID: 1
    // gives 7a2b3c4d-0000-4000-8000-000000000001. The same n names the same position, which is how
    // a test sends an edit or a repeat.
    static std::string itemId(int n)
    {
        return QStringLiteral("7a2b3c4d-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString();
    }

    /** The change the app queues for a new or edited position, numbered as the app numbered it. */
    Json upsert(int n, const char *position, int sort, double price, int qty = 1) const
    {
        // The position's id stands in both row and cost, and the quote's id both on top and in
        // row. The service refuses a change in which either pair disagrees, so whoever redirects
        // an upsert must replace all of them. No line_total is sent, since the service works it
        // out.
        return Json{{"op", "upsert_item"},
                    {"quote", quoteId.toStdString()},
                    {"row",
                     {{"id", itemId(n)},
                      {"quote_id", quoteId.toStdString()},
                      {"company_id", company.toStdString()},
                      {"kind", "window"},
                      {"name", "W" + std::to_string(n)},
                      {"qty", qty},
                      {"design", Json::object()},
                      {"unit_price", price},
                      {"manual_price", false},
                      {"extras", Json::array()},
                      {"position", position},
                      {"sort", sort}}},
                    {"cost",
                     {{"item_id", itemId(n)},
                      {"company_id", company.toStdString()},
                      {"unit_cost", 40},
                      {"bom", Json::array()}}}};
    }

    // op and quote are written last and replace members of the same name. The quote is always the
    // fixture's own; onQuote does the same for any other.
    Json change(const char *op, Json members) const
    {
        members["op"] = op;
        members["quote"] = quoteId.toStdString();
        return members;
    }

    Response apply(const Json &change, const TestUser &who)
    {
        return rpc(QStringLiteral("apply_quote_change"), Json{{"p_change", change}}, who);
    }

    // The ASSERT leaves only this helper, not the calling test. After a refusal the test goes on,
    // and its later expectations may fail as a consequence.
    void applyOk(const Json &change)
    {
        const Response response = apply(change, owner);
        ASSERT_EQ(response.status, 200) << response.body.toStdString();
    }

    /** The quote's positions in the service's order, as "P1:0:W1". */
    std::vector<std::string> places()
    {
        // created_at and id settle the order when two rows share a sort, so a wrongly repeated
        // place still gives a stable list: it would show up as two entries with the same label and
        // number.
        std::vector<std::string> out;
        for (const Json &row :
             selectRows(service().store(), QStringLiteral("quote_items"), QStringLiteral("quote_id = ?"),
                        {quoteId}, QStringLiteral("sort, created_at, id")))
            out.push_back(row["position"].get<std::string>() + ":" + std::to_string(row["sort"].get<int>()) +
                          ":" + row["name"].get<std::string>());
        return out;
    }

    // -1 means that the query gave no row. It differs from any real count, so such a query cannot
    // pass for an empty table.
    int count(const QString &sql)
    {
        StoreQuery query = service().store().exec(sql);
        return query.next() ? query.value(0).toInt() : -1;
    }

    // The row is dereferenced unchecked, so the quote must exist; SetUp sees to that. The figure
    // is the stored one, not a sum made here.
    double total()
    {
        return (*selectRow(service().store(), QStringLiteral("quotes"), QStringLiteral("id = ?"),
                           {quoteId}))["total"]
            .get<double>();
    }

    /** The quote's totals as stored equal a recalculation of its stored rows. */
    void expectTotalsOfStoredRows(const QString &id)
    {
        // The quote must exist, as the row is dereferenced unchecked. Callers that are not sure
        // look for it first.
        const Json quote =
            *selectRow(service().store(), QStringLiteral("quotes"), QStringLiteral("id = ?"), {id});
        Json items = Json::array();
        for (const Json &row :
             selectRows(service().store(), QStringLiteral("quote_items"), QStringLiteral("quote_id = ?"),
                        {id}, QStringLiteral("sort, created_at, id")))
            items.push_back(row);
        // The recalculation works on a copy, so items keeps the line totals as stored and the loop
        // below can compare the two row by row.
        Json recomputed = items;
        const Json totals = engine::recalcQuoteTotals(quote, recomputed);
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i]["line_total"], recomputed[i]["line_total"]) << items[i]["name"];
        for (const char *key : {"subtotal", "discount", "vat", "total"})
            EXPECT_EQ(quote[key], totals[key]) << key;
    }

    TestUser owner;
    QString company;
    QString quoteId;
};

} // namespace

// Both rounds send the same position to the same quote, so the second also starts from what the
// first left, which must be nothing: no position, no cost row, and a total still at 0.
TEST_F(QuoteChangeTest, APositionArrivesWithItsCostRowAndTheQuoteTotalsOrNotAtAll)
{
    // A failure at any step between the writes stands for a crash of the service there.
    for (const char *crashAt : {"apply_quote_change:cost", "apply_quote_change:recalc"}) {
        SCOPED_TRACE(crashAt);
        service().procedures().setStepHook([crashAt](const QString &step) {
            if (step == QLatin1String(crashAt))
                throw std::runtime_error("crash");
        });
        expectError(apply(upsert(1, "P1", 0, 125.5, 2), owner), 500, "internal");
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quote_items")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quote_item_costs")), 0);
        EXPECT_EQ(total(), 0.0);
    }
    // Without an empty hook the last one would stay in place and the next change would fail at its
    // step as well.
    service().procedures().setStepHook({});
    applyOk(upsert(1, "P1", 0, 125.5, 2));
    const Json item =
        selectRowBy(service().store(), QStringLiteral("quote_items"), QStringLiteral("id"), itemId(1));
    // 2 × 125.50 = 251, worked out by the service from qty and unit_price.
    EXPECT_EQ(item["line_total"], 251.0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quote_item_costs")), 1);
    EXPECT_EQ(total(), 296.18); // 251 + 18 % VAT
}

// The hook stops the change at its renumbering step. W1 must then be back in its place and W2 and
// W3 must keep their old numbers; a list with W1 gone and a gap at the front would show that the
// deletion had been kept alone.
TEST_F(QuoteChangeTest, ADeletionAndTheRenumberingAreOneStep)
{
    applyOk(upsert(1, "P1", 0, 10));
    applyOk(upsert(2, "P2", 1, 20));
    applyOk(upsert(3, "P3", 2, 30));
    service().procedures().setStepHook([](const QString &step) {
        if (step == QLatin1String("apply_quote_change:renumber"))
            throw std::runtime_error("crash");
    });
    expectError(apply(change("delete_item", {{"item", itemId(1)}}), owner), 500, "internal");
    EXPECT_EQ(places(), (std::vector<std::string>{"P1:0:W1", "P2:1:W2", "P3:2:W3"}));
    service().procedures().setStepHook({});
    applyOk(change("delete_item", {{"item", itemId(1)}}));
    // The rest closes up from the front: W2 moves from P2:1 to P1:0 and W3 from P3:2 to P2:1. The
    // total is then (20 + 30) + 18 % VAT = 59.
    EXPECT_EQ(places(), (std::vector<std::string>{"P1:0:W2", "P2:1:W3"}));
    EXPECT_EQ(total(), 59.0);
}

// An app that lost the answer sends its change again, so a repeat has to be accepted with status
// 200 and leave the same rows. That holds for the deletion too, although its position is already
// gone the second time.
TEST_F(QuoteChangeTest, EveryChangeSentTwiceCountsOnce)
{
    struct Case
    {
        const char *name;
        Json change;
        std::vector<std::string> places;
        double total;
    };
    // The cases build on each other and must stay in this order. With 18 % VAT the sums go 10 + 20
    // + 100 = 130 to 153.40, then 10 + 50 + 100 = 160 to 188.80, then 50 + 100 = 150 to 177, then
    // 150 less 10 % = 135 to 159.30.
    const std::vector<Case> cases{
        {"new position", upsert(3, "P3", 2, 100), {"P1:0:W1", "P2:1:W2", "P3:2:W3"}, 153.4},
        {"price",
         change("item_values", {{"item", itemId(2)}, {"values", {{"unit_price", 50}}}}),
         {"P1:0:W1", "P2:1:W2", "P3:2:W3"},
         188.8},
        {"deletion", change("delete_item", {{"item", itemId(1)}}), {"P1:0:W2", "P2:1:W3"}, 177.0},
        {"discount",
         change("update_quote", {{"values", {{"discount_pct", 10}}}}),
         {"P1:0:W2", "P2:1:W3"},
         159.3},
    };
    applyOk(upsert(1, "P1", 0, 10));
    applyOk(upsert(2, "P2", 1, 20));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        applyOk(c.change);
        applyOk(c.change);
        EXPECT_EQ(places(), c.places);
        EXPECT_DOUBLE_EQ(total(), c.total);
    }
    // Three positions were added and one was deleted, and its cost row went with it. Neither the
    // repeated upserts nor the repeated deletion shift the count.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quote_item_costs")), 2);
}

// The place an upsert carries is a wish. A new position whose place is taken goes to the end, and
// a position already stored in the quote keeps its place whatever the change says.
TEST_F(QuoteChangeTest, LabelsAndPlacesNeverRepeatWhenTheAppNumberedFromAnOlderCopy)
{
    applyOk(upsert(1, "P1", 0, 10));
    // Numbered by a device that never saw position 1.
    applyOk(upsert(2, "P1", 0, 20));
    EXPECT_EQ(places(), (std::vector<std::string>{"P1:0:W1", "P2:1:W2"}));
    // Sent again (the first answer was lost): it keeps the place it was given.
    applyOk(upsert(2, "P1", 0, 20));
    EXPECT_EQ(places(), (std::vector<std::string>{"P1:0:W1", "P2:1:W2"}));
    // P2:1 now belongs to W2, so W3 is given P3:2.
    applyOk(upsert(3, "P2", 1, 30));
    EXPECT_EQ(places(), (std::vector<std::string>{"P1:0:W1", "P2:1:W2", "P3:2:W3"}));
    // An edit from an older copy keeps the stored place.
    Json renamed = upsert(1, "P3", 2, 11);
    applyOk(renamed);
    EXPECT_EQ(places(), (std::vector<std::string>{"P1:0:W1", "P2:1:W2", "P3:2:W3"}));
}

TEST_F(QuoteChangeTest, APositionMovedToAnotherQuoteLeavesTheOldOneTheTotalsOfTheRest)
{
    applyOk(upsert(1, "P1", 0, 10));
    applyOk(upsert(2, "P2", 1, 20, 2));
    applyOk(upsert(3, "P3", 2, 30));
    const QString other = QStringLiteral("6f1c2a9e-4b7d-4c1e-9a2b-000000000002");
    ASSERT_EQ(createQuote(Json(other.toStdString()), Json(company.toStdString()), "Hall").status, 200);
    // Redirects an upsert by replacing the quote's id both on top and in the row; with only one of
    // them replaced, the change would be refused as bad_parameters. The argument is a copy, so the
    // caller's change stays as it was.
    const auto onOther = [&](Json moved) {
        moved["quote"] = other.toStdString();
        moved["row"]["quote_id"] = other.toStdString();
        return moved;
    };
    applyOk(onOther(upsert(2, "P1", 0, 20, 2)));
    // Unlike a deletion, a move does not renumber what stays behind: W3 keeps P3:2 and the gap at
    // P2:1 remains.
    EXPECT_EQ(places(), (std::vector<std::string>{"P1:0:W1", "P3:2:W3"}));
    EXPECT_DOUBLE_EQ(total(), 47.2); // (10 + 30) + 18 % VAT
    expectTotalsOfStoredRows(quoteId);
    expectTotalsOfStoredRows(other);
    EXPECT_DOUBLE_EQ(
        (*selectRow(service().store(), QStringLiteral("quotes"), QStringLiteral("id = ?"), {other}))["total"]
            .get<double>(),
        47.2); // 2 × 20 + 18 % VAT

    // Back again, and the last one over; an edit where it already is changes one quote only.
    applyOk(upsert(2, "P2", 1, 20, 2));
    // W2 has just returned to its old place, which was still free. W3 now moves over, and the
    // change after it finds W3 already in the other quote and only alters its price. The first
    // quote is left with 10 + 2 × 20 = 50, or 59 with VAT.
    applyOk(onOther(upsert(3, "P1", 0, 30)));
    applyOk(onOther(upsert(3, "P1", 0, 35)));
    EXPECT_EQ(places(), (std::vector<std::string>{"P1:0:W1", "P2:1:W2"}));
    EXPECT_DOUBLE_EQ(total(), 59.0);
    expectTotalsOfStoredRows(quoteId);
    expectTotalsOfStoredRows(other);

    // Nothing moves out of a converted quote, nor does its total change.
    updateRows(service().store(), QStringLiteral("quotes"), Json{{"status", "converted"}},
               QStringLiteral("id = ?"), {quoteId});
    // The change is addressed to the other quote, which is still open. It is refused because of
    // the quote the position would leave, so the status of both quotes counts in a move.
    expectError(apply(onOther(upsert(1, "P2", 1, 10)), owner), 409, "quote_converted");
    EXPECT_EQ(places(), (std::vector<std::string>{"P1:0:W1", "P2:1:W2"}));
    EXPECT_DOUBLE_EQ(total(), 59.0);
}

// The refusals are told apart by code as well as by status, since one status covers several
// reasons. The position stored first is the one that must be left at the end.
TEST_F(QuoteChangeTest, ChangesAreCheckedLikeTableWrites)
{
    applyOk(upsert(1, "P1", 0, 10));
    const TestUser stranger = confirmedUser(QStringLiteral("stranger@b.co"));
    // Another company's quote is as absent as a missing one.
    expectError(apply(upsert(2, "P2", 1, 20), stranger), 404, "not_found");
    expectError(
        apply(change("item_values", {{"item", itemId(1)}, {"values", {{"unit_price", 1}}}}), stranger), 404,
        "not_found");

    // The quote on top exists and is the owner's; only the quote named in the row differs, so the
    // refusal comes from the disagreement.
    Json foreign = upsert(2, "P2", 1, 20);
    foreign["row"]["quote_id"] = "6f1c2a9e-4b7d-4c1e-9a2b-000000000099";
    expectError(apply(foreign, owner), 400, "bad_parameters");
    // Here the cost row names another position than the row it arrives with.
    Json otherCost = upsert(2, "P2", 1, 20);
    otherCost["cost"]["item_id"] = itemId(1);
    expectError(apply(otherCost, owner), 400, "bad_parameters");
    expectError(apply(change("rename_everything", Json::object()), owner), 400, "bad_parameters");
    expectError(apply(change("item_values", {{"item", itemId(7)}, {"values", {{"unit_price", 1}}}}), owner),
                404, "not_found");
    // Row and top disagree here too, yet the answer is not_found: the quote is looked up before
    // its id is compared with the row's.
    Json missingQuote = upsert(2, "P2", 1, 20);
    missingQuote["quote"] = "6f1c2a9e-4b7d-4c1e-9a2b-000000000099";
    expectError(apply(missingQuote, owner), 404, "not_found");
    expectError(rpc(QStringLiteral("apply_quote_change"), Json{{"p_change", "upsert"}}, owner), 400, "22P02");

    // The status is written straight into the store, so the refusals below depend on the stored
    // status alone.
    updateRows(service().store(), QStringLiteral("quotes"), Json{{"status", "converted"}},
               QStringLiteral("id = ?"), {quoteId});
    expectError(apply(upsert(2, "P2", 1, 20), owner), 409, "quote_converted");
    expectError(apply(change("delete_item", {{"item", itemId(1)}}), owner), 409, "quote_converted");
    // One position remains, so none of the refused upserts left a row and the refused deletion
    // took none.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quote_items")), 1);
}

namespace {

/** apply_quote_changes: a run of the outbox in one call, with the results of single calls. */
class QuoteChangesTest : public QuoteChangeTest
{
protected:
    // The call itself answers 200 even if changes in it are refused; the refusals stand in the
    // result list, in the order of the changes.
    Response applyAll(const Json &changes, const TestUser &who)
    {
        return rpc(QStringLiteral("apply_quote_changes"), Json{{"p_changes", changes}}, who);
    }

    /** Each result as "ok" or its status and code, "409 quote_converted". */
    static std::vector<std::string> outcomes(const Json &results)
    {
        // The defaults keep a malformed result from throwing: one without ok, status and code
        // reads as "0 ", which matches no expected outcome.
        std::vector<std::string> out;
        for (const Json &result : results)
            out.push_back(result.value("ok", false) ? std::string("ok")
                                                    : std::to_string(result.value("status", 0)) + " " +
                                                          result.value("code", std::string()));
        return out;
    }
};

} // namespace

TEST_F(QuoteChangesTest, ARefusedChangeInTheMiddleIsUndoneAloneAndTheRestGoOn)
{
    // The quantity is past what the store accepts, so the refusal comes from the write itself,
    // with 23514, PostgreSQL's code for a violated check. Part of the change's work may be done by
    // then and has to be undone without touching its neighbours.
    Json tooMany = upsert(2, "P2", 1, 20);
    tooMany["row"]["qty"] = 20'000;
    const Json changes = Json::array({
        upsert(1, "P1", 0, 10),
        tooMany,
        upsert(3, "P2", 1, 30, 2),
        change("item_values", {{"item", itemId(9)}, {"values", {{"unit_price", 1}}}}),
        change("item_values", {{"item", itemId(1)}, {"values", {{"unit_price", 12.5}}}}),
    });
    const Response response = applyAll(changes, owner);
    ASSERT_EQ(response.status, 200) << response.body.toStdString();
    const Json results = response.bodyJson();
    EXPECT_EQ(outcomes(results), (std::vector<std::string>{"ok", "400 23514", "ok", "404 not_found", "ok"}));
    // A refusal carries what the single call's error body carries.
    EXPECT_EQ(results[1]["message"], apply(tooMany, owner).bodyJson()["message"]);
    // W3 asked for P2:1, the same place as the refused W2, and got it: a refused change does not
    // hold a place. The two cost rows counted next belong to W1 and W3.
    EXPECT_EQ(places(), (std::vector<std::string>{"P1:0:W1", "P2:1:W3"}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quote_item_costs")), 2);
    EXPECT_DOUBLE_EQ(total(), 85.55); // (12.50 + 60) + 18 % VAT
    expectTotalsOfStoredRows(quoteId);
}

namespace {

/** The ids one way of sending a queue works on; the other way gets ids of its own. */
struct Side
{
    // Must differ between sides, as all of them share one store within the test.
    int number = 0;

    // Two digits of the side, one of the kind and nine of n fill the last group of the UUID. Side
    // 3 has item 5 as kind 2, which ends in 032000000005. Kind 1 stands for quotes and kind 2 for
    // positions, so the two cannot coincide.
    std::string id(int kind, int n) const
    {
        return QStringLiteral("6f1c2a9e-4b7d-4c1e-9a2b-%1%2%3")
            .arg(number, 2, 10, QLatin1Char('0'))
            .arg(kind)
            .arg(n, 9, 10, QLatin1Char('0'))
            .toStdString();
    }
    // Created for each side before its queue runs.
    std::string quote() const { return id(1, 0); }
    // Exists only in those queues that create it themselves.
    std::string fresh() const { return id(1, 1); }
    // Not created by any queue, so a change addressed to it is one for an absent quote.
    std::string missing() const { return id(1, 2); }
    std::string item(int n) const { return id(2, n); }
};

Json onQuote(const std::string &quote, const char *op, Json members)
{
    members["op"] = op;
    members["quote"] = quote;
    return members;
}

} // namespace

// Each queue runs twice, on a side through single calls and on another through one batch. The
// outcomes are compared with a written list as well as between the two ways, since two ways that
// wrongly refused the same changes would still agree with each other.
TEST_F(QuoteChangesTest, AQueueSentAsABatchEndsAsItDoesSentOneByOne)
{
    // Each side's rows as compared: labels, places, names and figures; the quotes' figures.
    auto upsertOn = [this](const Side &side, const std::string &quote, int n, const char *position, int sort,
                           double price, int qty = 1) {
        // The fixture's upsert carries the fixture's ids, so all four that tie the change to its
        // quote and position are replaced. The name stays W and n on both sides, which lets the
        // snapshots be compared.
        Json change = upsert(n, position, sort, price, qty);
        change["quote"] = quote;
        change["row"]["id"] = side.item(n);
        change["row"]["quote_id"] = quote;
        change["cost"]["item_id"] = side.item(n);
        return change;
    };
    auto creation = [this](const std::string &quote, const char *title) {
        return Json{{"op", "create_quote"},
                    {"quote", quote},
                    {"company", company.toStdString()},
                    {"customer", nullptr},
                    {"title", title}};
    };
    struct Queue
    {
        const char *name;
        // Functions rather than ready values, because the same queue has to be built once with the
        // ids of either side.
        std::function<void(const Side &)> before; // through single calls
        std::function<Json(const Side &)> changes;
        std::vector<std::string> outcomes;
        bool bySeller = false; // sent by a member who sells without seeing costs
    };
    const TestUser seller = memberIn(company, QStringLiteral("seller@b.co"), QStringLiteral("sales"));
    // Positions written straight into the store, numbered P<first> … P<last>.
    auto stored = [this](const Side &s, int first, int last) {
        // Goes past the service, so no cost rows are made and the totals are left to the next
        // change that recalculates. Ids start at 1001 to stay clear of the small numbers used in
        // the queues; sort is one less than the label's number.
        QList<Json> rows;
        for (int n = first; n <= last; ++n)
            rows.append(Json{{"id", s.item(1000 + n)},
                             {"quote_id", s.quote()},
                             {"company_id", company.toStdString()},
                             {"kind", "window"},
                             {"name", "S" + std::to_string(n)},
                             {"qty", 1},
                             {"design", Json::object()},
                             {"unit_price", 1},
                             {"position", "P" + std::to_string(n)},
                             {"sort", n - 1}});
        insertRows(service().store(), QStringLiteral("quote_items"), rows);
    };
    const std::vector<Queue> queues{
        {"creations and edits",
         [](const Side &) {},
         [&](const Side &s) {
             // An edit of values, a discount and a second upsert of the first position follow the
             // creations in the same run, so later changes must see rows that earlier ones have
             // only just made. 3 × 50.125 = 150.375 does not end on a cent, so a different way of
             // rounding would show.
             return Json::array({creation(s.fresh(), "Fresh"), upsertOn(s, s.fresh(), 1, "P1", 0, 100),
                                 upsertOn(s, s.fresh(), 2, "P2", 1, 45.5, 3),
                                 upsertOn(s, s.fresh(), 3, "P3", 2, 10),
                                 onQuote(s.fresh(), "item_values",
                                         {{"item", s.item(2)}, {"values", {{"unit_price", 50.125}}}}),
                                 onQuote(s.fresh(), "update_quote", {{"values", {{"discount_pct", 10}}}}),
                                 upsertOn(s, s.fresh(), 1, "P1", 0, 99.99, 2),
                                 onQuote(s.quote(), "update_quote", {{"values", {{"vat_rate", 20}}}})});
         },
         {"ok", "ok", "ok", "ok", "ok", "ok", "ok", "ok"}},
        {"deletions with renumbering",
         [&](const Side &s) {
             for (int n = 1; n <= 4; ++n)
                 applyOk(upsertOn(s, s.quote(), n, ("P" + std::to_string(n)).c_str(), n - 1, 10.0 * n));
         },
         [&](const Side &s) {
             // Deleting W2 leaves W1, W3, W4 as P1 to P3, and W5 gets P4 as asked. Deleting W1
             // moves all of them up once more, so the P2 that W6 asks for is taken and it goes to
             // the end. A batch that put off the renumbering would hand out other places.
             return Json::array(
                 {onQuote(s.quote(), "delete_item", {{"item", s.item(2)}}),
                  upsertOn(s, s.quote(), 5, "P4", 3, 55), // numbered from a copy that still had position 2
                  onQuote(s.quote(), "delete_item", {{"item", s.item(1)}}),
                  onQuote(s.quote(), "delete_item", {{"item", s.item(2)}}), // sent twice
                  onQuote(s.quote(), "item_values", {{"item", s.item(5)}, {"values", {{"name", "Door"}}}}),
                  upsertOn(s, s.quote(), 6, "P2", 1, 60, 2),
                  onQuote(s.quote(), "delete_item", {{"item", s.item(4)}}),
                  onQuote(s.quote(), "update_quote", {{"values", {{"discount_pct", 5}}}})});
         },
         {"ok", "ok", "ok", "ok", "ok", "ok", "ok", "ok"}},
        {"a converted quote refusing its edits",
         [&](const Side &s) {
             applyOk(upsertOn(s, s.quote(), 1, "P1", 0, 10));
             applyOk(upsertOn(s, s.quote(), 2, "P2", 1, 20));
             // Comes after the upserts, which a converted quote would refuse.
             updateRows(service().store(), QStringLiteral("quotes"), Json{{"status", "converted"}},
                        QStringLiteral("id = ?"), {QString::fromStdString(s.quote())});
         },
         [&](const Side &s) {
             // Conversion locks the positions and the figures but not the template, so one
             // update_quote is refused and the next accepted. The new quote at the end shows that
             // one converted quote does not hold up changes to another.
             return Json::array(
                 {upsertOn(s, s.quote(), 3, "P3", 2, 30),
                  onQuote(s.quote(), "item_values", {{"item", s.item(1)}, {"values", {{"unit_price", 1}}}}),
                  onQuote(s.quote(), "delete_item", {{"item", s.item(2)}}),
                  onQuote(s.quote(), "update_quote", {{"values", {{"discount_pct", 50}}}}),
                  onQuote(s.quote(), "update_quote", {{"values", {{"template", "modern"}}}}),
                  creation(s.fresh(), "After"), upsertOn(s, s.fresh(), 4, "P1", 0, 40)});
         },
         {"409 quote_converted", "409 quote_converted", "409 quote_converted", "409 quote_converted", "ok",
          "ok", "ok"}},
        {"refusals between changes that go on",
         [&](const Side &s) { applyOk(upsertOn(s, s.quote(), 1, "P1", 0, 10)); },
         [&](const Side &s) {
             Json noQty = upsertOn(s, s.quote(), 2, "P2", 1, 20);
             noQty["row"]["qty"] = 0;
             // The refusals differ in kind: an id already in use, an absent quote, a violated
             // check, a service price that is no number, an unknown op and an entry that is no
             // object. The changes between them still have to take effect, and W4 gets the P2 that
             // the refused position asked for.
             return Json::array(
                 {creation(s.quote(), "Again"), upsertOn(s, s.missing(), 3, "P1", 0, 30), noQty,
                  // Rows the recalculation cannot read: refused as that change's own.
                  onQuote(s.quote(), "update_quote",
                          {{"values", {{"services", Json::array({Json{{"price", "much"}}})}}}}),
                  upsertOn(s, s.quote(), 4, "P2", 1, 40),
                  onQuote(s.quote(), "rename_everything", Json::object()), "upsert",
                  onQuote(s.quote(), "update_quote",
                          {{"values", {{"services", Json::array({Json{{"price", 25}}})}}}})});
         },
         {"409 23505", "404 not_found", "400 23514", "400 validation_failed", "ok", "400 bad_parameters",
          "400 22P02", "ok"}},
        {"new positions placed among stored and new ones",
         [&](const Side &s) {
             applyOk(upsertOn(s, s.quote(), 1, "P1", 0, 10));
             applyOk(upsertOn(s, s.quote(), 2, "P2", 1, 20));
         },
         [&](const Side &s) {
             // A position may come without a cost member; its snapshot then shows whatever cost
             // rows the service keeps for it, and both ways have to agree.
             Json noCost = upsertOn(s, s.fresh(), 9, "P3", 2, 90);
             noCost.erase("cost");
             Json costOfParent = upsertOn(s, s.fresh(), 10, "P4", 3, 100);
             costOfParent["cost"].erase("company_id"); // the cost row's company is its position's
             // W3 takes P3:2. W4 asks for the taken P2:1 and goes to the end as P4:3, which in
             // turn pushes W5 on to P5:4. Positions of the two quotes alternate, so places have to
             // be counted per quote, including those given earlier in the same run.
             return Json::array({upsertOn(s, s.quote(), 3, "P3", 2, 30),
                                 upsertOn(s, s.quote(), 4, "P2", 1, 40), // numbered from an older copy
                                 upsertOn(s, s.quote(), 5, "P4", 3, 50), // taken by the one before
                                 creation(s.fresh(), "Fresh"), upsertOn(s, s.fresh(), 6, "P1", 0, 60),
                                 upsertOn(s, s.fresh(), 7, "P1", 0, 70, 2),
                                 upsertOn(s, s.quote(), 3, "P3", 2, 33, 2), // edited again in the run
                                 upsertOn(s, s.fresh(), 8, "P9", 7, 80), noCost, costOfParent});
         },
         {"ok", "ok", "ok", "ok", "ok", "ok", "ok", "ok", "ok", "ok"}},
        {"new positions refused between new ones",
         [](const Side &) {},
         [&](const Side &s) {
             // The refused positions on this quote all ask for P2:1, as does the accepted W10 at
             // the end. If any refusal left a row or a reserved place behind, W10 would land
             // elsewhere than in the single calls.
             Json noQty = upsertOn(s, s.quote(), 2, "P2", 1, 20);
             noQty["row"]["qty"] = 0;
             Json otherQuote = upsertOn(s, s.quote(), 3, "P2", 1, 30);
             otherQuote["row"]["quote_id"] = s.fresh();
             Json otherCost = upsertOn(s, s.quote(), 4, "P2", 1, 40);
             otherCost["cost"]["item_id"] = s.item(1);
             Json badId = upsertOn(s, s.quote(), 5, "P2", 1, 50);
             // Both ids are changed together, so what is refused is the form of the id and not a
             // disagreement between row and cost.
             badId["row"]["id"] = "position-5";
             badId["cost"]["item_id"] = "position-5";
             Json dearExtra = upsertOn(s, s.quote(), 6, "P2", 1, 60);
             dearExtra["row"]["extras"] = Json::array({Json{{"name", "Sill"}, {"price", 1e12}}});
             Json strangerCompany = upsertOn(s, s.quote(), 7, "P2", 1, 70);
             strangerCompany["row"]["company_id"] = s.missing();
             Json unknownColumn = upsertOn(s, s.quote(), 8, "P2", 1, 80);
             unknownColumn["cost"]["margin"] = 3;
             Json unreadable = upsertOn(s, s.quote(), 11, "P2", 1, 110);
             // The width is a word, so the row cannot be calculated. The refusal has to fall on
             // this change and not on the batch as a whole.
             unreadable["row"]["design"] = {{"glass_only", true}, {"width", "wide"}, {"height", 900}};
             return Json::array({upsertOn(s, s.quote(), 1, "P1", 0, 10), noQty, otherQuote, otherCost, badId,
                                 dearExtra, strangerCompany, unknownColumn,
                                 upsertOn(s, s.missing(), 9, "P1", 0, 90), unreadable,
                                 upsertOn(s, s.quote(), 10, "P2", 1, 100)});
         },
         {"ok", "400 23514", "400 bad_parameters", "400 bad_parameters", "400 22P02", "400 23514",
          "403 42501", "400 42703", "404 not_found", "400 validation_failed", "ok"}},
        {"new positions past the most a quote holds",
         [&](const Side &s) { stored(s, 1, 498); },
         [&](const Side &s) {
             // 498 stored positions and two new ones make 500. The third would be number 501 and
             // is refused, so positions added earlier in the same run count towards the limit.
             return Json::array({upsertOn(s, s.quote(), 1, "P499", 498, 10),
                                 upsertOn(s, s.quote(), 2, "P500", 499, 20),
                                 upsertOn(s, s.quote(), 3, "P501", 500, 30)});
         },
         {"ok", "ok", "400 23514"}},
        {"new positions by a seller, costed by their bill of materials",
         [&](const Side &s) { applyOk(upsertOn(s, s.quote(), 1, "P1", 0, 10)); },
         [&](const Side &s) {
             // The seller sends the same cost member as the owner would. What is stored for it is
             // compared through costsOf, so a batch that treated the seller's costs differently
             // from a single call would fail. The last change edits a position the owner stored.
             return Json::array({upsertOn(s, s.quote(), 2, "P2", 1, 20),
                                 upsertOn(s, s.quote(), 3, "P2", 1, 30),
                                 upsertOn(s, s.quote(), 1, "P1", 0, 11)});
         },
         {"ok", "ok", "ok"},
         true},
        {"positions moved out of a quote that nothing else changes",
         [&](const Side &s) {
             for (int n = 1; n <= 3; ++n)
                 applyOk(upsertOn(s, s.quote(), n, ("P" + std::to_string(n)).c_str(), n - 1, 10.0 * n));
         },
         [&](const Side &s) {
             // No change names the old quote, yet its total has to drop to that of W1 alone, 10 +
             // 18 % VAT = 11.80. The new quote ends at 2 × 35 + 30 = 100, less 10 %, which is
             // 106.20 with VAT.
             return Json::array(
                 {creation(s.fresh(), "Fresh"), upsertOn(s, s.fresh(), 2, "P1", 0, 25, 2),
                  onQuote(s.fresh(), "item_values", {{"item", s.item(2)}, {"values", {{"unit_price", 35}}}}),
                  upsertOn(s, s.fresh(), 3, "P2", 1, 30),
                  onQuote(s.fresh(), "update_quote", {{"values", {{"discount_pct", 10}}}})});
         },
         {"ok", "ok", "ok", "ok", "ok"}},
    };

    // A list rather than one value, so a missing cost row shows as empty and a doubled one as two
    // entries.
    auto costsOf = [this](const Json &item) {
        Json costs = Json::array();
        for (const Json &cost :
             selectRows(service().store(), QStringLiteral("quote_item_costs"), QStringLiteral("item_id = ?"),
                        {QString::fromStdString(item["id"].get<std::string>())}))
            costs.push_back(cost["unit_cost"]);
        return costs;
    };
    // Leaves out ids and times, which differ between the sides by nature. A quote that was not
    // created becomes "none", so a creation that went through on one side only still shows as a
    // difference.
    auto snapshot = [this, &costsOf](const Side &s) {
        std::vector<std::string> lines;
        for (const std::string &quote : {s.quote(), s.fresh()}) {
            const auto row = selectRow(service().store(), QStringLiteral("quotes"), QStringLiteral("id = ?"),
                                       {QString::fromStdString(quote)});
            if (!row) {
                lines.push_back("none");
                continue;
            }
            Json figures = Json::object();
            for (const char *key : {"title", "status", "template", "discount_pct", "vat_rate", "services",
                                    "subtotal", "discount", "vat", "total"})
                figures[key] = (*row)[key];
            lines.push_back(figures.dump());
            for (const Json &item :
                 selectRows(service().store(), QStringLiteral("quote_items"), QStringLiteral("quote_id = ?"),
                            {QString::fromStdString(quote)}, QStringLiteral("sort, created_at, id")))
                lines.push_back(Json{
                    {"position", item["position"]},
                    {"sort", item["sort"]},
                    {"name", item["name"]},
                    {"qty", item["qty"]},
                    {"unit_price", item["unit_price"]},
                    {"line_total", item["line_total"]},
                    {"costs",
                     costsOf(item)}}.dump());
        }
        return lines;
    };

    // Runs on through all queues, two numbers for each, so no queue meets rows that an earlier one
    // left in the shared store.
    int number = 1;
    for (const Queue &queue : queues) {
        SCOPED_TRACE(queue.name);
        const Side single{number++};
        const Side batch{number++};
        for (const Side &side : {single, batch}) {
            const Response created = createQuote(side.quote(), company.toStdString(), "Existing");
            ASSERT_EQ(created.status, 200) << created.body.toStdString();
            queue.before(side);
        }

        Json oneByOne = Json::array();
        for (const Json &c : queue.changes(single)) {
            // One queue holds a bare string, on which value() would throw, so the type is tested
            // first. A creation has a call of its own when sent singly, while in a batch it is one
            // of the changes.
            const bool creating = c.is_object() && c.value("op", std::string()) == "create_quote";
            // The queue's creations have no customer.
            const Response response = creating ? createQuote(c["quote"], c["company"], c["title"])
                                               : apply(c, queue.bySeller ? seller : owner);
            // Brings a single answer into the form of a batch result, so outcomes can read both.
            // An error body supplies the code, and the status is added from the response.
            Json result = response.status == 200 ? Json{{"ok", true}} : response.bodyJson();
            result["status"] = response.status;
            oneByOne.push_back(result);
        }
        const Response batched = applyAll(queue.changes(batch), queue.bySeller ? seller : owner);
        ASSERT_EQ(batched.status, 200) << batched.body.toStdString();

        EXPECT_EQ(outcomes(oneByOne), queue.outcomes);
        EXPECT_EQ(outcomes(batched.bodyJson()), queue.outcomes);
        EXPECT_EQ(snapshot(batch), snapshot(single));
        // The fresh quote exists only in some queues, and expectTotalsOfStoredRows needs the row
        // to be there.
        for (const std::string &quote : {batch.quote(), batch.fresh()})
            if (selectRow(service().store(), QStringLiteral("quotes"), QStringLiteral("id = ?"),
                          {QString::fromStdString(quote)}))
                expectTotalsOfStoredRows(QString::fromStdString(quote));
    }
}

TEST_F(QuoteChangesTest, TheCallIsCheckedWholeAndAFailureOfTheServiceUndoesAllOfIt)
{
    expectError(rpc(QStringLiteral("apply_quote_changes"), Json{{"p_changes", Json::object()}}, owner), 400,
                "22P02");
    // One more than the limit. The call is refused before anything is written, although each
    // change in it would be accepted alone.
    Json tooMany = Json::array();
    for (int i = 0; i < 201; ++i)
        tooMany.push_back(upsert(1, "P1", 0, 10));
    expectError(applyAll(tooMany, owner), 400, "bad_parameters", "at most 200");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quote_items")), 0);
    // With 200 the call goes through. All of them are upserts of the same position, so one row
    // results, and the crash rounds below start from it.
    tooMany.erase(tooMany.begin());
    const Response full = applyAll(tooMany, owner);
    ASSERT_EQ(full.status, 200) << full.body.toStdString();
    EXPECT_EQ(full.bodyJson().size(), 200u);
    const Response empty = applyAll(Json::array(), owner);
    ASSERT_EQ(empty.status, 200);
    EXPECT_EQ(empty.bodyJson(), Json::array());

    // A stranger's changes are each refused as the single call refuses them.
    const TestUser stranger = confirmedUser(QStringLiteral("stranger@b.co"));
    // The call succeeds and the refusal stands in its result, so a user without access to the
    // quote learns no more than from a single call.
    const Response refused = applyAll(Json::array({upsert(2, "P2", 1, 20)}), stranger);
    ASSERT_EQ(refused.status, 200);
    EXPECT_EQ(outcomes(refused.bodyJson()), std::vector<std::string>{"404 not_found"});

    // A crash anywhere in the call, the last recalculation included, leaves nothing of it.
    for (const char *crashAt :
         {"apply_quote_change:cost", "apply_quote_change:renumber", "apply_quote_changes:recalc"}) {
        SCOPED_TRACE(crashAt);
        service().procedures().setStepHook([crashAt](const QString &step) {
            if (step == QLatin1String(crashAt))
                throw std::runtime_error("crash");
        });
        expectError(applyAll(Json::array({upsert(2, "P2", 1, 20), upsert(3, "P3", 2, 30),
                                          change("delete_item", {{"item", itemId(1)}})}),
                             owner),
                    500, "internal");
        // W1 alone at P1:0 means that neither the new positions nor the deletion stayed; 11.80 is
        // its 10 + 18 % VAT.
        EXPECT_EQ(places(), std::vector<std::string>{"P1:0:W1"});
        EXPECT_EQ(total(), 11.8);
    }
}
