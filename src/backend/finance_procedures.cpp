#include "backend/api_error.h"
#include "backend/bounded_values.h"
#include "backend/finance_months.h"
#include "backend/json_text.h"
#include "backend/kept_sums.h"
#include "backend/open_invoice.h"
#include "backend/procedure_params.h"
#include "backend/procedures.h"
#include "backend/roles.h"
#include "backend/schema.h"
#include "backend/store.h"
#include "engine/json.h"
#include "engine/rounding.h"

#include <QVariant>
#include <cmath>
#include <string>
#include <string_view>

namespace mirovel::backend {

namespace {

/** A nullable text of a row read in place, as jsonText writes it. */
void appendTextOrNull(std::string &out, const StoreRow &row, int index)
{
    if (row.isNull(index))
        out += "null";
    else
        appendJsonString(out, row.text(index));
}

using engine::round2;

constexpr int kChartMonths = 6;

/** Appends a stored day as the reply writes it: "YYYY-MM-DD" of its calendar day, or "" for what
 *  reads as no day. The store's own text of a day is that already and is copied as it is. */
void appendDay(std::string &out, std::string_view stored)
{
    const auto digits = [stored](size_t from, size_t count) {
        int value = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (stored[i] < '0' || stored[i] > '9')
                return -1;
            value = value * 10 + (stored[i] - '0');
        }
        return value;
    };
    const int year = stored.size() == 10 && stored[4] == '-' && stored[7] == '-' ? digits(0, 4) : -1;
    if (year > 0 && QDate::isValid(year, digits(5, 2), digits(8, 2))) {
        appendJsonString(out, stored);
        return;
    }
    const QDate date = QVariant(QString::fromUtf8(stored.data(), qsizetype(stored.size()))).toDate();
    appendJsonString(out, date.toString(Qt::ISODate).toStdString());
}

QString isoDayText(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

/** The money of a period counted from its rows: collected, invoiced and spent. */
struct FinanceSums
{
    double collected = 0;
    double invoiced = 0;
    double expenses = 0;
};

/** One figure of a period: what the store keeps of its whole months (cents and ten-thousandths of a
 *  cent, see keptMoneyColumns), and what the rows of the period's other days add. */
struct PeriodFigure
{
    qint64 cents = 0;
    qint64 subcents = 0;
    double rows = 0;

    void addKept(const QVariant &keptCents, const QVariant &keptSubcents)
    {
        cents += keptCents.toLongLong();
        subcents += keptSubcents.toLongLong();
    }

    /** The figure rounded to the cent, as round2 rounds the sum of its rows. The rows' sum is taken
     *  apart as a kept figure is (its whole cents, then the rest in ten-thousandths of a cent). */
    double money() const
    {
        const double rowCents = std::trunc(rows * 100.0);
        return moneyOfCents(cents + qint64(rowCents),
                            subcents + qint64(std::llround((rows * 100.0 - rowCents) * 10'000.0)));
    }
};

/** The money of the company's rows dated in [from1, to1) or [from2, to2), counted from the rows
 *  (the expenses only when `expenses`). */
FinanceSums rowSums(Store &store, const QString &companyId, const QDate &from1, const QDate &to1,
                    const QDate &from2, const QDate &to2, bool expenses)
{
    const auto sum = [&](const QString &value, const char *table, const char *date,
                         const QString &condition) {
        const QString day = QLatin1String(date);
        StoreQuery rows =
            store.exec(QStringLiteral("SELECT SUM(%1) FROM %2 WHERE company_id = ?%3 AND "
                                      "((%4 >= ? AND %4 < ?) OR (%4 >= ? AND %4 < ?))")
                           .arg(value, QLatin1String(table), condition, day),
                       {companyId, isoDayText(from1), isoDayText(to1), isoDayText(from2), isoDayText(to2)});
        return rows.next() ? rows.value(0).toDouble() : 0.0;
    };
    FinanceSums sums;
    sums.collected = sum(collectedAmountSql(), "payments", "paid_at", QString());
    sums.invoiced = sum(boundedAmountSql(QStringLiteral("total")), "invoices", "issue_date",
                        QStringLiteral(" AND status <> 'cancelled'"));
    if (expenses)
        sums.expenses = sum(boundedAmountSql(QStringLiteral("amount")), "expenses", "spent_at", QString());
    return sums;
}

} // namespace

/** finance_summary(p_company, p_from, p_to, p_today): the finance page's summary over every row of the
 *  company, so a company past any page of rows still sees its money; the period's and the chart's
 *  sums come from the store's sums per company and month (finance_months.h), so a company's history
 *  costs a row per month. The period is [p_from, p_to); p_today is the caller's own day (the chart's
 *  last month and what is overdue), not the service's. Expense figures go to the roles that see costs
 *  only: for the others the key is absent. Sums are rounded to the cent at the end. */
Json Procedures::financeSummary(Context &context)
{
    const QString companyId = companyParam(context);
    const QDate from = dateParam(context.params, "p_from");
    const QDate to = dateParam(context.params, "p_to");
    const QDate todayThere = dateParam(context.params, "p_today");
    const QString role =
        requireRole(context.caller, companyId, roles::BILL, QStringLiteral("finance_summary"));

    // The whole months of the period are read from the sums the store keeps per company and month;
    // days before its first whole month and from the first day of its last month on (a period that
    // does not begin or end on a first) are counted from their rows.
    const QDate fromMonth(from.year(), from.month(), 1);
    const QDate wholeFrom = from == fromMonth ? from : fromMonth.addMonths(1);
    const QDate wholeTo(to.year(), to.month(), 1);
    const bool wholeMonths = wholeFrom < wholeTo;
    const QDate firstMonth = QDate(todayThere.year(), todayThere.month(), 1).addMonths(1 - kChartMonths);
    const QDate pastLastMonth = QDate(todayThere.year(), todayThere.month(), 1).addMonths(1);
    const auto monthKey = [](const QDate &month) { return month.toString(QStringLiteral("yyyy-MM")); };

    PeriodFigure collected, invoiced, expenses;
    PeriodFigure monthCollected[kChartMonths];
    {
        // Both ranges at once (a company has a row for each month it wrote anything in).
        StoreQuery kept = m_store.exec(
            QStringLiteral(
                "SELECT month, collected_cents, collected_subcents, invoiced_cents, invoiced_subcents, "
                "expenses_cents, expenses_subcents FROM finance_months WHERE company_id = ? "
                "AND ((month >= ? AND month < ?) OR (month >= ? AND month < ?))"),
            {companyId, monthKey(wholeMonths ? wholeFrom : to), monthKey(wholeMonths ? wholeTo : to),
             monthKey(firstMonth), monthKey(pastLastMonth)});
        while (kept.next()) {
            const QDate month =
                QDate::fromString(kept.value(0).toString() + QStringLiteral("-01"), Qt::ISODate);
            if (wholeMonths && month >= wholeFrom && month < wholeTo) {
                collected.addKept(kept.value(1), kept.value(2));
                invoiced.addKept(kept.value(3), kept.value(4));
                expenses.addKept(kept.value(5), kept.value(6));
            }
            const int index = (month.year() - firstMonth.year()) * 12 + month.month() - firstMonth.month();
            if (month.isValid() && index >= 0 && index < kChartMonths)
                monthCollected[index].addKept(kept.value(1), kept.value(2));
        }
    }
    const bool seesCosts = roles::fromName(role) & roles::COST;
    FinanceSums rows;
    if (!wholeMonths)
        rows = rowSums(m_store, companyId, from, to, from, from, seesCosts);
    else if (from < wholeFrom || wholeTo < to)
        rows = rowSums(m_store, companyId, from, wholeFrom, wholeTo, to, seesCosts);
    collected.rows = rows.collected;
    invoiced.rows = rows.invoiced;
    expenses.rows = rows.expenses;

    // What the open invoices still owe, from the sums the store keeps per company.
    StoreQuery openQuery = m_store.exec(
        QStringLiteral(
            "SELECT invoices, owed_cents, owed_subcents FROM company_open_invoices WHERE company_id = ?"),
        {companyId});
    PeriodFigure outstanding;
    qint64 openCount = 0;
    if (openQuery.next()) {
        openCount = openQuery.value(0).toLongLong();
        outstanding.addKept(openQuery.value(1), openQuery.value(2));
    }

    Json months = Json::array();
    for (int index = 0; index < kChartMonths; ++index)
        months.push_back(
            Json{{"month", firstMonth.addMonths(index).toString(QStringLiteral("yyyy-MM")).toStdString()},
                 {"collected", monthCollected[index].money()}});

    // Every overdue invoice, written as the reply's text straight from the statement's rows (a
    // thousand rows as Json values cost more to build, write and free than reading them).
    std::string &overdue = replyBuffer();
    overdue += '[';
    m_store.eachRow(overdueInvoicesSql(), {companyId, isoDayText(todayThere)},
                    [&overdue](const StoreRow &row) {
                        overdue += overdue.size() == 1 ? "{\"id\":" : ",{\"id\":";
                        appendJsonString(overdue, row.text(0));
                        overdue += ",\"number\":";
                        appendJsonString(overdue, row.text(1));
                        overdue += ",\"customer_name\":";
                        appendTextOrNull(overdue, row, 2);
                        overdue += ",\"due_date\":";
                        appendDay(overdue, row.text(3));
                        overdue += ",\"owed\":";
                        appendJsonReal(overdue, round2(row.real(4)));
                        overdue += '}';
                    });
    overdue += ']';

    Json reply{{"collected", collected.money()},     {"invoiced", invoiced.money()},
               {"outstanding", outstanding.money()}, {"open_count", openCount},
               {"months", std::move(months)},        {"overdue", writtenJson(overdue)}};
    if (seesCosts)
        reply["expenses"] = expenses.money();
    return reply;
}

/** job_profits(p_company): every order of the company that came from a quote and is not cancelled,
 *  newest first, with what it was sold for, what it was planned to cost (the cost rows of its quote's
 *  positions), the material taken from stock for it at the articles' purchase prices and the expenses
 *  linked to it. The three costs are the sums the store keeps with each quote and order on every
 *  write of their rows (see jobCostSumStatements), so one row per job is read, not every position,
 *  consumption and expense of the company. The figures are not rounded (the screen rounds what it
 *  shows). Costs: COST roles only. */
Json Procedures::jobProfits(Context &context)
{
    const QString companyId = companyParam(context);
    requireRole(context.caller, companyId, roles::COST, QStringLiteral("job_profits"));

    // Each order keeps its quote's figures and its customer's name (jobListStatements): the company's
    // orders are read alone, newest first along their index. A kept sum is null when it is over no
    // rows: an order with a consumption move has a real cost even when the move is worth nothing, one
    // with neither a move nor a linked expense has none.
    // PostgreSQL's planner counts a sort of a large company's orders cheaper than a walk of their
    // index backwards, yet the sort took twice the walk's time (its memory is taken anew at each call)
    // and grows with the company: the orders are read in the index's order.
    if (m_store.dialect().kind() == SqlDialect::Kind::Postgres)
        m_store.exec(QStringLiteral("SET LOCAL enable_sort = off"));
    // Ten thousand jobs are a megabyte of reply: it is written as text straight from the rows, read
    // in place, as jsonText would write their objects (the Json of eighty thousand values cost more
    // to build, write and free than the statement took).
    std::string &out = replyBuffer();
    out += '[';
    m_store.eachRow(
        QStringLiteral(
            "SELECT id, number, customer_name, quote_subtotal, quote_discount, quote_planned_cost, "
            "material_cost, linked_expenses FROM orders WHERE company_id = ? AND status <> "
            "'cancelled' AND quote_id IS NOT NULL ORDER BY created_at DESC, id DESC"),
        {companyId}, [&out](const StoreRow &row) {
            out += out.size() == 1 ? "{\"order_id\":" : ",{\"order_id\":";
            appendJsonString(out, row.text(0));
            out += ",\"number\":";
            appendJsonString(out, row.text(1));
            out += ",\"customer_name\":";
            appendTextOrNull(out, row, 2);
            out += ",\"sale\":";
            appendJsonReal(out, boundedValue(row.real(3), bounds::money) -
                                    boundedValue(row.real(4), bounds::money));
            out += ",\"planned_cost\":";
            appendJsonReal(out, row.real(5));
            out += ",\"material_cost\":";
            appendJsonReal(out, row.isNull(6) ? 0.0 : row.real(6));
            out += ",\"expenses\":";
            appendJsonReal(out, row.isNull(7) ? 0.0 : row.real(7));
            out += ",\"has_real_cost\":";
            out += !row.isNull(6) || !row.isNull(7) ? "true}" : "false}";
        });
    out += ']';
    return writtenJson(out);
}

} // namespace mirovel::backend
