/*
 * Checks the write side of the table endpoint: inserts, updates, deletes and merges, and the
 * business rules that hang on them. Rows a test starts from are put in with the fixture's
 * `insert`, which also takes rows the endpoint would refuse, such as quotes. The behaviour itself
 * goes through requests made as a given caller, and the result is read from the status, the error
 * code, the row counts and the recorded notifications. Time stands still at
 * 2026-03-07T09:05:00.123Z, so stamped columns can be compared exactly.
 */
#include "backend/crypto.h"
#include "rest_fixture.h"

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

// Gives its tests two companies: c1 with an owner and a sales member, and c2 with an owner of its
// own. Tests that need other roles add them to c1 themselves.
class RestWriteTest : public RestFixture
{
protected:
    void SetUp() override
    {
        // The base has to run first, since it sets up the store the rows go into and decides
        // `lent`. With a lent store the rows below are not added a second time, so that store must
        // already hold c1 and u1 for the tests that use them.
        RestFixture::SetUp();
        if (lent)
            return;
        addCompany("c1");
        addMember("c1", "u1", "owner");
        addMember("c1", "sales1", "sales");
        addCompany("c2");
        addMember("c2", "u2", "owner");
    }

    // The smallest customer row the service takes; leaving out `name` is refused, as the
    // missing_required case shows.
    Json customer(const char *name) { return Json{{"company_id", "c1"}, {"name", name}}; }

    const Caller owner = caller(QStringLiteral("u1"));
    const Caller sales = caller(QStringLiteral("sales1"));
};

} // namespace

TEST_F(RestWriteTest, InsertReturnsTheStoredRowWithServiceValues)
{
    // No `id` and no `kind` are sent, so the UUID and "person" checked below are values the
    // service filled in. The two times are sent on purpose and are overruled without an error.
    Json body = customer("Ana");
    body["created_at"] = "1999-01-01T00:00:00Z"; // the service's clock stands
    body["updated_at"] = "1999-01-01T00:00:00Z";
    const Response response =
        call("POST", QStringLiteral("customers"), owner, body,
             {{"prefer", "return=representation"}, {"accept", "application/vnd.mirovel.object+json"}});
    ASSERT_EQ(response.status, 201) << response.body.toStdString();
    const Json row = response.bodyJson();
    EXPECT_TRUE(crypto::isUuid(QString::fromStdString(row["id"].get<std::string>())));
    EXPECT_EQ(row["kind"], "person");
    EXPECT_EQ(row["created_at"], "2026-03-07T09:05:00.123Z");
    EXPECT_EQ(row["updated_at"], "2026-03-07T09:05:00.123Z");
    EXPECT_EQ(row["company_id"], "c1");
}

TEST_F(RestWriteTest, InsertWithoutRepresentationAnswersEmpty)
{
    // Without the representation header the reply has no body, so the row count is what proves
    // that the insert took place.
    const Response response = call("POST", QStringLiteral("customers"), owner, customer("Ana"));
    EXPECT_EQ(response.status, 201);
    EXPECT_TRUE(response.body.isEmpty());
    EXPECT_EQ(count("customers"), 1);
}

TEST_F(RestWriteTest, ArrayInsertIsAllOrNothing)
{
    // The two good rows come first, so they are already through when the blank name of the third
    // is refused. Both counts must still be 0, the activity log included, and the transaction must
    // be closed, or the next write would start inside it.
    Json rows = Json::array({customer("One"), customer("Two"), Json{{"company_id", "c1"}, {"name", "  "}}});
    const Response response = call("POST", QStringLiteral("customers"), owner, rows);
    EXPECT_EQ(response.status, 400);
    EXPECT_EQ(code(response), QStringLiteral("23514"));
    EXPECT_EQ(count("customers"), 0);
    EXPECT_EQ(count("activity_log"), 0);
    EXPECT_FALSE(store->inTransaction());
}

// One row the endpoint must refuse, with the status and code it must answer. `name` becomes part
// of the test's name, so it has to be unique and made of letters, digits and underscores. `row` is
// a Json value and not an object type because one case sends an array.
struct BadRowCase
{
    const char *name;
    const char *table;
    Json row;
    int status;
    const char *code;
};

class RestBadRowTest : public RestWriteTest, public ::testing::WithParamInterface<BadRowCase>
{
protected:
    // The cases can share one store because each expects a refusal, so none leaves a row behind
    // for the next. A case that succeeds in writing would not belong in this suite.
    bool keptForTheSuite() const override { return true; }
};

