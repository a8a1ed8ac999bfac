#include "backend/mail.h"

#include "backend/crypto.h"
#include "backend/email_address.h"
#include "backend/outbound_http.h"
#include "backend/settings.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QSslSocket>
#include <QStandardPaths>
#include <QtDebug>
#include <algorithm>
#include <mutex>

namespace mirovel::backend {
namespace {

const QByteArray kCrlf = "\r\n";

// Header values come from settings and callers; a line break in one would let
// it add headers of its own.
QString headerSafe(const QString &value)
{
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        throw MailError("line break in a mail header value");
    return value;
}

QString addressSafe(const QString &address)
{
    headerSafe(address);
    for (QChar c : {QLatin1Char('<'), QLatin1Char('>'), QLatin1Char(','), QLatin1Char(';'), QLatin1Char(' ')})
        if (address.contains(c) || address.isEmpty())
            throw MailError("malformed mail address");
    // Written as Latin-1 below: any other letter would go out as "?", to another address.
    if (!isAscii(address))
        throw MailError("malformed mail address");
    return address;
}

// RFC 2047 encoded words, each at most 75 characters, split on whole characters; plain ASCII text
// stays as it is unless `always`.
QByteArray encodeWords(const QString &text, bool always = false)
{
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            ascii = false;
    if (ascii && !always)
        return text.toLatin1();
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray piece = text.mid(i, width).toUtf8();
        i += width - 1;
        if (chunk.size() + piece.size() > 45) {
            words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += piece;
    }
    if (!chunk.isEmpty())
        words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
    return words.join("\r\n ");
}

QByteArray mailbox(const QString &name, const QString &address)
{
    if (name.isEmpty())
        return addressSafe(address).toLatin1();
    // A display name (a company's, say) with a comma, quote or angle bracket would read as further
    // addresses or another sender: such a name goes out encoded, which mail programs show as it is.
    static const QString specials = QStringLiteral("()<>[]:;@\\,\"");
    const bool special = std::any_of(name.begin(), name.end(), [](QChar c) { return specials.contains(c); });
    return encodeWords(headerSafe(name), special) + " <" + addressSafe(address).toLatin1() + ">";
}

/** Appends data in base64, 76 characters a line, each line ending in CRLF. Written straight into `out`:
 *  an attachment of megabytes is encoded in one pass, without a copy per line or a second buffer. */
void appendBase64Lines(QByteArray &out, const QByteArray &data)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    constexpr qsizetype bytesPerLine = 57; // 76 characters
    const qsizetype size = data.size();
    const qsizetype lines = (size + bytesPerLine - 1) / bytesPerLine;
    const qsizetype start = out.size();
    out.resize(start + (size + 2) / 3 * 4 + lines * 2);
    char *to = out.data() + start;
    const auto *from = reinterpret_cast<const unsigned char *>(data.constData());
    for (qsizetype line = 0; line < lines; ++line) {
        const qsizetype begin = line * bytesPerLine;
        const qsizetype end = std::min(size, begin + bytesPerLine);
        qsizetype i = begin;
        for (; i + 3 <= end; i += 3) {
            const quint32 group = quint32(from[i]) << 16 | quint32(from[i + 1]) << 8 | from[i + 2];
            *to++ = alphabet[group >> 18];
            *to++ = alphabet[(group >> 12) & 63];
            *to++ = alphabet[(group >> 6) & 63];
            *to++ = alphabet[group & 63];
        }
        if (i < end) { // the last one or two bytes, padded
            const quint32 group = quint32(from[i]) << 16 | (i + 1 < end ? quint32(from[i + 1]) << 8 : 0);
            *to++ = alphabet[group >> 18];
            *to++ = alphabet[(group >> 12) & 63];
            *to++ = i + 1 < end ? alphabet[(group >> 6) & 63] : '=';
            *to++ = '=';
        }
        *to++ = '\r';
        *to++ = '\n';
    }
    Q_ASSERT(to == out.constData() + out.size());
}

QString htmlFromText(const QString &text)
{
    QString html = QStringLiteral("<!DOCTYPE html><html><body>");
    for (const QString &line : text.split(QLatin1Char('\n')))
        html += QStringLiteral("<p>") + line.toHtmlEscaped() + QStringLiteral("</p>");
    return html + QStringLiteral("</body></html>");
}

void appendPart(QByteArray &out, const QByteArray &contentType, const QByteArray &body)
{
    out += "Content-Type: " + contentType + kCrlf + "Content-Transfer-Encoding: base64" + kCrlf + kCrlf;
    appendBase64Lines(out, body);
}

QByteArray boundary()
{
    return "=_mirovel_" + crypto::randomBytes(12).toHex();
}

/** One SMTP conversation under a single deadline. Errors name the step and the
 *  server's reply code, never the address or the content. */
class SmtpDialogue
{
public:
    SmtpDialogue(const SmtpAccount &account) : m_account(account), m_deadline(account.timeoutMs) {}

