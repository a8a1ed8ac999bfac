#pragma once

#include "backend/mail.h"

#include <QString>

namespace mirovel::backend {

// The service's own mails in the reader's language of the six (`locale` is its stored code); any
// other code gets English. Each returns subject and text; the caller adds the recipient.

/** The code that confirms a new account; ends with the web app's address when one is set. */
MailMessage signupCodeMail(const QString &locale, const QString &code, const QString &webAppUrl);

/** The code that signs in for a new password. */
MailMessage recoveryCodeMail(const QString &locale, const QString &code);

/** An invitation to create an account and join a company. `webAppUrl` empty:
 *  the link is replaced by "in the Mirovel app". */
MailMessage invitationMail(const QString &locale, const QString &inviter, const QString &company,
                           const QString &email, const QString &webAppUrl);

/** Tells an existing user that a company added them. */
MailMessage addedToTeamMail(const QString &locale, const QString &company);

} // namespace mirovel::backend
