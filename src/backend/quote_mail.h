#pragma once

#include "backend/mail.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace mirovel::backend {

/** The six languages a quote mail is written in; a code that is none of them gives "en". */
QString quoteMailLanguage(const QString &code);

/** What a quote mail carries besides its recipient. */
struct QuoteMailContent
{
    /** One of the six quote languages (see quoteMailLanguage). */
    QString language;
    QString number;
    QString company;
    /** The sender's own words; none leaves them out. */
    std::optional<QString> message;
    /** The customer's link to the offer; empty leaves out the line that offers it. */
    QString portalLink;
    /** The quote PDF, attached as "oferta-<number>.pdf". */
    QByteArray pdf;
};

/** The mail of a quote: the subject in the quote's language, the text part beginning with the
 *  subject line, then the message and the portal line with its link; the HTML part holds the same
 *  lines escaped. The company's name, without line breaks, is the sender's display name. The
 *  caller adds the recipient and Reply-To. */
MailMessage quoteMail(const QuoteMailContent &content);

} // namespace mirovel::backend
