#pragma once

#include <QString>
#include <string>

namespace mirovel::l10n {

/** The magnitude of a finite `value` as a fixed-point decimal with exactly `decimals` digits
 *  after a ".", no grouping ("1234.50"). It is the decimal nearest to the exact binary value,
 *  the one further from zero on an exact tie: 0.125 gives "0.13", while 2.675, stored just
 *  below its tie, gives "2.67". A negative `decimals` counts as 0. */
std::string fixedMagnitude(double value, int decimals);

/** A whole `x` as plain digits, any other value with `decimals` digits after a ",", rounded as
 *  fixedMagnitude does; negatives carry a hyphen-minus. Not-a-number and infinities give "—". */
QString wholeOrDecimals(double x, int decimals);

} // namespace mirovel::l10n
