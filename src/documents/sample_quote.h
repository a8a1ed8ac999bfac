#pragma once

#include "data/order_item.h"
#include "data/order_row.h"
#include "documents/quote_pdf.h"
#include "engine/quote_template.h"
#include "l10n/lang.h"

#include <memory>
#include <vector>

namespace mirovel::catalog {
class Catalog;
}

namespace mirovel::documents {

// A quote built in code on the demonstration catalogue, with a fixed number and dates, for the
// sample documents of the shots command, the document tests and the benchmarks: a customer; a
// two-leaf window, a door with a panel model, a window with a roller shutter and an extension
// profile; a glass-only row; two services; 5 % discount and 18 % VAT; a company with logo,
// signature, stamp and bank account. The same arguments always give the same document text.

/** The sample quote in `design` and language `lang` on `catalog` (the demonstration catalogue).
 *  Door-panel pictures are read from the program's files. */
QuoteDocument sampleQuote(std::shared_ptr<const catalog::Catalog> catalog, engine::QuoteTemplate design,
                          l10n::Lang lang);

/** The sample quote's positions as order-sheet items, the shutter extras left out of their
 *  detail lines as the order page leaves them. */
std::vector<SheetItem> sampleSheetItems(const QuoteDocument &quote);

/** The production order the sample quote becomes: its positions and quantities, numbered as the
 *  order sheet's sample, one unit per piece with fixed codes ("U-0000000101" for P1's first unit). */
struct SampleOrder
{
    data::OrderRow order;
    std::vector<data::OrderItem> items;
};
SampleOrder sampleOrder(const QuoteDocument &quote);

/** The sample documents' company: name, legal name, address, phones, e-mail, business and VAT
 *  numbers, 18 % VAT, a brand colour and one bank account. */
data::CompanyInfo sampleCompany();
/** The sample company's logo, signature and stamp by their image kinds. */
QMap<QString, QByteArray> sampleBrandImages();

/** A picture drawn in code as PNG bytes, `seed` choosing its colours: the sample's logo, photos,
 *  signature and stamp. */
QByteArray samplePicture(QSize size, int seed);

} // namespace mirovel::documents