TEST_P(RestBadRowTest, RefusesTheRow)
{
    const BadRowCase &c = GetParam();
    const Response response = call("POST", QString::fromLatin1(c.table), owner, c.row);
    EXPECT_EQ(response.status, c.status) << response.body.toStdString();
    EXPECT_EQ(code(response), QString::fromLatin1(c.code));
}

// The statuses fall into three groups: 400 for a row that is wrong in itself, 409 for a reference
// to a parent that does not exist, and 403 for a table clients may not insert into. A row should
// have just one fault, or the code would depend on which check runs first. The date 2026-13-01,
// for example, has the right shape but no such month.
INSTANTIATE_TEST_SUITE_P(
    Rows, RestBadRowTest,
    ::testing::Values(
        BadRowCase{
            "unknown_column", "customers", {{"company_id", "c1"}, {"name", "A"}, {"nope", 1}}, 400, "42703"},
        BadRowCase{"missing_required", "customers", {{"company_id", "c1"}}, 400, "23502"},
        BadRowCase{"outside_set",
                   "customers",
                   {{"company_id", "c1"}, {"name", "A"}, {"kind", "alien"}},
                   400,
                   "23514"},
        BadRowCase{"wrong_kind", "customers", {{"company_id", "c1"}, {"name", 5}}, 400, "22P02"},
        BadRowCase{"id_not_uuid",
                   "customers",
                   {{"id", "1; DROP"}, {"company_id", "c1"}, {"name", "A"}},
                   400,
                   "22P02"},
        BadRowCase{"not_an_object", "customers", Json::array({1}), 400, "22P02"},
        BadRowCase{"range",
                   "expenses",
                   {{"company_id", "c1"}, {"category", "x"}, {"amount", 1}, {"spent_at", "2026-13-01"}},
                   400,
                   "22P02"},
        BadRowCase{"missing_parent",
                   "visits",
                   {{"company_id", "c1"}, {"kind", "service"}, {"customer_id", "none"}},
                   409,
                   "23503"},
        BadRowCase{"no_client_insert", "quotes", {{"company_id", "c1"}}, 403, "42501"},
        BadRowCase{"view", "stock_levels", {{"company_id", "c1"}}, 403, "42501"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RestWriteTest, DuplicateKeyIsAConflictNamingTheKey)
{
    // The id has to be a real UUID, since any other text is refused as malformed before a
    // duplicate could be noticed. The first insert also shows that an id chosen by the client is
    // kept.
    const QString id = crypto::uuidV4();
    Json row = customer("A");
    row["id"] = id.toStdString();
    ASSERT_EQ(call("POST", QStringLiteral("customers"), owner, row).status, 201);
    const Response again = call("POST", QStringLiteral("customers"), owner, row);
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(code(again), QStringLiteral("23505"));
    EXPECT_TRUE(QString::fromStdString(again.bodyJson()["message"]).contains(QStringLiteral("duplicate")));
}

TEST_F(RestWriteTest, UpdateNeedsAFilterAndAVisibleRow)
{
    // The fixture's `insert` takes a short id such as k1, which the endpoint would refuse in a
    // POST. Filters accept it, so the requests below stay readable.
    insert("customers", {{"id", "k1"}, {"company_id", "c1"}, {"name", "Old"}});
    const Response noFilter = call("PATCH", QStringLiteral("customers"), owner, {{"name", "New"}});
    EXPECT_EQ(noFilter.status, 400);
    EXPECT_EQ(code(noFilter), QStringLiteral("filter_required"));
    const Response missing = call("PATCH", QStringLiteral("customers?id=eq.none"), owner, {{"name", "New"}});
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(code(missing), QStringLiteral("not_found"));
    // The sent `created_at` is not even a time, yet the update goes through: the column is dropped
    // from the change and keeps its stored value, while `updated_at` moves to the service's clock.
    const Response done = call("PATCH", QStringLiteral("customers?id=eq.k1"), owner,
                               {{"name", "New"}, {"created_at", "x"}}, representation());
    ASSERT_EQ(done.status, 200) << done.body.toStdString();
    EXPECT_EQ(done.bodyJson()[0]["name"], "New");
    EXPECT_EQ(done.bodyJson()[0]["created_at"], "2026-01-01T00:00:00.000Z");
    EXPECT_EQ(done.bodyJson()[0]["updated_at"], "2026-03-07T09:05:00.123Z");
    EXPECT_EQ(call("PATCH", QStringLiteral("customers?id=eq.k1"), owner, {{"name", "Newer"}}).status, 204);
}

TEST_F(RestWriteTest, DeleteNeedsAFilterAndRefusesReferencedRows)
{
    // The two customers differ in what points to them: an invoice holds k1 in place, while a quote
    // lets go of k2 and stays behind with a null customer.
    insert("customers", {{"id", "k1"}, {"company_id", "c1"}, {"name", "A"}});
    insert("customers", {{"id", "k2"}, {"company_id", "c1"}, {"name", "B"}});
    insert("invoices", {{"id", "inv"}, {"company_id", "c1"}, {"customer_id", "k1"}});
    insert("quotes", {{"id", "q1"}, {"company_id", "c1"}, {"customer_id", "k2"}});
    EXPECT_EQ(code(call("DELETE", QStringLiteral("customers"), owner)), QStringLiteral("filter_required"));
    const Response referenced = call("DELETE", QStringLiteral("customers?id=eq.k1"), owner);
    EXPECT_EQ(referenced.status, 409);
    EXPECT_EQ(code(referenced), QStringLiteral("23503"));
    // Quotes lose their customer instead.
    const Response deleted =
        call("DELETE", QStringLiteral("customers?id=eq.k2"), owner, nullptr, representation());
    ASSERT_EQ(deleted.status, 200);
    EXPECT_EQ(deleted.bodyJson()[0]["name"], "B");
    EXPECT_TRUE(get(QStringLiteral("quotes?select=customer_id"), owner)[0]["customer_id"].is_null());
    // Deleting a row that is already gone succeeds, unlike a PATCH that matches no row, which
    // answers 404.
    EXPECT_EQ(call("DELETE", QStringLiteral("customers?id=eq.k2"), owner).status,
              204); // again: nothing to do
}

TEST_F(RestWriteTest, UpsertMergesOnlyTheSentColumns)
{
    insert("articles", {{"id", "a1"},
                        {"company_id", "c1"},
                        {"code", "P1"},
                        {"name", "Profile"},
                        {"kind", "profile"},
                        {"unit", "m"}});
    // Both preferences travel in one header, separated by a comma. The first makes a clash on the
    // `on_conflict` column an update in place of a 409, the second returns the row.
    const QHash<QByteArray, QByteArray> merge{
        {"prefer", "resolution=merge-duplicates,return=representation"}};
    const Response inserted = call("POST", QStringLiteral("article_costs?on_conflict=article_id"), owner,
                                   {{"company_id", "c1"}, {"article_id", "a1"}, {"cost_price", 4.5}}, merge);
    ASSERT_EQ(inserted.status, 201) << inserted.body.toStdString();
    const Response updated = call("POST", QStringLiteral("article_costs?on_conflict=article_id"), owner,
                                  {{"company_id", "c1"}, {"article_id", "a1"}, {"cost_price", 6}}, merge);
    // A merge into an existing row answers 201 just as a fresh insert does, so the status does not
    // tell the two apart; the new price and the count of 1 do.
    ASSERT_EQ(updated.status, 201);
    EXPECT_EQ(updated.bodyJson()[0]["cost_price"], 6.0);
    EXPECT_EQ(count("article_costs"), 1);
    // `cost_price` does not identify a row, so it is refused as a conflict column.
    const Response badKey = call("POST", QStringLiteral("article_costs?on_conflict=cost_price"), owner,
                                 {{"company_id", "c1"}, {"article_id", "a1"}}, merge);
    EXPECT_EQ(badKey.status, 400);
}

TEST_F(RestWriteTest, CatalogueSortCountsUpWhenAbsent)
{
    // Red is added before Blue so that the order of insertion differs from the alphabetical one.
    // Neither row sends `sort`; they get 1 and 2 in turn.
    for (const char *name : {"Red", "Blue"})
        ASSERT_EQ(call("POST", QStringLiteral("colors"), owner,
                       {{"company_id", "c1"}, {"name", name}, {"hex", "#ff0000"}})
                      .status,
                  201);
    const Json rows = get(QStringLiteral("colors?select=name,sort&order=sort.asc"), owner);
    EXPECT_EQ(rows.dump(), R"([{"name":"Red","sort":1},{"name":"Blue","sort":2}])");
}

TEST_F(RestWriteTest, OnboardingAndQuoteTextsMergeTopLevelKeys)
{
    // Each column starts with one key and the PATCH sends a different one. Replacing the whole
    // column would lose `logo` and `sq`; merging keeps them and puts the new keys after them,
    // which the exact text comparison checks.
    insert("companies", {{"id", "c3"},
                         {"name", "Three"},
                         {"onboarding", {{"logo", true}}},
                         {"quote_texts", {{"sq", {{"intro", "a"}}}}}});
    addMember("c3", "u1", "owner");
    ASSERT_EQ(call("PATCH", QStringLiteral("companies?id=eq.c3"), owner,
                   {{"onboarding", {{"team", true}}}, {"quote_texts", {{"en", {{"intro", "b"}}}}}})
                  .status,
              204);
    const Json row = get(QStringLiteral("companies?select=onboarding,quote_texts&id=eq.c3"), owner)[0];
    EXPECT_EQ(row["onboarding"].dump(), R"({"logo":true,"team":true})");
    EXPECT_EQ(row["quote_texts"].dump(), R"({"sq":{"intro":"a"},"en":{"intro":"b"}})");
}

// Adds one quote that can still change, q1, and one that is converted, qc, with a position ic on
// it. They are inserted directly because clients may not insert quotes and because a converted
// quote takes no new positions through the endpoint.
class QuoteRulesTest : public RestWriteTest
{
protected:
    void SetUp() override
    {
        RestWriteTest::SetUp();
        insert("quotes", {{"id", "q1"}, {"company_id", "c1"}, {"status", "draft"}});
        insert("quotes", {{"id", "qc"}, {"company_id", "c1"}, {"status", "converted"}, {"template", "plan"}});
        insert("quote_items", {{"id", "ic"},
                               {"company_id", "c1"},
                               {"quote_id", "qc"},
                               {"kind", "window"},
                               {"qty", 1},
                               {"design", Json::object()},
                               {"position", "1"}});
    }

    Json item(const char *quote) const
    {
        // Each call makes a new UUID, so a test can post several positions without a key clash and
        // knows the id without asking for the row back.
        return {{"id", crypto::uuidV4().toStdString()},
                {"company_id", "c1"},
                {"quote_id", quote},
                {"kind", "window"},
                {"qty", 1},
                {"design", Json::object()},
                {"position", "1"}};
    }
};

TEST_F(QuoteRulesTest, StatusMovesOnlyAsTheClientMay)
{
    struct Step
    {
        const char *to;
        int status;
    };
    // The steps run on one quote and build on each other, so their order matters. A refused step
    // leaves the status alone: from draft, accepted is refused, draft again changes nothing, sent
    // is taken, the way back to draft is refused, accepted is taken, converted is refused, and
    // accepted again changes nothing.
    const Step steps[] = {{"accepted", 409}, {"draft", 204},     {"sent", 204},    {"draft", 409},
                          {"accepted", 204}, {"converted", 409}, {"accepted", 204}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.to);
        const Response response =
            call("PATCH", QStringLiteral("quotes?id=eq.q1"), sales, {{"status", step.to}});
        EXPECT_EQ(response.status, step.status) << response.body.toStdString();
        if (step.status == 409) {
            EXPECT_EQ(code(response), QStringLiteral("bad_transition"));
        }
    }
    const Json row = get(QStringLiteral("quotes?select=status,sent_at,accepted_at&id=eq.q1"), owner)[0];
    EXPECT_EQ(row["status"], "accepted");
    EXPECT_EQ(row["sent_at"], "2026-03-07T09:05:00.123Z");
    EXPECT_EQ(row["accepted_at"], "2026-03-07T09:05:00.123Z");
    // Two entries for seven requests: the moves to sent and to accepted. Refused steps and steps
    // that repeat the current status are not logged.
    EXPECT_EQ(count("activity_log"), 2);
}

TEST_F(QuoteRulesTest, ConvertedQuoteIsReadOnlyButItsTemplate)
{
    EXPECT_EQ(call("PATCH", QStringLiteral("quotes?id=eq.qc"), owner, {{"template", "modern"}}).status, 204);
    const Response title = call("PATCH", QStringLiteral("quotes?id=eq.qc"), owner, {{"title", "x"}});
    EXPECT_EQ(title.status, 409);
    EXPECT_EQ(code(title), QStringLiteral("quote_converted"));
    // The lock covers the quote's positions as well, whether added, changed or deleted.
    const Response add = call("POST", QStringLiteral("quote_items"), owner, item("qc"));
    EXPECT_EQ(code(add), QStringLiteral("quote_converted"));
    EXPECT_EQ(code(call("PATCH", QStringLiteral("quote_items?id=eq.ic"), owner, {{"qty", 3}})),
              QStringLiteral("quote_converted"));
    EXPECT_EQ(code(call("DELETE", QStringLiteral("quote_items?id=eq.ic"), owner)),
              QStringLiteral("quote_converted"));
    // The cost row names just the position, so the service has to go from ic to its quote to find
    // out that it is converted.
    EXPECT_EQ(code(call("POST", QStringLiteral("quote_item_costs"), owner,
                        {{"company_id", "c1"}, {"item_id", "ic"}})),
              QStringLiteral("quote_converted"));
    // The same kind of position is taken on the draft quote, so the refusals above come from the
    // quote's state and not from the row.
    EXPECT_EQ(call("POST", QStringLiteral("quote_items"), owner, item("q1")).status, 201);
}

TEST_F(QuoteRulesTest, CostsStayWithCostRoles)
{
    addArticle("a1", "c1");
    // The two prices feed the unit costs below: 2.5 for one unit of the article and 10.005 for one
    // square metre of glass.
    insert("article_costs", {{"article_id", "a1"}, {"company_id", "c1"}, {"cost_price", 2.5}});
    insert("glass_types", {{"id", "g1"}, {"company_id", "c1"}, {"name", "4-16-4"}, {"sort", 1}});
    insert("glass_costs", {{"glass_id", "g1"}, {"company_id", "c1"}, {"cost_m2", 10.005}});
    Json line = item("q1");
    line["extras"] = Json::array({{{"name", "handle"}, {"price", 5}, {"cost", 3}}});
    ASSERT_EQ(call("POST", QStringLiteral("quote_items"), sales, line).status, 201);
    // The id is taken from what was sent, because the insert asked for no representation and so
    // its reply is empty.
    const QString itemId = QString::fromStdString(line["id"]);

    // Sales read positions without the cost of extras; the owner sees it.
    EXPECT_FALSE(get(QStringLiteral("quote_items?id=eq.") + itemId, sales)[0]["extras"][0].contains("cost"));
    EXPECT_EQ(get(QStringLiteral("quote_items?id=eq.") + itemId, owner)[0]["extras"][0]["cost"], 3);

    // Sales write cost rows without reading them; the unit cost comes from the bill of materials.
    const QHash<QByteArray, QByteArray> merge{{"prefer", "resolution=merge-duplicates"}};
    // The 999 is there to be overruled when sales send it. The bill of materials lists the glass
    // under `article_id` too, so the service must look for prices among both articles and glass: 2
    // × 2.5 + 1.5 × 10.005 = 20.0075, stored as 20.01.
    const Json costs{
        {"company_id", "c1"},
        {"item_id", itemId.toStdString()},
        {"unit_cost", 999},
        {"bom", Json::array({{{"article_id", "a1"}, {"qty", 2}}, {{"article_id", "g1"}, {"qty", 1.5}}})}};
    ASSERT_EQ(
        call("POST", QStringLiteral("quote_item_costs?on_conflict=item_id"), sales, costs, merge).status,
        201);
    // Sales get an empty list and not an error, though they have just written the row.
    EXPECT_EQ(get(QStringLiteral("quote_item_costs"), sales), Json::array());
    EXPECT_EQ(get(QStringLiteral("quote_item_costs?select=unit_cost"), owner)[0]["unit_cost"],
              20.01); // 5 + 15.0075
    Json again = costs;
    // A changed bill of materials brings a new figure on merge: 1 × 2.5 = 2.5, again in place of
    // the 999 still in the body. All these writes meet in one row through `item_id`, which is why
    // element 0 is enough to read.
    again["bom"] = Json::array({{{"article_id", "a1"}, {"qty", 1}}});
    ASSERT_EQ(
        call("POST", QStringLiteral("quote_item_costs?on_conflict=item_id"), sales, again, merge).status,
        201);
    EXPECT_EQ(get(QStringLiteral("quote_item_costs?select=unit_cost"), owner)[0]["unit_cost"], 2.5);
    // The owner's own figure stands.
    ASSERT_EQ(
        call("POST", QStringLiteral("quote_item_costs?on_conflict=item_id"), owner, costs, merge).status,
        201);
    EXPECT_EQ(get(QStringLiteral("quote_item_costs?select=unit_cost"), owner)[0]["unit_cost"], 999.0);
}

TEST_F(RestWriteTest, PaymentsUpdateTheirInvoice)
{
    // The total of 100 makes the steps easy to follow: 40 paid is partial, 100 is paid, and a
    // refund of 10 brings it to 90 and back to partial.
    insert("invoices", {{"id", "inv"}, {"company_id", "c1"}, {"total", 100.0}, {"status", "open"}});
    insert("invoices", {{"id", "gone"}, {"company_id", "c1"}, {"total", 100.0}, {"status", "cancelled"}});
    auto pay = [&](const char *invoice, double amount, const char *kind) {
        return call("POST", QStringLiteral("payments"), owner,
                    {{"company_id", "c1"},
                     {"invoice_id", invoice},
                     {"amount", amount},
                     {"method", "cash"},
                     {"kind", kind}},
                    representation());
    };
    const Response first = pay("inv", 40, "deposit");
    ASSERT_EQ(first.status, 201) << first.body.toStdString();
    // No payment date was sent, so the service took the day from its clock, without the time.
    EXPECT_EQ(first.bodyJson()[0]["paid_at"], "2026-03-07");
    EXPECT_EQ(get(QStringLiteral("invoices?select=paid,status&id=eq.inv"), owner)[0].dump(),
              R"({"paid":40.0,"status":"partial"})");
    pay("inv", 60, "payment");
    EXPECT_EQ(get(QStringLiteral("invoices?select=status&id=eq.inv"), owner)[0]["status"], "paid");
    // A refund is sent as a positive amount; its `kind` is what makes it count downwards.
    pay("inv", 10, "refund");
    EXPECT_EQ(get(QStringLiteral("invoices?select=paid,status&id=eq.inv"), owner)[0].dump(),
              R"({"paid":90.0,"status":"partial"})");
    EXPECT_EQ(code(pay("gone", 5, "payment")), QStringLiteral("invoice_cancelled"));
    EXPECT_EQ(pay("inv", 0, "payment").status, 400);
}

TEST_F(RestWriteTest, SentMeasurementNotifiesTheOfficeOnce)
{
    // With these two, c1 has four members, one for each role that matters here: owner, sales,
    // field and production. The field member is the one who sends, so the test can tell a skipped
    // role from a skipped sender.
    addMember("c1", "field1", "field");
    addMember("c1", "prod1", "production");
    addProfile("u1");
    const Caller field = caller(QStringLiteral("field1"));
    const Response created =
        call("POST", QStringLiteral("visits"), field,
             {{"company_id", "c1"}, {"kind", "measurement"}, {"contact_name", "Site A"}}, representation());
    ASSERT_EQ(created.status, 201) << created.body.toStdString();
    const QString id = QString::fromStdString(created.bodyJson()[0]["id"]);
    // The body named no author; the service took it from the caller.
    EXPECT_EQ(created.bodyJson()[0]["created_by"], "field1");
    // The first value in `sent_at` is what sends the measurement and sets off the notices.
    // Creating the visit alone must notify nobody, or the count below would be higher than 2.
    ASSERT_EQ(
        call("PATCH", QStringLiteral("visits?id=eq.") + id, field, {{"sent_at", "2026-03-07T10:00:00+01:00"}})
            .status,
        204);
    ASSERT_EQ(notified.size(), 2u); // owner and sales, not production, not the sender
    EXPECT_EQ(notified[0]["title"], "New site measurement");
    EXPECT_EQ(notified[0]["body"], "Name field1 · Site A");
    EXPECT_EQ(notified[0]["data"]["visit_id"], id.toStdString());
    EXPECT_EQ(count("notifications"), 2);
    // Sent: the field user can no longer change it, and nobody can clear sent_at.
    EXPECT_EQ(code(call("PATCH", QStringLiteral("visits?id=eq.") + id, field, {{"notes", "x"}})),
              QStringLiteral("42501"));
    EXPECT_EQ(code(call("PATCH", QStringLiteral("visits?id=eq.") + id, owner, {{"sent_at", nullptr}})),
              QStringLiteral("23514"));
    // The office can still edit a sent visit, and such an edit does not notify anyone again.
    EXPECT_EQ(call("PATCH", QStringLiteral("visits?id=eq.") + id, owner, {{"notes", "seen"}}).status, 204);
    EXPECT_EQ(notified.size(), 2u);
}

TEST_F(RestWriteTest, AMemberLetInAgainIsToldOnTheirOwnChannelInTheirLanguage)
{
    addProfile("back", "sq");
    addMember("c1", "back", "accountant");
    store->exec(QStringLiteral("UPDATE companies SET name = 'Dritare e Re' WHERE id = 'c1'"));
    // Both keys are in the filter so that the change meets just this one membership.
    const QString member = QStringLiteral("memberships?user_id=eq.back&company_id=eq.c1");
    // Switched off, its role changed while off: nobody is told.
    ASSERT_EQ(call("PATCH", member, owner, {{"is_active", false}}).status, 204);
    ASSERT_EQ(call("PATCH", member, owner, {{"role", "sales"}}).status, 204);
    EXPECT_TRUE(notified.empty());
    // Switched on again: the member alone is told, in Albanian, with the company's name of now.
    ASSERT_EQ(call("PATCH", member, owner, {{"is_active", true}}).status, 204);
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0]["user_id"], "back");
    EXPECT_EQ(notified[0]["company_id"], "c1");
    EXPECT_EQ(notified[0]["kind"], "access_restored");
    EXPECT_EQ(notified[0]["title"], "Qasja juaj u kthye");
    EXPECT_EQ(notified[0]["body"], "Dritare e Re");
    // The parentheses around the Json value are needed: without them the macro would take the
    // comma inside the braces as the start of another argument.
    EXPECT_EQ(notified[0]["data"], (Json{{"company_id", "c1"}}));
    EXPECT_EQ(get(QStringLiteral("notifications?select=kind"), caller(QStringLiteral("back"))).size(), 1u)
        << "a row of the member's own";
    // A member already in is not told again by another change.
    ASSERT_EQ(call("PATCH", member, owner, {{"is_active", true}, {"role", "accountant"}}).status, 204);
    EXPECT_EQ(notified.size(), 1u);
}

