/*
 * Derives what the social calendar shows from a post's JSON row, and turns the edit dialog's input
 * into columns to save. The state and the views both read the due time through socialDue. The
 * caller gets a state from socialStand and passes it to socialShows, which does not work it out
 * again, so both calls need the same `now` to agree. Nothing but constants is kept between calls.
 */
#include "features/back_office/social_model.h"

#include "data/row_reading.h"
#include "engine/json_read.h"
#include "features/back_office/back_office_values.h"

#include <QRegularExpression>
#include <algorithm>

namespace mirovel::features::back_office {

std::optional<QDateTime> socialDue(const Json &post)
{
    return adminTime(adminField(post, "due_at"));
}

// The order of the checks decides: a post with a final status keeps it even if it is marked manual
// or its time has passed, and a manual post does not become late.
SocialStand socialStand(const Json &post, bool autoPublish, const QDateTime &now)
{
    const QString status = data::textOrEmpty(post, "status");
    if (status == QLatin1String("publishing"))
        return SocialStand::publishing;
    if (status == QLatin1String("published"))
        return SocialStand::published;
    if (status == QLatin1String("failed"))
        return SocialStand::failed;
    if (status == QLatin1String("skipped"))
        return SocialStand::skipped;
    if (engine::isTrue(post, "manual"))
        return SocialStand::manual;
    const std::optional<QDateTime> due = socialDue(post);
    if (!due)
        return SocialStand::late; // a post without a readable time never goes out by itself
    // Negative while the time is still ahead. For a post due at 12:00, 11:00 gives -3600000,
    // planned whatever the switch says; 15:00 gives 10800000, exactly the window, planned only
    // with automatic publishing on; one millisecond more is late.
    const qint64 overdue = due->msecsTo(now);
    if (overdue < 0 || (overdue <= kSocialWindowMs && autoPublish))
        return SocialStand::planned;
    return SocialStand::late;
}

bool socialShows(const Json &post, SocialStand stand, SocialView view, const QDateTime &now)
{
    const std::optional<QDateTime> due = socialDue(post);
    const bool today = due && due->date() == now.date();
    switch (view) {
    case SocialView::upcoming:
        // Today's posts stay here even once published, and failed or late ones stay however old
        // they are. A future post shows in any state, skipped included.
        return today || stand == SocialStand::failed || stand == SocialStand::late ||
               stand == SocialStand::publishing || (due && *due > now);
    case SocialView::today:
        return today;
    case SocialView::manual:
        // A post with a caption_li counts as work by hand until li_done_at is filled, even when
        // its state is already published.
        return stand == SocialStand::manual ||
               (!adminField(post, "caption_li").is_null() && adminField(post, "li_done_at").is_null());
    case SocialView::attention:
        return stand == SocialStand::failed || stand == SocialStand::late;
    case SocialView::published:
        return stand == SocialStand::published;
    case SocialView::all:
        return true;
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return true;
}

QList<Json> socialSorted(QList<Json> posts)
{
    // Pairing each post with its time parses the time once per post instead of at every
    // comparison.
    QList<std::pair<QDateTime, Json>> keyed;
    keyed.reserve(posts.size());
    // The braces evaluate from left to right, so the time is read before the post is moved away. A
    // post without a readable time gets an invalid QDateTime, which sorts before the valid ones.
    for (Json &post : posts)
        keyed.append({socialDue(post).value_or(QDateTime()), std::move(post)});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        // Ids compare as text, so "10" comes before "9".
        return data::textOrEmpty(a.second, "id") < data::textOrEmpty(b.second, "id");
    });
    QList<Json> sorted;
    sorted.reserve(keyed.size());
    for (auto &[due, post] : keyed)
        sorted.append(std::move(post));
    return sorted;
}

QString socialViewLabel(SocialView view)
{
    switch (view) {
    case SocialView::upcoming:
        return QStringLiteral("Në vijim");
    case SocialView::today:
        return QStringLiteral("Sot");
    case SocialView::manual:
        return QStringLiteral("Me dorë");
    case SocialView::attention:
        return QStringLiteral("Duan vëmendje");
    case SocialView::published:
        return QStringLiteral("Të postuara");
    case SocialView::all:
        return QStringLiteral("Të gjitha");
    }
    return {};
}

