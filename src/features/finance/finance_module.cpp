/*
 * Announces the finance section to the shell: registerModule adds one entry with title, icon,
 * actions and a function that makes the page. The three actions name the button they press by its
 * object name, so renaming financeNew or invoicePay in the widgets must be matched here. Title and
 * labels are functions of the strings rather than fixed texts, so they can be worked out for the
 * language in use.
 */
#include "features/finance/finance_module.h"

#include "features/finance/finance_page.h"
#include "features/finance/finance_texts.h"
#include "features/shell/action_registry.h"
#include "features/shell/module_registry.h"
#include "features/shell/services.h"
#include "l10n/strings.h"

namespace mirovel::features::finance {

namespace {

// Expenses are for those who see costs (their tab is theirs alone); a payment is recorded on the
// open invoice that still has money owing.
void registerActions(shell::ActionRegistry &actions, shell::Navigator &navigator)
{
    actions.add(shell::openAndPress({.id = QStringLiteral("finance.newInvoice"),
                                     .label = texts::newInvoice,
                                     .module = shell::Module::finance,
                                     .tab = FinancePage::invoicesTab,
                                     .button = QStringLiteral("financeNew"),
                                     .icon = QStringLiteral("wallet")},
                                    navigator));
    // Names the same button as the action above; the tab makes the difference, because FinancePage
    // looks at its current tab on a click and opens the expense form only on expensesTab. The role
    // mask is the one FinancePage::seesCosts() tests, and without it setTab refuses that tab.
    actions.add(shell::openAndPress({.id = QStringLiteral("finance.newExpense"),
                                     .label = texts::newExpense,
                                     .module = shell::Module::finance,
                                     .roles = engine::roles::COST,
                                     .tab = FinancePage::expensesTab,
                                     .button = QStringLiteral("financeNew"),
                                     .icon = QStringLiteral("wallet")},
                                    navigator));
    actions.add(shell::pressOnShownPage({.id = QStringLiteral("finance.recordPayment"),
                                         .label = texts::recordPayment,
                                         .module = shell::Module::finance,
                                         .button = QStringLiteral("invoicePay"),
                                         .icon = QStringLiteral("wallet")},
                                        navigator));
}

} // namespace

void registerModule(shell::ModuleRegistry &modules)
{
    modules.add(shell::moduleEntry(shell::Module::finance,
                                   shell::ModuleFace{.id = QStringLiteral("finance"),
                                                     .title = [](const l10n::S &s) { return s.mFinance(); },
                                                     .icon = QStringLiteral("wallet"),
                                                     .registerActions = registerActions},
                                   [](const shell::PageContext &context) -> QWidget * {
                                       // The clock is spelled out although it equals the
                                       // constructor's default, because the parent comes after it
                                       // in the parameter list.
                                       auto *page = new FinancePage(
                                           context.company.repo(), context.company.company(),
                                           [] { return QDateTime::currentDateTime(); }, context.parent);
                                       // A request for another tab (an action's) opens on it.
                                       if (context.request.tab != FinancePage::summaryTab)
                                           page->setTab(context.request.tab);
                                       // setTab ignores a tab the member may not see: a request
                                       // for expensesTab (3) from someone without a cost role
                                       // leaves the page on the summary it was constructed with.
                                       return page;
                                   }));
}

} // namespace mirovel::features::finance
