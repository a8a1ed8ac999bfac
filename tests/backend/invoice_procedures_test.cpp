/*
 * Drives the invoice procedures and the payments endpoint through the service's HTTP-style calls,
 * then reads the stored rows back to check amounts, dates, numbers, statuses and refusals. An
 * invoice starts either from a prepared quote or from free lines; the procedure answers with the
 * new id, and the helpers use that id to fetch the row. Expected dates rest on the fixture's
 * clock, which stands at 7 March 2026 unless a test moves it. Payments are posted against an
 * existing invoice and judged by its stored paid sum and status. The last two tests add further
 * connections and threads to check how payments wait for a locked invoice row.
 */
#include "backend/rows.h"
#include "backend/sql_dialect.h"
#include "lock_waiters.h"
#include "procedures_fixture.h"

#include <QThread>
#include <memory>
#include <string>
#include <vector>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

// Adds a customer and the invoice helpers to the procedures fixture. Helpers that return a value
// check with EXPECT, because ASSERT can only be used in functions returning void; a failed setup
// step is therefore reported while the test runs on.
class InvoiceProceduresTest : public ProceduresTest
{
protected:
    /** A sent quote of two positions (one without a name), a transport service and a discount, totals
     *  recalculated by the service. */
    QString billableQuote(const char *language, double discountPct = 10)
    {
        const QString quoteId = newQuote();
        addItem(quoteId, Json{{"position", "P1"},
                              {"name", "Kitchen window"},
                              {"qty", 2},
                              {"unit_price", 250.5},
                              {"sort", 0},
                              {"width_mm", 1200},
                              {"height_mm", 1400}});
        // The blank name is deliberate: the invoice must then build its description from kind and
        // size, which gives "door 900 × 2100 mm" in the expected lines.
        addItem(quoteId, Json{{"position", "P2"},
                              {"name", ""},
                              {"kind", "door"},
                              {"qty", 1},
                              {"unit_price", 899.99},
                              {"sort", 1},
                              {"width_mm", 900},
                              {"height_mm", 2100}});
        // The quantity and price of the service are chosen to need rounding: 1.5 × 40.01 = 60.015,
        // which must become 60.02 before it enters the subtotal.
        setQuote(quoteId, Json{{"language", language},
                               {"discount_pct", discountPct},
                               {"customer_id", customer.toStdString()},
                               {"services", Json::array({Json{{"kind", "transport"},
                                                              {"name", "Transport"},
                                                              {"qty", 1.5},
                                                              {"unit", "paushall"},
                                                              {"price", 40.01}}})}});
        // Items and services are written straight to the quote, so its totals have to be
        // calculated before it can be invoiced; a quote whose total is 0 is refused.
        EXPECT_EQ(rpc(QStringLiteral("recalc_quote"), Json{{"p_quote", quoteId.toStdString()}}, owner).status,
                  200);
        setQuote(quoteId, Json{{"status", "sent"}});
        return quoteId;
    }

    // Mind the order of the defaults: the VAT rate comes before the due days. The raw response is
    // returned so that a test can check a refusal or pass it on to invoice().
    Response fromQuote(const QString &quoteId, const TestUser &user, double rate = 18, int days = 15)
    {
        return rpc(QStringLiteral("invoice_from_quote"),
                   Json{{"p_quote", quoteId.toStdString()}, {"p_due_days", days}, {"p_vat_rate", rate}},
                   user);
    }

    // Builds a complete, valid parameter set for a free invoice, with no customer and blank notes.
    // Tests overwrite single keys in it, so a refusal can be traced to the one value that was
    // changed.
    Json freeParams(Json lines, double rate = 18) const
    {
        return Json{{"p_company", company.toStdString()},
                    {"p_customer", nullptr},
                    {"p_lines", std::move(lines)},
                    {"p_vat_rate", rate},
                    {"p_due_days", 15},
                    {"p_notes", ""}};
    }

    Response freeInvoice(const Json &params, const TestUser &user)
    {
        return rpc(QStringLiteral("create_invoice"), params, user);
    }

    // Leaves out position and total on purpose: the procedure numbers the lines from 1 and
    // calculates each total itself.
    static Json line(const char *description, double qty, double unitPrice)
    {
        return Json{{"description", description}, {"qty", qty}, {"unit_price", unitPrice}};
    }

