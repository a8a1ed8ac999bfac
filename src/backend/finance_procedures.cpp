#include "backend/api_error.h"
#include "backend/bounded_values.h"
#include "backend/open_invoice.h"
#include "backend/procedure_params.h"
#include "backend/procedures.h"
#include "backend/roles.h"
#include "backend/schema.h"
#include "backend/store.h"
#include "engine/rounding.h"

namespace mirovel::backend {

namespace {

using engine::round2;

constexpr int kChartMonths = 6;

std::string isoDay(const QDate &date)
{
    return date.toString(Qt::ISODate).toStdString();
}

QString isoDayText(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

/** A stored amount as the sums count it: 0 when null, and within the bound of any amount, so that a
 *  row stored before the bound was checked cannot overflow a sum (bounded_values.h). */
QString amountSql(const QString &column)
{
    return boundedSql(QStringLiteral("COALESCE(%1, 0)").arg(column), bounds::money);
}

/** What a payment adds to the money collected: a refund takes its amount off whatever sign it was
 *  stored with, every other kind adds its amount. One expression for the period and the chart, so
 *  that a refund lowers both. */
const QString kCollectedAmount = QStringLiteral("CASE WHEN kind = 'refund' THEN -ABS(%1) ELSE %1 END")
                                     .arg(amountSql(QStringLiteral("amount")));

/** What an invoice still owes. */
const QString kOwed =
    amountSql(QStringLiteral("i.total")) + QStringLiteral(" - ") + amountSql(QStringLiteral("i.paid"));

/** An invoice still owed (the open invoices' own index serves it). */
const QString kOpenInvoice = openInvoiceSql(QStringLiteral("i."));

} // namespace

/** finance_summary(p_company, p_from, p_to, p_today): the finance page's summary counted over every
 *  row of the company where the rows are, so a company past any page of rows still sees its money.
 *  The period is [p_from, p_to); p_today is the caller's own day (the chart's last month and what
 *  is overdue), not the service's. Expense figures go to the roles that see costs only: for the
 *  others the key is absent and the expenses are not read. Sums are rounded to the cent at the end. */
Json Procedures::financeSummary(Context &context)
{
    const QString companyId = companyParam(context);
    const QDate from = dateParam(context.params, "p_from");
    const QDate to = dateParam(context.params, "p_to");
    const QDate todayThere = dateParam(context.params, "p_today");
    const QString role =
        requireRole(context.caller, companyId, roles::BILL, QStringLiteral("finance_summary"));

    StoreQuery collectedQuery = m_store.exec(QStringLiteral("SELECT SUM(") + kCollectedAmount +
                                                 QStringLiteral(") FROM payments WHERE company_id = ? "
                                                                "AND paid_at >= ? AND paid_at < ?"),
                                             {companyId, isoDayText(from), isoDayText(to)});
    const double collected = collectedQuery.next() ? collectedQuery.value(0).toDouble() : 0.0;

    StoreQuery invoicedQuery =
        m_store.exec(QStringLiteral("SELECT SUM(") + amountSql(QStringLiteral("total")) +
                         QStringLiteral(") FROM invoices WHERE company_id = ? "
                                        "AND status <> 'cancelled' AND issue_date >= ? AND issue_date < ?"),
                     {companyId, isoDayText(from), isoDayText(to)});
    const double invoiced = invoicedQuery.next() ? invoicedQuery.value(0).toDouble() : 0.0;

    StoreQuery openQuery = m_store.exec(
        QStringLiteral("SELECT SUM(") + kOwed +
            QStringLiteral("), COUNT(*) FROM invoices i WHERE i.company_id = ? AND ") + kOpenInvoice,
        {companyId});
    double outstanding = 0.0;
    qint64 openCount = 0;
    if (openQuery.next()) {
        outstanding = openQuery.value(0).toDouble();
        openCount = openQuery.value(1).toLongLong();
    }

    // The chart: day sums of the six months, put into their months here (one statement on both stores,
    // without a dialect's month function).
    const QDate firstMonth = QDate(todayThere.year(), todayThere.month(), 1).addMonths(1 - kChartMonths);
    const QDate pastLastMonth = QDate(todayThere.year(), todayThere.month(), 1).addMonths(1);
    double monthSums[kChartMonths] = {};
    StoreQuery daysQuery = m_store.exec(QStringLiteral("SELECT paid_at, SUM(") + kCollectedAmount +
                                            QStringLiteral(") FROM payments WHERE company_id = ? AND "
                                                           "paid_at >= ? AND paid_at < ? GROUP BY paid_at"),
                                        {companyId, isoDayText(firstMonth), isoDayText(pastLastMonth)});
    while (daysQuery.next()) {
        const QDate paid = daysQuery.value(0).toDate();
        const int index = (paid.year() - firstMonth.year()) * 12 + paid.month() - firstMonth.month();
        if (index >= 0 && index < kChartMonths)
            monthSums[index] += daysQuery.value(1).toDouble();
    }
    Json months = Json::array();
    for (int index = 0; index < kChartMonths; ++index)
        months.push_back(
            Json{{"month", firstMonth.addMonths(index).toString(QStringLiteral("yyyy-MM")).toStdString()},
                 {"collected", round2(monthSums[index])}});

    Json overdue = Json::array();
    StoreQuery overdueQuery =
        m_store.exec(QStringLiteral("SELECT i.id, i.number, c.name, i.due_date, ") + kOwed +
                         QStringLiteral(" FROM invoices i LEFT JOIN customers c ON c.id = i.customer_id "
                                        "WHERE i.company_id = ? AND ") +
                         kOpenInvoice +
                         QStringLiteral(" AND i.due_date IS NOT NULL AND i.due_date < ? "
                                        "ORDER BY i.created_at DESC, i.id DESC"),
                     {companyId, isoDayText(todayThere)});
    while (overdueQuery.next()) {
        const QVariant name = overdueQuery.value(2);
        overdue.push_back(
            Json{{"id", overdueQuery.value(0).toString().toStdString()},
                 {"number", overdueQuery.value(1).toString().toStdString()},
                 {"customer_name", name.isNull() ? Json(nullptr) : Json(name.toString().toStdString())},
                 {"due_date", isoDay(overdueQuery.value(3).toDate())},
                 {"owed", round2(overdueQuery.value(4).toDouble())}});
    }

    Json reply{{"collected", round2(collected)},     {"invoiced", round2(invoiced)},
               {"outstanding", round2(outstanding)}, {"open_count", openCount},
               {"months", std::move(months)},        {"overdue", std::move(overdue)}};
    if (roles::fromName(role) & roles::COST) {
        StoreQuery expenses =
            m_store.exec(QStringLiteral("SELECT SUM(") + amountSql(QStringLiteral("amount")) +
                             QStringLiteral(") FROM expenses "
                                            "WHERE company_id = ? AND spent_at >= ? AND spent_at < ?"),
                         {companyId, isoDayText(from), isoDayText(to)});
        reply["expenses"] = round2(expenses.next() ? expenses.value(0).toDouble() : 0.0);
    }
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

    // A kept sum is null when it is over no rows: an order with a consumption move has a real cost
    // even when the move is worth nothing, one with neither a move nor a linked expense has none.
    StoreQuery jobRows = m_store.exec(
        QStringLiteral(
            "SELECT o.id, o.number, c.name, q.subtotal, q.discount, q.planned_cost, o.material_cost, "
            "o.linked_expenses FROM orders o JOIN quotes q ON q.id = o.quote_id "
            "LEFT JOIN customers c ON c.id = o.customer_id "
            "WHERE o.company_id = ? AND o.status <> 'cancelled' ORDER BY o.created_at DESC, o.id DESC"),
        {companyId});
    // Ten thousand jobs are a megabyte of reply: each row's keys are appended without a look-up
    // (they are distinct) and its values moved in, not copied from an initializer list.
    static const std::string keys[] = {"order_id",     "number",        "customer_name", "sale",
                                       "planned_cost", "material_cost", "expenses",      "has_real_cost"};
    Json list = Json::array();
    auto &rows = list.get_ref<Json::array_t &>();
    while (jobRows.next()) {
        const QVariant name = jobRows.value(2);
        const QVariant materialCost = jobRows.value(6);
        const QVariant linked = jobRows.value(7);
        Json row = Json::object();
        auto &fields = static_cast<Json::object_t::Container &>(row.get_ref<Json::object_t &>());
        fields.reserve(std::size(keys));
        fields.emplace_back(keys[0], jobRows.value(0).toString().toStdString());
        fields.emplace_back(keys[1], jobRows.value(1).toString().toStdString());
        fields.emplace_back(keys[2], name.isNull() ? Json(nullptr) : Json(name.toString().toStdString()));
        fields.emplace_back(keys[3], boundedValue(jobRows.value(3).toDouble(), bounds::money) -
                                         boundedValue(jobRows.value(4).toDouble(), bounds::money));
        fields.emplace_back(keys[4], jobRows.value(5).toDouble());
        fields.emplace_back(keys[5], materialCost.toDouble());
        fields.emplace_back(keys[6], linked.toDouble());
        fields.emplace_back(keys[7], !materialCost.isNull() || !linked.isNull());
        rows.push_back(std::move(row));
    }
    return list;
}

} // namespace mirovel::backend
