#pragma once

#include "data/company_info.h"
#include "engine/json.h"
#include "l10n/strings.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <vector>

namespace mirovel::documents {

/** One line of an invoice as the service stored it. */
struct InvoiceLine
{
    /** The position's label or number as text; empty when it has none. */
    QString position;
    QString description;
    double qty = 0;
    double unitPrice = 0;
    double total = 0;
};

/** The lines of a stored `lines` value: a list of objects; anything else is no line, a missing
 *  number counts 0. */
std::vector<InvoiceLine> invoiceLines(const Json &lines);

/** Everything an invoice document prints. Built from values alone, so that it runs off the UI
 *  thread. */
struct InvoiceDocument
{
    data::CompanyInfo company;
    /** The invoice row with its customer embedded under "customers" (null for none). */
    Json invoice;
    std::vector<InvoiceLine> lines;
    /** The text table of the document's language. */
    l10n::S s;
    /** The company's images by kind ("logo", "signature", "stamp"); the print options choose
     *  which of them print. */
    QMap<QString, QByteArray> images;
};

/** The invoice as an A4 PDF: the company's head with the number and dates on the first page only,
 *  the customer, the lines (a page breaks between rows), the totals, notes, bank accounts and the
 *  signature field; every page's footer carries the number and "n/N". Entries: title "Fatura "
 *  and the number, author the company's name, creator "Mirovel". Money prints from the stored
 *  values, two decimals and a hyphen for a minus. Throws when a font cannot be loaded or the PDF
 *  cannot be written. */
QByteArray invoicePdf(const InvoiceDocument &document);

/** The invoice's file name in the language of `s`: "invoice-" ("fatura-", "faktura-", …), the number
 *  without "/" and "\", ".pdf". */
QString invoiceFileName(const QString &number, const l10n::S &s);

} // namespace mirovel::documents
