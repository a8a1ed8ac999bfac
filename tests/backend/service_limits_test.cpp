/*
 * Sends requests straight to the service's handler and checks that input which is too deep, too
 * long, too large or outside the caller's rights is refused with a set status and code, and that
 * work running past its time is cut off. The fixtures build on one another: first a company with
 * its owner, then a sales member with a quote, a position and its cost, then the same under a
 * short read limit. Most tests walk a table of cases inside SCOPED_TRACE, so a failure names its
 * case. Rows written directly to the store set up states, while the behaviour under test goes
 * through requests. Several tests pair a refusal with the nearest accepted value, which pins the
 * bound from both sides.
 */
#include "backend/json_input.h"
#include "backend/procedures.h"
#include "backend/request_deadline.h"
#include "backend/rows.h"
#include "service_fixture.h"

#include <QThread>
#include <QUuid>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

/** A company with an owner, for requests that try to overload or outwit the service. */
class ServiceLimitsTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // The owner is assigned first because the company is looked up from that user.
        owner = confirmedUser(QStringLiteral("owner@b.co"), QStringLiteral("Olta Owner"));
        company = companyOf(owner);
    }

    /** A request whose body is sent as these bytes, not as a value. */
    Response raw(const QByteArray &method, const QString &path, const QByteArray &body,
                 const QString &token = {}, const QList<std::pair<QString, QString>> &query = {})
    {
        Request request;
        request.method = method;
        request.path = path;
        request.query = query;
        // The bytes go in unparsed, so a body too deep or malformed for a Json value still reaches
        // the service as written.
        request.body = body;
        // An empty token sends no authorization header at all, which is how the sign-up case stays
        // anonymous.
        if (!token.isEmpty())
            request.headers.insert("authorization", "Bearer " + token.toUtf8());
        return service().handle(request);
    }

    /** `count` customers of the company named C0, C1, … with notes of `noteLength` a's. */
    void addNotedCustomers(int count, int noteLength)
    {
        // One write takes at most 1,000 rows.
        for (int first = 0; first < count; first += 1000) {
            // With a count of 3,000 the rows go out as 0 to 999, 1000 to 1999 and 2000 to 2999;
            // with 500 the min() ends the single batch early. The index runs on across batches, so
            // no two names are equal.
            Json rows = Json::array();
            for (int i = first; i < std::min(count, first + 1000); ++i)
                rows.push_back(Json{{"company_id", company.toStdString()},
                                    {"name", "C" + std::to_string(i)},
                                    {"notes", std::string(size_t(noteLength), 'a')}});
            // A failed ASSERT returns from this helper but not from the test that called it, so
            // the test would go on with fewer rows.
            ASSERT_EQ(call("POST", QStringLiteral("/rest/v1/customers"), rows, owner.accessToken).status,
                      201);
        }
    }

    /** A search of 20 ilike terms over the notes, each a run of `run` a's and a b anywhere: every term
     *  scans every note of a's to its end. */
    static std::pair<QString, QString> notesSearch(int run)
    {
        // The notes hold no b, so none of the terms can match and the or cannot be settled early
        // by one that does. A run of 197 gives a pattern of 200 characters: the a's, the b and two
        // stars. TextsAndPatternsHaveBounds sees 201 refused.
        QStringList terms;
        for (int t = 0; t < 20; ++t)
            terms << QStringLiteral("notes.ilike.*%1b*").arg(QString(run, QLatin1Char('a')));
        // The terms share one or=(…) group, and 20 is the most that FilterTermsHaveBounds sees
        // accepted in a request.
        return {QStringLiteral("or"), QLatin1Char('(') + terms.join(QLatin1Char(',')) + QLatin1Char(')')};
    }

    /** A JSON value nested `depth` levels deep, as text. */
    static QByteArray deepValue(int depth)
    {
        // A depth of 2 gives {"a":{"a":1}}, and a depth of 0 gives the bare 1.
        return QByteArray(R"({"a":)").repeated(depth) + "1" + QByteArray("}").repeated(depth);
    }

    // Its access token goes with the requests that need full rights in the company.
    TestUser owner;
    // The company's id as text; JSON bodies take it through toStdString(), filters take it as it
    // is.
    QString company;
};

} // namespace

