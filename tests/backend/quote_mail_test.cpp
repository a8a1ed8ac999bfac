/*
 * Sends quotes by mail through the service's send_quote_email call and checks what comes of it:
 * the answer, the mail files in the drop folder and the rows in the database. The fixture prepares
 * an owner, a company and one draft quote; send() posts that quote with a default set of
 * parameters that a test changes key by key, and quoteMails() reads back what was written. Time
 * comes from the fixture's clock, m_now, so the daily limit and the sent time can be checked
 * exactly. Tests that count mails depend on the drop folder being empty beforehand, hence
 * clearMails(). The mail server test opens services of its own on the same database and talks to a
 * fake SMTP server instead of the folder.
 */
#include "backend/procedures.h"
#include "backend/quote_mail.h"
#include "backend/rows.h"
#include "engine/document_names.h"
#include "fake_smtp_server.h"
#include "service_fixture.h"

#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

// These 25 bytes become 36 base64 characters, which fit on one line of a mail body. That lets the
// attachment check search the raw mail for the encoded text in one piece; a longer PDF would be
// wrapped and not be found that way.
const QByteArray kPdf = "%PDF-1.7\n% a quote\n%%EOF\n";

std::string base64(const QByteArray &bytes)
{
    return bytes.toBase64().toStdString();
}

/** The quote mail on a service whose customer links start at https://app.mirovel.test/, on a database
 *  that several services open (the concurrent calls and the SMTP service). */
class QuoteMailTest : public ServiceFixture
{
protected:
    // The web address comes through a virtual method, so a derived fixture can change it and still
    // keep the database set here.
    void adjust(Settings &settings) override
    {
        settings.db = Settings::forTests(m_dir.path()).db;
        settings.webAppUrl = webAppUrl();
    }
    // The slash at the end matters: portal_base must answer the address without it, while the link
    // in a mail must have exactly one slash before its query.
    virtual QString webAppUrl() const { return QStringLiteral("https://app.mirovel.test/"); }

