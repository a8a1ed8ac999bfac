#pragma once

#include <QString>

namespace mirovel::l10n {
class S;
}

/** Words of the finance page, its invoices, debts, payments and new-invoice dialog that the shared
 *  text table does not hold. */
namespace mirovel::features::finance::texts {

QString summary(const l10n::S &s);
QString invoicesTab(const l10n::S &s);
QString debts(const l10n::S &s);
QString expenses(const l10n::S &s);
QString profitPerJob(const l10n::S &s);
QString newInvoice(const l10n::S &s);
QString previewInvoice(const l10n::S &s);
QString comesLater(const l10n::S &s);

QString noInvoices(const l10n::S &s);
QString noInvoicesBody(const l10n::S &s);
QString nobodyOwes(const l10n::S &s);
QString totalOutstanding(const l10n::S &s);
/** The column of the debts' invoice count. */
QString invoicesColumn(const l10n::S &s);
QString oldestDue(const l10n::S &s);
QString owed(const l10n::S &s);
QString paid(const l10n::S &s);
QString cancelled(const l10n::S &s);
QString overdue(const l10n::S &s);
QString partlyPaid(const l10n::S &s);
QString unpaid(const l10n::S &s);

QString invoice(const l10n::S &s);
QString due(const l10n::S &s);
QString recordPayment(const l10n::S &s);
QString net(const l10n::S &s);
QString withoutVat(const l10n::S &s);
QString leftToPay(const l10n::S &s);
QString amount(const l10n::S &s);
QString method(const l10n::S &s);
QString type(const l10n::S &s);
QString paymentRecorded(const l10n::S &s);
QString amountAboveZero(const l10n::S &s);
/** The label of a payment method ("cash", "bank", "card", "other"); empty for another. */
QString methodLabel(const l10n::S &s, const QString &method);
QString deposit(const l10n::S &s);
QString payment(const l10n::S &s);

QString fromQuote(const l10n::S &s);
QString freeInvoice(const l10n::S &s);
QString noQuoteToInvoice(const l10n::S &s);
QString lines(const l10n::S &s);
QString lineHint(const l10n::S &s);
QString addLine(const l10n::S &s);
/** "With VAT 18%". */
QString withVat(const l10n::S &s, int rate);
QString paymentTerm(const l10n::S &s);
QString days(const l10n::S &s);
QString noteOptional(const l10n::S &s);
QString issueInvoice(const l10n::S &s);
QString addDescribedLine(const l10n::S &s);

QString thisMonth(const l10n::S &s);
QString lastMonth(const l10n::S &s);
QString thisYear(const l10n::S &s);
QString allTime(const l10n::S &s);
QString collected(const l10n::S &s);
QString invoiced(const l10n::S &s);
QString outstanding(const l10n::S &s);
/** The count of open invoices under Outstanding: "3 invoices", the same ending for every count. */
QString invoiceCount(const l10n::S &s, qint64 count);
QString collectedLessExpenses(const l10n::S &s);
QString collectedSixMonths(const l10n::S &s);
QString needsAttention(const l10n::S &s);
/** The column of a due day. */
QString dueColumn(const l10n::S &s);
QString noOverdue(const l10n::S &s);

QString noJobs(const l10n::S &s);
QString noJobsBody(const l10n::S &s);
QString salesNet(const l10n::S &s);
/** A count of jobs: "1 job", "3 jobs". */
QString jobs(const l10n::S &s, int count);
QString plannedProfit(const l10n::S &s);
QString realProfit(const l10n::S &s);
QString takeMaterial(const l10n::S &s);
QString orderColumn(const l10n::S &s);
QString sale(const l10n::S &s);
QString plannedCost(const l10n::S &s);
QString realCost(const l10n::S &s);
QString profit(const l10n::S &s);
QString margin(const l10n::S &s);
QString profitNote(const l10n::S &s);

/** An expense category's label by its key; empty for another key. */
QString categoryName(const l10n::S &s, const QString &key);
QString noExpenses(const l10n::S &s);
QString noExpensesBody(const l10n::S &s);
QString newExpense(const l10n::S &s);
QString category(const l10n::S &s);
QString repeats(const l10n::S &s);
QString no(const l10n::S &s);
QString monthly(const l10n::S &s);
QString yearly(const l10n::S &s);
QString linkOrder(const l10n::S &s);
QString noOrder(const l10n::S &s);

} // namespace mirovel::features::finance::texts
