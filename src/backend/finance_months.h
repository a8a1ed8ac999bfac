#pragma once

#include <QString>
#include <QStringList>

namespace mirovel::backend {

class SqlDialect;

/** The money of each company and month that the finance figures add up, kept by the store in the
 *  undeclared table finance_months (company_id, month "YYYY-MM", and the figures collected, invoiced
 *  and expenses, each in whole cents and ten-thousandths of a cent: see keptMoneyColumns) as the rows
 *  are written, so that a period's figures read one row per month instead of every payment, invoice
 *  and expense of the company:
 *  - collected: Σ amount of the payments paid that month, a refund counting −|amount|;
 *  - invoiced: Σ total of the invoices issued that month that are not cancelled;
 *  - expenses: Σ amount of the expenses spent that month.
 *  Each amount counts within the bound of any amount, as the sums over the rows count it, and in
 *  integers, so a month always equals a recount of its rows to the cent. Triggers on
 *  payments, invoices and expenses add what a write adds and take off what it takes away, whichever
 *  path wrote it; on PostgreSQL an insert or delete of many rows adds each month's share once, and two
 *  writers of one month add in turn (the month's row is locked by the first until it commits). No
 *  client or generic path reads or writes the table. The statements make the table when missing, count
 *  it again from the rows there are and create the triggers; they may run again. */
QStringList financeMonthStatements(const SqlDialect &dialect);

/** The invoices each company is still owed, kept the same way in the undeclared table
 *  company_open_invoices (company_id, invoices, owed in cents and ten-thousandths of a cent): the
 *  count of its open invoices (not cancelled, more than the tolerance still owed, whatever their
 *  dates) and Σ (total − paid) over them, each amount within the bound of any amount. A payment that
 *  changes what an invoice was paid moves it. So the summary's outstanding money reads one row, not
 *  every open invoice of the company. */
QStringList openInvoiceSumStatements(const SqlDialect &dialect);

/** What a payment adds to the money collected (`prefix`: the row's alias and a point, or nothing). */
QString collectedAmountSql(const QString &prefix = {});

/** A stored amount as the sums count it: 0 when null, and within the bound of any amount. */
QString boundedAmountSql(const QString &column);

/** The month "YYYY-MM" of a date column or expression, in the store's own terms. */
QString monthOfSql(const SqlDialect &dialect, const QString &date);

} // namespace mirovel::backend
