#include "features/team/team_module.h"

#include "features/shell/module_registry.h"
#include "features/shell/services.h"
#include "features/team/team_page.h"

namespace mirovel::features::team {

void registerModule(shell::ModuleRegistry &modules)
{
    modules.add(shell::moduleEntry(shell::Module::team, [](const shell::PageContext &context) -> QWidget * {
        return new TeamPage(context.company.repo(), context.company.company(), context.parent);
    }));
}

} // namespace mirovel::features::team
