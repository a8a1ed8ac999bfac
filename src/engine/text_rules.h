#pragma once

#include <cstddef>
#include <string_view>

namespace mirovel::engine {

// Rules for texts that the service and the app both apply, so that a field refuses at entry what the
// service would refuse on saving.

/** The longest texts the service stores, in characters (Unicode code points). */
namespace textBounds {
inline constexpr std::size_t name = 254;        // names, codes and e-mail addresses
inline constexpr std::size_t freeText = 20'000; // notes, descriptions and every other text
inline constexpr std::size_t heading = 200;     // the subject, title or button of an operator message
inline constexpr std::size_t link = 2'000;      // a web address a message links to
} // namespace textBounds

/** The first `bound` characters (Unicode code points) of the UTF-8 `text`, all of it when it holds no
 *  more: a text copied into a column of a narrower bound is cut there, never inside a character. */
std::string_view firstCharacters(std::string_view text, std::size_t bound);

/** Whether `address`, already trimmed (UTF-8; its case does not matter), is an e-mail address the
 *  service stores and mails: 1 to 254 characters, all of them printable ASCII (a domain in its IDNA form is
 * ASCII), one "@" between a non-empty local part and a domain holding a dot with something on either side of
 *  it, and no blank, comma, double quote or angle bracket anywhere, since those end or split an
 *  address in a mail header and the SMTP dialogue. */
bool isMailAddress(std::string_view address);

/** Whether `link` (UTF-8) is a web address a message may link to: "http://" or "https://" in any
 *  case, then at least one character, and no blank or control character anywhere. */
bool isWebLink(std::string_view link);

} // namespace mirovel::engine
