#pragma once

#include <QString>

namespace mirovel::l10n {

class S;

/** The sign-in held back after too many wrong passwords from this place, saying the way out: a new
 *  password by a mailed code, or a wait. */
QString signInLocked(const S &s);

} // namespace mirovel::l10n
