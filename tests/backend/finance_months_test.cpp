#include "backend/kept_sums.h"
#include "backend/rows.h"
#include "engine/rounding.h"
#include "kept_money.h"
#include "lock_waiters.h"
#include "migration_steps.h"
#include "procedures_fixture.h"
#include "shared_store.h"

#include <QDate>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace kept_months {

std::string text(const QString &value)
{
    return value.toStdString();
}

/** The money of one company in one month. */
struct Money
{
    double collected = 0;
    double invoiced = 0;
    double expenses = 0;
};

/** A stored amount as every sum counts it: at the bound when past it. */
double counted(const QVariant &value)
{
    const double amount = value.isNull() ? 0.0 : value.toDouble();
    return std::isnan(amount) ? 1e9 : std::clamp(amount, -1e9, 1e9);
}

/** A stored day (a date on PostgreSQL, its text on SQLite). */
QDate dayOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QDate ? value.toDate()
                                              : QDate::fromString(value.toString(), Qt::ISODate);
}

/** One dated amount of a company. */
struct DatedAmount
{
    QString company;
    QDate day;
    double amount = 0;
};

/** The amounts that count in each figure, read from every row as it stands. */
struct Rows
{
    QList<DatedAmount> collected, invoiced, expenses;

    explicit Rows(Store &store)
    {
        StoreQuery payments =
            store.exec(QStringLiteral("SELECT company_id, paid_at, kind, amount FROM payments"));
        while (payments.next()) {
            const double amount = counted(payments.value(3));
            collected.append(
                {payments.value(0).toString(), dayOf(payments.value(1)),
                 payments.value(2).toString() == QLatin1String("refund") ? -std::abs(amount) : amount});
        }
        StoreQuery invoices =
            store.exec(QStringLiteral("SELECT company_id, issue_date, status, total FROM invoices"));
        while (invoices.next())
            if (!invoices.value(2).isNull() && invoices.value(2).toString() != QLatin1String("cancelled"))
                invoiced.append(
                    {invoices.value(0).toString(), dayOf(invoices.value(1)), counted(invoices.value(3))});
        StoreQuery spent = store.exec(QStringLiteral("SELECT company_id, spent_at, amount FROM expenses"));
        while (spent.next())
            expenses.append({spent.value(0).toString(), dayOf(spent.value(1)), counted(spent.value(2))});
    }

    /** A company's money dated in [from, to), summed row by row. */
    Money inPeriod(const QString &company, const QDate &from, const QDate &to) const
    {
        Money money;
        const auto add = [&](const QList<DatedAmount> &amounts, double Money::*figure) {
            for (const DatedAmount &row : amounts)
                if (row.company == company && row.day.isValid() && row.day >= from && row.day < to)
                    money.*figure += row.amount;
        };
        add(collected, &Money::collected);
        add(invoiced, &Money::invoiced);
        add(expenses, &Money::expenses);
        return money;
    }
};

/** Rows of a company's money written straight into a store. */
class MoneyRows
{
public:
    MoneyRows(Store &store, QString company) : m_store(store), m_company(std::move(company)) {}

    QString invoice(double total, const char *issued, const char *status = "open")
    {
        Json row{{"company_id", text(m_company)},
                 {"number", "F-" + std::to_string(++m_invoices)},
                 {"status", status},
                 {"total", total},
                 {"paid", 0}};
        row["issue_date"] = issued ? Json(issued) : Json(nullptr);
        return idOf(insertRow(m_store, QStringLiteral("invoices"), row));
    }

    Json payment(const QString &invoiceId, const char *kind, double amount, const char *paidAt) const
    {
        return Json{{"company_id", text(m_company)},
                    {"invoice_id", text(invoiceId)},
                    {"amount", amount},
                    {"method", "cash"},
                    {"kind", kind},
                    {"paid_at", paidAt}};
    }

    QString pay(const QString &invoiceId, const char *kind, double amount, const char *paidAt)
    {
        return idOf(insertRow(m_store, QStringLiteral("payments"), payment(invoiceId, kind, amount, paidAt)));
    }

    Json expense(double amount, const char *spentAt) const
    {
        return Json{{"company_id", text(m_company)},
                    {"category", "materials"},
                    {"amount", amount},
                    {"spent_at", spentAt}};
    }

