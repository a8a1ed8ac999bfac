#include "features/catalog/catalog_module.h"

#include "catalog/catalog.h"
#include "features/catalog/catalog_page.h"
#include "features/shell/module_registry.h"
#include "features/shell/services.h"

namespace mirovel::features::catalog {

void registerModule(shell::ModuleRegistry &modules)
{
    modules.add(
        shell::moduleEntry(shell::Module::catalog, [](const shell::PageContext &context) -> QWidget * {
            // The root's reload installs the company's catalogue (or the demonstration one) as the
            // current one; the page shows whatever is current after each of its saves.
            return new CatalogPage(context.request.tab, context.company.repo(), context.company.company(),
                                   mirovel::catalog::Catalog::current(), context.run.companyChanged,
                                   context.parent);
        }));
}

} // namespace mirovel::features::catalog
