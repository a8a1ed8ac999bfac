#pragma once

#include <QString>
#include <optional>

namespace mirovel::backend {

/** An e-mail address as stored: trimmed and lower-cased, at most 254
 *  characters, one "@" with a dotted domain, no blanks, control characters (NUL
 *  included), commas, double quotes or angle brackets; nothing when it is not
 *  such an address. Every address the service stores or mails goes through here. */
std::optional<QString> normalizedEmail(const QString &input);

} // namespace mirovel::backend