    QString spend(double amount, const char *spentAt)
    {
        return idOf(insertRow(m_store, QStringLiteral("expenses"), expense(amount, spentAt)));
    }

    static QString idOf(const Json &row) { return QString::fromStdString(row["id"].get<std::string>()); }

private:
    Store &m_store;
    QString m_company;
    int m_invoices = 0;
};

class FinanceMonthsTest : public ProceduresTest
{
protected:
    Store &store() { return service().store(); }

    Response rest(const QByteArray &method, const QString &table, const Json &body,
                  const QList<std::pair<QString, QString>> &query = {})
    {
        return call(method, QStringLiteral("/rest/v1/") + table, body, owner.accessToken, query);
    }

    static QList<std::pair<QString, QString>> where(const QString &id)
    {
        return {{QStringLiteral("id"), QStringLiteral("eq.") + id}};
    }

    void exec(const QString &sql, const QVariantList &binds = {}) { store().exec(sql, binds); }
};

TEST_F(FinanceMonthsTest, EveryWriteOfMoneyRowsKeepsItsMonth)
{
    MoneyRows rows(store(), company);
    const QString otherCompany =
        companyOf(confirmedUser(QStringLiteral("other@b.co")), QStringLiteral("Tjetër"));
    MoneyRows others(store(), otherCompany);

    // Through the service: an invoice made by the procedure (issued today), payments in one array
    // with a refund, a cancellation, expenses in an array, changed and deleted.
    const Response made =
        rpc(QStringLiteral("create_invoice"),
            Json{{"p_company", text(company)},
                 {"p_customer", nullptr},
                 {"p_lines", Json::array({{{"description", "Dritare"}, {"qty", 2}, {"unit_price", 125.5}}})},
                 {"p_vat_rate", 18},
                 {"p_due_days", 15},
                 {"p_notes", nullptr}},
            owner);
    ASSERT_EQ(made.status, 200) << made.body.toStdString();
    const QString invoiceId = QString::fromStdString(made.bodyJson().get<std::string>());
    const QString billed = rows.invoice(80.1, "2026-01-31");
    expectKeptMoneyIsRecount(store());
    ASSERT_EQ(rest("POST", QStringLiteral("payments"),
                   Json::array({rows.payment(invoiceId, "deposit", 100.1, "2026-03-02"),
                                rows.payment(invoiceId, "payment", 50.2, "2026-02-28"),
                                rows.payment(invoiceId, "refund", 20.3, "2026-03-05")}))
                  .status,
              201);
    expectKeptMoneyIsRecount(store());
    ASSERT_EQ(rest("PATCH", QStringLiteral("invoices"), Json{{"status", "cancelled"}}, where(billed)).status,
              204);
    expectKeptMoneyIsRecount(store());
    const Response spent =
        rest("POST", QStringLiteral("expenses"),
             Json::array({rows.expense(12.34, "2026-03-01"), rows.expense(7.5, "2025-12-31"),
                          rows.expense(99.99, "2026-02-14")}));
    ASSERT_EQ(spent.status, 201) << spent.body.toStdString();
    const auto expenseWith = [this](double amount) {
        StoreQuery found = store().exec(QStringLiteral("SELECT id FROM expenses WHERE amount = ?"), {amount});
        return found.next() ? found.value(0).toString() : QString();
    };
    const QString moved = expenseWith(12.34);
    const QString gone = expenseWith(7.5);
    ASSERT_EQ(rest("PATCH", QStringLiteral("expenses"), Json{{"amount", 15.25}, {"spent_at", "2026-04-01"}},
                   where(moved))
                  .status,
              204);
    ASSERT_EQ(rest("DELETE", QStringLiteral("expenses"), Json(), where(gone)).status, 204);
    expectKeptMoneyIsRecount(store());

    // Straight into the store, as a change by hand or a path without the row writer would: months,
    // kinds, statuses, amounts and companies changed, rows past their bounds, deletions.
    const QString later = rows.invoice(300, "2026-05-10");
    const QString undated = rows.invoice(40, nullptr);
    const QString payment = rows.pay(later, "payment", 70, "2026-05-11");
    const QString refund = rows.pay(later, "refund", -5, "2026-05-12");
    rows.spend(33.3, "2026-05-09");
    others.pay(others.invoice(1000, "2026-05-01"), "payment", 600, "2026-05-02");
    others.spend(44.4, "2026-05-03");
    expectKeptMoneyIsRecount(store());
    exec(QStringLiteral("UPDATE payments SET paid_at = ? WHERE id = ?"),
         {QStringLiteral("2026-06-01"), payment});
    exec(QStringLiteral("UPDATE payments SET kind = 'deposit' WHERE id = ?"), {refund});
    exec(QStringLiteral("UPDATE invoices SET issue_date = ? WHERE id = ?"),
         {QStringLiteral("2026-07-07"), undated});
    exec(QStringLiteral("UPDATE invoices SET issue_date = NULL, total = 310 WHERE id = ?"), {later});
    exec(QStringLiteral("UPDATE invoices SET status = 'open' WHERE id = ?"), {billed});
    exec(QStringLiteral("UPDATE expenses SET company_id = ? WHERE id = ?"), {otherCompany, moved});
    exec(QStringLiteral("UPDATE payments SET amount = 5000000000 WHERE id = ?"), {payment});
    exec(QStringLiteral("UPDATE invoices SET total = -7000000000 WHERE id = ?"), {undated});
    // The paid sum alone, as each payment recounts it: no month changes.
    exec(QStringLiteral("UPDATE invoices SET paid = 12 WHERE id = ?"), {invoiceId});
    expectKeptMoneyIsRecount(store());
    exec(QStringLiteral("DELETE FROM payments WHERE id = ?"), {refund});
    exec(QStringLiteral("DELETE FROM expenses WHERE company_id = ?"), {company});
    exec(QStringLiteral("DELETE FROM invoices WHERE id = ?"), {undated});
    expectKeptMoneyIsRecount(store());

    // A company deleted with everything it wrote.
    exec(QStringLiteral("DELETE FROM companies WHERE id = ?"), {otherCompany});
    expectKeptMoneyIsRecount(store());
}

