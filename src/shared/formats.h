#pragma once

#include <QString>
#include <string>

namespace mirovel::shared {

// The screens' number texts: the forms of l10n/formats.h in the screen's current language.

/** Money on screen: "." between thousands, "," before the decimals, " €" behind, and the minus
 *  sign U+2212 before an amount that is below zero once rounded. Rounded to `decimals` digits
 *  from the exact stored value, ties away from zero; pass 0 for whole-euro figures. Not-a-number
 *  and infinities give "—". */
QString euro(double value, int decimals = 2);

/** A quantity (pieces, metres, square metres): a whole number as plain digits ("1200", "-2"),
 *  anything else with two decimals after a comma ("1,50"). */
QString qtyText(double x);

/** A percentage without the percent sign: a whole number as plain digits, any other value with
 *  one decimal after a comma ("19", "8,1", "-0,3"). */
QString pct(double x);

/** A number with exactly `decimals` digits after a comma and no grouping ("0,80"), with a
 *  hyphen before a negative one. */
QString fixedText(double x, int decimals);

/** An article's unit as the screens show it, in the screen's language (l10n::unitName): "m2"
 *  written "m²", "pcs" as the language counts pieces, other units as they are stored. */
QString unitText(const std::string &unit);

} // namespace mirovel::shared
