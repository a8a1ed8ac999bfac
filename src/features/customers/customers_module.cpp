#include "features/customers/customers_module.h"

#include "features/customers/customers_page.h"
#include "features/shell/module_registry.h"
#include "features/shell/services.h"
#include "l10n/strings.h"

namespace mirovel::features::customers {

void registerModule(shell::ModuleRegistry &modules)
{
    modules.add(shell::moduleEntry(shell::Module::customers,
                                   shell::ModuleFace{.id = QStringLiteral("customers"),
                                                     .title = [](const l10n::S &s) { return s.mCustomers(); },
                                                     .icon = QStringLiteral("people")},
                                   [](const shell::PageContext &context) -> QWidget * {
                                       return new CustomersPage(context.company.repo(), context.run.navigator,
                                                                context.parent);
                                   }));
}

} // namespace mirovel::features::customers