    // The base class goes first, because the calls below need its running service. The quote comes
    // after the company, whose id it carries.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        owner =
            confirmedUser(QStringLiteral("owner@b.co"), QStringLiteral("Olta Owner"), QStringLiteral("sq"));
        company = companyOf(owner, QStringLiteral("Dritare Sh.p.k."));
        // Mixed case on purpose of the Reply-To check, which expects this address in small
        // letters.
        updateRows(service().store(), QStringLiteral("companies"), Json{{"email", "Zyra@Dritare.test"}},
                   QStringLiteral("id = ?"), {company});
        quote = newQuote();
        // Whatever the preparation left in the drop folder goes, so a test starts with an empty
        // one.
        clearMails();
    }

    // The caller chooses a quote's id, so it is known without reading the answer, and it is
    // returned even when the EXPECT fails.
    QString newQuote()
    {
        // The counter fills the last group of the id with twelve decimal digits: the first quote
        // ends in 000000000001, the second in 000000000002.
        const QString id =
            QStringLiteral("7a1c2a9e-4b7d-4c1e-9a2b-%1").arg(++m_quotes, 12, 10, QLatin1Char('0'));
        const Response created = rpc(QStringLiteral("create_quote_with_id"),
                                     Json{{"p_id", id.toStdString()},
                                          {"p_company", company.toStdString()},
                                          {"p_customer", nullptr},
                                          {"p_title", nullptr}},
                                     owner);
        EXPECT_EQ(created.status, 200) << created.body.toStdString();
        return id;
    }

    // Builds a call that would succeed, then lays the changes over it. A change to null keeps the
    // key and sends null; it does not leave the parameter out.
    static Json params(const QString &quoteId, Json changes = Json::object())
    {
        Json p{{"p_quote", quoteId.toStdString()},
               {"p_to", "ana@example.com"},
               {"p_message", nullptr},
               {"p_pdf", base64(kPdf)},
               {"p_lang", "en"}};
        for (const auto &[key, value] : changes.items())
            p[key] = value;
        return p;
    }

    // Sends the fixture's quote, as the owner unless another user is given.
    Response send(Json changes = Json::object(), const TestUser *user = nullptr)
    {
        return rpc(QStringLiteral("send_quote_email"), params(quote, std::move(changes)),
                   user ? *user : owner);
    }

    // The row must exist, since the result is dereferenced at once. It is read anew on each call,
    // so a test sees what the last send wrote.
    Json quoteRow(const QString &id)
    {
        return *selectRow(service().store(), QStringLiteral("quotes"), QStringLiteral("id = ?"), {id});
    }

    // Gives -1 when the query yields no row, which no expected count can equal.
    int count(const QString &sql, const QVariantList &binds = {})
    {
        StoreQuery query = service().store().exec(sql, binds);
        return query.next() ? query.value(0).toInt() : -1;
    }

    /** The quote mails in the drop folder, oldest first. */
    QList<DroppedMail> quoteMails()
    {
        // A quote mail is known by the start of its attachment's file name. The customer link has
        // an equals sign after the same word, not a hyphen, so the link alone does not make a mail
        // count.
        QList<DroppedMail> mails = droppedMails(mailFolder());
        mails.erase(std::remove_if(mails.begin(), mails.end(),
                                   [](const DroppedMail &mail) { return !mail.raw.contains("oferta-"); }),
                    mails.end());
        return mails;
    }

    // Empties the folder of all mails, not only of those that quoteMails() would return.
    void clearMails()
    {
        for (const DroppedMail &mail : droppedMails(mailFolder()))
            QFile::remove(QDir(mailFolder()).filePath(mail.fileName));
    }

    // Read from the database at the time of the call, so it follows a test that changes the
    // number.
    QString number() { return QString::fromStdString(quoteRow(quote)["number"].get<std::string>()); }
    QString token() { return QString::fromStdString(quoteRow(quote)["public_token"].get<std::string>()); }

    TestUser owner;
    QString company;
    QString quote;
    int m_quotes = 0;
};

/** The same without customer links. */
class QuoteMailWithoutLinksTest : public QuoteMailTest
{
protected:
    // With an empty address the service has no customer links to offer.
    QString webAppUrl() const override { return QString(); }
};

} // namespace

