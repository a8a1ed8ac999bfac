#pragma once

#include <QString>
#include <optional>

namespace mirovel::backend {

/** An e-mail address as stored: trimmed and lower-cased, and then an address by
 *  engine::isMailAddress (ASCII, at most 254 characters, one "@" with a dotted domain,
 *  no blanks, control characters, commas, double quotes or angle brackets); nothing when
 *  it is not such an address. Every address the service stores or mails goes through here. */
std::optional<QString> normalizedEmail(const QString &input);

/** True when every character of the text is ASCII (a domain of other letters counts in its IDNA
 *  form only): an address with any other character is no address the service takes. */
bool isAscii(const QString &text);

} // namespace mirovel::backend
