/*
 * Declares the words of the stock pages as free functions of one shape: each takes the current
 * strings and returns the text in their language. Callers ask for a text when they build a widget
 * or a cell, so a language change shows only once that is built again.
 */
#pragma once

#include <QString>

namespace mirovel::l10n {
// A declaration is enough here because the functions take `S` by reference; the source file
// includes the full strings header.
class S;
struct Noun;
} // namespace mirovel::l10n

/** Words of the stock page, its suppliers, purchase orders and offcuts that the shared text table
 *  does not hold. */
namespace mirovel::features::stock::texts {

QString stockTab(const l10n::S &s);
QString offcuts(const l10n::S &s);
QString purchaseOrders(const l10n::S &s);
QString suppliers(const l10n::S &s);
QString addOffcut(const l10n::S &s);
QString newOrder(const l10n::S &s);
QString newSupplier(const l10n::S &s);

// A name ending in Body is the longer text that goes with the title of the same name, here
// noSuppliers().
QString noSuppliers(const l10n::S &s);
QString noSuppliersBody(const l10n::S &s);
QString contact(const l10n::S &s);
QString contactPerson(const l10n::S &s);

QString addSupplierFirst(const l10n::S &s);
QString newPurchaseOrder(const l10n::S &s);
QString supplier(const l10n::S &s);

QString noPurchaseOrders(const l10n::S &s);
QString noPurchaseOrdersBody(const l10n::S &s);
QString poSent(const l10n::S &s);
QString poPartial(const l10n::S &s);
QString poCancelled(const l10n::S &s);
QString poDraft(const l10n::S &s);
QString addArticle(const l10n::S &s);
QString addWhatIsLow(const l10n::S &s);
QString markSent(const l10n::S &s);
QString receiveGoods(const l10n::S &s);
QString orderEmpty(const l10n::S &s);
QString orderEmptyBody(const l10n::S &s);
QString article(const l10n::S &s);
QString price(const l10n::S &s);
QString received(const l10n::S &s);
QString purchasePrice(const l10n::S &s);
QString lowAdded(const l10n::S &s);
QString goodsReceived(const l10n::S &s);

// Many of the names from here on are short, such as `low` or `code`. Callers write them with
// `texts::` in front, which keeps them apart from their own locals: StockTab has a tile called
// `low` beside texts::low().
QString articles(const l10n::S &s);
QString belowMinimum(const l10n::S &s);
QString stockValue(const l10n::S &s);
QString code(const l10n::S &s);
QString inStock(const l10n::S &s);
QString minimum(const l10n::S &s);
QString out(const l10n::S &s);
QString low(const l10n::S &s);
QString ok(const l10n::S &s);
QString nothingBelowMinimum(const l10n::S &s);
QString record(const l10n::S &s);
QString movement(const l10n::S &s);
QString stockIn(const l10n::S &s);
QString stockOut(const l10n::S &s);
QString countNow(const l10n::S &s);
QString inStockNow(const l10n::S &s);
QString quantityNegative(const l10n::S &s);

QString noOffcuts(const l10n::S &s);
QString noOffcutsBody(const l10n::S &s);
QString profile(const l10n::S &s);
QString length(const l10n::S &s);
QString location(const l10n::S &s);
QString used(const l10n::S &s);
QString newOffcut(const l10n::S &s);
QString locationRack(const l10n::S &s);
QString lengthAtLeast(const l10n::S &s);

} // namespace mirovel::features::stock::texts