    // Turns the answer of either invoice procedure into the stored row. Success is a bare JSON
    // string holding the id; an error body is not a string, so the id stays blank and no exception
    // is thrown. When no row matches, the result is a null Json, which callers can test with
    // is_null().
    Json invoice(const Response &created)
    {
        EXPECT_EQ(created.status, 200) << created.body.toStdString();
        const std::string id = created.bodyJson().is_string() ? created.bodyJson().get<std::string>() : "";
        const auto row = selectRow(service().store(), QStringLiteral("invoices"), QStringLiteral("id = ?"),
                                   {QString::fromStdString(id)});
        return row ? *row : Json();
    }

    // Posts to the payments table endpoint rather than to a procedure, so success is 201 and not
    // 200. The company is the fixture's whoever the user is, which lets the role checks differ in
    // nothing but the caller.
    Response pay(const Json &invoiceRow, const char *kind, double amount, const TestUser &user)
    {
        return call("POST", QStringLiteral("/rest/v1/payments"),
                    Json{{"company_id", company.toStdString()},
                         {"invoice_id", invoiceRow["id"]},
                         {"amount", amount},
                         {"method", "cash"},
                         {"kind", kind},
                         {"paid_at", "2026-03-07"}},
                    user.accessToken);
    }

    // Rereads the invoice, since the row returned at creation is a copy that does not follow later
    // payments. The optional is dereferenced unchecked: the id must belong to a row that exists.
    Json invoiceNow(const Json &invoiceRow)
    {
        return *selectRow(service().store(), QStringLiteral("invoices"), QStringLiteral("id = ?"),
                          {QString::fromStdString(invoiceRow["id"].get<std::string>())});
    }

    // The base set-up has to run first, because the customer is inserted into its store under its
    // company. Quotes made by billableQuote() refer to this customer.
    void SetUp() override
    {
        ProceduresTest::SetUp();
        customer = QString::fromStdString(
            insertRow(service().store(), QStringLiteral("customers"),
                      Json{{"company_id", company.toStdString()}, {"name", "Arben Krasniqi"}})["id"]
                .get<std::string>());
    }

    QString customer;
};

TEST_F(InvoiceProceduresTest, AQuoteInvoiceCopiesPositionsServicesAndTheDiscountInTheQuotesLanguage)
{
    struct Case
    {
        const char *language;
        const char *discountLine;
    };
    for (const Case &c : {Case{"en", "Discount 10%"}, Case{"sq", "Zbritje 10%"}, Case{"sr", "Popust 10%"}}) {
        SCOPED_TRACE(c.language);
        // Each language needs its own quote, as a quote with a live invoice cannot be invoiced
        // again.
        const QString quoteId = billableQuote(c.language);
        const Json quote = quoteRow(quoteId);
        const Json row = invoice(fromQuote(quoteId, owner));
        ASSERT_FALSE(row.is_null());
        // 2 × 250.50 + 899.99 + round2(1.5 × 40.01) = 1461.01; 10 % discount 146.10.
        ASSERT_EQ(quote["subtotal"], 1461.01);
        ASSERT_EQ(quote["discount"], 146.1);
        // Lines follow a fixed order: positions by their sort value, then services, then the
        // discount. The discount is a line of quantity 1 with a negative price, so the lines add
        // up to the net subtotal: 501 + 899.99 + 60.02 − 146.10 = 1314.91. Just the lines taken
        // from quote positions carry a "position" key.
        const Json expected = Json::array({
            Json{{"position", "P1"},
                 {"description", "Kitchen window"},
                 {"qty", 2},
                 {"unit_price", 250.5},
                 {"total", 501}},
            Json{{"position", "P2"},
                 {"description", "door 900 × 2100 mm"},
                 {"qty", 1},
                 {"unit_price", 899.99},
                 {"total", 899.99}},
            Json{{"description", "Transport"}, {"qty", 1.5}, {"unit_price", 40.01}, {"total", 60.02}},
            Json{{"description", c.discountLine}, {"qty", 1}, {"unit_price", -146.1}, {"total", -146.1}},
        });
        EXPECT_EQ(row["lines"], expected);
        EXPECT_DOUBLE_EQ(row["subtotal"].get<double>(), 1314.91);
        EXPECT_DOUBLE_EQ(row["vat_rate"].get<double>(), 18);
        EXPECT_DOUBLE_EQ(row["vat"].get<double>(), 236.68); // round(1314.91 × 18) / 100
        // The total is the sum of the two rounded amounts: 1314.91 + 236.68 = 1551.59.
        EXPECT_DOUBLE_EQ(row["total"].get<double>(), 1551.59);
        EXPECT_EQ(row["status"], "open");
        EXPECT_DOUBLE_EQ(row["paid"].get<double>(), 0);
        EXPECT_EQ(row["issue_date"], "2026-03-07");
        // Fifteen days after the issue date of 7 March.
        EXPECT_EQ(row["due_date"], "2026-03-22");
        EXPECT_EQ(row["customer_id"], customer.toStdString());
        EXPECT_EQ(row["quote_id"], quoteId.toStdString());
        // The quote has not been turned into an order here; the next test covers the case where it
        // has.
        EXPECT_TRUE(row["order_id"].is_null());
        EXPECT_EQ(row["created_by"], owner.id.toStdString());
        // Exactly one entry is expected, so a creation logged twice would fail as well as one not
        // logged.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM activity_log WHERE entity = 'invoice' AND "
                                       "entity_id = ? AND action = 'created'"),
                        {QString::fromStdString(row["id"].get<std::string>())}),
                  1);
    }
}

