#include "backend/procedures.h"
#include "backend/rows.h"
#include "service_fixture.h"

#include <stdexcept>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

/** apply_quote_change: the app's offline-capable changes, each in one transaction. */
class QuoteChangeTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        owner =
            confirmedUser(QStringLiteral("owner@b.co"), QStringLiteral("Olta Owner"), QStringLiteral("sq"));
        company = companyOf(owner);
        quoteId = QStringLiteral("6f1c2a9e-4b7d-4c1e-9a2b-000000000001");
        const Response created = rpc(QStringLiteral("create_quote_with_id"),
                                     Json{{"p_id", quoteId.toStdString()},
                                          {"p_company", company.toStdString()},
                                          {"p_customer", nullptr},
                                          {"p_title", "Kitchen"}},
                                     owner);
        ASSERT_EQ(created.status, 200) << created.body.toStdString();
    }

    static std::string itemId(int n)
    {
        return QStringLiteral("7a2b3c4d-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString();
    }

    /** The change the app queues for a new or edited position, numbered as the app numbered it. */
    Json upsert(int n, const char *position, int sort, double price, int qty = 1) const
    {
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

    void applyOk(const Json &change)
    {
        const Response response = apply(change, owner);
        ASSERT_EQ(response.status, 200) << response.body.toStdString();
    }

    /** The quote's positions in the service's order, as "P1:0:W1". */
    std::vector<std::string> places()
    {
        std::vector<std::string> out;
        for (const Json &row :
             selectRows(service().store(), QStringLiteral("quote_items"), QStringLiteral("quote_id = ?"),
                        {quoteId}, QStringLiteral("sort, created_at, id")))
            out.push_back(row["position"].get<std::string>() + ":" + std::to_string(row["sort"].get<int>()) +
                          ":" + row["name"].get<std::string>());
        return out;
    }

    int count(const QString &sql)
    {
        StoreQuery query = service().store().exec(sql);
        return query.next() ? query.value(0).toInt() : -1;
    }

    double total()
    {
        return (*selectRow(service().store(), QStringLiteral("quotes"), QStringLiteral("id = ?"),
                           {quoteId}))["total"]
            .get<double>();
    }

    TestUser owner;
    QString company;
    QString quoteId;
};

} // namespace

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
    service().procedures().setStepHook({});
    applyOk(upsert(1, "P1", 0, 125.5, 2));
    const Json item =
        selectRowBy(service().store(), QStringLiteral("quote_items"), QStringLiteral("id"), itemId(1));
    EXPECT_EQ(item["line_total"], 251.0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quote_item_costs")), 1);
    EXPECT_EQ(total(), 296.18); // 251 + 18 % VAT
}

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
    EXPECT_EQ(places(), (std::vector<std::string>{"P1:0:W2", "P2:1:W3"}));
    EXPECT_EQ(total(), 59.0);
}

TEST_F(QuoteChangeTest, EveryChangeSentTwiceCountsOnce)
{
    struct Case
    {
        const char *name;
        Json change;
        std::vector<std::string> places;
        double total;
    };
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
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quote_item_costs")), 2);
}

TEST_F(QuoteChangeTest, LabelsAndPlacesNeverRepeatWhenTheAppNumberedFromAnOlderCopy)
{
    applyOk(upsert(1, "P1", 0, 10));
    // Numbered by a device that never saw position 1.
    applyOk(upsert(2, "P1", 0, 20));
    EXPECT_EQ(places(), (std::vector<std::string>{"P1:0:W1", "P2:1:W2"}));
    // Sent again (the first answer was lost): it keeps the place it was given.
    applyOk(upsert(2, "P1", 0, 20));
    EXPECT_EQ(places(), (std::vector<std::string>{"P1:0:W1", "P2:1:W2"}));
    applyOk(upsert(3, "P2", 1, 30));
    EXPECT_EQ(places(), (std::vector<std::string>{"P1:0:W1", "P2:1:W2", "P3:2:W3"}));
    // An edit from an older copy keeps the stored place.
    Json renamed = upsert(1, "P3", 2, 11);
    applyOk(renamed);
    EXPECT_EQ(places(), (std::vector<std::string>{"P1:0:W1", "P2:1:W2", "P3:2:W3"}));
}

TEST_F(QuoteChangeTest, ChangesAreCheckedLikeTableWrites)
{
    applyOk(upsert(1, "P1", 0, 10));
    const TestUser stranger = confirmedUser(QStringLiteral("stranger@b.co"));
    expectError(apply(upsert(2, "P2", 1, 20), stranger), 403, "42501");
    expectError(
        apply(change("item_values", {{"item", itemId(1)}, {"values", {{"unit_price", 1}}}}), stranger), 403,
        "42501");

    Json foreign = upsert(2, "P2", 1, 20);
    foreign["row"]["quote_id"] = "6f1c2a9e-4b7d-4c1e-9a2b-000000000099";
    expectError(apply(foreign, owner), 400, "bad_parameters");
    Json otherCost = upsert(2, "P2", 1, 20);
    otherCost["cost"]["item_id"] = itemId(1);
    expectError(apply(otherCost, owner), 400, "bad_parameters");
    expectError(apply(change("rename_everything", Json::object()), owner), 400, "bad_parameters");
    expectError(apply(change("item_values", {{"item", itemId(7)}, {"values", {{"unit_price", 1}}}}), owner),
                404, "not_found");
    Json missingQuote = upsert(2, "P2", 1, 20);
    missingQuote["quote"] = "6f1c2a9e-4b7d-4c1e-9a2b-000000000099";
    expectError(apply(missingQuote, owner), 404, "not_found");
    expectError(rpc(QStringLiteral("apply_quote_change"), Json{{"p_change", "upsert"}}, owner), 400, "22P02");

    updateRows(service().store(), QStringLiteral("quotes"), Json{{"status", "converted"}},
               QStringLiteral("id = ?"), {quoteId});
    expectError(apply(upsert(2, "P2", 1, 20), owner), 409, "quote_converted");
    expectError(apply(change("delete_item", {{"item", itemId(1)}}), owner), 409, "quote_converted");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quote_items")), 1);
}
