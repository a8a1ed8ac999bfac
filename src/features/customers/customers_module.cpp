#include "features/customers/customers_module.h"

#include "features/customers/customers_page.h"
#include "features/shell/module_registry.h"
#include "features/shell/services.h"

namespace mirovel::features::customers {

void registerModule(shell::ModuleRegistry &modules)
{
    modules.add(
        shell::moduleEntry(shell::Module::customers, [](const shell::PageContext &context) -> QWidget * {
            return new CustomersPage(context.company.repo(), context.run.navigator, context.parent);
        }));
}

} // namespace mirovel::features::customers