TEST_F(RestWriteTest, PurchaseReceiptsStayWithinTheOrder)
{
    addMember("c1", "acc1", "accountant");
    const Caller accountant = caller(QStringLiteral("acc1"));
    addArticle("a1", "c1");
    insert("purchase_orders", {{"id", "po"}, {"company_id", "c1"}, {"status", "sent"}});
    // The order asks for 10 pieces, which is the limit for what the receipts may add up to. After
    // 6 another 5 would make 11 and is refused, while 4 fills the order exactly and is taken.
    insert("purchase_order_lines",
           {{"id", "l1"}, {"company_id", "c1"}, {"po_id", "po"}, {"article_id", "a1"}, {"qty", 10.0}});
    // A null `po` leaves the key out of the body altogether, which makes the move a purchase
    // without an order.
    auto receive = [&](const Caller &who, double qty, const char *po) {
        Json move{{"company_id", "c1"}, {"article_id", "a1"}, {"kind", "purchase"}, {"qty", qty}};
        if (po)
            move["po_id"] = po;
        return call("POST", QStringLiteral("stock_moves"), who, move);
    };
    EXPECT_EQ(receive(accountant, 6, "po").status, 201);
    EXPECT_EQ(code(receive(accountant, 5, "po")), QStringLiteral("over_receipt"));
    EXPECT_EQ(receive(accountant, 4, "po").status, 201);
    EXPECT_EQ(code(receive(accountant, 1, nullptr)),
              QStringLiteral("42501")); // accountants only receive against orders
    // The stock is 10, the sum of the two receipts that were taken, so the refused ones left no
    // move behind.
    EXPECT_EQ(get(QStringLiteral("stock_levels?select=article_id,on_hand"), owner).dump(),
              R"([{"article_id":"a1","on_hand":10.0}])");
    // Here the caller is the owner, who is not held back by the accountant's limit, so the refusal
    // comes from the order's status.
    insert("purchase_orders", {{"id", "done"}, {"company_id", "c1"}, {"status", "received"}});
    EXPECT_EQ(code(receive(owner, 1, "done")), QStringLiteral("po_closed"));
}

