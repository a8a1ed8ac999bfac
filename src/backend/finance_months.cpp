/*
 * Describes two kept tables, money per company and month and open invoices per company, as SQL
 * fragments that keptSumStatements turns into statements; nothing is executed here. Column names
 * in the descriptions start with %1, a placeholder left open for the row's prefix. The amount
 * helpers also serve queries that sum rows directly, so both ways of counting agree.
 */
#include "backend/finance_months.h"

#include "backend/bounded_values.h"
#include "backend/kept_sums.h"
#include "backend/open_invoice.h"
#include "backend/schema.h"
#include "backend/sql_dialect.h"

namespace mirovel::backend {

namespace {

/** A table whose rows add to one figure of their company's month: the day that puts a row into its
 *  month, the figure, the row's amount in it, whether a row counts at all, and the terms those read
 *  (a write that changes none of them, an invoice's paid sum, adds nothing). */
SumSource monthSource(const SqlDialect &dialect, const char *table, const char *date, const char *figure,
                      const QString &amount, const QString &counts, const QStringList &read)
{
    return SumSource{
        QLatin1String(table),
        {QStringLiteral("%1company_id"), monthOfSql(dialect, QStringLiteral("%1") + QLatin1String(date))},
        keptMoneyShares(dialect, QLatin1String(figure), amount),
        counts,
        read};
}

KeptSums financeMonths(const SqlDialect &dialect)
{
    // The figure names passed to monthSource must match those passed to keptMoneyColumns. A row
    // without its date has no month and is left out. Status is read as a comparison, so an invoice
    // moving between two uncancelled statuses changes no term.
    return KeptSums{
        QStringLiteral("finance_months"),
        {{QStringLiteral("company_id"), ColumnKind::Text}, {QStringLiteral("month"), ColumnKind::Text}},
        keptMoneyColumns(QStringLiteral("collected")) + keptMoneyColumns(QStringLiteral("invoiced")) +
            keptMoneyColumns(QStringLiteral("expenses")),
        {monthSource(dialect, "payments", "paid_at", "collected", collectedAmountSql(QStringLiteral("%1")),
                     QStringLiteral("%1paid_at IS NOT NULL"),
                     {QStringLiteral("%1company_id"), QStringLiteral("%1paid_at"), QStringLiteral("%1amount"),
                      QStringLiteral("(%1kind = 'refund')")}),
         monthSource(dialect, "invoices", "issue_date", "invoiced",
                     boundedAmountSql(QStringLiteral("%1total")),
                     QStringLiteral("%1issue_date IS NOT NULL AND %1status <> 'cancelled'"),
                     {QStringLiteral("%1company_id"), QStringLiteral("%1issue_date"),
                      QStringLiteral("%1total"), QStringLiteral("(%1status = 'cancelled')")}),
         monthSource(
             dialect, "expenses", "spent_at", "expenses", boundedAmountSql(QStringLiteral("%1amount")),
             QStringLiteral("%1spent_at IS NOT NULL"),
             {QStringLiteral("%1company_id"), QStringLiteral("%1spent_at"), QStringLiteral("%1amount")})}};
}

KeptSums openInvoices(const SqlDialect &dialect)
{
    const QString total = boundedAmountSql(QStringLiteral("%1total"));
    const QString paid = boundedAmountSql(QStringLiteral("%1paid"));
    // Subtracting part by part can leave a negative rest: total 10.00 and paid 4.005 give 600
    // cents and -5000 ten-thousandths, together 5.995.
    return KeptSums{
        QStringLiteral("company_open_invoices"),
        {{QStringLiteral("company_id"), ColumnKind::Text}},
        QList<KeptColumn>{{QStringLiteral("invoices"), ColumnKind::Integer}} +
            keptMoneyColumns(QStringLiteral("owed")),
        {SumSource{QStringLiteral("invoices"),
                   {QStringLiteral("%1company_id")},
                   // What is owed, total − paid, taken apart as each amount is.
                   {{QStringLiteral("invoices"), QStringLiteral("1")},
                    {QStringLiteral("owed_cents"),
                     keptCentsSql(dialect, total) + QStringLiteral(" - ") + keptCentsSql(dialect, paid)},
                    {QStringLiteral("owed_subcents"),
                     QStringLiteral("(%1) - (%2)")
                         .arg(keptSubcentsSql(dialect, total), keptSubcentsSql(dialect, paid))}},
                   openInvoiceSql(QStringLiteral("%1")),
                   {QStringLiteral("%1company_id"), QStringLiteral("%1total"), QStringLiteral("%1paid"),
                    QStringLiteral("(%1status = 'cancelled')")}}}};
}

} // namespace

QString boundedAmountSql(const QString &column)
{
    // Null becomes 0 first, so a missing amount cannot turn total - paid into null.
    return boundedSql(QStringLiteral("COALESCE(%1, 0)").arg(column), bounds::money);
}

QString collectedAmountSql(const QString &prefix)
{
    // Both values go in with one arg call: prefix may itself be "%1", which a second chained call
    // would fill in wrongly. A refund stored as 50 or as -50 counts -50; other kinds keep their
    // sign.
    return QStringLiteral("CASE WHEN %1kind = 'refund' THEN -ABS(%2) ELSE %2 END")
        .arg(prefix, boundedAmountSql(prefix + QStringLiteral("amount")));
}

QString monthOfSql(const SqlDialect &dialect, const QString &date)
{
    // 2024-03-15 gives 2024-03 either way. The zero-padded month makes text order date order,
    // which range conditions on the month rely on.
    return dialect.kind() == SqlDialect::Kind::Postgres ? QStringLiteral("to_char(%1, 'YYYY-MM')").arg(date)
                                                        : QStringLiteral("substr(%1, 1, 7)").arg(date);
}

QStringList financeMonthStatements(const SqlDialect &dialect)
{
    return keptSumStatements(dialect, financeMonths(dialect));
}

// A change of an invoice's paid sum can move this table but not finance_months; a new total can
// move both.
QStringList openInvoiceSumStatements(const SqlDialect &dialect)
{
    return keptSumStatements(dialect, openInvoices(dialect));
}

} // namespace mirovel::backend
