#pragma once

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

} // namespace mirovel::backend
