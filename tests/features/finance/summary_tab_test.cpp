/*
 * Tests the summary tab from its parts up: the period behind each range, the bars and labels of
 * the month chart, then the whole page with tiles, chart and overdue table. The page tests first
 * store invoices, payments and expenses in the service, then open the page and wait for its loaded
 * content before reading figures. The page's clock and the stored days come from the same source,
 * so both agree on what today is.
 */
#include "backend/settings.h"
#include "features/finance/figure_card.h"
#include "features/finance/finance_page.h"
#include "features/finance/summary_tab.h"
#include "finance_fixture.h"
#include "shared/m_table.h"
#include "shared/m_tabs.h"
#include "shared/page.h"

#include <QTableView>
#include <QTimeZone>

namespace mirovel::features::finance {
namespace {

using shared::LoaderView;
using test::FinanceFixture;

TEST(SummaryPeriod, EachRangeIsHalfOpenAndCarriesIntoTheYear)
{
    struct Case
    {
        SummaryRange range;
        QDate today, from, to;
    };
    // The end is the first day after the period, so 31 March still falls in the month that ends at
    // 1 April. December's end moves to the next year, and last month seen from January begins in
    // the December before. All time is not open-ended, it runs between two fixed dates.
    const Case cases[] = {
        {SummaryRange::thisMonth, {2026, 3, 31}, {2026, 3, 1}, {2026, 4, 1}},
        {SummaryRange::thisMonth, {2026, 12, 5}, {2026, 12, 1}, {2027, 1, 1}},
        {SummaryRange::lastMonth, {2026, 1, 15}, {2025, 12, 1}, {2026, 1, 1}},
        {SummaryRange::thisYear, {2026, 3, 7}, {2026, 1, 1}, {2027, 1, 1}},
        {SummaryRange::allTime, {2026, 3, 7}, {2000, 1, 1}, {2100, 1, 1}},
    };
    for (const Case &c : cases) {
        const Period period = summaryPeriod(c.range, c.today);
        EXPECT_EQ(period.from, c.from) << int(c.range);
        EXPECT_EQ(period.to, c.to) << int(c.range);
    }
    // The month has two digits, but the year is its last two digits as a plain number: 2026 gives
    // 26 and 2005 gives 5, with no zero in front.
    EXPECT_EQ(chartMonthLabel(QDate(2026, 3, 1)), QStringLiteral("03.26"));
    EXPECT_EQ(chartMonthLabel(QDate(2005, 11, 1)), QStringLiteral("11.5"));
}

TEST(MonthChart, BarsGrowWithTheLargestMonthAndNeverBelowZero)
{
    MonthChart chart;
    QList<MonthChart::Month> months;
    // Six months of zero leave no largest month to scale by. Each bar then keeps the base height
    // of 4 and carries no text.
    for (int i = 0; i < 6; ++i)
        months.append({QDate(2026, 1, 1).addMonths(i), 0});
    chart.setMonths(months);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(chart.barHeight(i), 4);
        EXPECT_TRUE(chart.valueText(i).isEmpty());
    }

    months[3].collected = 1000;
    months[4].collected = 250;
    months[5].collected = -50; // refunds over payments
    chart.setMonths(months);
    // The heights fit a base of 4 plus 90 times the share of the largest month: 1000 gives 4 + 90
    // = 94, and 250 gives 4 + 22.5 = 26.5. A month below zero gets no bar, not even the base, but
    // its amount is still written.
    EXPECT_EQ(chart.barHeight(3), 94);
    EXPECT_DOUBLE_EQ(chart.barHeight(4), 26.5);
    EXPECT_EQ(chart.barHeight(5), 0);
    EXPECT_EQ(chart.valueText(3), QStringLiteral("1.000 €"));
    EXPECT_EQ(chart.valueText(5), QStringLiteral("\u221250 €"));
}

class SummaryTabTest : public FinanceFixture
{
protected:
    // Sets the role on a copy of the company and hands the page a clock that is asked anew at each
    // call, so the page follows the service's time zone.
    FinancePage *open(engine::RoleSet role = engine::roles::Owner)
    {
        app::Company company = m_company;
        company.role = role;
        return showPage(new FinancePage(*m_repo, company, [] { return serviceNow(); }), 1200, 900);
    }