TEST_F(RestWriteTest, StockQuantitiesAreFiniteAndWithinTheirBound)
{
    addArticle("a1", "c1");
    insert("orders", {{"id", "o1"}, {"company_id", "c1"}, {"status", "new"}});
    insert("purchase_orders", {{"id", "po"}, {"company_id", "c1"}, {"status", "draft"}});
    // The body as sent, with the quantity written as the case gives it, so that forms no JSON value
    // carries (infinities, NaN) reach the service as text.
    const auto send = [&](const char *table, const std::string &prefix, const char *number) {
        // The caller is handed to `handle` directly, so the request needs no token. Refusals
        // arrive as an ApiError exception at this level and are turned into a response, so that
        // the loops can compare both outcomes in the same way.
        Request request;
        request.method = "POST";
        request.path = QStringLiteral("/rest/v1/") + QLatin1String(table);
        request.body = QByteArray::fromStdString(prefix + number + "}");
        try {
            return rest->handle(request, owner);
        } catch (const ApiError &error) {
            return error.response();
        }
    };
    // Each prefix stops right where the number goes, and `send` adds the number and the closing
    // brace. The tested field therefore has to be the last one in its prefix.
    const std::string adjust = R"({"company_id":"c1","article_id":"a1","kind":"adjust","qty":)";
    const std::string consume =
        R"({"company_id":"c1","article_id":"a1","kind":"consume","order_id":"o1","qty":)";
    const std::string purchase = R"({"company_id":"c1","article_id":"a1","kind":"purchase","qty":)";
    const std::string line = R"({"company_id":"c1","po_id":"po","article_id":"a1","qty":)";
    const std::string received = R"({"company_id":"c1","po_id":"po","qty":1,"received_qty":)";
    const std::string offcut = R"({"company_id":"c1","article_id":"a1","length_mm":)";
    struct Case
    {
        const char *table;
        // A reference, so the prefix strings above must outlive the arrays of cases, as they do
        // here.
        const std::string &prefix;
        const char *number;
        int status;
        const char *code;
    };
    // Two kinds of refusal are kept apart. A number that can be read but lies outside -1000000 to
    // 1000000 gives 23514, as 1000000.5 does; one that cannot be read as the column's type gives
    // 22P02. That is why 1e308 differs between tables: a quantity can hold it and fails on the
    // bound, while `length_mm` wants an integer and 1000001 is what tests its bound.
    const Case refused[] = {
        {"stock_moves", adjust, "1e308", 400, "23514"},
        {"stock_moves", adjust, "-1e308", 400, "23514"},
        {"stock_moves", adjust, "1000000.5", 400, "23514"},
        {"stock_moves", adjust, "-1000001", 400, "23514"},
        {"stock_moves", adjust, "1e999", 400, "22P02"}, // past any double: not read
        {"stock_moves", adjust, "-1e999", 400, "22P02"},
        {"stock_moves", adjust, "NaN", 400, "22P02"}, // not JSON
        {"stock_moves", adjust, "Infinity", 400, "22P02"},
        {"stock_moves", adjust, "\"NaN\"", 400, "22P02"},
        {"stock_moves", consume, "-1e308", 400, "23514"},
        {"stock_moves", purchase, "1e308", 400, "23514"},
        {"purchase_order_lines", line, "1e308", 400, "23514"},
        {"purchase_order_lines", line, "-1e308", 400, "23514"},
        {"purchase_order_lines", received, "1e300", 400, "23514"},
        {"offcuts", offcut, "1000001", 400, "23514"},
        {"offcuts", offcut, "1e308", 400, "22P02"}, // no integer
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(std::string(c.table) + " " + c.prefix + c.number);
        const Response response = send(c.table, c.prefix, c.number);
        EXPECT_EQ(response.status, c.status) << response.body.toStdString();
        EXPECT_EQ(code(response), QString::fromLatin1(c.code));
    }
    // The counts must be 0 before the accepted cases run, since the stock level at the end is the
    // sum of those moves alone.
    EXPECT_EQ(count("stock_moves"), 0);
    EXPECT_EQ(count("purchase_order_lines"), 0);
    EXPECT_EQ(count("offcuts"), 0);

    // The bound itself is still allowed, in both directions where a negative quantity makes sense.
    const Case taken[] = {
        {"stock_moves", adjust, "1000000", 201, ""},   {"stock_moves", adjust, "-1000000", 201, ""},
        {"stock_moves", consume, "-1000000", 201, ""}, {"purchase_order_lines", line, "1000000", 201, ""},
        {"offcuts", offcut, "1000000", 201, ""},
    };
    for (const Case &c : taken) {
        SCOPED_TRACE(std::string(c.table) + " " + c.prefix + c.number);
        const Response response = send(c.table, c.prefix, c.number);
        EXPECT_EQ(response.status, c.status) << response.body.toStdString();
    }
    // The three moves add up to 1000000 - 1000000 - 1000000 = -1000000, so stock may go below
    // zero. The order line and the offcut do not count towards it.
    EXPECT_EQ(get(QStringLiteral("stock_levels?select=article_id,on_hand"), owner).dump(),
              R"([{"article_id":"a1","on_hand":-1000000.0}])");
}
