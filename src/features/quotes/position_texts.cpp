/*
 * Supplies the interface wording for positions, services, the glass dialog and the cost sheet.
 * Each function hands its translations to S::t in a fixed order, Albanian, English, Serbian in
 * Latin script, then German where one is given, and returns the resulting QString. The order of
 * the arguments is the only thing that ties a text to its language, so swapping two of them
 * compiles and shows the wrong language. Nothing is cached, so a string fetched earlier does not
 * follow a later change of language and has to be fetched again.
 */
#include "features/quotes/position_texts.h"

#include "l10n/strings.h"

namespace mirovel::features::quotes::texts {

QString edit(const l10n::S &s)
{
    // Three texts without a German one: the fourth argument of S::t may be left out, and S::t then
    // settles what a German screen shows.
    return s.t(QString::fromUtf8("Ndrysho"), QString::fromUtf8("Edit"), QString::fromUtf8("Izmeni"));
}

QString changePrice(const l10n::S &s)
{
    // The texts hold letters outside ASCII, such as ç and Ä, so they go through fromUtf8, which
    // reads the bytes as UTF-8. The file has to stay saved in that encoding or these letters come
    // out garbled.
    return s.t(QString::fromUtf8("Ndrysho çmimin"), QString::fromUtf8("Change price"),
               QString::fromUtf8("Promeni cenu"), QString::fromUtf8("Preis ändern"));
}

QString rename(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Ndrysho emrin"), QString::fromUtf8("Rename"),
               QString::fromUtf8("Promeni naziv"), QString::fromUtf8("Umbenennen"));
}

// `delete` is a reserved word in C++, so the function cannot simply be called after its English
// text.
QString deleteEntry(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Fshi"), QString::fromUtf8("Delete"), QString::fromUtf8("Obriši"));
}

QString manualPrice(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Çmim me dorë"), QString::fromUtf8("Manual price"),
               QString::fromUtf8("Ručna cena"), QString::fromUtf8("Manueller Preis"));
}

QString services(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Shërbimet"), QString::fromUtf8("Services"), QString::fromUtf8("Usluge"));
}

QString otherService(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Tjetër"), QString::fromUtf8("Other"), QString::fromUtf8("Drugo"));
}

QString servicesHint(const l10n::S &s)
{
    // The compiler joins adjacent literals without adding anything, so the space before each
    // closing quote keeps the words apart: "appear on " and "the quote" give "appear on the
    // quote".
    return s.t(QString::fromUtf8("Shtoni transportin, demontimin ose montimin nëse i ofroni. Dalin në ofertë "
                                 "si rreshta të veçantë."),
               QString::fromUtf8("Add transport, removal or installation if you offer them. They appear on "
                                 "the quote as separate lines."),
               QString::fromUtf8(
                   "Dodajte transport, demontažu ili montažu ako ih nudite. Na ponudi su posebne stavke."));
}

QString description(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Përshkrimi"), QString::fromUtf8("Description"), QString::fromUtf8("Opis"),
               QString::fromUtf8("Beschreibung"));
}

// The full word in every language; qtyHead gives the shorter form where one exists.
QString quantity(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Sasia"), QString::fromUtf8("Quantity"), QString::fromUtf8("Količina"),
               QString::fromUtf8("Menge"));
}

QString unitPrice(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Çmimi"), QString::fromUtf8("Unit price"), QString::fromUtf8("Cena"),
               QString::fromUtf8("Einzelpreis"));
}

QString editGlass(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Ndrysho xhamin"), QString::fromUtf8("Edit glass"),
               QString::fromUtf8("Izmeni staklo"), QString::fromUtf8("Glas ändern"));
}

QString glassNoTypes(const l10n::S &s)
{
    // The text sends the user to a place in the program by name. Its last word is the same as
    // glassCaption in all four languages (Xhami, Glass, Staklo, Glas), so a change to one calls
    // for a look at the other.
    return s.t(QString::fromUtf8("Shtoni së pari llojet e xhamit me çmim për m² te Katalogu → Xhami."),
               QString::fromUtf8("First add your glass types with a price per m² in Catalogue → Glass."),
               QString::fromUtf8("Prvo dodajte vrste stakla sa cenom po m² u Katalog → Staklo."),
               QString::fromUtf8("Legen Sie zuerst Ihre Glasarten mit Preis pro m² im Katalog → Glas an."));
}

QString glassCaption(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Xhami"), QString::fromUtf8("Glass"), QString::fromUtf8("Staklo"),
               QString::fromUtf8("Glas"));
}

QString width(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Gjerësia"), QString::fromUtf8("Width"), QString::fromUtf8("Širina"),
               QString::fromUtf8("Breite"));
}

QString height(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Lartësia"), QString::fromUtf8("Height"), QString::fromUtf8("Visina"),
               QString::fromUtf8("Höhe"));
}

QString piecesLabel(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Copë"), QString::fromUtf8("Pieces"), QString::fromUtf8("Komada"),
               QString::fromUtf8("Stück"));
}

// A price by area, not to be swapped with unitPrice, whose text names no measure.
QString pricePerM2(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Çmimi për m²"), QString::fromUtf8("Price per m²"),
               QString::fromUtf8("Cena po m²"), QString::fromUtf8("Preis pro m²"));
}

