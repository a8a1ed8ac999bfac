/*
 * Turns a failed call into one sentence for the user, worded through `s`. errorText() goes from
 * the special to the general: a network failure, a value refused as typed, another refusal by its
 * code, then the general failure text. Refusals that carry a code end in refusalText(), which asks
 * refusalWords() and fills in the general text when that finds nothing. The only thing kept
 * between calls is the word table, built once and then only read.
 */
#include "shared/error_text.h"

#include "client/errors.h"
#include "client/network_failure.h"
#include "l10n/strings.h"

#include <QStringList>
#include <vector>

namespace mirovel::shared {

namespace {

/** Words for the refusal codes a user meets, each with the codes that mean the same. */
struct RefusalWords
{
    // Compared whole and with case. The first row that holds a code wins, so a code belongs in one
    // row only.
    QStringList codes;
    // The three texts go to S::t() in this order. They are string literals, so the bare pointers
    // stay valid for the whole run.
    const char *sq;
    const char *en;
    const char *sr;
};

const std::vector<RefusalWords> &wordTable()
{
    // Built at the first lookup rather than at program start, and kept until exit, so the
    // reference handed out stays good.
    static const std::vector<RefusalWords> words{
        {{QStringLiteral("company_suspended")},
         "Kompania është pezulluar.",
         "The company is suspended.",
         "Firma je suspendovana."},
        {{QStringLiteral("42501"), QStringLiteral("not_operator")},
         "Roli juaj nuk e lejon këtë.",
         "Your role does not allow this.",
         "Vaša uloga to ne dozvoljava."},
        {{QStringLiteral("quote_converted"), QStringLiteral("already_converted")},
         "Oferta është dërguar tashmë në prodhim dhe nuk ndryshon më.",
         "The quote has already gone to production and can no longer change.",
         "Ponuda je već poslata u proizvodnju i više se ne menja."},
        {{QStringLiteral("not_editable")},
         "Kjo ofertë nuk ndryshon më në gjendjen që ka.",
         "This quote can no longer change in the state it is in.",
         "Ova ponuda se u stanju u kom je više ne menja."},
        {{QStringLiteral("not_found")},
         "Diçka që lidhet me të nuk ekziston më.",
         "Something it refers to no longer exists.",
         "Nešto na šta se odnosi više ne postoji."},
        {{QStringLiteral("not_configured")},
         "Ky shërbim nuk është konfiguruar në server.",
         "This service is not set up on the server.",
         "Ova usluga nije podešena na serveru."},
        {{QStringLiteral("already_published")},
         "Ky postim është postuar tashmë.",
         "This post is already published.",
         "Ova objava je već objavljena."},
        {{QStringLiteral("quote_accepted")},
         "Ndërkohë klienti e pranoi ofertën online; ndryshimi nuk u bë. Hapeni ofertën dhe bëjeni përsëri "
         "nëse duhet ende.",
         "Meanwhile the customer accepted the quote online; the change was not made. Open the quote and "
         "make it again if it is still needed.",
         "U međuvremenu je kupac prihvatio ponudu online; izmena nije napravljena. Otvorite ponudu i "
         "napravite je ponovo ako je još potrebna."},
        {{QStringLiteral("acceptance_taken_back")},
         "Ndërkohë pranimi i klientit u tërhoq nga një ndryshim tjetër; ndryshimi juaj nuk u bë. Oferta "
         "tregohet siç është tani: bëjeni ndryshimin përsëri nëse duhet ende.",
         "Meanwhile the customer's acceptance was taken back by another change; your change was not made. "
         "The quote is shown as it stands now: make the change again if it is still needed.",
         "U međuvremenu je prihvatanje kupca povučeno drugom izmenom; vaša izmena nije napravljena. Ponuda "
         "je prikazana kakva je sada: napravite izmenu ponovo ako je još potrebna."},
    };
    return words;
}

} // namespace

std::optional<QString> refusalWords(const l10n::S &s, const QString &code)
{
    // These two codes take sentences that `s` already has, so they have no row in the table.
    if (code == QLatin1String("22001"))
        return s.tooLong();
    if (code == QLatin1String("email_address_bad"))
        return s.emailInvalid();
    // Codes in one row share its words: "not_operator" is the second code of its row and gives the
    // same sentence as "42501".
    for (const RefusalWords &words : wordTable()) {
        if (words.codes.contains(code))
            return s.t(words.sq, words.en, words.sr);
    }
    return std::nullopt;
}

QString errorText(const l10n::S &s, const std::exception &error)
{
    // Asked before any code is looked at, so a network failure gets this sentence whatever else
    // the exception carries.
    if (client::isNetworkError(error)) {
        return s.t("Kjo kërkon internet. Provoni kur të keni lidhje.",
                   "This needs the internet. Try again when you are online.",
                   "Ovo traži internet. Pokušajte kad budete na mreži.");
    }
    if (std::optional<QString> mend = inputRefusalText(s, error))
        return *mend;
    // The pointer form of the cast gives null for another type instead of throwing, so an
    // exception that is no BackendError drops to the general text. error.what() is not read.
    if (const auto *refused = dynamic_cast<const client::BackendError *>(&error))
        return refusalText(s, refused->code());
    return s.somethingWrong();
}

std::optional<QString> inputRefusalText(const l10n::S &s, const std::exception &error)
{
    const auto *refused = dynamic_cast<const client::BackendError *>(&error);
    if (!refused)
        return std::nullopt;
    // The same two codes as at the head of refusalWords(). A code added to this test needs words
    // there or in the table, or the caller gets the general text as if it told what to mend.
    if (refused->code() != QLatin1String("22001") && refused->code() != QLatin1String("email_address_bad"))
        return std::nullopt;
    return refusalText(s, refused->code());
}

QString refusalText(const l10n::S &s, const QString &code)
{
    // An empty code matches no row, so it ends here with the general text as an unknown code does.
    return refusalWords(s, code).value_or(s.somethingWrong());
}

} // namespace mirovel::shared
