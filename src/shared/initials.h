#pragma once

#include <QString>

namespace mirovel::shared {

/** Where initials split a text: at white space only (names), or also at the marks of addresses and
 *  slugs ("@", ".", "_", "-"), so that "north-west-office" or "ana.k@x.com" give two letters. */
enum class InitialsSplit { blanks, blanksAndMarks };

/** The initials of a name for an avatar: the text split at runs of white space (and, with
 *  blanksAndMarks, of "@", ".", "_" and "-"), empty pieces dropped, the first character of the first
 *  two pieces, upper-cased ("ana  maria lopez" → "AM"); empty when the text has no piece. */
QString initials(const QString &name, InitialsSplit split = InitialsSplit::blanks);

} // namespace mirovel::shared
