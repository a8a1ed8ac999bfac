/*
 * Turns a strings object and a few arguments into the wording of the dashboard and its set-up
 * checklist. The functions keep no state, so after a language change a caller simply calls them
 * again. A checklist step is known here by its key alone: stepTitle(), stepBody() and stepAction()
 * compare it with the same seven names and treat anything else as the first-quote step, so a new
 * step needs a branch in all three.
 */
#include "features/dashboard/dashboard_texts.h"

#include "l10n/nouns.h"
#include "l10n/strings.h"

namespace mirovel::features::dashboard::texts {

// The wordings go to S::t in the order Albanian, English, Serbian, here and below. QStringLiteral
// builds its data at compile time, so passing all three allocates nothing, but letters such as ë
// need the source to be read as UTF-8.
QString addStaff(const l10n::S &s)
{
    return s.t(QStringLiteral("Shto punëtor"), QStringLiteral("Add staff"), QStringLiteral("Dodaj radnika"));
}

// The dashboard uses this for its header button and for the empty state's button, and stepAction()
// falls back to it, so a change shows in all three places.
QString newQuote(const l10n::S &s)
{
    return s.t(QStringLiteral("Ofertë e re"), QStringLiteral("New quote"), QStringLiteral("Nova ponuda"));
}

// The number is handed over together with its noun entry, so both come back as one phrase. The
// dashboard page asks for it only when the count is above zero.
QString newMeasurements(const l10n::S &s, int count)
{
    return s.count(count, l10n::nouns::newMeasurements);
}

// The program's name takes a case ending in Albanian and Serbian, so each sentence is written out
// whole and not assembled around a fixed name.
QString checklistTitle(const l10n::S &s)
{
    return s.t(QStringLiteral("Përgatitni Mirovelën për firmën tuaj"),
               QStringLiteral("Set Mirovel up for your company"),
               QStringLiteral("Podesite Mirovelu za svoju firmu"));
}

// Joined from pieces, so the spaces inside them matter: each introduction ends with one and " of "
// has one on either side. With done 3 and steps 8 the English text ends in "with your prices. 3 of
// ", then what S::count gives for 8 with its noun, then a full stop. All pieces use the same S, so
// languages can't mix.
QString checklistSubtitle(const l10n::S &s, int done, int steps)
{
    return s.t(QStringLiteral("Katalogu ka çmime shembull. Vendosni të dhënat tuaja dhe ofertat dalin me "
                              "çmimet tuaja. "),
               QStringLiteral("The catalogue has example prices. Put in your own data and quotes come out "
                              "with your prices. "),
               QStringLiteral("Katalog ima primer cene. Unesite svoje podatke. ")) +
           QString::number(done) +
           s.t(QStringLiteral(" nga "), QStringLiteral(" of "), QStringLiteral(" od ")) +
           s.count(steps, l10n::nouns::steps) + QLatin1Char('.');
}

QString hide(const l10n::S &s)
{
    return s.t(QStringLiteral("Fshihe"), QStringLiteral("Hide"), QStringLiteral("Sakrij"));
}

QString markDone(const l10n::S &s)
{
    return s.t(QStringLiteral("Shëno si të kryer"), QStringLiteral("Mark as done"),
               QStringLiteral("Označi kao gotovo"));
}

// Keys are compared exactly, including case, and are never shown. "team" gives "Team" in English,
// while "Team" as a key, an unknown key or an empty one falls through to "First quote".
QString stepTitle(const l10n::S &s, const QString &key)
{
    if (key == u"company")
        return s.t(QStringLiteral("Të dhënat e kompanisë"), QStringLiteral("Company details"),
                   QStringLiteral("Podaci firme"));
    if (key == u"systems")
        return s.t(QStringLiteral("Sistemet e profileve"), QStringLiteral("Profile systems"),
                   QStringLiteral("Sistemi profila"));
    if (key == u"articles")
        return s.t(QStringLiteral("Profilet dhe çmimet"), QStringLiteral("Profiles and prices"),
                   QStringLiteral("Profili i cene"));
    if (key == u"glass")
        return s.t(QStringLiteral("Xhami"), QStringLiteral("Glass"), QStringLiteral("Staklo"));
    if (key == u"colors")
        return s.t(QStringLiteral("Ngjyrat"), QStringLiteral("Colours"), QStringLiteral("Boje"));
    if (key == u"shutters")
        return s.t(QStringLiteral("Roletat dhe shtesat"), QStringLiteral("Shutters and add-ons"),
                   QStringLiteral("Roletne i dodaci"));
    if (key == u"team")
        return s.t(QStringLiteral("Ekipi"), QStringLiteral("Team"), QStringLiteral("Tim"));
    return s.t(QStringLiteral("Oferta e parë"), QStringLiteral("First quote"), QStringLiteral("Prva ponuda"));
}

// glassTrade matters only when none of the seven keys matches. The key "glass" returns the price
// per m² text whichever way the flag is set.
QString stepBody(const l10n::S &s, const QString &key, bool glassTrade)
{
    if (key == u"company")
        return s.t(
            QStringLiteral("Adresa, telefoni, NUI, llogaritë bankare, logoja, nënshkrimi dhe vula. Dalin "
                           "në çdo ofertë dhe faturë."),
            QStringLiteral("Address, phone, business number, bank accounts, logo, signature and stamp. "
                           "They print on every quote and invoice."),
            QStringLiteral("Adresa, telefon, PIB, računi, logo, potpis i pečat. Pojavljuju se na svakoj "
                           "ponudi i fakturi."));
    if (key == u"systems")
        return s.t(QStringLiteral("Shtoni sistemet që punoni (p.sh. PVC 82) me masat e ramës, krahut dhe "
                                  "mbajtëses nga katalogu teknik, dhe fotot e profilit për ofertë."),
                   QStringLiteral("Add the systems you work with (e.g. PVC 82) with frame, sash and "
                                  "mullion sizes from the technical catalogue, and the profile photos for "
                                  "quotes."),
                   QStringLiteral("Dodajte sisteme (npr. PVC 82) sa merama rama, krila i prečke i "
                                  "slikama profila."));
    if (key == u"articles")
        return s.t(
            QStringLiteral("Vendosni çmimet tuaja për profilet, armaturën, okovat dhe dorezat. Mund ta "
                           "ngarkoni listën e furnitorit nga Excel me butonin \"Importo\"."),
            QStringLiteral("Put in your prices for profiles, steel, hardware and handles. You can load "
                           "your supplier's price list from Excel with \"Import\"."),
            QStringLiteral("Unesite svoje cene za profile, okove i ručke. Cenovnik možete uvesti iz "
                           "Excela."));
    if (key == u"glass")
        return s.t(
            QStringLiteral("Çmimi për m² i çdo xhami. Shënoni me ★ ata që përdorni më shpesh, dalin të "
                           "parët."),
            QStringLiteral("Price per m² for each glass. Star ★ the ones you use most, they come first."),
            QStringLiteral("Cena po m² za svako staklo. Označite ★ najčešća."));
    if (key == u"colors")
        return s.t(QStringLiteral("Ngjyrat dhe foliet që ofroni, me shtesën në çmim (%) për secilën."),
                   QStringLiteral("The colours and foils you offer, with the price surcharge (%) of each."),
                   QStringLiteral("Boje i folije sa doplatom (%)."));
    if (key == u"shutters")
        return s.t(
            QStringLiteral("Roletat (për m²), motori, telekomanda, mizoret, pragjet dhe profilet shtesë, "
                           "me çmimet tuaja."),
            QStringLiteral("Shutters (per m²), motor, remote, insect screens, sills and extension "
                           "profiles, with your prices."),
            QStringLiteral("Roletne, motor, komarnici, klupice i proširenja sa vašim cenama."));
    if (key == u"team")
        return s.t(
            QStringLiteral("Ftoni punëtorët: shitësit, prodhimin, matësit në terren dhe kontabilistin. "
                           "Secili sheh vetëm atë që i duhet."),
            QStringLiteral("Invite your staff: sales, production, field measurers and the accountant. "
                           "Each sees only what they need."),
            QStringLiteral("Pozovite radnike: prodaju, proizvodnju, teren i računovođu."));
    // The first-quote step is described by how the trade works: sizes and pieces for glass, a
    // drawing or photo for windows.
    if (glassTrade)
        return s.t(
            QStringLiteral("Bëni një ofertë: zgjidhni xhamin, shkruani masat në cm dhe copët. "
                           "Sipërfaqja në m² dhe vlera dalin vetë."),
            QStringLiteral("Make a quote: pick the glass, type the sizes in cm and the pieces. The area "
                           "in m² and the value come out by themselves."),
            QStringLiteral("Napravite ponudu: izaberite staklo, upišite mere u cm i komade."));
    return s.t(
        QStringLiteral("Bëni një ofertë: vizatoni dritaren ose ngarkoni foton e skicës ose një PDF me "
                       "\"Foto / PDF\". Kontrolloni çmimin dhe PDF-në."),
        QStringLiteral("Make a quote: draw the window or photograph your sketch with \"From a photo\". "
                       "Check the price and the PDF."),
        QStringLiteral("Napravite ponudu: nacrtajte prozor ili slikajte skicu."));
}

QString stepAction(const l10n::S &s, const QString &key)
{
    if (key == u"company")
        return s.t(QStringLiteral("Plotëso"), QStringLiteral("Fill in"), QStringLiteral("Popuni"));
    if (key == u"systems")
        return s.t(QStringLiteral("Hape sistemet"), QStringLiteral("Open systems"),
                   QStringLiteral("Otvori sisteme"));
    // Both steps are filled in among the articles, so they share one label, although their titles
    // and bodies differ.
    if (key == u"articles" || key == u"shutters")
        return s.t(QStringLiteral("Hape artikujt"), QStringLiteral("Open articles"),
                   QStringLiteral("Otvori artikle"));
    if (key == u"glass")
        return s.t(QStringLiteral("Hape xhamin"), QStringLiteral("Open glass"),
                   QStringLiteral("Otvori staklo"));
    if (key == u"colors")
        return s.t(QStringLiteral("Hape ngjyrat"), QStringLiteral("Open colours"),
                   QStringLiteral("Otvori boje"));
    if (key == u"team")
        return s.t(QStringLiteral("Fto punëtor"), QStringLiteral("Invite"), QStringLiteral("Pozovi"));
    // The first-quote step reuses the button wording from above, so checklist and dashboard name
    // the same action alike.
    return newQuote(s);
}

} // namespace mirovel::features::dashboard::texts
