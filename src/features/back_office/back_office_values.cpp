/*
 * Reads loosely typed JSON into plain values and words those values as the short strings of the
 * back office. The readers test a value's kind before taking it, and they chain: adminField()
 * picks a value, adminInt() or adminTime() reads it, and adminAgo() or adminStamp() formats it.
 * Times take two paths, a QDateTime for display and bare milliseconds from adminInstant() for
 * comparing. AdminNow holds the age and window rules; adminAgo() and adminWithin() build one per
 * call, so a loop over many rows does better to keep its own.
 */
#include "features/back_office/back_office_values.h"

#include "data/row_reading.h"
#include "l10n/nouns.h"
#include "l10n/strings.h"

#include <cmath>

namespace mirovel::features::back_office {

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

qint64 adminInt(const Json &value)
{
    // Integers skip the double below, which is exact only up to 2^53.
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number()) {
        const double number = value.get<double>();
        // Infinity and NaN have no integer value, so they give 0 instead of reaching the cast.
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

QString adminCount(qint64 n, const l10n::Noun &noun)
{
    static const l10n::S albanian(l10n::Lang::sq);
    return albanian.count(n, noun);
}

const Json &adminField(const Json &row, const char *key)
{
    // Static because a reference is returned. A found value is a reference into `row`, so it lives
    // no longer than `row` does. Null is not a map either, so nested calls fall through to null
    // when an outer key is absent.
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
    return data::parsedLocalTime(adminText(value));
}

QString adminAgo(const l10n::S &s, const std::optional<QDateTime> &time, const QDateTime &now)
{
    return AdminNow(now).ago(s, time ? std::optional(time->toMSecsSinceEpoch()) : std::nullopt);
}

QString adminDollars(double value, int decimals)
{
    return QLatin1Char('$') + QString::number(value, 'f', decimals);
}

QString adminAverageCents(double cost, qint64 calls)
{
    // Dollars to cents: a cost of 0.05 over 4 calls is 0.0125 each, shown as "1.25 ¢". The test
    // also keeps the division away from zero.
    return calls > 0 ? QString::number(cost / double(calls) * 100.0, 'f', 2) + QStringLiteral(" ¢")
                     : QStringLiteral("—");
}

QString adminThousands(qint64 tokens)
{
    return QString::number(double(tokens) / 1000.0, 'f', 0) + QLatin1Char('k');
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
    // Both sides are compared as local dates, since a time held in UTC can fall on another date.
    const QDateTime local = time->toLocalTime();
    if (local.date() == now.toLocalTime().date())
        return QStringLiteral("sot ") + adminClock(local);
    if (local.date() == now.toLocalTime().addSecs(-24 * 3600).date())
        return QStringLiteral("dje ") + adminClock(local);
    return QStringLiteral("%1.%2.%3 %4")
        .arg(local.date().day(), 2, 10, QLatin1Char('0'))
        .arg(local.date().month(), 2, 10, QLatin1Char('0'))
        .arg(local.date().year() % 100, 2, 10, QLatin1Char('0'))
        .arg(adminClock(local));
}

bool adminWithin(const Json &value, std::optional<int> days, const QDateTime &now)
{
    return AdminNow(now).within(adminInstant(value), days);
}

namespace {

/** Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar. */
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // January and February count as the last months of the year before, which puts the leap day at
    // the year's end.
    y -= m <= 2;
    // An era is 400 years, or 146097 days; the shift by 399 makes the division round down for
    // negative years.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day number of 1970-01-01 counted from 0000-03-01. For that date y is 1969, era
    // 4, yoe 369, doy 306 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + qint64(doe) - 719468;
}

} // namespace

std::optional<qint64> adminInstant(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const std::string &text = value.get_ref<const std::string &>();
    // yyyy-MM-ddTHH:mm:ss.zzzZ, as the service writes every time.
    static const char pattern[] = "dddd-dd-ddTdd:dd:dd.dddZ";
    bool direct = text.size() == sizeof pattern - 1;
    // A 'd' in the pattern stands for a digit, and other characters must match exactly, so n()
    // below meets digits only.
    for (std::size_t i = 0; direct && i < text.size(); ++i)
        direct = pattern[i] == 'd' ? text[i] >= '0' && text[i] <= '9' : text[i] == pattern[i];
    if (direct) {
        const auto n = [&text](std::size_t at, std::size_t length) {
            int value = 0;
            for (std::size_t i = at; i < at + length; ++i)
                value = value * 10 + (text[i] - '0');
            return value;
        };
        const int month = n(5, 2);
        const int day = n(8, 2);
        // A field out of range falls through to adminTime(). Second 60 passes, for leap seconds,
        // and counts as the start of the next minute.
        if (month >= 1 && month <= 12 && day >= 1 && day <= 31 && n(11, 2) < 24 && n(14, 2) < 60 &&
            n(17, 2) < 61)
            return ((daysFromCivil(n(0, 4), unsigned(month), unsigned(day)) * 24 + n(11, 2)) * 60 +
                    n(14, 2)) *
                       60000 +
                   n(17, 2) * 1000 + n(20, 3);
    }
    const std::optional<QDateTime> time = adminTime(value);
    return time ? std::optional(time->toMSecsSinceEpoch()) : std::nullopt;
}

// The end of the day comes from the next date, not from adding 24 hours, because a day with a
// clock change has 23 or 25.
AdminNow::AdminNow(const QDateTime &now)
    : ms(now.toMSecsSinceEpoch()),
      todayStart(QDateTime(now.toLocalTime().date(), QTime(0, 0)).toMSecsSinceEpoch()),
      tomorrowStart(QDateTime(now.toLocalTime().date().addDays(1), QTime(0, 0)).toMSecsSinceEpoch())
{}

bool AdminNow::within(std::optional<qint64> instant, std::optional<int> days) const
{
    if (!days)
        return true;
    if (!instant)
        return false;
    // One day means the calendar day: at 08:00, a time of 22:00 the evening before is outside.
    // Other limits count elapsed days: with 7, an age of 6 days 23 hours gives 6 and passes.
    if (*days == 1)
        return *instant >= todayStart && *instant < tomorrowStart;
    // Whole days back, as QDateTime::secsTo counts them: a time in the future is within.
    return (ms - *instant) / 1000 / (24 * 3600) < *days;
}

QString AdminNow::ago(const l10n::S &s, std::optional<qint64> instant) const
{
    if (!instant)
        return QStringLiteral("–");
    // Each division drops the remainder: 125 minutes read "2 h" and 3000 minutes count as 2 days.
    // A future time is negative and lands in the first case.
    const qint64 minutes = (ms - *instant) / 1000 / 60;
    if (minutes < 60)
        return s.t(QStringLiteral("tani"), QStringLiteral("now"), QStringLiteral("sada"));
    if (minutes < 24 * 60)
        return QStringLiteral("%1 h").arg(minutes / 60);
    return s.count(minutes / (24 * 60), l10n::nouns::days);
}

QString adminMailed(const l10n::S &s, const Json &row, const QDateTime &now)
{
    const qint64 emails = adminInt(adminField(row, "emails"));
    if (emails <= 0)
        return QStringLiteral("—");
    // Four mails, the last 3 hours ago, read "4× · 3 h"; a single mail shows its age alone.
    const QString prefix = emails >= 2 ? QStringLiteral("%1× · ").arg(emails) : QString();
    return prefix + adminAgo(s, adminTime(adminField(row, "emailed_at")), now);
}

} // namespace mirovel::features::back_office
