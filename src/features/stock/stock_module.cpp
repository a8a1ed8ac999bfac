#include "features/stock/stock_module.h"

#include "features/shell/module_registry.h"
#include "features/shell/services.h"
#include "features/stock/stock_page.h"
#include "l10n/strings.h"

namespace mirovel::features::stock {

void registerModule(shell::ModuleRegistry &modules)
{
    modules.add(shell::moduleEntry(shell::Module::stock,
                                   shell::ModuleFace{.id = QStringLiteral("stock"),
                                                     .title = [](const l10n::S &s) { return s.mStock(); },
                                                     .icon = QStringLiteral("box")},
                                   [](const shell::PageContext &context) -> QWidget * {
                                       return new StockPage(context.company.repo(), context.company.company(),
                                                            context.company.catalog(), context.parent);
                                   }));
}

} // namespace mirovel::features::stock
