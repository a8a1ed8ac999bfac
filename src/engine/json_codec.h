#pragma once

#include "engine/json.h"

#include <functional>
#include <string>
#include <string_view>

namespace mirovel::engine {

/** JSON text to a value and back, for bodies that carry long plain strings (a PDF or a photo in
 *  base64). The results are exactly those of nlohmann's own calls, which go byte by byte through
 *  every string; here a string of plain printable ASCII is copied whole, and everything else
 *  (numbers, escapes, other bytes, malformed text) is left to nlohmann. */

/** As `Json::parse(text.begin(), text.end(), nullptr, false)`: text that is not JSON gives a
 *  discarded value. */
Json parseJson(std::string_view text);

/** As `value.dump()` (compact, UTF-8 kept as it is); throws as it does on a string that is not UTF-8. */
std::string dumpJson(const Json &value);

/** The text of dumpJson in pieces, handed to `write` in order: a caller that keeps the text in a
 *  buffer of its own (a request body) adds up the sizes first and writes it without a copy. */
void writeJson(const Json &value, const std::function<void(std::string_view)> &write);

} // namespace mirovel::engine