    void run(const QByteArray &from, const QByteArray &to, const QByteArray &data)
    {
        if (m_account.host.isEmpty())
            throw MailError("no mail server is set");
        if (m_account.security == SmtpAccount::Security::None && !isLoopbackHost(m_account.host))
            throw MailError("unencrypted SMTP is allowed only towards this machine");

        if (m_account.security == SmtpAccount::Security::Tls) {
            m_socket.connectToHostEncrypted(m_account.host, m_account.port);
            if (!m_socket.waitForEncrypted(remaining()))
                throw MailError("TLS connection to the mail server failed");
        } else {
            m_socket.connectToHost(m_account.host, m_account.port);
            if (!m_socket.waitForConnected(remaining()))
                throw MailError("mail server unreachable");
        }
        // The dialogue is short lines each way: without this, the end of the data waits for the
        // server's delayed acknowledgement of the data before it (tens of milliseconds a mail).
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        expect(reply(), 220, "greeting");
        QByteArray capabilities = ehlo();
        if (m_account.security == SmtpAccount::Security::StartTls) {
            command("STARTTLS", 220, "STARTTLS");
            m_socket.startClientEncryption();
            if (!m_socket.waitForEncrypted(remaining()))
                throw MailError("STARTTLS negotiation failed");
            capabilities = ehlo();
        }
        if (!m_account.user.isEmpty())
            authenticate(capabilities);
        command("MAIL FROM:<" + from + ">", 250, "MAIL FROM");
        command("RCPT TO:<" + to + ">", 250, "RCPT TO");
        command("DATA", 354, "DATA");
        write(dotStuffed(data));
        write("." + kCrlf);
        expect(reply(), 250, "message");
        write("QUIT" + kCrlf); // the mail is accepted; the answer to QUIT does not matter
        m_socket.disconnectFromHost();
    }

private:
    int remaining() const { return int(std::max<qint64>(1, m_deadline.remainingTime())); }

    /** Hands the bytes to the socket a slice at a time, keeping about one slice queued: a message of
     *  megabytes is not copied whole into the socket's buffer first. */
    void write(const QByteArray &bytes)
    {
        constexpr qsizetype slice = 64 * 1024;
        for (qsizetype at = 0; at < bytes.size(); at += slice) {
            const qsizetype length = std::min(slice, bytes.size() - at);
            if (m_socket.write(bytes.constData() + at, length) != length)
                throw MailError("mail server connection lost while sending");
            while (m_socket.bytesToWrite() > slice)
                waitForBytesWritten();
        }
        while (m_socket.bytesToWrite() > 0)
            waitForBytesWritten();
    }

    void waitForBytesWritten()
    {
        if (!m_socket.waitForBytesWritten(remaining()))
            throw MailError("mail server connection lost while sending");
    }

    /** Reads one possibly multi-line reply; returns the code, collects the lines. */
    int reply(QByteArray *lines = nullptr)
    {
        for (;;) {
            while (!m_socket.canReadLine()) {
                if (m_deadline.hasExpired() || !m_socket.waitForReadyRead(remaining()))
                    throw MailError("mail server did not answer in time");
            }
            const QByteArray line = m_socket.readLine().trimmed();
            if (lines)
                *lines += line + "\n";
            if (line.size() < 3)
                throw MailError("malformed answer from the mail server");
            if (line.size() == 3 || line.at(3) != '-')
                return line.left(3).toInt();
        }
    }

