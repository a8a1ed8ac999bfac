/*
 * Checks how mails are rendered, delivered and worded. Rendered bytes are read back with
 * parseMail, so most comparisons are made on decoded content, while the base64 line layout and the
 * SMTP commands are checked on the raw bytes. Delivery runs once into a folder of files and
 * otherwise against a fake server on this machine, whose transcript is read after send returns.
 * The last tests need no transport: they look only at the messages built for each language.
 */
#include "backend/mail.h"
#include "backend/mail_texts.h"
#include "fake_smtp_server.h"
#include "mail_folder.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace mirovel::backend;
using mirovel::backend::test::droppedMails;
using mirovel::backend::test::FakeSmtpServer;
using mirovel::backend::test::parseMail;

namespace {

const MailSender kSender = MailSender::parse(QStringLiteral("Mirovel <no-reply@localhost>"));

// The content is chosen to be easily damaged: letters outside ASCII in subject and text, a tag
// that the HTML part must escape, and a line that begins with a dot, the character SMTP uses to
// end a message. Tests compare the whole text, so a change to one of these shows.
MailMessage sample()
{
    MailMessage message;
    message.to = QStringLiteral("ana@example.com");
    message.subject = QStringLiteral("Kodi i konfirmimit: 123456 — ë");
    message.text = QStringLiteral("Rreshti 1 <b>\n.rreshti me pikë");
    return message;
}

// Login without encryption works here because the host is the loopback address; a test that
// changes the host gets a MailError from send. The user and password also appear in the expected
// AUTH line, so change them together.
SmtpAccount plainAccount(quint16 port)
{
    SmtpAccount account;
    account.host = QStringLiteral("127.0.0.1");
    account.port = port;
    account.security = SmtpAccount::Security::None;
    account.user = QStringLiteral("mailer");
    account.password = QStringLiteral("s3cret");
    account.timeoutMs = 5000;
    return account;
}

/** The attachment's base64 lines as they stand in the mail: from the part's blank line to the boundary. */
QList<QByteArray> attachmentLines(const QByteArray &raw)
{
    // Searching for "--" finds the boundary because the base64 alphabet has no hyphen. Splitting
    // at the line feed leaves the carriage return on each line, which callers check or chop off.
    // For an empty attachment the split yields a single empty piece, and dropping it leaves an
    // empty list.
    const qsizetype at = raw.indexOf("Content-Type: application/octet-stream");
    const qsizetype start = raw.indexOf("\r\n\r\n", at) + 4;
    const qsizetype end = raw.indexOf("--", start);
    QList<QByteArray> lines = raw.mid(start, end - start).split('\n');
    lines.removeLast(); // after the last CRLF
    return lines;
}

QByteArray attachmentBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256
    // is (256 * 131 + 1) & 0xff = 1. Slices of a large attachment that were lost, doubled or
    // swapped would therefore be likely to show in a comparison.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 251) & 0xff);
    return bytes;
}

} // namespace

TEST(Mail, SenderSettingSplitsNameAndAddress)
{
    EXPECT_EQ(kSender.name, QStringLiteral("Mirovel"));
    EXPECT_EQ(kSender.address, QStringLiteral("no-reply@localhost"));
    // Without angle brackets the whole setting is the address, trimmed of the spaces around it,
    // and the name stays empty.
    const MailSender bare = MailSender::parse(QStringLiteral(" a@b.c "));
    EXPECT_TRUE(bare.name.isEmpty());
    EXPECT_EQ(bare.address, QStringLiteral("a@b.c"));
}

TEST(Mail, RenderedMailHasBothPartsWithEscapedHtml)
{
    const auto mail = parseMail(renderMime(sample(), kSender));
    EXPECT_EQ(mail.to, QStringLiteral("ana@example.com"));
    EXPECT_EQ(mail.subject, sample().subject);
    // The text must come back exactly, with its tag unescaped and its line break unchanged; only
    // the HTML part carries the escaped form.
    EXPECT_EQ(mail.text, sample().text);
    EXPECT_TRUE(mail.html.contains(QLatin1String("Rreshti 1 &lt;b&gt;")));
    EXPECT_TRUE(mail.raw.contains("multipart/alternative"));
    EXPECT_TRUE(mail.raw.contains("From: Mirovel <no-reply@localhost>"));
}

