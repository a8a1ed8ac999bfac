/*
 * Supplies the labels, hints and messages of the catalogue settings in Albanian, English and
 * Serbian, some of them in German as well. Each function passes its variants in that fixed order
 * to the S object it is given, which returns the text to show, so nothing is cached here and a
 * caller gets the wording for the S it passes. Functions that return lists pair a
 * language-independent key with a translated label; code elsewhere compares the keys, so only the
 * labels may be reworded freely.
 */
#include "features/catalog/catalog_page_texts.h"
#include "l10n/strings.h"

// The words of the systems, norms and company tabs, the brand images and the photos.
namespace mirovel::features::catalog::texts {

namespace {

// Makes a QString from a UTF-16 literal. No length is passed, so the text is read up to its
// terminating zero and the pointer must not be null.
QString q(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Picks among three variants. All of them are converted on each call, before the choice is made.
// The order is Albanian, English, Serbian; the arguments share one type, so the compiler does not
// notice two swapped languages.
QString t3(const l10n::S &s, const char16_t *sq, const char16_t *en, const char16_t *sr)
{
    return s.t(q(sq), q(en), q(sr));
}

// The same with German as a fourth variant, placed last. A text that gains a German wording moves
// from t3 to this function.
QString t4(const l10n::S &s, const char16_t *sq, const char16_t *en, const char16_t *sr, const char16_t *de)
{
    return s.t(q(sq), q(en), q(sr), q(de));
}

} // namespace

QString newSystem(const l10n::S &s)
{
    return t3(s, u"Sistem i ri", u"New system", u"Novi sistem");
}
QString newRule(const l10n::S &s)
{
    return t3(s, u"Rregull i ri", u"New rule", u"Novo pravilo");
}

// Neighbouring literals are joined into one argument and only a comma starts the next language.
// The space before a closing quote is therefore needed: without it "your " and "supplier's" would
// run together.
QString systemsHint(const l10n::S &s)
{
    return t3(s,
              u"Këto masa i përdor programi për listën e prerjes dhe masat e xhamit. Merrini nga katalogu "
              u"teknik i furnitorit tuaj.",
              u"The program uses these sizes for the cutting list and glass sizes. Take them from your "
              u"supplier's technical catalogue.",
              u"Program koristi ove mere za listu sečenja i mere stakla. Uzmite ih iz tehničkog kataloga "
              u"dobavljača.");
}
QString material(const l10n::S &s)
{
    return t3(s, u"Materiali", u"Material", u"Materijal");
}
// One label for three widths, divided by slashes. Each language keeps the order frame, sash,
// mullion, so values shown under it can be read by position.
QString faces(const l10n::S &s)
{
    return t3(s, u"Ramë / krah / mbajtëse", u"Frame / sash / mullion", u"Ram / krilo / prečka");
}
QString profiles(const l10n::S &s)
{
    return t3(s, u"Profile", u"Profiles", u"Profili");
}
// The part after the middle dot is a note to the user about where the value gets printed, not part
// of the field's name.
QString ufField(const l10n::S &s)
{
    return t3(s, u"Uf (izolimi i profilit) · del në ofertë bashkë me Uw",
              u"Uf (profile insulation) · printed on quotes with Uw",
              u"Uf (izolacija profila) · na ponudi uz Uw");
}
QString profileBrand(const l10n::S &s)
{
    return t3(s, u"Marka e profilit", u"Profile brand", u"Brend profila");
}
// The choices for the material, as key and label. The key is the same in each language, so a
// choice made in one language is found again in another.
QList<std::pair<QString, QString>> materials(const l10n::S &s)
{
    // The abbreviation is the same in all the languages, so it does not go through t3.
    return {{QStringLiteral("pvc"), QStringLiteral("PVC")},
            {QStringLiteral("aluminium"), t3(s, u"Alumin", u"Aluminium", u"Aluminijum")},
            {QStringLiteral("wood"), t3(s, u"Dru", u"Wood", u"Drvo")},
            {QStringLiteral("wood_alu"), t3(s, u"Dru-alumin", u"Wood-aluminium", u"Drvo-aluminijum")}};
}
QString frameWidth(const l10n::S &s)
{
    return t3(s, u"Gjerësia e ramës", u"Frame width", u"Širina rama");
}
QString sashWidth(const l10n::S &s)
{
    return t3(s, u"Gjerësia e krahut", u"Sash width", u"Širina krila");
}
QString mullionWidth(const l10n::S &s)
{
    return t3(s, u"Gjerësia e mbajtëses", u"Mullion width", u"Širina prečke");
}
QString sashOverlap(const l10n::S &s)
{
    return t3(s, u"Mbivendosja e krahut", u"Sash overlap", u"Preklop krila");
}
QString weldAllowance(const l10n::S &s)
{
    return t3(s, u"Shtesa e saldimit (për skaj)", u"Weld allowance (per end)", u"Dodatak za varenje");
}
QString glassGap(const l10n::S &s)
{
    return t3(s, u"Hapësira e xhamit (për anë)", u"Glass gap (per side)", u"Zazor stakla");
}
QString reinforcementDeduction(const l10n::S &s)
{
    return t3(s, u"Zbritja e armaturës (për skaj)", u"Reinforcement deduction (per end)",
              u"Odbitak armature");
}

// Explains the norms and lists the formula variables. The letters stay untranslated, because a
// formula is typed with the same names in each language. The list is plain text and does not
// follow normVariableNames, which decides what the form accepts, so a new or renamed variable has
// to be entered here by hand in each language. The units matter to whoever writes a formula: W and
// H are in millimetres, P in metres, so a length taken from W needs a division by 1000.
QString normsHint(const l10n::S &s)
{
    return t3(
        s,
        u"Normativa tregon çfarë materiali harxhon një produkt. Profilet dhe xhami llogariten vetë nga "
        u"vizatimi; këtu shtoni mekanizmat, gomat, vidat dhe punën. Variablat: W, H (mm) · P perimetri "
        u"(m) · A sipërfaqja (m²) · S krahë · F fusha fikse · M mbajtëse · HN doreza · FL, SL, ML metra "
        u"ramë, krah, mbajtëse · G m² xham · N krahë të llojit të zgjedhur.",
        u"Norms say what material one product uses. Profiles and glass come from the drawing; add "
        u"hardware, gaskets, screws and labour here. Variables: W, H (mm) · P perimeter (m) · A area "
        u"(m²) · S sashes · F fixed fields · M mullions · HN handles · FL, SL, ML metres of frame, sash, "
        u"mullion · G m² glass · N sashes of the chosen type.",
        u"Normativ pokazuje koji materijal troši jedan proizvod. Profili i staklo se računaju iz "
        u"crteža; ovde dodajte okove, gume, vijke i rad. Promenljive: W, H (mm) · P obim (m) · A "
        u"površina (m²) · S krila · F fiksna polja · M prečke · HN ručke · FL, SL, ML metri rama, "
        u"krila, prečke · G m² stakla · N krila izabranog tipa.");
}
// Serves both as the heading of the table column and as the label of the form field.
QString article(const l10n::S &s)
{
    return t3(s, u"Artikulli", u"Article", u"Artikal");
}
// The short heading for the table; the form labels the same value with quantityFormula.
QString formula(const l10n::S &s)
{
    return t3(s, u"Formula", u"Formula", u"Formula");
}
// The heading above the opening and system of a rule; the form asks for the opening under the
// label from applies.
QString when(const l10n::S &s)
{
    return t3(s, u"Kur", u"When", u"Kada");
}
// The size is written into the text and has to match the sample window in normExample, which is
// built with 1300 and 1400. Changing the sample means changing this heading in each language.
QString example(const l10n::S &s)
{
    return t3(s, u"Shembull 1300×1400", u"Example 1300×1400", u"Primer 1300×1400");
}
// The title of the form for a rule that does not exist yet; an existing rule is titled with its
// article's name.
QString newNormRule(const l10n::S &s)
{
    return t3(s, u"Rregull i ri i normativës", u"New norm rule", u"Novo pravilo normativa");
}
QString applies(const l10n::S &s)
{
    return t3(s, u"Kur zbatohet", u"Applies", u"Primena");
}
QString quantityFormula(const l10n::S &s)
{
    return t3(s, u"Sasia (formula)", u"Quantity (formula)", u"Količina (formula)");
}
// The label of the empty value in the system choice, which is saved as null.
QString normAllSystems(const l10n::S &s)
{
    return t3(s, u"Të gjitha sistemet", u"All systems", u"Svi sistemi");
}
// Has no full stop, since the form appends a colon and the parser's message.
QString formulaError(const l10n::S &s)
{
    return t3(s, u"Formula ka gabim", u"The formula has an error", u"Formula ima grešku");
}
// The families a rule can apply to, used both as the choices of the form and to translate a stored
// key for the table. A key that is missing here shows an empty label in the table.
QList<std::pair<QString, QString>> openings(const l10n::S &s)
{
    // The empty key stands for no family. Among the others, "tilt_turn" is also compared by name
    // in normExample, where it sets N to 2 instead of 1, so renaming it here alone would change
    // the example shown.
    return {{QString(), t3(s, u"Çdo produkt", u"Every product", u"Svaki proizvod")},
            {QStringLiteral("tilt_turn"),
             t3(s, u"Për çdo krah hap-kip", u"Per tilt-turn sash", u"Po okretno-nagibnom krilu")},
            {QStringLiteral("turn"), t3(s, u"Për çdo krah me hapje", u"Per turn sash", u"Po okretnom krilu")},
            {QStringLiteral("tilt"), t3(s, u"Për çdo krah kip", u"Per tilt sash", u"Po nagibnom krilu")},
            {QStringLiteral("sliding"),
             t3(s, u"Për çdo krah rrëshqitës", u"Per sliding sash", u"Po kliznom krilu")},
            {QStringLiteral("door"), t3(s, u"Për çdo krah dere", u"Per door leaf", u"Po krilu vrata")}};
}

QString companyHint(const l10n::S &s)
{
    return t3(s, u"Këto të dhëna dalin në çdo ofertë dhe faturë PDF.",
              u"These details appear on every quote and invoice PDF.",
              u"Ovi podaci se prikazuju na svakoj ponudi i fakturi.");
}
QString brandImagesCaption(const l10n::S &s)
{
    return t3(s, u"Logoja, nënshkrimi dhe vula", u"Logo, signature and stamp", u"Logo, potpis i pečat");
}
// Worded as an omission: agreeing to it takes the name off. The labels for the logo and for the
// signature work the same way, so their sense must not be turned around in one language alone.
QString hideName(const l10n::S &s)
{
    return t4(s, u"Mos e shfaq emrin në ofertë dhe faturë", u"Leave the name off quotes and invoices",
              u"Ne prikazuj naziv na ponudi i fakturi", u"Name auf Angebot und Rechnung weglassen");
}
// The number is part of the label, so each further phone has a function of its own.
QString phone2(const l10n::S &s)
{
    return t4(s, u"Telefoni 2", u"Phone 2", u"Telefon 2", u"Telefon 2");
}
QString phone3(const l10n::S &s)
{
    return t4(s, u"Telefoni 3", u"Phone 3", u"Telefon 3", u"Telefon 3");
}
QString bank(const l10n::S &s)
{
    return t3(s, u"Banka", u"Bank", u"Banka");
}
QString bankTop(const l10n::S &s)
{
    return t4(s, u"Banka lart, te të dhënat e kompanisë",
              u"Bank account at the top, with the company details", u"Banka gore, uz podatke firme",
              u"Bankverbindung oben bei den Firmendaten");
}
QString hideLogo(const l10n::S &s)
{
    return t4(s, u"Mos e shfaq logon", u"Leave the logo off", u"Ne prikazuj logo", u"Logo weglassen");
}
// One option covers both the signature and the stamp; neither can be left off alone through it.
QString hideSignature(const l10n::S &s)
{
    return t4(s, u"Mos e shfaq nënshkrimin dhe vulën", u"Leave the signature and stamp off",
              u"Ne prikazuj potpis i pečat", u"Unterschrift und Stempel weglassen");
}
QString brandColor(const l10n::S &s)
{
    return t3(s, u"Ngjyra e markës (në oferta)", u"Brand colour (on quotes)", u"Boja brenda (na ponudama)");
}
// The brand colours on offer. The first half of each pair is the colour itself as #RRGGBB text,
// the second its translated name. A name can be reworded without effect on the colour, while
// editing the hex text makes it a different value.
QList<std::pair<QString, QString>> brandColors(const l10n::S &s)
{
    return {{QStringLiteral("#E4521B"), t3(s, u"Portokalli", u"Orange", u"Narandžasta")},
            {QStringLiteral("#1F5FA8"), t3(s, u"Blu", u"Blue", u"Plava")},
            {QStringLiteral("#0F3D5E"), t3(s, u"Blu e errët", u"Navy", u"Tamnoplava")},
            {QStringLiteral("#1F6B45"), t3(s, u"Gjelbër", u"Green", u"Zelena")},
            {QStringLiteral("#B3261E"), t3(s, u"Kuqe", u"Red", u"Crvena")},
            {QStringLiteral("#6B4E9B"), t3(s, u"Vjollcë", u"Purple", u"Ljubičasta")},
            {QStringLiteral("#8A6A2F"), t3(s, u"Ari", u"Gold", u"Zlatna")},
            {QStringLiteral("#17181A"), t3(s, u"Grafit", u"Graphite", u"Grafit")}};
}
// The words before the colon limit the option to quotes without VAT; those after it say what such
// a quote then shows.
QString hideZeroVat(const l10n::S &s)
{
    return t4(s, u"Oferta pa TVSH: shfaq vetëm totalin", u"Quotes without VAT: show only the total",
              u"Ponude bez PDV: prikaži samo ukupno", u"Angebote ohne MwSt.: nur die Summe zeigen");
}
// The 15 days and the 40% are examples for the user to read, and nothing is calculated from them
// here.
QString termsHint(const l10n::S &s)
{
    return t3(s, u"P.sh. Afati i prodhimit 15 ditë pune. Paradhënie 40%.",
              u"E.g. Production time 15 working days. 40% deposit.",
              u"Npr. Rok proizvodnje 15 radnih dana. Avans 40%.");
}

QString logo(const l10n::S &s)
{
    return t3(s, u"Logoja", u"Logo", u"Logo");
}
QString logoHint(const l10n::S &s)
{
    return t3(s, u"Del lart në çdo ofertë dhe faturë.", u"Shown at the top of every quote and invoice.",
              u"Prikazuje se na vrhu svake ponude i fakture.");
}
QString signature(const l10n::S &s)
{
    return t3(s, u"Nënshkrimi", u"Signature", u"Potpis");
}
QString signatureHint(const l10n::S &s)
{
    return t3(s, u"Ngarkoni një foto ose vizatojeni këtu.", u"Upload a photo or draw it here.",
              u"Otpremite sliku ili ga nacrtajte ovde.");
}
QString stamp(const l10n::S &s)
{
    return t3(s, u"Vula", u"Stamp", u"Pečat");
}
QString stampHint(const l10n::S &s)
{
    return t3(s, u"PNG me sfond të tejdukshëm duket më së miri.",
              u"A PNG with a transparent background looks best.",
              u"PNG sa providnom pozadinom izgleda najbolje.");
}
QString upload(const l10n::S &s)
{
    return t3(s, u"Ngarko", u"Upload", u"Otpremi");
}
QString draw(const l10n::S &s)
{
    return t3(s, u"Vizato", u"Draw", u"Nacrtaj");
}
// The limit is spelled out in each language and is not taken from a constant, so a change to the
// size check has to be repeated in all three texts.
QString imageTooLarge(const l10n::S &s)
{
    return t3(s, u"Fotoja është shumë e madhe (më së shumti 500 KB).",
              u"The image is too large (500 KB at most).", u"Slika je prevelika (najviše 500 KB).");
}
QString drawSignature(const l10n::S &s)
{
    return t3(s, u"Vizatoni nënshkrimin", u"Draw your signature", u"Nacrtajte potpis");
}
QString clear(const l10n::S &s)
{
    return t3(s, u"Fshije", u"Clear", u"Obriši");
}
// Covers two cases with one message: a file of another format, and a PNG or JPEG that cannot be
// read.
QString notAnImage(const l10n::S &s)
{
    return t3(s, u"Skedari nuk është foto PNG ose JPEG që mund të lexohet.",
              u"The file is not a PNG or JPEG picture that can be read.",
              u"Datoteka nije PNG ili JPEG slika koja može da se pročita.");
}

QString profilePhotos(const l10n::S &s)
{
    return t3(s, u"Fotot e profileve · dalin në çdo ofertë", u"Profile photos · printed on every quote",
              u"Fotografije profila · na svakoj ponudi");
}
// Unlike the profile photos, which the label above promises on every quote, these are announced
// only for quotes with that shutter.
QString shutterPhotos(const l10n::S &s)
{
    return t4(s, u"Fotot e roletave · dalin në ofertat me atë roletë",
              u"Shutter photos · printed on quotes with that shutter",
              u"Fotografije roletni · na ponudama sa tom roletnom",
              u"Rollladenfotos · auf Angeboten mit diesem Rollladen");
}
QString outsideView(const l10n::S &s)
{
    return t3(s, u"Pamja nga jashtë", u"Outside view", u"Spolja");
}
QString insideView(const l10n::S &s)
{
    return t3(s, u"Pamja nga brenda", u"Inside view", u"Iznutra");
}
// The plus sign belongs to the text, so a button using it needs no separate icon for adding.
QString uploadPhoto(const l10n::S &s)
{
    return t3(s, u"+ Ngarko foto", u"+ Upload photo", u"+ Dodaj sliku");
}
QString removePhoto(const l10n::S &s)
{
    return t3(s, u"Hiqe", u"Remove", u"Ukloni");
}
// Photos have their own message because their limit differs: 40 MB here against the 500 KB named
// in imageTooLarge. This figure too is fixed text in each language.
QString photoTooLarge(const l10n::S &s)
{
    return t3(s, u"Fotoja është shumë e madhe (më së shumti 40 MB).",
              u"The photo is too large (40 MB at most).", u"Fotografija je prevelika (najviše 40 MB).");
}

} // namespace mirovel::features::catalog::texts
