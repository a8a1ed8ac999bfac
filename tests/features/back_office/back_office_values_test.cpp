/*
 * Checks how loosely typed JSON values become the numbers, lists, times and short texts of the
 * back office, together with avatar letters and device names. Readers such as adminTime and
 * adminInstant turn a value into an optional, and formatters such as adminAgo and adminStamp turn
 * that optional into text, so an unreadable value travels through as "none" and ends as a dash.
 * Functions that depend on the present take it as an argument, and the tests pass the fixed moment
 * kNow, which keeps results independent of the clock. Larger tests walk a table of named cases and
 * trace the name on failure.
 */
#include "features/back_office/back_office_avatar.h"
#include "features/back_office/back_office_device.h"
#include "features/back_office/back_office_sections.h"
#include "features/back_office/back_office_values.h"
#include "l10n/strings.h"

#include <gtest/gtest.h>

namespace mirovel::features::back_office {
namespace {

// Local time, because the calendar-day cases below build their times in local time from its date.
// A UTC value would move "today" and "yesterday" on a machine in another zone.
const QDateTime kNow(QDate(2026, 3, 7), QTime(14, 30), Qt::LocalTime);

// Converts to UTC before writing, so the text ends in Z and carries milliseconds. In a zone one
// hour ahead of UTC, kNow becomes "2026-03-07T13:30:00.000Z".
Json at(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

TEST(AdminValuesTest, NumbersAreReadTowardsZeroAndAnythingElseIsZero)
{
    // The fraction is cut off, neither rounded nor floored: 2.9 gives 2, and -2.9 gives -2 where a
    // floor would give -3.
    EXPECT_EQ(adminInt(2.9), 2);
    EXPECT_EQ(adminInt(-2.9), -2);
    EXPECT_EQ(adminInt(7), 7);
    // No coercion takes place: the string "12" is not 12 and true is not 1. Both read as 0, like
    // null and the containers.
    for (const Json &odd : {Json(), Json("12"), Json::array(), Json::object(), Json(true)}) {
        EXPECT_EQ(adminInt(odd), 0) << odd.dump();
        EXPECT_EQ(adminReal(odd), 0.0) << odd.dump();
    }
    EXPECT_EQ(adminReal(2.5), 2.5);
    // A missing key, and a key looked up in an array, both give something that reads as 0. Callers
    // can therefore chain the two calls without checking the row first.
    EXPECT_EQ(adminInt(adminField(Json::object(), "missing")), 0);
    EXPECT_EQ(adminInt(adminField(Json::array({1}), "emails")), 0);
}

TEST(AdminValuesTest, MalformedListsRowsAndTimesReadAsEmptySkippedOrNone)
{
    EXPECT_TRUE(adminList(Json()).isEmpty());
    EXPECT_TRUE(adminList(Json("rows")).isEmpty());
    // A filled object is not a list either; its values must not turn into rows.
    EXPECT_TRUE(adminList(Json::object({{"a", 1}})).isEmpty());
    // Of these five elements only the two objects are rows. The number, the text and the empty
    // array are skipped and the order is kept, so "b" moves from index 4 to index 1.
    const QList<Json> rows =
        adminList(Json::array({Json{{"id", "a"}}, 5, "x", Json::array(), Json{{"id", "b"}}}));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1]["id"], "b");
    // The last value has the shape of an ISO time but an impossible month, day and hour, so the
    // shape alone is not enough.
    for (const Json &odd : {Json(), Json("yesterday"), Json(5), Json("2026-13-45T99:00:00Z")})
        EXPECT_FALSE(adminTime(odd).has_value()) << odd.dump();
    const l10n::S s(l10n::Lang::en);
    EXPECT_EQ(adminAgo(s, adminTime(Json("not a time")), kNow), QStringLiteral("–"));
    EXPECT_EQ(adminStamp(adminTime(Json(12)), kNow), QStringLiteral("–"));
    // A number is not written out as text. Qt treats a null and an empty QString as equal, so
    // either result passes.
    EXPECT_EQ(adminText(Json(12)), QString());
}

TEST(AdminValuesTest, AgesInTheOperatorsLanguage)
{
    struct Case
    {
        const char *name;
        // Negative for a moment in the future; the loop subtracts it from kNow.
        qint64 secondsAgo;
        l10n::Lang lang;
        const char *text;
    };
    // Anything under an hour old, future times included, is "now". Beyond that, whole hours and
    // then whole days are counted and the rest is dropped: 61 minutes is "1 h", one second short
    // of 24 hours is still "23 h", and 25 hours is "1 d".
    const std::vector<Case> cases{
        {"59_min_en", 59 * 60, l10n::Lang::en, "now"},   {"59_min_sq", 59 * 60, l10n::Lang::sq, "tani"},
        {"future", -3600, l10n::Lang::en, "now"},        {"61_min", 61 * 60, l10n::Lang::en, "1 h"},
        {"25_h_en", 25 * 3600, l10n::Lang::en, "1 d"},   {"25_h_sq", 25 * 3600, l10n::Lang::sq, "1 ditë"},
        {"25_h_sr", 25 * 3600, l10n::Lang::sr, "1 dan"}, {"23_h", 23 * 3600 + 3599, l10n::Lang::en, "23 h"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(adminAgo(l10n::S(c.lang), kNow.addSecs(-c.secondsAgo), kNow), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(adminAgo(l10n::S(l10n::Lang::en), std::nullopt, kNow), QStringLiteral("–"));
}

TEST(AdminValuesTest, StampsDatesAndClocks)
{
    struct Case
    {
        const char *name;
        QDateTime time;
        const char *stamp;
    };
    // adminStamp takes no language, so the Albanian words for today and yesterday are expected
    // throughout. Older times get a two-digit year that keeps its zeros: 2005 ends in "05" and
    // 2000 in "00".
    const std::vector<Case> cases{
        {"today", QDateTime(kNow.date(), QTime(9, 5)), "sot 09:05"},
        {"yesterday", QDateTime(kNow.date().addDays(-1), QTime(23, 59)), "dje 23:59"},
        {"earlier", QDateTime(QDate(2026, 3, 5), QTime(14, 7)), "05.03.26 14:07"},
        {"a year below ten", QDateTime(QDate(2005, 11, 20), QTime(8, 0)), "20.11.05 08:00"},
        {"a whole century", QDateTime(QDate(2000, 1, 1), QTime(0, 0)), "01.01.00 00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(adminStamp(c.time, kNow), QString::fromUtf8(c.stamp));
    }
    EXPECT_EQ(adminStamp(std::nullopt, kNow), QStringLiteral("–"));
    // Unlike a stamp, a date has a four-digit year and needs no "now", since it never says today
    // or yesterday.
    EXPECT_EQ(adminDate(QDateTime(QDate(2026, 3, 5), QTime(1, 0))), QStringLiteral("05.03.2026"));
    EXPECT_EQ(adminDate(std::nullopt), QStringLiteral("–"));
    EXPECT_EQ(adminClock(QDateTime(kNow.date(), QTime(7, 3))), QStringLiteral("07:03"));
}

TEST(AdminValuesTest, WithinADayIsTheCalendarDayAndWithinNDaysCountsWholeDays)
{
    struct Case
    {
        const char *name;
        Json value;
        // No value means no limit, and then even a null time passes. With a limit, a null or
        // unreadable time fails.
        std::optional<int> days;
        bool within;
    };
    // Only 14 hours and 31 minutes before kNow, yet outside a limit of 1, because one day means
    // today's date and not the last 24 hours.
    const QDateTime lastMinuteOfYesterday(kNow.date().addDays(-1), QTime(23, 59));
    // Larger limits go by elapsed time, and the limit itself is already outside: 6 days 23 hours
    // passes a limit of 7, exactly 7 days does not. Future times pass.
    const std::vector<Case> cases{
        {"null_with_limit", Json(), 7, false},
        {"null_without_limit", Json(), std::nullopt, true},
        {"unparsable_with_limit", Json("soon"), 7, false},
        {"six_days_23_hours", at(kNow.addSecs(-(6 * 24 + 23) * 3600)), 7, true},
        {"exactly_seven_days", at(kNow.addDays(-7)), 7, false},
        {"future", at(kNow.addDays(2)), 7, true},
        {"today", at(QDateTime(kNow.date(), QTime(0, 1))), 1, true},
        {"23_59_yesterday", at(lastMinuteOfYesterday), 1, false},
    };
    const AdminNow now(kNow);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(adminWithin(c.value, c.days, kNow), c.within);
        // The same rule over instants, as long lists read their times.
        EXPECT_EQ(now.within(adminInstant(c.value), c.days), c.within);
    }
}

TEST(AdminValuesTest, InstantsAreReadFromTheServicesFormAndFromAnyOtherIsoText)
{
    struct Case
    {
        const char *name;
        Json value;
        // Milliseconds since the epoch, or nothing when the value is no time.
        std::optional<qint64> instant;
    };
    // The offset case must be shifted to UTC: 10:05:07 at +01:00 is 09:05:07. The month_13 case
    // matches the service's form character for character, so the ranges of the parts need checking
    // too. 2028 is a leap year, which makes 29 February a real day.
    const std::vector<Case> cases{
        {"service", Json("2026-12-13T09:05:07.250Z"),
         QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7, 250), Qt::UTC).toMSecsSinceEpoch()},
        {"leap_day", Json("2028-02-29T23:59:59.999Z"),
         QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59, 999), Qt::UTC).toMSecsSinceEpoch()},
        {"offset", Json("2026-12-13T10:05:07+01:00"),
         QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7), Qt::UTC).toMSecsSinceEpoch()},
        {"month_13", Json("2026-13-13T09:05:07.250Z"), std::nullopt},
        {"text", Json("soon"), std::nullopt},
        {"number", Json(5), std::nullopt},
        {"null", Json(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(adminInstant(c.value), c.instant);
    }
    const l10n::S s(l10n::Lang::sq);
    EXPECT_EQ(AdminNow(kNow).ago(s, kNow.addSecs(-25 * 3600).toMSecsSinceEpoch()), QStringLiteral("1 ditë"));
    EXPECT_EQ(AdminNow(kNow).ago(s, std::nullopt), QStringLiteral("–"));
}