TEST(Mail, AttachmentsGoIntoAMixedPart)
{
    MailMessage message = sample();
    message.attachments << MailAttachment{QStringLiteral("oferta-2026-0001.pdf"), "application/pdf",
                                          "%PDF-1.4"};
    const QByteArray raw = renderMime(message, kSender);
    EXPECT_TRUE(raw.contains("multipart/mixed"));
    EXPECT_TRUE(raw.contains("filename=\"oferta-2026-0001.pdf\""));
    // Eight bytes encode to 12 characters, which fit on one line, so the encoded attachment can be
    // searched for without regard to line breaks.
    EXPECT_TRUE(raw.contains(QByteArray("%PDF-1.4").toBase64()));
}

// Around each line's 57 bytes and the padding of a last group: lines of 76 characters, CRLF after
// each, the last one shorter, and the whole decoding back to the attachment.
TEST(Mail, AttachmentsGoOutAsBase64LinesOf76)
{
    for (const qsizetype size : {0, 1, 2, 3, 56, 57, 58, 113, 114, 115, 1000, 300'001}) {
        SCOPED_TRACE(size);
        MailMessage message = sample();
        const QByteArray bytes = attachmentBytes(size);
        message.attachments << MailAttachment{QStringLiteral("a.bin"), "application/octet-stream", bytes};
        const QList<QByteArray> lines = attachmentLines(renderMime(message, kSender));
        // This is size / 57 rounded up, as 57 bytes make 76 characters: 0 bytes give no line, 57
        // give 1, 58 give 2. The second line for 58 bytes holds the one remaining byte as 4
        // characters, two of them padding.
        ASSERT_EQ(lines.size(), (size + 56) / 57);
        QByteArray encoded;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            ASSERT_TRUE(lines[i].endsWith('\r'));
            const QByteArray line = lines[i].chopped(1);
            if (i + 1 < lines.size())
                EXPECT_EQ(line.size(), 76);
            else
                EXPECT_LE(line.size(), 76);
            encoded += line;
        }
        // Joining the lines must equal one unbroken encoding, so padding may stand only at the
        // very end and not after each line.
        EXPECT_EQ(encoded, bytes.toBase64());
    }
}

TEST(Mail, HeaderInjectionIsRefused)
{
    struct Case
    {
        const char *name;
        MailMessage message;
    };
    // A line break inside a header value would start a new header, here an extra Bcc, so rendering
    // has to throw instead of writing it. The reply-to case uses a bare line feed, which must be
    // refused just like the CRLF pair. Two addresses in one recipient field are refused too.
    MailMessage badSubject = sample();
    badSubject.subject = QStringLiteral("hi\r\nBcc: x@y.z");
    MailMessage badTo = sample();
    badTo.to = QStringLiteral("a@b.c\r\nBcc: x@y.z");
    MailMessage twoTo = sample();
    twoTo.to = QStringLiteral("a@b.c, x@y.z");
    MailMessage badReply = sample();
    badReply.replyTo = QStringLiteral("a@b.c>\nX: y");
    for (const Case &c : {Case{"subject", badSubject}, Case{"to", badTo}, Case{"two recipients", twoTo},
                          Case{"reply-to", badReply}}) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(renderMime(c.message, kSender), MailError);
    }
}

TEST(Mail, DropTransportWritesOneFilePerMail)
{
    QTemporaryDir dir;
    // The temporary directory exists but its mail subfolder does not, so the transport has to
    // create it.
    DropMailTransport transport(dir.filePath(QStringLiteral("mail")), kSender);
    transport.send(sample());
    MailMessage second = sample();
    second.to = QStringLiteral("ben@example.com");
    transport.send(second);
    const auto mails = droppedMails(transport.folder());
    ASSERT_EQ(mails.size(), 2);
    EXPECT_TRUE(mails[0].fileName.endsWith(QLatin1String(".eml")));
    // The position follows from the time stamp: 8 characters of date, the T, 9 of time with
    // milliseconds and the Z make 19.
    EXPECT_EQ(mails[0].fileName.indexOf(QLatin1Char('-')), 19); // yyyyMMddTHHmmsszzzZ-
    // Both mails can be written within the same millisecond, and then the time in the name no
    // longer decides their order, so the recipients are sorted before comparing.
    QStringList recipients{mails[0].to, mails[1].to};
    recipients.sort();
    EXPECT_EQ(recipients,
              (QStringList{QStringLiteral("ana@example.com"), QStringLiteral("ben@example.com")}));
}

