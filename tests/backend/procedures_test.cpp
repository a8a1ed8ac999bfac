/*
 * Exercises the service's remote procedures end to end: a test prepares rows, sends a call through
 * rpc() or call(), then checks the answer's status and error code and what the store holds
 * afterwards. Preparation mixes two paths: newQuote goes through a procedure, while addItem and
 * setQuote write straight into the store, so a quote can be put into a status without the calls
 * that normally lead there. Failures and races are placed by a step hook that the procedures call
 * at named steps, and waiting times pass by moving the test clock with advance(). The
 * five-character codes in the refusals, such as 23505 or 42501, are SQLSTATE values as PostgreSQL
 * uses them. Tests on SharedProceduresTest use a database that several services can open, for
 * calls that overlap.
 */
#include "backend/crypto.h"
#include "backend/procedures.h"
#include "backend/rows.h"
#include "engine/quote_totals.h"
#include "migration_steps.h"
#include "procedures_fixture.h"

#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

// The company itself was created by SetUp through companyOf, so the first checks look at what that
// left behind: one owner membership and the company's row with its defaults.
TEST_F(ProceduresTest, CreateCompanyMakesTheCallerItsOwner)
{
    EXPECT_EQ(
        count(QStringLiteral(
                  "SELECT COUNT(*) FROM memberships WHERE company_id = ? AND user_id = ? AND role = 'owner'"),
              {company, owner.id}),
        1);
    const Json row =
        *selectRow(service().store(), QStringLiteral("companies"), QStringLiteral("id = ?"), {company});
    EXPECT_EQ(row["locale"], "sq");
    EXPECT_EQ(row["city"], "Tiranë");
    EXPECT_TRUE(row["phone"].is_null());
    // A name of nothing but blanks counts as no name and is refused, although the parameter is
    // present.
    expectError(rpc(QStringLiteral("create_company"),
                    Json{{"p_name", "   "}, {"p_city", ""}, {"p_phone", ""}}, owner),
                400, "validation_failed");
    // SetUp already made one company, so these four bring the owner to five; the call after the
    // loop is the sixth and meets the limit.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rpc(QStringLiteral("create_company"),
                      Json{{"p_name", "More"}, {"p_city", nullptr}, {"p_phone", nullptr}}, owner)
                      .status,
                  200);
    expectError(rpc(QStringLiteral("create_company"),
                    Json{{"p_name", "Sixth"}, {"p_city", nullptr}, {"p_phone", nullptr}}, owner),
                429, "rate_limit");
}

// Separates the ways a call can be malformed, each with its own answer: an unknown procedure is
// 404, a missing or unexpected parameter is bad_parameters, and a value of the wrong kind is
// 22P02.
TEST_F(ProceduresTest, ParametersAreChecked)
{
    expectError(rpc(QStringLiteral("no_such_thing"), Json::object(), owner), 404, "not_found");
    expectError(rpc(QStringLiteral("recalc_quote"), Json::object(), owner), 400, "bad_parameters");
    // An extra name is refused rather than ignored, even though the required parameter is there.
    expectError(rpc(QStringLiteral("recalc_quote"), Json{{"p_quote", "x"}, {"p_other", 1}}, owner), 400,
                "bad_parameters");
    expectError(rpc(QStringLiteral("recalc_quote"), Json{{"p_quote", 5}}, owner), 400, "22P02");
    // Without a token the answer is 401, although "x" names no quote: the caller is identified
    // before the quote is looked for.
    expectError(call("POST", QStringLiteral("/rest/v1/rpc/recalc_quote"), Json{{"p_quote", "x"}}), 401,
                "not_authenticated");

    // A company named by something other than text is a value of the wrong kind; an empty one is missing.
    const std::vector<std::pair<const char *, Json>> withCompany = {
        {"seed_catalog", Json::object()},
        {"import_articles", Json{{"p_rows", Json::array()}}},
        {"dashboard_figures", Json::object()},
    };
    for (const auto &[name, params] : withCompany) {
        SCOPED_TRACE(name);
        // The last value holds the right company id inside an array, which must not be unwrapped
        // and accepted.
        for (const Json &wrong :
             {Json(5), Json(true), Json::object(), Json::array({company.toStdString()})}) {
            Json sent = params;
            sent["p_company"] = wrong;
            expectError(rpc(QLatin1String(name), sent, owner), 400, "22P02");
        }
        Json empty = params;
        empty["p_company"] = "";
        expectError(rpc(QLatin1String(name), empty, owner), 400, "bad_parameters");
    }
}

// Covers what a new quote takes from its company, how it is numbered, and the refusals. The date
// and the year in the number are literals, so they hold only as long as the test clock starts
// where these values expect it.
TEST_F(ProceduresTest, CreateQuoteWithIdNumbersAndDefaults)
{
    // Set before the quotes are made, because the procedure copies these into the quote:
    // quote_terms arrives as the notes and vat_rate as the quote's own rate, both checked below.
    updateRows(service().store(), QStringLiteral("companies"),
               Json{{"quote_terms", "Pagesa 50%"}, {"vat_rate", 20}}, QStringLiteral("id = ?"), {company});
    const QString first = newQuote(QStringLiteral("  Kitchen  "));
    const QString second = newQuote(QStringLiteral("   "));
    const Json q1 = quoteRow(first);
    EXPECT_EQ(q1["number"], "2026-0001");
    EXPECT_EQ(quoteRow(second)["number"], "2026-0002");
    EXPECT_EQ(q1["title"], "Kitchen");
    // A title of blanks is trimmed to nothing and stored as null, not as an empty string.
    EXPECT_TRUE(quoteRow(second)["title"].is_null());
    EXPECT_EQ(q1["status"], "draft");
    EXPECT_EQ(q1["language"], "sq");
    EXPECT_EQ(q1["template"], "plan");
    EXPECT_EQ(q1["vat_rate"], 20.0);
    EXPECT_EQ(q1["notes"], "Pagesa 50%");
    EXPECT_EQ(q1["valid_until"], "2026-03-22");
    EXPECT_EQ(q1["created_by"], owner.id.toStdString());
    EXPECT_EQ(q1["public_token"].get<std::string>().size(), 43u);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM activity_log WHERE entity = 'quote' AND entity_id = ?"),
              {first}),
        1);

    // The base for the refusals below. Each one copies it and changes just what its case needs, so
    // the code in the answer can be tied to one cause. Sent as it stands, it repeats an id that is
    // already taken.
    const Json again{{"p_id", first.toStdString()},
                     {"p_company", company.toStdString()},
                     {"p_customer", nullptr},
                     {"p_title", nullptr}};
    const Response duplicate = rpc(QStringLiteral("create_quote_with_id"), again, owner);
    expectError(duplicate, 409, "23505");
    // The message has to name the violated constraint, so that a caller can tell a repeated quote
    // id from another conflict with the same code.
    EXPECT_NE(duplicate.bodyJson()["message"].get<std::string>().find("quotes_pkey"), std::string::npos);

    Json badId = again;
    badId["p_id"] = "not-a-uuid";
    expectError(rpc(QStringLiteral("create_quote_with_id"), badId, owner), 400, "22P02");
    Json foreignCustomer = again;
    // newQuote counts its ids up from 1 in the last twelve digits, so this id is still free and
    // the refusal can only come from the customer, whose id no row has.
    foreignCustomer["p_id"] = "6f1c2a9e-4b7d-4c1e-9a2b-999999999999";
    foreignCustomer["p_customer"] = "6f1c2a9e-4b7d-4c1e-9a2b-888888888888";
    expectError(rpc(QStringLiteral("create_quote_with_id"), foreignCustomer, owner), 409, "23503");

    const TestUser stranger = confirmedUser(QStringLiteral("stranger@b.co"));
    Json fresh = again;
    // A free id again, and no customer: what remains wrong is that the caller is no member of the
    // company.
    fresh["p_id"] = "6f1c2a9e-4b7d-4c1e-9a2b-777777777777";
    expectError(rpc(QStringLiteral("create_quote_with_id"), fresh, stranger), 403, "42501");
}

