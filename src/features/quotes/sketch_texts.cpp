/*
 * Supplies the wording shown to the user when sketches and glass sheets are read from photos, with
 * the strings given in the order Albanian, English, Serbian and, for some texts, German. The
 * functions hold no state: the l10n::S passed in decides the language, and a returned QString does
 * not follow a later language change, so it has to be asked for again. sketchErrorText and
 * glassErrorText choose among the error sentences at the top; the counted sentences near the end
 * first let S build the number with its noun, then set that into the wording.
 */
#include "features/quotes/sketch_texts.h"

#include "features/quotes/quotes_texts.h"
#include "l10n/nouns.h"
#include "l10n/strings.h"

namespace mirovel::features::quotes::texts {

QString notConfigured(const l10n::S &s)
{
    // The position of an argument decides its language, and nothing in the types guards it:
    // swapping two strings still compiles and shows the wrong language. fromUtf8 decodes letters
    // such as ë and č, which take more than one byte in the literal.
    return s.t(QString::fromUtf8("Leximi nga fotoja ende nuk është aktivizuar."),
               QString::fromUtf8("Reading from photos is not switched on yet."),
               QString::fromUtf8("Čitanje sa fotografije još nije uključeno."));
}

QString serviceBusy(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Shërbimi është i zënë. Provoni përsëri pas pak."),
               QString::fromUtf8("The service is busy. Try again shortly."),
               QString::fromUtf8("Servis je zauzet. Pokušajte ponovo."));
}

QString pdfTooLarge(const l10n::S &s)
{
    // The 4 MB is typed into each language and corresponds to kMaxSketchPdf, 4'194'304 bytes; a
    // change of that constant has to be carried into all three strings.
    return s.t(QString::fromUtf8("PDF-ja është shumë e madhe (deri 4 MB)."),
               QString::fromUtf8("The PDF is too large (up to 4 MB)."),
               QString::fromUtf8("PDF je prevelik (do 4 MB)."));
}

QString photoTooLarge(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Fotoja është shumë e madhe."), QString::fromUtf8("The photo is too large."),
               QString::fromUtf8("Fotografija je prevelika."));
}

// This is the sketch page's fallback for every code without its own text, so it also appears when
// the network call failed, not just for a blurred photo.
QString photoUnread(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Fotoja nuk u lexua. Provoni një foto më të qartë."),
               QString::fromUtf8("The photo could not be read. Try a sharper photo."),
               QString::fromUtf8("Fotografija nije pročitana. Pokušajte jasniju."));
}

// The glass import has no PDF flag to choose by, so one neutral "file" covers both photo and PDF.
QString fileTooLarge(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Skedari është shumë i madh."), QString::fromUtf8("The file is too large."),
               QString::fromUtf8("Fajl je prevelik."));
}

// Belongs to the code "empty", which only glassErrorText knows; in sketchErrorText the same code
// would come out as photoUnread.
QString noGlassFound(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Në fletë nuk u gjet asnjë masë xhami. Provoni një foto më të qartë."),
               QString::fromUtf8("No glass size was found on the sheet. Try a sharper photo."),
               QString::fromUtf8("Na listu nije pronađena nijedna mera stakla."));
}

QString sheetUnread(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Fleta nuk u lexua. Provoni një foto më të qartë."),
               QString::fromUtf8("The sheet could not be read. Try a sharper photo."),
               QString::fromUtf8("List nije pročitan. Pokušajte jasniju fotografiju."));
}

QString glassFromSheet(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Xhamat nga fleta"), QString::fromUtf8("Glass from the sheet"),
               QString::fromUtf8("Stakla sa lista"), QString::fromUtf8("Glas vom Blatt"));
}

QString readingSheet(const l10n::S &s)
{
    // The ellipsis is the single character U+2026, not three dots, so even the English string has
    // to be decoded as UTF-8.
    return s.t(QString::fromUtf8("Po lexohet fleta…"), QString::fromUtf8("Reading the sheet…"),
               QString::fromUtf8("List se čita…"), QString::fromUtf8("Blatt wird gelesen…"));
}