TEST_F(InvoiceProceduresTest, AQuoteInvoiceKeepsTheQuotesOrderAndTakesNoDiscountLineWithoutDiscount)
{
    const QString quoteId = billableQuote("en", 0);
    // The order must exist before the invoice is made, since the invoice picks up the order's id
    // at creation. The conversion also must not stop the quote from being invoiced.
    ASSERT_EQ(rpc(QStringLiteral("quote_to_order"), Json{{"p_quote", quoteId.toStdString()}}, owner).status,
              200);
    // Rate 0 and 0 due days: the total equals the subtotal, and the invoice falls due on the day
    // it is issued.
    const Json row = invoice(fromQuote(quoteId, owner, 0, 0));
    // Two positions and one service. A discount of 0 must add no line, not even one with a total
    // of 0.
    EXPECT_EQ(row["lines"].size(), 3u);
    EXPECT_DOUBLE_EQ(row["subtotal"].get<double>(), 1461.01);
    EXPECT_DOUBLE_EQ(row["vat"].get<double>(), 0);
    EXPECT_DOUBLE_EQ(row["total"].get<double>(), 1461.01);
    EXPECT_EQ(row["due_date"], "2026-03-07");
    const auto order =
        selectRow(service().store(), QStringLiteral("orders"), QStringLiteral("quote_id = ?"), {quoteId});
    ASSERT_TRUE(order.has_value());
    EXPECT_EQ(row["order_id"], (*order)["id"]);
}

