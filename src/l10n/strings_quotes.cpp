/*
 * Gives the texts for writing, sending and printing quotes, in the order Albanian, English,
 * Serbian and, for some, German. Each German text here is also a key of kTranslations in
 * translations.cpp, where italianByGerman and frenchByGerman look up whole texts. Changing a
 * German text by even one character therefore means changing its row there too, or both lookups
 * find nothing. Methods with three texts bring no German key.
 */
#include "l10n/strings.h"

namespace mirovel::l10n {

QString S::quote() const
{
    return t("Oferta", "Quote", "Ponuda", "Angebot");
}

QString S::offerNo() const
{
    // The closing dot is part of the key: "Angebot Nr." has its own row, apart from "Angebot". The
    // text holds no placeholder, so the number has to be added after it.
    return t("Oferta nr.", "Quote no.", "Ponuda br.", "Angebot Nr.");
}

QString S::positions() const
{
    return t("Pozicionet", "Positions", "Pozicije", "Positionen");
}

QString S::pos() const
{
    // The rows repeat "Pos." for Italian and French, so a successful lookup returns a text equal
    // to its key.
    return t("Poz.", "Pos.", "Poz.", "Pos.");
}

QString S::addPosition() const
{
    return t("Shto pozicion", "Add position", "Dodaj poziciju");
}

QString S::noPositions() const
{
    return t("Ende pa pozicione. Shtoni dritaren e parë.", "No positions yet. Add the first window.",
             "Još nema pozicija. Dodajte prvi prozor.");
}

QString S::quantity() const
{
    return t("Sasia", "Quantity", "Količina", "Menge");
}

QString S::unitPrice() const
{
    return t("Çmimi", "Unit price", "Cena", "Einzelpreis");
}

QString S::description() const
{
    return t("Përshkrimi", "Description", "Opis", "Beschreibung");
}

QString S::perPiece() const
{
    return t("për copë", "per piece", "po komadu");
}

QString S::total() const
{
    return t("Totali", "Total", "Ukupno", "Gesamt");
}

QString S::subtotal() const
{
    return t("Nëntotali", "Subtotal", "Međuzbir", "Zwischensumme");
}

QString S::discount() const
{
    return t("Zbritja", "Discount", "Popust", "Rabatt");
}

QString S::vat() const
{
    // Rows match whole texts, so this one is separate from "Ohne MwSt." and "ohne MwSt.", which
    // carry their own translations.
    return t("TVSH", "VAT", "PDV", "MwSt.");
}

QString S::margin() const
{
    return t("Marzha", "Margin", "Marža");
}

QString S::cost() const
{
    return t("Kosto", "Cost", "Trošak");
}

QString S::breakdown() const
{
    return t("Përbërja e çmimit", "Price breakdown", "Struktura cene");
}

QString S::materials() const
{
    return t("Materiali (normativa)", "Materials (norms)", "Materijal (normativ)");
}

QString S::addToQuote() const
{
    return t("Shto në ofertë", "Add to quote", "Dodaj u ponudu");
}

QString S::savePosition() const
{
    return t("Ruaj pozicionin", "Save position", "Sačuvaj poziciju");
}

QString S::validUntil() const
{
    return t("Vlen deri", "Valid until", "Važi do", "Gültig bis");
}

QString S::termsTitle() const
{
    return t("Kushtet", "Terms", "Uslovi", "Bedingungen");
}

QString S::quoteTerms() const
{
    return t("Kushtet në ofertë", "Quote terms", "Uslovi ponude");
}

QString S::preparedFor() const
{
    return t("Për", "For", "Za", "Für");
}

QString S::viewFromInside() const
{
    // Two longer texts in kTranslations end with this same German phrase. They are rows of their
    // own, so rewording it here leaves them as they were.
    return t("Pamje nga brenda", "View from inside", "Pogled iznutra", "Ansicht von innen");
}

QString S::signatureCustomer() const
{
    return t("Nënshkrimi i klientit", "Customer signature", "Potpis kupca", "Unterschrift Kunde");
}

QString S::thanks() const
{
    // The full stop counts in the lookup: without it the German text would match no row.
    return t("Faleminderit për besimin.", "Thank you for your trust.", "Hvala na poverenju.",
             "Vielen Dank für Ihr Vertrauen.");
}

QString S::pageOf() const
{
    // Gives just the word for "page", with no placeholder; page numbers have to be joined to it by
    // whoever prints them.
    return t("Faqe", "Page", "Strana", "Seite");
}

QString S::copyLink() const
{
    return t("Kopjo linkun për klientin", "Copy customer link", "Kopiraj link za kupca");
}

QString S::linkCopied() const
{
    return t("Linku u kopjua", "Link copied", "Link je kopiran");
}

QString S::markSent() const
{
    return t("Shëno si të dërguar", "Mark as sent", "Označi kao poslato");
}

QString S::markAccepted() const
{
    return t("Klienti pranoi", "Customer accepted", "Kupac je prihvatio");
}

QString S::toProduction() const
{
    return t("Dërgo në prodhim", "Send to production", "Pošalji u proizvodnju");
}

QString S::orderCreated() const
{
    return t("Porosia u krijua", "Order created", "Nalog je napravljen");
}

QString S::noQuotes() const
{
    return t("Ende pa oferta", "No quotes yet", "Još nema ponuda");
}

QString S::noQuotesBody() const
{
    return t("Vizatoni dritaren e parë dhe çmimi del vetë.", "Draw the first window and the price follows.",
             "Nacrtajte prvi prozor i cena sledi.");
}

QString S::recentQuotes() const
{
    return t("Ofertat e fundit", "Recent quotes", "Poslednje ponude");
}

QString S::openQuotes() const
{
    return t("Oferta të hapura", "Open quotes", "Otvorene ponude");
}

QString S::wonValue() const
{
    return t("Vlera e fituar", "Won value", "Dobijena vrednost");
}

} // namespace mirovel::l10n
