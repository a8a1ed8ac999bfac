#pragma once

#include <QString>
#include <algorithm>
#include <cmath>

namespace mirovel::backend {

// Stored numbers as the service's sums count them. Writes keep every quantity and amount within its
// bound (schema.h, bounds), but a store may hold rows written before a bound was checked; such a row
// counts at the bound, so that a sum over it stays finite and the figures of its company still answer.

/** A stored number within ±bound: one past it counts at the bound, as does a value that is no number. */
inline double boundedValue(double value, double bound)
{
    if (std::isnan(value))
        return bound;
    return std::clamp(value, -bound, bound);
}

/** The same rule as an SQL expression of `expression`, for sums the store adds up; null stays null. The
 *  same text on both stores: PostgreSQL orders NaN above every number, so it counts at +bound as in
 *  boundedValue(), and SQLite stores NaN as null. */
inline QString boundedSql(const QString &expression, double bound)
{
    const QString limit = QString::number(bound, 'f', 1);
    return QStringLiteral("(CASE WHEN %1 > %2 THEN %2 WHEN %1 < -%2 THEN -%2 ELSE %1 END)")
        .arg(expression, limit);
}

} // namespace mirovel::backend
