/*
 * Turns loosely typed JSON rows into plain values and short display texts, giving a neutral result
 * when a field is absent or of another type. adminField picks a member of a row, the converters
 * next to it read that member as a number, text or time, and the remaining functions format a time
 * or test its age. The current time is passed in by the caller, so the same inputs give the same
 * answer within one time zone.
 */
#include "features/admin/admin_values.h"

#include "l10n/strings.h"

#include <cmath>

namespace mirovel::features::admin {

QList<Json> adminList(const Json &value)
{
    QList<Json> rows;
    if (!value.is_array())
        return rows;
    for (const Json &element : value)
        if (element.is_object())
            rows.append(element);
    return rows;
}

// Drops a fraction toward zero: 2.9 gives 2 and -2.9 gives -2. NaN and infinity have no integer
// counterpart, so they become 0 like a value that is not a number.
qint64 adminInt(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? qint64(std::trunc(number)) : 0;
    }
    return 0;
}

double adminReal(const Json &value)
{
    return value.is_number() ? value.get<double>() : 0.0;
}

QString adminText(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

const Json &adminField(const Json &row, const char *key)
{
    // Static because a reference to it is returned. A reference to a found member points into row,
    // so row must outlive it.
    static const Json none;
    if (!row.is_object())
        return none;
    const auto found = row.find(key);
    return found == row.end() ? none : *found;
}

std::optional<QDateTime> adminTime(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = adminText(value);
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    return time.toLocalTime();
}

QString adminAgo(const l10n::S &s, const std::optional<QDateTime> &time, const QDateTime &now)
{
    if (!time)
        return QStringLiteral("–");
    // Whole division: 59 minutes still read as now, 60 as "1 h", 1439 as "23 h" and 1440 as one
    // day. A time ahead of now gives a negative count and also reads as now.
    const qint64 minutes = time->secsTo(now) / 60;
    if (minutes < 60)
        return s.t(QStringLiteral("tani"), QStringLiteral("now"), QStringLiteral("sada"));
    if (minutes < 24 * 60)
        return QStringLiteral("%1 h").arg(minutes / 60);
    return QStringLiteral("%1 %2")
        .arg(minutes / (24 * 60))
        .arg(s.t(QStringLiteral("ditë"), QStringLiteral("d"), QStringLiteral("dana")));
}

QString adminDollars(double value, int decimals)
{
    return QLatin1Char('$') + QString::number(value, 'f', decimals);
}

QString adminDate(const std::optional<QDateTime> &time)
{
    return time ? time->toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("–");
}

QString adminClock(const QDateTime &time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

QString adminStamp(const std::optional<QDateTime> &time, const QDateTime &now)
{
    if (!time)
        return QStringLiteral("–");
    const QDateTime local = time->toLocalTime();
    // Compares calendar days, not elapsed hours: 23:50 seen twenty minutes later, at 00:10, is
    // already "dje".
    if (local.date() == now.toLocalTime().date())
        return QStringLiteral("sot ") + adminClock(local);
    if (local.date() == now.toLocalTime().addSecs(-24 * 3600).date())
        return QStringLiteral("dje ") + adminClock(local);
    // Day, month and year are padded to two digits: 5 March 2024 at 09:07 gives "05.03.24 09:07".
    return QStringLiteral("%1.%2.%3 %4")
        .arg(local.date().day(), 2, 10, QLatin1Char('0'))
        .arg(local.date().month(), 2, 10, QLatin1Char('0'))
        .arg(local.date().year() % 100, 2, 10, QLatin1Char('0'))
        .arg(adminClock(local));
}

bool adminWithin(const Json &value, std::optional<int> days, const QDateTime &now)
{
    // Without a limit the value is not even parsed, so a row with no readable time passes; with
    // one, the overload below rejects it.
    return !days || adminWithin(adminTime(value), days, now);
}

bool adminWithin(const std::optional<QDateTime> &time, std::optional<int> days, const QDateTime &now)
{
    if (!days)
        return true;
    if (!time)
        return false;
    // One day means today's date, so a time from late yesterday fails even when it is an hour old.
    if (*days == 1)
        return time->date() == now.toLocalTime().date();
    // Counts full days: with a limit of 7, an age of 6 days 23 hours gives 6 and passes, while
    // exactly 7 days fails.
    return time->secsTo(now) / (24 * 3600) < *days;
}

QString adminMailed(const l10n::S &s, const Json &row, const QDateTime &now)
{
    const qint64 emails = adminInt(adminField(row, "emails"));
    if (emails <= 0)
        return QStringLiteral("—");
    const QString prefix = emails >= 2 ? QStringLiteral("%1× · ").arg(emails) : QString();
    return prefix + adminAgo(s, adminTime(adminField(row, "emailed_at")), now);
}

} // namespace mirovel::features::admin
