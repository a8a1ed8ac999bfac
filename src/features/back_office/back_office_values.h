#pragma once

#include "engine/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace mirovel::l10n {
class S;
struct Noun;
} // namespace mirovel::l10n

namespace mirovel::features::back_office {

// Reading the loosely typed rows of the back office's replies. A value of the wrong kind (a row
// that is not a map, a list that is not a list, a time that does not parse) reads as none, empty or
// skipped, so one malformed value shows "–" instead of breaking a section.

/** The maps of a list, in order; anything else (none, a non-list) gives an empty list and
 *  elements that are not maps are skipped. */
QList<Json> adminList(const Json &value);
/** A number's integer part, towards zero; 0 for anything else. */
qint64 adminInt(const Json &value);
/** A number's value; 0 for anything else. */
double adminReal(const Json &value);
/** A text, or "" for anything else. */
QString adminText(const Json &value);
/** A count in the back office's language, Albanian whatever the operator's: "1 regjistrim",
 *  "3 regjistrime". */
QString adminCount(qint64 n, const l10n::Noun &noun);
/** The value under `key` of a map; null when it is not a map or has no such key. */
const Json &adminField(const Json &row, const char *key);
/** An ISO 8601 time in local time; none for anything else. */
std::optional<QDateTime> adminTime(const Json &value);

/** A stored time as milliseconds since the epoch: the service's own form ("2026-12-13T09:05:00.000Z")
 *  read directly, any other ISO 8601 text as adminTime() reads it; none for anything else. Long
 *  lists read their times this way: no time zone is consulted. */
std::optional<qint64> adminInstant(const Json &value);

/** The moment a section is built, with the bounds of its local calendar day, for the age and
 *  "within" rules below over many instants. */
struct AdminNow
{
    explicit AdminNow(const QDateTime &now);
    /** adminWithin() of an instant. */
    bool within(std::optional<qint64> instant, std::optional<int> days) const;
    /** adminAgo() of an instant. */
    QString ago(const l10n::S &s, std::optional<qint64> instant) const;

    qint64 ms;
    qint64 todayStart;
    qint64 tomorrowStart;
};

/** A short age: "–" without a time, "now" under an hour (a future time included), whole hours
 *  under a day ("5 h"), else whole days ("3 d"), in the operator's language. */
QString adminAgo(const l10n::S &s, const std::optional<QDateTime> &time, const QDateTime &now);
/** US dollars: "$" and the value with the given decimals ("$0.013"). */
QString adminDollars(double value, int decimals);
/** The average cost of a reading in US cents with two decimals and " ¢"; "—" without readings. */
QString adminAverageCents(double cost, qint64 calls);
/** Tokens in thousands rounded to the nearest, with "k". */
QString adminThousands(qint64 tokens);
/** dd.MM.yyyy, or "–". */
QString adminDate(const std::optional<QDateTime> &time);
/** HH:mm. */
QString adminClock(const QDateTime &time);
/** "sot 09:05", "dje 23:59" or "05.03.26 14:07"; "–" without a time. */
QString adminStamp(const std::optional<QDateTime> &time, const QDateTime &now);
/** Whether a stored time lies within `days`: none always passes; 1 is the same local calendar day;
 *  n is fewer than n whole days ago (a future time included); a missing time fails any limit. */
bool adminWithin(const Json &value, std::optional<int> days, const QDateTime &now);
/** The operator's e-mails to a row's person: "—" for none, else the count (from two, "4× · ") and
 *  the age of the last one. */
QString adminMailed(const l10n::S &s, const Json &row, const QDateTime &now);

} // namespace mirovel::features::back_office
