#pragma once

#include "l10n/lang.h"

#include <QString>

namespace mirovel::portal {

/** The customer page's own texts in one of the six languages; the shared words (opening names,
 *  service names and units, pieces) come from the text table of that language. */
class PortalTexts
{
public:
    explicit PortalTexts(l10n::Lang lang) : m_lang(lang) {}
    l10n::Lang lang() const { return m_lang; }

    // Screens of their own
    QString notFoundTitle() const;
    QString notFoundBody() const;
    QString tooManyAttempts() const;
    QString openInApp() const;
    QString openInAppBody() const;

    // The offer
    QString quote() const;
    QString quoteFor(const QString &name) const;
    QString yourQuote() const;
    QString date() const;
    QString validUntil() const;
    QString total() const;
    /** "incl. VAT 18%", in French "TVA 18 % incluse"; `rate` already written. */
    QString inclVat(const QString &rate) const;
    QString withoutVat() const;
    QString acceptedTitle() const;
    QString declinedNotice() const;
    QString expiredNotice() const;
    /** The offer of a suspended company: it cannot be answered for now. */
    QString pausedNotice() const;
    QString positions() const;
    QString system() const;
    QString glass() const;
    QString panel() const;
    QString colorInside() const;
    QString colorOutside() const;
    QString opening() const;
    QString insulation() const;
    QString shutter() const;
    QString operation() const;
    QString extensionProfile() const;
    QString extra() const;
    QString notes() const;
    QString subtotal() const;
    QString discount() const;
    QString vat() const;
    QString terms() const;
    QString anyQuestions() const;
    QString pdf() const;
    QString decline() const;
    QString accept() const;
    QString acceptTheQuote() const;
    QString dragToRotate() const;
    QString openSashes() const;
    QString closeSashes() const;
    QString close() const;
    QString somethingWrong() const;
    QString language() const;

    // The decisions
    QString fullName() const;
    QString signature() const;
    QString clear() const;
    QString signHere() const;
    QString consent(const QString &number) const;
    QString cancel() const;
    QString acceptAndSign() const;
    QString enterName() const;
    QString signInBox() const;
    QString expired() const;
    QString notOpen() const;
    QString acceptedToast() const;
    QString declineTitle() const;
    QString declineBody() const;
    QString reason() const;

    // The record of the customer's answers
    /** On a quote the customer declined that went to production afterwards. */
    QString declinedThenProduction() const;
    /** On an open quote whose earlier acceptance a change took back: who, when and at what total. */
    QString changedSinceAccepted(const QString &name, const QString &date, const QString &total) const;
    /** After a decision refused because the offer changed while the page was open. */
    QString changedWhileOpen() const;
    /** On a quote that went to production with no acceptance standing: neutral, no "accepted". */
    QString wentToProduction() const;

private:
    QString pick(const char *sq, const char *en, const char *sr, const char *de, const char *it,
                 const char *fr) const;

    l10n::Lang m_lang;
};

} // namespace mirovel::portal
