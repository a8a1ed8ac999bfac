/*
 * Gives the screens for site measurements their words in Albanian, English and Serbian. Each
 * function passes its translations to `s.t` in that fixed order and returns the text in the
 * language of `s`; sizeBound and quoteRefused then fill in values. Nothing is stored between
 * calls, so a text follows whichever `s` the caller hands in. The measurement list takes its
 * chips, button words and fallback words from here. Swapping two arguments would still compile and
 * show the wrong language.
 */
#include "features/field/measure_texts.h"

#include "engine/design_ops.h"
#include "l10n/strings.h"

namespace mirovel::features::field::measure_texts {

QString measurement(const l10n::S &s)
{
    return s.t("Matje", "Measurement", "Merenje");
}

QString measurements(const l10n::S &s)
{
    return s.t("Matjet", "Measurements", "Merenja");
}

QString customer(const l10n::S &s)
{
    return s.t("Klienti", "Customer", "Kupac");
}

QString fullName(const l10n::S &s)
{
    return s.t("Emri dhe mbiemri", "Full name", "Ime i prezime");
}

QString phone(const l10n::S &s)
{
    return s.t("Telefoni", "Phone", "Telefon");
}

QString address(const l10n::S &s)
{
    return s.t("Adresa", "Address", "Adresa");
}

QString sizes(const l10n::S &s)
{
    return s.t("Masat", "Sizes", "Mere");
}

QString addSize(const l10n::S &s)
{
    return s.t("Shto masë", "Add size", "Dodaj meru");
}

// The Serbian text carries no examples in brackets, so a hint added to the other two languages has
// no counterpart there.
QString notesForOffice(const l10n::S &s)
{
    return s.t("Shënime për zyrën (ngjyra, xhami, kati, qasja…)",
               "Notes for the office (colour, glass, floor, access…)", "Napomene za kancelariju");
}

QString sendToOffice(const l10n::S &s)
{
    return s.t("Dërgo në zyrë", "Send to office", "Pošalji");
}

QString sentToOffice(const l10n::S &s)
{
    return s.t("Matjet u dërguan në zyrë.", "Measurements sent to the office.", "Merenja su poslata.");
}

// The 300 mm minimum is written out in each translation here and again in widthUnder and
// heightUnder. A change of the minimum has to reach all nine strings, since no constant feeds
// them.
QString enterOneSize(const l10n::S &s)
{
    return s.t("Shkruani të paktën një masë (gjerësia dhe lartësia, min. 300 mm).",
               "Enter at least one size (width and height, min. 300 mm).",
               "Upišite bar jednu meru (širina i visina, min. 300 mm).");
}

QString roomHint(const l10n::S &s)
{
    return s.t("Vendi (p.sh. Kuzhina)", "Room (e.g. Kitchen)", "Prostorija");
}

QString copy(const l10n::S &s)
{
    return s.t("Kopjo", "Copy", "Kopiraj");
}

QString pieces(const l10n::S &s)
{
    return s.t("Copë", "Pieces", "Komada");
}

QString enterSizes(const l10n::S &s)
{
    return s.t("Shkruani masat", "Enter sizes", "Unesite mere");
}

QString view(const l10n::S &s)
{
    return s.t("Shiko", "View", "Prikaži");
}

QString withShutter(const l10n::S &s)
{
    return s.t("Me roletë", "With shutter", "Sa roletnom");
}

QString noteHint(const l10n::S &s)
{
    return s.t("Shënim (hapja, shtesa poshtë, ngjyra…)", "Note (opening, extension below, colour…)",
               "Napomena (otvaranje, proširenje, boja…)");
}

// The lower-case short form that follows a number or a dash, as in "– pcs" on a card whose lines
// cannot be read. The capitalised label is pieces().
QString pcs(const l10n::S &s)
{
    return s.t("copë", "pcs", "kom");
}

// Lower case for use inside a line of text, where withShutter() is the capitalised form that
// stands alone.
QString withShutterLower(const l10n::S &s)
{
    return s.t("me roletë", "with shutter", "sa roletnom");
}

QString previewNote(const l10n::S &s)
{
    return s.t("Parapamje: pamje nga brenda. Hapjet, xhamin dhe ngjyrën i zgjedh zyra në ofertë.",
               "Preview, seen from inside. The office sets openings, glass and colour on the quote.",
               "Pregled iznutra. Kancelarija bira otvaranja, staklo i boju.");
}

// Starts in lower case and has no full stop because it follows a colon as a reason, as in "P3 ·
// 100 × 5000 mm: width under 300 mm". The other reasons, up to noPieces, keep the same form.
QString widthUnder(const l10n::S &s)
{
    return s.t("gjerësia nën 300 mm", "width under 300 mm", "širina ispod 300 mm");
}

QString heightUnder(const l10n::S &s)
{
    return s.t("lartësia nën 300 mm", "height under 300 mm", "visina ispod 300 mm");
}

QString tooLarge(const l10n::S &s)
{
    return s.t("shumë e madhe për këtë sistem", "too large for this system", "preveliko za ovaj sistem");
}

// The bounds come from the engine's constants, so the text follows them when they change. Both
// values go into one arg() call, which fills %1 with the width and %2 with the height in a single
// pass; every translation has to keep both markers. QString::number writes the digits without
// group separators.
QString sizeBound(const l10n::S &s)
{
    return s
        .t("Shumë e madhe për këtë sistem: deri në %1 × %2 mm.",
           "Too large for this system: up to %1 × %2 mm.", "Preveliko za ovaj sistem: do %1 × %2 mm.")
        .arg(QString::number(engine::kMaxOuterWidth), QString::number(engine::kMaxOuterHeight));
}

QString noSizes(const l10n::S &s)
{
    return s.t("pa masa", "no sizes", "bez mera");
}

QString noPieces(const l10n::S &s)
{
    return s.t("pa copë", "no pieces", "bez komada");
}

// Title and intro speak of a quote still to be made, so the worker can choose between correctSizes
// and sendAnyway. leftOutTitle and leftOutIntro say the same in the past tense, for a quote that
// exists.
QString cannotTakeTitle(const l10n::S &s)
{
    return s.t("Masa që oferta nuk i merr", "Sizes a quote cannot take", "Mere koje ponuda ne prima");
}

QString cannotTakeIntro(const l10n::S &s)
{
    return s.t("Oferta nga këto matje do t'i lërë jashtë:",
               "A quote made from this measurement will leave out:", "Ponuda iz ovog merenja će izostaviti:");
}

QString correctSizes(const l10n::S &s)
{
    return s.t("Korrigjo masat", "Correct the sizes", "Ispravi mere");
}

QString sendAnyway(const l10n::S &s)
{
    return s.t("Dërgo gjithsesi", "Send anyway", "Ipak pošalji");
}

// Asks the question that leaveText explains and that keepEditing or discard answers. The four
// texts have to agree when one is reworded.
QString leaveTitle(const l10n::S &s)
{
    return s.t("Të dilet pa ruajtur?", "Leave without saving?", "Izaći bez čuvanja?");
}

QString leaveText(const l10n::S &s)
{
    return s.t("Ajo që shkruat në këtë matje nuk është ruajtur ende. Nëse dilni, humbet.",
               "What you typed in this measurement is not stored yet. If you leave, it is lost.",
               "Ono što ste uneli u ovo merenje još nije sačuvano. Ako izađete, biće izgubljeno.");
}

QString keepEditing(const l10n::S &s)
{
    return s.t("Vazhdo punën", "Keep editing", "Nastavi uređivanje");
}

QString discard(const l10n::S &s)
{
    return s.t("Hidhe", "Discard", "Odbaci");
}

QString leftOutTitle(const l10n::S &s)
{
    return s.t("Oferta la jashtë disa masa", "The quote left some sizes out",
               "Ponuda je izostavila neke mere");
}

QString leftOutIntro(const l10n::S &s)
{
    return s.t("Këto masa nuk hynë në ofertë:", "These sizes did not go on the quote:",
               "Ove mere nisu ušle u ponudu:");
}

QString myMeasurements(const l10n::S &s)
{
    return s.t("Matjet e mia", "My measurements", "Moja merenja");
}

QString myMeasurementsBody(const l10n::S &s)
{
    return s.t("Shkruani masat te klienti dhe dërgojini në zyrë. Zyra e bën ofertën.",
               "Take the sizes at the customer and send them to the office. The office makes the quote.",
               "Upišite mere kod kupca i pošaljite ih u kancelariju. Kancelarija pravi ponudu.");
}

// Adjacent literals are joined by the compiler with nothing between them, so the space at the end
// of a piece is what separates the words across the break. The role name is quoted in each
// language and has to match the name the user sees for that role.
QString noneSentYet(const l10n::S &s)
{
    return s.t(
        "Ende nuk ka matje të dërguara nga terreni. Shtoni një punëtor me rolin \"Terren\" te faqja "
        "Ekipi.",
        "No measurements sent from the field yet. Add a team member with the \"Field\" role on the Team "
        "page.",
        "Još nema merenja sa terena. Dodajte člana tima sa ulogom \"Teren\".");
}

// Quotes the words of newMeasurement in all three languages. Renaming that label without changing
// this text would send the user looking for a button that has another name.
QString noneYet(const l10n::S &s)
{
    return s.t("Asnjë matje ende. Shtypni \"Matje e re\".", "No measurements yet. Tap \"New measurement\".",
               "Još nema merenja. Pritisnite \"Novo merenje\".");
}

QString newMeasurement(const l10n::S &s)
{
    return s.t("Matje e re", "New measurement", "Novo merenje");
}

// This text, draft and sentStatus fill the status chip of a card. The chip is sized from its text,
// so a longer translation leaves less room for the customer's name beside it.
QString quoted(const l10n::S &s)
{
    return s.t("Ofertë e bërë", "Quoted", "Ponuda urađena");
}

QString draft(const l10n::S &s)
{
    return s.t("Draft", "Draft", "Nacrt");
}

QString sentStatus(const l10n::S &s)
{
    return s.t("Dërguar në zyrë", "Sent to office", "Poslato");
}

// Stands in as a card's heading when the contact name is empty or only spaces.
QString noName(const l10n::S &s)
{
    return s.t("Pa emër", "No name", "Bez imena");
}

// A fixed plural for use without a number, as in "– positions". Where a number is known, the card
// takes the counted form from l10n::nouns instead.
QString positions(const l10n::S &s)
{
    return s.t("pozicione", "positions", "pozicija");
}

// The list measures this text to size the card's button, so a longer wording widens the button and
// narrows the heading next to it.
QString createQuote(const l10n::S &s)
{
    return s.t("Krijo ofertë", "Create quote", "Napravi ponudu");
}

QString openQuote(const l10n::S &s)
{
    return s.t("Hap ofertën", "Open quote", "Otvori ponudu");
}

QString quoteCreated(const l10n::S &s)
{
    return s.t("Oferta u krijua nga matjet. Kontrolloni hapjet dhe çmimet.",
               "Quote created from the measurements. Check openings and prices.",
               "Ponuda je napravljena iz merenja. Proverite otvaranja i cene.");
}

// Names the three things a measurement is priced with, the same three whose absence raises
// CatalogNotReady. If pricing comes to need another material, this list has to grow with it.
QString catalogNotReady(const l10n::S &s)
{
    return s.t("Katalogu nuk ka sistem profili, xham ose ngjyrë për t'i çmuar matjet. Shtojini te Katalogu.",
               "The catalogue has no profile system, glass or colour to price the measurements with. Add "
               "them in the Catalogue.",
               "Katalog nema profilni sistem, staklo ili boju za cenu merenja. Dodajte ih u Katalogu.");
}

QString unreadableLines(const l10n::S &s)
{
    return s.t("Këto matje kanë një rresht që aplikacioni nuk e lexon, prandaj oferta nuk u bë.",
               "These measurements hold a line the app cannot read, so no quote was made.",
               "Ova merenja imaju red koji aplikacija ne može da pročita, pa ponuda nije napravljena.");
}

QString notSent(const l10n::S &s)
{
    return s.t("Ofertë bëhet vetëm nga një matje e dërguar nga terreni.",
               "Only a measurement sent from the field becomes a quote.",
               "Ponuda se pravi samo iz merenja poslatog sa terena.");
}

QString measurementGone(const l10n::S &s)
{
    return s.t("Kjo matje nuk ekziston më. Rifreskoni listën.",
               "This measurement no longer exists. Refresh the list.",
               "Ovo merenje više ne postoji. Osvežite listu.");
}

// The limits are typed into the text and not read from constants, so a change has to be made by
// hand in each language. Digit groups follow the language: 10 000 in Albanian, 10,000 in English
// and 10.000 in Serbian.
QString beyondQuoteLimits(const l10n::S &s)
{
    return s.t("Oferta do t'i kalonte kufijtë e saj (500 pozicione, deri në 10 000 copë secili, çmime deri "
               "në 1 000 000 000). Kontrolloni masat dhe copët.",
               "The quote would pass its limits (500 positions, up to 10,000 pieces each, prices up to "
               "1,000,000,000). Check the sizes and pieces.",
               "Ponuda bi prešla svoja ograničenja (500 pozicija, do 10.000 komada po poziciji, cene do "
               "1.000.000.000). Proverite mere i komade.");
}

QString serviceBusy(const l10n::S &s)
{
    return s.t("Serveri është i zënë tani. Provoni përsëri pas pak.",
               "The server is busy right now. Try again in a moment.",
               "Server je trenutno zauzet. Pokušajte ponovo za trenutak.");
}

// The code is shown exactly as passed in, not translated. Each translation needs its %1, otherwise
// the code would be missing from the message.
QString quoteRefused(const l10n::S &s, const QString &code)
{
    return s
        .t("Oferta nuk u bë: serveri e refuzoi (%1).", "No quote was made: the server refused it (%1).",
           "Ponuda nije napravljena: server ju je odbio (%1).")
        .arg(code);
}

// The general message, which gives no reason; the texts above it name a cause the user can act on.
QString quoteNotMade(const l10n::S &s)
{
    return s.t("Nga këto matje nuk u bë ofertë. Provoni përsëri.",
               "No quote was made from these measurements. Try again.",
               "Iz ovih merenja nije napravljena ponuda. Pokušajte ponovo.");
}

QString agenda(const l10n::S &s)
{
    return s.t("Agjenda", "Agenda", "Agenda");
}

QString siteMeasurements(const l10n::S &s)
{
    return s.t("Matjet nga terreni", "Site measurements", "Merenja sa terena");
}

} // namespace mirovel::features::field::measure_texts
