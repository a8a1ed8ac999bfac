/*
 * Keeps labels and sort values apart within a quote: a row keeps its own pair when both are free,
 * falls back to its stored pair, and otherwise goes after the others.
 */
#include "backend/quote_places.h"

#include "backend/json_text.h"

#include <algorithm>

namespace mirovel::backend {

namespace {

/** The number of a "P<n>" label; 0 for any other text. */
qint64 labelNumber(const Json &position)
{
    const QString label = textOf(position);
    if (!label.startsWith(QLatin1Char('P')))
        return 0;
    bool ok = false;
    const qint64 number = label.mid(1).toLongLong(&ok);
    return ok ? number : 0;
}

} // namespace

qint64 sortOf(const Json &row)
{
    const Json sort = row.value("sort", Json());
    return sort.is_number_integer() ? sort.get<qint64>() : 0;
}

void placeAmong(const std::vector<Place> &others, const std::optional<Place> &stored, Json &row)
{
    auto taken = [&](const Json &position, qint64 sort) {
        return std::any_of(others.begin(), others.end(), [&](const Place &other) {
            return other.position == position || other.sort == sort;
        });
    };
    if (!taken(row.value("position", Json()), sortOf(row)))
        return;
    if (stored && !taken(stored->position, stored->sort)) {
        row["position"] = stored->position;
        row["sort"] = stored->sort;
        return;
    }
    // Starting from the count covers labels that are not "P<n>", which labelNumber reads as 0:
    // others "Door" and "P1" give 2, so the new label is "P3". Others "P1" and "P7" give "P8". The
    // -1 makes the first sort 0.
    qint64 lastNumber = qint64(others.size());
    qint64 lastSort = -1;
    for (const Place &other : others) {
        lastNumber = std::max(lastNumber, labelNumber(other.position));
        lastSort = std::max(lastSort, other.sort);
    }
    row["position"] = "P" + std::to_string(lastNumber + 1);
    row["sort"] = lastSort + 1;
}

} // namespace mirovel::backend