/** A period of the summary and the money it should count. */
struct PeriodCase
{
    const char *name;
    const char *from;
    const char *to;
};

TEST_F(FinanceMonthsTest, PeriodsOfAnyDaysCountTheirRows)
{
    MoneyRows rows(store(), company);
    // Rows on the first and last days of months, on either side of every edge below.
    const QString invoiceId = rows.invoice(10.01, "2025-11-30");
    const char *days[] = {"2025-11-30", "2025-12-01", "2025-12-15", "2025-12-31", "2026-01-01",
                          "2026-01-16", "2026-02-01", "2026-02-28", "2026-03-01", "2026-03-07"};
    int i = 0;
    for (const char *day : days) {
        ++i;
        rows.invoice(100 + i * 1.01, day, i % 4 == 0 ? "cancelled" : "open");
        rows.pay(invoiceId, i % 3 == 0 ? "refund" : "payment", 10 * i + 0.05, day);
        rows.spend(i * 2.5, day);
    }
    const PeriodCase cases[] = {
        {"whole months", "2025-12-01", "2026-03-01"},   {"from mid-month", "2025-12-15", "2026-02-01"},
        {"to mid-month", "2025-12-01", "2026-01-16"},   {"both mid-month", "2025-11-30", "2026-03-07"},
        {"within a month", "2025-12-02", "2025-12-31"}, {"one day", "2026-01-16", "2026-01-17"},
        {"empty", "2026-01-01", "2026-01-01"},          {"backwards", "2026-03-01", "2025-12-01"},
        {"all time", "2000-01-01", "2100-01-01"},       {"a month with nothing", "2024-05-01", "2024-06-01"},
    };
    const Rows counted(store());
    for (const PeriodCase &period : cases) {
        SCOPED_TRACE(period.name);
        const Response answer = rpc(QStringLiteral("finance_summary"),
                                    Json{{"p_company", text(company)},
                                         {"p_from", period.from},
                                         {"p_to", period.to},
                                         {"p_today", "2026-03-07"}},
                                    owner);
        ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
        const Json figures = answer.bodyJson();
        const Money expected =
            counted.inPeriod(company, QDate::fromString(QLatin1String(period.from), Qt::ISODate),
                             QDate::fromString(QLatin1String(period.to), Qt::ISODate));
        EXPECT_DOUBLE_EQ(figures["collected"].get<double>(), engine::round2(expected.collected));
        EXPECT_DOUBLE_EQ(figures["invoiced"].get<double>(), engine::round2(expected.invoiced));
        EXPECT_DOUBLE_EQ(figures["expenses"].get<double>(), engine::round2(expected.expenses));
        // The chart's six months end with today's, whatever the period.
        ASSERT_EQ(figures["months"].size(), 6u);
        for (const Json &month : figures["months"]) {
            const QDate first = QDate::fromString(QString::fromStdString(month["month"].get<std::string>()) +
                                                      QStringLiteral("-01"),
                                                  Qt::ISODate);
            EXPECT_DOUBLE_EQ(month["collected"].get<double>(),
                             engine::round2(counted.inPeriod(company, first, first.addMonths(1)).collected))
                << month.dump();
        }
    }
}

