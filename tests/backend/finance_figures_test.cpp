/*
 * These tests seed a company's invoices, payments, expenses, quotes, orders and stock moves, then
 * call the finance procedures and compare the replies with figures worked out by hand. The
 * fixture's helpers put rows straight into the store, while the figures are asked for through the
 * service as a given user, so roles and parameter checks are covered too. A clock moved on before
 * each invoice and order gives the newest-first lists a definite order. One test works on its own
 * store, to check a migration step and the query plan it allows. The generated-rows test recounts
 * the figures in plain loops and uses those as the expectation.
 */
#include "backend/json_text.h"
#include "backend/open_invoice.h"
#include "backend/rows.h"
#include "engine/invoice_money.h"
#include "engine/rounding.h"
#include "migration_steps.h"
#include "procedures_fixture.h"
#include "query_plan.h"

#include <QDate>
#include <QHash>
#include <cmath>
#include <random>
#include <tuple>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

std::string s(const QString &value)
{
    return value.toStdString();
}

QString idOf(const Json &row)
{
    return QString::fromStdString(row["id"].get<std::string>());
}

double money(const Json &row, const char *key)
{
    // A missing, null or non-numeric field counts as 0, so the recount can add up rows without
    // checking each one first.
    const auto it = row.find(key);
    return it != row.end() && it->is_number() ? it->get<double>() : 0.0;
}

/** The four periods of the summary on the fixture's day, Saturday 7 March 2026. */
struct Range
{
    const char *name;
    const char *from;
    const char *to;
};
// The end day is outside the range: a payment of 2026-04-01 is not in "this month", and one of
// 2026-03-31 is. Tests refer to these entries by index, so their order matters.
constexpr Range kRanges[] = {{"this month", "2026-03-01", "2026-04-01"},
                             {"last month", "2026-02-01", "2026-03-01"},
                             {"this year", "2026-01-01", "2027-01-01"},
                             {"all time", "2000-01-01", "2100-01-01"}};
constexpr const char *kToday = "2026-03-07";

class FinanceFiguresTest : public ProceduresTest
{
protected:
    // Gives back the raw response, so that a test can also look at a refusal or at the body's
    // exact text. The day is passed apart from the range because the overdue list and the chart's
    // months depend on it and not on the range.
    Response summary(const Range &range, const TestUser &user, const char *today = kToday)
    {
        return rpc(
            QStringLiteral("finance_summary"),
            Json{{"p_company", s(company)}, {"p_from", range.from}, {"p_to", range.to}, {"p_today", today}},
            user);
    }

    // For calls that must succeed. The check is an EXPECT because googletest's ASSERT macros can
    // only be used in functions returning void; a failed call is reported here with its body.
    Json summaryOf(const Range &range, const TestUser &user)
    {
        const Response answer = summary(range, user);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.bodyJson();
    }

    Json profits(const TestUser &user)
    {
        const Response answer = rpc(QStringLiteral("job_profits"), Json{{"p_company", s(company)}}, user);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.bodyJson();
    }

    /** An invoice row as the service keeps it; each one created a second after the one before. */
    QString invoice(double total, double paid, const char *issued, const char *due,
                    const char *status = "open", const QString &customerId = {})
    {
        // Lists are compared newest created first, so two invoices of one test must not share a
        // creation time.
        advance(1);
        // The counter starts at 0 for each test, since googletest builds a new fixture object
        // every time. The sixth invoice of a test is therefore "F-6", with cancelled ones counted
        // too, and expectations may spell the number out.
        Json row{{"company_id", s(company)}, {"number", "F-" + std::to_string(++m_invoices)},
                 {"status", status},         {"issue_date", issued},
                 {"total", total},           {"paid", paid}};
        // A null pointer stands for an invoice without a due day. It has to be turned into a JSON
        // null here, because a JSON string cannot be built from a null char pointer.
        row["due_date"] = due ? Json(due) : Json(nullptr);
        if (!customerId.isEmpty())
            row["customer_id"] = s(customerId);
        return idOf(insertRow(service().store(), QStringLiteral("invoices"), row));
    }

    // Only builds the row, so that bulk tests can collect many and insert them in one go; pay()
    // inserts a single one. The amount is stored as given, and a refund is told apart by its kind,
    // not by its sign.
    Json payment(const QString &invoiceId, const char *kind, double amount, const QString &paidAt)
    {
        return Json{{"company_id", s(company)},
                    {"invoice_id", s(invoiceId)},
                    {"amount", amount},
                    {"method", "cash"},
                    {"kind", kind},
                    {"paid_at", s(paidAt)}};
    }

    void pay(const QString &invoiceId, const char *kind, double amount, const char *paidAt)
    {
        insertRow(service().store(), QStringLiteral("payments"), payment(invoiceId, kind, amount, paidAt));
    }

    // Builds the row without inserting it, as payment() does. The order is written as an explicit
    // null when there is none, so all expense rows carry the same keys.
    Json expense(double amount, const QString &spentAt, const QString &orderId = {})
    {
        Json row{{"company_id", s(company)},
                 {"category", "materials"},
                 {"amount", amount},
                 {"spent_at", s(spentAt)}};
        row["order_id"] = orderId.isEmpty() ? Json(nullptr) : Json(s(orderId));
        return row;
    }

    void spend(double amount, const char *spentAt, const QString &orderId = {})
    {
        insertRow(service().store(), QStringLiteral("expenses"), expense(amount, spentAt, orderId));
    }

    QString customer(const char *name)
    {
        return idOf(insertRow(service().store(), QStringLiteral("customers"),
                              Json{{"company_id", s(company)}, {"name", name}}));
    }

    /** A quote sold for `subtotal` − `discount`. */
    QString soldQuote(double subtotal, double discount)
    {
        // The sale price of a job is the subtotal less the discount: 1200 and 200 make a job sold
        // for 1000.
        const QString id = newQuote();
        setQuote(id, Json{{"subtotal", subtotal}, {"discount", discount}});
        return id;
    }

    /** An order of the quote (none when empty), a second newer than the one before. */
    QString order(const QString &quoteId, const char *status = "new", const QString &customerId = {})
    {
        // The job list is compared newest first, so orders need distinct creation times as
        // invoices do.
        advance(1);
        Json row{
            {"company_id", s(company)}, {"number", "P-" + std::to_string(++m_orders)}, {"status", status}};
        // An order with a null quote is a case of its own: it has no sale to compare costs with
        // and must not appear among the job profits.
        row["quote_id"] = quoteId.isEmpty() ? Json(nullptr) : Json(s(quoteId));
        row["customer_id"] = customerId.isEmpty() ? Json(nullptr) : Json(s(customerId));
        return idOf(insertRow(service().store(), QStringLiteral("orders"), row));
    }

