#include "features/stock/stock_texts.h"

#include "l10n/strings.h"

namespace mirovel::features::stock::texts {

namespace {

QString t(const l10n::S &s, const char *sq, const char *en, const char *sr)
{
    return s.t(QString::fromUtf8(sq), QString::fromUtf8(en), QString::fromUtf8(sr));
}

} // namespace

QString stockTab(const l10n::S &s)
{
    return t(s, "Stoku", "Stock", "Zalihe");
}
QString offcuts(const l10n::S &s)
{
    return t(s, "Mbetjet", "Offcuts", "Ostaci");
}
QString purchaseOrders(const l10n::S &s)
{
    return t(s, "Porositë e blerjes", "Purchase orders", "Narudžbenice");
}
QString suppliers(const l10n::S &s)
{
    return t(s, "Furnitorët", "Suppliers", "Dobavljači");
}
QString addOffcut(const l10n::S &s)
{
    return t(s, "Shto mbetje", "Add offcut", "Dodaj ostatak");
}
QString newOrder(const l10n::S &s)
{
    return t(s, "Porosi e re", "New order", "Nova narudžbenica");
}
QString newSupplier(const l10n::S &s)
{
    return t(s, "Furnitor i ri", "New supplier", "Novi dobavljač");
}
QString noSuppliers(const l10n::S &s)
{
    return t(s, "Ende pa furnitorë", "No suppliers yet", "Još nema dobavljača");
}
QString noSuppliersBody(const l10n::S &s)
{
    return t(s, "Shtoni furnitorët e profileve, xhamit dhe mekanizmave.",
             "Add your profile, glass and hardware suppliers.",
             "Dodajte dobavljače profila, stakla i okova.");
}
QString contact(const l10n::S &s)
{
    return t(s, "Kontakti", "Contact", "Kontakt");
}
QString contactPerson(const l10n::S &s)
{
    return t(s, "Personi kontaktues", "Contact person", "Kontakt osoba");
}
QString addSupplierFirst(const l10n::S &s)
{
    return t(s, "Shtoni së pari një furnitor.", "Add a supplier first.", "Prvo dodajte dobavljača.");
}
QString newPurchaseOrder(const l10n::S &s)
{
    return t(s, "Porosi e re blerjeje", "New purchase order", "Nova narudžbenica");
}
QString supplier(const l10n::S &s)
{
    return t(s, "Furnitori", "Supplier", "Dobavljač");
}

} // namespace mirovel::features::stock::texts
