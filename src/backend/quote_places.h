#pragma once

#include "engine/json.h"

#include <QtGlobal>
#include <optional>
#include <vector>

namespace mirovel::backend {

/** A position's label ("P3") and place (its sort) within its quote. */
struct Place
{
    Json position;
    qint64 sort = 0;
};

/** The place a row carries (0 when it has none). */
qint64 sortOf(const Json &row);

/** Labels and places never repeat within a quote: a position whose label or place is taken by one of
 *  `others` (the quote's other positions) keeps its `stored` ones, or, when new, goes after the last.
 *  An app that numbered from an older copy of the quote thereby still adds at the end. */
void placeAmong(const std::vector<Place> &others, const std::optional<Place> &stored, Json &row);

} // namespace mirovel::backend