// Shows that the quote, its number and its activity entry are written together or not at all.
TEST_F(ProceduresTest, AFailureHalfWayLeavesNoHalfWrittenQuote)
{
    // The hook throws when the procedure reaches the step named here, inside the work that has
    // already inserted the quote. The exception surfaces to the caller as a plain 500.
    service().procedures().setStepHook([](const QString &step) {
        if (step == QLatin1String("create_quote_with_id:activity"))
            throw std::runtime_error("crash after the insert");
    });
    const Response failed = rpc(QStringLiteral("create_quote_with_id"),
                                Json{{"p_id", "6f1c2a9e-4b7d-4c1e-9a2b-000000000042"},
                                     {"p_company", company.toStdString()},
                                     {"p_customer", nullptr},
                                     {"p_title", nullptr}},
                                owner);
    expectError(failed, 500, "internal");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quotes")), 0);
    // The number counter has to roll back along with the quote. If it stayed advanced, the next
    // quote would be 2026-0002 and leave a gap in the numbering.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM counters")), 0);
    // Removes the hook, as the quote created next passes the same step and would fail too.
    service().procedures().setStepHook({});
    EXPECT_EQ(quoteRow(newQuote())["number"], "2026-0001");
}

// Breaks a conversion between its first and second position, checks that nothing of it stayed,
// then runs it again to show that the quote was left fit for converting.
TEST_F(ProceduresTest, AFailureHalfWayLeavesNoHalfWrittenOrder)
{
    const QString quoteId = newQuote();
    addItem(quoteId, Json{{"qty", 2}, {"unit_price", 100}, {"sort", 0}});
    addItem(quoteId, Json{{"qty", 1}, {"unit_price", 50}, {"sort", 1}, {"position", "P2"}});
    setQuote(quoteId, Json{{"status", "sent"}});
    int items = 0;
    // The counter is captured by reference and lets the first position pass; the throw comes at
    // the second, when one order item has already been dealt with.
    service().procedures().setStepHook([&](const QString &step) {
        if (step == QLatin1String("quote_to_order:item") && ++items == 2)
            throw std::runtime_error("crash between two positions");
    });
    expectError(rpc(QStringLiteral("quote_to_order"), Json{{"p_quote", quoteId.toStdString()}}, owner), 500,
                "internal");
    // The last entry brings its own WHERE clause, which works because the text is simply appended
    // after FROM.
    for (const char *table : {"orders", "order_items", "units", "activity_log WHERE entity = 'order'"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)), 0) << table;
    // The status must fall back too: a quote left as converted could not be turned into an order
    // any more.
    EXPECT_EQ(quoteRow(quoteId)["status"], "sent");

    // The hook refers to a local counter of this test, so it must not outlive it in the service.
    service().procedures().setStepHook({});
    const Response converted =
        rpc(QStringLiteral("quote_to_order"), Json{{"p_quote", quoteId.toStdString()}}, owner);
    ASSERT_EQ(converted.status, 200) << converted.body.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM order_items")), 2);
    // Two units for the position with qty 2 and one for the other. Units left over from the failed
    // run would raise this above 3.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM units")), 3);
}

// Follows one quote through conversion: which statuses allow it, what is copied to the order, and
// how units are numbered. The positions are inserted in the reverse of their sort order, so a copy
// that went by insertion order would show.
TEST_F(ProceduresTest, QuoteToOrderCopiesPositionsAndMakesUnits)
{
    const QString quoteId = newQuote();
    addItem(quoteId, Json{{"qty", 3},
                          {"unit_price", 10},
                          {"sort", 1},
                          {"position", "P2"},
                          {"name", "Door"},
                          {"design", {{"meta", {{"system", "S1"}}}}}});
    addItem(quoteId, Json{{"qty", 1}, {"unit_price", 10}, {"sort", 0}, {"position", "P1"}});
    // The position inserted first, P2, which ends up second in the order because its sort is 1.
    // The costs added for it below are what its order item must carry as bom.
    const QString firstItem =
        QString::fromStdString(selectRows(service().store(), QStringLiteral("quote_items"),
                                          QStringLiteral("position = 'P2'"))[0]["id"]
                                   .get<std::string>());
    insertRow(service().store(), QStringLiteral("quote_item_costs"),
              Json{{"company_id", company.toStdString()},
                   {"item_id", firstItem.toStdString()},
                   {"bom", Json::array({{{"article_id", "a1"}, {"qty", 2}}})}});

    // The quote is still a draft, and a draft cannot be converted. The accepted status set next
    // can, as can sent in the tests around this one.
    expectError(rpc(QStringLiteral("quote_to_order"), Json{{"p_quote", quoteId.toStdString()}}, owner), 409,
                "not_convertible");
    setQuote(quoteId, Json{{"status", "accepted"}});
    const Response converted =
        rpc(QStringLiteral("quote_to_order"), Json{{"p_quote", quoteId.toStdString()}}, owner);
    ASSERT_EQ(converted.status, 200) << converted.body.toStdString();
    // A successful conversion answers with the bare order id as a JSON string, not with an object.
    const QString orderId = QString::fromStdString(converted.bodyJson().get<std::string>());
    const Json order =
        *selectRow(service().store(), QStringLiteral("orders"), QStringLiteral("id = ?"), {orderId});
    // The order takes over the quote's number instead of drawing one of its own.
    EXPECT_EQ(order["number"], quoteRow(quoteId)["number"]);
    EXPECT_EQ(order["status"], "new");
    EXPECT_EQ(order["quote_id"], quoteId.toStdString());
    const auto items = selectRows(service().store(), QStringLiteral("order_items"),
                                  QStringLiteral("order_id = ?"), {orderId}, QStringLiteral("sort"));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]["position"], "P1");
    EXPECT_EQ(items[1]["name"], "Door");
    EXPECT_EQ(items[1]["design"], (Json{{"meta", {{"system", "S1"}}}}));
    EXPECT_EQ(items[1]["bom"], (Json::array({{{"article_id", "a1"}, {"qty", 2}}})));
    // P1 has no row in quote_item_costs, and its bom becomes an empty array rather than null.
    EXPECT_EQ(items[0]["bom"], Json::array());
    const auto units =
        selectRows(service().store(), QStringLiteral("units"), QStringLiteral("item_id = ?"),
                   {QString::fromStdString(items[1]["id"].get<std::string>())}, QStringLiteral("serial"));
    ASSERT_EQ(units.size(), 3);
    // Serials start at 1 for the position and run up to its qty of 3.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(units[i]["serial"], i + 1);
        // The code is "U-" and ten symbols from the digits and capitals without I, L, O and U, the
        // letters easily confused with others or left out of Crockford's base 32.
        EXPECT_TRUE(QString::fromStdString(units[i]["code"].get<std::string>())
                        .contains(QRegularExpression(QStringLiteral("^U-[0-9A-HJKMNP-TV-Z]{10}$"))));
    }
    EXPECT_EQ(quoteRow(quoteId)["status"], "converted");
    // The quote now has the status converted, and the answer says so with its own code instead of
    // the general not_convertible that the draft got.
    expectError(rpc(QStringLiteral("quote_to_order"), Json{{"p_quote", quoteId.toStdString()}}, owner), 409,
                "already_converted");
}