// Each case changes one parameter of a valid call, so the parameter named in the error can only be
// the changed one.
TEST_F(QuoteMailTest, RefusedInputsNameTheParameterAndNeverItsValue)
{
    // 250 letters and the 5 characters of the domain part make 255, the length the case below is
    // named after.
    const std::string longAddress = std::string(250, 'a') + "@b.co";
    // 5 bytes of signature and 10485760 bytes of filling: five bytes over 10 MiB. It starts as a
    // PDF does, so its size is the only ground for refusing it.
    QByteArray tooLarge = "%PDF-";
    tooLarge.append(10 * 1024 * 1024, 'x');
    struct Case
    {
        const char *name;
        Json changes;
        const char *param;
    };
    // A line feed at the end of an address is refused, although spaces around an address are
    // trimmed in a later test. The trimming must therefore not swallow line breaks before the
    // check.
    const std::vector<Case> cases{
        {"no point after the at sign", Json{{"p_to", "ana@example"}}, "p_to"},
        {"two addresses", Json{{"p_to", "ana@example.com, eva@example.com"}}, "p_to"},
        {"a line break", Json{{"p_to", "ana@example.com\r\nBcc: eva@example.com"}}, "p_to"},
        {"a line feed at the end", Json{{"p_to", "ana@example.com\n"}}, "p_to"},
        {"255 characters", Json{{"p_to", longAddress}}, "p_to"},
        {"not text", Json{{"p_to", 5}}, "p_to"},
        {"a message of 5001 characters", Json{{"p_message", std::string(5001, 'm')}}, "p_message"},
        {"a message that is no text", Json{{"p_message", Json::array()}}, "p_message"},
        {"not base64", Json{{"p_pdf", "%PDF-not base64!"}}, "p_pdf"},
        {"no PDF", Json{{"p_pdf", base64("<html>not a pdf</html>")}}, "p_pdf"},
        {"more than 10 MiB", Json{{"p_pdf", base64(tooLarge)}}, "p_pdf"},
        {"no PDF text", Json{{"p_pdf", nullptr}}, "p_pdf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Response refused = send(c.changes);
        expectError(refused, 400, "validation_failed", c.param);
        // The searched text stops before the last point, so it also finds the address of the first
        // case. Cases about the message or the PDF carry the default recipient and are covered as
        // well.
        EXPECT_FALSE(refused.body.contains("ana@example")) << refused.body.toStdString();
        EXPECT_FALSE(refused.body.contains("eva@example")) << refused.body.toStdString();
    }
    // After all the refusals there is no mail, no log row, and the quote is still a draft.
    EXPECT_TRUE(quoteMails().isEmpty());
    EXPECT_EQ(quoteRow(quote)["status"], "draft");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quote_emails")), 0);
    // A message of exactly 5000 characters and a 10 MiB PDF still go.
    QByteArray largest = "%PDF-";
    // Taking the 5 signature bytes off the filling gives exactly 10485760 bytes, the largest size
    // accepted.
    largest.append(10 * 1024 * 1024 - 5, 'x');
    EXPECT_EQ(send(Json{{"p_message", std::string(5000, 'm')}, {"p_pdf", base64(largest)}}).bodyJson(),
              (Json{{"ok", true}}));
}

// One quote is sent four times, so this also shows that a quote already marked as sent can be
// mailed again.
TEST_F(QuoteMailTest, TheMailSpeaksTheQuotesLanguageAndLinksToTheOffer)
{
    struct Case
    {
        const char *lang;
        const char *subject;
        const char *portalLine;
    };
    // The last case is a language without texts of its own, which must get the English ones. The
    // {n} is filled with the quote's number at run time.
    const std::vector<Case> cases{
        {"sq", "Oferta {n} nga Dritare Sh.p.k.", "Ofertën mund ta shihni dhe ta pranoni edhe këtu:"},
        {"en", "Quote {n} from Dritare Sh.p.k.", "You can also view and accept the quote here:"},
        {"de", "Angebot {n} von Dritare Sh.p.k.", "Sie können das Angebot auch hier ansehen und annehmen:"},
        {"xx", "Quote {n} from Dritare Sh.p.k.", "You can also view and accept the quote here:"},
    };
    const QString link = QStringLiteral("https://app.mirovel.test/?oferta=") + token();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang);
        // Without this the second pass would find two mails, and the first in the list would be
        // that of the language before.
        clearMails();
        ASSERT_EQ(send(Json{{"p_lang", c.lang}}).bodyJson(), (Json{{"ok", true}}));
        const QList<DroppedMail> mails = quoteMails();
        ASSERT_EQ(mails.size(), 1);
        const QString subject = QString::fromUtf8(c.subject).replace(QStringLiteral("{n}"), number());
        EXPECT_EQ(mails[0].subject, subject);
        // With no message the text is the subject, an empty line, the portal line and the link,
        // and nothing after it.
        EXPECT_EQ(mails[0].text, subject + QStringLiteral("\n\n") + QString::fromUtf8(c.portalLine) +
                                     QLatin1Char('\n') + link);
    }
    // The portal link is the one the app copies.
    EXPECT_EQ(rpc(QStringLiteral("portal_base"), Json::object(), owner).bodyJson(),
              "https://app.mirovel.test");
}

