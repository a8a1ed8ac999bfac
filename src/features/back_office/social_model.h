#pragma once

#include "engine/json.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace mirovel::features::back_office {

// What the social publisher derives from a post row: its state, the calendar views it belongs to,
// and the texts of its day, time and kind; and the check of the edit dialog. Times are read as
// local times.

/** A post's state as the operator sees it; late and planned follow from the time and the switch. */
enum class SocialStand { planned, late, manual, publishing, published, failed, skipped };

/** The calendar's views, in the picker's order. */
enum class SocialView { upcoming, today, manual, attention, published, all };

inline constexpr SocialView kSocialViews[] = {SocialView::upcoming,  SocialView::today,
                                              SocialView::manual,    SocialView::attention,
                                              SocialView::published, SocialView::all};

/** How long after its time a post still goes out by itself: 3 hours, the bound included. */
inline constexpr qint64 kSocialWindowMs = 3LL * 3600 * 1000;

/** The post's due time in local time; none when it does not parse. */
std::optional<QDateTime> socialDue(const Json &post);

/** The stored status first, then `manual` (exactly true), then the time: in the future, or overdue
 *  by at most 3 hours while automatic publishing is on, planned; otherwise late. */
SocialStand socialStand(const Json &post, bool autoPublish, const QDateTime &now);

/** Whether the post belongs to the view; `stand` is its state. */
bool socialShows(const Json &post, SocialStand stand, SocialView view, const QDateTime &now);

/** The posts sorted by local due time and, at equal times, by id as text. */
QList<Json> socialSorted(QList<Json> posts);

QString socialViewLabel(SocialView view);
/** "E hënë, 7 dhjetor": the weekday, the day of the month and the month's name. */
QString socialDayName(const QDate &date);
/** "07:30". */
QString socialClock(const QDateTime &time);
/** "Carousel · 5", "Reel", "Story", "Story · 3" or "Foto". */
QString socialKindName(const Json &post);
/** "Facebook", "Instagram", or both joined by " dhe ". */
QString socialChannels(const Json &post);
/** A list value's entries as texts; anything else is empty. */
QStringList socialStrings(const Json &value);

/** What the operator typed in the edit dialog. */
struct SocialEdit
{
    QDate date;
    QString time;
    QString captionIg;
    QString captionFb;
    bool toFb = false;
    bool toIg = false;
};

/** The columns the edit dialog saves (due_at in UTC, the captions trimmed, the switches and
 *  edited_at `now` in UTC), or the first check that failed: the time as 7:30 or 07.30 within the
 *  day, the Instagram text at most 2200 UTF-16 units as typed, at least one channel. */
std::variant<Json, QString> socialEditValues(const SocialEdit &edit, const QDateTime &now);

/** An ISO 8601 time in UTC with milliseconds, as the publisher writes times. */
std::string socialUtc(const QDateTime &time);

} // namespace mirovel::features::back_office