    /** A position of `qty` with its cost row of `unitCost` (none when negative). */
    Json position(const QString &quoteId, int qty, int sort)
    {
        return Json{{"company_id", s(company)},
                    {"quote_id", s(quoteId)},
                    {"kind", "window"},
                    {"design", Json::object()},
                    {"position", "P" + std::to_string(sort)},
                    {"qty", qty},
                    {"sort", sort}};
    }

    // The position goes in first because its cost row refers to the id the store gave it. A unit
    // cost of 0 still writes a cost row; only a negative one leaves the position without any.
    void costedPosition(const QString &quoteId, int qty, double unitCost, int sort = 0)
    {
        const Json item =
            insertRow(service().store(), QStringLiteral("quote_items"), position(quoteId, qty, sort));
        if (unitCost >= 0)
            insertRow(service().store(), QStringLiteral("quote_item_costs"),
                      Json{{"company_id", s(company)}, {"item_id", item["id"]}, {"unit_cost", unitCost}});
    }

    Json articleRow(const QString &code)
    {
        return Json{{"company_id", s(company)},
                    {"code", s(code)},
                    {"name", s(code)},
                    {"kind", "profile"},
                    {"unit", "m"}};
    }

    /** An article with its purchase price (no cost row when negative). */
    QString article(double costPrice)
    {
        const QString id = idOf(insertRow(service().store(), QStringLiteral("articles"),
                                          articleRow(QStringLiteral("A-%1").arg(++m_articles))));
        // A price of 0 would still write a row; the negative value is how a test asks for an
        // article whose purchase price is unknown.
        if (costPrice >= 0)
            insertRow(service().store(), QStringLiteral("article_costs"),
                      Json{{"company_id", s(company)}, {"article_id", s(id)}, {"cost_price", costPrice}});
        return id;
    }

    // The quantity is stored with the sign given. Callers pass a negative one for stock that
    // leaves, and the material cost is expected from its absolute value: −4 at 2.5 each costs 10.
    Json consumption(const QString &orderId, const QString &articleId, double qty)
    {
        return Json{{"company_id", s(company)},
                    {"article_id", s(articleId)},
                    {"kind", "consume"},
                    {"qty", qty},
                    {"order_id", s(orderId)}};
    }

    void consume(const QString &orderId, const QString &articleId, double qty)
    {
        insertRow(service().store(), QStringLiteral("stock_moves"), consumption(orderId, articleId, qty));
    }

    // The pointer leads into the array passed in, so that array must be a named variable that
    // outlives it, not a temporary. Null means the order is not among the jobs.
    static const Json *jobOf(const Json &jobs, const QString &orderId)
    {
        for (const Json &job : jobs)
            if (job["order_id"] == s(orderId))
                return &job;
        return nullptr;
    }

    // These number the rows within a single test, which keeps invoice and order numbers and
    // article codes distinct.
    int m_invoices = 0;
    int m_orders = 0;
    int m_articles = 0;
};

TEST_F(FinanceFiguresTest, PaymentsCountInTheirPeriodAndMonthWithRefundsTakenOff)
{
    const QString paid = invoice(1000, 0, "2026-01-10", nullptr);
    pay(paid, "payment", 100, "2026-03-31");   // the last day of this month
    pay(paid, "deposit", 70, "2026-04-01");    // the first day of the next
    pay(paid, "refund", 50, "2026-03-10");     // stored positive, taken off
    pay(paid, "payment", 30.25, "2026-02-28"); // last month
    pay(paid, "payment", 12, "2025-09-30");    // before the chart's six months

    struct Case
    {
        Range range;
        double collected;
    };
    // This month is 100 − 50 = 50, because the 70 falls on the excluded end day. The year adds
    // that 70 and February's 30.25 to make 150.25, and all time adds the 12 of 2025 to make
    // 162.25.
    const Case cases[] = {{kRanges[0], 50}, {kRanges[1], 30.25}, {kRanges[2], 150.25}, {kRanges[3], 162.25}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.range.name);
        const Json figures = summaryOf(c.range, owner);
        EXPECT_DOUBLE_EQ(figures["collected"].get<double>(), c.collected);
        // The chart is the same whatever the period: the month of the caller's day and the five before.
        const Json expected = Json::array(
            {Json{{"month", "2025-10"}, {"collected", 0}}, Json{{"month", "2025-11"}, {"collected", 0}},
             Json{{"month", "2025-12"}, {"collected", 0}}, Json{{"month", "2026-01"}, {"collected", 0}},
             Json{{"month", "2026-02"}, {"collected", 30.25}},
             Json{{"month", "2026-03"}, {"collected", 50}}});
        // The April deposit and the September payment are in none of the six months, though wider
        // ranges count them. The whole numbers written here still match the reply's reals, as JSON
        // values of both kinds compare by value.
        EXPECT_EQ(figures["months"], expected);
    }

    // The caller's own day decides the chart's months, across a year's end.
    const Json january = summary(kRanges[0], owner, "2026-01-15").bodyJson();
    EXPECT_EQ(january["months"].front()["month"], "2025-08");
    EXPECT_EQ(january["months"].back()["month"], "2026-01");
}