TEST(Mail, SmtpDialogueDeliversWithPlainLogin)
{
    FakeSmtpServer server;
    SmtpMailTransport transport(plainAccount(server.port()), kSender);
    transport.send(sample());
    const QByteArray heard = server.transcript();
    EXPECT_TRUE(heard.contains("EHLO localhost\r\n"));
    // The length 14 is needed because the login begins with a zero byte, where a plain C string
    // would end: two zero bytes plus six characters each for user and password.
    EXPECT_TRUE(heard.contains("AUTH PLAIN " + QByteArray("\0mailer\0s3cret", 14).toBase64() + "\r\n"));
    EXPECT_TRUE(heard.contains("MAIL FROM:<no-reply@localhost>\r\n"));
    EXPECT_TRUE(heard.contains("RCPT TO:<ana@example.com>\r\n"));
    EXPECT_TRUE(heard.contains("\r\n.\r\nQUIT\r\n"));
    // The 6 skips "DATA" and its CRLF, so that parsing starts at the mail's first header instead
    // of among the commands.
    const QByteArray data = heard.mid(heard.indexOf("DATA\r\n") + 6);
    EXPECT_EQ(parseMail(data).text, sample().text);
}

// Megabytes go to the socket a slice at a time; the server gets every byte, once, in order.
TEST(Mail, SmtpDeliversALargeAttachmentWhole)
{
    FakeSmtpServer server;
    SmtpMailTransport transport(plainAccount(server.port()), kSender);
    MailMessage message = sample();
    // Three million bytes become 4,000,000 base64 characters on 52,632 lines.
    const QByteArray bytes = attachmentBytes(3'000'000);
    message.attachments << MailAttachment{QStringLiteral("a.bin"), "application/octet-stream", bytes};
    transport.send(message);
    const QByteArray heard = server.transcript();
    const QByteArray data = heard.mid(heard.indexOf("DATA\r\n") + 6);
    // The end is asserted first: a transcript cut short would make the later comparison fail with
    // millions of bytes to print.
    ASSERT_TRUE(data.endsWith("\r\n.\r\nQUIT\r\n"));
    QByteArray encoded;
    for (const QByteArray &line : attachmentLines(data))
        encoded += line.chopped(1);
    EXPECT_EQ(QByteArray::fromBase64(encoded), bytes);
    EXPECT_EQ(parseMail(data).text, sample().text);
}

TEST(Mail, SmtpRefusalsBecomeMailErrorsWithoutTheAddress)
{
    struct Case
    {
        const char *name;
        // The server's replies to the login and to the recipient. Each case refuses one step and
        // accepts the other, so both refusals have to surface as a MailError.
        QByteArray auth, rcpt;
    };
    for (const Case &c :
         {Case{"login refused", "535 no", "250 ok"}, Case{"recipient refused", "235 ok", "550 no"}}) {
        SCOPED_TRACE(c.name);
        FakeSmtpServer server(c.auth, c.rcpt);
        SmtpAccount account = plainAccount(server.port());
        SmtpMailTransport transport(account, kSender);
        try {
            transport.send(sample());
            // Unlike FAIL, ADD_FAILURE does not leave the test, so the remaining case still runs.
            ADD_FAILURE() << "no error";
        } catch (const MailError &error) {
            EXPECT_EQ(QString::fromUtf8(error.what()).indexOf(QLatin1String("ana@")), -1);
        }
        // Let the fake server finish its conversation.
        QTcpSocket quit;
        quit.connectToHost(QHostAddress::LocalHost, server.port());
        quit.waitForConnected(200);
    }
}

TEST(Mail, PlainSmtpOnlyTowardsThisMachine)
{
    SmtpAccount account = plainAccount(25);
    account.host = QStringLiteral("mail.example.com");
    // The transport is built outside the expectation, so constructing it must succeed and the
    // refusal comes from send.
    SmtpMailTransport transport(account, kSender);
    EXPECT_THROW(transport.send(sample()), MailError);
}

