#pragma once

#include <QString>

class QDate;
class QDateTime;

namespace mirovel::shared {

/** Money on screen: "." between thousands, "," before the decimals, " €" behind, and the minus
 *  sign U+2212 when the amount is below zero — also when it rounds to zero ("−0,00 €").
 *  Rounded to `decimals` digits from the exact stored value, ties away from zero; pass 0 for
 *  whole-euro figures. Not-a-number and infinities give "—". */
QString euro(double value, int decimals = 2);

/** A quantity (pieces, metres, square metres): a whole number as plain digits ("1200", "-2"),
 *  anything else with two decimals after a comma ("1,50"). */
QString qtyText(double x);

/** A date as the service expects it in filters and date columns: year, two-digit month and
 *  day, e.g. "2026-03-07"; the year gets no leading zeros ("999-01-02"). */
QString dateParam(const QDate &date);
/** The date part of `dateTime` in its own time zone; the time of day is dropped. */
QString dateParam(const QDateTime &dateTime);

} // namespace mirovel::shared
