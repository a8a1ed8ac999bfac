#include "features/production/production_module.h"

#include "features/production/order_page.h"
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
            // A request with an order's id opens that order (from the list or a quote sent to production).
            if (!context.request.recordId.isEmpty())
                return new OrderPage(context.company.repo(), context.company.company(),
                                     context.company.catalog(), context.run.navigator,
                                     context.request.recordId, context.parent);
            return new OrdersPage(context.company.repo(), context.run.navigator, context.parent);
        }));
}

} // namespace mirovel::features::production