TEST_F(FinanceFiguresTest, OpenOutstandingAndOverdueFollowTheInvoiceRulesInEveryRange)
{
    const QString ana = customer("Ana Berisha");
    // Only 0.004 is left to pay, which is less than a cent, so the invoice counts as paid although
    // its two amounts differ. The next one, a full cent short, is open.
    invoice(100, 99.996, "2026-03-02", "2026-03-01"); // settled within the tolerance
    const QString cent = invoice(100, 99.99, "2026-03-02", "2026-03-06", "partial", ana); // due yesterday
    invoice(500, 0, "2026-03-02", "2026-01-01", "cancelled");                             // never counted
    const QString dueToday = invoice(200, 50, "2026-03-03", kToday);  // due today: not yet overdue
    invoice(80, 0, "2026-02-10", nullptr);                            // no due day: never overdue
    // Issued and due before the others but created last, so its place at the head of the list
    // shows that creation time sets the order, not the issue or due day.
    const QString older = invoice(40, 0, "2025-12-01", "2026-01-01"); // overdue, and the newest

    for (const Range &range : kRanges) {
        SCOPED_TRACE(range.name);
        const Json figures = summaryOf(range, owner);
        // The four open invoices owe 0.01, 200 − 50 = 150, 80 and 40. The same sum is expected for
        // all ranges, since what is owed does not depend on the period looked at.
        EXPECT_DOUBLE_EQ(figures["outstanding"].get<double>(), 0.01 + 150 + 80 + 40);
        EXPECT_EQ(figures["open_count"], 4);
        // Stops the test before the list is indexed, as a shorter list would make the next lines
        // read past its end.
        ASSERT_EQ(figures["overdue"].size(), 2u) << figures.dump();
        // Newest created first.
        EXPECT_EQ(figures["overdue"][0], (Json{{"id", s(older)},
                                               {"number", "F-6"},
                                               {"customer_name", nullptr},
                                               {"due_date", "2026-01-01"},
                                               {"owed", 40}}));
        EXPECT_EQ(figures["overdue"][1], (Json{{"id", s(cent)},
                                               {"number", "F-2"},
                                               {"customer_name", "Ana Berisha"},
                                               {"due_date", "2026-03-06"},
                                               {"owed", 0.01}}));
    }
    // Invoiced goes by issue day and full total, whatever has been paid: 100 + 100 + 200 in March,
    // with the cancelled 500 left out. February has the 80, and all time adds December's 40 to
    // reach 520.
    EXPECT_DOUBLE_EQ(summaryOf(kRanges[0], owner)["invoiced"].get<double>(), 400);
    EXPECT_DOUBLE_EQ(summaryOf(kRanges[1], owner)["invoiced"].get<double>(), 80);
    EXPECT_DOUBLE_EQ(summaryOf(kRanges[3], owner)["invoiced"].get<double>(), 520);

    // Paid off, the rest leave one open invoice.
    for (const QString &id : {cent, dueToday, older})
        updateRows(service().store(), QStringLiteral("invoices"), Json{{"paid", 200}},
                   QStringLiteral("id = ?"), {id});
    // A paid amount of 200 overpays the invoices of 100 and 40. The surplus must not be set
    // against other debts: the invoice of 80 is still owed in full.
    const Json one = summaryOf(kRanges[0], owner);
    EXPECT_EQ(one["open_count"], 1);
    EXPECT_DOUBLE_EQ(one["outstanding"].get<double>(), 80);
    EXPECT_TRUE(one["overdue"].empty());

    // Amounts that no sum of doubles adds back to zero, all paid off: nothing is outstanding, not a
    // residue below the cent nor a zero with a sign.
    for (double total : {0.1, 0.2, 0.7, 1e-3, 33.33})
        invoice(total, 0, "2026-03-02", "2026-03-01");
    // Copies the value inside the database, so paid is exactly equal to total on each row,
    // including the invoice of 80 that was still open.
    service().store().exec(QStringLiteral("UPDATE invoices SET paid = total"));
    const Json none = summaryOf(kRanges[0], owner);
    EXPECT_EQ(none["open_count"], 0);
    // The text is compared because −0.0 and 0.0 are equal as numbers; only the written form shows
    // the sign.
    EXPECT_EQ(none["outstanding"].dump(), "0.0");
}

TEST_F(FinanceFiguresTest, MoneyWrittenAndTakenBackLeavesNoSignedZero)
{
    // Kept sums add each row and take it off again in another order than they were added: a month
    // whose payments and expenses were all deleted may keep a residue below the cent, which must read
    // as nothing, not as a zero with a sign.
    const QString billed = invoice(100, 0, "2026-03-02", nullptr);
    // The order matters: in doubles 0.7 + 0.1 − 0.7 − 0.1 leaves about −2.8e-17, and rounding that
    // to cents gives a zero with a minus sign. Taking the amounts off in reverse order could hide
    // this.
    for (double amount : {0.7, 0.1})
        pay(billed, "payment", amount, "2026-03-03");
    for (double amount : {0.7, 0.1})
        spend(amount, "2026-03-04");
    // The rows go one statement at a time, the first added being the first removed. The comparison
    // on the amount finds its row because the very same double was stored.
    for (const char *table : {"payments", "expenses"})
        for (double amount : {0.7, 0.1})
            service().store().exec(
                QStringLiteral("DELETE FROM %1 WHERE amount = ?").arg(QLatin1String(table)), {amount});
    for (const Range &range : kRanges) {
        SCOPED_TRACE(range.name);
        const Json figures = summaryOf(range, owner);
        EXPECT_EQ(figures["collected"].dump(), "0.0");
        EXPECT_EQ(figures["expenses"].dump(), "0.0");
        // The chart's month is checked besides the period's total, as both must come back to a
        // plain zero.
        EXPECT_EQ(figures["months"].back().dump(), R"({"month":"2026-03","collected":0.0})");
    }
}

TEST_F(FinanceFiguresTest, ExpensesGoToCostRolesOnly)
{
    spend(120.5, "2026-03-05");
    // An expense keeps its sign, so this takes 20 off: March comes to 120.5 − 20 = 100.5.
    spend(-20, "2026-03-06"); // a correction, any sign
    spend(999, "2026-02-27"); // last month
    const TestUser accountant = memberWith(QStringLiteral("acc@b.co"), "accountant");
    const TestUser admin = memberWith(QStringLiteral("admin@b.co"), "admin");
    const TestUser sales = memberWith(QStringLiteral("sales@b.co"), "sales");

    for (const TestUser *user : std::initializer_list<const TestUser *>{&owner, &admin, &accountant}) {
        SCOPED_TRACE(user->email.toStdString());
        EXPECT_DOUBLE_EQ(summaryOf(kRanges[0], *user)["expenses"].get<double>(), 100.5);
        EXPECT_EQ(rpc(QStringLiteral("job_profits"), Json{{"p_company", s(company)}}, *user).status, 200);
    }
    const Json forSales = summaryOf(kRanges[0], sales);
    // The field must be absent rather than zero or null, so that a sales user cannot mistake a
    // withheld figure for a company without expenses.
    EXPECT_FALSE(forSales.contains("expenses")) << forSales.dump();
    EXPECT_TRUE(forSales.contains("collected"));
    expectError(rpc(QStringLiteral("job_profits"), Json{{"p_company", s(company)}}, sales), 403, "42501");

    // Production, field and members of another company are refused both.
    const TestUser production = memberWith(QStringLiteral("prod@b.co"), "production");
    const TestUser stranger = confirmedUser(QStringLiteral("other@c.co"));
    // The stranger gets a company of their own, so the refusal is about the company asked for and
    // not about belonging to none.
    companyOf(stranger, QStringLiteral("Tjetër"));
    for (const TestUser *user : std::initializer_list<const TestUser *>{&production, &stranger}) {
        SCOPED_TRACE(user->email.toStdString());
        expectError(summary(kRanges[0], *user), 403, "42501");
        expectError(rpc(QStringLiteral("job_profits"), Json{{"p_company", s(company)}}, *user), 403, "42501");
    }
}