TEST_F(FinanceMonthsTest, LargeAmountsThatCameAndWentLeaveEveryCent)
{
    // Ten thousand expenses just under the bound, three hundred of a cent, then the large ones gone:
    // the month keeps the cents that are left, not what a sum of reals near 10^13 could hold of them.
    MoneyRows rows(store(), company);
    for (int run = 0; run < 10; ++run) {
        Json large = Json::array();
        for (int i = 0; i < 1000; ++i)
            large.push_back(rows.expense(999'999'999.99, "2025-03-14"));
        const Response written = rest("POST", QStringLiteral("expenses"), large);
        ASSERT_EQ(written.status, 201) << written.body.toStdString();
    }
    Json tiny = Json::array();
    for (int i = 0; i < 300; ++i)
        tiny.push_back(rows.expense(0.01, "2025-03-20"));
    ASSERT_EQ(rest("POST", QStringLiteral("expenses"), tiny).status, 201);
    const Response gone = rest("DELETE", QStringLiteral("expenses"), Json(),
                               {{QStringLiteral("spent_at"), QStringLiteral("eq.2025-03-14")}});
    ASSERT_EQ(gone.status, 204) << gone.body.toStdString();
    expectKeptMoneyIsRecount(store());

    const Response answer = rpc(QStringLiteral("finance_summary"),
                                Json{{"p_company", text(company)},
                                     {"p_from", "2025-03-01"},
                                     {"p_to", "2025-04-01"},
                                     {"p_today", "2025-03-31"}},
                                owner);
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    EXPECT_EQ(answer.bodyJson()["expenses"].get<double>(), 3.0);
    // Figures of no money are a plain zero, never one with a sign.
    EXPECT_EQ(answer.bodyJson()["collected"].dump(), "0.0");
    EXPECT_EQ(answer.body.indexOf("-0.0"), -1) << answer.body.toStdString();
}

/** A kept figure of money and the cents it reads as. */
struct KeptFigureCase
{
    const char *name;
    qint64 cents;
    qint64 subcents;
    qint64 read;
};

