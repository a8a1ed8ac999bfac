#pragma once

#include "l10n/strings.h"

#include <QString>

/** Words of the quote list and the quote editor that the shared text table does not hold. */
namespace mirovel::features::quotes::texts {

QString newQuote(const l10n::S &s);
QString noQuotes(const l10n::S &s);
QString noQuotesBody(const l10n::S &s);

QString preview(const l10n::S &s);
QString pdf(const l10n::S &s);
QString sketches(const l10n::S &s);
QString costButton(const l10n::S &s);
QString sendEmail(const l10n::S &s);
QString chooseCustomerAction(const l10n::S &s);
QString pdfDesign(const l10n::S &s);
QString quoteLanguage(const l10n::S &s);
QString declined(const l10n::S &s);
QString reason(const l10n::S &s);
QString check(const l10n::S &s);
QString discard(const l10n::S &s);
QString positions(const l10n::S &s);
QString photoPdf(const l10n::S &s);
QString addGlass(const l10n::S &s);
QString glassEmpty(const l10n::S &s);
QString quoteTexts(const l10n::S &s);
QString introLabel(const l10n::S &s);
QString notesLabel(const l10n::S &s);
QString vatWord(const l10n::S &s);
QString withoutVat(const l10n::S &s);
QString noVat(const l10n::S &s);
QString quoteVat(const l10n::S &s);
QString quoteWithoutVat(const l10n::S &s);
QString chooseDesign(const l10n::S &s);
QString retry(const l10n::S &s);

/** "Accepted online by <name>[ on <date>]." */
QString acceptedOnline(const l10n::S &s, const QString &name, const QString &date);
/** "Sketch read from a photo · <n> positions to check". */
QString sketchBanner(const l10n::S &s, int positions);
/** "Save as standard (<LANG>)". */
QString saveAsStandard(const l10n::S &s, const QString &languageCode);
/** A country of the quote language menu and the VAT presets by its code ("xk", "de", "ch", "it",
 *  "at", "fr"), in the screen's language; an unknown code as it is. */
QString countryName(const l10n::S &s, const QString &code);
/** "Quote in <language>, with <rate>% VAT." (the Albanian one names the country too). */
QString quoteInLanguage(const l10n::S &s, const QString &language, const QString &rate,
                        const QString &country);
/** "Saved as the standard texts for quotes in <language>." */
QString savedAsStandard(const l10n::S &s, const QString &language);
/** "VAT <rate>%." */
QString vatSet(const l10n::S &s, const QString &rate);

// The quote's actions: the e-mail form, the dialog of the total, the customer link.
QString emailTitle(const l10n::S &s);
QString send(const l10n::S &s);
QString customerEmail(const l10n::S &s);
QString messageOptional(const l10n::S &s);
/** "Quote sent to <address>." */
QString quoteSentTo(const l10n::S &s, const QString &address);
QString emailLimit(const l10n::S &s);
QString changeTotal(const l10n::S &s);
QString changeTotalBody(const l10n::S &s);
QString totalField(const l10n::S &s);
QString totalChanged(const l10n::S &s);
QString linksNotSetUp(const l10n::S &s);

// The customer's answer on the customer page: a change that takes an acceptance back, a declined or
// expired quote sent to production, an acceptance taken back earlier.
QString takeBackTitle(const l10n::S &s);
/** "<name> accepted this quote online on <date> at <total>. Changing …" */
QString takeBackBody(const l10n::S &s, const QString &name, const QString &date, const QString &total);
QString takeBackConfirm(const l10n::S &s);
// A change of the customer of a quote that went out with its customer link.
QString customerChangeTitle(const l10n::S &s);
/** "The customer link this quote went out with stops working: …" */
QString customerLinkRetired(const l10n::S &s);
/** "The earlier customer's decline stays theirs: …", for a declined quote. */
QString customerDeclineStays(const l10n::S &s);
QString customerChangeConfirm(const l10n::S &s);
QString declinedToProductionTitle(const l10n::S &s);
/** "The customer declined this quote on the customer page[ on <date>].[ Reason: <reason>.] …" */
QString declinedToProductionBody(const l10n::S &s, const QString &date, const QString &why);
QString expiredToProductionTitle(const l10n::S &s);
/** "The quote's validity ended on <date> without an answer from the customer. …" */
QString expiredToProductionBody(const l10n::S &s, const QString &date);
QString unansweredToProductionTitle(const l10n::S &s);
/** "The customer has not accepted this quote as it stands; … Send it to production only if …" */
QString unansweredToProductionBody(const l10n::S &s);
/** "Accepted earlier online by <name> on <date> at <total>; taken back[ on <date>] by a change. …" */
QString earlierAcceptance(const l10n::S &s, const QString &name, const QString &date, const QString &total,
                          const QString &takenBack);

} // namespace mirovel::features::quotes::texts