// Follows one mail through its headers, its text and HTML parts and its attachment, then looks at
// the rows the send wrote.
TEST_F(QuoteMailTest, SenderReplyToAttachmentAndAnEscapedMessage)
{
    // The number holds a slash and a backslash. Both must vanish from the attachment's name, which
    // turns 2026/07\b into 202607b.
    updateRows(service().store(), QStringLiteral("quotes"), Json{{"number", "2026/07\\b"}},
               QStringLiteral("id = ?"), {quote});
    ASSERT_EQ(
        send(Json{{"p_to", "  Ana@Example.com "}, {"p_message", "Hello <b>Ana</b> & co\nLine 2"}}).bodyJson(),
        (Json{{"ok", true}}));
    const QList<DroppedMail> mails = quoteMails();
    ASSERT_EQ(mails.size(), 1);
    const DroppedMail &mail = mails[0];
    // The spaces around the recipient are gone but its capitals stay, and the log row further down
    // holds the same form.
    EXPECT_EQ(mail.to, "Ana@Example.com");
    EXPECT_EQ(decodeWords(header(mail.raw, "From")), QStringLiteral("Dritare Sh.p.k. <no-reply@localhost>"));
    // The company's address goes into Reply-To and not into From, so an answer reaches the company
    // although the service's own address sends the mail.
    EXPECT_EQ(header(mail.raw, "Reply-To"), "zyra@dritare.test");
    EXPECT_TRUE(mail.raw.contains("filename=\"oferta-202607b.pdf\"")) << mail.raw.left(2000).toStdString();
    // The same message has two forms: the text part keeps it as typed, while the HTML part escapes
    // its markup and turns the line feed into a br tag.
    EXPECT_TRUE(mail.text.contains(QStringLiteral("Hello <b>Ana</b> & co\nLine 2")));
    EXPECT_TRUE(mail.html.contains(QStringLiteral("Hello &lt;b&gt;Ana&lt;/b&gt; &amp; co<br>Line 2")));
    EXPECT_FALSE(mail.html.contains(QStringLiteral("<b>")));
    // The attachment is the PDF as sent.
    EXPECT_TRUE(mail.raw.contains(kPdf.toBase64()));
    // The sent draft became "sent" at the service's time, with the log row and the activity entry.
    const Json row = quoteRow(quote);
    EXPECT_EQ(row["status"], "sent");
    // The time is that of the fixture's clock, so the texts can be compared for equality.
    EXPECT_EQ(row["sent_at"], Store::timestampText(m_now).toStdString());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quote_emails WHERE quote_id = ? AND to_address = ?"),
                    {quote, QStringLiteral("Ana@Example.com")}),
              1);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM activity_log WHERE entity_id = ? AND action = 'sent'"),
              {quote}),
        1);
    // A second mail of a sent quote leaves its status and time as they were.
    advance(60);
    ASSERT_EQ(send().bodyJson(), (Json{{"ok", true}}));
    EXPECT_EQ(quoteRow(quote)["sent_at"], row["sent_at"]);
}

// The values are written straight into the table, so the mail code meets the line breaks itself.
// It treats the two fields differently: the name loses its breaks and is still used, while an
// address with a break gives no Reply-To at all.
TEST_F(QuoteMailTest, ACompanyNameWithALineBreakAddsNoHeader)
{
    updateRows(service().store(), QStringLiteral("companies"),
               Json{{"name", "Dritare\r\nBcc: eva@example.com"}, {"email", "zyra@dritare.test\r\nX-A: b"}},
               QStringLiteral("id = ?"), {company});
    ASSERT_EQ(send().bodyJson(), (Json{{"ok", true}}));
    const QList<DroppedMail> mails = quoteMails();
    ASSERT_EQ(mails.size(), 1);
    // The headers end at the first empty line; they are cut out only to be printed when a check
    // fails.
    const QByteArray head = mails[0].raw.left(mails[0].raw.indexOf("\r\n\r\n"));
    EXPECT_TRUE(header(mails[0].raw, "Bcc").isEmpty()) << head.toStdString();
    EXPECT_TRUE(header(mails[0].raw, "X-A").isEmpty()) << head.toStdString();
    EXPECT_TRUE(header(mails[0].raw, "Reply-To").isEmpty()) << head.toStdString();
    // The name with its colon and at sign goes out encoded, so it reads as no address of its own.
    const QByteArray from = header(mails[0].raw, "From");
    EXPECT_TRUE(from.startsWith("=?UTF-8?B?")) << from.toStdString();
    EXPECT_TRUE(from.endsWith(" <no-reply@localhost>")) << from.toStdString();
    EXPECT_EQ(decodeWords(from), QStringLiteral("DritareBcc: eva@example.com"));
    // The subject is built from the same name and must have lost the line break too.
    EXPECT_EQ(mails[0].subject, QStringLiteral("Quote %1 from DritareBcc: eva@example.com").arg(number()));
}