TEST(KeptMoneyTest, AFigureReadsAsTheSumOfItsRowsRoundedAtTheEnd)
{
    // 12.345 keeps 1235 cents less half a cent: with 0.7 beside it, 13.045 rounds up as round2 would.
    const KeptFigureCase cases[] = {
        {"whole cents", 300, 0, 300},
        {"nothing", 0, 0, 0},
        {"a half up, taken from the cent above", 1235, -5'000, 1235},
        {"a half up, with more cents", 1305, -5'000, 1305},
        {"a half down, negative", -1235, 5'000, -1235},
        {"just below a half", 0, 4'999, 0},
        {"a half", 0, 5'000, 1},
        {"a negative half", 0, -5'000, -1},
        {"parts past a whole cent", 100, 25'000, 103},
        {"negative parts past a whole cent", -100, -25'000, -103},
        {"parts that turn the sign", 1, -15'000, -1},
    };
    for (const KeptFigureCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(roundedCents(c.cents, c.subcents), c.read);
    }
    // A figure of no money reads as a plain zero.
    EXPECT_EQ(Json(moneyOfCents(0, -4'000)).dump(), "0.0");
    EXPECT_EQ(Json(moneyOfCents(-1, 4'000)).dump(), "-0.01");
}

/** Brings the store up to the step before `step` and names two companies in it, each with its writer. */
std::vector<MoneyRows> companiesBeforeStep(Store &store, qsizetype step)
{
    store.migrate(migrations().mid(0, step));
    std::vector<MoneyRows> companies;
    for (const QString &id : companiesNamed(store, {"Dritare", "Dyer"}))
        companies.emplace_back(store, id);
    return companies;
}

TEST(FinanceMonthsMigrationTest, TheStepCountsTheRowsThereAre)
{
    // A store at the step before, holding two companies' money, then brought up to date.
    auto store = Store::open(Settings::forTests().db);
    const qsizetype step = stepIndex(QLatin1String("each company and month"));
    ASSERT_LT(step, migrations().size());
    std::vector<MoneyRows> companies = companiesBeforeStep(*store, step);
    for (MoneyRows &rows : companies) {
        const QString invoiceId = rows.invoice(250.5, "2026-01-15");
        rows.invoice(99, "2026-02-01", "cancelled");
        rows.invoice(12, nullptr);
        rows.pay(invoiceId, "payment", 100.25, "2026-01-20");
        rows.pay(invoiceId, "refund", 10, "2026-02-03");
        rows.pay(invoiceId, "deposit", 30, "2026-02-04");
        rows.spend(17.5, "2025-12-24");
    }
    store->exec(QStringLiteral("UPDATE payments SET amount = 3000000000 WHERE amount = 30"));

    // Run twice, as a store whose record of its steps was lost runs them again: the same sums.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        runStepsFrom(*store, step);
        expectKeptMoneyIsRecount(*store);
        StoreQuery february = store->exec(QStringLiteral(
            "SELECT SUM(collected_cents), SUM(invoiced_cents) FROM finance_months WHERE month = '2026-02'"));
        ASSERT_TRUE(february.next());
        EXPECT_EQ(february.value(0).toLongLong(), 2 * (100'000'000'000 - 1000));
        EXPECT_EQ(february.value(1).toLongLong(), 0);
    }
    // The triggers made again keep the sums.
    const QString invoiceId = companies[0].invoice(5, "2026-03-03");
    companies[0].pay(invoiceId, "payment", 5, "2026-03-04");
    expectKeptMoneyIsRecount(*store);
}

TEST(FinanceMonthsMigrationTest, TheOpenInvoicesStepCountsTheRowsThereAre)
{
    // A store at the step before, holding open, paid, part-paid, cancelled and past-bound invoices
    // of two companies, then brought up to date.
    auto store = Store::open(Settings::forTests().db);
    const qsizetype step = stepIndex(QLatin1String("open invoices still owe"));
    ASSERT_LT(step, migrations().size());
    std::vector<MoneyRows> companies = companiesBeforeStep(*store, step);
    for (MoneyRows &rows : companies) {
        rows.invoice(250.5, "2026-01-15");
        rows.invoice(99, "2026-02-01", "cancelled");
        const QString partPaid = rows.invoice(120, nullptr);
        const QString paid = rows.invoice(30.3, "2026-02-02", "paid");
        rows.invoice(12, "2026-02-03");
        store->exec(QStringLiteral("UPDATE invoices SET paid = 20 WHERE id = ?"), {partPaid});
        store->exec(QStringLiteral("UPDATE invoices SET paid = 30.3 WHERE id = ?"), {paid});
    }
    store->exec(QStringLiteral("UPDATE invoices SET total = 5000000000 WHERE total = 12"));

    // Run twice, as a store whose record of its steps was lost runs them again: the same sums.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        runStepsFrom(*store, step);
        expectKeptMoneyIsRecount(*store);
        StoreQuery open =
            store->exec(QStringLiteral("SELECT invoices, owed_cents FROM company_open_invoices"));
        for (int company = 0; company < 2; ++company) {
            ASSERT_TRUE(open.next());
            EXPECT_EQ(open.value(0).toInt(), 3);
            EXPECT_EQ(open.value(1).toLongLong(), 25'050 + 10'000 + 100'000'000'000);
        }
        EXPECT_FALSE(open.next());
    }
    // The triggers made again keep the sums.
    const QString invoiceId = companies[0].invoice(5, "2026-03-03");
    companies[0].pay(invoiceId, "payment", 5, "2026-03-04");
    store->exec(QStringLiteral("UPDATE invoices SET paid = 5 WHERE id = ?"), {invoiceId});
    expectKeptMoneyIsRecount(*store);
}

TEST(FinanceMonthsMigrationTest, TheCentsStepCountsEveryKeptSumOfMoneyAgain)
{
    // A store at the step before, holding two companies' money and jobs, whose kept sums are in the
    // earlier form: reals that amounts which came and went left off by cents, and a job's linked
    // expenses summed as reals. Then brought up to date.
    auto store = Store::open(Settings::forTests().db);
    const qsizetype step = stepIndex(QLatin1String("in whole cents"));
    ASSERT_LT(step, migrations().size());
    std::vector<MoneyRows> companies = companiesBeforeStep(*store, step);
    QStringList companyIds;
    for (MoneyRows &rows : companies) {
        const QString invoiceId = rows.invoice(250.5, "2026-01-15");
        rows.invoice(99, "2026-02-01", "cancelled");
        rows.pay(invoiceId, "payment", 100.25, "2026-01-20");
        rows.pay(invoiceId, "refund", 10, "2026-02-03");
        for (int i = 0; i < 300; ++i)
            rows.spend(0.01, "2025-03-20");
    }
    StoreQuery ids = store->exec(QStringLiteral("SELECT DISTINCT company_id FROM expenses ORDER BY 1"));
    while (ids.next())
        companyIds << ids.value(0).toString();
    ASSERT_EQ(companyIds.size(), 2);
    const QString job = MoneyRows::idOf(
        insertRow(*store, QStringLiteral("orders"),
                  Json{{"company_id", text(companyIds[0])}, {"number", "P-1"}, {"status", "new"}}));
    store->exec(QStringLiteral("UPDATE expenses SET order_id = ? WHERE company_id = ?"),
                {job, companyIds[0]});
    insertRow(*store, QStringLiteral("quotes"), Json{{"company_id", text(companyIds[1])}, {"total", 0.3}});

    const SqlDialect &dialect = store->dialect();
    const QString key = dialect.columnType(ColumnKind::Text);
    const QString real = dialect.columnType(ColumnKind::Real);
    const QString integer = dialect.columnType(ColumnKind::Integer);
    const QString money = QStringLiteral(" %1 NOT NULL DEFAULT 0").arg(real);
    const QString count = QStringLiteral(" %1 NOT NULL DEFAULT 0").arg(integer);
    store->execAll({
        QStringLiteral("DROP TABLE finance_months"),
        QStringLiteral("CREATE TABLE finance_months (company_id %1 NOT NULL, month %1 NOT NULL, collected%2, "
                       "invoiced%2, expenses%2, PRIMARY KEY (company_id, month))")
            .arg(key, money),
        QStringLiteral("DROP TABLE company_open_invoices"),
        QStringLiteral("CREATE TABLE company_open_invoices (company_id %1 NOT NULL PRIMARY KEY, invoices%2, "
                       "owed%3)")
            .arg(key, count, money),
        QStringLiteral("DROP TABLE company_quotes"),
        QStringLiteral("CREATE TABLE company_quotes (company_id %1 NOT NULL PRIMARY KEY, quotes%2, quoted%3)")
            .arg(key, count, money),
        QStringLiteral("DROP TABLE company_counts"),
        QStringLiteral(
            "CREATE TABLE company_counts (company_id %1 NOT NULL PRIMARY KEY, members%2, orders%2, "
            "invoices%2, customers%2, revenue%3)")
            .arg(key, count, money),
    });
    for (const QString &company : companyIds) {
        store->exec(
            QStringLiteral("INSERT INTO finance_months VALUES (?, '2025-03', 0.0000001, 0, 2.93), "
                           "(?, '2026-01', 100.25, 250.5000001, 0), (?, '2019-01', -0.0000001, 0, 0)"),
            {company, company, company});
        store->exec(QStringLiteral("INSERT INTO company_open_invoices VALUES (?, 1, 250.49)"), {company});
        store->exec(QStringLiteral("INSERT INTO company_quotes VALUES (?, 1, 0.30000000000000004)"),
                    {company});
        store->exec(QStringLiteral("INSERT INTO company_counts VALUES (?, 0, 0, 1, 0, 90.2499999)"),
                    {company});
    }
    store->exec(QStringLiteral("UPDATE orders SET linked_expenses = 2.9999999999999796"));

    // Run twice, as a store whose record of its steps was lost runs them again: the same sums.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        runStepsFrom(*store, step);
        expectKeptMoneyIsRecount(*store);
        StoreQuery march = store->exec(
            QStringLiteral(
                "SELECT expenses_cents FROM finance_months WHERE company_id = ? AND month = '2025-03'"),
            {companyIds[1]});
        ASSERT_TRUE(march.next());
        EXPECT_EQ(march.value(0).toLongLong(), 300);
        StoreQuery linked =
            store->exec(QStringLiteral("SELECT linked_expenses FROM orders WHERE id = ?"), {job});
        ASSERT_TRUE(linked.next());
        EXPECT_EQ(linked.value(0).toDouble(), 3.0);
    }
    // The triggers made again keep the sums in cents.
    const QString invoiceId = companies[0].invoice(5, "2026-03-03");
    companies[0].pay(invoiceId, "payment", 5, "2026-03-04");
    store->exec(QStringLiteral("UPDATE invoices SET paid = 5 WHERE id = ?"), {invoiceId});
    store->exec(QStringLiteral("DELETE FROM expenses WHERE company_id = ? AND id IN (SELECT id FROM expenses "
                               "WHERE company_id = ? ORDER BY id LIMIT 100)"),
                {companyIds[0], companyIds[0]});
    expectKeptMoneyIsRecount(*store);
}

/** Writers of one month on several connections at once (a shared SQLite file, or PostgreSQL). */
class SharedFinanceMonthsTest : public FinanceMonthsTest
{
protected:
    void adjust(Settings &settings) override { settings.db = Settings::forTests(m_dir.path()).db; }
};

TEST_F(SharedFinanceMonthsTest, WritersOfOneMonthAllCount)
{
    // Two payments are written while another connection has written one of the same month and not
    // committed: each writer waits for the month and adds to what the others left, whoever commits first.
    MoneyRows rows(store(), company);
    const QString invoiceId = rows.invoice(900, "2026-03-01");
    rows.pay(invoiceId, "payment", 1, "2026-03-01");
    std::vector<std::unique_ptr<QThread>> writers;
    const std::unique_ptr<Store> holder = Store::open(m_settings.db);
    holder->transaction([&] {
        MoneyRows(*holder, company).pay(invoiceId, "payment", 10, "2026-03-02");
        for (double amount : {100.0, 1000.0})
            writers.push_back(std::unique_ptr<QThread>(QThread::create([this, invoiceId, amount] {
                const std::unique_ptr<Store> own = Store::open(m_settings.db);
                MoneyRows(*own, company).pay(invoiceId, "deposit", amount, "2026-03-03");
            })));
        for (const auto &writer : writers)
            writer->start();
        waitForLockWaiters(*holder, 2);
    });
    for (const auto &writer : writers)
        writer->wait();
    expectKeptMoneyIsRecount(store());
    StoreQuery march = store().exec(
        QStringLiteral(
            "SELECT collected_cents FROM finance_months WHERE company_id = ? AND month = '2026-03'"),
        {company});
    ASSERT_TRUE(march.next());
    EXPECT_EQ(march.value(0).toLongLong(), 111'100);
}

/** An amount of every size a row may hold. */
struct SizedAmount
{
    const char *name;
    double amount;
};

/** One writer's rows of one amount that come and go: written in one transaction, then changed,
 *  moved between months, invoices and jobs, cancelled and deleted a statement at a time. Its rows are
 *  found again by their notes ("<tag>/even", "<tag>/odd"); `jobs` are two orders of the company. */
void comeAndGo(Store &store, const QString &company, const std::string &tag, double amount,
               const QStringList &jobs)
{
    constexpr int kRows = 100;
    const auto note = [&tag](int i) { return tag + (i % 2 ? "/odd" : "/even"); };
    const QString even = QString::fromStdString(tag + "/even");
    const QString odd = QString::fromStdString(tag + "/odd");
    store.transaction([&] {
        QList<Json> invoices, quotes, expenses;
        for (int i = 0; i < kRows; ++i) {
            invoices << Json{{"company_id", text(company)},
                             {"number", tag + "-" + std::to_string(i)},
                             {"status", "open"},
                             {"total", amount},
                             {"paid", 0},
                             {"issue_date", "2025-03-05"},
                             {"notes", note(i)}};
            quotes << Json{{"company_id", text(company)}, {"total", std::abs(amount)}, {"notes", note(i)}};
            expenses << Json{
                {"company_id", text(company)}, {"category", "materials"},       {"amount", amount},
                {"spent_at", "2025-03-14"},    {"order_id", text(jobs[i % 2])}, {"notes", note(i)}};
        }
        insertRows(store, QStringLiteral("invoices"), invoices);
        insertRows(store, QStringLiteral("quotes"), quotes);
        insertRows(store, QStringLiteral("expenses"), expenses);
        StoreQuery first =
            store.exec(QStringLiteral("SELECT id FROM invoices WHERE notes = ? ORDER BY number"), {even});
        ASSERT_TRUE(first.next());
        QList<Json> payments;
        for (int i = 0; i < kRows; ++i)
            payments << Json{{"company_id", text(company)},
                             {"invoice_id", text(first.value(0).toString())},
                             {"amount", std::abs(amount)},
                             {"method", "bank"},
                             {"kind", i % 3 ? "payment" : "refund"},
                             {"paid_at", "2025-03-07"},
                             {"notes", note(i)}};
        insertRows(store, QStringLiteral("payments"), payments);
    });
    const auto exec = [&store](const char *sql, const QVariantList &binds) {
        store.exec(QLatin1String(sql), binds);
    };
    // Changed, and moved between jobs, months and invoices.
    exec("UPDATE expenses SET order_id = ?, amount = 0.01 WHERE notes = ?", {jobs[0], odd});
    exec("UPDATE expenses SET spent_at = '2025-04-02' WHERE notes = ?", {even});
    exec("UPDATE invoices SET status = 'cancelled' WHERE notes = ?", {odd});
    exec("UPDATE invoices SET paid = total WHERE notes = ? AND number <> ?",
         {even, QString::fromStdString(tag + "-0")});
    exec("UPDATE payments SET invoice_id = (SELECT id FROM invoices WHERE notes = ? AND number = ?) "
         "WHERE notes = ?",
         {even, QString::fromStdString(tag + "-2"), odd});
    exec("UPDATE payments SET amount = 0.02, kind = 'payment' WHERE notes = ?", {even});
    exec("UPDATE quotes SET total = 0.01 WHERE notes = ?", {odd});
    // Deleted.
    exec("DELETE FROM expenses WHERE notes = ?", {even});
    exec("DELETE FROM invoices WHERE notes = ?", {odd});
    exec("DELETE FROM payments WHERE notes = ?", {even});
    exec("DELETE FROM quotes WHERE notes = ?", {even});
}

TEST_F(SharedFinanceMonthsTest, AmountsOfEverySizeWrittenFromTwoConnectionsAtOnceKeepEveryCent)
{
    // Two connections write, change, move and delete rows of the same company and months at once, an
    // amount at a time: large and tiny, of either sign. Every kept sum of money ends as a recount.
    const SizedAmount amounts[] = {
        {"large", 999'999'999.99}, {"tiny", 0.01},        {"large negative", -999'999'999.99},
        {"tiny negative", -0.01},  {"cents", 123'456.78}, {"bound", 1e9}};
    QStringList jobs;
    for (const char *number : {"P-1", "P-2"})
        jobs << MoneyRows::idOf(insertRow(store(), QStringLiteral("orders"),
                                          Json{{"company_id", text(company)},
                                               {"number", number},
                                               {"status", "new"},
                                               {"quote_id", text(newQuote())}}));
    for (const SizedAmount &sized : amounts) {
        SCOPED_TRACE(sized.name);
        std::vector<std::unique_ptr<QThread>> writers;
        for (int writer = 0; writer < 2; ++writer)
            writers.push_back(std::unique_ptr<QThread>(QThread::create([&, writer] {
                try {
                    const std::unique_ptr<Store> own = Store::open(m_settings.db);
                    comeAndGo(*own, company, std::string(sized.name) + " " + std::to_string(writer),
                              sized.amount, jobs);
                } catch (const std::exception &error) {
                    ADD_FAILURE() << error.what();
                }
            })));
        for (const auto &writer : writers)
            writer->start();
        for (const auto &writer : writers)
            writer->wait();
        expectKeptMoneyIsRecount(store());
    }
    // The tiny amounts that stay are counted to the cent after the large ones went.
    const Response answer = rpc(QStringLiteral("finance_summary"),
                                Json{{"p_company", text(company)},
                                     {"p_from", "2025-03-01"},
                                     {"p_to", "2025-04-01"},
                                     {"p_today", "2025-03-31"}},
                                owner);
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    // Odd expenses of every amount became 0.01 each: 6 amounts × 2 writers × 50.
    EXPECT_EQ(answer.bodyJson()["expenses"].get<double>(), 6.0);
}

} // namespace kept_months
