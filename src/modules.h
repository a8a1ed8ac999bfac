#pragma once

namespace mirovel::features::shell {
class ModuleRegistry;
}

namespace mirovel {

/** Registers every module of the app with the shell, one explicit call per module. */
void registerModules(features::shell::ModuleRegistry &modules);

} // namespace mirovel
