#pragma once

#include "data/customer.h"
#include "data/quote_row.h"
#include "engine/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <vector>

class QWidget;

namespace mirovel::data {
class Repo;
}

namespace mirovel::features::finance {

/** The quotes that may be invoiced by their own state: sent, viewed, accepted or converted, with a
 *  total above 0, in the order given. */
std::vector<data::QuoteRow> invoiceableQuotes(const std::vector<data::QuoteRow> &quotes);

/** `quotes` without those that `invoices` (rows with "quote_id" and "status") give an invoice that is
 *  not cancelled. */
std::vector<data::QuoteRow> withoutInvoice(const std::vector<data::QuoteRow> &quotes, const Json &invoices);

/** The VAT rate the dialog offers: the company's when above 0, else 18. */
double offeredVatRate(double companyRate);

/** A free line's quantity or unit price as typed: trimmed, "," read as ".", and 0 for text that is
 *  no number. */
double typedNumber(const QString &text);

/** The payment term as typed: a whole number of days, 15 for anything else (an empty field too). */
int typedTerm(const QString &text);

/** Issues an invoice from one of `quotes` or from free lines, with or without VAT at the company's
 *  rate (`vatRate`, 18 when 0 or less): the service numbers it and computes its figures; the totals
 *  shown are a preview with the same cent rounding. Ends with the new invoice's id, or nothing when
 *  cancelled. A refused or failed call keeps the dialog open with every entry as it was.
 *
 *  Object names: newInvoice (the body), invoiceMode, invoiceQuote, invoiceNoQuote, invoiceFree,
 *  invoiceCustomer, invoiceLine (one per line) with lineDescription, lineQty, linePrice, lineTotal
 *  and lineDelete inside, invoiceAddLine, invoiceVat, invoiceTerm, invoiceNote, invoiceNet,
 *  invoiceVatLabel, invoiceVatAmount, invoiceTotal, invoiceError, invoiceCancel, invoiceIssue. */
QCoro::Task<std::optional<QString>> showNewInvoice(QWidget *context, std::vector<data::QuoteRow> quotes,
                                                   data::Repo &repo, double vatRate);

} // namespace mirovel::features::finance