TEST_F(ProceduresTest, QuoteToOrderCopiesThePositionsAsTheyAreWhenItsTransactionRuns)
{
    // The units are made before the order's transaction; a position changed in between is copied as
    // it is then, never as the plan read it.
    const QString quoteId = newQuote();
    addItem(quoteId, Json{{"qty", 2}, {"unit_price", 10}, {"sort", 0}});
    setQuote(quoteId, Json{{"status", "sent"}});
    // The planned step comes after the units were prepared for qty 2. Writing qty 4 at that point
    // leaves the plan two units short, and the transaction has to make up for it.
    service().procedures().setStepHook([&](const QString &step) {
        if (step == QLatin1String("quote_to_order:planned"))
            service().store().exec(QStringLiteral("UPDATE quote_items SET qty = 4 WHERE quote_id = ?"),
                                   {quoteId});
    });
    const Response converted =
        rpc(QStringLiteral("quote_to_order"), Json{{"p_quote", quoteId.toStdString()}}, owner);
    service().procedures().setStepHook({});
    ASSERT_EQ(converted.status, 200) << converted.body.toStdString();
    // The helper returns the first column of the first row, so it reads any single number, not
    // just counts; without a row it returns -1. The quote has one position, hence one order item.
    EXPECT_EQ(count(QStringLiteral("SELECT qty FROM order_items")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM units")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT MAX(serial) FROM units")), 4);
}

// The quantities 10000, 9999 and 1 add up to exactly 20000, so this passes at the bound itself;
// the next test goes one over it.
TEST_F(ProceduresTest, QuoteToOrderMakesEveryUnitOfTheLargestOrder)
{
    // 20,000 units, the most one order makes, over positions of every size.
    const QString quoteId = newQuote();
    addItem(quoteId, Json{{"qty", 10000}, {"unit_price", 10}, {"sort", 0}});
    addItem(quoteId, Json{{"qty", 9999}, {"unit_price", 10}, {"sort", 1}, {"position", "P2"}});
    addItem(quoteId, Json{{"qty", 1}, {"unit_price", 10}, {"sort", 2}, {"position", "P3"}});
    setQuote(quoteId, Json{{"status", "sent"}});
    const Response converted =
        rpc(QStringLiteral("quote_to_order"), Json{{"p_quote", quoteId.toStdString()}}, owner);
    ASSERT_EQ(converted.status, 200) << converted.body.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM units")), 20000);
    // Equal to the number of rows, so no two units of the order share a code.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT code) FROM units")), 20000);
    for (const auto &[position, qty] : {std::pair{"P1", 10000}, std::pair{"P2", 9999}, std::pair{"P3", 1}}) {
        SCOPED_TRACE(position);
        const QString itemOf =
            QStringLiteral(" FROM units JOIN order_items ON order_items.id = units.item_id "
                           "WHERE order_items.position = '") +
            QLatin1String(position) + QLatin1Char('\'');
        // Three figures together prove an unbroken numbering: as many different serials as the
        // qty, the lowest 1 and the highest equal to the qty leave no room for a gap or a repeat
        // within the position.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT serial)") + itemOf), qty);
        EXPECT_EQ(count(QStringLiteral("SELECT MIN(serial)") + itemOf), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT MAX(serial)") + itemOf), qty);
    }
}

// Checks both bounds from each side: the units of an order, with 20001 refused, and the positions
// of a quote, with the 500th accepted and the 501st refused however it is sent.
TEST_F(ProceduresTest, QuotesAndOrdersHaveASizeBound)
{
    // One unit past the largest order: refused whole, before anything is made.
    const QString large = newQuote();
    addItem(large, Json{{"qty", 10000}, {"sort", 0}});
    addItem(large, Json{{"qty", 10000}, {"sort", 1}, {"position", "P2"}});
    addItem(large, Json{{"qty", 1}, {"sort", 2}, {"position", "P3"}});
    setQuote(large, Json{{"status", "sent"}});
    // The status is sent, which may be converted, so the size alone causes the refusal: 10000 +
    // 10000 + 1 = 20001.
    expectError(rpc(QStringLiteral("quote_to_order"), Json{{"p_quote", large.toStdString()}}, owner), 409,
                "order_too_large");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM orders")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM units")), 0);

    // A quote takes 500 positions, sent one by one or many at once; a position more is refused.
    const QString full = newQuote();
    // Builds rows for the REST route, numbered from `first`, so successive batches never repeat a
    // position or sort value. It returns an array even for one row; the calls for a single
    // position take element 0 and send a plain object.
    const auto positions = [&](int first, int count) {
        Json rows = Json::array();
        for (int i = first; i < first + count; ++i)
            rows.push_back(Json{{"quote_id", full.toStdString()},
                                {"kind", "window"},
                                {"position", "P" + std::to_string(i + 1)},
                                {"sort", i},
                                {"qty", 1},
                                {"design", Json::object()}});
        return rows;
    };
    const QString items = QStringLiteral("/rest/v1/quote_items");
    ASSERT_EQ(call("POST", items, positions(0, 499), owner.accessToken).status, 201);
    // 499 + 2 would make 501. The batch is refused as a whole, so the first of the two is not
    // stored either, and the count stays at 499.
    expectError(call("POST", items, positions(499, 2), owner.accessToken), 400, "23514",
                "quote_items_per_quote_check");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quote_items WHERE quote_id = ?"), {full}), 499);
    ASSERT_EQ(call("POST", items, positions(499, 1)[0], owner.accessToken).status, 201);
    expectError(call("POST", items, positions(500, 1)[0], owner.accessToken), 400, "23514");
    // Nor can a position of another quote be moved onto it.
    const QString other = newQuote();
    const Response moved = call("POST", items,
                                Json{{"quote_id", other.toStdString()},
                                     {"kind", "window"},
                                     {"position", "P1"},
                                     {"qty", 1},
                                     {"design", Json::object()}},
                                owner.accessToken);
    ASSERT_EQ(moved.status, 201) << moved.body.toStdString();
    // The same limit has to hold for updates: this changes the quote_id of a stored position,
    // which would bring the full quote to 501 without inserting a row.
    expectError(call("PATCH", items, Json{{"quote_id", full.toStdString()}}, owner.accessToken,
                     {{QStringLiteral("quote_id"), QStringLiteral("eq.") + other}}),
                400, "23514");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quote_items WHERE quote_id = ?"), {full}), 500);
}