// Without a web address the mail ends after the message, and portal_base answers null rather than
// an empty text.
TEST_F(QuoteMailWithoutLinksTest, NoPortalLineWithoutAWebAddress)
{
    ASSERT_EQ(send(Json{{"p_message", "Përshëndetje"}, {"p_lang", "sq"}}).bodyJson(), (Json{{"ok", true}}));
    const QList<DroppedMail> mails = quoteMails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].text, QStringLiteral("Oferta %1 nga Dritare Sh.p.k.\n\nPërshëndetje").arg(number()));
    EXPECT_FALSE(mails[0].raw.contains("oferta="));
    EXPECT_TRUE(rpc(QStringLiteral("portal_base"), Json::object(), owner).bodyJson().is_null());
}

// The three refusals differ: 404 hides that the quote exists, 403 tells the company's own seller
// why, and 401 answers a call without a session.
TEST_F(QuoteMailTest, OnlySellersOfTheQuotesActiveCompanySend)
{
    // This user has a company too, so the refusal comes from the quote belonging to another one
    // and not from having none.
    const TestUser stranger = confirmedUser(QStringLiteral("other@b.co"));
    companyOf(stranger, QStringLiteral("Tjetër"));
    // Another company's quote is as absent as a missing one.
    expectError(send(Json::object(), &stranger), 404, "not_found");
    updateRows(service().store(), QStringLiteral("companies"), Json{{"status", "suspended"}},
               QStringLiteral("id = ?"), {company});
    expectError(send(), 403, "company_suspended");
    expectError(rpc(QStringLiteral("send_quote_email"), params(quote), TestUser{}), 401, "not_authenticated");
    EXPECT_TRUE(quoteMails().isEmpty());
}

// The limit is a regular answer with ok false, not an error status, and the call that meets it
// drops no mail.
TEST_F(QuoteMailTest, TheDailyLimitCountsMailsOnTheServicesCalendarDay)
{
    // 23:00 in Tirana (winter, UTC+1): the hundred mails of the day, then the limit.
    m_now = QDateTime(QDate(2026, 1, 14), QTime(22, 0), Qt::UTC);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(send().bodyJson(), (Json{{"ok", true}})) << i;
    EXPECT_EQ(send().bodyJson(), (Json{{"ok", false}, {"code", "limit"}}));
    EXPECT_EQ(quoteMails().size(), 100);
    // 23:30 UTC is half past midnight in Tirana: a new day with its own hundred.
    m_now = QDateTime(QDate(2026, 1, 14), QTime(23, 30), Qt::UTC);
    EXPECT_EQ(send().bodyJson(), (Json{{"ok", true}}));
    EXPECT_EQ(quoteMails().size(), 101);
}

