// What the service writes to people, in each of the six languages: the notifications an owner gets
// and the mails it sends through a mail server on loopback.

#include "backend/json_text.h"
#include "backend/rows.h"
#include "backend/service.h"
#include "fake_smtp_server.h"
#include "mail_folder.h"
#include "page_decision.h"
#include "procedures_fixture.h"

#include <QList>
#include <vector>

namespace mirovel::backend::test {
namespace {

/** The mails of an SMTP transcript, in the order they were sent. */
QList<DroppedMail> mailsHeard(const QByteArray &transcript)
{
    QList<DroppedMail> mails;
    // Each round starts with `at` on a found marker. The body moves it past that marker, so the
    // next search finds a later one, and -1 ends the loop.
    for (qsizetype at = transcript.indexOf("DATA\r\n"); at >= 0; at = transcript.indexOf("DATA\r\n", at)) {
        at += 6;
        const qsizetype end = transcript.indexOf("\r\n.\r\n", at);
        // The +2 keeps the line break that ends the last line and drops the lone dot. For a
        // message "A: b", an empty line and "hi", `at` 0 gives `end` 10 and a length of 12.
        // Without an end marker, -1 takes the rest of the transcript.
        mails.append(parseMail(transcript.mid(at, end < 0 ? -1 : end - at + 2)));
    }
    return mails;
}

/** An owner in each language: the team's and the customer page's notifications reach them in it, and
 *  the service's mails go out in it. */
class ServiceLanguagesTest : public SharedProceduresTest
{
protected:
    /** A service of the test's database that mails through `port` on loopback. */
    std::unique_ptr<Service> mailingThrough(quint16 port)
    {
        // A copy, so m_settings keeps dropping mails into the folder, where confirmedUser() looks
        // for its codes. The database stays the same, so users and companies made through
        // service() exist here too.
        Settings smtp = m_settings;
        smtp.mailTransport = QStringLiteral("smtp");
        smtp.smtpHost = QStringLiteral("127.0.0.1");
        smtp.smtpPort = port;
        smtp.smtpTls = QStringLiteral("none");
        // Built directly because openService() takes m_settings and would miss the SMTP changes.
        auto own = std::make_unique<Service>(smtp);
        // The clock reads m_now at each call, so advance() moves this service along with the
        // fixture's. It captures the fixture, which must outlive the service.
        own->store().setClock([this] { return m_now; });
        return own;
    }

