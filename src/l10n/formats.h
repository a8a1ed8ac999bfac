#pragma once

#include "l10n/lang.h"

#include <QString>
#include <string>

class QDate;
class QDateTime;

namespace mirovel::l10n {

/** The sign a number text writes before a value below zero. */
enum class Minus {
    /** U+2212, the true minus of the screens' money texts. */
    trueMinus,
    /** "-", the hyphen-minus of printed documents and of the screens' quantities and percentages. */
    hyphen,
};

// Number and date texts for screens and documents alike. Every language writes them the same way
// ("." between thousands, "," before the decimals, dates as day.month.year); each takes the language
// of its reader all the same, so that no text below the screens depends on the screen's language.
// Figures are rounded from the exact stored double to the nearest, ties away from zero, and the
// minus is written only when the rounded figure is not zero: −0.004 with two decimals is "0,00".
// Not-a-number and infinities give "—".

/** The magnitude of a finite `value` as a fixed-point decimal with exactly `decimals` digits
 *  after a ".", no grouping ("1234.50"). It is the decimal nearest to the exact binary value,
 *  the one further from zero on an exact tie: 0.125 gives "0.13", while 2.675, stored just
 *  below its tie, gives "2.67". A negative `decimals` counts as 0. */
std::string fixedMagnitude(double value, int decimals);

/** Money: "1.234,50 €", with `decimals` digits after the comma (0 for whole euros: "1.235 €"). */
QString moneyText(double amount, Lang lang, Minus minus, int decimals = 2);
/** Money as quote documents, order sheets and invoices print it: two decimals and a hyphen,
 *  "-1.234,50 €"; −0.004 prints "0,00 €". */
QString pdfMoney(double amount, Lang lang);

/** A number with exactly `decimals` digits after a comma and no grouping: "1,20", "0,8". */
QString decimalText(double x, int decimals, Lang lang, Minus minus);
/** A quantity (pieces, metres, square metres): a whole number as plain digits ("1200"), any other
 *  value with two decimals ("1,50"). */
QString quantityText(double x, Lang lang, Minus minus);
/** A percentage without its sign: a whole number as plain digits ("19"), any other value with
 *  one decimal ("8,1"). */
QString percentText(double x, Lang lang, Minus minus);

/** A calendar day as people read it: two-digit day and month and the plain year, joined by ".":
 *  "05.03.2025". An invalid date gives an empty text. */
QString dateText(const QDate &date, Lang lang);
/** The day of `dateTime` in its own time zone; the time of day is dropped. */
QString dateText(const QDateTime &dateTime, Lang lang);
/** The day `moment` falls on in this machine's time zone, as `dateText` writes it. */
QString localDateText(const QDateTime &moment, Lang lang);
/** A date as the service expects it in filters and date columns: year, two-digit month and
 *  day, e.g. "2026-03-07"; the year gets no leading zeros ("999-01-02"). */
QString dateParam(const QDate &date);
/** The date part of `dateTime` in its own time zone. */
QString dateParam(const QDateTime &dateTime);

} // namespace mirovel::l10n