TEST_F(ServiceLimitsTest, DeepJsonIsRefusedWhereverItComesIn)
{
    // Each level costs six bytes, so this is 600,001 bytes of text. It is kept as bytes and never
    // parsed on the test's side.
    const QByteArray deep = deepValue(100000);
    const QString companyPath = QStringLiteral("/rest/v1/companies");
    const QList<std::pair<QString, QString>> byId{{QStringLiteral("id"), QStringLiteral("eq.") + company}};
    struct Case
    {
        const char *name;
        QByteArray method;
        QString path;
        QByteArray body;
        QString token;
        QList<std::pair<QString, QString>> query;
    };
    // The same deep value enters by four ways: sign-up data, an update, an insert and a procedure
    // parameter. In the insert and the procedure it stands where a plain text belongs, and the
    // answer must still speak of the nesting, not of a wrong type.
    const std::vector<Case> cases = {
        {"sign_up_data",
         "POST",
         QStringLiteral("/auth/v1/signup"),
         R"({"email":"deep@b.co","password":"password-123","data":)" + deep + "}",
         {},
         {}},
        {"json_column_of_an_update", "PATCH", companyPath, R"({"onboarding":)" + deep + "}",
         owner.accessToken, byId},
        {"row_of_an_insert",
         "POST",
         QStringLiteral("/rest/v1/customers"),
         R"({"name":"Deep","company_id":")" + company.toUtf8() + R"(","notes":)" + deep + "}",
         owner.accessToken,
         {}},
        {"procedure_parameter",
         "POST",
         QStringLiteral("/rest/v1/rpc/create_company"),
         R"({"p_city":null,"p_phone":null,"p_name":)" + deep + "}",
         owner.accessToken,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectError(raw(c.method, c.path, c.body, c.token, c.query), 400, "22P02", "nested");
    }
    // The service goes on answering, and a value at the limit is stored as sent.
    const QByteArray atLimit = R"({"onboarding":)" + deepValue(maxJsonDepth - 1) + "}";
    // The object around "onboarding" is a level of its own, so the inner value gets maxJsonDepth -
    // 1 levels and the whole body is exactly maxJsonDepth deep. One more in deepValue would take
    // it past the limit.
    const Response stored = raw("PATCH", companyPath, atLimit, owner.accessToken, byId);
    EXPECT_EQ(stored.status, 204) << stored.body.toStdString();
    const Response read = call("GET", companyPath, Json(), owner.accessToken,
                               {{QStringLiteral("select"), QStringLiteral("onboarding")}, byId.first()});
    ASSERT_EQ(read.status, 200) << read.body.toStdString();
    // Both sides are compared as parsed values, so spacing in the stored text makes no difference.
    EXPECT_EQ(read.bodyJson()[0]["onboarding"], Json::parse(deepValue(maxJsonDepth - 1)));
}

TEST_F(ServiceLimitsTest, KeysAreNotRewritten)
{
    // No id is sent, so the row gets its key from the service and the test reads it back below.
    const Response created =
        call("POST", QStringLiteral("/rest/v1/customers"),
             Json{{"company_id", company.toStdString()}, {"name", "Besa"}}, owner.accessToken);
    ASSERT_EQ(created.status, 201) << created.body.toStdString();
    const Json customers =
        call("GET", QStringLiteral("/rest/v1/customers"), Json(), owner.accessToken).bodyJson();
    // This has to stop the test: index 0 of an empty constant array is undefined behaviour.
    ASSERT_EQ(customers.size(), 1u);
    const std::string id = customers[0]["id"];
    const QList<std::pair<QString, QString>> byId{
        {QStringLiteral("id"), QStringLiteral("eq.") + QString::fromStdString(id)}};

    // One key is no UUID and the other is well formed and unused. Both get the same code, so it is
    // the change of the key that is refused, not merely its format.
    for (const char *newKey : {"not-a-uuid", "6f1c2a9e-4b7d-4c1e-9a2b-000000000001"}) {
        SCOPED_TRACE(newKey);
        expectError(call("PATCH", QStringLiteral("/rest/v1/customers"), Json{{"id", newKey}},
                         owner.accessToken, byId),
                    400, "23514");
    }
    // Naming the key with its own value is no change.
    EXPECT_EQ(call("PATCH", QStringLiteral("/rest/v1/customers"), Json{{"id", id}, {"city", "Durrës"}},
                   owner.accessToken, byId)
                  .status,
              204);
    // A 204 carries no row, so the key is read again to show that the refused and the accepted
    // updates left it alone.
    EXPECT_EQ(
        call("GET", QStringLiteral("/rest/v1/customers"), Json(), owner.accessToken).bodyJson()[0]["id"], id);
}

TEST_F(ServiceLimitsTest, NulCharactersAreRefusedOnEveryStore)
{
    // The length is given because the constructor taking a plain C string stops at the first NUL
    // and would leave just "a".
    const std::string nul("a\0b", 3);
    struct Case
    {
        const char *name;
        QByteArray method;
        QString path;
        Json body;
        QList<std::pair<QString, QString>> query;
    };
    // The character arrives in a row, in a plain filter, inside an in.(…) list and in a procedure
    // parameter. The list case matters on its own, as its value is one element cut out of a longer
    // text.
    const std::vector<Case> cases = {
        {"row_value",
         "POST",
         QStringLiteral("/rest/v1/customers"),
         Json{{"company_id", company.toStdString()}, {"name", nul}},
         {}},
        {"filter_value",
         "GET",
         QStringLiteral("/rest/v1/customers"),
         Json(),
         {{QStringLiteral("name"), QStringLiteral("eq.") + QString::fromStdString(nul)}}},
        {"list_filter_value",
         "GET",
         QStringLiteral("/rest/v1/customers"),
         Json(),
         {{QStringLiteral("city"), QStringLiteral("in.(x,") + QString::fromStdString(nul) + ")"}}},
        {"procedure_parameter",
         "POST",
         QStringLiteral("/rest/v1/rpc/create_quote_with_id"),
         Json{{"p_id", "6f1c2a9e-4b7d-4c1e-9a2b-000000000001"},
              {"p_company", company.toStdString()},
              {"p_customer", nullptr},
              {"p_title", nul}},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The owner's token goes with each case, so a refusal cannot come from a missing session.
        expectError(call(c.method, c.path, c.body, owner.accessToken, c.query), 400, "22P02");
    }
}

namespace {

/** The owner's company with a sales member, a quote, one position and its cost row. */
class HiddenColumnsTest : public ServiceLimitsTest
{
protected:
    void SetUp() override
    {
        ServiceLimitsTest::SetUp();
        sales = confirmedUser(QStringLiteral("sales@b.co"), QStringLiteral("Sara Sales"));
        // The membership is written directly to the store, so the sales member joins without any
        // invitation or request.
        insertRow(service().store(), QStringLiteral("memberships"),
                  Json{{"company_id", company.toStdString()},
                       {"user_id", sales.id.toStdString()},
                       {"role", "sales"},
                       {"is_active", true}});
        // The id is fixed so that tests can name the quote without looking it up; several of them
        // repeat this literal, and a change here must be made there too.
        const QString quote = QStringLiteral("6f1c2a9e-4b7d-4c1e-9a2b-000000000001");
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // half-built quote. The steps must keep this order: the position names the quote, and the
        // cost names the position.
        ASSERT_EQ(rpc(QStringLiteral("create_quote_with_id"),
                      Json{{"p_id", quote.toStdString()},
                           {"p_company", company.toStdString()},
                           {"p_customer", nullptr},
                           {"p_title", "Kitchen"}},
                      owner)
                      .status,
                  200);
        // Kept as a std::string because it goes into JSON bodies; filters convert it with
        // QString::fromStdString.
        item = "6f1c2a9e-4b7d-4c1e-9a2b-000000000002";
        const Response position = call("POST", QStringLiteral("/rest/v1/quote_items"),
                                       Json{{"id", item},
                                            {"quote_id", quote.toStdString()},
                                            {"kind", "window"},
                                            {"position", "P1"},
                                            {"qty", 1},
                                            {"design", Json::object()}},
                                       owner.accessToken);
        ASSERT_EQ(position.status, 201) << position.body.toStdString();
        // The 42.5 is the value that the cost filters in FiltersNameOnlyColumnsTheCallerReads look
        // for, so both must change together.
        const Response cost = call("POST", QStringLiteral("/rest/v1/quote_item_costs"),
                                   Json{{"item_id", item}, {"unit_cost", 42.5}}, owner.accessToken);
        ASSERT_EQ(cost.status, 201) << cost.body.toStdString();
    }

    // The member with fewer rights than the owner: requests with this token are the ones refused
    // for hidden columns.
    TestUser sales;
    std::string item;
};

} // namespace

TEST_F(HiddenColumnsTest, FiltersNameOnlyColumnsTheCallerReads)
{
    // A filter on a hidden column gives its value away even if the column is never returned:
    // whether the row matches already answers the question. That is why naming such a column is
    // refused, whatever the row holds.
    const QString costs = QStringLiteral("/rest/v1/quote_item_costs");
    const QString profiles = QStringLiteral("/rest/v1/profiles");
    const std::pair<QString, QString> byItem{QStringLiteral("item_id"),
                                             QStringLiteral("eq.") + QString::fromStdString(item)};
    // Builds in.(40,40.01,…,59.99), 2,000 values in steps of a cent. The real cost of 42.5 is
    // among them, at cents = 4250, so without the refusal the update would find its row.
    QString manyCosts = QStringLiteral("in.(");
    for (int cents = 4000; cents < 6000; ++cents)
        manyCosts += QString::number(cents / 100.0) + QLatin1Char(',');
    // Drops the comma after the last value, which would otherwise leave an empty element in the
    // list.
    manyCosts.chop(1);
    manyCosts += QLatin1Char(')');
    struct Case
    {
        const char *name;
        QByteArray method;
        QString path;
        Json body;
        QList<std::pair<QString, QString>> query;
        int status;
    };
    // The accepted cases show where the line runs. The cost row may be updated when it is found by
    // its key alone, so the 403 comes from naming unit_cost and not from the table. The locale may
    // be filtered on together with the caller's own id, but not across other profiles. Ordering by
    // a hidden column is refused like filtering, since the order of rows tells about their values
    // too.
    const std::vector<Case> cases = {
        {"cost_equal",
         "PATCH",
         costs,
         Json{{"bom", Json::array()}},
         {byItem, {QStringLiteral("unit_cost"), QStringLiteral("eq.42.5")}},
         403},
        {"cost_among_thousands",
         "PATCH",
         costs,
         Json{{"bom", Json::array()}},
         {byItem, {QStringLiteral("unit_cost"), manyCosts}},
         403},
        {"cost_row_by_key", "PATCH", costs, Json{{"bom", Json::array()}}, {byItem}, 204},
        {"mate_locale", "GET", profiles, Json(), {{QStringLiteral("locale"), QStringLiteral("eq.en")}}, 403},
        {"mate_mail_count",
         "GET",
         profiles,
         Json(),
         {{QStringLiteral("emails"), QStringLiteral("eq.0")}},
         403},
        {"mate_last_seen",
         "GET",
         profiles,
         Json(),
         {{QStringLiteral("last_seen"), QStringLiteral("is.null")}},
         403},
        {"mate_mail_time",
         "GET",
         profiles,
         Json(),
         {{QStringLiteral("emailed_at"), QStringLiteral("not.is.null")}},
         403},
        {"order_by_last_seen",
         "GET",
         profiles,
         Json(),
         {{QStringLiteral("order"), QStringLiteral("last_seen")}},
         403},
        {"mate_by_name",
         "GET",
         profiles,
         Json(),
         {{QStringLiteral("full_name"), QStringLiteral("eq.Olta Owner")}},
         200},
        {"own_locale",
         "GET",
         profiles,
         Json(),
         {{QStringLiteral("id"), QStringLiteral("eq.") + sales.id},
          {QStringLiteral("locale"), QStringLiteral("eq.en")}},
         200},
    };
    // Cost roles filter on costs as before (a seller's write below puts the cost back to its bill of
    // materials).
    EXPECT_EQ(call("PATCH", costs, Json{{"bom", Json::array()}}, owner.accessToken,
                   {byItem, {QStringLiteral("unit_cost"), QStringLiteral("eq.42.5")}})
                  .status,
              204);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Response response = call(c.method, c.path, c.body, sales.accessToken, c.query);
        EXPECT_EQ(response.status, c.status) << response.body.toStdString();
        // The code is looked up just for refusals, because value() throws on a Json that is not an
        // object, such as the array of rows from a successful read.
        if (c.status == 403) {
            EXPECT_EQ(response.bodyJson().value("code", ""), "42501");
        }
    }
}

TEST_F(HiddenColumnsTest, CountsOfASuspendedCompanyAreRefused)
{
    // The company is suspended directly in the store after the fixture has built it, so the quote
    // and the sessions already exist when the requests come.
    updateRows(service().store(), QStringLiteral("companies"), Json{{"status", "suspended"}},
               QStringLiteral("id = ?"), {company});
    // With a limit of 0 no row is asked for and the count is the whole answer, so a check made on
    // returned rows alone would let it through. The limit of 1 is the ordinary case beside it.
    for (const QString &limit : {QStringLiteral("0"), QStringLiteral("1")}) {
        SCOPED_TRACE(limit.toStdString());
        Request request;
        request.method = "HEAD";
        request.path = QStringLiteral("/rest/v1/quotes");
        request.query = {{QStringLiteral("select"), QStringLiteral("id")}, {QStringLiteral("limit"), limit}};
        request.headers.insert("authorization", "Bearer " + sales.accessToken.toUtf8());
        // Asks for the exact number of matching rows along with the read. The request is built by
        // hand to carry this header.
        request.headers.insert("prefer", "count=exact");
        // An answer to HEAD has no body to hold an error code, so its status is all that can be
        // checked.
        EXPECT_EQ(service().handle(request).status, 403);
        // The same request goes out again as GET, with equal filters and headers, to read the code
        // that HEAD cannot show.
        request.method = "GET";
        expectError(service().handle(request), 403, "company_suspended");
    }
}

TEST_F(HiddenColumnsTest, PositionQuantitiesAreBounded)
{
    const QString items = QStringLiteral("/rest/v1/quote_items");
    const std::pair<QString, QString> byId{QStringLiteral("id"),
                                           QStringLiteral("eq.") + QString::fromStdString(item)};
    // 10001 is one past the largest quantity, which the update after the loop shows to be
    // accepted. 1e12 is a floating-point Json and does not fit 32 bits, so it must be refused
    // before it is narrowed. At the low end 0 is refused, while the fixture's quantity of 1 was
    // taken.
    for (const Json &qty : {Json(10001), Json(1500000), Json(1e12), Json(0), Json(-1)}) {
        SCOPED_TRACE(qty.dump());
        expectError(call("PATCH", items, Json{{"qty", qty}}, owner.accessToken, {byId}), 400, "23514");
    }
    EXPECT_EQ(call("PATCH", items, Json{{"qty", 10000}}, owner.accessToken, {byId}).status, 204);
}

TEST_F(HiddenColumnsTest, MoneyStaysFiniteAndWithinItsBound)
{
    const QString items = QStringLiteral("/rest/v1/quote_items");
    const QString quotes = QStringLiteral("/rest/v1/quotes");
    const QString quote = QStringLiteral("6f1c2a9e-4b7d-4c1e-9a2b-000000000001");
    const std::pair<QString, QString> itemById{QStringLiteral("id"),
                                               QStringLiteral("eq.") + QString::fromStdString(item)};
    const std::pair<QString, QString> quoteById{QStringLiteral("id"), QStringLiteral("eq.") + quote};
    struct Case
    {
        const char *name;
        QString path;
        std::pair<QString, QString> filter;
        Json patch;
        int status;
    };
    // 1e308 is still a finite double, but doubling it overflows to infinity, so it has to be
    // stopped before any sum is made. The amounts inside extras, design and services are held to
    // the bound like those with a column of their own. The last case must stay last: it leaves a
    // price of 1e9 on the position, and the recalculation below builds on it.
    const std::vector<Case> cases = {
        {"price_of_1e308", items, itemById, Json{{"unit_price", 1e308}}, 400},
        {"price_past_the_bound", items, itemById, Json{{"unit_price", 1.5e9}}, 400},
        {"price_below_minus_the_bound", items, itemById, Json{{"unit_price", -1.5e9}}, 400},
        {"cost_past_the_bound",
         QStringLiteral("/rest/v1/quote_item_costs"),
         {QStringLiteral("item_id"), QStringLiteral("eq.") + QString::fromStdString(item)},
         Json{{"unit_cost", 2e9}},
         400},
        {"extra_of_1e308", items, itemById,
         Json{{"extras", Json::array({{{"name", "x"}, {"price", 1e308}}})}}, 400},
        {"glass_price_of_1e308", items, itemById,
         Json{{"design", {{"glass_only", true}, {"m2_price", 1e308}}}}, 400},
        {"service_of_1e308", quotes, quoteById,
         Json{{"services", Json::array({{{"name", "x"}, {"price", 1e308}}})}}, 400},
        {"price_at_the_bound", items, itemById, Json{{"unit_price", 1e9}}, 204},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Response response = call("PATCH", c.path, c.patch, owner.accessToken, {c.filter});
        if (c.status == 400)
            expectError(response, 400, "23514");
        else
            EXPECT_EQ(response.status, c.status) << response.body.toStdString();
    }
    // Within their bounds, a price and a quantity make a total past it: the recalculation refuses it
    // and the totals stay numbers.
    ASSERT_EQ(call("PATCH", items, Json{{"qty", 2}}, owner.accessToken, {itemById}).status, 204);
    // Two units at 1e9 make 2e9. Each figure passed its own check, so the total needs one of its
    // own.
    expectError(rpc(QStringLiteral("recalc_quote"), Json{{"p_quote", quote.toStdString()}}, owner), 400,
                "23514");
    const Response read = call("GET", quotes, Json(), owner.accessToken,
                               {quoteById, {QStringLiteral("select"), QStringLiteral("subtotal,total")}});
    ASSERT_EQ(read.status, 200);
    // The refused recalculation must not have stored anything, so the quote still has its total of
    // 0.
    EXPECT_EQ(read.bodyJson()[0]["total"], 0);
    const Response figures =
        rpc(QStringLiteral("dashboard_figures"), Json{{"p_company", company.toStdString()}}, owner);
    ASSERT_EQ(figures.status, 200) << figures.body.toStdString();
    // JSON has no notation for infinity or NaN, so a figure that had overflowed could not come
    // back as a number.
    EXPECT_TRUE(figures.bodyJson()["quotes_open_value"].is_number());
}

TEST_F(HiddenColumnsTest, LongProceduresStopAtTheRequestsTime)
{
    const QString quote = QStringLiteral("6f1c2a9e-4b7d-4c1e-9a2b-000000000001");
    // The quote is marked as sent directly in the store, which spares the test the steps of
    // sending it.
    updateRows(service().store(), QStringLiteral("quotes"), Json{{"status", "sent"}},
               QStringLiteral("id = ?"), {quote});
    // The request's time runs out while the first position's units are written.
    service().setRequestTimeLimit(std::chrono::milliseconds(200));
    // The hook is called with the name of the step the procedure has reached. Sleeping 300 ms
    // there outlasts the 200 ms limit for certain, and does so inside the procedure, not before it
    // starts.
    service().procedures().setStepHook([](const QString &step) {
        if (step == QLatin1String("quote_to_order:item"))
            QThread::msleep(300);
    });
    expectError(rpc(QStringLiteral("quote_to_order"), Json{{"p_quote", quote.toStdString()}}, owner), 503,
                "unavailable");
    // Counted in the store itself, past any filtering by the service. A conversion cut off halfway
    // must leave no order behind.
    StoreQuery orders = service().store().exec(QStringLiteral("SELECT COUNT(*) FROM orders"));
    ASSERT_TRUE(orders.next());
    EXPECT_EQ(orders.value(0).toInt(), 0);

    // The next request has its own time.
    service().procedures().setStepHook({});
    // Both the hook and the limit are put back, or the second conversion would run into the same
    // end.
    service().setRequestTimeLimit(RequestDeadline::limit);
    // Converting the same quote now succeeds, which also shows that the cut attempt did not leave
    // it marked as converted.
    const Response converted =
        rpc(QStringLiteral("quote_to_order"), Json{{"p_quote", quote.toStdString()}}, owner);
    EXPECT_EQ(converted.status, 200) << converted.body.toStdString();
}

TEST_F(ServiceLimitsTest, TextsAndPatternsHaveBounds)
{
    const QString customers = QStringLiteral("/rest/v1/customers");
    // Starts from a valid row and sets one column. For "name" the value replaces "Besa"; for the
    // others it is added beside it.
    auto customer = [this](const char *column, const std::string &value) {
        Json row{{"company_id", company.toStdString()}, {"name", "Besa"}};
        row[column] = value;
        return row;
    };
    struct Case
    {
        const char *name;
        Json row;
        int status;
    };
    // The refused lengths sit one past the bound, 255 against 254, apart from the two-megabyte
    // notes, which stand for a text far too long. Three rows are stored by the end of the loop,
    // and the search at the end counts on them.
    const std::vector<Case> cases = {
        {"name_at_its_bound", customer("name", std::string(254, 'n')), 201},
        {"name_past_its_bound", customer("name", std::string(255, 'n')), 400},
        {"name_of_wide_characters",
         customer("name",
                  [] {
                      // Each of these is one character but four bytes in UTF-8 and two units in
                      // UTF-16. The name is 254 characters, 1,016 bytes and 508 units long, so it
                      // fits only if the bound counts characters.
                      std::string wide;
                      for (int i = 0; i < 254; ++i)
                          wide += "😀";
                      return wide;
                  }()),
         201},
        {"notes_at_their_bound", customer("notes", std::string(20000, 'x')), 201},
        {"notes_of_two_megabytes", customer("notes", std::string(2'000'000, 'x')), 400},
        {"e_mail_past_its_bound", customer("email", std::string(255, 'e')), 400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Response response = call("POST", customers, c.row, owner.accessToken);
        // The text is cut to 300 characters so that a failure does not print megabytes of notes.
        EXPECT_EQ(response.status, c.status) << response.body.toStdString().substr(0, 300);
        if (c.status == 400)
            expectError(response, 400, "22001", "value too long");
    }

    // Puts the same pattern on the name and on the notes. The double quotes keep the pattern one
    // value within the or list, whatever characters it holds.
    const auto search = [&](const QString &pattern) {
        return call("GET", customers, Json(), owner.accessToken,
                    {{QStringLiteral("or"), QStringLiteral("(name.ilike.\"") + pattern +
                                                QStringLiteral("\",notes.ilike.\"") + pattern +
                                                QStringLiteral("\")")}});
    };
    // 201 characters, just over the length a pattern may have. Wildcards count towards it like
    // other characters.
    expectError(search(QString(201, QLatin1Char('%'))), 400, "22001", "value too long");
    // A wildcard and 198 n's make 199 characters, which is accepted. With no wildcard at the end
    // the text must finish in 198 n's, and of the stored rows just the name of 254 n's does.
    const Response found = search(QStringLiteral("%") + QString(198, QLatin1Char('n')));
    ASSERT_EQ(found.status, 200) << found.body.toStdString().substr(0, 300);
    EXPECT_EQ(found.bodyJson().size(), 1u);
}

TEST_F(ServiceLimitsTest, FilterTermsHaveBounds)
{
    const QString customers = QStringLiteral("/rest/v1/customers");
    ASSERT_EQ(call("POST", customers, Json{{"company_id", company.toStdString()}, {"name", "Besa"}},
                   owner.accessToken)
                  .status,
              201);
    // One or=(…) of n terms, each a near miss of the name.
    const auto anyOf = [](int terms) {
        // For 3 terms this gives *B0*, *B1* and *es*. The last one is replaced so that exactly one
        // term matches "Besa", and it is the last to be tried. At least one term is needed, since
        // last() on an empty list is not valid.
        QStringList conditions;
        for (int i = 0; i < terms; ++i)
            conditions << QStringLiteral("name.ilike.*B%1*").arg(i);
        conditions.last() = QStringLiteral("name.ilike.*es*");
        return std::pair{QStringLiteral("or"),
                         QLatin1Char('(') + conditions.join(QLatin1Char(',')) + QLatin1Char(')')};
    };
    // Repeats one filter that holds for the stored customer. The query is a list of pairs, so
    // equal keys stay separate filters instead of overwriting one another.
    const auto filters = [](int count) {
        QList<std::pair<QString, QString>> query;
        for (int i = 0; i < count; ++i)
            query.append({QStringLiteral("name"), QStringLiteral("not.is.null")});
        return query;
    };
    struct Case
    {
        const char *name;
        QList<std::pair<QString, QString>> query;
        int status;
    };
    // Terms in or groups are counted across the whole request: 10 and 10 make 20 and pass, 20 and
    // 20 make 40 and do not. Plain filters may number 40, and a group of a single term on top of
    // them is already too much.
    const std::vector<Case> cases = {
        {"twenty_terms", {anyOf(20)}, 200},
        {"twenty_one_terms", {anyOf(21)}, 400},
        {"two_groups_of_ten", {anyOf(10), anyOf(10)}, 200},
        {"two_groups_of_twenty", {anyOf(20), anyOf(20)}, 400},
        {"forty_filters", filters(40), 200},
        {"forty_one_filters", filters(41), 400},
        {"forty_filters_and_a_group", filters(40) << anyOf(1), 400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Response response = call("GET", customers, Json(), owner.accessToken, c.query);
        if (c.status == 200) {
            EXPECT_EQ(response.status, 200) << response.body.toStdString();
            // The row must also be found, which shows that the terms up to the limit were applied
            // and the matching last one was not dropped.
            EXPECT_EQ(response.bodyJson().size(), 1u);
            continue;
        }
        // The refused DELETE must not remove anything either: filters(40) comes after refused
        // cases and still expects the one customer.
        expectError(response, 400, "22P02", "too many filter terms");
        // Writes take their filters the same way.
        expectError(call("DELETE", customers, Json(), owner.accessToken, c.query), 400, "22P02",
                    "too many filter terms");
    }
}

TEST_F(ServiceLimitsTest, ImagesAreStoredOnlyUnderTheCompanysOwnKinds)
{
    // Writes a row for any company directly to the store under a new id and returns that id. The
    // row is taken by value, so the caller's Json stays unchanged. WithoutBraces is needed because
    // QUuid puts braces around its text by default.
    const auto created = [&](const QString &companyId, const char *table, Json row) {
        row["company_id"] = companyId.toStdString();
        row["id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        insertRow(service().store(), QLatin1String(table), row);
        return row["id"].get<std::string>();
    };
    const std::string system =
        created(company, "systems", Json{{"name", "S70"}, {"material", "pvc"}, {"sort", 1}});
    const std::string article = created(
        company, "articles", Json{{"code", "R1"}, {"name", "Roller"}, {"kind", "shutter"}, {"unit", "pcs"}});
    // A second company with a system of its own provides an id that exists but does not belong to
    // the owner.
    const TestUser stranger = confirmedUser(QStringLiteral("stranger@b.co"));
    const std::string foreign = created(companyOf(stranger, QStringLiteral("Tjetër")), "systems",
                                        Json{{"name", "X"}, {"material", "alu"}, {"sort", 1}});

    struct Case
    {
        const char *name;
        std::string kind;
        int status;
    };
    // A kind is one of three fixed words, or a prefix, an id and a photo number. Systems take
    // photos 1 and 2, articles just 1. The id must exist, belong to the same company and be of the
    // sort its prefix names, so an article's id after "sys:" is refused although the article is
    // the company's own.
    const std::vector<Case> cases = {
        {"logo", "logo", 201},
        {"signature", "signature", 201},
        {"stamp", "stamp", 201},
        {"own_system_first_photo", "sys:" + system + ":1", 201},
        {"own_system_inside_view", "sys:" + system + ":2", 201},
        {"own_article", "art:" + article + ":1", 201},
        {"own_article_second_photo", "art:" + article + ":2", 400},
        {"own_system_third_photo", "sys:" + system + ":3", 400},
        {"article_named_as_a_system", "sys:" + article + ":1", 400},
        {"another_companys_system", "sys:" + foreign + ":1", 400},
        {"unknown_system", "sys:00000000-0000-4000-8000-000000000000:1", 400},
        {"any_word", "anything", 400},
        {"path", "../../etc/passwd", 400},
        {"empty", "", 400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Json asset{{"company_id", company.toStdString()},
                         {"kind", c.kind},
                         {"mime", "image/png"},
                         {"data", "iVBORw0KGgo="}};
        const Response inserted =
            call("POST", QStringLiteral("/rest/v1/company_assets"), asset, owner.accessToken);
        if (c.status == 201) {
            EXPECT_EQ(inserted.status, 201) << inserted.body.toStdString();
            continue;
        }
        expectError(inserted, 400, "validation_failed");
        // The same asset is sent once more as an upsert, which the prefer header asks for. Merging
        // with an existing row is another way to write, and it must not get around the check on
        // the kind.
        Request upsert;
        upsert.method = "POST";
        upsert.path = QStringLiteral("/rest/v1/company_assets");
        upsert.body = QByteArray::fromStdString(asset.dump());
        upsert.headers.insert("authorization", "Bearer " + owner.accessToken.toUtf8());
        upsert.headers.insert("prefer", "resolution=merge-duplicates");
        expectError(service().handle(upsert), 400, "validation_failed");
    }
    StoreQuery stored = service().store().exec(QStringLiteral("SELECT COUNT(*) FROM company_assets"));
    ASSERT_TRUE(stored.next());
    // Six cases expect 201: three words, two photos of the system and one of the article. Any
    // further row would come from a refused insert or upsert.
    EXPECT_EQ(stored.value(0).toInt(), 6);
}

TEST_F(HiddenColumnsTest, TheRequestAfterACutOffIsServed)
{
    // A read whose time runs out while its rows are still coming: 3,000 long notes, each scanned by the
    // widest search taken.
    addNotedCustomers(3000, 2000);
    // 3,000 notes of 2,000 characters are six million characters, and each of the 20 terms goes
    // over them, far more than the 100 ms below allow.
    const std::pair<QString, QString> search = notesSearch(150);
    // On PostgreSQL the statement left running is cancelled by the server soon after.
    if (service().store().dialect().kind() == SqlDialect::Kind::Postgres)
        service().store().exec(QStringLiteral("SET statement_timeout = 400"));
    // Lowered only after the customers are stored, since writing them takes time as well and must
    // not be cut.
    service().setRequestTimeLimit(std::chrono::milliseconds(100));
    expectError(call("GET", QStringLiteral("/rest/v1/customers"), Json(), owner.accessToken, {search}), 503,
                "unavailable");
    service().setRequestTimeLimit(RequestDeadline::limit);
    // The server's own timeout is 400 ms, so after 600 ms its cancellation has happened and any
    // late error from the cut statement would be waiting for the next request.
    QThread::msleep(600);
    // Before, the next request on the connection, whoever sent it, failed with the end of that one.
    for (int i = 0; i < 2; ++i) {
        // Two reads in a row, so that a connection which recovers just after failing once is
        // noticed too.
        const Response next = call("GET", QStringLiteral("/rest/v1/quotes"), Json(), owner.accessToken,
                                   {{QStringLiteral("select"), QStringLiteral("id")}});
        EXPECT_EQ(next.status, 200) << next.body.toStdString();
    }
}

namespace {

/** The service with a short time for reads. */
class ReadTimeTest : public HiddenColumnsTest
{
protected:
    // Changes the time for reads and nothing else, so procedures keep the request's longer one.
    // The test below depends on that difference.
    void adjust(Settings &settings) override { settings.readTimeLimitMs = 100; }
};

} // namespace

TEST_F(ReadTimeTest, AReadIsCutAtItsTimeWhileProceduresKeepTheRequestsTime)
{
    // 500 customers with notes at their 20,000-character bound, searched with the widest terms taken.
    addNotedCustomers(500, 20000);
    const QString customers = QStringLiteral("/rest/v1/customers");
    // HEAD returns no rows, yet it has to run the same search, so it must be cut like GET.
    for (const QByteArray method : {QByteArrayLiteral("GET"), QByteArrayLiteral("HEAD")}) {
        SCOPED_TRACE(method.toStdString());
        const Response cut = call(method, customers, Json(), owner.accessToken,
                                  {{QStringLiteral("select"), QStringLiteral("id")}, notesSearch(197)});
        EXPECT_EQ(cut.status, 503);
        // The error's code and text are in the body, which HEAD does not have.
        if (method == "GET")
            expectError(cut, 503, "unavailable", "query took too long");
    }
    // Reads that take less are answered, on the same connection.
    const Response named = call("GET", customers, Json(), owner.accessToken,
                                {{QStringLiteral("select"), QStringLiteral("id,name")},
                                 {QStringLiteral("name"), QStringLiteral("eq.C7")}});
    ASSERT_EQ(named.status, 200) << named.body.toStdString();
    EXPECT_EQ(named.bodyJson().size(), 1u);

    // A procedure working past a read's time is not cut.
    const QString quote = QStringLiteral("6f1c2a9e-4b7d-4c1e-9a2b-000000000001");
    updateRows(service().store(), QStringLiteral("quotes"), Json{{"status", "sent"}},
               QStringLiteral("id = ?"), {quote});
    // 300 ms in one step is three times what a read may take here, so a limit for reads applied to
    // procedures would end this call.
    service().procedures().setStepHook([](const QString &step) {
        if (step == QLatin1String("quote_to_order:item"))
            QThread::msleep(300);
    });
    const Response converted =
        rpc(QStringLiteral("quote_to_order"), Json{{"p_quote", quote.toStdString()}}, owner);
    EXPECT_EQ(converted.status, 200) << converted.body.toStdString();
    // Removed once the conversion has run, so that no later call is slowed.
    service().procedures().setStepHook({});
}
