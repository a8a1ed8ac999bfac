#include "features/stock/stock_module.h"

#include "features/shell/module_registry.h"
#include "features/shell/services.h"
#include "features/stock/stock_page.h"

namespace mirovel::features::stock {

void registerModule(shell::ModuleRegistry &modules)
{
    modules.add(shell::moduleEntry(shell::Module::stock, [](const shell::PageContext &context) -> QWidget * {
        return new StockPage(context.company.repo(), context.company.company(), context.parent);
    }));
}

} // namespace mirovel::features::stock