TEST(AdminValuesTest, MailedCountsAndAges)
{
    const l10n::S s(l10n::Lang::en);
    // Two different dashes are in use. The em dash means no mail was sent, the en dash two lines
    // down means mail was sent but its time is unknown.
    EXPECT_EQ(adminMailed(s, Json{{"emails", 0}}, kNow), QStringLiteral("—"));
    EXPECT_EQ(adminMailed(s, Json{{"emails", nullptr}}, kNow), QStringLiteral("—"));
    EXPECT_EQ(adminMailed(s, Json{{"emails", 1}}, kNow), QStringLiteral("–"));
    EXPECT_EQ(adminMailed(s, Json{{"emails", 4}, {"emailed_at", at(kNow.addSecs(-2 * 3600))}}, kNow),
              QStringLiteral("4× · 2 h"));
    // The count is the text "4", which reads as 0, so the valid time beside it is not shown.
    EXPECT_EQ(adminMailed(s, Json{{"emails", "4"}, {"emailed_at", at(kNow)}}, kNow), QStringLiteral("—"));
}

TEST(AdminValuesTest, AvatarLettersSplitAtBlanksAndAddressMarksWithAStableColour)
{
    // Only the first two parts give a letter, so "office" adds nothing.
    EXPECT_EQ(AdminAvatar::lettersOf(QStringLiteral("north-west-office")), QStringLiteral("NW"));
    EXPECT_EQ(AdminAvatar::lettersOf(QStringLiteral("ana.krasniqi@dritare.al")), QStringLiteral("AK"));
    EXPECT_EQ(AdminAvatar::lettersOf(QStringLiteral("gent_b")), QStringLiteral("GB"));
    // Outer blanks make no empty parts, and a single part gives a single letter. A name of blanks
    // alone falls back to a question mark.
    EXPECT_EQ(AdminAvatar::lettersOf(QStringLiteral("  Besa  ")), QStringLiteral("B"));
    EXPECT_EQ(AdminAvatar::lettersOf(QStringLiteral("   ")), QStringLiteral("?"));
    // The colour must ignore outer blanks too, or the same address could show in two colours.
    EXPECT_EQ(AdminAvatar::colorOf(QStringLiteral("ana@dritare.al")),
              AdminAvatar::colorOf(QStringLiteral(" ana@dritare.al ")));
}