TEST_F(InvoiceProceduresTest, LongPositionAndServiceNamesBecomeLinesCutWhereAFreeLineStops)
{
    // Names are free texts, each within its bound, yet sixty of them would pass the bound of the
    // invoice's lines: each line keeps the first 500 characters, as a free line takes them.
    const QString quoteId = newQuote();
    // Appends a string rather than a char, because "ë" takes two bytes in UTF-8 and cannot be
    // repeated with the std::string fill constructor.
    const auto repeated = [](const char *letter, int times) {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += letter;
        return text;
    };
    // 20,000 characters, most of two bytes: sixty lines of them hold over 2 MiB.
    const std::string longName = "Dritare " + repeated("ë", 20'000 - 8 - 1) + "\xf0\x9f\x8f\xa0";
    for (int i = 0; i < 60; ++i)
        addItem(quoteId, Json{{"position", "P" + std::to_string(i + 1)},
                              {"name", longName},
                              {"qty", 1},
                              {"unit_price", 100},
                              {"sort", i}});
    // The first 500 characters of the long name: the 8 leading ones and 492 times "ë", 992 bytes
    // in all. A cut that counted bytes would give a much shorter text.
    const std::string uptoBound = "Dritare " + repeated("ë", 500 - 8);
    // The two-byte "ë" is character 500 but fills bytes 500 and 501. Cutting at 500 bytes would
    // split it and leave invalid UTF-8; cutting at 500 characters keeps it whole and drops "xyz".
    setQuote(quoteId,
             Json{{"services", Json::array({Json{{"kind", "transport"},
                                                 {"name", std::string(499, 't') + "\xc3\xab" + "xyz"},
                                                 {"qty", 1},
                                                 {"price", 40}}})}});
    ASSERT_EQ(rpc(QStringLiteral("recalc_quote"), Json{{"p_quote", quoteId.toStdString()}}, owner).status,
              200);
    setQuote(quoteId, Json{{"status", "sent"}});
    const Json row = invoice(fromQuote(quoteId, owner));
    ASSERT_EQ(row["lines"].size(), 61u) << "no line is left out";
    EXPECT_EQ(row["lines"][0]["description"], uptoBound);
    // The last position comes just before the service, which shows that shortening the
    // descriptions leaves the amounts and the order alone.
    EXPECT_EQ(row["lines"][59]["total"], 100.0);
    EXPECT_EQ(row["lines"][60]["description"], std::string(499, 't') + "\xc3\xab")
        << "cut after a whole character";
    // 60 × 100 for the positions plus 40 for the transport.
    EXPECT_DOUBLE_EQ(row["subtotal"].get<double>(), 6040);
}

TEST_F(InvoiceProceduresTest, NumbersRunPerCompanyAndYear)
{
    const Json params = freeParams(Json::array({line("Montim", 1, 100)}));
    EXPECT_EQ(invoice(freeInvoice(params, owner))["number"], "F-2026-0001");
    EXPECT_EQ(invoice(freeInvoice(params, owner))["number"], "F-2026-0002");

    // A second company starts at 0001 again although two numbers are already used in the first, so
    // the counter cannot be shared between companies.
    const TestUser other = confirmedUser(QStringLiteral("other@b.co"));
    const QString otherCompany = companyOf(other, QStringLiteral("Tjetër"));
    Json elsewhere = params;
    elsewhere["p_company"] = otherCompany.toStdString();
    EXPECT_EQ(invoice(freeInvoice(elsewhere, other))["number"], "F-2026-0001");

    // The year is the service's: 23:30 UTC on 31 December is already 2027 in Tirana.
    m_now = QDateTime(QDate(2026, 12, 31), QTime(23, 30), Qt::UTC);
    // The owner signs in again once the clock has moved, so that the call carries a token issued
    // at the new time and not one from March.
    const TestUser later = fromSession(signIn(owner.email, QStringLiteral("password-123")).bodyJson());
    const Json nextYear = invoice(freeInvoice(params, later));
    // The running number restarts with the year: 0001 follows 0002 of the year before.
    EXPECT_EQ(nextYear["number"], "F-2027-0001");
    EXPECT_EQ(nextYear["issue_date"], "2027-01-01");
}

TEST_F(InvoiceProceduresTest, OnlySentOrAcceptedQuotesWithATotalAreInvoicedAndOnlyOnce)
{
    struct Case
    {
        const char *name;
        Json change;
    };
    // Each change is applied to a quote that could otherwise be invoiced. The zero-total case also
    // sets an accepted status, so that the total alone can be the reason for the refusal.
    const std::vector<Case> refused = {
        {"draft", Json{{"status", "draft"}}},
        {"rejected", Json{{"status", "rejected"}}},
        {"expired", Json{{"status", "expired"}}},
        {"total 0", Json{{"status", "accepted"}, {"total", 0}}},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        const QString quoteId = billableQuote("en");
        setQuote(quoteId, c.change);
        expectError(fromQuote(quoteId, owner), 409, "not_invoiceable");
    }
    // Viewed and converted quotes count as invoiceable too, beside the two statuses in the test's
    // name. Each status gets a fresh quote, or the second pass would end in already_invoiced.
    for (const char *status : {"sent", "viewed", "accepted", "converted"}) {
        SCOPED_TRACE(status);
        const QString quoteId = billableQuote("en");
        setQuote(quoteId, Json{{"status", status}});
        EXPECT_EQ(fromQuote(quoteId, owner).status, 200);
    }

    const QString quoteId = billableQuote("en");
    const Json first = invoice(fromQuote(quoteId, owner));
    expectError(fromQuote(quoteId, owner), 409, "already_invoiced");
    // Cancelling the invoice frees its quote: the next attempt succeeds, and the one after it is
    // refused again because the new invoice now blocks the quote.
    const Response cancelled =
        call("PATCH", QStringLiteral("/rest/v1/invoices"), Json{{"status", "cancelled"}}, owner.accessToken,
             {{QStringLiteral("id"),
               QStringLiteral("eq.") + QString::fromStdString(first["id"].get<std::string>())}});
    ASSERT_EQ(cancelled.status, 204) << cancelled.body.toStdString();
    EXPECT_EQ(fromQuote(quoteId, owner).status, 200);
    expectError(fromQuote(quoteId, owner), 409, "already_invoiced");
    // A well-formed id that belongs to no quote gives 404, as opposed to the 409 for a quote that
    // exists but cannot be invoiced.
    expectError(
        rpc(QStringLiteral("invoice_from_quote"),
            Json{{"p_quote", "6f1c2a9e-4b7d-4c1e-9a2b-999999999999"}, {"p_due_days", 15}, {"p_vat_rate", 18}},
            owner),
        404, "not_found");
}

TEST_F(InvoiceProceduresTest, FreeLinesAreRoundedToTheCentAndTheVatKeepsExactHalves)
{
    struct Case
    {
        const char *name;
        Json lines;
        double rate;
        double subtotal;
        double vat;
        double total;
    };
    // Worked through: 1.5 × 10.005 = 15.0075 gives 15.01; 100.05 × 18 = 1800.9 rounds to 1801, so
    // 18.01. For 5.75 × 18 = 103.5 the half goes up to 104, so 1.04; multiplying by 0.18 first
    // could land just below the half and give 1.03. In the last case a negative quantity is
    // allowed and lowers the net: 1 − 0.25 = 0.75.
    const std::vector<Case> cases = {
        {"1.5 × 10.005", Json::array({line("Montim", 1.5, 10.005)}), 0, 15.01, 0, 15.01},
        {"net 100.05 at 18 %", Json::array({line("Dritare", 1, 100.05)}), 18, 100.05, 18.01, 118.06},
        {"net 5.75 at 18 %", Json::array({line("Silikon", 1, 5.75)}), 18, 5.75, 1.04, 6.79},
        {"lines summed", Json::array({line("A", 2, 0.5), line("B", -1, 0.25)}), 20, 0.75, 0.15, 0.9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Json row = invoice(freeInvoice(freeParams(c.lines, c.rate), owner));
        EXPECT_DOUBLE_EQ(row["subtotal"].get<double>(), c.subtotal);
        EXPECT_DOUBLE_EQ(row["vat"].get<double>(), c.vat);
        EXPECT_DOUBLE_EQ(row["total"].get<double>(), c.total);
    }

    // The padding around description and notes must be trimmed before storing. The unit price
    // keeps its three decimals, and just the line total is rounded to the cent.
    Json params = freeParams(Json::array({line("  Montim  ", 1.5, 10.005), line("Transport", 1, 30)}));
    params["p_customer"] = customer.toStdString();
    params["p_notes"] = "  Paguhet me bankë.  ";
    params["p_due_days"] = 30;
    const Json row = invoice(freeInvoice(params, owner));
    EXPECT_EQ(row["lines"], Json::array({Json{{"position", 1},
                                              {"description", "Montim"},
                                              {"qty", 1.5},
                                              {"unit_price", 10.005},
                                              {"total", 15.01}},
                                         Json{{"position", 2},
                                              {"description", "Transport"},
                                              {"qty", 1},
                                              {"unit_price", 30},
                                              {"total", 30}}}));
    EXPECT_EQ(row["notes"], "Paguhet me bankë.");
    EXPECT_EQ(row["customer_id"], customer.toStdString());
    // Thirty days from 7 March, across the end of the month.
    EXPECT_EQ(row["due_date"], "2026-04-06");
    EXPECT_TRUE(row["quote_id"].is_null());
    // Blank notes are stored as null, not as an empty text.
    EXPECT_TRUE(invoice(freeInvoice(freeParams(Json::array({line("x", 1, 1)})), owner))["notes"].is_null());
}

TEST_F(InvoiceProceduresTest, FreeInvoicesRefuseBadLinesAndParameters)
{
    // One line more than the 200 that a free invoice may have.
    Json many = Json::array();
    for (int i = 0; i < 201; ++i)
        many.push_back(line("Line", 1, 1));
    // Replaces one key in an otherwise valid parameter set, built anew on each call so that the
    // cases do not affect each other.
    const auto with = [&](const char *key, Json value) {
        Json params = freeParams(Json::array({line("Montim", 1, 10)}));
        params[key] = std::move(value);
        return params;
    };
    struct Case
    {
        const char *name;
        Json params;
        const char *code;
    };
    // Two families of codes are told apart. A value of the right type but outside its range gives
    // bad_parameters, while a missing value or one of the wrong type gives 22P02, the SQLSTATE for
    // a value that cannot be read as its type. There are exceptions: an overlong description gives
    // 22001, and p_lines that is no list gives bad_parameters.
    const std::vector<Case> cases = {
        {"no line", freeParams(Json::array()), "bad_parameters"},
        {"201 lines", freeParams(many), "bad_parameters"},
        {"lines not a list", with("p_lines", "Montim"), "bad_parameters"},
        {"blank description", freeParams(Json::array({line("Montim", 1, 1), line("   ", 1, 1)})),
         "bad_parameters"},
        {"description of 501 characters",
         freeParams(Json::array({line(std::string(501, 'a').c_str(), 1, 1)})), "22001"},
        {"quantity as text",
         freeParams(Json::array({Json{{"description", "A"}, {"qty", "1"}, {"unit_price", 1}}})), "22P02"},
        {"price missing", freeParams(Json::array({Json{{"description", "A"}, {"qty", 1}}})), "22P02"},
        {"price beyond any amount", freeParams(Json::array({line("A", 1, 2e9)})), "bad_parameters"},
        {"due days 366", with("p_due_days", 366), "bad_parameters"},
        {"due days negative", with("p_due_days", -1), "bad_parameters"},
        {"due days not whole", with("p_due_days", 1.5), "22P02"},
        {"due days as text", with("p_due_days", "30"), "22P02"},
        {"due days as a list", with("p_due_days", Json::array({30})), "22P02"},
        {"due days null", with("p_due_days", nullptr), "22P02"},
        {"VAT above 100", with("p_vat_rate", 101), "bad_parameters"},
        {"VAT negative", with("p_vat_rate", -1), "bad_parameters"},
        {"notes not text", with("p_notes", 5), "22P02"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectError(freeInvoice(c.params, owner), 400, c.code);
    }
    // JSON has no infinity: a number too large for a double is read as one and refused.
    const std::string body = freeParams(Json::array({line("A", 1, 7)})).dump();
    Request request;
    request.method = "POST";
    request.path = QStringLiteral("/rest/v1/rpc/create_invoice");
    request.body = QByteArray::fromStdString(body).replace("\"unit_price\":7", "\"unit_price\":1e999");
    request.headers.insert("authorization", "Bearer " + owner.accessToken.toUtf8());
    EXPECT_EQ(service().handle(request).status, 400);
    // None of the refused calls may have left an invoice behind, whatever error it returned.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM invoices")), 0);
}

TEST_F(InvoiceProceduresTest, DueDaysTakeAWholeNumberWrittenWithAFractionOfZero)
{
    // A whole number is an integer whichever way JSON writes it, as integer columns take it.
    Json params = freeParams(Json::array({line("Montim", 1, 10)}));
    params["p_due_days"] = 30.0;
    EXPECT_EQ(invoice(freeInvoice(params, owner))["due_date"], "2026-04-06");
    // The quote procedure must read due days in the same way as the free one: 0.0 is taken as 0,
    // while the text "30" is refused below although it spells a whole number.
    const Response fromQuoteCall = rpc(
        QStringLiteral("invoice_from_quote"),
        Json{{"p_quote", billableQuote("en").toStdString()}, {"p_due_days", 0.0}, {"p_vat_rate", 18}}, owner);
    EXPECT_EQ(invoice(fromQuoteCall)["due_date"], "2026-03-07");
    const Response asText =
        rpc(QStringLiteral("invoice_from_quote"),
            Json{{"p_quote", billableQuote("en").toStdString()}, {"p_due_days", "30"}, {"p_vat_rate", 18}},
            owner);
    expectError(asText, 400, "22P02", "p_due_days");
}

TEST_F(InvoiceProceduresTest, InvoicesAreIssuedOnlyInTheCallersOwnCompanyByBillingRoles)
{
    const TestUser other = confirmedUser(QStringLiteral("other@b.co"));
    const QString otherCompany = companyOf(other, QStringLiteral("Tjetër"));
    // A customer that exists, but in the other company. The reference must fail as a foreign key
    // violation (23503), just as if the customer were missing, instead of linking the two
    // companies.
    const QString foreignCustomer = QString::fromStdString(
        insertRow(service().store(), QStringLiteral("customers"),
                  Json{{"company_id", otherCompany.toStdString()}, {"name", "Foreign"}})["id"]
            .get<std::string>());
    Json foreign = freeParams(Json::array({line("Montim", 1, 10)}));
    foreign["p_customer"] = foreignCustomer.toStdString();
    expectError(freeInvoice(foreign, owner), 409, "23503");
    Json otherCompanyParams = freeParams(Json::array({line("Montim", 1, 10)}));
    otherCompanyParams["p_company"] = otherCompany.toStdString();
    // Here the caller names a company that is not theirs, so the refusal is one of permission,
    // 42501, and not one of a missing row.
    expectError(freeInvoice(otherCompanyParams, owner), 403, "42501");
    const QString quoteId = billableQuote("en");
    // Another company's quote is as absent as a missing one.
    expectError(fromQuote(quoteId, other), 404, "not_found");
    expectError(fromQuote(QStringLiteral("6f1c2a9e-4b7d-4c1e-9a2b-999999999999"), other), 404, "not_found");

    const Json params = freeParams(Json::array({line("Montim", 1, 10)}));
    // The role names double as mail addresses, which is why the seller further down needs an
    // address of its own.
    for (const char *role : {"sales", "accountant", "admin"}) {
        SCOPED_TRACE(role);
        const TestUser member = memberWith(QStringLiteral("%1@b.co").arg(QLatin1String(role)), role);
        EXPECT_EQ(freeInvoice(params, member).status, 200);
    }
    const TestUser sales = memberWith(QStringLiteral("seller@b.co"), "sales");
    // This is the quote the other company was refused above; that it can still be invoiced shows
    // the refused attempt left no invoice on it.
    EXPECT_EQ(fromQuote(quoteId, sales).status, 200);
    for (const char *role : {"production", "field", "partner"}) {
        SCOPED_TRACE(role);
        const TestUser member = memberWith(QStringLiteral("%1@b.co").arg(QLatin1String(role)), role);
        expectError(freeInvoice(params, member), 403, "42501");
        // A fresh quote is needed: the earlier one is already invoiced, and a 409 for that could
        // hide a missing role check.
        expectError(fromQuote(billableQuote("en"), member), 403, "42501");
    }
    // Has the sales role that was accepted above, but is created with false as the last argument;
    // the role alone must not be enough.
    const TestUser gone = memberWith(QStringLiteral("gone@b.co"), "sales", false);
    expectError(freeInvoice(params, gone), 403, "42501");
    // Without a token the call fails as not authenticated, 401, before any question of role
    // arises.
    expectError(call("POST", QStringLiteral("/rest/v1/rpc/create_invoice"), params), 401,
                "not_authenticated");
    // Invoices are the service's: no client inserts one.
    const Response inserted =
        call("POST", QStringLiteral("/rest/v1/invoices"),
             Json{{"company_id", company.toStdString()}, {"number", "F-1"}}, owner.accessToken);
    EXPECT_EQ(inserted.status, 403) << inserted.body.toStdString();
}

TEST_F(InvoiceProceduresTest, PaymentsSetThePaidSumAndTheStatus)
{
    // With a VAT rate of 0 the total is exactly 100, so the steps below can be compared with it
    // directly.
    const Json row = invoice(freeInvoice(freeParams(Json::array({line("Montim", 1, 100)}), 0), owner));
    struct Step
    {
        const char *kind;
        double amount;
        double paid;
        const char *status;
    };
    // The steps build on each other, as all of them go to one invoice. Status follows the paid sum
    // with half a cent of leeway: 99.996 already counts as paid, 0.004 counts as open again.
    // Deposits and payments add, refunds subtract: 99.996 − 10 = 89.996, then − 89.992 = 0.004.
    const std::vector<Step> steps = {
        {"deposit", 30, 30, "partial"},      {"payment", 20, 50, "partial"},
        {"payment", 49.996, 99.996, "paid"}, {"refund", 10, 89.996, "partial"},
        {"refund", 89.992, 0.004, "open"},   {"payment", 100, 100.004, "paid"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.kind) + " " + std::to_string(s.amount));
        const Response paid = pay(row, s.kind, s.amount, owner);
        ASSERT_EQ(paid.status, 201) << paid.body.toStdString();
        const Json now = invoiceNow(row);
        // The tolerance accepts a sum kept exactly as well as one rounded to the cent: for 99.996,
        // a stored 100.00 is 0.004 away.
        EXPECT_NEAR(now["paid"].get<double>(), s.paid, 0.006);
        EXPECT_EQ(now["status"], s.status);
    }
    const TestUser production = memberWith(QStringLiteral("production@b.co"), "production");
    EXPECT_EQ(pay(row, "payment", 1, production).status, 403);
    const TestUser sales = memberWith(QStringLiteral("sales@b.co"), "sales");
    // The invoice is already fully paid at this point, and a further payment is still accepted.
    EXPECT_EQ(pay(row, "payment", 1, sales).status, 201);

    // A cancelled invoice takes no payment and keeps its status.
    ASSERT_EQ(call("PATCH", QStringLiteral("/rest/v1/invoices"), Json{{"status", "cancelled"}},
                   owner.accessToken,
                   {{QStringLiteral("id"),
                     QStringLiteral("eq.") + QString::fromStdString(row["id"].get<std::string>())}})
                  .status,
              204);
    expectError(pay(row, "payment", 5, owner), 409, "invoice_cancelled");
    // The payments made so far would give "paid"; the cancellation must win over that.
    EXPECT_EQ(invoiceNow(row)["status"], "cancelled");
}

// Takes its database setting from Settings::forTests on the fixture's directory, so that a second
// Store or Service opened in the tests below works on the same data as the fixture's own.
class SharedInvoiceTest : public InvoiceProceduresTest
{
protected:
    void adjust(Settings &settings) override { settings.db = Settings::forTests(m_dir.path()).db; }
};

TEST_F(SharedInvoiceTest, TwoPaymentsAtOnceBothCount)
{
    const Json row = invoice(freeInvoice(freeParams(Json::array({line("Montim", 1, 100)}), 0), owner));
    const QString invoiceId = QString::fromStdString(row["id"].get<std::string>());
    // Another connection holds the invoice row while both payments start, so both reach it together:
    // each must then wait for the row and count the other's amount. The hold lets the payments'
    // inserts through (their reference check shares the row), so that only the invoice's own lock
    // keeps them apart.
    const std::unique_ptr<Store> holder = Store::open(m_settings.db);
    std::vector<std::unique_ptr<QThread>> threads;
    // The row stays locked until this function returns and the transaction ends. Threads may be
    // started inside it but must not be joined here: they wait for the lock, and the join would
    // wait for them, so neither would finish.
    holder->transaction([&] {
        // The statement is PostgreSQL syntax, hence the check. A plain FOR UPDATE would also block
        // the key share lock taken by the payments' foreign key check, and they would stop at the
        // insert instead of at the invoice.
        if (holder->dialect().kind() == SqlDialect::Kind::Postgres)
            holder->exec(QStringLiteral("SELECT 1 FROM invoices WHERE id = ? FOR NO KEY UPDATE"),
                         {invoiceId});
        for (const char *kind : {"deposit", "payment"}) {
            // The kind is captured by value because the loop variable changes while the thread
            // runs. The rest is captured by reference, so the threads have to finish before this
            // test returns.
            threads.emplace_back(QThread::create([&, kind] {
                // Each thread opens its own service, so the two payments run in separate
                // transactions that can really meet at the row.
                const std::unique_ptr<Service> own = openService(nullptr);
                const Response answer = callOn(*own, "POST", QStringLiteral("/rest/v1/payments"),
                                               Json{{"company_id", company.toStdString()},
                                                    {"invoice_id", invoiceId.toStdString()},
                                                    {"amount", 20},
                                                    {"method", "bank"},
                                                    {"kind", kind}},
                                               owner.accessToken);
                EXPECT_EQ(answer.status, 201) << answer.body.toStdString();
            }));
            threads.back()->start();
        }
        // Holds the lock until both payments are waiting. Letting go sooner could allow one to
        // finish before the other starts, and the test would pass without any contention.
        waitForLockWaiters(*holder, 2);
    });
    // Joining comes after the lock is released and before the QThread objects are destroyed, as Qt
    // does not allow a running thread to be deleted.
    for (const auto &thread : threads)
        thread->wait();
    const Json now = invoiceNow(row);
    // 20 + 20. If both had summed the payments before seeing each other's, the later write would
    // leave 20.
    EXPECT_DOUBLE_EQ(now["paid"].get<double>(), 40);
    EXPECT_EQ(now["status"], "partial");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM payments WHERE invoice_id = ?"), {invoiceId}), 2);
}

TEST_F(SharedInvoiceTest, APaymentWaitingForACancellationIsRefused)
{
    const Json row = invoice(freeInvoice(freeParams(Json::array({line("Montim", 1, 100)}), 0), owner));
    const QString invoiceId = QString::fromStdString(row["id"].get<std::string>());
    const std::unique_ptr<Store> holder = Store::open(m_settings.db);
    std::unique_ptr<QThread> thread;
    int status = 0;
    holder->transaction([&] {
        // The update locks the row and stays uncommitted, so the payment meets an invoice whose
        // cancellation is under way but not yet visible to it.
        holder->exec(QStringLiteral("UPDATE invoices SET status = 'cancelled' WHERE id = ?"), {invoiceId});
        thread.reset(QThread::create([&] {
            const std::unique_ptr<Service> own = openService(nullptr);
            status = callOn(*own, "POST", QStringLiteral("/rest/v1/payments"),
                            Json{{"company_id", company.toStdString()},
                                 {"invoice_id", invoiceId.toStdString()},
                                 {"amount", 20},
                                 {"method", "bank"},
                                 {"kind", "payment"}},
                            owner.accessToken)
                         .status;
        }));
        thread->start();
        // Only when the payment is waiting may the cancellation commit. The payment must then
        // judge the status as it is after the wait, not the open one it could have read before.
        waitForLockWaiters(*holder, 1);
    });
    thread->wait();
    // The status is read after wait() has returned, when the thread is done writing it.
    EXPECT_EQ(status, 409);
    // The refusal must also undo the payment row itself, so that neither the payments table nor
    // the paid sum keeps a trace of it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM payments WHERE invoice_id = ?"), {invoiceId}), 0);
    EXPECT_EQ(invoiceNow(row)["status"], "cancelled");
    EXPECT_DOUBLE_EQ(invoiceNow(row)["paid"].get<double>(), 0);
}

} // namespace
