/*
 * Holds production's own wording, each text as a function that lets the given S choose among the
 * languages passed to t(). The position of an argument decides its language: Albanian, English,
 * Serbian, then German, Italian and French where they are given. Nothing is stored, so a text
 * follows the language of the S passed at each call.
 */
#include "features/production/production_texts.h"

#include "l10n/nouns.h"
#include "l10n/strings.h"

namespace mirovel::features::production::texts {

QString orderSheet(const l10n::S &s)
{
    return s.t(QStringLiteral("Fleta e porosisë"), QStringLiteral("Order sheet"),
               QStringLiteral("List porudžbine"));
}

QString takeMaterial(const l10n::S &s)
{
    return s.t(QStringLiteral("Zbrit materialin nga stoku"), QStringLiteral("Take material from stock"),
               QStringLiteral("Skini materijal sa zaliha"));
}

// The module's action takes this function itself as its label, so its signature has to stay a
// QString from a const S &.
QString nextStage(const l10n::S &s)
{
    // The one text here with all six languages; the others stop after the third and leave the rest
    // to t().
    return s.t(QStringLiteral("Kalo në fazën tjetër"), QStringLiteral("Move to the next stage"),
               QStringLiteral("Premesti u sledeću fazu"), QStringLiteral("In die nächste Stufe"),
               QStringLiteral("Passa alla fase successiva"), QStringLiteral("Passer à l'étape suivante"));
}

// GlassTable shows this in the danger colour for a line that has no glass name.
QString unknownGlass(const l10n::S &s)
{
    return s.t(QStringLiteral("Xham i panjohur"), QStringLiteral("Unknown glass"),
               QStringLiteral("Nepoznato staklo"));
}

// Used in the glass total only when the panels' area is above zero.
QString panels(const l10n::S &s)
{
    return s.t(QStringLiteral("Panele"), QStringLiteral("Panels"), QStringLiteral("Paneli"));
}

QString cannotPlan(const l10n::S &s)
{
    return s.t(QStringLiteral("Copat nuk mund të planifikohen: katalogu nuk ka asnjë sistem profilesh."),
               QStringLiteral("The pieces cannot be planned: the catalogue has no profile system."),
               QStringLiteral("Delovi ne mogu da se planiraju: katalog nema nijedan sistem profila."));
}

QString nothingToPrint(const l10n::S &s)
{
    return s.t(QStringLiteral("Nuk ka asgjë për të printuar"), QStringLiteral("Nothing to print"),
               QStringLiteral("Nema ničega za štampu"));
}

// The names are appended as they come, so the caller joins and shortens them.
QString shortBanner(const l10n::S &s, int count, const QString &names)
{
    // count() joins the number with its noun in the language of s, so the sentences below need no
    // plural forms of their own.
    const QString n = s.count(count, l10n::nouns::articles);
    // The names stand outside t() because they are the same in each language. With n as "2
    // articles" and names as "A, B" the English text is "Stock is short for 2 articles: A, B".
    return s.t(QStringLiteral("Mungon material në stok për ") + n + QStringLiteral(": "),
               QStringLiteral("Stock is short for ") + n + QStringLiteral(": "),
               QStringLiteral("Nedostaje materijal za ") + n + QStringLiteral(": ")) +
           names;
}

QString view(const l10n::S &s)
{
    return s.t(QStringLiteral("Shiko"), QStringLiteral("View"), QStringLiteral("Pogledaj"));
}

QString missingTitle(const l10n::S &s)
{
    return s.t(QStringLiteral("Mungon material në stok"), QStringLiteral("Material is missing from stock"),
               QStringLiteral("Nedostaje materijal na zalihama"));
}

QString notEnough(const l10n::S &s, int count)
{
    const QString n = s.count(count, l10n::nouns::articles);
    // Whole sentences are built per language because n does not stand in the same place: English
    // goes on after it, Albanian and Serbian end with it. The colon leads into a list that the
    // caller supplies.
    return s.t(QStringLiteral("Për këtë porosi nuk ka mjaftueshëm nga ") + n + QStringLiteral(":"),
               QStringLiteral("There is not enough of ") + n + QStringLiteral(" for this order:"),
               QStringLiteral("Za ovaj nalog nema dovoljno ") + n + QStringLiteral(":"));
}

// A lower-case fragment, like have() below, meant to stand beside a figure and not as a sentence.
QString need(const l10n::S &s)
{
    return s.t(QStringLiteral("duhen"), QStringLiteral("need"), QStringLiteral("treba"));
}

QString have(const l10n::S &s)
{
    return s.t(QStringLiteral("ka"), QStringLiteral("have"), QStringLiteral("ima"));
}

QString continueAnyway(const l10n::S &s)
{
    return s.t(QStringLiteral("Vazhdo gjithsesi"), QStringLiteral("Continue anyway"),
               QStringLiteral("Ipak nastavi"));
}

QString alreadyTaken(const l10n::S &s)
{
    return s.t(QStringLiteral("Materiali i kësaj porosie është zbritur më herët."),
               QStringLiteral("This order's material was already taken from stock."),
               QStringLiteral("Materijal ovog naloga je već skinut sa zaliha."));
}

QString materialTaken(const l10n::S &s, int count)
{
    const QString n = s.count(count, l10n::nouns::articles);
    // The count is set in brackets after the statement, so the sentence reads the same for one
    // article as for several.
    return s.t(QStringLiteral("Materiali u zbrit nga stoku (") + n + QStringLiteral(")."),
               QStringLiteral("Material taken from stock (") + n + QStringLiteral(")."),
               QStringLiteral("Materijal skinut sa zaliha (") + n + QStringLiteral(")."));
}

QString cutListFile(const l10n::S &s)
{
    // The Serbian prefix contains "č", so code that builds or compares these file names cannot
    // assume plain ASCII.
    return s.t(QStringLiteral("prerja-"), QStringLiteral("cutting-list-"),
               QString::fromUtf8("lista-sečenja-"));
}

QString labelsFile(const l10n::S &s)
{
    return s.t(QStringLiteral("etiketat-"), QStringLiteral("labels-"), QStringLiteral("etikete-"));
}

QString orderSheetFile(const l10n::S &s)
{
    return s.t(QStringLiteral("porosia-"), QStringLiteral("order-"), QStringLiteral("nalog-"));
}

} // namespace mirovel::features::production::texts