// Races two conversions of one quote. The check on the status must therefore be repeated inside
// the transaction, as both calls have found the quote convertible when they planned.
TEST_F(SharedProceduresTest, TwoConversionsOfOneQuoteAtOnceMakeOneOrderAndOneRefusal)
{
    const QString quoteId = newQuote();
    addItem(quoteId, Json{{"qty", 3}, {"unit_price", 10}});
    setQuote(quoteId, Json{{"status", "sent"}});
    // Both have made their plan before either transaction starts.
    std::vector<std::string> answers;
    for (const Response &answer : callTogether(2, QStringLiteral("/rest/v1/rpc/quote_to_order"),
                                               Json{{"p_quote", quoteId.toStdString()}}, owner.accessToken,
                                               QStringLiteral("quote_to_order:planned"))) {
        const Json body = answer.bodyJson();
        // The successful answer is a bare string without a code, so its entry is "200 " with a
        // trailing space.
        answers.push_back(std::to_string(answer.status) + " " +
                          (body.is_object() ? body.value("code", "") : std::string()));
    }
    // Either call may win; sorting makes the comparison independent of which one did.
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<std::string>{"200 ", "409 already_converted"}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM orders")), 1);
    // Both calls had prepared three units. A total of 3 shows that those of the refused call were
    // not stored.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM units")), 3);
}

// Guards the agreement between two ways to the same figures: the procedure on the service and the
// engine's function that the app runs locally. The prices and percentages are chosen to fall on or
// between half cents, where a different order of rounding would show.
TEST_F(ProceduresTest, RecalcQuoteAgreesWithTheLocalRecalculationToTheCent)
{
    const QString quoteId = newQuote();
    // The first service has no qty and the second has one, so both sides must also agree on what a
    // missing quantity means.
    setQuote(quoteId, Json{{"discount_pct", 7.5},
                           {"vat_rate", 18},
                           {"services", Json::array({{{"name", "Montim"}, {"price", 33.335}},
                                                     {{"qty", 3}, {"price", 1.005}}})}});
    addItem(quoteId,
            Json{{"qty", 3},
                 {"sort", 2},
                 {"design", {{"glass_only", true}, {"width", 333}, {"height", 333}, {"m2_price", 45.5}}}});
    addItem(quoteId, Json{{"qty", 1}, {"unit_price", 10.125}, {"sort", 0}});
    addItem(quoteId, Json{{"qty", 7}, {"unit_price", 123.456}, {"discount_pct", 12.5}, {"sort", 1}});

    // The app's local recalculation on the rows as it would read them.
    Json items = Json::array();
    for (const Json &row : selectRows(service().store(), QStringLiteral("quote_items"),
                                      QStringLiteral("quote_id = ?"), {quoteId}, QStringLiteral("sort")))
        items.push_back(row);
    // Computed before the procedure runs, so both start from the same stored rows. The items
    // passed in are read again below, for their unit and line prices.
    const Json local = engine::recalcQuoteTotals(quoteRow(quoteId), items);

    ASSERT_EQ(rpc(QStringLiteral("recalc_quote"), Json{{"p_quote", quoteId.toStdString()}}, owner).status,
              200);
    const Json remote = quoteRow(quoteId);
    // Compared in whole cents, because two doubles for the same amount may differ in their last
    // bits.
    for (const char *key : {"subtotal", "discount", "vat", "total"})
        EXPECT_EQ(std::llround(remote[key].get<double>() * 100), std::llround(local[key].get<double>() * 100))
            << key;
    const auto stored = selectRows(service().store(), QStringLiteral("quote_items"),
                                   QStringLiteral("quote_id = ?"), {quoteId}, QStringLiteral("sort"));
    // Both lists were read in sort order, so the same index means the same position.
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(stored[qsizetype(i)]["line_total"], items[i]["line_total"]) << i;
        EXPECT_EQ(stored[qsizetype(i)]["unit_price"], items[i]["unit_price"]) << i;
    }
    // The pane is 0.333 m by 0.333 m, or 0.110889 m², which at 45.5 per m² costs 5.04545.
    EXPECT_EQ(stored[2]["unit_price"], 5.05); // glass: the area price, rounded
    // Multiplied before rounding: 3 × 5.04545 = 15.136, stored as 15.14. Taking the rounded unit
    // price would give 3 × 5.05 = 15.15.
    EXPECT_EQ(stored[2]["line_total"], 15.14);

    // A converted quote keeps its figures.
    setQuote(quoteId, Json{{"status", "converted"}, {"discount_pct", 0}});
    // The discount has just gone from 7.5 to 0, so a recalculation would raise the total. The call
    // still answers 200 but leaves the figures alone.
    ASSERT_EQ(rpc(QStringLiteral("recalc_quote"), Json{{"p_quote", quoteId.toStdString()}}, owner).status,
              200);
    EXPECT_EQ(quoteRow(quoteId)["total"], remote["total"]);
}

// Sets a total that is exactly twice the old one, so each price must simply double and nothing is
// lost to rounding. The cases after it are the ones where a total cannot be set.
TEST_F(ProceduresTest, SetQuoteTotalSpreadsExactlyOnTheExampleQuote)
{
    const QString quoteId = newQuote();
    setQuote(quoteId, Json{{"discount_pct", 10},
                           {"vat_rate", 18},
                           {"services", Json::array({{{"qty", 1}, {"price", 50}}})}});
    addItem(quoteId, Json{{"qty", 2},
                          {"unit_price", 100},
                          {"extras", Json::array({{{"name", "Rrjetë"}, {"price", 12}}})}});
    ASSERT_EQ(rpc(QStringLiteral("recalc_quote"), Json{{"p_quote", quoteId.toStdString()}}, owner).status,
              200);
    // 2 × 100 and the service of 50 make 250; less 10 % that is 225, and with 18 % VAT 265.50. The
    // extra's price of 12 does not add to the sum.
    EXPECT_EQ(quoteRow(quoteId)["total"], 265.5);

    ASSERT_EQ(rpc(QStringLiteral("set_quote_total"),
                  Json{{"p_quote", quoteId.toStdString()}, {"p_total", 531}}, owner)
                  .status,
              200);
    const Json quote = quoteRow(quoteId);
    EXPECT_EQ(quote["total"], 531.0);
    // The factor is 531 / 265.5 = 2. It applies to services and extras as well as to the unit
    // price: 50 becomes 100, 12 becomes 24 and 100 becomes 200.
    EXPECT_EQ(quote["services"][0]["price"], 100.0);
    const Json item = selectRows(service().store(), QStringLiteral("quote_items"),
                                 QStringLiteral("quote_id = ?"), {quoteId})[0];
    EXPECT_EQ(item["unit_price"], 200.0);
    // The spread price is marked as manual, which this position was not asked to be when it was
    // added.
    EXPECT_EQ(item["manual_price"], true);
    EXPECT_EQ(item["extras"][0]["price"], 24.0);

    expectError(rpc(QStringLiteral("set_quote_total"),
                    Json{{"p_quote", quoteId.toStdString()}, {"p_total", 0.5}}, owner),
                400, "23514");
    // A quote without positions or services sums to zero, and no factor can turn zero into 100.
    const QString empty = newQuote();
    expectError(rpc(QStringLiteral("set_quote_total"),
                    Json{{"p_quote", empty.toStdString()}, {"p_total", 100}}, owner),
                409, "nothing_to_spread");
    // Accepting the quote closes it to this change; the same call on the same quote worked while
    // it was a draft.
    setQuote(quoteId, Json{{"status", "accepted"}});
    expectError(rpc(QStringLiteral("set_quote_total"),
                    Json{{"p_quote", quoteId.toStdString()}, {"p_total", 100}}, owner),
                409, "not_editable");
}

