/*
 * Registers the quotes module with the shell: its title and icon, the "new quote" action, the
 * notifications it answers and the factory for its pages. The factory chooses the page by the
 * request's recordId: with an id it builds the editor, without one the list. Notifications use the
 * same path, since openDecidedQuote only turns a notification into such a request.
 */
#include "features/quotes/quotes_module.h"

#include "app/app_notification.h"
#include "data/customer.h"
#include "features/quotes/quote_editor_page.h"
#include "features/quotes/quotes_page.h"
#include "features/quotes/quotes_texts.h"
#include "features/shell/action_registry.h"
#include "features/shell/module_registry.h"
#include "features/shell/navigator.h"
#include "features/shell/services.h"
#include "l10n/strings.h"

namespace mirovel::features::quotes {

namespace {

// The action holds the navigator by reference, so the navigator has to outlive it.
void registerActions(shell::ActionRegistry &actions, shell::Navigator &navigator)
{
    // Without a customer: the navigator asks for one first.
    actions.add({.id = QStringLiteral("quotes.new"),
                 .label = texts::newQuote,
                 .module = shell::Module::quotes,
                 .run = [&navigator] { navigator.newQuote(std::nullopt); },
                 .icon = QStringLiteral("plus")});
}

/** The customer's answer on the customer page opens the quote it is about. */
shell::PageRequest openDecidedQuote(const app::AppNotification &notification)
{
    return shell::PageRequest{.recordId = notification.quoteId()};
}

} // namespace

void registerModule(shell::ModuleRegistry &modules)
{
    modules.add(shell::moduleEntry(
        shell::Module::quotes,
        shell::ModuleFace{.id = QStringLiteral("quotes"),
                          .title = [](const l10n::S &s) { return s.mQuotes(); },
                          .icon = QStringLiteral("quote"),
                          .registerActions = registerActions,
                          .notifications = {{engine::NotificationKind::quoteAccepted, openDecidedQuote},
                                            {engine::NotificationKind::quoteDeclined, openDecidedQuote}}},
        [](const shell::PageContext &context) -> QWidget * {
            // A request with a quote's id opens that quote (from the list, the
            // dashboard, the palette or a notification).
            if (!context.request.recordId.isEmpty()) {
                auto *editor = new QuoteEditorPage(context.company.repo(), context.company.company(),
                                                   context.company.catalog(), context.run.navigator,
                                                   context.request.recordId, context.parent);
                editor->followNotifications(context.run.push);
                // The handler below runs long after this call, so it captures a pointer to the
                // company services and not the context, which is only a parameter here.
                shell::CompanyServices *company = &context.company;
                // The editor is the receiver, so Qt drops the connection when the editor is
                // destroyed and the handler never meets a dead one. Without it an open editor
                // would keep the catalogue it was built with.
                QObject::connect(company, &shell::CompanyServices::catalogChanged, editor,
                                 [editor, company] { editor->setCatalog(company->catalog()); });
                return editor;
            }
            return new QuotesPage(context.company.repo(), context.run.navigator, context.parent);
        }));
}

} // namespace mirovel::features::quotes