QString checkRows(const l10n::S &s)
{
    return s.t(
        QString::fromUtf8(
            "Kontrolloni rreshtat. Prekni një rresht për ta ndryshuar llojin e xhamit, masat ose çmimin."),
        QString::fromUtf8("Check the rows. Tap a row to change the glass type, the sizes or the price."),
        QString::fromUtf8("Proverite redove. Dodirnite red da promenite staklo, mere ili cenu."),
        QString::fromUtf8("Zeilen prüfen. Zeile antippen, um Glas, Maße oder Preis zu ändern."));
}

QString pickGlassType(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Zgjidhni llojin e xhamit"), QString::fromUtf8("Pick the glass type"),
               QString::fromUtf8("Izaberite staklo"), QString::fromUtf8("Glasart wählen"));
}

// Short command words use the familiar singular in Albanian and Serbian ("Fshi", "Obriši"), as
// tryAgain and removeField do, while full sentences address the user politely ("Provoni",
// "Pokušajte"). New texts should keep to the same split.
QString deleteWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Fshi"), QString::fromUtf8("Delete"), QString::fromUtf8("Obriši"));
}

QString totalWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Totali"), QString::fromUtf8("Total"), QString::fromUtf8("Ukupno"),
               QString::fromUtf8("Gesamt"));
}

QString cancelWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Anulo"), QString::fromUtf8("Cancel"), QString::fromUtf8("Otkaži"),
               QString::fromUtf8("Abbrechen"));
}

QString positionsFromPhoto(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Pozicionet nga fotoja"), QString::fromUtf8("Positions from the photo"),
               QString::fromUtf8("Pozicije sa fotografije"));
}

QString sketchHint(const l10n::S &s)
{
    // The adjacent literals are joined before fromUtf8 sees them, so the space at the end of each
    // first piece is part of the sentence; without it "Mund ta" and "mbyllni" would run together.
    // The mention of orange ties the text to the colour used for doubtful values.
    return s.t(QString::fromUtf8("Kontrolloni çdo masë. Vlerat me portokalli duhen parë me kujdes. Mund ta "
                                 "mbyllni dhe ta kontrolloni më vonë, edhe në kompjuter, te kjo ofertë."),
               QString::fromUtf8("Check every size. Values in orange need a careful look. You can close this "
                                 "and check it later, also on a computer, on this quote."),
               QString::fromUtf8("Proverite svaku meru. Vrednosti u narandžastoj pažljivo pogledajte."));
}

QString readingSketch(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Po lexohet skica…"), QString::fromUtf8("Reading the sketch…"),
               QString::fromUtf8("Čita se skica…"));
}

QString tryAgain(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Provo përsëri"), QString::fromUtf8("Try again"),
               QString::fromUtf8("Pokušaj ponovo"));
}

QString noPositionsFound(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Në foto nuk u gjet asnjë pozicion."),
               QString::fromUtf8("No positions were found on the photo."),
               QString::fromUtf8("Na fotografiji nije pronađena nijedna pozicija."));
}

QString pdfNotOpened(const l10n::S &s)
{
    return s.t(QString::fromUtf8("PDF-ja nuk u hap."), QString::fromUtf8("The PDF could not be opened."),
               QString::fromUtf8("PDF se ne može otvoriti."));
}

// The plural matters: the sketch page has one choice of system, glass and colours that applies to
// every draft, not one per card.
QString forAllPositions(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Për të gjitha pozicionet"), QString::fromUtf8("For all positions"),
               QString::fromUtf8("Za sve pozicije"));
}

QString systemWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Sistemi"), QString::fromUtf8("System"), QString::fromUtf8("Sistem"));
}

QString glassWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Xhami"), QString::fromUtf8("Glass"), QString::fromUtf8("Staklo"));
}

QString colourInside(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Ngjyra brenda"), QString::fromUtf8("Colour inside"),
               QString::fromUtf8("Boja unutra"));
}

