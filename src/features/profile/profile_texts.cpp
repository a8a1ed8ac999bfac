/*
 * Holds the wordings of the profile page and of the account deletion as functions without state.
 * Each hands S::t its Albanian, English and Serbian versions, in that order, and S picks by its
 * language, so calling again with the current S after a language change gives the new text.
 * Callers choose between related texts by a flag, and the deletion prompts share one word that the
 * user has to type.
 */
#include "features/profile/profile_texts.h"

#include "l10n/strings.h"

namespace mirovel::features::profile::texts {

QString account(const l10n::S &s)
{
    return s.t(QStringLiteral("Llogaria"), QStringLiteral("Account"), QStringLiteral("Nalog"));
}

QString security(const l10n::S &s)
{
    return s.t(QStringLiteral("Siguria"), QStringLiteral("Security"), QStringLiteral("Bezbednost"));
}

// Goes with pinChange, as pinOff goes with pinSet: the page picks both from the same flag, so
// state line and button agree.
QString pinOn(const l10n::S &s)
{
    return s.t(QStringLiteral("Aktiv në këtë pajisje"), QStringLiteral("On for this device"),
               QStringLiteral("Uključen na ovom uređaju"));
}

QString pinOff(const l10n::S &s)
{
    return s.t(QStringLiteral("Pa kod: hyrja kërkon e-mail"), QStringLiteral("Off: sign-in asks for e-mail"),
               QStringLiteral("Isključen"));
}

QString pinChange(const l10n::S &s)
{
    return s.t(QStringLiteral("Ndrysho"), QStringLiteral("Change"), QStringLiteral("Promeni"));
}

QString pinSet(const l10n::S &s)
{
    return s.t(QStringLiteral("Vendos kodin"), QStringLiteral("Set a code"), QStringLiteral("Postavi kod"));
}

QString appearance(const l10n::S &s)
{
    return s.t(QStringLiteral("Pamja"), QStringLiteral("Appearance"), QStringLiteral("Izgled"));
}

QString darkTheme(const l10n::S &s)
{
    return s.t(QStringLiteral("Tema e errët"), QStringLiteral("Dark theme"), QStringLiteral("Tamna tema"));
}

// An empty result means that there is no wording, and the page then shows the company name alone.
// A new role needs a case here to be shown.
QString role(const l10n::S &s, engine::RoleSet role)
{
    using namespace engine::roles;
    // Compares the whole RoleSet, so a value that is not exactly one of these seven constants ends
    // in the default.
    switch (role) {
    case Owner:
        return s.t(QStringLiteral("Pronar"), QStringLiteral("Owner"), QStringLiteral("Vlasnik"));
    case Admin:
        return s.t(QStringLiteral("Administrator"), QStringLiteral("Admin"), QStringLiteral("Administrator"));
    case Sales:
        return s.t(QStringLiteral("Shitje"), QStringLiteral("Sales"), QStringLiteral("Prodaja"));
    case Production:
        return s.t(QStringLiteral("Prodhim"), QStringLiteral("Production"), QStringLiteral("Proizvodnja"));
    case Field:
        return s.t(QStringLiteral("Terren"), QStringLiteral("Field"), QStringLiteral("Teren"));
    case Accountant:
        return s.t(QStringLiteral("Kontabilist"), QStringLiteral("Accountant"), QStringLiteral("Knjigovođa"));
    case Partner:
        return s.t(QStringLiteral("Partner"), QStringLiteral("Partner"), QStringLiteral("Partner"));
    default:
        return QString();
    }
}

QString deleteText(const l10n::S &s)
{
    return s.t(QStringLiteral("Llogaria juaj fshihet përgjithmonë. Kjo nuk kthehet mbrapsht."),
               QStringLiteral("Your account is deleted for good. This cannot be undone."),
               QStringLiteral("Vaš nalog se trajno briše. Ovo se ne može poništiti."));
}

// `count` is the number of names the dialog lists under this text, so each form has to read on
// into that list: nothing follows for 0, one name for 1, and 3 takes the plural form with three
// names below.
QString deletedCompanies(const l10n::S &s, int count)
{
    if (count == 0)
        return s.t(
            QStringLiteral("Asnjë kompani nuk fshihet: secila nga kompanitë tuaja ka edhe anëtarë të tjerë."),
            QStringLiteral("No company is deleted: each of your companies has other members."),
            QStringLiteral("Nijedna firma se ne briše: svaka vaša firma ima i druge članove."));
    if (count == 1)
        return s.t(QStringLiteral("Jeni i vetmi anëtar i kësaj kompanie: fshihet edhe ajo, me të gjitha të "
                                  "dhënat e saj (oferta, klientë, fatura)."),
                   QStringLiteral("You are the only member of this company: it is deleted too, with all its "
                                  "data (quotes, customers, invoices)."),
                   QStringLiteral("Vi ste jedini član ove firme: briše se i ona, sa svim svojim podacima "
                                  "(ponude, kupci, fakture)."));
    return s.t(QStringLiteral("Jeni i vetmi anëtar i këtyre kompanive: fshihen edhe ato, me të gjitha të "
                              "dhënat e tyre (oferta, klientë, fatura)."),
               QStringLiteral("You are the only member of these companies: they are deleted too, with all "
                              "their data (quotes, customers, invoices)."),
               QStringLiteral("Vi ste jedini član ovih firmi: brišu se i one, sa svim svojim podacima "
                              "(ponude, kupci, fakture)."));
}

// Must be upper case with no blanks around it, since the dialog trims and upper-cases the typed
// text before comparing: "fshi " matches FSHI, but a lower-case letter here could never match.
// Accents count: "obrisi" becomes OBRISI, which is not OBRIŠI.
QString deleteWord(const l10n::S &s)
{
    return s.t(QStringLiteral("FSHI"), QStringLiteral("DELETE"), QStringLiteral("OBRIŠI"),
               QStringLiteral("DELETE"), QStringLiteral("DELETE"), QStringLiteral("DELETE"));
}

// `word` is what the button checks; it has to come from deleteWord with the same S, or the
// sentence asks for a word in another language. The blanks inside the literals separate it: "Type
// DELETE to confirm".
QString deleteConfirm(const l10n::S &s, const QString &word)
{
    return s.t(QStringLiteral("Shkruani ") + word + QStringLiteral(" për ta konfirmuar"),
               QStringLiteral("Type ") + word + QStringLiteral(" to confirm"),
               QStringLiteral("Upišite ") + word + QStringLiteral(" za potvrdu"));
}

// The full stop follows the word directly but is not part of it: typing "DELETE." is still a
// mismatch.
QString deleteWordWrong(const l10n::S &s, const QString &word)
{
    return s.t(
        QStringLiteral("Nuk u fshi asgjë. Për ta fshirë llogarinë, shkruani ") + word + QLatin1Char('.'),
        QStringLiteral("Nothing was deleted. To delete the account, type ") + word + QLatin1Char('.'),
        QStringLiteral("Ništa nije obrisano. Da biste obrisali nalog, upišite ") + word + QLatin1Char('.'));
}

QString deleteButton(const l10n::S &s)
{
    return s.t(QStringLiteral("Fshi"), QStringLiteral("Delete"), QStringLiteral("Obriši"));
}

// Told when the service's refusal contains transfer_ownership_first; other failures get the
// general message.
QString onlyOwner(const l10n::S &s)
{
    return s.t(QStringLiteral("Jeni pronari i vetëm i një kompanie me ekip. Së pari bëni pronar dikë tjetër "
                              "te faqja Ekipi."),
               QStringLiteral("You are the only owner of a company with a team. Make someone else an owner "
                              "first on the Team page."),
               QStringLiteral("Vi ste jedini vlasnik firme sa timom. Prvo postavite drugog vlasnika na "
                              "stranici Tim."));
}

// Speaks of the account alone, as it is shown whether or not the sign-out after the deletion
// succeeded.
QString accountDeleted(const l10n::S &s)
{
    return s.t(QStringLiteral("Llogaria u fshi."), QStringLiteral("Your account is deleted."),
               QStringLiteral("Nalog je obrisan."));
}

} // namespace mirovel::features::profile::texts