TEST_F(FinanceFiguresTest, DatesMustBeCalendarDays)
{
    // Covers a month without its leading zero, a timestamp, a day that does not exist, an empty
    // text, a number, a null and a day-first date.
    const Json bad[] = {"2026-3-01", "2026-03-01T00:00:00Z", "2026-02-30", "", 20260301, nullptr,
                        "01.03.2026"};
    for (const Json &value : bad) {
        SCOPED_TRACE(value.dump());
        for (const char *param : {"p_from", "p_to", "p_today"}) {
            // Built anew for each call, so exactly one of the three dates is wrong at a time.
            // Seven values in three places make 21 refusals.
            Json params{{"p_company", s(company)},
                        {"p_from", "2026-03-01"},
                        {"p_to", "2026-04-01"},
                        {"p_today", kToday}};
            params[param] = value;
            expectError(rpc(QStringLiteral("finance_summary"), params, owner), 400, "22P02");
        }
    }
}

TEST_F(FinanceFiguresTest, JobProfitsJoinSaleCostsMaterialAndExpensesPerOrder)
{
    const QString ana = customer("Ana Berisha");
    const QString priced = article(2.5);
    // Has no purchase price, so what is consumed of it adds nothing to the material cost.
    const QString free = article(-1);

    const QString quoteA = soldQuote(1200, 200);
    // Plans 2 × 150.5 = 301. The second position adds nothing, but it must not drop the job or
    // turn the sum into a null either.
    costedPosition(quoteA, 2, 150.5, 0);
    costedPosition(quoteA, 3, -1, 1); // no cost row: plans nothing
    const QString consumed = order(quoteA, "cutting", ana);
    consume(consumed, priced, -4);

    const QString withExpenses = order(soldQuote(500, 0));
    // The two expenses lie in different years and both count, as job profits take no period: 30 +
    // 20.25 = 50.25.
    spend(30, "2026-03-01", withExpenses);
    spend(20.25, "2026-01-01", withExpenses);

    const QString worthless = order(soldQuote(300, 0));
    // Material worth nothing was still used, so this job must report a real cost although the
    // amount is 0.
    consume(worthless, free, -7);

    const QString untouched = order(soldQuote(100, 10));
    // Six orders are stored but four are expected: this cancelled one and the next, which has no
    // quote, are left out.
    order(soldQuote(800, 0), "cancelled");
    order({});
    spend(55, "2026-03-02"); // linked to nothing

    const Json jobs = profits(owner);
    // Must hold before jobs[3] is read below.
    ASSERT_EQ(jobs.size(), 4u) << jobs.dump();
    // Newest first.
    EXPECT_EQ(jobs[0]["order_id"], s(untouched));
    EXPECT_EQ(jobs[3]["order_id"], s(consumed));

    struct Expect
    {
        QString order;
        Json customer;
        double sale, planned, material, expenses;
        bool real;
    };
    // The flag for a real cost follows whether consumption or linked expenses exist, not whether
    // they amount to anything: the third case has zero costs and true, the fourth zero costs and
    // false.
    const Expect cases[] = {{consumed, "Ana Berisha", 1000, 301, 10, 0, true},
                            {withExpenses, nullptr, 500, 0, 0, 50.25, true},
                            {worthless, nullptr, 300, 0, 0, 0, true},
                            {untouched, nullptr, 90, 0, 0, 0, false}};
    for (const Expect &c : cases) {
        const Json *job = jobOf(jobs, c.order);
        ASSERT_NE(job, nullptr);
        // Comes after the null check because it reads through the pointer; a later failure then
        // names the order it belongs to.
        SCOPED_TRACE((*job)["number"].get<std::string>());
        EXPECT_EQ((*job)["customer_name"], c.customer);
        EXPECT_DOUBLE_EQ((*job)["sale"].get<double>(), c.sale);
        EXPECT_DOUBLE_EQ((*job)["planned_cost"].get<double>(), c.planned);
        EXPECT_DOUBLE_EQ((*job)["material_cost"].get<double>(), c.material);
        EXPECT_DOUBLE_EQ((*job)["expenses"].get<double>(), c.expenses);
        EXPECT_EQ((*job)["has_real_cost"], c.real);
    }
}

TEST_F(FinanceFiguresTest, TheJobListIsWrittenAsEachJobsObjectWithItsFieldsInOrder)
{
    // The reply's very text: fields in their order, reals as reals, a name that needs escapes.
    const QString named = customer("Zoë \"Ç\" \\ Tab\t 😀");
    const QString quote = soldQuote(1234.5, 0.25);
    // The cost is the double 0.1 × 3, which is written as 0.30000000000000004. The expected text
    // is built from the same product, so rounding the planned cost to cents would be noticed.
    costedPosition(quote, 3, 0.1);
    const QString first = order(quote, "new", named);
    const QString second = order(soldQuote(100, 0));
    spend(12, "2026-03-01", second);

    const Response answer = rpc(QStringLiteral("job_profits"), Json{{"p_company", s(company)}}, owner);
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    Json expected = Json::array();
    // The second order comes first, being the newer one. The amounts are written as doubles on
    // purpose: a whole number such as 100 would be written without its ".0" and the texts would
    // differ.
    for (const auto &[id, number, name, sale, planned, expenses, real] :
         {std::tuple{second, "P-2", Json(nullptr), 100.0, 0.0, 12.0, true},
          std::tuple{first, "P-1", Json("Zoë \"Ç\" \\ Tab\t 😀"), 1234.25, 0.1 * 3, 0.0, false}}) {
        // The fields are set in the order the reply must have, since the comparison is made on the
        // text and not on the parsed values.
        Json job = Json::object();
        job["order_id"] = s(id);
        job["number"] = number;
        job["customer_name"] = name;
        job["sale"] = sale;
        job["planned_cost"] = planned;
        job["material_cost"] = 0.0;
        job["expenses"] = expenses;
        job["has_real_cost"] = real;
        expected.push_back(job);
    }
    EXPECT_EQ(answer.body.toStdString(), jsonText(expected).toStdString());
}