TEST(AdminValuesTest, DevicesAreReadFromThePlatformAndTheUserAgent)
{
    struct Case
    {
        const char *name;
        const char *platform;
        const char *agent;
        const char *device;
        DeviceKind kind;
    };
    // The agents overlap, so the more specific mark has to win: Edge also names Chrome and Safari,
    // Chrome also names Safari, and the iPhone agent contains "Mac OS X". An agent of "Mirovel"
    // adds "App" to the text, while "okhttp" adds nothing.
    const std::vector<Case> cases{
        {"chrome_windows", "web",
         "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 "
         "Safari/537.36",
         "Web · Windows · Chrome", DeviceKind::web},
        {"edge_windows", "web",
         "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/120.0 Safari/537.36 Edg/120.0",
         "Web · Windows · Edge", DeviceKind::web},
        {"iphone_safari", "web",
         "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 Version/17.0 Mobile "
         "Safari/604.1",
         "Web · iPhone · Safari", DeviceKind::iphone},
        {"ipad_web", "web", "Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X) Safari/604.1",
         "Web · iPad · Safari", DeviceKind::iphone},
        {"windows_app_bare", "windows", "", "App Windows", DeviceKind::desktop},
        {"windows_app_own_client", "windows", "Mirovel", "App Windows · App", DeviceKind::desktop},
        {"linux_app_own_client", "linux", "Mirovel", "App Linux · App", DeviceKind::desktop},
        {"mac_app_bare", "macOS", "", "App Mac", DeviceKind::desktop},
        {"android_app", "android", "okhttp", "App Android", DeviceKind::android},
        {"nothing", "", "", "–", DeviceKind::web},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(adminDevice(QString::fromUtf8(c.platform), QString::fromUtf8(c.agent)),
                  QString::fromUtf8(c.device));
        // The kind is coarser than the text: an iPad is named as such but shares the iphone kind,
        // and with nothing known the kind falls back to web.
        EXPECT_EQ(adminDeviceKind(QString::fromUtf8(c.platform), QString::fromUtf8(c.agent)), c.kind);
    }
}

TEST(AdminValuesTest, ModelCostFiguresPerReadingAndInThousandsOfTokens)
{
    // The sum is multiplied by 100 and divided by the count: 1.5 × 100 / 300 = 0.50. A count of
    // zero gives a dash instead of a division by zero.
    EXPECT_EQ(adminAverageCents(1.5, 300), QStringLiteral("0.50 ¢"));
    EXPECT_EQ(adminAverageCents(0.0, 0), QStringLiteral("—"));
    // Rounds to the nearest thousand with the half going up, so 1499 and 1500 fall on different
    // sides.
    EXPECT_EQ(adminThousands(1499), QStringLiteral("1k"));
    EXPECT_EQ(adminThousands(1500), QStringLiteral("2k"));
    EXPECT_EQ(adminThousands(0), QStringLiteral("0k"));
}

} // namespace
} // namespace mirovel::features::back_office
