#pragma once

#include "data/customer.h"
#include "data/quote_row.h"

#include <QCoro/QCoroTask>
#include <QIcon>
#include <QList>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

class QWidget;

namespace mirovel::data {
class Repo;
}

namespace mirovel::l10n {
class S;
}

namespace mirovel::features::shell {

/** A module the palette offers under "Go to". */
struct PaletteModule
{
    int module = 0;
    QString id;
    QString label;
    QIcon icon;
};

/** An action the palette offers under "Actions" (one of the action registry's). */
struct PaletteAction
{
    QString id; // "quotes.new"
    QString label;
    QIcon icon;
};

/** What the user picked: a module to go to, an action (its id) to run, a customer to start a quote
 *  for, or a quote to open. */
using PaletteChoice = std::variant<int, QString, data::Customer, data::QuoteRow>;

/** The entries the palette lists for one query: at most kListed customers and quotes, in the order
 *  they were loaded (newest first). */
struct PaletteMatches
{
    static constexpr int kListed = 6;

    QList<int> actions; // indexes into the actions given
    QList<int> modules; // indexes into the modules given
    QList<int> customers;
    QList<int> quotes;
};

/** Matches `query` (trimmed, lower-cased) against the action and module labels, customer names and
 *  phone numbers (phones as stored), and quote numbers and customer names. Runs on every
 *  keystroke. */
PaletteMatches matchPalette(const QString &query, const QList<PaletteAction> &actions,
                            const QList<PaletteModule> &modules, const std::vector<data::Customer> &customers,
                            const std::vector<data::QuoteRow> &quotes);

/** The command palette over the window of `context`: one search field over the actions (such as
 *  "New quote"), the modules, and the company's customers and quotes (loaded when it opens; a
 *  failed load leaves its section empty). Ends with the entry chosen, nothing when dismissed.
 *
 *  Object names: paletteSearch, paletteAction_<id>, paletteModule_<id>, paletteCustomer_<n>,
 *  paletteQuote_<n> (n counts the listed rows from 0), paletteHeading, paletteNothingFound. The arrow
 *  keys move the marked entry while the search field keeps the typing; Enter runs the marked entry,
 *  the first when none is. */
QCoro::Task<std::optional<PaletteChoice>> showCommandPalette(QWidget *context, data::Repo &repo,
                                                             QList<PaletteAction> actions,
                                                             QList<PaletteModule> modules);

} // namespace mirovel::features::shell