// Uses a factor that does not divide evenly, so that rounding leaves a remainder. The total has to
// come out at exactly 1000.00 all the same.
TEST_F(ProceduresTest, SetQuoteTotalPutsTheRemainderOnTheLargestPosition)
{
    const QString quoteId = newQuote();
    setQuote(quoteId, Json{{"vat_rate", 18}});
    addItem(quoteId, Json{{"qty", 1}, {"unit_price", 33.33}, {"sort", 0}});
    addItem(quoteId, Json{{"qty", 1}, {"unit_price", 66.67}, {"sort", 1}, {"position", "P2"}});
    addItem(quoteId,
            Json{{"qty", 2},
                 {"sort", 2},
                 {"position", "G1"},
                 {"design", {{"glass_only", true}, {"width", 1000}, {"height", 1000}, {"m2_price", 10}}}});
    // The positions sum to 33.33 + 66.67 + 2 × 10 = 120, or 141.60 with VAT, so the factor is
    // about 7.06215. Rounded one by one the lines become 235.38, 470.83 and 141.24, together
    // 847.45, which with VAT is 999.99. One cent more on a position gives 847.46 and the wanted
    // 1000.00.
    ASSERT_EQ(rpc(QStringLiteral("set_quote_total"),
                  Json{{"p_quote", quoteId.toStdString()}, {"p_total", 1000}}, owner)
                  .status,
              200);
    EXPECT_EQ(quoteRow(quoteId)["total"], 1000.0);
    const Json glass =
        *selectRow(service().store(), QStringLiteral("quote_items"), QStringLiteral("position = 'G1'"));
    // A glass position is priced by area, so the factor goes into its price per m²: 10 × 7.06215 =
    // 70.6215. Cut to cents, it would carry a larger error into the area price.
    EXPECT_EQ(glass["design"]["m2_price"], 70.6215); // kept to four decimals
}

// An owner cannot go while the company has another member, but that member can. The order matters:
// the refusal is tested first, since the member's departure would lift it.
TEST_F(ProceduresTest, DeleteMyAccountRefusesWhileOthersNeedTheOwner)
{
    // The account exists and is confirmed before the invitation, so the invitation makes it a
    // member at once and the owner is no longer alone.
    const TestUser sales = confirmedUser(QStringLiteral("sales@b.co"));
    ASSERT_EQ(rpc(QStringLiteral("invite_member"),
                  Json{{"p_company", company.toStdString()}, {"p_email", "sales@b.co"}, {"p_role", "sales"}},
                  owner)
                  .status,
              200);
    const Response refused = rpc(QStringLiteral("delete_my_account"), Json::object(), owner);
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.bodyJson()["code"], "transfer_ownership_first");
    EXPECT_EQ(refused.bodyJson()["message"], "transfer_ownership_first");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM auth_users WHERE id = ?"), {owner.id}), 1);

    // The member can leave: the company stays with its owner.
    ASSERT_EQ(rpc(QStringLiteral("delete_my_account"), Json::object(), sales).status, 200);
    // The one membership left is the owner's.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM memberships WHERE company_id = ?"), {company}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM profiles WHERE id = ?"), {sales.id}), 0);
    // The access token was valid until now; it must stop working together with the account.
    expectError(call("GET", QStringLiteral("/auth/v1/user"), Json(), sales.accessToken), 401,
                "session_expired");
}

// With no other member the company goes along with its owner, and so do the rows that belong to
// it.
TEST_F(ProceduresTest, DeleteMyAccountTakesSoleCompaniesWithAllTheirRows)
{
    const QString quoteId = newQuote();
    addItem(quoteId, Json{{"qty", 1}, {"unit_price", 5}});
    insertRow(service().store(), QStringLiteral("customers"),
              Json{{"company_id", company.toStdString()}, {"name", "Ana"}});
    ASSERT_EQ(rpc(QStringLiteral("delete_my_account"), Json::object(), owner).status, 200);
    // Counts whole tables without a condition. That works because the owner is the only account
    // here and the company the only one.
    for (const char *table :
         {"companies", "memberships", "quotes", "quote_items", "customers", "profiles", "auth_users",
          "auth_sessions", "auth_access_tokens", "auth_codes", "auth_signups"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)), 0) << table;
    EXPECT_EQ(signIn(QStringLiteral("owner@b.co"), QStringLiteral("password-123")).bodyJson()["code"],
              "invalid_credentials");
}

// Walks through the two outcomes of an invitation, joining at once or waiting for a sign-up,
// together with the mails, notices and refusals that go with them.
TEST_F(ProceduresTest, InviteMemberJoinsConfirmedAccountsAndInvitesOthers)
{
    const TestUser ben = confirmedUser(QStringLiteral("ben@b.co"), QStringLiteral("Ben"));
    const Response joined = rpc(
        QStringLiteral("invite_member"),
        Json{{"p_company", company.toStdString()}, {"p_email", " BEN@b.co "}, {"p_role", "field"}}, owner);
    ASSERT_EQ(joined.status, 200) << joined.body.toStdString();
    EXPECT_EQ(joined.bodyJson(), (Json{{"joined", true}, {"emailed", true}}));
    EXPECT_EQ(droppedMails(mailFolder()).last().subject, QStringLiteral("U shtuat në Dritare"));
    // Owner hears of it in Albanian; the new member does not notify themselves.
    const auto notes = selectRows(service().store(), QStringLiteral("notifications"),
                                  QStringLiteral("kind = 'member_joined'"));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0]["user_id"], owner.id.toStdString());
    EXPECT_EQ(notes[0]["title"], "Anëtar i ri në ekip");
    // Name and role in the language of the person notified; "Terren" is the text for the role
    // field.
    EXPECT_EQ(notes[0]["body"], "Ben · Terren");
    EXPECT_EQ(notes[0]["data"], (Json{{"user_id", ben.id.toStdString()}}));
    // Asking for a different role does not change the existing one: a member is refused as such.
    expectError(rpc(QStringLiteral("invite_member"),
                    Json{{"p_company", company.toStdString()}, {"p_email", "ben@b.co"}, {"p_role", "sales"}},
                    owner),
                409, "already_member");

    const Response invited =
        rpc(QStringLiteral("invite_member"),
            Json{{"p_company", company.toStdString()}, {"p_email", "new@b.co"}, {"p_role", "sales"}}, owner);
    EXPECT_EQ(invited.bodyJson(), (Json{{"joined", false}, {"emailed", true}}));
    EXPECT_EQ(droppedMails(mailFolder()).last().subject, QStringLiteral("Olta Owner ju fton në Dritare"));
    // Inviting an open address again updates the stored invitation instead of adding a second, so
    // one row with the newer role is expected below.
    rpc(QStringLiteral("invite_member"),
        Json{{"p_company", company.toStdString()}, {"p_email", "new@b.co"}, {"p_role", "admin"}}, owner);
    const auto pending =
        selectRows(service().store(), QStringLiteral("invitations"), QStringLiteral("email = 'new@b.co'"));
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0]["role"], "admin");

    // The owner role cannot be handed out by invitation, not even by the owner.
    expectError(rpc(QStringLiteral("invite_member"),
                    Json{{"p_company", company.toStdString()}, {"p_email", "x@b.co"}, {"p_role", "owner"}},
                    owner),
                400, "23514");
    expectError(rpc(QStringLiteral("invite_member"),
                    Json{{"p_company", company.toStdString()}, {"p_email", "nope"}, {"p_role", "sales"}},
                    owner),
                422, "email_address_bad");
    // Ben is a member, but with the role field, which may not invite.
    expectError(rpc(QStringLiteral("invite_member"),
                    Json{{"p_company", company.toStdString()}, {"p_email", "y@b.co"}, {"p_role", "sales"}},
                    ben),
                403, "42501");

    // Resending waits a minute per invitation; within it the mail is said to wait.
    const QString inviteId = QString::fromStdString(pending[0]["id"].get<std::string>());
    // No time has passed on the test clock since the invitation was mailed, so the call succeeds
    // without sending anything.
    EXPECT_EQ(
        rpc(QStringLiteral("resend_invite"), Json{{"p_invite", inviteId.toStdString()}}, owner).bodyJson(),
        (Json{{"emailed", false}, {"mail_waits", true}}));
    advance(61);
    EXPECT_EQ(rpc(QStringLiteral("resend_invite"), Json{{"p_invite", inviteId.toStdString()}}, owner).status,
              200);

    // The invited address signs up and goes straight into the company.
    advance(61);
    const TestUser fresh = confirmedUser(QStringLiteral("new@b.co"));
    // The role is admin, from the second invitation, not the sales of the first.
    EXPECT_EQ(
        count(QStringLiteral(
                  "SELECT COUNT(*) FROM memberships WHERE company_id = ? AND user_id = ? AND role = 'admin'"),
              {company, fresh.id}),
        1);
    // The invitation is kept and marked as accepted, not deleted, so the condition looks at
    // accepted_at.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM invitations WHERE accepted_at IS NULL")), 0);
    // One notice from Ben's joining and one from this. Although Ben is a member by now, the second
    // joining adds a single notice.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM notifications WHERE kind = 'member_joined'")), 2);
}

