/*
 * Turns the exception of a failed account step into a sentence for the user, by testing the
 * service's code and message in a fixed order where the first match wins. isUnconfirmed repeats
 * the not-confirmed test alone, so a caller can branch on that case.
 */
#include "features/auth/auth_errors.h"

#include "app/service_refusal.h"
#include "l10n/sign_in_texts.h"
#include "l10n/strings.h"

namespace mirovel::features::auth {

QString describeAuthFailure(const l10n::S &s, const std::exception &failure)
{
    const std::optional<app::ServiceRefusal> error = app::serviceRefusal(failure);
    if (!error)
        return s.somethingWrong();
    const QString &code = error->code;
    const QString message = error->message.toLower();
    const auto has = [&message](const char16_t *part) { return message.contains(QStringView(part)); };
    if (code == u"invalid_credentials" || has(u"invalid login"))
        return s.wrongLogin();
    if (code == u"email_not_confirmed" || has(u"not confirmed"))
        return s.emailNotConfirmed();
    if (code == u"user_already_exists" || code == u"email_exists" || has(u"already registered"))
        return s.emailTaken();
    if (code == u"email_address_bad")
        return s.emailInvalid();
    if (code == u"weak_password" || has(u"password should"))
        return s.weakPassword();
    // These words are broad, so the test stands below the specific ones: an email_address_bad
    // answer whose message says "invalid" would otherwise read as a bad code.
    if (code == u"otp_expired" || has(u"expired") || has(u"invalid") || has(u"token"))
        return s.badCode();
    // This code also contains "rate_limit", so it must be tested before the general limit below,
    // which would take it.
    if (code == u"over_sign_in_rate_limit")
        return l10n::signInLocked(s);
    if (code.contains(u"rate_limit") || error->status == 429)
        return s.tooManyRequests();
    return s.somethingWrong();
}

bool isUnconfirmed(const std::exception &failure)
{
    const std::optional<app::ServiceRefusal> error = app::serviceRefusal(failure);
    return error && (error->code == u"email_not_confirmed" ||
                     error->message.toLower().contains(QStringView(u"not confirmed")));
}

} // namespace mirovel::features::auth