    /** The summary's content once loaded. */
    QWidget *loaded(FinancePage *page)
    {
        // The search is repeated in each round because the loader may not exist yet, and a hidden
        // or still loading one does not end the wait. Without any loader the result is null, so
        // callers assert it before use.
        LoaderView *loader = nullptr;
        (void)waitUntil([&] {
            loader = page->findChild<LoaderView *>(QStringLiteral("summaryLoader"));
            return loader && loader->isVisible() && loader->state() == LoaderView::State::loaded;
        });
        return loader ? loader->content() : nullptr;
    }

    /** The time now in the service's own zone. The invoices it issues carry its day, so the page's
     *  clock and the days the test writes follow that zone too: near midnight the machine's day is
     *  another, and on a month's last evening This month would leave the invoice out. */
    static QDateTime serviceNow()
    {
        // The moment stays the same and just its calendar reading changes: 23:30 in UTC is already
        // 00:30 of the next day in a zone one hour ahead.
        return QDateTime::currentDateTime().toTimeZone(
            QTimeZone(backend::Settings::forTests().timeZone.toUtf8()));
    }
    static QDate today() { return serviceNow().date(); }
    static QString day(int offset) { return today().addDays(offset).toString(Qt::ISODate); }
};

TEST_F(SummaryTabTest, TilesFollowTheRoleAndTheFiguresAreTheServices)
{
    struct Case
    {
        engine::RoleSet role;
        int tabs;
        int tiles;
    };
    // The role decides how many tabs and tiles are shown: Sales gets three of each, the other
    // roles here five. The amounts do not change with it, as each round reads the same single
    // invoice.
    const Case cases[] = {{engine::roles::Sales, 3, 3},
                          {engine::roles::Owner, 5, 5},
                          {engine::roles::Admin, 5, 5},
                          {engine::roles::Accountant, 5, 5}};
    // The line of 100 comes out as 100,00 outstanding, so no VAT is added on top here.
    const QString id = issue(Json::array({line("Montim", 1, 100)}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.role);
        FinancePage *page = open(c.role);
        EXPECT_EQ(find<shared::MTabs>(QStringLiteral("financeTabs"))->labels().size(), c.tabs);
        QWidget *content = loaded(page);
        ASSERT_TRUE(content);
        EXPECT_EQ(content->findChildren<FigureCard *>().size(), c.tiles);
        auto *outstanding = content->findChild<FigureCard *>(QStringLiteral("summaryOutstanding"));
        ASSERT_TRUE(outstanding);
        EXPECT_EQ(outstanding->value(), QStringLiteral("100,00 €"));
        EXPECT_EQ(outstanding->valueColor(), theme::ColorRole::warn);
        EXPECT_EQ(outstanding->foot(), QStringLiteral("1 invoice"));
        // Nothing collected: six bars of 4 without values.
        auto *chart = content->findChild<MonthChart *>(QStringLiteral("summaryChart"));
        ASSERT_TRUE(chart);
        ASSERT_EQ(chart->months().size(), 6);
        // The last of the six bars is the current month, held as its first day.
        EXPECT_EQ(chart->months().last().month, QDate(today().year(), today().month(), 1));
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(chart->barHeight(i), 4);
            EXPECT_TRUE(chart->valueText(i).isEmpty());
        }
        EXPECT_TRUE(content->findChild<QWidget *>(QStringLiteral("summaryNoOverdue")));
    }
    Q_UNUSED(id);
}

