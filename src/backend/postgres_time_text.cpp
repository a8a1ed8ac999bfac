/*
 * Turns a PostgreSQL timestamptz text into a fixed 24-character UTC form. The text is read
 * strictly from left to right: date and time at fixed positions, then an optional fraction, then
 * the zone's offset; anything left over or out of range gives nullopt. With a zero offset the
 * fields are copied straight through, any other offset goes through seconds since 1970 and back to
 * a calendar date. Both ways write their digits into one template, whose separators stay
 * untouched.
 */
#include "backend/postgres_time_text.h"

#include <chrono>
#include <cstdint>

namespace mirovel::backend {

namespace {

/** Reads `count` digits at `at` into `value`; false when any is not a digit or the text ends. */
bool digits(std::string_view text, size_t at, size_t count, int &value)
{
    if (at + count > text.size())
        return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

void put(WireTime &out, size_t at, int value, size_t width)
{
    // Fills from the last digit backwards, so short values get leading zeros: 7 in width 3 becomes
    // 007.
    for (size_t i = width; i-- > 0; value /= 10)
        out[at + i] = char('0' + value % 10);
}

} // namespace

std::optional<WireTime> wireTimeFromPostgresText(std::string_view text)
{
    // "YYYY-MM-DD HH:MM:SS", then ".f" (1 to 6 digits) when the time has a fraction, then the zone's
    // offset "+HH", "+HH:MM" or "+HH:MM:SS" (zones of local mean time have seconds).
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The size test stands before the first direct index, so text[4] to text[16] exist when they
    // are read.
    if (!digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !digits(text, 5, 2, month) ||
        text[7] != '-' || !digits(text, 8, 2, day) || text[10] != ' ' || !digits(text, 11, 2, hour) ||
        text[13] != ':' || !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second))
        return std::nullopt;
    size_t at = 19;
    int millis = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        size_t fraction = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Digits past the third are counted but not used: .123999 gives 123.
            if (fraction < 3)
                millis = millis * 10 + (text[at] - '0');
            ++fraction;
            ++at;
        }
        if (fraction == 0 || fraction > 6)
            return std::nullopt;
        // A short fraction is scaled up to thousandths: .5 is read as 5 and becomes 500.
        for (; fraction < 3; ++fraction)
            millis *= 10;
    }
    if (at >= text.size() || (text[at] != '+' && text[at] != '-'))
        return std::nullopt;
    const int sign = text[at] == '+' ? 1 : -1;
    int offsetParts[3] = {0, 0, 0};
    if (!digits(text, at + 1, 2, offsetParts[0]))
        return std::nullopt;
    at += 3;
    for (int part = 1; part < 3 && at < text.size(); ++part) {
        if (text[at] != ':' || !digits(text, at + 1, 2, offsetParts[part]))
            return std::nullopt;
        at += 3;
    }
    if (at != text.size())
        return std::nullopt;

    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)),
                              std::chrono::day(unsigned(day))};
    if (!date.ok() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    WireTime wire{'0', '0', '0', '0', '-', '0', '0', '-', '0', '0', 'T', '0',
                  '0', ':', '0', '0', ':', '0', '0', '.', '0', '0', '0', 'Z'};
    put(wire, 20, millis, 3);
    const bool utcAlready = offsetParts[0] == 0 && offsetParts[1] == 0 && offsetParts[2] == 0;
    // Year 0000 passes date.ok(), so it takes the longer way, whose year check refuses it.
    if (utcAlready && year >= 1) {
        // A session in UTC, the usual case: the fields as they are.
        put(wire, 0, year, 4);
        put(wire, 5, month, 2);
        put(wire, 8, day, 2);
        put(wire, 11, hour, 2);
        put(wire, 14, minute, 2);
        put(wire, 17, second, 2);
        return wire;
    }
    const std::int64_t offset = std::int64_t(offsetParts[0]) * 3600 + offsetParts[1] * 60 + offsetParts[2];
    const std::int64_t utc = std::int64_t(sys_days(date).time_since_epoch().count()) * 86400 + hour * 3600 +
                             minute * 60 + second - sign * offset;
    std::int64_t days = utc / 86400;
    std::int64_t rest = utc % 86400;
    // Division truncates towards zero, so before 1970 the rest is negative: -1 gives day 0 and
    // rest -1, corrected to day -1 and 86399, which is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const year_month_day utcDate{sys_days(std::chrono::days(days))};
    const int utcYear = int(utcDate.year());
    // The offset can carry the year over: 9999-12-31 23:30:00-01 falls in year 10000, too wide for
    // four digits.
    if (utcYear < 1 || utcYear > 9999)
        return std::nullopt;
    put(wire, 0, utcYear, 4);
    put(wire, 5, int(unsigned(utcDate.month())), 2);
    put(wire, 8, int(unsigned(utcDate.day())), 2);
    put(wire, 11, int(rest / 3600), 2);
    put(wire, 14, int(rest / 60 % 60), 2);
    put(wire, 17, int(rest % 60), 2);
    return wire;
}

} // namespace mirovel::backend
