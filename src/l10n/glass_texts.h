#pragma once

#include <QString>

namespace mirovel::l10n {

// Sizes, areas and prices of glass panes as the glass screens, the quote document, the portal and
// the invoices all write them. The texts are the same in every language: a decimal comma, no
// thousands separator, no unit unless the function names one.

/** `x` with exactly `digits` decimals, rounded half away from zero, from which trailing zeros are
 *  dropped while more than `keep` decimals remain (and the point, when none remain); the point is
 *  written as a comma and no thousands separator is added: (1234.5, 2, 2) gives "1234,50",
 *  (123.0, 1, 0) gives "123". A value below zero after rounding gets "-"; not-a-number and
 *  infinities give "—". */
QString trimmedDecimal(double x, int digits, int keep);

/** An area in square metres with up to four decimals and at least two: 1.5 gives "1,50",
 *  0.123456 gives "0,1235". */
QString glassM2(double m2);

/** A length in millimetres as centimetres with at most one decimal: 1230 gives "123", 1234 gives
 *  "123,4". */
QString glassCm(double mm);

/** A pane's size from its width and height in millimetres: "123,4 × 56,7 cm". */
QString glassSize(double widthMm, double heightMm);

/** A price per square metre with two decimals and no unit: 45.5 gives "45,50". */
QString glassPriceM2(double pricePerM2);

/** The glass area of `pieces` panes of `widthMm` × `heightMm` in square metres, not rounded:
 *  1000 × 500 mm, 3 pieces gives 1.5. Extension profiles are never part of a pane. */
double glassAreaOf(double widthMm, double heightMm, int pieces);

} // namespace mirovel::l10n
