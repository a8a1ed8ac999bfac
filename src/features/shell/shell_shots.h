#pragma once

namespace mirovel::features::shell {
class ShotsRegistry;

/** Registers the shell's pictures for the shots command. */
void registerShots(ShotsRegistry &shots);

} // namespace mirovel::features::shell