QString socialDayName(const QDate &date)
{
    static const char *const days[] = {"E hënë",   "E martë",  "E mërkurë", "E enjte",
                                       "E premte", "E shtunë", "E diel"};
    static const char *const months[] = {"janar",  "shkurt", "mars",    "prill", "maj",    "qershor",
                                         "korrik", "gusht",  "shtator", "tetor", "nëntor", "dhjetor"};
    // Must come before the lookups: an invalid date has weekday 0 and month 0, which would index
    // both tables at -1. Valid dates count from 1 with Monday first, hence the subtraction below.
    if (!date.isValid())
        return QStringLiteral("–");
    return QString::fromUtf8(days[date.dayOfWeek() - 1]) + QStringLiteral(", ") +
           QString::number(date.day()) + QLatin1Char(' ') + QString::fromUtf8(months[date.month() - 1]);
}

QString socialClock(const QDateTime &time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

QStringList socialStrings(const Json &value)
{
    QStringList list;
    if (!value.is_array())
        return list;
    for (const Json &entry : value)
        list << adminText(entry);
    return list;
}

QString socialKindName(const Json &post)
{
    const QString kind = data::textOrEmpty(post, "kind");
    // Counts the entries of the media list; a value that is not a list counts as 0.
    const qsizetype media = socialStrings(adminField(post, "media")).size();
    if (kind == QLatin1String("carousel"))
        return QStringLiteral("Carousel · %1").arg(media);
    if (kind == QLatin1String("reel"))
        return QStringLiteral("Reel");
    // No media and one medium both give the plain name; the number appears from two on.
    if (kind == QLatin1String("story"))
        return media < 2 ? QStringLiteral("Story") : QStringLiteral("Story · %1").arg(media);
    // Every other kind ends here, a missing one too, whatever the number of media.
    return QStringLiteral("Foto");
}

QString socialChannels(const Json &post)
{
    QStringList channels;
    if (engine::isTrue(post, "to_fb"))
        channels << QStringLiteral("Facebook");
    if (engine::isTrue(post, "to_ig"))
        channels << QStringLiteral("Instagram");
    return channels.join(QStringLiteral(" dhe "));
}

// At two hours ahead of UTC, a local 07:30 is written as 05:30 with the suffix ".000Z" after the
// seconds.
std::string socialUtc(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

std::variant<Json, QString> socialEditValues(const SocialEdit &edit, const QDateTime &now)
{
    // One or two digits for the hour but exactly two for the minute: "7:30" and "07.30" match,
    // "7:5" does not.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})[:.](\\d{2})$"));
    const QRegularExpressionMatch match = pattern.match(edit.time.trimmed());
    // Text that does not match gives -1, so the range check below refuses it together with times
    // such as 24:00, which do match the pattern.
    const int hour = match.hasMatch() ? match.captured(1).toInt() : -1;
    const int minute = match.hasMatch() ? match.captured(2).toInt() : -1;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || !edit.date.isValid())
        return QStringLiteral("Ora shkruhet si 07:30.");
    // The length is taken before trimming: 2199 letters and two trailing spaces make 2201 and are
    // refused, though the trimmed text would fit.
    if (edit.captionIg.size() > 2200)
        return QStringLiteral("Instagram pranon deri në 2200 shkronja.");
    if (!edit.toFb && !edit.toIg)
        return QStringLiteral("Zgjidhni të paktën një kanal.");
    // The typed time is the operator's local time; socialUtc converts it for storage.
    const QDateTime due(edit.date, QTime(hour, minute), Qt::LocalTime);
    Json values = Json::object();
    values["due_at"] = socialUtc(due);
    values["caption_ig"] = edit.captionIg.trimmed().toStdString();
    values["caption_fb"] = edit.captionFb.trimmed().toStdString();
    values["to_fb"] = edit.toFb;
    values["to_ig"] = edit.toIg;
    values["edited_at"] = socialUtc(now);
    return values;
}

} // namespace mirovel::features::back_office
