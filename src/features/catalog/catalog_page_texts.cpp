/*
 * Supplies the wording of the catalogue page in the language of the l10n::S it is handed. A
 * function typically passes its candidate texts to S::t in a fixed order, Albanian, English,
 * Serbian, and in a few cases German or more after them, and returns the result. Sentences with
 * numbers take their counted phrase from S::count and join it to fixed text. No translated text is
 * kept between calls, so a caller has to ask again after the language changes.
 */
#include "features/catalog/catalog_page_texts.h"

#include "l10n/nouns.h"
#include "l10n/strings.h"

namespace mirovel::features::catalog::texts {

namespace {

// Copies a UTF-16 literal into a QString. No length is passed, so the text must end in a zero, as
// a u"" literal does. The u prefix is what carries letters such as ë and š through unchanged.
QString q(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

// Translates a fixed table on each call, so the labels follow the language of s while the keys
// stay the same. The first of each pair is the stored kind, the second the text to show.
QList<std::pair<QString, QString>> kindLabels(const l10n::S &s)
{
    // One row of the table: the stored key and its label in three languages. All four are plain
    // pointers to literals, so the table owns nothing.
    struct Kind
    {
        const char *key;
        const char16_t *sq;
        const char16_t *en;
        const char16_t *sr;
    };
    // The order of these rows is the order of the returned list, so moving a row moves the choice
    // as well. Keys must stay plain ASCII, because they are read as Latin-1 below, and must not be
    // translated, because kindLabel compares stored kinds with them.
    static const Kind kinds[] = {
        {"frame", u"Ramë", u"Frame", u"Ram"},
        {"sash", u"Krah", u"Sash", u"Krilo"},
        {"mullion", u"Mbajtëse (shtyllë)", u"Mullion", u"Prečka"},
        {"transom", u"Mbajtëse horizontale", u"Transom", u"Horizontalna prečka"},
        {"glazing_bead", u"Llajsne", u"Glazing bead", u"Lajsna"},
        {"reinforcement", u"Armaturë", u"Reinforcement", u"Armatura"},
        {"threshold", u"Prag", u"Threshold", u"Prag"},
        {"adapter", u"Adapter (ndarje pa shtyllë)", u"Adapter (floating mullion)",
         u"Adapter (pokretna prečka)"},
        {"panel", u"Panel", u"Panel", u"Panel"},
        {"handle", u"Dorezë", u"Handle", u"Ručka"},
        {"hardware", u"Mekanizëm", u"Hardware", u"Okov"},
        {"hinge", u"Menteshë", u"Hinge", u"Šarka"},
        {"gasket", u"Gomë", u"Gasket", u"Guma"},
        {"sill", u"Prag dritareje (bankinë)", u"Window sill", u"Okapnica"},
        {"shutter", u"Roletë", u"Shutter", u"Roletna"},
        {"mosquito_net", u"Rrjetë mushkonjash", u"Mosquito net", u"Komarnik"},
        {"accessory", u"Aksesor", u"Accessory", u"Dodatak"},
        {"consumable", u"Material shpenzues", u"Consumable", u"Potrošni materijal"},
        {"other", u"Tjetër / punë", u"Other / labour", u"Ostalo / rad"},
    };
    QList<std::pair<QString, QString>> labels;
    for (const Kind &kind : kinds)
        labels.append({QLatin1String(kind.key), s.t(q(kind.sq), q(kind.en), q(kind.sr))});
    return labels;
}

// Builds the whole label list and searches it from the front. The match is exact and
// case-sensitive: "sash" gives "Krah", "Sash" or "Krilo", while "SASH" matches no key and comes
// back as it is.
QString kindLabel(const l10n::S &s, const QString &kind)
{
    for (const auto &[key, label] : kindLabels(s))
        if (key == kind)
            return label;
    // A kind missing from the table stays readable as its raw key instead of leaving an empty
    // label.
    return kind;
}

QString title(const l10n::S &s)
{
    return s.t(q(u"Katalogu dhe cilësimet"), q(u"Catalogue and settings"), q(u"Katalog i podešavanja"));
}

// The numbers are positions of the tabs, the same ones visitCatalog walks through for its
// pictures, so a reordering of the tabs has to reach both.
QString tab(const l10n::S &s, int tab)
{
    switch (tab) {
    case 0:
        return s.t(q(u"Profile dhe artikuj"), q(u"Profiles and articles"), q(u"Profili i artikli"));
    case 1:
        return s.glass();
    case 2:
        return s.t(q(u"Ngjyrat"), q(u"Colours"), q(u"Boje"));
    case 3:
        return s.t(q(u"Sistemet"), q(u"Systems"), q(u"Sistemi"));
    case 4:
        return s.t(q(u"Normativa"), q(u"Norms"), q(u"Normativ"));
    // Tab 5 has no case of its own. It lands here together with every number outside 0 to 4, so a
    // sixth or a negative index also reads as the company tab.
    default:
        return s.t(q(u"Kompania"), q(u"Company"), q(u"Firma"));
    }
}

// Gives S::t six texts instead of three, the last three being German, Italian and French. They are
// matched by position alone, so a translation cannot be left out in the middle.
QString newArticle(const l10n::S &s)
{
    return s.t(QStringLiteral("Artikull i ri"), QStringLiteral("New article"), QStringLiteral("Novi artikal"),
               QStringLiteral("Neuer Artikel"), QStringLiteral("Nuovo articolo"),
               QStringLiteral("Nouvel article"));
}
QString newGlass(const l10n::S &s)
{
    return s.t(q(u"Xham i ri"), q(u"New glass"), q(u"Novo staklo"));
}
QString newColor(const l10n::S &s)
{
    return s.t(q(u"Ngjyrë e re"), q(u"New colour"), q(u"Nova boja"));
}
QString templateButton(const l10n::S &s)
{
    return s.t(q(u"Shabllon"), q(u"Template"), q(u"Šablon"));
}
QString importButton(const l10n::S &s)
{
    return s.t(QStringLiteral("Importo nga Excel"), QStringLiteral("Import from Excel"),
               QStringLiteral("Uvezi iz Excela"), QStringLiteral("Aus Excel importieren"),
               QStringLiteral("Importa da Excel"), QStringLiteral("Importer depuis Excel"));
}
QString codeExists(const l10n::S &s)
{
    return s.t(q(u"(kodi ekziston)"), q(u"(code exists)"), q(u"(šifra postoji)"));
}

QString chipAll(const l10n::S &s)
{
    return s.t(q(u"Të gjitha"), q(u"All"), q(u"Sve"));
}
QString chipNoSystem(const l10n::S &s)
{
    return s.t(q(u"Mekanizma dhe aksesorë"), q(u"Hardware and accessories"), q(u"Okovi i dodaci"));
}
QString code(const l10n::S &s)
{
    return s.t(q(u"Kodi"), q(u"Code"), q(u"Šifra"));
}
QString type(const l10n::S &s)
{
    return s.t(q(u"Lloji"), q(u"Type"), q(u"Vrsta"));
}
QString price(const l10n::S &s)
{
    return s.t(q(u"Çmimi"), q(u"Price"), q(u"Cena"));
}
QString allSystems(const l10n::S &s)
{
    return s.t(q(u"Për të gjitha sistemet"), q(u"All systems"), q(u"Svi sistemi"));
}
QString unit(const l10n::S &s)
{
    return s.t(q(u"Njësia"), q(u"Unit"), q(u"Jedinica"));
}
QString sellingPrice(const l10n::S &s)
{
    return s.t(q(u"Çmimi i shitjes"), q(u"Selling price"), q(u"Prodajna cena"));
}
QString purchaseCost(const l10n::S &s)
{
    return s.t(q(u"Kosto e blerjes"), q(u"Purchase cost"), q(u"Nabavna cena"));
}
QString barLength(const l10n::S &s)
{
    return s.t(q(u"Gjatësia e shufrës"), q(u"Bar length"), q(u"Dužina šipke"));
}
// Adds only a German text to the usual three, which works because German is the first language
// after Serbian in the argument order.
QString boxHeight(const l10n::S &s)
{
    return s.t(q(u"Lartësia e kutisë"), q(u"Box height"), q(u"Visina kutije"), q(u"Kastenhöhe"));
}
// One label serves articles sold in different units, so it spells out that a profile's weight is
// meant per metre and not per bar.
QString weight(const l10n::S &s)
{
    return s.t(q(u"Pesha për njësi (profile: kg/m)"), q(u"Weight per unit (profiles: kg/m)"),
               q(u"Težina po jedinici (profili: kg/m)"));
}
QString waste(const l10n::S &s)
{
    return s.t(q(u"Humbja"), q(u"Waste"), q(u"Otpad"));
}
QString upValue(const l10n::S &s)
{
    return s.t(q(u"Up (izolimi i panelit të derës)"), q(u"Up (door panel insulation)"),
               q(u"Up (izolacija panela vrata)"));
}
QString minimumStock(const l10n::S &s)
{
    return s.t(q(u"Stoku minimal"), q(u"Minimum stock"), q(u"Minimalna zaliha"));
}
QString colorDependent(const l10n::S &s)
{
    return s.t(q(u"Çmimi ndryshon me ngjyrën"), q(u"Price changes with colour"), q(u"Cena zavisi od boje"));
}

QString composition(const l10n::S &s)
{
    return s.t(q(u"Përbërja"), q(u"Composition"), q(u"Sastav"));
}
// The short form with a slash; pricePerM2 has the same meaning written out with a preposition.
// costPerM2Column and costPerM2 are paired in the same way.
QString pricePerM2Column(const l10n::S &s)
{
    return s.t(q(u"Çmimi / m²"), q(u"Price / m²"), q(u"Cena / m²"));
}
QString costPerM2Column(const l10n::S &s)
{
    return s.t(q(u"Kosto / m²"), q(u"Cost / m²"), q(u"Trošak / m²"));
}
// The tip promises an order in the glass list, which has to be kept by the code that sorts that
// list; nothing is ordered here.
QString favouriteTip(const l10n::S &s)
{
    return s.t(q(u"Favorit: del i pari kur zgjidhet xhami"), q(u"Favourite: listed first when picking glass"),
               q(u"Omiljeno: prvo na listi"));
}
QString compositionField(const l10n::S &s)
{
    return s.t(q(u"Përbërja / kodi"), q(u"Composition / code"), q(u"Sastav / šifra"));
}
QString pricePerM2(const l10n::S &s)
{
    return s.t(q(u"Çmimi për m²"), q(u"Price per m²"), q(u"Cena po m²"));
}
QString costPerM2(const l10n::S &s)
{
    return s.t(q(u"Kosto për m²"), q(u"Cost per m²"), q(u"Trošak po m²"));
}
QString minimumArea(const l10n::S &s)
{
    return s.t(q(u"Sipërfaqja minimale që faturohet"), q(u"Minimum billed area"), q(u"Minimalna površina"));
}
QString ugField(const l10n::S &s)
{
    return s.t(q(u"Ug (izolimi i xhamit)"), q(u"Ug (glass insulation)"), q(u"Ug (izolacija stakla)"));
}

QString surcharge(const l10n::S &s)
{
    return s.t(q(u"Shtesa"), q(u"Surcharge"), q(u"Doplata"));
}
QString codeRal(const l10n::S &s)
{
    return s.t(q(u"Kodi (RAL)"), q(u"Code (RAL)"), q(u"Šifra (RAL)"));
}
QString screenColor(const l10n::S &s)
{
    return s.t(q(u"Ngjyra në ekran"), q(u"Screen colour"), q(u"Boja na ekranu"));
}
QString surchargeField(const l10n::S &s)
{
    return s.t(q(u"Shtesa në çmimin e profileve"), q(u"Surcharge on profile prices"),
               q(u"Doplata na cenu profila"));
}
// Explains the expected form by example, a # followed by six hexadecimal digits. The sample is the
// same in all languages, and the testing of the input is left to the caller.
QString colorCheck(const l10n::S &s)
{
    return s.t(q(u"Ngjyra duhet të jetë si #3B4045"), q(u"Colour must look like #3B4045"),
               q(u"Boja mora biti kao #3B4045"));
}

// Puts a counted phrase after the verb. The fixed parts end in a space, because the two are joined
// without a separator.
QString importTitle(const l10n::S &s, int total)
{
    // The wording of number and noun is left to S::count, which gets the noun's forms from
    // l10n::nouns. Writing the number next to a fixed word would not give the right plural for
    // each language.
    const QString articles = s.count(total, l10n::nouns::articles);
    return s.t(q(u"Importo ") + articles, q(u"Import ") + articles, q(u"Uvezi ") + articles);
}
// Joins two counted phrases with a comma and closes with a remark. Both counts appear even when
// one is zero, as there is no branch that drops either.
QString importSummary(const l10n::S &s, int added, int existing)
{
    const QString fresh = s.count(added, l10n::nouns::newArticles);
    const QString known = s.count(existing, l10n::nouns::existingArticles);
    // The existing articles come last on purpose of grammar: the bracket about updated names and
    // prices refers to the phrase right before it.
    return fresh + QStringLiteral(", ") + known +
           s.t(q(u" (u përditësohet emri dhe çmimi)."), q(u" (name and price are updated)."),
               q(u" (ažuriraju se naziv i cena)."));
}
QString importMore(const l10n::S &s, int rest)
{
    return s.count(rest, l10n::nouns::more);
}
QString importNew(const l10n::S &s)
{
    return s.t(q(u"i ri"), q(u"new"), q(u"novo"));
}
QString importUpdate(const l10n::S &s)
{
    return s.t(q(u"përditësim"), q(u"update"), q(u"ažuriranje"));
}
QString importAction(const l10n::S &s)
{
    return s.t(q(u"Importo"), q(u"Import"), q(u"Uvezi"));
}
// The column names are quoted in the language of the message, "Code" and "Name" in English,
// "Šifra" and "Naziv" in Serbian.
QString importNoHeader(const l10n::S &s)
{
    return s.t(q(u"Nuk u gjetën kolonat \"Kodi\" dhe \"Emri\". Shkarkoni shabllonin për shembull."),
               q(u"Columns \"Code\" and \"Name\" were not found. Download the template for an example."),
               q(u"Kolone \"Šifra\" i \"Naziv\" nisu pronađene. Preuzmite šablon kao primer."));
}
QString importEmpty(const l10n::S &s)
{
    return s.t(q(u"Skedari nuk ka rreshta me kod dhe emër."),
               q(u"The file has no rows with a code and a name."),
               q(u"Fajl nema redove sa šifrom i nazivom."));
}
QString importUnreadable(const l10n::S &s)
{
    return s.t(q(u"Skedari nuk u lexua. Përdorni .xlsx ose .csv."),
               q(u"The file could not be read. Use .xlsx or .csv."),
               q(u"Fajl nije pročitan. Koristite .xlsx ili .csv."));
}
// Builds one sentence from three parts: the counted rows, the warning and the codes. The codes are
// appended as given, so the caller separates them and limits their length.
QString importDoubtful(const l10n::S &s, int count, const QString &codes)
{
    const QString rows = s.count(count, l10n::nouns::rowsHave);
    // The warning starts with a space and ends in a colon and a space to fit between its
    // neighbours. Its example shows the doubt: 1.250, meant as one thousand two hundred and fifty,
    // is taken as 1.25.
    return rows +
           s.t(q(u" numra që mund të lexohen gabim (p.sh. 1.250 lexohet 1,25): "),
               q(u" numbers that may be misread (1.250 reads as 1.25, a − is dropped): "),
               q(u" brojeve koji se mogu pogrešno pročitati (1.250 se čita 1,25): ")) +
           codes;
}
QString importCheck(const l10n::S &s)
{
    return s.t(q(u"kontrollo"), q(u"check"), q(u"proveri"));
}
QString importReading(const l10n::S &s)
{
    return s.t(q(u"Po lexohet skedari…"), q(u"Reading the file…"), q(u"Čita se fajl…"));
}
// Only the verb goes through S::t here; the counted phrase and the ellipsis character U+2026
// follow it in every language.
QString importWriting(const l10n::S &s, int total)
{
    return s.t(q(u"Po ruhen "), q(u"Saving "), q(u"Čuva se ")) + s.count(total, l10n::nouns::articles) +
           QChar(0x2026);
}
QString importResultTitle(const l10n::S &s)
{
    return s.t(q(u"Disa rreshta nuk u importuan"), q(u"Some rows were not imported"),
               q(u"Neki redovi nisu uvezeni"));
}
// Reports both outcomes in one line, saved articles first. The arguments are both int, so swapping
// them would compile and exchange the two numbers.
QString importResult(const l10n::S &s, int written, int refused)
{
    return s.count(written, l10n::nouns::articlesSaved) + QStringLiteral(", ") +
           s.count(refused, l10n::nouns::rowsRefused);
}
// Turns a reason code into words by comparing it with the known codes one after another. The codes
// are fixed identifiers shared with whoever refuses the row, so renaming one on a single side
// sends it to the fallback.
QString refusal(const l10n::S &s, const QString &reason)
{
    if (reason == u"missing_code")
        return s.t(q(u"mungon kodi"), q(u"no code"), q(u"nema šifre"));
    if (reason == u"missing_name")
        return s.t(q(u"mungon emri"), q(u"no name"), q(u"nema naziva"));
    if (reason == u"too_long")
        return s.t(q(u"tekst shumë i gjatë"), q(u"text too long"), q(u"tekst je predugačak"));
    if (reason == u"bad_number")
        return s.t(q(u"numër i pavlefshëm"), q(u"not a number"), q(u"neispravan broj"));
    if (reason == u"duplicate")
        return s.t(q(u"kodi përsëritet në skedar"), q(u"code repeated in the file"),
                   q(u"šifra se ponavlja u fajlu"));
    // A reason without a text is shown as its code, so the user still sees that something specific
    // was refused.
    return reason;
}

} // namespace mirovel::features::catalog::texts
