#pragma once

namespace mirovel::features::shell {
class ShotsRegistry;
}

namespace mirovel::features::configurator {

/** Registers the configurator's pictures for the shots command: its views, each shown alone. */
void registerShots(shell::ShotsRegistry &shots);

} // namespace mirovel::features::configurator
