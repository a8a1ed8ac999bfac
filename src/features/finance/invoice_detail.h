#pragma once

#include "engine/json.h"
#include "shared/form.h"

#include <QDateTime>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>

namespace mirovel::l10n {
class S;
}

namespace mirovel::features::finance {

/** What the detail's buttons ask of the page. */
struct InvoiceDetailActions
{
    std::function<void()> back;
    std::function<void()> recordPayment;
    std::function<void()> preview;
    std::function<void()> pdf;
};

/** One invoice: back arrow, "Invoice <number>", its status chip, "Preview" (to print), "PDF" and, while money
 * is left on an invoice that is not cancelled, "Record payment"; the customer and dates; the lines; and the
 *  totals with every payment, oldest first, and what is left to pay (never below 0 here, in the
 *  danger colour while more than half a cent is left).
 *
 *  Object names: invoiceDetail, invoiceBack, invoiceTitle, invoiceChip, invoicePreview, invoicePdf,
 * invoicePay, invoiceInfo, invoiceLines, invoiceNet, invoiceVat, invoiceTotal, invoicePayment_<n> (from 0),
 *  invoiceLeft; each totals line holds a label and a value named <line>Label and <line>Value. */
QWidget *invoiceDetail(const Json &invoice, const Json &payments, const QDateTime &now,
                       const InvoiceDetailActions &actions);

/** The fields of "Record payment": amount, date, method, kind, notes. */
QList<shared::F> paymentFields(const l10n::S &s);
/** Its start values: what is left rounded to cents, today, cash, and "deposit" while the invoice has
 *  no payment and nothing paid, else "payment". */
QVariantMap paymentInitial(const Json &invoice, const Json &payments, const QDate &today);
/** "Amount must be above zero." for an amount that is not. */
std::optional<QString> paymentProblem(const shared::FormValues &values, const l10n::S &s);
/** The `payments` row of the form's values for `invoice`. */
Json paymentRow(const shared::FormValues &values, const Json &invoice, const std::optional<QString> &userId);

} // namespace mirovel::features::finance
