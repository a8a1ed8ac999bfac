/*
 * Registers the dashboard with the shell as one entry: its id, title and icon, and a function that
 * builds the page on request.
 */
#include "features/dashboard/dashboard_module.h"

#include "features/dashboard/dashboard_page.h"
#include "features/shell/module_registry.h"
#include "features/shell/services.h"
#include "l10n/strings.h"

namespace mirovel::features::dashboard {

void registerModule(shell::ModuleRegistry &modules)
{
    modules.add(shell::moduleEntry(shell::Module::dashboard,
                                   shell::ModuleFace{.id = QStringLiteral("dashboard"),
                                                     .title = [](const l10n::S &s) { return s.mDashboard(); },
                                                     .icon = QStringLiteral("dashboard")},
                                   [](const shell::PageContext &context) -> QWidget * {
                                       // The page keeps references to the repo and the navigator,
                                       // so both must outlive it, while the company is copied. The
                                       // parent from the context owns the new page.
                                       return new DashboardPage(context.company.repo(),
                                                                context.company.company(),
                                                                context.run.navigator, context.parent);
                                   }));
}

} // namespace mirovel::features::dashboard
