#pragma once

#include <QString>
#include <optional>

namespace mirovel::backend {

/** An e-mail address as stored: trimmed and lower-cased, at most 254
 *  characters, one "@" with a dotted domain and no blanks; nothing when it is
 *  not such an address. */
std::optional<QString> normalizedEmail(const QString &input);

} // namespace mirovel::backend