TEST_F(FinanceFiguresTest, TheSummaryIsWrittenAsItsFieldsInOrder)
{
    // The reply's very text: names that need escapes or are not Latin, no customer, amounts with cents
    // whose difference is not a whole number of cents in binary, a refund, an amount written with an
    // exponent.
    const QString quoted = customer("Zoë \"Ç\" \\ Tab\t 😀");
    const QString cyrillic = customer("Дритаре ë ç Ђорђе");
    const QString lines = customer("O'Brien\nsecond line \\\\ \"\"");
    const QString first = invoice(1234.56, 0.01, "2026-02-01", "2026-02-15", "open", quoted);
    const QString second = invoice(0.3, 0.1, "2026-01-05", "2026-01-20");
    // Issued in 2025, so it is not part of the year's invoiced sum, yet it is still outstanding
    // and overdue.
    const QString third = invoice(100000000, 0, "2025-12-01", "2025-12-31", "open", cyrillic);
    invoice(500, 0, "2026-01-02", "2026-01-10", "cancelled", quoted);
    // Due on the very day of the call, so it is open but not in the overdue list; the invoice of
    // 40 is not either, having no due day.
    invoice(80, 0, "2026-03-01", kToday);
    const QString sixth = invoice(250, 50, "2026-03-02", "2026-03-06", "partial", lines);
    invoice(40, 0, "2026-02-20", nullptr);
    pay(first, "refund", 20.5, "2026-03-02");
    pay(second, "payment", 10.01, "2026-02-10");
    pay(sixth, "deposit", 0.1, "2026-03-01");
    spend(12.345, "2026-03-01");
    spend(0.7, "2026-01-31");

    // March holds the refund and the deposit, −20.5 + 0.1 = −20.4: a month may be negative when
    // more was given back than taken in.
    Json months = Json::array();
    for (const auto &[month, collected] :
         {std::pair{"2025-10", 0.0}, std::pair{"2025-11", 0.0}, std::pair{"2025-12", 0.0},
          std::pair{"2026-01", 0.0}, std::pair{"2026-02", 10.01}, std::pair{"2026-03", -20.4}})
        months.push_back(Json{{"month", month}, {"collected", collected}});
    Json overdue = Json::array();
    // Newest created first, and the owed amounts are expected in cents: 0.3 − 0.1 must be written
    // as 0.2, although the difference of the two doubles is not exactly that.
    for (const auto &[id, number, name, due, owed] :
         {std::tuple{sixth, "F-6", Json("O'Brien\nsecond line \\\\ \"\""), "2026-03-06", 200.0},
          std::tuple{third, "F-3", Json("Дритаре ë ç Ђорђе"), "2025-12-31", 100000000.0},
          std::tuple{second, "F-2", Json(nullptr), "2026-01-20", 0.2},
          std::tuple{first, "F-1", Json("Zoë \"Ç\" \\ Tab\t 😀"), "2026-02-15", 1234.55}})
        overdue.push_back(Json{
            {"id", s(id)}, {"number", number}, {"customer_name", name}, {"due_date", due}, {"owed", owed}});
    // For the year, collected is 10.01 + 0.1 − 20.5 = −10.39, and invoiced is 1234.56 + 0.3 + 80 +
    // 250 + 40 = 1604.86. Outstanding covers the six open invoices of both years: 1234.55 + 0.2 +
    // 100000000 + 80 + 200 + 40.
    Json expected{{"collected", -10.39}, {"invoiced", 1604.86}, {"outstanding", 100001554.75},
                  {"open_count", 6},     {"months", months},    {"overdue", overdue}};
    // The sales user is asked first, while the expected object does not hold the expenses yet.
    const Response forSales = summary(kRanges[2], memberWith(QStringLiteral("sales@b.co"), "sales"));
    ASSERT_EQ(forSales.status, 200) << forSales.body.toStdString();
    EXPECT_EQ(forSales.body.toStdString(), jsonText(expected).toStdString());
    // Costs go last, to the roles that see them.
    expected["expenses"] = engine::round2(12.345 + 0.7);
    const Response forOwner = summary(kRanges[2], owner);
    ASSERT_EQ(forOwner.status, 200) << forOwner.body.toStdString();
    EXPECT_EQ(forOwner.body.toStdString(), jsonText(expected).toStdString());

    // None overdue: an empty list.
    const Response early = summary(kRanges[2], owner, "2025-12-01");
    ASSERT_EQ(early.status, 200) << early.body.toStdString();
    EXPECT_EQ(early.bodyJson()["overdue"], Json::array());
    // Looks at the text as well, so the field has to be written out as an empty list.
    EXPECT_NE(early.body.indexOf("\"overdue\":[]"), -1) << early.body.toStdString();
}

TEST(OpenInvoicesInOrderMigrationTest, TheOverdueListIsReadAlongTheOpenInvoicesIndexWithoutASort)
{
    // A store at the step before holding a company's invoices, then brought up to date.
    auto store = Store::open(Settings::forTests().db);
    const bool postgres = store->dialect().kind() == SqlDialect::Kind::Postgres;
    const qsizetype step = stepIndex(QLatin1String("in the order of the overdue list"));
    // Checked before the list is cut at this index: the steps before it build the old store, and
    // the step itself must remain to be run.
    ASSERT_LT(step, migrations().size());
    store->migrate(migrations().mid(0, step));
    const QString company = idOf(insertRow(*store, QStringLiteral("companies"), Json{{"name", "Dritare"}}));
    const QString customer = idOf(insertRow(*store, QStringLiteral("customers"),
                                            Json{{"company_id", s(company)}, {"name", "Ana \"A\""}}));
    // The single digit serves both as the invoice number and as the second of the creation time,
    // so "4" was created at 10:00:04. A longer value would spoil the timestamp.
    const auto invoice = [&](const char *created, double paid, const char *due, const QString &customerId) {
        Json row{{"company_id", s(company)},
                 {"number", created},
                 {"status", "open"},
                 {"issue_date", "2026-01-01"},
                 {"total", 100.5},
                 {"paid", paid},
                 {"created_at", std::string("2026-01-01T10:00:0") + created + ".000Z"}};
        row["due_date"] = due ? Json(due) : Json(nullptr);
        row["customer_id"] = customerId.isEmpty() ? Json(nullptr) : Json(s(customerId));
        return idOf(insertRow(*store, QStringLiteral("invoices"), row));
    };
    const QString older = invoice("1", 0, "2026-02-01", customer);
    invoice("2", 100.5, "2026-02-01", customer); // paid
    invoice("3", 0, "2026-04-01", {});           // not due yet
    // Of the five invoices only this one and the first are unpaid with a due day before 7 March.
    // This one owes 100.5 − 0.25 = 100.25 and is the newer, so it is expected first.
    const QString newer = invoice("4", 0.25, "2026-03-06", {});
    invoice("5", 0, nullptr, customer); // no due day

    // Run twice, as a store whose record of its steps was lost runs them again.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // The second round runs the steps on a store that already has their results, so they must
        // be repeatable without an error and without changing the list.
        runStepsFrom(*store, step);
        QStringList listed;
        store->eachRow(
            overdueInvoicesSql(), {company, QStringLiteral("2026-03-07")}, [&](const StoreRow &row) {
                // Turns a null into "-", so that an invoice without a customer shows up in the
                // comparison. The length is passed explicitly, because the row's text is a pointer
                // with a size.
                const auto text = [&row](int index) {
                    return row.isNull(index)
                               ? QStringLiteral("-")
                               : QString::fromUtf8(row.text(index).data(), qsizetype(row.text(index).size()));
                };
                // Columns 0, 2 and 4 are the invoice's id, the customer's name and the amount
                // owed.
                listed << text(0) + QLatin1Char(' ') + text(2) + QLatin1Char(' ') +
                              QString::number(row.real(4));
            });
        EXPECT_EQ(listed, (QStringList{newer + QStringLiteral(" - 100.25"),
                                       older + QStringLiteral(" Ana \"A\" 100.5")}));

        // Whatever the planner would count cheaper on a table this small, the list can be read along
        // the index in its order, which needs no sort.
        store->transaction([&] {
            // SET LOCAL lasts until the transaction ends, which is why the plan is read inside
            // one: the setting then cannot reach the next round or other statements.
            if (postgres)
                store->exec(QStringLiteral("SET LOCAL enable_seqscan = off"));
            // The values written in (PostgreSQL prepares no EXPLAIN); both are the test's own.
            QString statement = overdueInvoicesSql();
            // Each pass replaces the first question mark still left, so the values must come in
            // the order of the statement's parameters, the company before the day.
            for (const QString &value : {company, QStringLiteral("2026-03-07")})
                statement.replace(statement.indexOf(QLatin1Char('?')), 1,
                                  QLatin1Char('\'') + value + QLatin1Char('\''));
            const QString text = test::queryPlan(*store, statement);
            EXPECT_TRUE(text.contains(QStringLiteral("invoices_open_created_idx"))) << text.toStdString();
            // The two databases name the extra step differently: PostgreSQL shows a Sort node,
            // SQLite a temporary B-tree. Either would mean the index did not deliver the rows in
            // the list's order.
            EXPECT_FALSE(text.contains(postgres ? QStringLiteral("Sort") : QStringLiteral("TEMP B-TREE")))
                << text.toStdString();
            // The plan must not fall back on this other index of the invoices.
            EXPECT_FALSE(text.contains(QStringLiteral("invoices_open_listed_idx"))) << text.toStdString();
        });
    }
}

