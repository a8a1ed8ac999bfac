#pragma once

#include "engine/json.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace mirovel::engine {

/** A position's label ("P3") and place (its sort) within its quote. */
struct Place
{
    Json position;
    std::int64_t sort = 0;
};

/** The number of a "P<n>" label: after the P, whole decimal digits with an optional sign, blanks
 *  around them allowed; 0 for any other value (text or not) and for a number past 64 bits. */
std::int64_t labelNumber(const Json &position);

/** The place a row carries (0 when it has none). */
std::int64_t sortOf(const Json &row);

/** The label and place after the last of `places`: the label "P<n>" past both their count and the
 *  highest number among their labels, the place past the highest of theirs and of `lastSort` (a
 *  place to come after even where no row holds it). Labels may have gaps where positions were
 *  deleted elsewhere; the new one never lands on one in use. */
Place placeAfter(const std::vector<Place> &places, std::int64_t lastSort = -1);

/** Labels and places never repeat within a quote: a position whose label or place is taken by one of
 *  `others` (the quote's other positions) keeps its `stored` ones, or, when new, goes after the last.
 *  An app that numbered from an older copy of the quote thereby still adds at the end. */
void placeAmong(const std::vector<Place> &others, const std::optional<Place> &stored, Json &row);

} // namespace mirovel::engine
