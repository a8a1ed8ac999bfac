#pragma once

#include "l10n/lang.h"

#include <QString>

namespace mirovel::l10n {

// What the service writes to people: notification titles and the words of its own mails, in the
// reader's language. Placeholders come filled in; the values are inserted as given.

/** The language of a reader by the code stored with their profile, company or quote: one of the
 *  six, English for any other text (an empty one included). */
Lang readerLang(const QString &code);

/** Title of a site measurement sent from the field. */
QString measurementSentTitle(Lang lang);
/** Title of a quote the customer accepted or declined on the customer page: "Quote Q-7 accepted". */
QString quoteDecidedTitle(Lang lang, bool accepted, const QString &number);
/** Title of a member who joined the team. */
QString memberJoinedTitle(Lang lang);
/** Title of the notification that tells a member their access to a company was switched on again. */
QString accessRestoredTitle(Lang lang);

/** The mail with the code that confirms a new account: subject and text. */
QString signupCodeSubject(Lang lang, const QString &code);
QString signupCodeText(Lang lang, const QString &code);
/** The mail with the code that signs in for a new password: subject and text. */
QString recoveryCodeSubject(Lang lang, const QString &code);
QString recoveryCodeText(Lang lang, const QString &code);
/** The invitation to create an account and join a company: subject and text around the link. */
QString invitationSubject(Lang lang, const QString &inviter, const QString &company);
QString invitationText(Lang lang, const QString &link);
/** What stands in the invitation for the link when there is no web app to link to. */
QString inTheApp(Lang lang);
/** Subject (and whole text) of the mail that tells an existing user a company added them. */
QString addedToTeamSubject(Lang lang, const QString &company);
/** Subject of a quote mailed to a customer: "Quote Q-7 from Dritare". */
QString quoteMailSubject(Lang lang, const QString &number, const QString &company);
/** The line of a quote mail before the link to the customer page. */
QString quotePortalLine(Lang lang);

} // namespace mirovel::l10n