TEST_F(FinanceFiguresTest, EveryRowCountsPastAnyPageOfRows)
{
    const QString bill = invoice(100000, 0, "2026-03-01", nullptr);
    QList<Json> payments;
    // The days run from 01 to 28, padded to two digits, so all 1500 payments fall in March, and
    // 1500 × 1.01 gives 1515. A reply that counted only one page of rows would come out lower.
    for (int i = 0; i < 1500; ++i)
        payments.append(
            payment(bill, "payment", 1.01, QStringLiteral("2026-03-%1").arg(1 + i % 28, 2, 10, QChar('0'))));
    insertRows(service().store(), QStringLiteral("payments"), payments);

    const QString quote = soldQuote(5000, 0);
    QList<Json> items;
    for (int sort = 0; sort < 1005; ++sort)
        items.append(position(quote, 1, sort));
    insertRows(service().store(), QStringLiteral("quote_items"), items);
    QList<Json> costs;
    // The positions are read back because their cost rows need the ids under which the store keeps
    // them.
    for (const Json &item : selectRows(service().store(), QStringLiteral("quote_items"),
                                       QStringLiteral("quote_id = ?"), {quote}))
        costs.append(Json{{"company_id", s(company)}, {"item_id", item["id"]}, {"unit_cost", 2}});
    insertRows(service().store(), QStringLiteral("quote_item_costs"), costs);

    const QString job = order(quote);
    QList<Json> articles;
    for (int i = 0; i < 1100; ++i)
        articles.append(articleRow(QStringLiteral("M-%1").arg(i)));
    insertRows(service().store(), QStringLiteral("articles"), articles);
    QList<Json> prices;
    QList<Json> moves;
    // Reads the new articles back for their ids, giving each one a price and a single consumption
    // by the job.
    for (const Json &row :
         selectRows(service().store(), QStringLiteral("articles"), QStringLiteral("code LIKE 'M-%'"))) {
        prices.append(Json{{"company_id", s(company)}, {"article_id", row["id"]}, {"cost_price", 0.5}});
        moves.append(consumption(job, idOf(row), -2));
    }
    insertRows(service().store(), QStringLiteral("article_costs"), prices);
    insertRows(service().store(), QStringLiteral("stock_moves"), moves);

    const Json figures = summaryOf(kRanges[0], owner);
    EXPECT_DOUBLE_EQ(figures["collected"].get<double>(), 1515);
    EXPECT_DOUBLE_EQ(figures["months"].back()["collected"].get<double>(), 1515);
    const Json jobs = profits(owner);
    ASSERT_EQ(jobs.size(), 1u);
    // 1005 positions of one piece at 2 each plan 2010, and 1100 articles with 2 used at 0.5 each
    // cost 1100. Both counts are above a thousand, so a cut at that size would show in the sums.
    EXPECT_DOUBLE_EQ(jobs[0]["planned_cost"].get<double>(), 2010);
    EXPECT_DOUBLE_EQ(jobs[0]["material_cost"].get<double>(), 1100);
}

