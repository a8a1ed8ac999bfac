#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <stdexcept>

namespace mirovel::backend {

struct Settings;

/** A file attached to a mail; sent base64-encoded. */
struct MailAttachment
{
    QString fileName;
    QByteArray mimeType;
    QByteArray data;
};

/** One outgoing mail. Every mail goes out as multipart/alternative with a UTF-8
 *  text part and an HTML part; without `html` the HTML part is the text,
 *  escaped, one paragraph per line. */
struct MailMessage
{
    QString to;
    QString subject;
    QString text;
    QString html;     // already escaped by whoever built it; empty: derived from text
    QString fromName; // display name in place of the one of the sender setting
    QString replyTo;
    QList<MailAttachment> attachments;
};

/** A mail that could not be handed over. Its text never holds the address,
 *  the body or a code. */
class MailError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** Where mails go: a mail server or a folder. Sends at once and throws
 *  MailError when the mail did not go out. */
class MailTransport
{
public:
    virtual ~MailTransport() = default;
    virtual void send(const MailMessage &message) = 0;
};

/** The sender setting split into display name and bare address. */
struct MailSender
{
    QString name;
    QString address;
    static MailSender parse(const QString &setting); // "Name <a@b>" or "a@b"
};

/** The message as RFC 5322 bytes with CRLF line ends, ready for a file or DATA. */
QByteArray renderMime(const MailMessage &message, const MailSender &sender);

/** Writes each mail as "<UTC time>-<random>.eml" into a folder: the embedded
 *  service's default, so codes can be read without a mail server. */
class DropMailTransport : public MailTransport
{
public:
    DropMailTransport(QString folder, MailSender sender);
    void send(const MailMessage &message) override;
    QString folder() const { return m_folder; }

private:
    QString m_folder;
    MailSender m_sender;
};

/** How to reach and log in to the mail server. */
struct SmtpAccount
{
    enum class Security { StartTls, Tls, None };
    QString host;
    quint16 port = 587;
    Security security = Security::StartTls;
    QString user;
    QString password;
    int timeoutMs = 20000; // the whole dialogue, connect to QUIT
};

/** Delivers through an SMTP server (STARTTLS or implicit TLS; AUTH PLAIN or
 *  LOGIN). Blocking: the service thread waits for the server's last answer so
 *  that the caller can report whether the mail went out. */
class SmtpMailTransport : public MailTransport
{
public:
    SmtpMailTransport(SmtpAccount account, MailSender sender);
    void send(const MailMessage &message) override;

private:
    SmtpAccount m_account;
    MailSender m_sender;
};

/** The transport the settings choose: SMTP when `mail_transport` is "smtp",
 *  else the drop folder (`mail_drop_dir`, else <data_dir>/mail, else a folder
 *  under the system's temporary folder). */
std::unique_ptr<MailTransport> makeMailTransport(const Settings &settings);

} // namespace mirovel::backend
