#include "backend/mail_texts.h"

#include <QUrl>

namespace mirovel::backend {
namespace {

/** One text in the three mail languages. */
struct Texts
{
    const char *sq;
    const char *en;
    const char *sr;
};

QString pick(const QString &locale, const Texts &texts)
{
    if (locale == QLatin1String("sq"))
        return QString::fromUtf8(texts.sq);
    if (locale == QLatin1String("sr"))
        return QString::fromUtf8(texts.sr);
    return QString::fromUtf8(texts.en);
}

MailMessage mail(QString subject, QString text)
{
    MailMessage message;
    message.subject = std::move(subject);
    message.text = std::move(text);
    return message;
}

} // namespace

MailMessage signupCodeMail(const QString &locale, const QString &code, const QString &webAppUrl)
{
    const QString subject = pick(locale, {"Kodi i konfirmimit: {code}", "Your confirmation code: {code}",
                                          "Vaš kod za potvrdu: {code}"});
    QString text =
        pick(locale, {"Kodi për të konfirmuar llogarinë tuaj në Mirovel është {code}. Vlen 60 minuta. "
                      "Nëse nuk e keni kërkuar, injorojeni këtë e-mail.",
                      "Your code to confirm your Mirovel account is {code}. It is valid for 60 minutes. "
                      "If you did not ask for it, ignore this e-mail.",
                      "Vaš kod za potvrdu Mirovel naloga je {code}. Važi 60 minuta. "
                      "Ako ga niste tražili, zanemarite ovaj e-mail."});
    if (!webAppUrl.isEmpty())
        text += QLatin1Char('\n') + webAppUrl;
    return mail(QString(subject).replace(QLatin1String("{code}"), code),
                text.replace(QLatin1String("{code}"), code));
}

MailMessage recoveryCodeMail(const QString &locale, const QString &code)
{
    const QString subject = pick(locale, {"Kodi për fjalëkalimin e ri: {code}",
                                          "Your password reset code: {code}", "Kod za novu lozinku: {code}"});
    const QString text =
        pick(locale, {"Me kodin {code} vendosni fjalëkalimin e ri në Mirovel. Vlen 60 minuta.",
                      "Use the code {code} to set a new Mirovel password. It is valid for 60 minutes.",
                      "Kodom {code} postavite novu Mirovel lozinku. Važi 60 minuta."});
    return mail(QString(subject).replace(QLatin1String("{code}"), code),
                QString(text).replace(QLatin1String("{code}"), code));
}

MailMessage invitationMail(const QString &locale, const QString &inviter, const QString &company,
                           const QString &email, const QString &webAppUrl)
{
    QString link = pick(locale, {"në aplikacionin Mirovel", "in the Mirovel app", "u aplikaciji Mirovel"});
    if (!webAppUrl.isEmpty()) {
        // "signup" is a bare key the app reads at start; the address is
        // percent-encoded so that a "+" survives as itself.
        const QString encoded =
            QStringLiteral("signup&email=") + QString::fromLatin1(QUrl::toPercentEncoding(email, "@"));
        QString base = webAppUrl;
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        link = base + QStringLiteral("/?") + encoded;
    }
    const QString subject =
        pick(locale, {"{inviter} ju fton në {company}", "{inviter} invites you to {company}",
                      "{inviter} vas poziva u {company}"});
    const QString text =
        pick(locale, {"Krijoni llogarinë në Mirovel me këtë adresë dhe hyni direkt në kompani: {link}",
                      "Create your Mirovel account with this address and you join the company "
                      "right away: {link}",
                      "Napravite Mirovel nalog sa ovom adresom i odmah ulazite u firmu: {link}"});
    return mail(QString(subject)
                    .replace(QLatin1String("{inviter}"), inviter)
                    .replace(QLatin1String("{company}"), company),
                QString(text).replace(QLatin1String("{link}"), link));
}

MailMessage addedToTeamMail(const QString &locale, const QString &company)
{
    const QString subject =
        pick(locale, {"U shtuat në {company}", "You were added to {company}", "Dodati ste u {company}"})
            .replace(QLatin1String("{company}"), company);
    return mail(subject, subject);
}

} // namespace mirovel::backend
