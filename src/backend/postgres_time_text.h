#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace mirovel::backend {

/** A time as PostgreSQL writes a timestamptz in text under its ISO date style, in the session's zone
 *  ("2026-03-07 10:05:00.123999+01", "… 04:35:00+05:30"), as its wire form in UTC with milliseconds
 *  ("2026-03-07T09:05:00.123Z"). Finer digits are cut, not rounded, as everywhere a time is written.
 *  Nothing for any other text (another date style, a year past 9999 or before Christ, infinity).
 *  A page of quotes has eight times a row: made in place, without taking memory. */
using WireTime = std::array<char, 24>;
std::optional<WireTime> wireTimeFromPostgresText(std::string_view text);

} // namespace mirovel::backend
