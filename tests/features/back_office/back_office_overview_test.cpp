/*
 * Checks the overview section of the back office page: its tiles, two bar charts and list of
 * latest openings, and where a click on them leads. A test queues the replies it needs at m_net
 * and then calls open(), which builds the page and waits until it has loaded; without a queued
 * reply the sample data set is shown. Times are built from m_now, the clock the page runs on, so
 * that counts by day don't depend on when the suite runs. Clicks change page->state(), which the
 * tests then wait for.
 */
#include "back_office_page_fixture.h"
#include "features/back_office/back_office_bars.h"
#include "features/back_office/back_office_tiles.h"
#include "theme/theme.h"

namespace mirovel::features::back_office {
namespace {

class AdminOverviewTest : public AdminPageTest
{
protected:
    /** A time relative to the page's clock, as the service writes it. */
    std::string ago(qint64 seconds) const
    {
        // Goes out in UTC with milliseconds and a trailing Z, whatever zone m_now is in.
        return m_now.addSecs(-seconds).toUTC().toString(Qt::ISODateWithMs).toStdString();
    }
    // For a chosen local time, such as ten past midnight. The UTC text may carry another date than
    // the local one, so the page has to turn it back before it counts by day.
    std::string at(const QDateTime &time) const
    {
        return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
    }

    AdminKpi *tile(const char *name) const { return find<AdminKpi>(QLatin1String(name)); }
    QString caption(const char *name) const
    {
        // Expects the tile to exist; tile() gives null for an unknown name.
        return tile(name)->findChild<shared::MLabel *>(QStringLiteral("kpiCaption"))->text();
    }
    shared::MLabel *value(const char *name) const
    {
        // The label itself and not its text, so that a test can read its colour role.
        return tile(name)->findChild<shared::MLabel *>(QStringLiteral("kpiValue"));
    }
    AdminBars *chart(const char *name) const { return find<AdminBars>(QLatin1String(name)); }
    QString figure(AdminBars *bars, int series) const
    {
        // Series 0 is the first figure above the chart; the text is a total, or one day's value
        // while a day is hovered.
        return bars->findChild<shared::MLabel *>(QStringLiteral("barsFigure_%1").arg(series))->text();
    }
    QString day(AdminBars *bars) const
    {
        return bars->findChild<shared::MLabel *>(QStringLiteral("barsDay"))->text();
    }

