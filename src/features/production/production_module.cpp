#include "features/production/production_module.h"

#include "features/production/orders_page.h"
#include "features/shell/module_registry.h"
#include "features/shell/services.h"
#include "l10n/strings.h"

namespace mirovel::features::production {

void registerModule(shell::ModuleRegistry &modules)
{
    modules.add(shell::moduleEntry(
        shell::Module::production,
        shell::ModuleFace{.id = QStringLiteral("production"),
                          .title = [](const l10n::S &s) { return s.mProduction(); },
                          .icon = QStringLiteral("machine")},
        [](const shell::PageContext &context) -> QWidget * {
            return new OrdersPage(context.company.repo(), context.run.navigator, context.parent);
        }));
}

} // namespace mirovel::features::production
