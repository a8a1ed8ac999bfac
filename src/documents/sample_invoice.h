#pragma once

#include "documents/invoice_pdf.h"
#include "l10n/lang.h"

namespace mirovel::documents {

/** An invoice built in code for the shots command's sample document, the document tests and the
 *  benchmark: number "F-2026-0042", issued 14.03.2026 and due 29.03.2026, `lineCount` lines of
 *  windows, doors, glass and services, a business customer with a business number, 18 % VAT, paid
 *  in part, a note, and the sample company with its bank account, logo, signature and stamp. The
 *  same arguments always give the same document text; 60 lines run over two pages. */
InvoiceDocument sampleInvoice(l10n::Lang lang, int lineCount = 60);

} // namespace mirovel::documents