    static void expect(int code, int wanted, const char *step)
    {
        // Any reply of the wanted class counts (250 and 251 for RCPT, for instance).
        if (code / 100 != wanted / 100)
            throw MailError(QStringLiteral("mail server refused %1 (%2)")
                                .arg(QLatin1String(step))
                                .arg(code)
                                .toStdString());
    }

    void command(const QByteArray &line, int wanted, const char *step)
    {
        write(line + kCrlf);
        expect(reply(), wanted, step);
    }

    QByteArray ehlo()
    {
        write("EHLO localhost" + kCrlf);
        QByteArray lines;
        expect(reply(&lines), 250, "EHLO");
        return lines.toUpper();
    }

    void authenticate(const QByteArray &capabilities)
    {
        const QByteArray user = m_account.user.toUtf8();
        const QByteArray password = m_account.password.toUtf8();
        QByteArray authLine;
        for (const QByteArray &line : capabilities.split('\n'))
            if (line.mid(4).startsWith("AUTH"))
                authLine += line.mid(4) + " ";
        if (authLine.contains(" PLAIN")) {
            command("AUTH PLAIN " + (QByteArray(1, '\0') + user + QByteArray(1, '\0') + password).toBase64(),
                    235, "AUTH PLAIN");
        } else if (authLine.contains(" LOGIN")) {
            command("AUTH LOGIN", 334, "AUTH LOGIN");
            command(user.toBase64(), 334, "AUTH LOGIN user");
            command(password.toBase64(), 235, "AUTH LOGIN password");
        } else {
            throw MailError("mail server offers no supported login");
        }
    }

    // The rendered message ends with CRLF; a line that starts with a dot gets a
    // second one so the server does not take it for the end of the data. A message without such a
    // line (base64 lines never start with one) goes as it is, uncopied.
    static QByteArray dotStuffed(const QByteArray &data)
    {
        if (!data.startsWith('.') && !data.contains("\n.") && data.endsWith(kCrlf))
            return data;
        QByteArray out;
        out.reserve(data.size() + 64);
        bool lineStart = true;
        for (char c : data) {
            if (lineStart && c == '.')
                out += '.';
            out += c;
            lineStart = c == '\n';
        }
        if (!out.endsWith(kCrlf))
            out += kCrlf;
        return out;
    }

    SmtpAccount m_account;
    QDeadlineTimer m_deadline;
    QSslSocket m_socket;
};

} // namespace

MailSender MailSender::parse(const QString &setting)
{
    const QString trimmed = setting.trimmed();
    const qsizetype open = trimmed.lastIndexOf(QLatin1Char('<'));
    if (open >= 0 && trimmed.endsWith(QLatin1Char('>'))) {
        QString name = trimmed.left(open).trimmed();
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
        return {name, trimmed.mid(open + 1, trimmed.size() - open - 2).trimmed()};
    }
    return {QString(), trimmed};
}

QByteArray renderMime(const MailMessage &message, const MailSender &sender)
{
    const QString fromName = message.fromName.isEmpty() ? sender.name : message.fromName;
    QByteArray head;
    head += "From: " + mailbox(fromName, sender.address) + kCrlf;
    head += "To: " + mailbox(QString(), message.to) + kCrlf;
    if (!message.replyTo.isEmpty())
        head += "Reply-To: " + mailbox(QString(), message.replyTo) + kCrlf;
    head += "Subject: " + encodeWords(headerSafe(message.subject)) + kCrlf;
    head += "Date: " +
            QLocale::c()
                .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"))
                .toLatin1() +
            " +0000" + kCrlf;
    const QString domain = sender.address.mid(sender.address.indexOf(QLatin1Char('@')) + 1);
    head += "Message-ID: <" + crypto::randomBytes(16).toHex() + "@" + addressSafe(domain).toLatin1() + ">" +
            kCrlf;
    head += "MIME-Version: 1.0" + kCrlf;

    const QByteArray alternativeBoundary = boundary();
    QByteArray alternative =
        "Content-Type: multipart/alternative; boundary=\"" + alternativeBoundary + "\"" + kCrlf + kCrlf;
    alternative += "--" + alternativeBoundary + kCrlf;
    appendPart(alternative, "text/plain; charset=UTF-8", message.text.toUtf8());
    alternative += "--" + alternativeBoundary + kCrlf;
    appendPart(alternative, "text/html; charset=UTF-8",
               (message.html.isEmpty() ? htmlFromText(message.text) : message.html).toUtf8());
    alternative += "--" + alternativeBoundary + "--" + kCrlf;

    if (message.attachments.isEmpty())
        return head + alternative;

    // Attachments run to megabytes: the whole message is written into one buffer of its final size.
    qsizetype size = head.size() + alternative.size() + 256;
    for (const MailAttachment &attachment : message.attachments)
        size += 512 + (attachment.data.size() + 2) / 3 * 4 + (attachment.data.size() + 56) / 57 * 2;
    const QByteArray mixedBoundary = boundary();
    QByteArray mime;
    mime.reserve(size);
    mime += head;
    mime += "Content-Type: multipart/mixed; boundary=\"" + mixedBoundary + "\"" + kCrlf + kCrlf;
    mime += "--" + mixedBoundary + kCrlf;
    mime += alternative;
    for (const MailAttachment &attachment : message.attachments) {
        const QString fileName = headerSafe(attachment.fileName);
        mime += "--" + mixedBoundary + kCrlf;
        mime += "Content-Disposition: attachment; filename=\"" + encodeWords(fileName).replace('"', "") +
                "\"" + kCrlf;
        appendPart(mime, headerSafe(QString::fromLatin1(attachment.mimeType)).toLatin1(), attachment.data);
    }
    mime += "--" + mixedBoundary + "--" + kCrlf;
    return mime;
}

