/*
 * Holds the stock pages' own words, one function per text, each handing its translations to `s.t`,
 * which returns the text to show. Most give three texts in the order Albanian, English, Serbian; a
 * few give six, adding German, Italian and French. The position alone ties a text to its language,
 * so a swapped pair still compiles and shows the wrong words. Nothing is stored here, so a caller
 * gets the language of the `s` it passes.
 */
#include "features/stock/stock_texts.h"

#include "l10n/strings.h"

namespace mirovel::features::stock::texts {

QString stockTab(const l10n::S &s)
{
    return s.t("Stoku", "Stock", "Zalihe");
}
QString offcuts(const l10n::S &s)
{
    return s.t("Mbetjet", "Offcuts", "Ostaci");
}
QString purchaseOrders(const l10n::S &s)
{
    return s.t("Porositë e blerjes", "Purchase orders", "Narudžbenice");
}
QString suppliers(const l10n::S &s)
{
    return s.t("Furnitorët", "Suppliers", "Dobavljači");
}
// The six-text form: after the usual three come German, Italian and French, in that order, each as
// a QString and not a plain literal.
QString addOffcut(const l10n::S &s)
{
    return s.t(QStringLiteral("Shto mbetje"), QStringLiteral("Add offcut"), QStringLiteral("Dodaj ostatak"),
               QStringLiteral("Reststück hinzufügen"), QStringLiteral("Aggiungi uno sfrido"),
               QStringLiteral("Ajouter une chute"));
}
// Shorter than newPurchaseOrder() in Albanian and English, while the Serbian text is the same in
// both.
QString newOrder(const l10n::S &s)
{
    return s.t("Porosi e re", "New order", "Nova narudžbenica");
}
// Also the label of the add button in the empty supplier list.
QString newSupplier(const l10n::S &s)
{
    return s.t(QStringLiteral("Furnitor i ri"), QStringLiteral("New supplier"),
               QStringLiteral("Novi dobavljač"), QStringLiteral("Neuer Lieferant"),
               QStringLiteral("Nuovo fornitore"), QStringLiteral("Nouveau fournisseur"));
}
QString noSuppliers(const l10n::S &s)
{
    return s.t("Ende pa furnitorë", "No suppliers yet", "Još nema dobavljača");
}
// Stands under noSuppliers() in the empty supplier list, so the two are read together.
QString noSuppliersBody(const l10n::S &s)
{
    return s.t("Shtoni furnitorët e profileve, xhamit dhe mekanizmave.",
               "Add your profile, glass and hardware suppliers.",
               "Dodajte dobavljače profila, stakla i okova.");
}
// The head of the supplier table's column for `contact_person`; the form labels the same value
// with the longer contactPerson().
QString contact(const l10n::S &s)
{
    return s.t("Kontakti", "Contact", "Kontakt");
}
QString contactPerson(const l10n::S &s)
{
    return s.t("Personi kontaktues", "Contact person", "Kontakt osoba");
}
QString addSupplierFirst(const l10n::S &s)
{
    return s.t("Shtoni së pari një furnitor.", "Add a supplier first.", "Prvo dodajte dobavljača.");
}
QString newPurchaseOrder(const l10n::S &s)
{
    return s.t(QStringLiteral("Porosi e re blerjeje"), QStringLiteral("New purchase order"),
               QStringLiteral("Nova narudžbenica"), QStringLiteral("Neue Bestellung"),
               QStringLiteral("Nuovo ordine d'acquisto"), QStringLiteral("Nouvelle commande d'achat"));
}
QString supplier(const l10n::S &s)
{
    return s.t("Furnitori", "Supplier", "Dobavljač");
}
QString noPurchaseOrders(const l10n::S &s)
{
    return s.t("Ende pa porosi blerjeje", "No purchase orders yet", "Još nema narudžbenica");
}
// Tells the user that receiving goods raises the stock, so this text has to follow if that
// behaviour changes.
QString noPurchaseOrdersBody(const l10n::S &s)
{
    return s.t("Porositni profile, xham dhe mekanizma. Kur pranohet malli, stoku rritet vetë.",
               "Order profiles, glass and hardware. When goods arrive, stock goes up by itself.",
               "Naručite profile, staklo i okove. Kada roba stigne, zalihe rastu same.");
}
QString poSent(const l10n::S &s)
{
    return s.t("Dërguar", "Sent", "Poslato");
}
QString poPartial(const l10n::S &s)
{
    return s.t("Pjesërisht", "Partial", "Delimično");
}
QString poCancelled(const l10n::S &s)
{
    return s.t("Anuluar", "Cancelled", "Otkazano");
}
QString poDraft(const l10n::S &s)
{
    return s.t("Draft", "Draft", "Nacrt");
}
QString addArticle(const l10n::S &s)
{
    return s.t("Shto artikull", "Add article", "Dodaj artikal");
}
// orderEmptyBody() quotes these words in each language; change both together, or the hint names a
// button that is not there.
QString addWhatIsLow(const l10n::S &s)
{
    return s.t("Shto çka mungon", "Add what is low", "Dodaj šta nedostaje");
}
QString markSent(const l10n::S &s)
{
    return s.t("Shëno si e dërguar", "Mark as sent", "Označi kao poslato");
}
QString receiveGoods(const l10n::S &s)
{
    return s.t("Prano mallin", "Receive goods", "Primi robu");
}
QString orderEmpty(const l10n::S &s)
{
    return s.t("Porosia është bosh", "The order is empty", "Narudžbenica je prazna");
}
// The button's name is typed into the text and not taken from addWhatIsLow(), so nothing keeps the
// two equal but care.
QString orderEmptyBody(const l10n::S &s)
{
    return s.t("Shtoni artikuj, ose shtypni \"Shto çka mungon\" për krejt artikujt nën minimum.",
               "Add articles, or press \"Add what is low\" for everything below minimum.",
               "Dodajte artikle ili pritisnite \"Dodaj šta nedostaje\".");
}
// One article; articles() below is the plural.
QString article(const l10n::S &s)
{
    return s.t("Artikulli", "Article", "Artikal");
}
QString price(const l10n::S &s)
{
    return s.t("Çmimi", "Price", "Cena");
}
QString received(const l10n::S &s)
{
    return s.t("Pranuar", "Received", "Primljeno");
}
// The words in brackets tell the user that an empty field means the catalogue's price, so they
// belong to how the field is read.
QString purchasePrice(const l10n::S &s)
{
    return s.t("Çmimi i blerjes (bosh = nga katalogu)", "Purchase price (empty = from catalogue)",
               "Nabavna cena (prazno = iz kataloga)");
}
QString lowAdded(const l10n::S &s)
{
    return s.t("U shtuan artikujt nën minimum.", "Articles below minimum were added.",
               "Dodati su artikli ispod minimuma.");
}
QString goodsReceived(const l10n::S &s)
{
    return s.t("Malli u pranua dhe stoku u rrit.", "Goods received and stock increased.",
               "Roba primljena, zalihe povećane.");
}
QString articles(const l10n::S &s)
{
    return s.t("Artikuj", "Articles", "Artikli");
}
// Written in normal case, because the figure tile turns its label into capitals itself.
QString belowMinimum(const l10n::S &s)
{
    return s.t("Nën minimum", "Below minimum", "Ispod minimuma");
}
QString stockValue(const l10n::S &s)
{
    return s.t("Vlera e stokut", "Stock value", "Vrednost zaliha");
}
QString code(const l10n::S &s)
{
    return s.t("Kodi", "Code", "Šifra");
}
QString inStock(const l10n::S &s)
{
    return s.t("Në stok", "In stock", "Na stanju");
}
QString minimum(const l10n::S &s)
{
    return s.t("Minimumi", "Minimum", "Minimum");
}
// The status chip's word for StockState::out; low() and ok() serve the other two states.
QString out(const l10n::S &s)
{
    return s.t("Mungon", "Out", "Nema");
}
QString low(const l10n::S &s)
{
    return s.t("I ulët", "Low", "Nisko");
}
QString ok(const l10n::S &s)
{
    return s.t("Në rregull", "OK", "U redu");
}
// The stock list shows this whenever it has no rows, with the low filter on or off.
QString nothingBelowMinimum(const l10n::S &s)
{
    return s.t("Asgjë nën minimum", "Nothing below minimum", "Ništa ispod minimuma");
}
QString record(const l10n::S &s)
{
    return s.t("Regjistro", "Record", "Evidentiraj");
}
QString movement(const l10n::S &s)
{
    return s.t("Lëvizja", "Movement", "Promena");
}
QString stockIn(const l10n::S &s)
{
    return s.t("Hyrje në stok", "Stock in", "Ulaz");
}
QString stockOut(const l10n::S &s)
{
    return s.t("Dalje nga stoku", "Stock out", "Izlaz");
}
// The words after the colon set a count apart from stockIn() and stockOut(): the number entered is
// the whole quantity, not a change to it.
QString countNow(const l10n::S &s)
{
    return s.t("Numërim: sasia e saktë tani", "Count: exact quantity now", "Popis: tačna količina sada");
}
QString inStockNow(const l10n::S &s)
{
    return s.t("Tani në stok", "In stock now", "Trenutno");
}
// Speaks only of amounts below zero, so by this wording 0 is a valid quantity.
QString quantityNegative(const l10n::S &s)
{
    return s.t("Sasia nuk mund të jetë negative.", "Quantity cannot be negative.",
               "Količina ne može biti negativna.");
}
QString noOffcuts(const l10n::S &s)
{
    return s.t("Ende pa mbetje", "No offcuts yet", "Još nema ostataka");
}
// The 500 mm is advice on what is worth keeping and is written into each translation. It is not
// the limit that lengthAtLeast() names.
QString noOffcutsBody(const l10n::S &s)
{
    return s.t("Ruani copat mbi 500 mm që mbesin nga prerja, dhe ku ndodhen.",
               "Keep pieces over 500 mm left from cutting, and where they lie.",
               "Čuvajte komade preko 500 mm koji ostanu od sečenja, i gde se nalaze.");
}
QString profile(const l10n::S &s)
{
    return s.t("Profili", "Profile", "Profil");
}
QString length(const l10n::S &s)
{
    return s.t("Gjatësia", "Length", "Dužina");
}
QString location(const l10n::S &s)
{
    return s.t("Vendi", "Location", "Mesto");
}
// The Serbian word is masculine to agree with "ostatak", so it fits an offcut and not just
// anything used.
QString used(const l10n::S &s)
{
    return s.t("U përdor", "Used", "Iskorišćen");
}
QString newOffcut(const l10n::S &s)
{
    return s.t("Mbetje e re", "New offcut", "Novi ostatak");
}
// Like location(), with the rack named as the kind of place to enter.
QString locationRack(const l10n::S &s)
{
    return s.t("Vendi (rafti)", "Location (rack)", "Mesto (polica)");
}
// The limit is part of the text in all three languages, so a new one has to be typed three times.
// "At least" includes the bound: 100 mm fits, 99 mm does not.
QString lengthAtLeast(const l10n::S &s)
{
    return s.t("Gjatësia duhet të jetë së paku 100 mm.", "Length must be at least 100 mm.",
               "Dužina mora biti najmanje 100 mm.");
}

} // namespace mirovel::features::stock::texts
