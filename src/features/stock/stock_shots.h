#pragma once

namespace mirovel::features::shell {
class ShotsRegistry;
}

namespace mirovel::features::stock {

/** Registers the module's pictures for the shots command. */
void registerShots(shell::ShotsRegistry &shots);

} // namespace mirovel::features::stock