TEST_F(FinanceFiguresTest, RowsStoredPastTheirBoundsCountAtTheBound)
{
    // Rows written before the bounds were checked, straight into the store: each counts at its bound
    // (10^6 for a stock quantity, 10^9 for an amount), so every figure is still a number.
    const QString priced = article(2.5);
    const QString other = article(-1);
    const QString job = order(soldQuote(1000, 0));
    // 1e308 is close to the largest double: adding two such values overflows to infinity, which
    // JSON cannot express as a number. That is why the bound has to apply to each row before the
    // sum is made.
    consume(job, priced, -1e308);
    // These moves are adjustments without an order, so they change the stock level but must not
    // enter the job's material cost.
    for (const auto &[articleId, qty] :
         {std::pair{priced, 1e308}, {priced, 1e308}, {other, -1e308}, {other, -1e308}})
        insertRow(
            service().store(), QStringLiteral("stock_moves"),
            Json{{"company_id", s(company)}, {"article_id", s(articleId)}, {"kind", "adjust"}, {"qty", qty}});
    // Only this expense belongs to the job. The job therefore shows 10^9, and the month, which has
    // both, shows 2 × 10^9.
    spend(1e308, "2026-03-02", job);
    spend(1e308, "2026-03-03");
    const QString bill = invoice(1e308, 0, "2026-03-02", "2026-03-05");
    pay(bill, "payment", 1e308, "2026-03-03");
    pay(bill, "payment", 1e308, "2026-03-04");

    const Response levels = call("GET", QStringLiteral("/rest/v1/stock_levels"), Json(), owner.accessToken,
                                 {{QStringLiteral("select"), QStringLiteral("article_id,on_hand")}});
    ASSERT_EQ(levels.status, 200) << levels.body.toStdString();
    QHash<QString, double> onHand;
    for (const Json &row : levels.bodyJson()) {
        // A stock level that had overflowed would not arrive as a number, and reading it as a
        // double below would then fail with an exception.
        ASSERT_TRUE(row["on_hand"].is_number()) << levels.body.toStdString();
        onHand.insert(QString::fromStdString(row["article_id"].get<std::string>()),
                      row["on_hand"].get<double>());
    }
    EXPECT_DOUBLE_EQ(onHand.value(priced), 1e6); // −10^6 consumed, 2 × 10^6 adjusted
    // The bound holds for each row and not for the total, so two capped moves may add up to twice
    // the bound.
    EXPECT_DOUBLE_EQ(onHand.value(other), -2e6);

    const Json jobs = profits(owner);
    ASSERT_EQ(jobs.size(), 1u) << jobs.dump();
    ASSERT_TRUE(jobs[0]["material_cost"].is_number()) << jobs.dump();
    // The one consumption counts as 10^6 units at 2.5 each.
    EXPECT_DOUBLE_EQ(jobs[0]["material_cost"].get<double>(), 2.5e6);
    EXPECT_DOUBLE_EQ(jobs[0]["expenses"].get<double>(), 1e9);
    EXPECT_DOUBLE_EQ(jobs[0]["sale"].get<double>(), 1000);

    const Json figures = summaryOf(kRanges[0], owner);
    for (const char *key : {"collected", "invoiced", "expenses", "outstanding"})
        ASSERT_TRUE(figures[key].is_number()) << key << " " << figures.dump();
    EXPECT_DOUBLE_EQ(figures["collected"].get<double>(), 2e9);
    EXPECT_DOUBLE_EQ(figures["invoiced"].get<double>(), 1e9);
    EXPECT_DOUBLE_EQ(figures["expenses"].get<double>(), 2e9);
    // What is owed comes from the invoice's own paid amount, still 0 here, and not from the
    // payment rows, which add up to twice the total.
    EXPECT_DOUBLE_EQ(figures["outstanding"].get<double>(), 1e9);
    ASSERT_EQ(figures["overdue"].size(), 1u);
    EXPECT_DOUBLE_EQ(figures["overdue"][0]["owed"].get<double>(), 1e9);

    // The dashboard's value of open quotes is held to the same bound of 10^9 as the other amounts.
    setQuote(newQuote(), Json{{"total", 1e308}});
    const Response dashboard =
        rpc(QStringLiteral("dashboard_figures"), Json{{"p_company", s(company)}}, owner);
    ASSERT_EQ(dashboard.status, 200) << dashboard.body.toStdString();
    EXPECT_EQ(dashboard.bodyJson()["quotes_open_value"], 1e9) << dashboard.body.toStdString();
}

/** The figures as the screens would count them over every row, read back as stored. */
struct ClientFigures
{
    double collected = 0, invoiced = 0, expenses = 0, outstanding = 0;
    qint64 openCount = 0;
    QStringList overdue;
};

ClientFigures clientFigures(const QList<Json> &invoices, const QList<Json> &payments,
                            const QList<Json> &expenses, const Range &range)
{
    // ISO dates sort the same as text and as days, so a plain string comparison is enough. A row
    // whose date is missing or null is in no range.
    const auto in = [&](const Json &row, const char *key) {
        const auto it = row.find(key);
        if (it == row.end() || !it->is_string())
            return false;
        const QString day = QString::fromStdString(it->get<std::string>());
        return day >= QLatin1String(range.from) && day < QLatin1String(range.to);
    };
    ClientFigures figures;
    // A refund is taken off whichever sign it was stored with. Payments count by their own day
    // alone, so those on cancelled invoices are included.
    for (const Json &payment : payments)
        if (in(payment, "paid_at"))
            figures.collected +=
                payment["kind"] == "refund" ? -std::abs(money(payment, "amount")) : money(payment, "amount");
    for (const Json &expense : expenses)
        if (in(expense, "spent_at"))
            figures.expenses += money(expense, "amount");
    for (const Json &invoice : invoices) {
        const bool cancelled = invoice["status"] == "cancelled";
        if (!cancelled && in(invoice, "issue_date"))
            figures.invoiced += money(invoice, "total");
        // What follows applies to all ranges alike: outstanding, the open count and the overdue
        // ids look at the open invoices without regard to the issue day. The engine's own rule
        // decides what is open, including the tolerance for a remainder below a cent.
        if (!engine::isInvoiceOpen(cancelled, money(invoice, "total"), money(invoice, "paid")))
            continue;
        figures.outstanding += money(invoice, "total") - money(invoice, "paid");
        ++figures.openCount;
        // Strictly before the day, so an invoice due today is not overdue, and one with a null due
        // day is passed over.
        if (invoice["due_date"].is_string() && invoice["due_date"].get<std::string>() < kToday)
            figures.overdue.append(idOf(invoice));
    }
    return figures;
}

