#pragma once

#include "backend/finance_months.h"
#include "engine/invoice_money.h"

#include <QString>

namespace mirovel::backend {

/** An invoice still owed, as a condition on the invoices' columns (`prefix`: their table's alias and a
 *  point, or nothing): the rule of engine::isInvoiceOpen written for the store. The tolerance is part
 *  of the text, not a bound value, so that the statements match the partial index of open invoices
 *  (a store only uses it for a condition it can see implies the index's own). */
inline QString openInvoiceSql(const QString &prefix = {})
{
    return prefix + QStringLiteral("status <> 'cancelled' AND COALESCE(") + prefix +
           QStringLiteral("total, 0) - COALESCE(") + prefix + QStringLiteral("paid, 0) > ") +
           QString::number(engine::kInvoiceTolerance);
}

/** The company's overdue invoices as the finance summary lists them (binds: the company, the caller's
 *  day), newest created first: id, number, the customer's name, due day and what is still owed. They
 *  are read along the open invoices' index in that order, without a sort. The customer's name is
 *  looked up by its key for each invoice listed: a join left to the planner hashed every customer of
 *  the store when it took a company's open invoices for many. */
inline QString overdueInvoicesSql()
{
    return QStringLiteral(
               "SELECT i.id, i.number, (SELECT c.name FROM customers c WHERE c.id = i.customer_id), "
               "i.due_date, ") +
           boundedAmountSql(QStringLiteral("i.total")) + QStringLiteral(" - ") +
           boundedAmountSql(QStringLiteral("i.paid")) +
           QStringLiteral(" FROM invoices i WHERE i.company_id = ? AND ") +
           openInvoiceSql(QStringLiteral("i.")) +
           QStringLiteral(
               " AND i.due_date IS NOT NULL AND i.due_date < ? ORDER BY i.created_at DESC, i.id DESC");
}

} // namespace mirovel::backend
