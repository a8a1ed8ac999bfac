#pragma once

#include "engine/design.h"
#include "engine/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace mirovel::data {

/** Thrown when a row from the service or the cache does not have the form the app
 *  reads: a required key missing, or any key of the wrong type. */
class RowError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Shared reading rules of every row type: required texts and integers must be there
// with their type; money and other reals read 0 when missing; an optional key that is
// present with another type is an error, never silently dropped.

QString requiredText(const Json &row, std::string_view key);
qint64 requiredInt(const Json &row, std::string_view key);
/** Missing or null: `fallback`. */
QString textOr(const Json &row, std::string_view key, const QString &fallback);
qint64 intOr(const Json &row, std::string_view key, qint64 fallback);
/** requiredInt and intOr for columns held in an int; a value beyond int is an error. */
int requiredInt32(const Json &row, std::string_view key);
int int32Or(const Json &row, std::string_view key, int fallback);
std::optional<QString> optionalText(const Json &row, std::string_view key);
/** A number as a real; none (missing or null) is 0; an integer becomes a real. */
double toReal(const Json &value);
/** toReal of row[key], or `fallback` when missing or null. */
double realOr(const Json &row, std::string_view key, double fallback = 0);
/** True only when the stored value is the boolean true. */
bool isTrue(const Json &row, std::string_view key);

/** An ISO 8601 time (with "Z" or an offset), read as the service reads it, in local time; none for
 *  other text. */
std::optional<QDateTime> parsedLocalTime(const QString &text);
/** The day a text's first ten characters give as year-month-day ("2026-03-07", or a time stamp that
 *  begins with one); none for other text. */
std::optional<QDate> parsedDay(const QString &text);

/** parsedLocalTime(), throwing on other text. */
QDateTime localTime(const QString &text);
QDateTime requiredTime(const Json &row, std::string_view key);
std::optional<QDateTime> optionalTime(const Json &row, std::string_view key);
/** A year-month-day text (the first ten characters) as that local day. */
std::optional<QDate> optionalDate(const Json &row, std::string_view key);

/** A text column as it is shown or passed on, never checked: empty when the row is no object, the
 *  key missing or null, or the value anything but a text (a number too). */
QString textOrEmpty(const Json &row, std::string_view key);

/** The row's "id" text, or an empty text when it has none. */
QString rowId(const Json &row);

/** The design tree of a position row's `design` object. */
engine::Design requiredDesign(const Json &row);

/** The current time in UTC as ISO 8601 with milliseconds and "Z", the form of every
 *  timestamp the app writes. */
QString utcNow();

inline std::string str(const QString &text)
{
    return text.toStdString();
}
inline QString qstr(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace mirovel::data