    /** The title and body of the owner's one notification of `kind`. */
    std::pair<QString, QString> notificationOf(const TestUser &user, const char *kind)
    {
        const auto rows =
            selectRows(service().store(), QStringLiteral("notifications"),
                       QStringLiteral("user_id = ? AND kind = ?"), {user.id, QLatin1String(kind)});
        // EXPECT, because ASSERT can't be used in a function that returns a value. The test goes
        // on after a failure, so the empty case below must return before front().
        EXPECT_EQ(rows.size(), qsizetype(1)) << kind;
        if (rows.empty())
            return {};
        return {textOf(rows.front()["title"]), textOf(rows.front()["body"])};
    }
};

// Two services share the work in each round. The fixture's signs people up and takes the
// customer's decision, with its mails going to the folder; the SMTP one handles only the
// invitation and the recovery, so the transcript holds exactly those two mails.
TEST_F(ServiceLanguagesTest, NotificationsAndMailsReachEachOwnerInTheirLanguage)
{
    struct Case
    {
        const char *locale;
        const char *joinedTitle;
        const char *salesLabel;
        const char *acceptedTitle; // %1: the quote's number
        // Holds the default company name of companyOf(), so the two must change together. The
        // mail's text is checked against it as well.
        const char *addedSubject;
        const char *recoverySubject; // %1: the code
        const char *recoveryText;    // %1: the code
    };
    const std::vector<Case> cases = {
        {"sq", "Anëtar i ri në ekip", "Shitje", "Oferta %1 u pranua", "U shtuat në Dritare",
         "Kodi për fjalëkalimin e ri: %1",
         "Me kodin %1 vendosni fjalëkalimin e ri në Mirovel. Vlen 60 minuta."},
        {"en", "New team member", "Sales", "Quote %1 accepted", "You were added to Dritare",
         "Your password reset code: %1",
         "Use the code %1 to set a new Mirovel password. It is valid for 60 minutes."},
        {"sr", "Novi član tima", "Prodaja", "Ponuda %1 je prihvaćena", "Dodati ste u Dritare",
         "Kod za novu lozinku: %1", "Kodom %1 postavite novu Mirovel lozinku. Važi 60 minuta."},
        {"de", "Neues Teammitglied", "Vertrieb", "Angebot %1 angenommen", "Sie wurden zu Dritare hinzugefügt",
         "Ihr Code für ein neues Passwort: %1",
         "Mit dem Code %1 legen Sie ein neues Mirovel-Passwort fest. Er ist 60 Minuten gültig."},
        {"it", "Nuovo membro del team", "Vendite", "Offerta %1 accettata", "È stato aggiunto a Dritare",
         "Il suo codice per la nuova password: %1",
         "Con il codice %1 imposti una nuova password Mirovel. È valido per 60 minuti."},
        {"fr", "Nouveau membre de l'équipe", "Ventes", "Offre %1 acceptée", "Vous avez été ajouté à Dritare",
         "Votre code pour un nouveau mot de passe : %1",
         "Avec le code %1, choisissez un nouveau mot de passe Mirovel. Il est valable 60 minutes."},
    };
    for (const Case &c : cases) {
        const QString locale = QString::fromLatin1(c.locale);
        SCOPED_TRACE(c.locale);
        const TestUser boss =
            confirmedUser(QStringLiteral("owner-%1@b.co").arg(locale), QStringLiteral("Owner"), locale);
        const QString companyId = companyOf(boss); // in the owner's language
        const QString benEmail = QStringLiteral("ben-%1@b.co").arg(locale);
        // Ben reads Albanian in every round, so outside the "sq" round his mail matches only if
        // the company's language decides, not his own.
        confirmedUser(benEmail, QStringLiteral("Ben"), QStringLiteral("sq"));

        // A new server per round, so the transcript starts empty and the mails can be picked by
        // index.
        FakeSmtpServer server("235 ok", "250 ok", 2);
        const std::unique_ptr<Service> mailing = mailingThrough(server.port());
        // A member joins: the owner hears of it, the member is told in the company's language.
        const Response joined = callOn(*mailing, "POST", QStringLiteral("/rest/v1/rpc/invite_member"),
                                       Json{{"p_company", companyId.toStdString()},
                                            {"p_email", benEmail.toStdString()},
                                            {"p_role", "sales"}},
                                       boss.accessToken);
        // A failed ASSERT ends the whole test, so the remaining languages are not tried.
        ASSERT_EQ(joined.status, 200) << joined.body.toStdString();
        EXPECT_EQ(joined.bodyJson(), (Json{{"joined", true}, {"emailed", true}}));
        // The owner asks for a new password.
        const Response recover = callOn(*mailing, "POST", QStringLiteral("/auth/v1/recover"),
                                        Json{{"email", boss.email.toStdString()}});
        ASSERT_EQ(recover.status, 200) << recover.body.toStdString();

        // Both mails are expected by now, since callOn() also runs the work a response leaves for
        // after the answer before it returns.
        const QList<DroppedMail> mails = mailsHeard(server.transcript());
        ASSERT_EQ(mails.size(), 2);
        EXPECT_EQ(mails[0].to, benEmail);
        EXPECT_EQ(mails[0].subject, QString::fromUtf8(c.addedSubject));
        EXPECT_EQ(mails[0].text, QString::fromUtf8(c.addedSubject));
        EXPECT_EQ(mails[1].to, boss.email);
        // The code is the last word of the subject in all six languages: "Your password reset
        // code: 123456" gives "123456".
        const QString code = mails[1].subject.section(QLatin1Char(' '), -1);
        EXPECT_EQ(code.size(), 6) << mails[1].subject.toStdString();
        EXPECT_EQ(mails[1].subject, QString::fromUtf8(c.recoverySubject).arg(code));
        // The code comes from the subject, so this also proves that both parts of the mail carry
        // the same one.
        EXPECT_EQ(mails[1].text, QString::fromUtf8(c.recoveryText).arg(code));

        const auto [joinedTitle, joinedBody] = notificationOf(boss, "member_joined");
        EXPECT_EQ(joinedTitle, QString::fromUtf8(c.joinedTitle));
        EXPECT_EQ(joinedBody, QStringLiteral("Ben · ") + QString::fromUtf8(c.salesLabel));

        // The customer accepts a quote on the customer page.
        const QString quoteId =
            QStringLiteral("6f1c2a9e-4b7d-4c1e-9a2b-%1").arg(++m_quotes, 12, 10, QLatin1Char('0'));
        // The id ends in the counter padded to 12 digits, 7 giving 000000000007, and the counter
        // rises each round so that no two quotes share an id.
        ASSERT_EQ(rpc(QStringLiteral("create_quote_with_id"),
                      Json{{"p_id", quoteId.toStdString()},
                           {"p_company", companyId.toStdString()},
                           {"p_customer", nullptr},
                           {"p_title", "Kitchen"}},
                      boss)
                      .status,
                  200);
        setQuote(quoteId, Json{{"status", "sent"}, {"total", 1234.5}});
        // Read back for the public token and the number, which the test does not choose itself.
        const Json quote = quoteRow(quoteId);
        EXPECT_EQ(mirovel::test::decideOnPage(service(), QStringLiteral("portal_accept"),
                                              Json{{"p_token", quote["public_token"]},
                                                   {"p_name", "Arta Berisha"},
                                                   {"p_signature", nullptr}}),
                  (Json{{"ok", true}}));
        const auto [acceptedTitle, acceptedBody] = notificationOf(boss, "quote_accepted");
        EXPECT_EQ(acceptedTitle, QString::fromUtf8(c.acceptedTitle).arg(textOf(quote["number"])));
        // The total of 1234.5 is expected in this one format in every language; only the title
        // varies.
        EXPECT_EQ(acceptedBody, QStringLiteral("Arta Berisha · 1.234,50 €"));
        advance(61);
    }
}

} // namespace
} // namespace mirovel::backend::test