TEST_F(SummaryTabTest, ExpensesAndCollectionsFillTheirTilesAndTheRangeReloads)
{
    const QString id = issue(Json::array({line("Dritare", 1, 500)}));
    // The payment and the invoice's paid figure are two separate records, so the test writes both
    // and keeps them in agreement. 500 − 120 leaves the 380 outstanding checked further down.
    insertRow(QStringLiteral("payments"), Json{{"invoice_id", id.toStdString()},
                                               {"amount", 120},
                                               {"method", "cash"},
                                               {"kind", "payment"},
                                               {"paid_at", day(0).toStdString()}});
    setRow(QStringLiteral("invoices"), id, Json{{"paid", 120}, {"status", "partial"}});
    insertRow(QStringLiteral("expenses"),
              Json{{"category", "rent"}, {"amount", 200}, {"spent_at", day(0).toStdString()}});

    FinancePage *page = open();
    QWidget *content = loaded(page);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->findChild<FigureCard *>(QStringLiteral("summaryCollected"))->value(),
              QStringLiteral("120,00 €"));
    EXPECT_EQ(content->findChild<FigureCard *>(QStringLiteral("summaryInvoiced"))->value(),
              QStringLiteral("500,00 €"));
    EXPECT_EQ(content->findChild<FigureCard *>(QStringLiteral("summaryExpenses"))->value(),
              QStringLiteral("200,00 €"));
    auto *net = content->findChild<FigureCard *>(QStringLiteral("summaryNet"));
    // Net is what was collected less the expenses, 120 − 200 = −80. Taken from the invoiced 500 it
    // would be a gain of 300.
    EXPECT_EQ(net->value(), QStringLiteral("\u221280,00 €"));
    EXPECT_EQ(net->valueColor(), theme::ColorRole::danger);
    auto *chart = content->findChild<MonthChart *>(QStringLiteral("summaryChart"));
    EXPECT_DOUBLE_EQ(chart->months().last().collected, 120);
    // The current month is the one month with money and so the largest, which gives it the full
    // height.
    EXPECT_EQ(chart->barHeight(5), 94);

    // Last month holds none of it; Outstanding is the same in every range.
    page->setSummaryRange(int(SummaryRange::lastMonth));
    // The content is fetched again after the change of range, because the widgets found before may
    // belong to the content it replaces.
    content = loaded(page);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->findChild<FigureCard *>(QStringLiteral("summaryCollected"))->value(),
              QStringLiteral("0,00 €"));
    EXPECT_EQ(content->findChild<FigureCard *>(QStringLiteral("summaryOutstanding"))->value(),
              QStringLiteral("380,00 €"));
}

TEST_F(SummaryTabTest, ATapInNeedsAttentionOpensThatInvoice)
{
    const QString late = issue(Json::array({line("Montim", 1, 80)}));
    // The due days are set after issuing so that one invoice fell due yesterday and the other
    // falls due today. One row is expected below, which shows that a due day of today does not yet
    // need attention.
    setRow(QStringLiteral("invoices"), late, Json{{"due_date", day(-1).toStdString()}});
    const QString dueToday = issue(Json::array({line("Xham", 1, 40)}));
    setRow(QStringLiteral("invoices"), dueToday, Json{{"due_date", day(0).toStdString()}});

    FinancePage *page = open();
    QWidget *content = loaded(page);
    ASSERT_TRUE(content);
    auto *table = content->findChild<shared::MTable *>(QStringLiteral("summaryOverdue"));
    ASSERT_TRUE(table);
    auto *model = qobject_cast<shared::MTableModel *>(table->model());
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->cell(0, 1)->text, QStringLiteral("–"));
    EXPECT_EQ(model->cell(0, 2)->text, today().addDays(-1).toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(model->cell(0, 3)->text, QStringLiteral("80,00 €"));
    EXPECT_EQ(model->cell(0, 3)->color, theme::ColorRole::danger);

    QTableView *view = table->view();
    // The click goes to the viewport and not to the table, since visualRect gives positions in the
    // viewport's coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, 0)).center());
    // The tap must do two things: open the invoice of that very row, known by its id, and move the
    // page to the invoices tab.
    ASSERT_TRUE(waitUntil([&] { return page->openInvoice() == late; }));
    EXPECT_EQ(page->tab(), FinancePage::invoicesTab);
}

} // namespace
} // namespace mirovel::features::finance
