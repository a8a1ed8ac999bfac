#include "features/quotes/quotes_module.h"

#include "features/quotes/quotes_page.h"
#include "features/shell/module_registry.h"
#include "features/shell/services.h"

namespace mirovel::features::quotes {

void registerModule(shell::ModuleRegistry &modules)
{
    modules.add(shell::moduleEntry(shell::Module::quotes, [](const shell::PageContext &context) -> QWidget * {
        return new QuotesPage(context.company.repo(), context.run.navigator, context.parent);
    }));
}

} // namespace mirovel::features::quotes
