#include "features/catalog/catalog_module.h"

#include "features/catalog/catalog_page.h"
#include "features/shell/module_registry.h"
#include "features/shell/services.h"
#include "l10n/strings.h"

namespace mirovel::features::catalog {

void registerModule(shell::ModuleRegistry &modules)
{
    modules.add(shell::moduleEntry(shell::Module::catalog,
                                   shell::ModuleFace{.id = QStringLiteral("catalog"),
                                                     .title = [](const l10n::S &s) { return s.mCatalog(); },
                                                     .icon = QStringLiteral("sliders")},
                                   [](const shell::PageContext &context) -> QWidget * {
                                       // The root's reload installs the company's catalogue (or the
                                       // demonstration one) in the company's services; the page follows it.
                                       return new CatalogPage(context.request.tab, context.company,
                                                              context.run.companyChanged, context.parent);
                                   }));
}

} // namespace mirovel::features::catalog
