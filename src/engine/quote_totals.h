#pragma once

#include "engine/json.h"

#include <stdexcept>

namespace mirovel::engine {

/** Thrown when a quote or position row cannot be recalculated: a position
 *  without `qty`, or a value of the wrong kind where a number or a list is read. */
class QuoteTotalsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** Recalculates a quote's money from its rows, the one rule shared by the
 *  service's `recalc_quote` and the app's local recalculation so both give the
 *  same cents.
 *
 *  Returns a copy of `quote` with `subtotal`, `discount`, `vat` and `total`
 *  set (every other key kept). Each row of `items` gets `line_total`, and each
 *  glass-only row also `unit_price`. The rows are summed in the order given.
 *  On failure it throws QuoteTotalsError and leaves `items` untouched, so the
 *  caller can refuse the write before anything is stored. */
Json recalcQuoteTotals(const Json &quote, Json &items);

/** True when a position's design marks it as glass priced per square metre. */
bool isGlassOnly(const Json &item);

} // namespace mirovel::engine