QString typeSizes(const l10n::S &s)
{
    // The user is told to type centimetres, while outerSize in positions.cpp prints millimetres: a
    // width typed as 120 corresponds to 1200 there. Keep the wording in step with the unit that
    // the input fields convert from.
    return s.t(QString::fromUtf8("Shkruani masat në centimetra."),
               QString::fromUtf8("Type the sizes in centimetres."),
               QString::fromUtf8("Upišite mere u centimetrima."),
               QString::fromUtf8("Maße in Zentimetern eingeben."));
}

QString saveAndAnother(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Ruaj dhe shto tjetër"), QString::fromUtf8("Save and add another"),
               QString::fromUtf8("Sačuvaj i dodaj još"), QString::fromUtf8("Speichern und weiter"));
}

QString costWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Kosto"), QString::fromUtf8("Cost"), QString::fromUtf8("Trošak"));
}

QString profit(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Fitimi"), QString::fromUtf8("Profit"), QString::fromUtf8("Dobit"),
               QString::fromUtf8("Gewinn"));
}

QString quoteCost(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Kosto e ofertës"), QString::fromUtf8("Quote cost"),
               QString::fromUtf8("Trošak ponude"), QString::fromUtf8("Angebotskosten"));
}

QString internalOnly(const l10n::S &s)
{
    // The wording promises that the figures stay out of the PDF. This function only returns the
    // label; keeping the promise is up to the code that builds the document.
    return s.t(QString::fromUtf8("Info e brendshme · nuk del në PDF"),
               QString::fromUtf8("Internal · never on the PDF"), QString::fromUtf8("Interno · ne ide u PDF"),
               QString::fromUtf8("Intern · nicht im PDF"));
}

QString materialCost(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Kosto e materialit"), QString::fromUtf8("Material cost"),
               QString::fromUtf8("Trošak materijala"), QString::fromUtf8("Materialkosten"));
}

QString saleExVat(const l10n::S &s)
{
    // Each language uses its own term for the tax: TVSH, VAT and PDV, while the German text says
    // "netto" instead of naming it.
    return s.t(QString::fromUtf8("Shitja pa TVSH"), QString::fromUtf8("Sale excl. VAT"),
               QString::fromUtf8("Prodaja bez PDV"), QString::fromUtf8("Verkauf netto"));
}

QString noCosts(const l10n::S &s)
{
    // The Albanian and English texts also explain the remedy, filling in article costs and then
    // saving the positions again; the Serbian and German ones only state that costs are missing.
    return s.t(QString::fromUtf8("Pozicionet s'kanë kosto: plotësoni koston e artikujve te Katalogu, pastaj "
                                 "hapni dhe ruani pozicionet sërish."),
               QString::fromUtf8("No costs on these positions: fill article costs in the Catalogue, then "
                                 "open and save the positions again."),
               QString::fromUtf8("Pozicije nemaju trošak."), QString::fromUtf8("Keine Kosten hinterlegt."));
}

QString perPosition(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Sipas pozicionit"), QString::fromUtf8("Per position"),
               QString::fromUtf8("Po poziciji"), QString::fromUtf8("Pro Position"));
}

QString nameHead(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Emri"), QString::fromUtf8("Name"), QString::fromUtf8("Naziv"),
               QString::fromUtf8("Name"));
}

QString qtyHead(const l10n::S &s)
{
    // Only English and Serbian are shortened here ("Qty", "Kol."); Albanian and German repeat the
    // words of quantity.
    return s.t(QString::fromUtf8("Sasia"), QString::fromUtf8("Qty"), QString::fromUtf8("Kol."),
               QString::fromUtf8("Menge"));
}

QString sale(const l10n::S &s)
{
    // Says nothing about tax, unlike saleExVat, so the two are not interchangeable where the net
    // amount must be made plain.
    return s.t(QString::fromUtf8("Shitja"), QString::fromUtf8("Sale"), QString::fromUtf8("Prodaja"),
               QString::fromUtf8("Verkauf"));
}

QString allMaterials(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Materiali komplet"), QString::fromUtf8("All materials"),
               QString::fromUtf8("Sav materijal"), QString::fromUtf8("Material gesamt"));
}

QString material(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Materiali"), QString::fromUtf8("Material"), QString::fromUtf8("Materijal"),
               QString::fromUtf8("Material"));
}

// Picks the text by comparing `kind` with fixed keys. The match is exact and case-sensitive, so
// "transport" gives "Transport", but "TRANSPORT" falls through to the last return.
QString serviceButton(const l10n::S &s, const QString &kind)
{
    if (kind == u"transport")
        return s.t(QString::fromUtf8("Transporti"), QString::fromUtf8("Transport"),
                   QString::fromUtf8("Transport"));
    // The key is the Albanian word without its ending, not the English "removal".
    if (kind == u"demontim")
        return s.t(QString::fromUtf8("Demontimi"), QString::fromUtf8("Removal"),
                   QString::fromUtf8("Demontaža"));
    // Every remaining kind ends here, an empty or unknown one included, and reads "Installation".
    // A new kind needs its own branch above this line.
    return s.t(QString::fromUtf8("Montimi"), QString::fromUtf8("Installation"), QString::fromUtf8("Montaža"));
}

} // namespace mirovel::features::quotes::texts