// Two limits work side by side: one mail a minute for an invitation, and fifty a day for a
// company. Neither makes a call fail; the answer tells whether the mail went out or waits.
TEST_F(ProceduresTest, InvitationMailsAreLimitedPerAddressAndPerCompany)
{
    const auto invite = [&](const std::string &email, const char *role = "sales") {
        return rpc(QStringLiteral("invite_member"),
                   Json{{"p_company", company.toStdString()}, {"p_email", email}, {"p_role", role}}, owner);
    };
    // Counts the mails to one address in the drop folder; each comparison adds 1 or 0.
    const auto mailsTo = [&](const QString &email) {
        int n = 0;
        for (const auto &mail : droppedMails(mailFolder()))
            n += mail.to == email;
        return n;
    };
    // Twenty calls in a row mail once; the others keep the invitation up to date and say its mail waits.
    const Json waits = Json{{"joined", false}, {"emailed", false}, {"mail_waits", true}};
    EXPECT_EQ(invite("many@b.co").bodyJson(), (Json{{"joined", false}, {"emailed", true}}));
    // The role alternates with each call. The last has i = 18, an even number, so the stored role
    // must end as field even though none of these calls sent a mail.
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(invite("many@b.co", i % 2 ? "sales" : "field").bodyJson(), waits) << i;
    EXPECT_EQ(mailsTo(QStringLiteral("many@b.co")), 1);
    const auto pending =
        selectRows(service().store(), QStringLiteral("invitations"), QStringLiteral("email = 'many@b.co'"));
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0]["role"], "field");
    // "Send again" is held by the same limit, whichever call mailed last.
    const std::string inviteId = pending[0]["id"];
    advance(30);
    EXPECT_EQ(rpc(QStringLiteral("resend_invite"), Json{{"p_invite", inviteId}}, owner).bodyJson(),
              (Json{{"emailed", false}, {"mail_waits", true}}));
    // 30 + 31 = 61 seconds after the first mail, so the minute is over.
    advance(31);
    EXPECT_EQ(rpc(QStringLiteral("resend_invite"), Json{{"p_invite", inviteId}}, owner).status, 200);
    // The resend has just used up the new minute, which holds back this call as well: both
    // procedures share one limit.
    EXPECT_EQ(invite("many@b.co").bodyJson(), waits);
    EXPECT_EQ(mailsTo(QStringLiteral("many@b.co")), 2);

    // Fifty a day per company, over any addresses; past that the invitation is still stored.
    for (int i = 2; i < 50; ++i)
        EXPECT_EQ(invite("m" + std::to_string(i) + "@b.co").status, 200) << i;
    EXPECT_EQ(invite("fiftyfirst@b.co").bodyJson(), waits);
    EXPECT_EQ(mailsTo(QStringLiteral("fiftyfirst@b.co")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM invitations WHERE email = 'fiftyfirst@b.co'")), 1);
    // Another company has a day of its own; a day later this one has too.
    const TestUser other = confirmedUser(QStringLiteral("other-owner@b.co"));
    const QString otherCompany = companyOf(other, QStringLiteral("Dyer"));
    EXPECT_EQ(rpc(QStringLiteral("invite_member"),
                  Json{{"p_company", otherCompany.toStdString()}, {"p_email", "x@b.co"}, {"p_role", "sales"}},
                  other)
                  .status,
              200);
    advance(86400);
    // The session is a day old by now, so the owner signs in again. Assigning to the member is
    // enough, because the invite helper reads it at each call.
    owner = fromSession(signIn(QStringLiteral("owner@b.co"), QStringLiteral("password-123")).bodyJson());
    // The invitation stored yesterday without a mail gets its first one now.
    EXPECT_EQ(invite("fiftyfirst@b.co").bodyJson(), (Json{{"joined", false}, {"emailed", true}}));
}

// Rebuilds the state of an older store by hand and runs the migration over it. Three visits cover
// the cases: one still open, one done, and one whose assignees are not a list.
TEST_F(ProceduresTest, AStoreWhoseVisitsStillNameFormerMembersIsClearedOfThemWhenMigrated)
{
    const TestUser stays = memberWith(QStringLiteral("stays@b.co"), "field");
    const TestUser left = memberWith(QStringLiteral("left@b.co"), "field");
    const std::string gone = "6f1c2a9e-4b7d-4c1e-9a2b-00000000dead"; // an account deleted since
    // Writes the visit directly, since it must name people whom the company does not have.
    const auto visit = [&](const char *status, Json assignees) {
        const QString id = crypto::uuidV4();
        insertRow(service().store(), QStringLiteral("visits"),
                  Json{{"id", id.toStdString()},
                       {"company_id", company.toStdString()},
                       {"kind", "measurement"},
                       {"status", status},
                       {"assignees", std::move(assignees)}});
        return id;
    };
    const QString open = visit("planned", {stays.id.toStdString(), left.id.toStdString(), gone});
    // A single string in braces becomes a list with one entry here, as the check on this visit
    // expects.
    const QString done = visit("done", {left.id.toStdString()});
    const QString notAList = visit("planned", Json{{"who", gone}});
    // As a release before left it: the membership gone, the visits untouched.
    service().store().exec(QStringLiteral("DELETE FROM memberships WHERE user_id = ?"), {left.id});
    // The step is found by a piece of its text, so the test does not depend on its position among
    // the migrations. The steps from there on are run.
    runStepsFrom(service().store(), stepIndex(QLatin1String("name only people of their company")));
    const auto assignees = [&](const QString &id) {
        return selectRowBy(service().store(), QStringLiteral("visits"), QStringLiteral("id"),
                           id.toStdString())["assignees"];
    };
    // Two kinds of entries have to go: a person whose membership ended and an id without an
    // account. The remaining member stays listed.
    EXPECT_EQ(assignees(open), Json::array({stays.id.toStdString()}));
    EXPECT_EQ(assignees(done), Json::array({left.id.toStdString()})) << "who went stays";
    // A value of another shape is left as it is; the migration must neither fail on it nor rewrite
    // it.
    EXPECT_EQ(assignees(notAList), (Json{{"who", gone}}));
}

// Such characters have a meaning in a mail's headers: a comma separates recipients, angle brackets
// and quotes delimit an address, and a line break starts a new header line. Both entrances for an
// address must refuse them in the same way.
TEST_F(ProceduresTest, AddressesThatWouldBreakAMailAreRefusedAtInvitationAndSignUp)
{
    const std::vector<std::pair<const char *, std::string>> cases{
        {"NUL", std::string("ana\0@b.co", 9)},
        {"control character", "ana\x01x@b.co"},
        {"comma", "ana,bob@b.co"},
        {"angle brackets", "<ana@b.co>"},
        {"closing bracket", "ana@b.co>"},
        {"double quote", "\"ana\"@b.co"},
        {"line break", "ana@b.co\r\nBcc: x@b.co"},
    };
    for (const auto &[name, email] : cases) {
        SCOPED_TRACE(name);
        expectError(rpc(QStringLiteral("invite_member"),
                        Json{{"p_company", company.toStdString()}, {"p_email", email}, {"p_role", "sales"}},
                        owner),
                    422, "email_address_bad", "Unable to validate email address: bad format");
        expectError(
            call("POST", QStringLiteral("/auth/v1/signup"), Json{{"email", email}, {"password", "12345678"}}),
            422, "email_address_bad");
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM invitations")), 0);
    // Looks at the whole folder, so this also relies on SetUp making the owner's account without
    // leaving a mail there.
    EXPECT_TRUE(droppedMails(mailFolder()).isEmpty());
    // An apostrophe is an ordinary character of an address.
    EXPECT_EQ(
        rpc(QStringLiteral("invite_member"),
            Json{{"p_company", company.toStdString()}, {"p_email", "o'brien@b.co"}, {"p_role", "sales"}},
            owner)
            .status,
        200);
}

TEST_F(ProceduresTest, MarkNotificationsReadAndTrackOpen)
{
    const TestUser other = confirmedUser(QStringLiteral("other@b.co"));
    // The cast gives both entries one type: the owner is a changeable member, the other user a
    // constant, and the list needs equal pointer types.
    for (const TestUser *user : {static_cast<const TestUser *>(&owner), &other})
        insertRow(
            service().store(), QStringLiteral("notifications"),
            Json{{"user_id", user->id.toStdString()}, {"kind", "message"}, {"title", "t"}, {"body", "b"}});
    ASSERT_EQ(rpc(QStringLiteral("mark_notifications_read"), Json::object(), owner).status, 200);
    // The one still unread is the other user's; the call marks only the caller's own.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM notifications WHERE read_at IS NULL")), 1);

    ASSERT_EQ(rpc(QStringLiteral("track_open"),
                  Json{{"p_company", company.toStdString()}, {"p_platform", "linux"}, {"p_version", "1.0"}},
                  owner)
                  .status,
              200);
    EXPECT_EQ(count(QStringLiteral(
                        "SELECT COUNT(*) FROM app_opens WHERE user_id = ? AND user_agent = 'backend-test'"),
                    {owner.id}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM profiles WHERE id = ? AND last_seen IS NOT NULL"),
                    {owner.id}),
              1);
    // A user may not report an opening for a company they do not belong to. Without a company, as
    // in the call below, the same user is accepted.
    expectError(rpc(QStringLiteral("track_open"),
                    Json{{"p_company", company.toStdString()}, {"p_platform", "x"}, {"p_version", "1"}},
                    other),
                403, "42501");
    EXPECT_EQ(rpc(QStringLiteral("track_open"),
                  Json{{"p_company", nullptr}, {"p_platform", "x"}, {"p_version", "1"}}, other)
                  .status,
              200);
}

// Computes the figures a second time in the test, from the same cases that were stored, and
// compares. Literal sums stand beside the computed ones, so a mistake made on both sides would
// still show.
TEST_F(ProceduresTest, DashboardFiguresAgreeWithCountingEveryRow)
{
    // Quotes of every status, cents that do not add up exactly in binary.
    struct QuoteCase
    {
        const char *status;
        Json total;
    };
    const std::vector<QuoteCase> quotes = {
        {"draft", 100.10},  {"draft", 0.0},     {"sent", 0.20},        {"viewed", 1234.56},
        {"accepted", 0.10}, {"accepted", 0.20}, {"converted", 999.99}, {"rejected", 500.0},
        {"expired", 70.0},  {"sent", 0.30},
    };
    for (const QuoteCase &c : quotes)
        setQuote(newQuote(), Json{{"status", c.status}, {"total", c.total}});
    // Five of the seven are active: new, cutting, both ready ones and installing. The orders done
    // and cancelled are not.
    const std::vector<const char *> orders = {"new",        "cutting", "ready",    "ready",
                                              "installing", "done",    "cancelled"};
    int number = 0;
    for (const char *status : orders)
        insertRow(service().store(), QStringLiteral("orders"),
                  Json{{"company_id", company.toStdString()},
                       {"number", "2026-" + std::to_string(++number)},
                       {"status", status}});
    for (const char *name : {"Ana", "Besa", "Cen"})
        insertRow(service().store(), QStringLiteral("customers"),
                  Json{{"company_id", company.toStdString()}, {"name", name}});
    // Another company's rows count nowhere.
    const TestUser stranger = confirmedUser(QStringLiteral("stranger@b.co"));
    const QString otherCompany = companyOf(stranger, QStringLiteral("Tjetër"));
    insertRow(service().store(), QStringLiteral("customers"),
              Json{{"company_id", otherCompany.toStdString()}, {"name", "Dua"}});

    // What the dashboard computed by reading every row: counts, and sums from 0 in row order.
    double open = 0, openValue = 0, wonValue = 0;
    for (const QuoteCase &c : quotes) {
        // Turned into a std::string so that the comparisons below look at the text; comparing the
        // bare pointers would not.
        const std::string status = c.status;
        const double total = c.total.is_number() ? c.total.get<double>() : 0.0;
        // Rejected and expired quotes fall through both branches, so their 500 and 70 must appear
        // in neither sum.
        if (status == "draft" || status == "sent" || status == "viewed") {
            ++open;
            openValue += total;
        } else if (status == "accepted" || status == "converted") {
            wonValue += total;
        }
    }

    const Response answer =
        rpc(QStringLiteral("dashboard_figures"), Json{{"p_company", company.toStdString()}}, owner);
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    const Json figures = answer.bodyJson();
    EXPECT_EQ(figures.size(), 6u);
    EXPECT_EQ(figures["quotes_open"].get<double>(), open);
    // The loop's sum carries the error of adding binary fractions, so it is compared with a
    // tolerance. The exact check that follows asks more of the service: its answer must be the
    // very double that 1335.16 stands for.
    EXPECT_NEAR(figures["quotes_open_value"].get<double>(), openValue, 1e-9);
    EXPECT_EQ(figures["quotes_open_value"].get<double>(), 1335.16);
    EXPECT_NEAR(figures["quotes_won_value"].get<double>(), wonValue, 1e-9);
    EXPECT_EQ(figures["quotes_won_value"].get<double>(), 1000.29);
    EXPECT_EQ(figures["orders_active"].get<double>(), 5.0); // ready counts as active too
    EXPECT_EQ(figures["orders_ready"].get<double>(), 2.0);
    EXPECT_EQ(figures["customers"].get<double>(), 3.0);

    // An empty company: every key, all zero.
    const Json empty =
        rpc(QStringLiteral("dashboard_figures"), Json{{"p_company", otherCompany.toStdString()}}, stranger)
            .bodyJson();
    // A missing key yields -1 and fails, since neither expected value is negative. The other
    // company has one customer, Dua, from above, so that figure is 1 while the others are 0.
    for (const char *key : {"customers", "quotes_open", "quotes_open_value", "quotes_won_value",
                            "orders_active", "orders_ready"})
        EXPECT_EQ(empty.value(key, -1.0), key == std::string("customers") ? 1.0 : 0.0) << key;
}

// Membership alone is not enough for these figures: the role must allow it, the membership must be
// active and the company must not be suspended.
TEST_F(ProceduresTest, DashboardFiguresAreReadOnlyByOfficeMembers)
{
    const TestUser field = confirmedUser(QStringLiteral("field@b.co"));
    const TestUser sales = confirmedUser(QStringLiteral("sales@b.co"));
    const TestUser gone = confirmedUser(QStringLiteral("gone@b.co"));
    const TestUser stranger = confirmedUser(QStringLiteral("stranger@b.co"));
    // The second sales membership differs from the first only in being inactive, so its refusal
    // cannot come from the role.
    for (const auto &[user, role, active] :
         {std::tuple{&field, "field", true}, std::tuple{&sales, "sales", true},
          std::tuple{&gone, "sales", false}})
        insertRow(service().store(), QStringLiteral("memberships"),
                  Json{{"company_id", company.toStdString()},
                       {"user_id", user->id.toStdString()},
                       {"role", role},
                       {"is_active", active}});
    const Json params{{"p_company", company.toStdString()}};
    EXPECT_EQ(rpc(QStringLiteral("dashboard_figures"), params, sales).status, 200);
    for (const TestUser *refused : {&field, &gone, &stranger}) {
        SCOPED_TRACE(refused->email.toStdString());
        expectError(rpc(QStringLiteral("dashboard_figures"), params, *refused), 403, "42501");
    }
    EXPECT_EQ(call("POST", QStringLiteral("/rest/v1/rpc/dashboard_figures"), params).status, 401);
    // Done last, because it shuts out the owner as well, with a code that tells suspension apart
    // from missing rights.
    updateRows(service().store(), QStringLiteral("companies"), Json{{"status", "suspended"}},
               QStringLiteral("id = ?"), {company});
    expectError(rpc(QStringLiteral("dashboard_figures"), params, owner), 403, "company_suspended");
}

TEST_F(ProceduresTest, SaveQuoteTextsChangesOneLanguageAlone)
{
    // A text in German is stored beforehand; saving Albanian must leave it in place, though both
    // live in the same column.
    updateRows(service().store(), QStringLiteral("companies"),
               Json{{"quote_texts", {{"de", {{"intro", "Guten Tag"}, {"terms", "AGB"}}}}}},
               QStringLiteral("id = ?"), {company});
    const auto save = [&](const TestUser &user, Json lang, Json intro, Json terms) {
        return rpc(QStringLiteral("save_quote_texts"),
                   Json{{"p_company", company.toStdString()},
                        {"p_lang", lang},
                        {"p_intro", intro},
                        {"p_terms", terms}},
                   user);
    };
    ASSERT_EQ(save(owner, "sq", "Përshëndetje", nullptr).status, 200);
    Json texts = (*selectRow(service().store(), QStringLiteral("companies"), QStringLiteral("id = ?"),
                             {company}))["quote_texts"];
    EXPECT_EQ(texts["de"]["intro"], "Guten Tag");
    EXPECT_EQ(texts["sq"]["intro"], "Përshëndetje");
    // A null for the terms is accepted and stored as null, unlike the other kinds of value refused
    // below.
    EXPECT_TRUE(texts["sq"]["terms"].is_null());

    // One refused call. The terms are null in each, so the cause lies in the language or the
    // intro.
    struct Refusal
    {
        const char *name;
        Json lang;
        Json intro;
        int status;
        const char *code;
    };
    const std::vector<Refusal> refusals = {
        {"unknown language", "xx", "a", 400, "23514"},
        {"language as a number", 7, "a", 400, "22P02"},
        {"too long", "en", std::string(20001, 'a'), 400, "validation_failed"},
        {"not text", "en", Json::array(), 400, "validation_failed"},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        const Response answer = save(owner, r.lang, r.intro, nullptr);
        EXPECT_EQ(answer.status, r.status) << answer.body.toStdString();
        EXPECT_EQ(answer.bodyJson().value("code", ""), r.code);
    }
    const TestUser stranger = confirmedUser(QStringLiteral("stranger@b.co"));
    expectError(save(stranger, "en", "x", "y"), 403, "42501");
    texts = (*selectRow(service().store(), QStringLiteral("companies"), QStringLiteral("id = ?"),
                        {company}))["quote_texts"];
    // Reads the row once more: neither the refused values nor the stranger's call may have left an
    // English entry.
    EXPECT_FALSE(texts.contains("en"));
}

// The texts of all languages share one column, so saving one means reading the whole, changing a
// part and writing it back. Two savers who both read before either wrote would lose one change;
// fifteen overlapping rounds give that a chance to happen.
TEST_F(SharedProceduresTest, TwoMembersSavingTwoLanguagesAtOnceBothKeepTheirs)
{
    std::vector<std::unique_ptr<QThread>> threads;
    // The threads count their failures here, and the test checks the number once they have ended.
    std::atomic<int> failures = 0;
    for (const char *lang : {"sq", "en"}) {
        // The language is copied into the function, as the loop variable moves on while the thread
        // is running; the rest is captured by reference and outlives the threads.
        threads.emplace_back(QThread::create([&, lang] {
            // Opened inside the thread, because a Qt database connection may be used only by the
            // thread that created it.
            const std::unique_ptr<Service> own = openService(nullptr);
            for (int round = 0; round < 15; ++round) {
                const Json params{{"p_company", company.toStdString()},
                                  {"p_lang", lang},
                                  {"p_intro", std::string(lang) + std::to_string(round)},
                                  {"p_terms", nullptr}};
                if (callOn(*own, "POST", QStringLiteral("/rest/v1/rpc/save_quote_texts"), params,
                           owner.accessToken)
                        .status != 200)
                    ++failures;
            }
        }));
        threads.back()->start();
    }
    // Waits before the texts are read and before the thread objects are destroyed; destroying a
    // QThread that still runs ends the program.
    for (const auto &thread : threads)
        thread->wait();
    EXPECT_EQ(failures.load(), 0);
    const Json texts = (*selectRow(service().store(), QStringLiteral("companies"), QStringLiteral("id = ?"),
                                   {company}))["quote_texts"];
    // Rounds count from 0 to 14, so each language must hold the text of its own last round.
    EXPECT_EQ(texts["sq"]["intro"], "sq14");
    EXPECT_EQ(texts["en"]["intro"], "en14");
}
