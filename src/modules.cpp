/*
 * Passes one registry through the registration functions of nine feature modules, so that the
 * shell learns of each by a direct call from one place.
 */
#include "modules.h"

#include "features/catalog/catalog_module.h"
#include "features/customers/customers_module.h"
#include "features/dashboard/dashboard_module.h"
#include "features/field/field_module.h"
#include "features/finance/finance_module.h"
#include "features/production/production_module.h"
#include "features/quotes/quotes_module.h"
#include "features/shell/module_registry.h"
#include "features/shell/services.h"
#include "features/stock/stock_module.h"
#include "features/team/team_module.h"

namespace mirovel {

void registerModules(features::shell::ModuleRegistry &modules)
{
    // The registry meets the modules in this order, dashboard first and team last; moving a line
    // changes the order in which they arrive.
    features::dashboard::registerModule(modules);
    features::quotes::registerModule(modules);
    features::customers::registerModule(modules);
    features::production::registerModule(modules);
    features::stock::registerModule(modules);
    features::field::registerModule(modules);
    features::finance::registerModule(modules);
    features::catalog::registerModule(modules);
    features::team::registerModule(modules);
}

} // namespace mirovel
