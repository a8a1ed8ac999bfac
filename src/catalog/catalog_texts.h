#pragma once

#include <QString>

namespace mirovel::engine {
enum class ShutterDrive;
enum class ShutterMount;
} // namespace mirovel::engine

namespace mirovel::l10n {
class S;
}

namespace mirovel::catalog {

/** The words of the catalogue module and of the lines it prices, in the table's language. */

/** A roller shutter's drive, e.g. "Motor with remote control". */
QString shutterDriveName(const l10n::S &s, engine::ShutterDrive drive);
/** How a shutter's box is mounted, e.g. "On the window (top box)". */
QString shutterMountName(const l10n::S &s, engine::ShutterMount mount);
/** The side word of an extension line: "bottom" → "below", "top" → "above", "left" → "left",
 *  anything else → "right". */
QString extensionSide(const l10n::S &s, const QString &side);

namespace texts {
/** A shutter line without a shutter article. */
QString rollerShutter(const l10n::S &s);
/** The same word in every language. */
QString raffStore(const l10n::S &s);
/** The side of a shutter's drive: "left" for "left", else "right". */
QString driveSide(const l10n::S &s, const QString &side);
/** An extension line without an extension-profile article. */
QString extensionProfile(const l10n::S &s, long long widthMm);
} // namespace texts

} // namespace mirovel::catalog
