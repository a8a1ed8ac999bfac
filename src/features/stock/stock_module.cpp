/*
 * Makes the stock page known to the shell: one module entry with its title and icon, the function
 * that registers its quick actions, and the function that builds the page. The actions do no work
 * of their own. They open the page on a tab and press its header button, so what happens next is
 * decided by the page for the tab it shows.
 */
#include "features/stock/stock_module.h"

#include "features/shell/action_registry.h"
#include "features/shell/module_registry.h"
#include "features/shell/services.h"
#include "features/stock/stock_page.h"
#include "features/stock/stock_texts.h"
#include "l10n/strings.h"

namespace mirovel::features::stock {

namespace {

// The stock page's header button on each tab: purchase orders and suppliers are for those who see
// costs, offcuts for those who make.
void registerActions(shell::ActionRegistry &actions, shell::Navigator &navigator)
{
    // The three actions name the same button, because the page has one header button whose task
    // changes with the tab. The name must match the one StockPage gives its base class, and the
    // tab has to be right before the press. The cost role here is the one the page asks for before
    // it opens this tab.
    actions.add(shell::openAndPress({.id = QStringLiteral("stock.newPurchaseOrder"),
                                     .label = texts::newPurchaseOrder,
                                     .module = shell::Module::stock,
                                     .roles = engine::roles::COST,
                                     .tab = StockPage::ordersTab,
                                     .button = QStringLiteral("stockAction"),
                                     .icon = QStringLiteral("box")},
                                    navigator));
    actions.add(shell::openAndPress({.id = QStringLiteral("stock.newSupplier"),
                                     .label = texts::newSupplier,
                                     .module = shell::Module::stock,
                                     .roles = engine::roles::COST,
                                     .tab = StockPage::suppliersTab,
                                     .button = QStringLiteral("stockAction"),
                                     .icon = QStringLiteral("box")},
                                    navigator));
    // Asks for the making role, as the page does before it shows the header button on the offcuts
    // tab.
    actions.add(shell::openAndPress({.id = QStringLiteral("stock.addOffcut"),
                                     .label = texts::addOffcut,
                                     .module = shell::Module::stock,
                                     .roles = engine::roles::MAKE,
                                     .tab = StockPage::offcutsTab,
                                     .button = QStringLiteral("stockAction"),
                                     .icon = QStringLiteral("box")},
                                    navigator));
}

} // namespace

// Hands the registry functions instead of finished objects: the page is built when the shell asks
// for it with a context, and the title is looked up from the strings passed in.
void registerModule(shell::ModuleRegistry &modules)
{
    modules.add(shell::moduleEntry(shell::Module::stock,
                                   shell::ModuleFace{.id = QStringLiteral("stock"),
                                                     .title = [](const l10n::S &s) { return s.mStock(); },
                                                     .icon = QStringLiteral("box"),
                                                     .registerActions = registerActions},
                                   [](const shell::PageContext &context) -> QWidget * {
                                       // The constructor builds the page on its first tab, and a
                                       // request for another tab is applied afterwards. setTab
                                       // ignores a tab the user's role does not have, so such a
                                       // request leaves the page on the stock tab.
                                       auto *page =
                                           new StockPage(context.company.repo(), context.company.company(),
                                                         context.company.catalog(), context.parent);
                                       // A request for another tab (an action's) opens on it.
                                       if (context.request.tab != StockPage::stockTab)
                                           page->setTab(context.request.tab);
                                       return page;
                                   }));
}

} // namespace mirovel::features::stock
