/*
 * Turns JSON rows into typed Qt and C++ values and throws RowError when a row does not have the
 * form the caller needs. Except for textOrEmpty(), the readers that take a key go through find(),
 * which makes a missing key and a null the same case; the required readers then throw and the
 * others give a fallback. Integers pass the range checks of integerOf() and narrowed(), and times
 * are read as text first and parsed after that. The functions keep no state, so they can be called
 * in any order.
 */
#include "data/row_reading.h"

#include "backend/json_text.h"
#include "backend/store.h"

#include <cmath>
#include <limits>

namespace mirovel::data {

namespace {

// The pointer leads into `row` itself, so it holds only while the row lives and is not changed.
const Json *find(const Json &row, std::string_view key)
{
    if (!row.is_object())
        throw RowError("row is not an object");
    const auto it = row.find(std::string(key));
    if (it == row.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] void wrongType(std::string_view key, const char *expected)
{
    throw RowError("\"" + std::string(key) + "\" is not " + expected);
}

[[noreturn]] void missing(std::string_view key)
{
    throw RowError("\"" + std::string(key) + "\" is missing");
}

qint64 integerOf(const Json &value, std::string_view key)
{
    // Beyond the 64-bit range a value is refused, never wrapped (an unsigned one) or cast (a real):
    // the cast of such a real is undefined.
    if (value.is_number_unsigned()) {
        // 9223372036854775807 still passes, 9223372036854775808 throws.
        if (value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            wrongType(key, "a 64-bit integer");
        return qint64(value.get<quint64>());
    }
    // Unsigned values have returned above, so what arrives here is signed and needs no range
    // check.
    if (value.is_number_integer())
        return value.get<qint64>();
    // The wire form of an integer column may be a real without a fraction (12.0).
    if (value.is_number_float()) {
        const double real = value.get<double>();
        // -2^63 is a double exactly; 2^63 is the first one past the range.
        constexpr double limit = 9223372036854775808.0;
        // 12.0 gives 12, while 12.5 goes on to the error below. NaN fails the first comparison
        // because it equals nothing; an infinity passes that one but fails the range.
        if (std::trunc(real) == real && real >= -limit && real < limit)
            return qint64(real);
    }
    wrongType(key, "an integer");
}

/** An integer column held in an int by the row types; larger values are refused, not wrapped. */
int narrowed(qint64 value, std::string_view key)
{
    // 2147483647 passes, 2147483648 throws.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        wrongType(key, "a 32-bit integer");
    return int(value);
}

} // namespace

QString requiredText(const Json &row, std::string_view key)
{
    const Json *value = find(row, key);
    if (!value)
        missing(key);
    if (!value->is_string())
        wrongType(key, "a text");
    return qstr(value->get<std::string>());
}

qint64 requiredInt(const Json &row, std::string_view key)
{
    const Json *value = find(row, key);
    if (!value)
        missing(key);
    return integerOf(*value, key);
}

int requiredInt32(const Json &row, std::string_view key)
{
    return narrowed(requiredInt(row, key), key);
}

int int32Or(const Json &row, std::string_view key, int fallback)
{
    // The fallback began as an int, so widening it and narrowing it back cannot fail; only a
    // stored value can throw.
    return narrowed(intOr(row, key, fallback), key);
}

QString textOr(const Json &row, std::string_view key, const QString &fallback)
{
    // The fallback stands in for a missing or null value; a value of another type still throws in
    // optionalText().
    return optionalText(row, key).value_or(fallback);
}

qint64 intOr(const Json &row, std::string_view key, qint64 fallback)
{
    const Json *value = find(row, key);
    return value ? integerOf(*value, key) : fallback;
}

std::optional<QString> optionalText(const Json &row, std::string_view key)
{
    const Json *value = find(row, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key, "a text");
    return qstr(value->get<std::string>());
}

double toReal(const Json &value)
{
    if (value.is_null())
        return 0;
    // The key is not known here, so the message shows the value's own JSON instead.
    if (!value.is_number())
        throw RowError("value is not a number: " + value.dump());
    return value.get<double>();
}

double realOr(const Json &row, std::string_view key, double fallback)
{
    const Json *value = find(row, key);
    if (!value)
        return fallback;
    if (!value->is_number())
        wrongType(key, "a number");
    return value->get<double>();
}

bool isTrue(const Json &row, std::string_view key)
{
    const Json *value = find(row, key);
    // Never throws for another type: the number 1 or the text "true" reads as false.
    return value && value->is_boolean() && value->get<bool>();
}

std::optional<QDateTime> parsedLocalTime(const QString &text)
{
    const QDateTime time = backend::Store::timestampFrom(text);
    if (!time.isValid())
        return std::nullopt;
    // The moment stays the same; only the zone it is expressed in changes.
    return time.toLocalTime();
}

std::optional<QDate> parsedDay(const QString &text)
{
    // "2026-03-07T23:30:00Z" gives 7 March in every time zone, because the time and its zone are
    // cut off before parsing.
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

QDateTime localTime(const QString &text)
{
    std::optional<QDateTime> time = parsedLocalTime(text);
    if (!time)
        throw RowError("not an ISO 8601 time: " + text.toStdString());
    return *time;
}

QDateTime requiredTime(const Json &row, std::string_view key)
{
    return localTime(requiredText(row, key));
}

std::optional<QDateTime> optionalTime(const Json &row, std::string_view key)
{
    // A missing time gives none, but a text that is no time throws in localTime().
    if (std::optional<QString> text = optionalText(row, key))
        return localTime(*text);
    return std::nullopt;
}

std::optional<QDate> optionalDate(const Json &row, std::string_view key)
{
    const std::optional<QString> text = optionalText(row, key);
    if (!text)
        return std::nullopt;
    std::optional<QDate> date = parsedDay(*text);
    if (!date)
        throw RowError("\"" + std::string(key) + "\" is not a date: " + text->toStdString());
    return date;
}

QString textOrEmpty(const Json &row, std::string_view key)
{
    // A string_view need not end in a null character, so the key is copied; the copy lives until
    // the call has returned.
    return backend::textOf(row, std::string(key).c_str());
}

QString rowId(const Json &row)
{
    return textOrEmpty(row, "id");
}

engine::Design requiredDesign(const Json &row)
{
    const Json *design = find(row, "design");
    if (!design || !design->is_object())
        throw RowError("\"design\" is not an object");
    try {
        return engine::Design::fromJson(*design);
    } catch (const engine::DesignJsonError &error) {
        // Passed on as a RowError, so a caller has one type to catch for a bad row.
        throw RowError(std::string("\"design\": ") + error.what());
    }
}

QString utcNow()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace mirovel::data