TEST_F(FinanceFiguresTest, GeneratedRowsGiveTheScreensFiguresToTheCent)
{
    // The fixed seed repeats the same run on one toolchain. The standard leaves the results of the
    // distributions to the library, so no expected value may be written as a literal here.
    std::mt19937 random(44);
    const auto amount = [&](double low, double high) {
        // Sub-cent amounts on purpose: the sums must still agree with the screens' rules to the cent.
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    // With a span of 320 days the dates reach from 1 June 2025 to 17 April 2026, so the month,
    // year and all-time ranges differ, and some rows lie after the fixture's day.
    const auto dayIn = [&](int spanDays) {
        return QDate(2025, 6, 1)
            .addDays(std::uniform_int_distribution<int>(0, spanDays)(random))
            .toString(Qt::ISODate);
    };
    const char *statuses[] = {"open", "partial", "paid", "cancelled"};
    const char *kinds[] = {"deposit", "payment", "refund"};

    QStringList invoiceIds;
    for (int i = 0; i < 120; ++i) {
        // Rounds to a tenth of a cent: 12.3456 becomes 12.346.
        const double total = std::round(amount(1, 5000) * 1000) / 1000;
        // One in five is paid in full on average, one lacks 0.004 and counts as settled, one is
        // unpaid, and the others are paid to a random part.
        const int pick = std::uniform_int_distribution<int>(0, 4)(random);
        const double paid = pick == 0 ? total : pick == 1 ? total - 0.004 : pick == 2 ? 0 : amount(0, total);
        const QString issued = dayIn(320);
        const QString due = QDate::fromString(issued, Qt::ISODate).addDays(15).toString(Qt::ISODate);
        // The temporary strings live until the whole call has returned, so their character
        // pointers are valid inside invoice(). The status goes round by index regardless of what
        // was paid, so a "paid" invoice may still owe money; the recount goes by the amounts and
        // heeds only "cancelled".
        invoiceIds << invoice(total, paid, s(issued).c_str(), i % 9 == 0 ? nullptr : s(due).c_str(),
                              statuses[i % 4]);
    }
    QList<Json> payments;
    QList<Json> expenseRows;
    for (int i = 0; i < 400; ++i) {
        payments.append(
            payment(invoiceIds[i % invoiceIds.size()], kinds[i % 3], amount(0.001, 900), dayIn(320)));
        expenseRows.append(expense(amount(-50, 700), dayIn(320)));
    }
    insertRows(service().store(), QStringLiteral("payments"), payments);
    insertRows(service().store(), QStringLiteral("expenses"), expenseRows);

    // Jobs: each with sub-cent costs, some consumption, some linked expenses.
    QStringList articleIds;
    // Articles 0, 4 and 8 have no purchase price, so some consumption is without value.
    for (int i = 0; i < 12; ++i)
        articleIds << article(i % 4 == 0 ? -1 : amount(0.001, 40));
    for (int i = 0; i < 25; ++i) {
        const QString quote = soldQuote(amount(100, 9000), amount(0, 90));
        // The fourth position of each quote has no cost row and must count as nothing in the
        // planned cost.
        for (int p = 0; p < 4; ++p)
            costedPosition(quote, 1 + p, p == 3 ? -1 : amount(0.001, 800), p);
        const QString job = order(quote, i % 7 == 0 ? "cancelled" : "new");
        // Jobs have from none to four consumptions, and every third also has a linked expense.
        // Jobs 5, 10 and 20 end up with neither and are not cancelled, which covers jobs without a
        // real cost.
        for (int a = 0; a < i % 5; ++a)
            consume(job, articleIds[(i + a) % articleIds.size()], -amount(0.001, 30));
        if (i % 3 == 0)
            spend(amount(1, 300), "2026-02-02", job);
    }

    Store &store = service().store();
    // The recount starts from what the store holds and not from the generated values, so it also
    // takes in the expenses linked to jobs, which were inserted one by one.
    const QList<Json> invoices =
        selectRows(store, QStringLiteral("invoices"), QStringLiteral("company_id = ?"), {company});
    const QList<Json> storedPayments =
        selectRows(store, QStringLiteral("payments"), QStringLiteral("company_id = ?"), {company});
    const QList<Json> expenses =
        selectRows(store, QStringLiteral("expenses"), QStringLiteral("company_id = ?"), {company});
    for (const Range &range : kRanges) {
        SCOPED_TRACE(range.name);
        const ClientFigures expected = clientFigures(invoices, storedPayments, expenses, range);
        const Json figures = summaryOf(range, owner);
        // A figure rounded to cents may be up to half a cent away from the unrounded sum; the
        // extra 1e-9 covers the noise of adding doubles in another order.
        EXPECT_NEAR(figures["collected"].get<double>(), expected.collected, 0.005 + 1e-9);
        EXPECT_NEAR(figures["invoiced"].get<double>(), expected.invoiced, 0.005 + 1e-9);
        EXPECT_NEAR(figures["expenses"].get<double>(), expected.expenses, 0.005 + 1e-9);
        EXPECT_NEAR(figures["outstanding"].get<double>(), expected.outstanding, 0.005 + 1e-9);
        EXPECT_EQ(figures["open_count"], expected.openCount);
        QStringList overdue;
        for (const Json &row : figures["overdue"])
            overdue << idOf(row);
        QStringList expectedOverdue = expected.overdue;
        // Only the set of ids is compared here, so both lists are sorted. The order of the reply
        // is checked by the tests with fixed rows.
        std::sort(overdue.begin(), overdue.end());
        std::sort(expectedOverdue.begin(), expectedOverdue.end());
        EXPECT_EQ(overdue, expectedOverdue);
    }

    // Profit per job by the screen's joins over every row.
    QHash<QString, double> unitCost;
    for (const Json &row :
         selectRows(store, QStringLiteral("quote_item_costs"), QStringLiteral("company_id = ?"), {company}))
        unitCost[QString::fromStdString(row["item_id"].get<std::string>())] = money(row, "unit_cost");
    QHash<QString, double> planned;
    // Relies on the unit costs gathered just before. A position without a cost row is not in that
    // map, and value() gives 0 for it.
    for (const Json &row :
         selectRows(store, QStringLiteral("quote_items"), QStringLiteral("company_id = ?"), {company}))
        planned[QString::fromStdString(row["quote_id"].get<std::string>())] +=
            unitCost.value(idOf(row)) * money(row, "qty");
    QHash<QString, double> price;
    for (const Json &row :
         selectRows(store, QStringLiteral("article_costs"), QStringLiteral("company_id = ?"), {company}))
        price[QString::fromStdString(row["article_id"].get<std::string>())] = money(row, "cost_price");
    QHash<QString, double> material;
    // Each move makes an entry for its order even when the article has no price and the sum stays
    // 0; the check for a real cost below depends on this. All moves of this test have an order, so
    // the id can be read without a null check.
    for (const Json &row :
         selectRows(store, QStringLiteral("stock_moves"), QStringLiteral("company_id = ?"), {company}))
        material[QString::fromStdString(row["order_id"].get<std::string>())] +=
            std::abs(money(row, "qty")) *
            price.value(QString::fromStdString(row["article_id"].get<std::string>()));
    QHash<QString, double> linked;
    // Most of the generated expenses have no order and are left out; reading their null id as a
    // string would throw.
    for (const Json &row : expenses)
        if (row["order_id"].is_string())
            linked[QString::fromStdString(row["order_id"].get<std::string>())] += money(row, "amount");

    const Json jobs = profits(owner);
    int expectedJobs = 0;
    for (const Json &row :
         selectRows(store, QStringLiteral("orders"), QStringLiteral("company_id = ?"), {company})) {
        if (row["status"] == "cancelled")
            continue;
        ++expectedJobs;
        const QString id = idOf(row);
        const Json *job = jobOf(jobs, id);
        ASSERT_NE(job, nullptr);
        const Json quote = quoteRow(QString::fromStdString(row["quote_id"].get<std::string>()));
        // The job's amounts are expected unrounded, hence a tolerance far below a cent that only
        // absorbs the noise of the sums.
        EXPECT_NEAR((*job)["sale"].get<double>(), money(quote, "subtotal") - money(quote, "discount"), 1e-6);
        EXPECT_NEAR((*job)["planned_cost"].get<double>(),
                    planned.value(QString::fromStdString(row["quote_id"].get<std::string>())), 1e-6);
        EXPECT_NEAR((*job)["material_cost"].get<double>(), material.value(id), 1e-6);
        EXPECT_NEAR((*job)["expenses"].get<double>(), linked.value(id), 1e-6);
        // Asks whether entries exist, not whether the amounts are above zero, so a job that used
        // only unpriced material still has a real cost. The value() calls above leave the maps
        // unchanged, so they cannot affect this.
        EXPECT_EQ((*job)["has_real_cost"], material.contains(id) || linked.contains(id));
    }
    // The loop shows that no expected job is missing; the equal count shows that the reply has
    // none beyond them, such as one for a cancelled order.
    EXPECT_EQ(int(jobs.size()), expectedJobs);
}

} // namespace
