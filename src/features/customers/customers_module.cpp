#include "features/customers/customers_module.h"

#include "features/customers/customers_page.h"
#include "features/shell/action_registry.h"
#include "features/shell/module_registry.h"
#include "features/shell/services.h"
#include "l10n/strings.h"

namespace mirovel::features::customers {

namespace {

void registerActions(shell::ActionRegistry &actions, shell::Navigator &navigator)
{
    actions.add(shell::openAndPress({.id = QStringLiteral("customers.new"),
                                     .label = [](const l10n::S &s) { return s.newCustomer(); },
                                     .module = shell::Module::customers,
                                     .button = QStringLiteral("customersNew"),
                                     .icon = QStringLiteral("plus")},
                                    navigator));
}

} // namespace

void registerModule(shell::ModuleRegistry &modules)
{
    modules.add(shell::moduleEntry(shell::Module::customers,
                                   shell::ModuleFace{.id = QStringLiteral("customers"),
                                                     .title = [](const l10n::S &s) { return s.mCustomers(); },
                                                     .icon = QStringLiteral("people"),
                                                     .registerActions = registerActions},
                                   [](const shell::PageContext &context) -> QWidget * {
                                       return new CustomersPage(context.company.repo(), context.run.navigator,
                                                                context.parent);
                                   }));
}

} // namespace mirovel::features::customers
