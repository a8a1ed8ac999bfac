#pragma once

#include <QString>

namespace mirovel::l10n {
class S;
}

/** Words of the configurator that no other screen uses. */
namespace mirovel::features::configurator::texts {

/** The marker of a unit price typed by hand. */
QString manualPrice(const l10n::S &s);
/** The word before the catalogue's own price in that marker. */
QString catalogue(const l10n::S &s);
/** What to do about a design that cannot be added as it is. */
QString blockedHint(const l10n::S &s);

/** The 3D view's button that swings the sashes open, and back shut. */
QString openSashes(const l10n::S &s);
QString closeSashes(const l10n::S &s);
/** The caption under the 3D view. */
QString dragToRotate(const l10n::S &s);

} // namespace mirovel::features::configurator::texts
