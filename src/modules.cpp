#include "modules.h"

#include "features/customers/customers_module.h"
#include "features/dashboard/dashboard_module.h"
#include "features/field/field_module.h"
#include "features/finance/finance_module.h"
#include "features/production/production_module.h"
#include "features/quotes/quotes_module.h"
#include "features/shell/frame_screens.h"
#include "features/shell/module_registry.h"
#include "features/shell/services.h"
#include "features/stock/stock_module.h"
#include "features/team/team_module.h"
#include "l10n/strings_scope.h"

namespace mirovel {

using features::shell::Module;

void registerModules(features::shell::ModuleRegistry &modules)
{
    features::dashboard::registerModule(modules);
    features::quotes::registerModule(modules);
    features::customers::registerModule(modules);
    features::production::registerModule(modules);
    features::stock::registerModule(modules);
    features::field::registerModule(modules);
    features::finance::registerModule(modules);
    // The catalogue's own page registers here once the catalogue module has one.
    modules.add(
        features::shell::moduleEntry(Module::catalog, [](const features::shell::PageContext &context) {
            return new features::shell::ComingLaterPage(
                QStringLiteral("catalogPage"), [] { return l10n::StringsScope::instance().s().mCatalog(); },
                context.parent);
        }));
    features::team::registerModule(modules);
}

} // namespace mirovel