DropMailTransport::DropMailTransport(QString folder, MailSender sender)
    : m_folder(std::move(folder)), m_sender(std::move(sender))
{
    // The folder is where a developer or a single user reads the codes; say once where it is, also
    // when a server's service threads each open it. The mails themselves are never logged.
    static std::mutex namedLock;
    static QSet<QString> named;
    const QString path = QDir::toNativeSeparators(QDir(m_folder).absolutePath());
    const std::lock_guard guard(namedLock);
    if (!named.contains(path)) {
        named.insert(path);
        qInfo().noquote() << "mail-drop folder:" << path;
    }
}

void DropMailTransport::send(const MailMessage &message)
{
    const QByteArray bytes = renderMime(message, m_sender);
    if (!QDir().mkpath(m_folder))
        throw MailError("mail-drop folder cannot be created");
    const QString name = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'")) +
                         QLatin1Char('-') + QString::fromLatin1(crypto::randomBytes(4).toHex()) +
                         QStringLiteral(".eml");
    const QString path = QDir(m_folder).filePath(name);
    // Written whole or not at all, so a reader never sees half a mail.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw MailError("mail-drop file cannot be written");
    qInfo().noquote() << "mail dropped:" << QDir::toNativeSeparators(path);
}

SmtpMailTransport::SmtpMailTransport(SmtpAccount account, MailSender sender)
    : m_account(std::move(account)), m_sender(std::move(sender))
{}

void SmtpMailTransport::send(const MailMessage &message)
{
    const QByteArray data = renderMime(message, m_sender);
    SmtpDialogue dialogue(m_account);
    dialogue.run(addressSafe(m_sender.address).toUtf8(), addressSafe(message.to).toUtf8(), data);
}

std::unique_ptr<MailTransport> makeMailTransport(const Settings &settings)
{
    const MailSender sender = MailSender::parse(settings.mailFrom);
    if (settings.mailTransport == QLatin1String("smtp")) {
        SmtpAccount account;
        account.host = settings.smtpHost;
        account.port = quint16(settings.smtpPort);
        account.security = settings.smtpTls == QLatin1String("tls")    ? SmtpAccount::Security::Tls
                           : settings.smtpTls == QLatin1String("none") ? SmtpAccount::Security::None
                                                                       : SmtpAccount::Security::StartTls;
        account.user = settings.smtpUser;
        account.password = settings.smtpPassword;
        return std::make_unique<SmtpMailTransport>(account, sender);
    }
    QString folder = settings.mailDropDir;
    if (folder.isEmpty() && !settings.dataDir.isEmpty())
        folder = QDir(settings.dataDir).filePath(QStringLiteral("mail"));
    if (folder.isEmpty())
        folder = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                     .filePath(QStringLiteral("mirovel-mail"));
    return std::make_unique<DropMailTransport>(folder, sender);
}

} // namespace mirovel::backend
