#pragma once

namespace mirovel::features::shell {
class ModuleRegistry;
}

namespace mirovel::features::catalog {

/** Registers the module with the shell; called once from the composition root. */
void registerModule(shell::ModuleRegistry &modules);

} // namespace mirovel::features::catalog
