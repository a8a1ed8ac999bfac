/*
 * Puts together the subject and text of the service's account and team mails: each function turns
 * the locale into a language, takes the wording from l10n and passes both strings to one shared
 * helper.
 */
#include "backend/mail_texts.h"

#include "l10n/service_texts.h"

#include <QUrl>

namespace mirovel::backend {
namespace {

// Strings come by value and are moved in, so a temporary from l10n is not copied; every other
// field keeps its default.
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
    const l10n::Lang lang = l10n::readerLang(locale);
    QString text = l10n::signupCodeText(lang, code);
    if (!webAppUrl.isEmpty())
        text += QLatin1Char('\n') + webAppUrl;
    return mail(l10n::signupCodeSubject(lang, code), text);
}

MailMessage recoveryCodeMail(const QString &locale, const QString &code)
{
    const l10n::Lang lang = l10n::readerLang(locale);
    return mail(l10n::recoveryCodeSubject(lang, code), l10n::recoveryCodeText(lang, code));
}

MailMessage invitationMail(const QString &locale, const QString &inviter, const QString &company,
                           const QString &email, const QString &webAppUrl)
{
    const l10n::Lang lang = l10n::readerLang(locale);
    QString link = l10n::inTheApp(lang);
    if (!webAppUrl.isEmpty()) {
        // "signup" is a bare key the app reads at start; the address is
        // percent-encoded so that a "+" survives as itself.
        const QString encoded =
            QStringLiteral("signup&email=") + QString::fromLatin1(QUrl::toPercentEncoding(email, "@"));
        QString base = webAppUrl;
        // All trailing slashes go because the link adds its own: "/app//" and "/app" both give
        // "/app/?signup".
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        // For the recipient a+b@c the query reads signup&email=a%2Bb@c, as the encoder is told to
        // leave the @ alone.
        link = base + QStringLiteral("/?") + encoded;
    }
    return mail(l10n::invitationSubject(lang, inviter, company), l10n::invitationText(lang, link));
}

MailMessage addedToTeamMail(const QString &locale, const QString &company)
{
    const QString subject = l10n::addedToTeamSubject(l10n::readerLang(locale), company);
    // One string serves as both subject and text, so rewording it changes both.
    return mail(subject, subject);
}

} // namespace mirovel::backend