QString colourOutside(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Ngjyra jashtë"), QString::fromUtf8("Colour outside"),
               QString::fromUtf8("Boja spolja"));
}

QString customerOnSketch(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Klienti në skicë"), QString::fromUtf8("Customer on the sketch"),
               QString::fromUtf8("Kupac na skici"));
}

QString notesOnSketch(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Shënime në skicë"), QString::fromUtf8("Notes on the sketch"),
               QString::fromUtf8("Napomene na skici"));
}

QString catalogueIncomplete(const l10n::S &s)
{
    return s.t(QString::fromUtf8(
                   "Katalogu ka nevojë fillimisht për një sistem profili, një lloj xhami dhe një ngjyrë."),
               QString::fromUtf8("The catalogue needs a profile system, a glass type and a colour first."),
               QString::fromUtf8("Katalogu je prvo potreban sistem profila, vrsta stakla i boja."));
}

QString doorWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Derë"), QString::fromUtf8("Door"), QString::fromUtf8("Vrata"),
               QString::fromUtf8("Tür"));
}

QString balconyDoor(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Derë ballkoni"), QString::fromUtf8("Balcony door"),
               QString::fromUtf8("Balkonska vrata"), QString::fromUtf8("Balkontür"));
}

// In German this is a noun, "Festelement", and can stand alone, while the Serbian "Fiksni" here
// and "Klizna" below are adjectives whose endings already fit a gender. Do not join either to
// another noun without checking the ending.
QString fixedWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Fikse"), QString::fromUtf8("Fixed"), QString::fromUtf8("Fiksni"),
               QString::fromUtf8("Festelement"));
}

QString slidingWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Rrëshqitëse"), QString::fromUtf8("Sliding"), QString::fromUtf8("Klizna"),
               QString::fromUtf8("Schiebeelement"));
}

QString windowWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Dritare"), QString::fromUtf8("Window"), QString::fromUtf8("Prozor"),
               QString::fromUtf8("Fenster"));
}

// The Albanian label is the definite form, "Gjerësia" (the width), as with height, quantity and
// field below. It reads well as a caption but does not fit every sentence: addField has "fushë",
// not "Fusha".
QString widthWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Gjerësia"), QString::fromUtf8("Width"), QString::fromUtf8("Širina"));
}

QString heightWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Lartësia"), QString::fromUtf8("Height"), QString::fromUtf8("Visina"));
}

QString qtyWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Sasia"), QString::fromUtf8("Qty"), QString::fromUtf8("Količina"));
}

QString fieldWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Fusha"), QString::fromUtf8("Field"), QString::fromUtf8("Polje"));
}

QString panelWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Panel"), QString::fromUtf8("Panel"), QString::fromUtf8("Panel"));
}

// The Albanian and Serbian strings say "frosted glass" in full, so putting glassWord beside this
// one would repeat the noun there.
QString frostedWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Xham mat"), QString::fromUtf8("Frosted"), QString::fromUtf8("Mat staklo"));
}

QString removeField(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Hiqe fushën"), QString::fromUtf8("Remove field"),
               QString::fromUtf8("Ukloni polje"));
}

// The brackets explain two effects of the choice, no mullion and no handle on the adapter sash.
// They are part of the caption, which makes it far longer than its neighbours; a layout has to
// allow for that.
QString adapterWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Adapter (pa shtyllë, krahu me adapter pa dorezë)"),
               QString::fromUtf8("Adapter (no mullion, the adapter sash has no handle)"),
               QString::fromUtf8("Adapter (bez prečke, krilo sa adapterom bez ručke)"));
}

QString addField(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Shto fushë"), QString::fromUtf8("Add field"),
               QString::fromUtf8("Dodaj polje"));
}

QString shutterWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Roletë"), QString::fromUtf8("Shutter"), QString::fromUtf8("Roletna"));
}

QString boxWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Kutia"), QString::fromUtf8("Box"), QString::fromUtf8("Kutija"));
}

