#pragma once

#include <cmath>

namespace mirovel::engine {

// Every rounding of the system rounds halves away from zero (std::round),
// never to even: millimetres of part sizes and cents of money alike.

/** Whole millimetres. */
inline double roundMm(double millimetres)
{
    return std::round(millimetres);
}

/** Cents: multiply by 100, round half away from zero, divide by 100. Applied at
 *  each step of a total, in the order the totals are defined, so that the
 *  service and the app's local recalculation give the same cents. */
inline double round2(double euros)
{
    return std::round(euros * 100.0) / 100.0;
}

/** Ten-thousandths: prices per square metre, and model costs in dollars, where a single reading
 *  costs a fraction of a cent. */
inline double round4(double value)
{
    return std::round(value * 10000.0) / 10000.0;
}

} // namespace mirovel::engine
