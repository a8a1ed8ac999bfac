#pragma once

#include "catalog/production_plan.h"
#include "data/order_item.h"
#include "data/order_row.h"
#include "documents/document_catalog.h"
#include "l10n/strings.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace mirovel::documents {

/** A document that would hold nothing: an order without units has no labels, one without profile
 *  pieces no cutting list. No empty file is written for it. */
class NothingToPrint : public DocumentError
{
public:
    NothingToPrint() : DocumentError("nothing to print") {}
};

/** The workshop's prints of a production order. Builders take every value they print as arguments,
 *  so they run off the UI thread, and return new PDF bytes that belong to the caller. */
class ProductionPdf
{
public:
    ProductionPdf() = delete;

    /** The cutting list: A4 on its side, for every profile article its bars to scale with each
     *  piece's length, angles and label and the bar's remainder (offcuts of 500 mm and more
     *  highlighted), and the pieces too long for a bar. The header repeats on every page with the
     *  page count. In the language of `s`. Throws NothingToPrint for a plan without pieces. */
    static QByteArray cutList(const QString &companyName, const data::OrderRow &order,
                              const catalog::ProductionPlan &plan, const l10n::S &s);

    /** One 62 × 29 mm label per produced unit, by position and serial: the unit code's QR code
     *  (level L) beside the order number, position and unit number, overall size, customer (else
     *  the company's name) and the code. The same in every language. Throws NothingToPrint when no
     *  position has units. */
    static QByteArray labels(const QString &companyName, const std::vector<data::OrderItem> &items,
                             const data::OrderRow &order);
};

} // namespace mirovel::documents