QString strapWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Me rrip"), QString::fromUtf8("Strap"), QString::fromUtf8("Kaiš"));
}

QString motorLeft(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Motor majtas"), QString::fromUtf8("Motor left"),
               QString::fromUtf8("Motor levo"));
}

QString motorRight(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Motor djathtas"), QString::fromUtf8("Motor right"),
               QString::fromUtf8("Motor desno"));
}

QString extensionBelow(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Shtesë poshtë"), QString::fromUtf8("Extension below"),
               QString::fromUtf8("Proširenje dole"));
}

QString insectScreen(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Mizore"), QString::fromUtf8("Insect screen"),
               QString::fromUtf8("Komarnik"));
}

QString aluminiumSill(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Prag alumini"), QString::fromUtf8("Aluminium sill"),
               QString::fromUtf8("Alu okapnica"));
}

QString positionWord(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Pozicioni"), QString::fromUtf8("Position"), QString::fromUtf8("Pozicija"));
}

QString splitIntoTwo(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Ndaje në dy pozicione"), QString::fromUtf8("Split into two positions"),
               QString::fromUtf8("Podeli na dve pozicije"));
}

// The object is named because removeField uses the same verb; "Remove" alone would not say whether
// one field or the entire position goes.
QString removePosition(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Hiqe pozicionin"), QString::fromUtf8("Remove position"),
               QString::fromUtf8("Ukloni poziciju"));
}

QString nameOnQuote(const l10n::S &s)
{
    return s.t(QString::fromUtf8("Emri në ofertë"), QString::fromUtf8("Name on the quote"),
               QString::fromUtf8("Naziv u ponudi"));
}

// S supplies the number with its noun by itself, so no wording is listed here.
QString piecesCount(const l10n::S &s, int pieces)
{
    return s.pieces(pieces);
}

QString addRows(const l10n::S &s, int rows)
{
    // The counted noun is built once, in the language of s, and then set into all three strings.
    // Only the string for that language comes out whole; the other two mix languages and are not
    // meant to be seen.
    const QString n = s.count(rows, l10n::nouns::rows);
    return s.t(QStringLiteral("Shto ") + n, QStringLiteral("Add ") + n, QStringLiteral("Dodaj ") + n);
}

QString addPositions(const l10n::S &s, int count)
{
    // "Dodaj" takes the accusative: "1 poziciju".
    const QString n = s.count(count, l10n::nouns::positionsAdded);
    // The number stands inside the sentence here, so the Serbian for 1 is "Dodaj 1 poziciju u
    // ponudu". Of the fixed pieces only " në ofertë" has non-ASCII letters, hence the single
    // fromUtf8.
    return s.t(QStringLiteral("Shto ") + n + QString::fromUtf8(" në ofertë"),
               QStringLiteral("Add ") + n + QStringLiteral(" to the quote"),
               QStringLiteral("Dodaj ") + n + QStringLiteral(" u ponudu"));
}

QString positionsAdded(const l10n::S &s, int count)
{
    // Uses nouns::positions, not positionsAdded: after the colon the counted noun is no longer the
    // object of "Dodaj", so it does not take the accusative.
    const QString n = s.count(count, l10n::nouns::positions);
    return s.t(QString::fromUtf8("U shtuan në ofertë: ") + n + QLatin1Char('.'),
               QStringLiteral("Added to the quote: ") + n + QLatin1Char('.'),
               QStringLiteral("Dodato u ponudu: ") + n + QLatin1Char('.'));
}

QString splitAfter(const l10n::S &s, int field)
{
    // The number is shown as passed, with no offset added: 2 gives "Split after field 2". A caller
    // that counts fields from zero has to add one first.
    const QString i = QString::number(field);
    return s.t(QString::fromUtf8("Ndaje pas fushës ") + i, QStringLiteral("Split after field ") + i,
               QStringLiteral("Podeli posle polja ") + i);
}

} // namespace mirovel::features::quotes::texts
