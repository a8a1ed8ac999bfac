/*
 * Builds the short texts of notifications and e-mails in the recipient's language. The texts are
 * constant tables with one entry per language; pick takes the entry, and filled puts the values in
 * place of the names in braces. The public functions join these two steps, and those for texts
 * without a value call pick alone. No state is kept between calls, and the caller supplies the
 * language, for which readerLang turns a language code into a Lang.
 */
#include "l10n/service_texts.h"

#include <initializer_list>

namespace mirovel::l10n {

namespace {

/** One text in the six languages, in the fixed order of Lang: sq, en, sr, de, it, fr. UTF-8. */
struct Texts
{
    // The place in the array is the language, so two swapped entries would compile and send the
    // wrong language.
    const char *in[6];
};

QString pick(Lang lang, const Texts &texts)
{
    // The index is not checked here; it has to lie between 0 and 5. For German it is 3, which
    // gives "Neues Teammitglied" from kMemberJoined.
    return QString::fromUtf8(texts.in[lang.index()]);
}

// Holds a reference to the caller's string, not a copy. That is enough for the braced lists below,
// which live until the call to filled returns; a Value kept longer could refer to a string that is
// gone.
struct Value
{
    QLatin1String placeholder; // "{code}"
    const QString &value;
};

/** `text` with each placeholder replaced by its value in one pass, so a value that holds a
 *  placeholder's name stays as written. */
QString filled(const QString &text, std::initializer_list<Value> values)
{
    QString out;
    // A first estimate of the length; the string still grows when the values are longer than their
    // placeholders.
    out.reserve(text.size());
    // The step is missing from the loop's head because it varies: one character for plain text,
    // the whole placeholder after a replacement.
    for (qsizetype i = 0; i < text.size();) {
        const Value *found = nullptr;
        // A placeholder starts with a brace, so other characters skip the search through the
        // values.
        if (text[i] == u'{') {
            for (const Value &v : values) {
                // The closing brace is part of the comparison, so "{code}" does not match the
                // start of a longer name such as "{codes}".
                if (QStringView(text).mid(i).startsWith(v.placeholder)) {
                    found = &v;
                    break;
                }
            }
        }
        if (found) {
            // The value goes to the output while the scan goes on in the template, so inserted
            // text is not searched again. In "Quote {number} accepted" with the number 12, the
            // match is at index 6, "12" is appended and i moves on by 8 to 14, the space before
            // "accepted".
            out += found->value;
            i += found->placeholder.size();
        } else {
            // A brace that starts none of the given placeholders is copied like other text. A
            // misspelt name in a table would therefore show up in the message instead of failing.
            out += text[i++];
        }
    }
    return out;
}

constexpr Texts kMeasurementSent{{"Matje e re nga terreni", "New site measurement", "Novo merenje sa terena",
                                  "Neues Aufmaß von der Baustelle", "Nuovo rilievo dal cantiere",
                                  "Nouveau relevé de chantier"}};
// The placeholder has to be spelt the same in all six entries, since quoteDecidedTitle looks for
// "{number}" in whichever it picks. Its position in the sentence is free.
constexpr Texts kQuoteAccepted{{"Oferta {number} u pranua", "Quote {number} accepted",
                                "Ponuda {number} je prihvaćena", "Angebot {number} angenommen",
                                "Offerta {number} accettata", "Offre {number} acceptée"}};
constexpr Texts kQuoteDeclined{{"Oferta {number} u refuzua", "Quote {number} declined",
                                "Ponuda {number} je odbijena", "Angebot {number} abgelehnt",
                                "Offerta {number} rifiutata", "Offre {number} refusée"}};
constexpr Texts kMemberJoined{{"Anëtar i ri në ekip", "New team member", "Novi član tima",
                               "Neues Teammitglied", "Nuovo membro del team", "Nouveau membre de l'équipe"}};
constexpr Texts kAccessRestored{{"Qasja juaj u kthye", "Your access is back", "Pristup vam je vraćen",
                                 "Ihr Zugang ist wieder frei", "Il suo accesso è di nuovo attivo",
                                 "Votre accès est rétabli"}};

constexpr Texts kSignupSubject{{"Kodi i konfirmimit: {code}", "Your confirmation code: {code}",
                                "Vaš kod za potvrdu: {code}", "Ihr Bestätigungscode: {code}",
                                "Il suo codice di conferma: {code}", "Votre code de confirmation : {code}"}};
// The 60 minutes are written into the sentences, here and in kRecoveryText, and not filled in. If
// the codes get another lifetime, all twelve sentences have to change with it.
constexpr Texts kSignupText{
    {"Kodi për të konfirmuar llogarinë tuaj në Mirovel është {code}. Vlen 60 minuta. "
     "Nëse nuk e keni kërkuar, injorojeni këtë e-mail.",
     "Your code to confirm your Mirovel account is {code}. It is valid for 60 minutes. "
     "If you did not ask for it, ignore this e-mail.",
     "Vaš kod za potvrdu Mirovel naloga je {code}. Važi 60 minuta. "
     "Ako ga niste tražili, zanemarite ovaj e-mail.",
     "Ihr Code zur Bestätigung Ihres Mirovel-Kontos lautet {code}. Er ist 60 Minuten gültig. "
     "Wenn Sie ihn nicht angefordert haben, ignorieren Sie diese E-Mail.",
     "Il codice per confermare il suo account Mirovel è {code}. È valido per 60 minuti. "
     "Se non l'ha richiesto, ignori questa e-mail.",
     "Votre code pour confirmer votre compte Mirovel est {code}. Il est valable 60 minutes. "
     "Si vous ne l'avez pas demandé, ignorez cet e-mail."}};
constexpr Texts kRecoverySubject{{"Kodi për fjalëkalimin e ri: {code}", "Your password reset code: {code}",
                                  "Kod za novu lozinku: {code}", "Ihr Code für ein neues Passwort: {code}",
                                  "Il suo codice per la nuova password: {code}",
                                  "Votre code pour un nouveau mot de passe : {code}"}};
constexpr Texts kRecoveryText{
    {"Me kodin {code} vendosni fjalëkalimin e ri në Mirovel. Vlen 60 minuta.",
     "Use the code {code} to set a new Mirovel password. It is valid for 60 minutes.",
     "Kodom {code} postavite novu Mirovel lozinku. Važi 60 minuta.",
     "Mit dem Code {code} legen Sie ein neues Mirovel-Passwort fest. Er ist 60 Minuten gültig.",
     "Con il codice {code} imposti una nuova password Mirovel. È valido per 60 minuti.",
     "Avec le code {code}, choisissez un nouveau mot de passe Mirovel. Il est valable 60 minutes."}};
// The two names may stand in any order, as a language needs it, because filled finds them by name
// and not by position.
constexpr Texts kInvitationSubject{{"{inviter} ju fton në {company}", "{inviter} invites you to {company}",
                                    "{inviter} vas poziva u {company}", "{inviter} lädt Sie zu {company} ein",
                                    "{inviter} la invita in {company}",
                                    "{inviter} vous invite à rejoindre {company}"}};
constexpr Texts kInvitationText{
    {"Krijoni llogarinë në Mirovel me këtë adresë dhe hyni direkt në kompani: {link}",
     "Create your Mirovel account with this address and you join the company right away: {link}",
     "Napravite Mirovel nalog sa ovom adresom i odmah ulazite u firmu: {link}",
     "Erstellen Sie Ihr Mirovel-Konto mit dieser Adresse, und Sie sind sofort in der Firma: {link}",
     "Crei il suo account Mirovel con questo indirizzo ed entrerà subito nell'azienda: {link}",
     "Créez votre compte Mirovel avec cette adresse et vous rejoignez aussitôt l'entreprise : {link}"}};
constexpr Texts kInTheApp{{"në aplikacionin Mirovel", "in the Mirovel app", "u aplikaciji Mirovel",
                           "in der Mirovel-App", "nell'app Mirovel", "dans l'application Mirovel"}};
constexpr Texts kAddedToTeam{{"U shtuat në {company}", "You were added to {company}",
                              "Dodati ste u {company}", "Sie wurden zu {company} hinzugefügt",
                              "È stato aggiunto a {company}", "Vous avez été ajouté à {company}"}};
constexpr Texts kQuoteMailSubject{{"Oferta {number} nga {company}", "Quote {number} from {company}",
                                   "Ponuda {number} od {company}", "Angebot {number} von {company}",
                                   "Offerta {number} da {company}", "Offre {number} de {company}"}};
// Holds no placeholder and ends in a colon, so the link has to be added after it by the caller.
constexpr Texts kQuotePortalLine{
    {"Ofertën mund ta shihni dhe ta pranoni edhe këtu:", "You can also view and accept the quote here:",
     "Ponudu možete pogledati i prihvatiti i ovde:", "Sie können das Angebot auch hier ansehen und annehmen:",
     "Può vedere e accettare l'offerta anche qui:", "Vous pouvez aussi consulter et accepter l'offre ici :"}};

} // namespace

Lang readerLang(const QString &code)
{
    // The code has to match exactly: "de" gives German, while "de_AT", an empty text or an unknown
    // code ends in English below. The caller gets a usable language in any case and no sign that
    // the code was unknown.
    for (Lang lang : Lang::all()) {
        if (code == lang.code())
            return lang;
    }
    return Lang::en;
}

QString measurementSentTitle(Lang lang)
{
    return pick(lang, kMeasurementSent);
}

QString quoteDecidedTitle(Lang lang, bool accepted, const QString &number)
{
    // The decision selects the template and nothing else, so both templates must use the same
    // placeholder, "{number}".
    return filled(pick(lang, accepted ? kQuoteAccepted : kQuoteDeclined),
                  {{QLatin1String("{number}"), number}});
}

QString memberJoinedTitle(Lang lang)
{
    return pick(lang, kMemberJoined);
}

QString accessRestoredTitle(Lang lang)
{
    return pick(lang, kAccessRestored);
}

QString signupCodeSubject(Lang lang, const QString &code)
{
    // The code is in the subject as well as in the text. The two come from separate calls, so the
    // caller has to pass the same code to both.
    return filled(pick(lang, kSignupSubject), {{QLatin1String("{code}"), code}});
}

QString signupCodeText(Lang lang, const QString &code)
{
    return filled(pick(lang, kSignupText), {{QLatin1String("{code}"), code}});
}

QString recoveryCodeSubject(Lang lang, const QString &code)
{
    return filled(pick(lang, kRecoverySubject), {{QLatin1String("{code}"), code}});
}

QString recoveryCodeText(Lang lang, const QString &code)
{
    return filled(pick(lang, kRecoveryText), {{QLatin1String("{code}"), code}});
}

QString invitationSubject(Lang lang, const QString &inviter, const QString &company)
{
    // The values go in as they are, with no escaping, so the result is plain text. An empty
    // inviter or company leaves a gap in the sentence and does not change its wording.
    return filled(pick(lang, kInvitationSubject),
                  {{QLatin1String("{inviter}"), inviter}, {QLatin1String("{company}"), company}});
}

QString invitationText(Lang lang, const QString &link)
{
    return filled(pick(lang, kInvitationText), {{QLatin1String("{link}"), link}});
}

QString inTheApp(Lang lang)
{
    return pick(lang, kInTheApp);
}

QString addedToTeamSubject(Lang lang, const QString &company)
{
    return filled(pick(lang, kAddedToTeam), {{QLatin1String("{company}"), company}});
}

QString quoteMailSubject(Lang lang, const QString &number, const QString &company)
{
    // For number "12" and company "Alfa" the German subject reads "Angebot 12 von Alfa".
    return filled(pick(lang, kQuoteMailSubject),
                  {{QLatin1String("{number}"), number}, {QLatin1String("{company}"), company}});
}

QString quotePortalLine(Lang lang)
{
    return pick(lang, kQuotePortalLine);
}

} // namespace mirovel::l10n