    static constexpr qint64 kHour = 3600;
    static constexpr qint64 kDay = 24 * kHour;
};

TEST_F(AdminOverviewTest, TilesCountActivePeopleTodaysCompaniesAndStuckSignUps)
{
    // Both lie close to midnight. With the clock at 14:00, B is just 14 hours and 10 minutes old,
    // so counting the last 24 hours would wrongly take it for today.
    const QDateTime today(m_now.date(), QTime(0, 10));
    const QDateTime yesterday(m_now.date().addDays(-1), QTime(23, 50));
    // Replies must be in place before open(), which loads the page.
    m_net.answer(QStringLiteral("admin_overview"),
                 Json{{"companies", Json::array({Json{{"name", "A"}, {"created_at", at(today)}},
                                                 Json{{"name", "B"}, {"created_at", at(yesterday)}},
                                                 Json{{"name", "C"}, {"created_at", ago(9 * kDay)}}})},
                      {"stuck", Json::array()}},
                 -1);
    m_net.answer(QStringLiteral("admin_insights"),
                 Json{{"people_counts", Json{{"all", 3}, {"active7", 1}, {"newToday", 1}, {"quiet", 2}}},
                      {"ai_month", 1.234},
                      {"ai_total", {{"calls", 42}}}},
                 -1);
    AdminPage *page = open();
    ASSERT_NE(tile("overviewCompanies"), nullptr);
    EXPECT_EQ(tile("overviewCompanies")->value(), QStringLiteral("3"));
    // Today's registrations by the calendar day; the week's by whole days.
    EXPECT_EQ(tile("overviewToday")->value(), QStringLiteral("1 kompani"));
    // The registration is newToday of the insights; the two companies are A and B, as C is nine
    // days old.
    EXPECT_EQ(caption("overviewToday"), QStringLiteral("1 regjistrim · 2 kompani në 7 ditë"));
    // The people as the service counts them on the page's clock.
    EXPECT_EQ(tile("overviewActive")->value(), QStringLiteral("1"));
    EXPECT_EQ(caption("overviewActive"), QStringLiteral("nga 3 përdorues"));
    // 1.234 is shown with two decimals here, while the chart of costs shows three.
    EXPECT_EQ(tile("overviewAi")->value(), QStringLiteral("$1.23"));
    EXPECT_EQ(caption("overviewAi"), QStringLiteral("42 lexime gjithsej"));
    // No stuck sign-ups: 0 in the text colour, the icon in the accent.
    EXPECT_EQ(tile("overviewStuck")->value(), QStringLiteral("0"));
    EXPECT_FALSE(tile("overviewStuck")->tone().has_value());
    EXPECT_EQ(value("overviewStuck")->role(), theme::ColorRole::ink);

    // "Sot" opens the companies registered today.
    QTest::mouseClick(tile("overviewToday"), Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([this] { return find<QWidget>(QStringLiteral("adminSection_companies")) != nullptr; }));
    EXPECT_EQ(page->state().companyDays, std::optional<int>(1));
    // Company A alone: the filter of one day follows the calendar as the tile does, so B stays
    // out.
    EXPECT_EQ(find<AdminTable>(QStringLiteral("companiesTable"))->rowCount(), 1);
    // A tile changes the section without loading again.
    EXPECT_EQ(calls(QStringLiteral("admin_overview")).size(), 1);
}

TEST_F(AdminOverviewTest, AStuckSignUpTurnsItsTileToTheDangerColourAndLeadsToIt)
{
    AdminPage *page = open();
    // The sample holds three sign-ups without a company.
    EXPECT_EQ(tile("overviewStuck")->value(), QStringLiteral("3"));
    EXPECT_EQ(tile("overviewStuck")->tone(), std::optional(theme::ColorRole::danger));
    EXPECT_EQ(value("overviewStuck")->role(), theme::ColorRole::danger);
    for (const auto &[name, section] :
         {std::pair{"overviewStuck", AdminSection::stuck}, std::pair{"overviewActive", AdminSection::users},
          std::pair{"overviewAi", AdminSection::aiCosts},
          std::pair{"overviewCompanies", AdminSection::companies}}) {
        SCOPED_TRACE(name);
        // The click before has left the overview, so it is opened again before the next tile is
        // tapped.
        page->select(AdminSection::overview);
        QTest::mouseClick(tile(name), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([page, to = section] { return page->state().section == to; }));
    }
    // The companies tile came last and opens the list without a limit of days, unlike the tile for
    // today.
    EXPECT_FALSE(page->state().companyDays.has_value());
}

TEST_F(AdminOverviewTest, HoveringADayShowsItsValuesAndDate)
{
    m_net.answer(
        QStringLiteral("admin_insights"),
        Json{{"signups",
              Json::array({Json{{"day", "2026-12-11"}, {"users", 2}, {"active", 5}, {"ai", 0.5}},
                           Json{{"day", "2026-12-12"}, {"users", 0}, {"active", 0}, {"ai", 0}},
                           Json{{"day", "2026-12-13"}, {"users", 3}, {"active", 1}, {"ai", 0.0126}}})}},
        -1);
    open();
    AdminBars *people = chart("overviewUsersChart");
    AdminBars *money = chart("overviewAiChart");
    ASSERT_NE(people, nullptr);
    ASSERT_NE(money, nullptr);
    // Totals over the days of the reply: 2 + 0 + 3 = 5 sign-ups and 5 + 0 + 1 = 6 active.
    EXPECT_EQ(figure(people, 0), QStringLiteral("Regjistrime · 5"));
    EXPECT_EQ(figure(people, 1), QStringLiteral("Aktivë · 6"));
    // The caption of the totals is fixed: it says 30 days although this reply holds three.
    EXPECT_EQ(day(people), QStringLiteral("30 ditë"));
    // 0.5 + 0 + 0.0126 = 0.5126, rounded to three decimals.
    EXPECT_EQ(figure(money, 0), QStringLiteral("USD · $0.513"));

    QWidget *area = people->findChild<QWidget *>(QStringLiteral("barsChart"));
    ASSERT_NE(area, nullptr);
    // Three days share the width, so 5/6 of it is the middle of the last third. The height of 75
    // just has to lie inside the chart.
    QTest::mouseMove(area, QPoint(area->width() * 5 / 6, 75));
    ASSERT_TRUE(waitUntil([&] { return day(people) == QStringLiteral("13.12.2026"); }));
    EXPECT_EQ(figure(people, 0), QStringLiteral("Regjistrime · 3"));
    EXPECT_EQ(figure(people, 1), QStringLiteral("Aktivë · 1"));
    // The first third is the first day; the very right edge is still the last.
    QTest::mouseMove(area, QPoint(area->width() / 6, 75));
    ASSERT_TRUE(waitUntil([&] { return day(people) == QStringLiteral("11.12.2026"); }));
    // The right edge would compute to row 3 of 0 to 2 and is held at the last; a position left of
    // the chart is held at row 0. Without rows there is none to return.
    EXPECT_EQ(AdminBars::rowAt(300, 300, 3), std::optional(2));
    EXPECT_EQ(AdminBars::rowAt(-5, 300, 3), std::optional(0));
    EXPECT_EQ(AdminBars::rowAt(10, 300, 0), std::nullopt);
    // Leaving the chart shows the totals again.
    people->setHovered(std::nullopt);
    EXPECT_EQ(day(people), QStringLiteral("30 ditë"));
    EXPECT_EQ(figure(people, 0), QStringLiteral("Regjistrime · 5"));
}

TEST_F(AdminOverviewTest, TheHighestBarReachesTwoPixelsBelowTheTopAndADayOfZeroDrawsNone)
{
    m_net.answer(QStringLiteral("admin_insights"),
                 Json{{"signups", Json::array({Json{{"day", "2026-12-11"}, {"users", 0}, {"active", 0}},
                                               Json{{"day", "2026-12-12"}, {"users", 8}, {"active", 0}},
                                               Json{{"day", "2026-12-13"}, {"users", 0}, {"active", 0}}})}},
                 -1);
    open();
    QWidget *area = chart("overviewUsersChart")->findChild<QWidget *>(QStringLiteral("barsChart"));
    const QImage image = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The grabbed image is in device pixels while the positions below are in widget units, so
    // isBar() scales each one.
    const qreal ratio = image.devicePixelRatio();
    const QColor accent = theme::Theme::colors().accent;
    const auto isBar = [&](qreal x, qreal y) {
        const QColor pixel = image.pixelColor(int(x * ratio), int(y * ratio));
        // A tolerance of 12 per channel, so that slight blending at the drawn colour still counts
        // as the accent.
        return std::abs(pixel.red() - accent.red()) < 12 && std::abs(pixel.green() - accent.green()) < 12 &&
               std::abs(pixel.blue() - accent.blue()) < 12;
    };
    const qreal slot = area->width() / 3.0;
    // The first series' bar of the middle day, at the middle of its width.
    const qreal bar = (slot - 2 * 0.22 * slot) / 2;
    const qreal x = slot + 0.22 * slot + bar / 2;
    // Accent at 4 and none at 0.5 puts the top of the bar between them; the check near the bottom
    // shows that it reaches down.
    EXPECT_TRUE(isBar(x, 4));
    EXPECT_TRUE(isBar(x, area->height() - 2));
    EXPECT_FALSE(isBar(x, 0.5));
    // The days of zero draw nothing in their slots.
    EXPECT_FALSE(isBar(0.22 * slot + bar / 2, area->height() - 2));
    EXPECT_FALSE(isBar(2 * slot + 0.22 * slot + bar / 2, area->height() - 2));
}

TEST_F(AdminOverviewTest, WithoutDaysTheChartsShowZeroTotalsAndTheOverviewListsTheLatestEightOpenings)
{
    Json opens = Json::array();
    // Eleven openings an hour apart, newest first: more than the eight the overview lists, so the
    // cut shows.
    for (int i = 0; i < 11; ++i)
        opens.push_back(Json{{"email", "p" + std::to_string(i) + "@x.co"},
                             {"platform", "web"},
                             {"created_at", ago(i * kHour)}});
    // The reply has no signups at all, which the charts must take as no days.
    m_net.answer(QStringLiteral("admin_insights"), Json{{"opens", opens}}, -1);
    AdminPage *page = open();
    EXPECT_EQ(figure(chart("overviewUsersChart"), 0), QStringLiteral("Regjistrime · 0"));
    EXPECT_EQ(figure(chart("overviewUsersChart"), 1), QStringLiteral("Aktivë · 0"));
    EXPECT_EQ(figure(chart("overviewAiChart"), 0), QStringLiteral("USD · $0.000"));
    EXPECT_EQ(day(chart("overviewAiChart")), QStringLiteral("30 ditë"));
    // The overview and the logins section both name their table loginsList, so the search starts
    // at the overview's own part.
    auto *latest = find<QWidget>(QStringLiteral("overviewLogins"))
                       ->findChild<AdminTable *>(QStringLiteral("loginsList"));
    ASSERT_NE(latest, nullptr);
    EXPECT_EQ(latest->rowCount(), 8);
    find<shared::MButton>(QStringLiteral("overviewAllLogins"))->click();
    ASSERT_TRUE(waitUntil([page] { return page->state().section == AdminSection::logins; }));
    // The state changes before the new section need be there; the rows are counted once its widget
    // exists.
    ASSERT_TRUE(
        waitUntil([this] { return find<QWidget>(QStringLiteral("adminSection_logins")) != nullptr; }));
    EXPECT_EQ(find<AdminTable>(QStringLiteral("loginsList"))->rowCount(), 11);
}

TEST_F(AdminOverviewTest, NarrowTheTilesAndChartsTakeTheWholeWidth)
{
    // Narrow enough for one column. Equal widths above 600 of the 760 leave no room for a second
    // tile beside the first, and the larger y shows that they are stacked.
    open(760);
    AdminKpi *first = tile("overviewCompanies");
    AdminKpi *last = tile("overviewStuck");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), last->width());
    EXPECT_GT(first->width(), 600);
    EXPECT_GT(last->y(), first->y());
    // The parent is measured, as it is the frame around the chart that takes the width.
    auto *users = chart("overviewUsersChart")->parentWidget();
    auto *money = chart("overviewAiChart")->parentWidget();
    EXPECT_EQ(users->width(), money->width());
    EXPECT_GT(money->y(), users->y());
}

} // namespace
} // namespace mirovel::features::back_office
