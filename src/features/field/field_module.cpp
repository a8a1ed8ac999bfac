#include "features/field/field_module.h"

#include "features/field/field_hub.h"
#include "features/shell/module_registry.h"
#include "features/shell/services.h"

namespace mirovel::features::field {

void registerModule(shell::ModuleRegistry &modules)
{
    modules.add(shell::moduleEntry(shell::Module::field, [](const shell::PageContext &context) -> QWidget * {
        return new FieldHub(context.request.tab, context.company.repo(), context.company.company(),
                            context.run.navigator, context.parent);
    }));
}

} // namespace mirovel::features::field
