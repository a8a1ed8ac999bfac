#include "features/quotes/quotes_module.h"

#include "data/customer.h"
#include "features/quotes/quotes_page.h"
#include "features/shell/action_registry.h"
#include "features/shell/module_registry.h"
#include "features/shell/navigator.h"
#include "features/shell/services.h"
#include "l10n/strings.h"

namespace mirovel::features::quotes {

namespace {

QString newQuoteLabel(const l10n::S &s)
{
    return s.t(QStringLiteral("Ofertë e re"), QStringLiteral("New quote"), QStringLiteral("Nova ponuda"));
}

void registerActions(shell::ActionRegistry &actions, shell::Navigator &navigator)
{
    // Without a customer: the navigator asks for one first.
    actions.add({.id = QStringLiteral("quotes.new"),
                 .label = newQuoteLabel,
                 .module = shell::Module::quotes,
                 .run = [&navigator] { navigator.newQuote(std::nullopt); },
                 .icon = QStringLiteral("plus")});
}

} // namespace

void registerModule(shell::ModuleRegistry &modules)
{
    modules.add(shell::moduleEntry(shell::Module::quotes,
                                   shell::ModuleFace{.id = QStringLiteral("quotes"),
                                                     .title = [](const l10n::S &s) { return s.mQuotes(); },
                                                     .icon = QStringLiteral("quote"),
                                                     .registerActions = registerActions},
                                   [](const shell::PageContext &context) -> QWidget * {
                                       return new QuotesPage(context.company.repo(), context.run.navigator,
                                                             context.parent);
                                   }));
}

} // namespace mirovel::features::quotes
