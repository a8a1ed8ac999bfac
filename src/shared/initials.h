#pragma once

#include <QString>

namespace mirovel::shared {

/** The initials of a name for an avatar: the text split at runs of white space, empty pieces
 *  dropped, the first character of the first two pieces, upper-cased ("ana  maria lopez" → "AM");
 *  empty when the text has no piece. */
QString initials(const QString &name);

} // namespace mirovel::shared