TEST(MailTexts, CodeMailsInTheAccountLanguage)
{
    struct Case
    {
        const char *locale;
        const char *subject;
    };
    // The last two cases fall back to English: an empty locale, and "DE", because the language is
    // matched in lower case only. The code starts with a zero, which survives because it is passed
    // as text and not as a number.
    for (const Case &c :
         {Case{"sq", "Kodi i konfirmimit: 042042"}, Case{"en", "Your confirmation code: 042042"},
          Case{"sr", "Vaš kod za potvrdu: 042042"}, Case{"de", "Ihr Bestätigungscode: 042042"},
          Case{"it", "Il suo codice di conferma: 042042"}, Case{"fr", "Votre code de confirmation : 042042"},
          Case{"DE", "Your confirmation code: 042042"}, Case{"", "Your confirmation code: 042042"}}) {
        SCOPED_TRACE(c.locale);
        const MailMessage mail =
            signupCodeMail(QString::fromLatin1(c.locale), QStringLiteral("042042"), QString());
        EXPECT_EQ(mail.subject, QString::fromUtf8(c.subject));
        EXPECT_TRUE(mail.text.contains(QLatin1String("042042")));
        // With an empty link the text is a single line; with one, as below, the link follows on a
        // line of its own.
        EXPECT_FALSE(mail.text.contains(QLatin1Char('\n')));
    }
    const MailMessage withLink =
        signupCodeMail(QStringLiteral("en"), QStringLiteral("1"), QStringLiteral("https://app.example"));
    EXPECT_TRUE(withLink.text.endsWith(QLatin1String("\nhttps://app.example")));
    EXPECT_EQ(recoveryCodeMail(QStringLiteral("sr"), QStringLiteral("777777")).subject,
              QStringLiteral("Kod za novu lozinku: 777777"));
}

TEST(MailTexts, InvitationLinksBackToSignUp)
{
    const MailMessage mail =
        invitationMail(QStringLiteral("en"), QStringLiteral("Ana"), QStringLiteral("Dritare"),
                       QStringLiteral("ben+x@example.com"), QStringLiteral("https://app.example/"));
    EXPECT_EQ(mail.subject, QStringLiteral("Ana invites you to Dritare"));
    // The plus sign must become %2B, since a plus in a query is commonly read as a space and the
    // form would show another address. The @ stays as it is, and the trailing slash of the app's
    // address is not doubled.
    EXPECT_TRUE(mail.text.endsWith(QLatin1String("https://app.example/?signup&email=ben%2Bx@example.com")))
        << mail.text.toStdString();
    // Without an app address there is nothing to link to, so the sentence ends by naming the app
    // instead.
    const MailMessage noApp = invitationMail(QStringLiteral("en"), QStringLiteral("Ana"),
                                             QStringLiteral("Dritare"), QStringLiteral("b@e.com"), QString());
    EXPECT_TRUE(noApp.text.endsWith(QLatin1String("right away: in the Mirovel app")));
    EXPECT_EQ(addedToTeamMail(QStringLiteral("sq"), QStringLiteral("Dritare")).subject,
              QStringLiteral("U shtuat në Dritare"));
    const MailMessage german =
        invitationMail(QStringLiteral("de"), QStringLiteral("Ana"), QStringLiteral("Dritare"),
                       QStringLiteral("b@e.com"), QString());
    EXPECT_EQ(german.subject, QStringLiteral("Ana lädt Sie zu Dritare ein"));
    EXPECT_TRUE(german.text.endsWith(QLatin1String("sofort in der Firma: in der Mirovel-App")))
        << german.text.toStdString();
}

TEST(MailTexts, ANameThatLooksLikeAPlaceholderStaysAsWritten)
{
    // If the names were filled in one after the other, the inviter's "{company}" would itself be
    // replaced in the second step and both places would show the company. The values must go in
    // without being searched again.
    const MailMessage mail =
        invitationMail(QStringLiteral("en"), QStringLiteral("{company}"), QStringLiteral("{inviter} & Co"),
                       QStringLiteral("b@e.com"), QString());
    EXPECT_EQ(mail.subject, QStringLiteral("{company} invites you to {inviter} & Co"));
}
