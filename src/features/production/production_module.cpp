/*
 * Makes production known to the shell: its title and icon, the actions for an open order, and the
 * choice of page for a request. registerModule() only hands over functions; labels and pages come
 * into being when those are called, with the language and the company services of that moment.
 */
#include "features/production/production_module.h"

#include "features/production/order_page.h"
#include "features/production/orders_page.h"
#include "features/production/production_texts.h"
#include "features/shell/action_registry.h"
#include "features/shell/module_registry.h"
#include "features/shell/services.h"
#include "l10n/strings.h"

namespace mirovel::features::production {

namespace {

// What the open order's buttons do; offered only while an order is shown with that button.
void registerActions(shell::ActionRegistry &actions, shell::Navigator &navigator)
{
    // The action finds its target by the button's name, so this string and the name on the order
    // page must stay equal. The screenshot tour clicks "orderCutList" by the same name.
    actions.add(shell::pressOnShownPage({.id = QStringLiteral("production.cutList"),
                                         .label = [](const l10n::S &s) { return s.printCutList(); },
                                         .module = shell::Module::production,
                                         .button = QStringLiteral("orderCutList"),
                                         .icon = QStringLiteral("machine")},
                                        navigator));
    // Like the cutting list, this action sets no roles; only the move to the next stage below
    // does.
    actions.add(shell::pressOnShownPage({.id = QStringLiteral("production.labels"),
                                         .label = [](const l10n::S &s) { return s.printLabels(); },
                                         .module = shell::Module::production,
                                         .button = QStringLiteral("orderLabels"),
                                         .icon = QStringLiteral("machine")},
                                        navigator));
    // Only those who make the orders move them (the page shows them the button alone).
    actions.add(shell::pressOnShownPage({.id = QStringLiteral("production.nextStage"),
                                         .label = texts::nextStage,
                                         .module = shell::Module::production,
                                         .roles = engine::roles::MAKE,
                                         .button = QStringLiteral("orderMove"),
                                         .icon = QStringLiteral("machine")},
                                        navigator));
}

} // namespace

void registerModule(shell::ModuleRegistry &modules)
{
    // The page function spells out its return type because its two branches return different
    // pointer types, which the compiler would not reconcile by itself. The id is passed to
    // OrderPage as it came, without a check here that such an order exists.
    modules.add(shell::moduleEntry(
        shell::Module::production,
        shell::ModuleFace{.id = QStringLiteral("production"),
                          .title = [](const l10n::S &s) { return s.mProduction(); },
                          .icon = QStringLiteral("machine"),
                          .registerActions = registerActions},
        [](const shell::PageContext &context) -> QWidget * {
            // A request with an order's id opens that order (from the list or a quote sent to production).
            if (!context.request.recordId.isEmpty())
                return new OrderPage(context.company.repo(), context.company.company(),
                                     context.company.catalog(), context.run.navigator,
                                     context.request.recordId, context.parent);
            // Reached with an empty record id. The list needs neither the company nor the
            // catalogue, only the repo and the navigator through which it opens an order.
            return new OrdersPage(context.company.repo(), context.run.navigator, context.parent);
        }));
}

} // namespace mirovel::features::production
