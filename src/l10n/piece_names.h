#pragma once

#include "l10n/strings.h"

#include <QString>

namespace mirovel::engine {
enum class PieceRole;
}

namespace mirovel::l10n {

// Names of the profile pieces a window is cut from, as documents and screens print them. The
// engine labels each piece with fixed Albanian words ("Rama · lart", "A1 · Krah · majtas"); a
// reader of another language reads them in theirs.

/** The printed name of a profile role, e.g. "Frame", "Mullion". */
QString pieceRoleName(engine::PieceRole role, const S &s);

/** A cut's label in the language of `s`: each of the engine's words in it (the roles, the four
 *  sides) put in that language, the position and leaf names between them kept
 *  ("P1/2 · A1 · Krah · majtas" → "P1/2 · A1 · Sash · left"). Albanian labels stay as they are. */
QString cutLabel(const QString &label, const S &s);

} // namespace mirovel::l10n
