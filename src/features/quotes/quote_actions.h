#pragma once

#include "data/quote_item.h"
#include "data/quote_row.h"
#include "engine/json.h"
#include "features/quotes/quote_rules.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QIcon>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace mirovel::catalog {
class Catalog;
}

namespace mirovel::data {
class Repo;
}

namespace mirovel::l10n {
class S;
}

namespace mirovel::shared {
class FormValues;
struct F;
} // namespace mirovel::shared

namespace mirovel::features::quotes {

/** The line icons of the actions that the kit has none for: preview (an eye), e-mail (an envelope)
 *  and the customer link (two chain links); an empty icon for any other. */
QIcon quoteActionIcon(QuoteControl control);

/** What a quote's documents print, as the editor holds it when the action starts. */
struct QuoteDocumentInput
{
    data::QuoteRow quote;
    std::vector<data::QuoteItem> items;
    std::shared_ptr<const catalog::Catalog> catalog;
};

/** The quote PDF in the quote's own language, whatever the screen speaks: the company's details and
 *  images are read through `repo` (the cache answers offline), the document is built off the UI
 *  thread. */
QCoro::Task<QByteArray> buildQuotePdf(data::Repo &repo, QuoteDocumentInput input);

/** The sketch sheets of the quote's positions in the quote's language; reads only the company's
 *  details, builds off the UI thread. */
QCoro::Task<QByteArray> buildQuoteSketches(data::Repo &repo, QuoteDocumentInput input);

/** "oferta-" + the quote's number without "/" and "\" + ".pdf". */
QString quotePdfName(const QString &number);

/** The fields of the form "Send the quote by e-mail": "to" (required) and "message". */
QList<shared::F> emailFields(const l10n::S &s);

/** The form's own check after the required one: the trimmed "to" must look like an address. */
std::optional<QString> emailProblem(const l10n::S &s, const shared::FormValues &values);

/** The parameters of the service's `send_quote_email`: the address as given, the message or null
 *  when it is empty, the PDF in base64 and the language. Heavy for a PDF of megabytes: made off the
 *  UI thread (Repo::rpcOffThread). */
Json quoteMailParams(const QString &quoteId, const QString &to, const QString &message, const QByteArray &pdf,
                     const QString &language);

/** How the editor reports the service's answer to a quote mail. */
struct EmailOutcome
{
    QString text;
    bool error = false;
};

/** A map with `ok` true is a success ("Quote sent to <address>."); the code "limit" is the daily
 *  limit's text; any other answer the generic failure text. */
EmailOutcome emailOutcome(const l10n::S &s, const Json &reply, const QString &address);

/** The dialog "Change the total": its text, a field of 1 to 9,999,999 € with two decimals that starts
 *  at `total`, and "Save", which first commits what is typed. Ends with the field's value, or nothing
 *  when dismissed. Object names: totalDialog, totalInput, totalSave. */
QCoro::Task<std::optional<double>> showTotalDialog(QWidget *context, double total);

/** The total to write after the dialog: nothing when it is within half a cent of the stored one. */
std::optional<double> totalToWrite(double stored, double chosen);

} // namespace mirovel::features::quotes
