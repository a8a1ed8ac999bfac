/*
 * Finds a label and sort for a quote's position that no other one holds. On a clash placeAmong
 * falls back to the stored place or else to one from placeAfter. That one builds on labelNumber,
 * which reads unusable labels as 0, so they never raise the maximum.
 */
#include "engine/position_places.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

namespace mirovel::engine {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::int64_t labelNumber(const Json &position)
{
    if (!position.is_string())
        return 0;
    std::string_view text = position.get_ref<const std::string &>();
    if (text.empty() || text.front() != 'P')
        return 0;
    text.remove_prefix(1);
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    // A plus sign is taken as a minus one is, and only before a digit.
    if (text.size() > 1 && text.front() == '+' && isDigit(text[1]))
        text.remove_prefix(1);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars reads a minus itself and stops at the first character that is no digit, so the
    // end check turns "P3a" into 0, while "P 12 " gives 12.
    return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

std::int64_t sortOf(const Json &row)
{
    const Json sort = row.value("sort", Json());
    return sort.is_number_integer() ? sort.get<std::int64_t>() : 0;
}

Place placeAfter(const std::vector<Place> &places, std::int64_t lastSort)
{
    // Starting from the count covers labels without a number: P1, P7 and "Door" give P8, two
    // unnumbered ones give P3.
    auto lastNumber = std::int64_t(places.size());
    for (const Place &place : places) {
        lastNumber = std::max(lastNumber, labelNumber(place.position));
        lastSort = std::max(lastSort, place.sort);
    }
    return {Json("P" + std::to_string(lastNumber + 1)), lastSort + 1};
}

void placeAmong(const std::vector<Place> &others, const std::optional<Place> &stored, Json &row)
{
    auto taken = [&](const Json &position, std::int64_t sort) {
        return std::any_of(others.begin(), others.end(), [&](const Place &other) {
            return other.position == position || other.sort == sort;
        });
    };
    // A missing sort reads as 0 and so clashes with a neighbour at 0.
    if (!taken(row.value("position", Json()), sortOf(row)))
        return;
    // Label and sort are replaced as a pair, even when only one of them clashed.
    if (stored && !taken(stored->position, stored->sort)) {
        row["position"] = stored->position;
        row["sort"] = stored->sort;
        return;
    }
    const Place after = placeAfter(others);
    row["position"] = after.position;
    row["sort"] = after.sort;
}

} // namespace mirovel::engine