// Checks that taking a slot is a single step: if both calls could count 99 mails and then send,
// there would be 101.
TEST_F(QuoteMailTest, TwoCallsAtTheLastSlotSendOneMail)
{
    for (int i = 0; i < 99; ++i)
        ASSERT_EQ(send().bodyJson(), (Json{{"ok", true}})) << i;
    clearMails();
    // Both have passed their checks before either takes the slot, where the store lets them.
    std::vector<std::string> answers;
    for (const Response &answer :
         callTogether(2, QStringLiteral("/rest/v1/rpc/send_quote_email"), params(quote), owner.accessToken,
                      QStringLiteral("send_quote_email:slot"), 1000))
        answers.push_back(answer.bodyJson().dump());
    // Which call wins is open, so the answers are sorted before comparing; the one with false
    // comes before the one with true.
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<std::string>{R"({"ok":false,"code":"limit"})", R"({"ok":true})"}));
    EXPECT_EQ(quoteMails().size(), 1);
}

// A limit of one mail a day makes the slot visible: if the refused mail kept it, the next send
// would answer limit instead of ok.
TEST_F(QuoteMailTest, ThroughAMailServerARefusalCountsNothingAndLeavesTheDraft)
{
    Settings smtp = m_settings;
    smtp.mailTransport = QStringLiteral("smtp");
    smtp.smtpHost = QStringLiteral("127.0.0.1");
    smtp.smtpTls = QStringLiteral("none");
    smtp.quoteEmailsPerDay = 1;
    // Opens a further service on the fixture's database, with the port of the given fake server.
    // It gets the fixture's clock as well, so both sends fall on the same day.
    const auto serviceWith = [&](quint16 port) {
        smtp.smtpPort = port;
        auto own = std::make_unique<Service>(smtp);
        own->store().setClock([this] { return m_now; });
        return own;
    };
    const auto sendOn = [&](Service &own) {
        return callOn(own, "POST", QStringLiteral("/rest/v1/rpc/send_quote_email"), params(quote),
                      owner.accessToken);
    };
    {
        // The block ends the service and this server before the accepting one starts; the service,
        // declared later, goes first.
        FakeSmtpServer refusing("235 ok", "550 no such mailbox");
        const auto own = serviceWith(refusing.port());
        EXPECT_EQ(sendOn(*own).bodyJson(), (Json{{"ok", false}, {"code", "send_failed"}}));
        EXPECT_TRUE(refusing.transcript().contains("RCPT TO:<ana@example.com>"));
    }
    EXPECT_EQ(quoteRow(quote)["status"], "draft");
    EXPECT_TRUE(quoteRow(quote)["sent_at"].is_null());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM quote_emails")), 0);
    // The refused mail gave its slot back: the one mail of the day still goes.
    FakeSmtpServer accepting;
    const auto own = serviceWith(accepting.port());
    EXPECT_EQ(sendOn(*own).bodyJson(), (Json{{"ok", true}}));
    const QByteArray heard = accepting.transcript();
    EXPECT_TRUE(heard.contains("RCPT TO:<ana@example.com>"));
    EXPECT_TRUE(heard.contains("oferta-")) << heard.left(2000).toStdString();
    EXPECT_EQ(quoteRow(quote)["status"], "sent");
    // The limit of one was in force all along, so the success before it really used the slot given
    // back.
    EXPECT_EQ(sendOn(*own).bodyJson(), (Json{{"ok", false}, {"code", "limit"}}));
}

// Slashes and backslashes are dropped, while points stay. A language code must be in small
// letters: capitals lead to English.
TEST(QuoteMailNames, TheNumberOfAFileNameLosesItsSlashes)
{
    EXPECT_EQ(engine::documentFileName("oferta-", "2026-0007"), "oferta-2026-0007.pdf");
    EXPECT_EQ(engine::documentFileName("oferta-", "2026/07\\..\\x"), "oferta-202607..x.pdf");
    EXPECT_EQ(quoteMailLanguage(QStringLiteral("fr")), "fr");
    EXPECT_EQ(quoteMailLanguage(QStringLiteral("FR")), "en");
}
