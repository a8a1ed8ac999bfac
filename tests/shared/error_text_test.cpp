/*
 * Pins how failures turn into sentences on screen: which exceptions count as a lost connection,
 * and which words errorText and refusalText give for the others. The exceptions are built by hand
 * and passed straight in, so neither a server nor a window takes part. A lost connection gets one
 * sentence, a refusal with a known code gets words of its own, and the rest falls back to the
 * general sentence. Many expected sentences are written out in full, so a changed translation has
 * to be changed here as well.
 */
#include "client/errors.h"
#include "client/network_failure.h"
#include "l10n/strings.h"
#include "shared/error_text.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace mirovel::shared {
namespace {

using l10n::Lang;
using l10n::S;

TEST(IsNetworkError, NetworkErrorsAndTheNineMarkers)
{
    EXPECT_TRUE(client::isNetworkError(client::NetworkError(QStringLiteral("time-out after 12 s"))));
    // Each marker is tried in two exception types because the message decides, not the type: even
    // a BackendError with status 500 counts as a network failure when its text holds a marker.
    for (const char *text :
         {"SocketException: reset", "ClientException", "Failed host lookup: 'api'", "XMLHttpRequest error",
          "TypeError: Failed to fetch", "Network is unreachable", "connect: Connection refused",
          "Connection closed before full header", "AuthRetryableFetchException(message: x)"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(client::isNetworkError(std::runtime_error(text)));
        EXPECT_TRUE(client::isNetworkError(client::BackendError(500, "x", text)));
    }
    // These near misses set the bounds of the match. Case matters, as "socketexception" fails
    // where "SocketException" passes, and "Connection" alone is too little although two of the
    // markers above contain that word.
    for (const char *text : {"", "socketexception", "Connection", "42501: permission denied",
                             "duplicate key value violates unique constraint"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(client::isNetworkError(std::runtime_error(text)));
    }
    EXPECT_FALSE(client::isNetworkError(client::BackendError(403, "42501", "row-level security")));
}

TEST(ErrorText, NetworkOrGeneralSentenceInEveryLanguage)
{
    // Two failures that count as network, one by type and one by its text, and two that must not.
    // The code 23505 has no sentence of its own here, so it gets the general one.
    const client::NetworkError offline(QStringLiteral("unreachable"));
    const std::runtime_error marker("SocketException: OS Error");
    const client::BackendError refused(400, "23505", "duplicate key");
    const std::logic_error other("bad state");

    struct Row
    {
        Lang lang;
        const char *network;
        const char *general;
    };
    // German, Italian and French expect the English network sentence beside a general sentence of
    // their own. Translating the network sentence for one of them means changing its row.
    const std::vector<Row> rows = {
        {Lang::sq, "Kjo kërkon internet. Provoni kur të keni lidhje.", "Diçka shkoi keq. Provoni përsëri."},
        {Lang::en, "This needs the internet. Try again when you are online.",
         "Something went wrong. Please try again."},
        {Lang::sr, "Ovo traži internet. Pokušajte kad budete na mreži.",
         "Nešto nije u redu. Pokušajte ponovo."},
        {Lang::de, "This needs the internet. Try again when you are online.",
         "Etwas ist schiefgelaufen. Bitte versuchen Sie es erneut."},
        {Lang::it, "This needs the internet. Try again when you are online.",
         "Qualcosa è andato storto. Riprovi."},
        {Lang::fr, "This needs the internet. Try again when you are online.",
         "Une erreur s'est produite. Veuillez réessayer."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.lang.code().toStdString());
        const S s(row.lang);
        // toStdString() gives UTF-8, and the std::string is compared with the literal by content.
        // The accented rows match as long as this source is read as UTF-8 too.
        EXPECT_EQ(errorText(s, offline).toStdString(), row.network);
        EXPECT_EQ(errorText(s, marker).toStdString(), row.network);
        EXPECT_EQ(errorText(s, refused).toStdString(), row.general);
        EXPECT_EQ(errorText(s, other).toStdString(), row.general);
    }
}

TEST(ErrorText, RefusalsTheUserCanMendSayWhatToMend)
{
    const client::BackendError tooLong(400, "22001", "value too long for column \"name\"");
    const client::BackendError badAddress(422, "email_address_bad",
                                          "Unable to validate email address: bad format");
    for (Lang lang : {Lang::sq, Lang::en, Lang::sr}) {
        SCOPED_TRACE(lang.code().toStdString());
        const S s(lang);
        EXPECT_EQ(errorText(s, tooLong), s.tooLong());
        EXPECT_EQ(errorText(s, badAddress), s.emailInvalid());
        // Guards the checks above: if tooLong() were the same text as the general sentence, they
        // would pass without showing that the code was recognised.
        EXPECT_NE(s.tooLong(), s.somethingWrong());
    }
    // The sentence names the same bound at which a form's text field stops when it sets no
    // maxLength.
    EXPECT_TRUE(S(Lang::en).tooLong().contains(QStringLiteral("254")));
}

TEST(ErrorText, RefusalsWithWordsOfTheirOwnInEveryScreenLanguage)
{
    const struct
    {
        const char *code;
        const char *sq;
        const char *en;
        const char *sr;
    } rows[] = {
        {"company_suspended", "Kompania është pezulluar.", "The company is suspended.",
         "Firma je suspendovana."},
        {"42501", "Roli juaj nuk e lejon këtë.", "Your role does not allow this.",
         "Vaša uloga to ne dozvoljava."},
        {"quote_converted", "Oferta është dërguar tashmë në prodhim dhe nuk ndryshon më.",
         "The quote has already gone to production and can no longer change.",
         "Ponuda je već poslata u proizvodnju i više se ne menja."},
        {"not_configured", "Ky shërbim nuk është konfiguruar në server.",
         "This service is not set up on the server.", "Ova usluga nije podešena na serveru."},
        {"quote_accepted",
         "Ndërkohë klienti e pranoi ofertën online; ndryshimi nuk u bë. Hapeni ofertën dhe bëjeni përsëri "
         "nëse duhet ende.",
         "Meanwhile the customer accepted the quote online; the change was not made. Open the quote and make "
         "it again if it is still needed.",
         "U međuvremenu je kupac prihvatio ponudu online; izmena nije napravljena. Otvorite ponudu i "
         "napravite je ponovo ako je još potrebna."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.code);
        // The status is 409 in all rows, so the code alone picks the sentence. "raw words" stands
        // in for server text, which must not reach the user.
        const client::BackendError refused(409, QString::fromLatin1(row.code), QStringLiteral("raw words"));
        EXPECT_EQ(errorText(S(Lang::sq), refused).toStdString(), row.sq);
        EXPECT_EQ(errorText(S(Lang::en), refused).toStdString(), row.en);
        EXPECT_EQ(errorText(S(Lang::sr), refused).toStdString(), row.sr);
        EXPECT_EQ(refusalText(S(Lang::en), QString::fromLatin1(row.code)).toStdString(), row.en);
    }
    // An unknown or empty code still yields a sentence from refusalText, while refusalWords
    // reports that it has none, so a caller can tell the two cases apart.
    EXPECT_EQ(refusalText(S(Lang::en), QStringLiteral("internal")), S(Lang::en).somethingWrong());
    EXPECT_EQ(refusalText(S(Lang::en), QString()), S(Lang::en).somethingWrong());
    EXPECT_FALSE(refusalWords(S(Lang::en), QStringLiteral("internal")));
}

TEST(ErrorText, NeverShowsTheFailuresOwnText)
{
    // The message holds a marker as well as a secret: its text may be read to classify the
    // failure, but must not be repeated in the result.
    const std::runtime_error failure("secret-token-123 Connection refused");
    EXPECT_FALSE(errorText(S(Lang::en), failure).contains(QStringLiteral("secret")));
}

} // namespace
} // namespace mirovel::shared
