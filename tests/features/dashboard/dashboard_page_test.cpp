/*
 * Tests the dashboard page end to end: rows go into the backend store or through the repo, a page
 * is opened on them, and widgets found by object name are compared with the expected figures and
 * texts. The fixture's navigator records requests as strings such as "goTo 5 1" or "newQuote",
 * which is how a test sees where a click leads. Rows have to be in place before open(), because an
 * open page is not told of later changes to the store. Roles and trades are varied on a copy of
 * the fixture's company. One plain test at the end of the texts checks wording without a page.
 */
#include "../support/company_fixture.h"
#include "features/dashboard/dashboard_page.h"
#include "features/dashboard/dashboard_texts.h"
#include "features/dashboard/kpi_tile.h"
#include "features/dashboard/onboarding_card.h"
#include "features/shell/module_registry.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/m_table.h"
#include "shared/page.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QTest>

namespace mirovel::features::dashboard {
namespace {

using mirovel::test::CompanyFixture;

class DashboardPageTest : public CompanyFixture
{
protected:
    // A failed load ends the wait as well, so a test that cares must check the loader's state
    // itself, as the offline test does. The company is a parameter so that a test can pass a copy
    // with another role or trade while m_company stays as it was.
    DashboardPage *open(const app::Company &company)
    {
        auto *page = showPage(new DashboardPage(*m_repo, company, m_navigator));
        EXPECT_TRUE(waitUntil([page] {
            return page->loader()->state() == shared::LoaderView::State::loaded ||
                   page->loader()->state() == shared::LoaderView::State::failed;
        }));
        return page;
    }

    // The repo creates the quote, then the status and total are written over it in the store, so a
    // test gets an exact total without building quote lines. The update matches the row by id, so
    // creation has to be finished first, hence the blocking wait.
    QString quote(const char *status, double total)
    {
        const QString id = mirovel::test::waitFor(m_repo->createQuote(std::nullopt));
        onStore([id, status, total](backend::Store &store) {
            backend::updateRows(store, QStringLiteral("quotes"), Json{{"status", status}, {"total", total}},
                                QStringLiteral("id = ?"), {id});
            return Json();
        });
        return id;
    }

    // Numbers run on from m_orders, which is not set back when a test deletes its orders: a first
    // case with two orders uses 2026-1 and 2026-2, and the next case starts at 2026-3.
    void order(const char *status)
    {
        insertRow(QStringLiteral("orders"),
                  Json{{"number", "2026-" + std::to_string(++m_orders)}, {"status", status}});
    }

    // Gives null when there is no tile of that name, so a test asserts on one tile before it reads
    // through the pointer.
    KpiTile *tile(const char *name) { return find<KpiTile>(QString::fromLatin1(name)); }

    int m_orders = 0;
};

TEST_F(DashboardPageTest, TheFiveTilesShowTheCompanysFigures)
{
    struct Case
    {
        const char *name;
        std::vector<const char *> orders;
        QString active;
        bool dot;
        QString ready;
    };
    // An order counts as active while it is neither done nor cancelled. In the second case
    // "cutting" and "ready" make 2 active, and "ready" is counted a second time on the ready tile.
    const std::vector<Case> cases = {
        {"no order in the workshop: no dot",
         {"done", "cancelled"},
         QStringLiteral("0"),
         false,
         QStringLiteral("0")},
        {"orders at work: the dot",
         {"cutting", "ready", "done"},
         QStringLiteral("2"),
         true,
         QStringLiteral("1")},
    };
    // Draft, sent and viewed are the open quotes: three of them, 1234.4 + 100.2 + 0 = 1334.6.
    // Accepted and converted are the won ones: 2500 + 1499.6 = 3999.6, shown rounded as 4.000 €.
    // The rejected quote must appear in neither sum.
    quote("draft", 1234.4);
    quote("sent", 100.2);
    quote("viewed", 0.0);
    quote("accepted", 2500.0);
    quote("converted", 1499.6);
    quote("rejected", 800.0);
    insertRow(QStringLiteral("customers"), Json{{"name", "Ana"}});
    insertRow(QStringLiteral("customers"), Json{{"name", "Besa"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Quotes and customers stay for both cases, but orders are cleared so that the second case
        // counts its own three and not the two of the first.
        onStore([](backend::Store &store) {
            store.exec(QStringLiteral("DELETE FROM orders"));
            return Json();
        });
        for (const char *status : c.orders)
            order(status);
        open(m_company);
        ASSERT_TRUE(tile("kpiOpen"));
        EXPECT_EQ(tile("kpiOpen")->label(), "Open quotes");
        EXPECT_EQ(tile("kpiOpen")->value(), "3");
        EXPECT_EQ(tile("kpiOpen")->sub(), "1.335 €"); // 1334.60, no decimals
        EXPECT_EQ(tile("kpiWon")->value(), "4.000 €");
        EXPECT_EQ(tile("kpiWon")->sub(), "");
        EXPECT_EQ(tile("kpiActive")->value(), c.active);
        EXPECT_EQ(tile("kpiActive")->hasAccent(), c.dot);
        EXPECT_EQ(tile("kpiReady")->value(), c.ready);
        EXPECT_EQ(tile("kpiCustomers")->label(), "Customers");
        EXPECT_EQ(tile("kpiCustomers")->value(), "2");
        // The accent belongs to the active tile: the ready tile stays without it even in the
        // second case, where one order is ready.
        EXPECT_FALSE(tile("kpiReady")->hasAccent());
    }
}

TEST_F(DashboardPageTest, EightNewestQuotesWithTheOfflineDraftFirstAndCachedFiguresOffline)
{
    // Nine quotes are one more than the list shows, so the row count of 8 below proves the cut.
    for (int i = 0; i < 9; ++i)
        quote("draft", 10.0 * (i + 1));
    DashboardPage *page = open(m_company);
    auto *table = find<shared::MTable>(QStringLiteral("recentQuotesTable"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->model()->rowCount(), 8);
    // Column 1 holds the customer, and quote() creates its quotes without one.
    EXPECT_EQ(table->model()->index(0, 1).data().toString(), "No customer");

    // Offline: the figures read before show, and a draft made offline leads the list.
    m_net.setOffline(true);
    // The id is kept because the tap at the end must open exactly this draft, which exists on the
    // device but not yet in the store.
    const QString draft = mirovel::test::waitFor(m_repo->createQuote(std::nullopt));
    page = open(m_company);
    // open() also returns after a failed load, so the state is asserted here: without a network
    // the page must still count as loaded, from what was read earlier.
    ASSERT_EQ(page->loader()->state(), shared::LoaderView::State::loaded)
        << page->loader()->failureText().toStdString();
    // The figure stays at 9 although the offline draft is a tenth open quote: the tiles show the
    // cached figures, while the list below does take the draft in.
    EXPECT_EQ(tile("kpiOpen")->value(), "9");
    table = find<shared::MTable>(QStringLiteral("recentQuotesTable"));
    ASSERT_TRUE(table);
    // The draft takes one of the eight places, so the list does not grow to nine.
    EXPECT_EQ(table->model()->rowCount(), 8);
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), "OFFLINE");
    emit table->rowTapped(0);
    // With no call recorded yet the index is -1, for which QList::value gives an empty string
    // instead of failing, so the condition can be polled from the start.
    EXPECT_TRUE(waitUntil([&] {
        return m_navigator.calls.value(m_navigator.calls.size() - 1) == QStringLiteral("openQuote ") + draft;
    }));
}

TEST_F(DashboardPageTest, ATappedQuoteOpensThatQuoteAlsoOnceSortedByTotal)
{
    // Maps the total as the table prints it to the quote's id, so a row can be identified by its
    // text. QMap keeps its keys in string order, which for these three equals the order of the
    // amounts; the sorted pass relies on that.
    const QMap<QString, QString> idOfTotal{{QStringLiteral("10,00 €"), quote("draft", 10)},
                                           {QStringLiteral("20,00 €"), quote("sent", 20)},
                                           {QStringLiteral("30,00 €"), quote("accepted", 30)}};
    open(m_company);
    auto *table = find<shared::MTable>(QStringLiteral("recentQuotesTable"));
    ASSERT_TRUE(table);
    QTableView *view = table->view();
    // The same page is clicked through twice, first as loaded and then sorted by the total in
    // column 3. A page that looked up the quote by its row in the unsorted data would open the
    // wrong one in the second pass.
    for (const bool sorted : {false, true}) {
        if (sorted)
            table->sortByColumn(3, Qt::AscendingOrder);
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE(std::to_string(row) + (sorted ? " sorted" : ""));
            // The total is read from the view's own model, so it belongs to the row as displayed.
            // No order is assumed for the unsorted pass.
            const QString total = view->model()->index(row, 3).data().toString();
            if (sorted)
                EXPECT_EQ(total, idOfTotal.keys().at(row));
            // Cleared before the click, so that the comparison below covers this one click and
            // also catches a second request.
            m_navigator.calls.clear();
            // visualRect is given in viewport coordinates, so the click has to go to the viewport
            // and not to the view.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(row, 1)).center());
            EXPECT_TRUE(waitUntil([&] { return !m_navigator.calls.isEmpty(); }));
            EXPECT_EQ(m_navigator.calls, QStringList{QStringLiteral("openQuote ") + idOfTotal.value(total)});
        }
    }
}

TEST_F(DashboardPageTest, TheTitleIsTheCompanysNameAsItIsNowNotAsItWasWhenTheAppOpened)
{
    // Saved through the repo, so the store has the new name while m_company in memory still
    // carries the old one.
    mirovel::test::waitFor(m_repo->saveCompany(Json{{"name", "Dritare e Re"}}));
    DashboardPage *page = open(m_company); // the company as read at the start, under its old name
    auto *header = page->findChild<shared::PageHeader *>(QStringLiteral("dashboardHeader"));
    ASSERT_TRUE(header);
    // open() waits for the loader alone, and the header may take over the stored name later, so
    // the title is polled.
    EXPECT_TRUE(waitUntil([header] { return header->title() == QStringLiteral("Dritare e Re"); }))
        << header->title().toStdString();
}

TEST_F(DashboardPageTest, AnEmptyCompanyShowsTheEmptyStateWithNewQuote)
{
    open(m_company);
    ASSERT_TRUE(find<shared::EmptyState>(QStringLiteral("noQuotesState")));
    // The table is absent here, not just hidden: the lookup gives null.
    EXPECT_FALSE(find<shared::MTable>(QStringLiteral("recentQuotesTable")));
    find<shared::MButton>(QStringLiteral("noQuotesNewQuote"))->click();
    EXPECT_EQ(m_navigator.calls, QStringList{QStringLiteral("newQuote")});
}

TEST_F(DashboardPageTest, WaitingMeasurementsGiveTheSingularOrThePluralStrip)
{
    struct Case
    {
        int count;
        QString text;
    };
    // The counts must not fall from case to case, because rows are added and not removed: made
    // carries over, so the cases insert 0, 1 and 1 rows.
    const std::vector<Case> cases = {
        {0, QString()},
        {1, QStringLiteral("1 new site measurement is waiting for a quote.")},
        {2, QStringLiteral("2 new site measurements are waiting for a quote.")},
    };
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        for (; made < c.count; ++made)
            insertRow(QStringLiteral("visits"), Json{{"kind", "measurement"},
                                                     {"sent_at", "2026-03-07T09:00:00Z"},
                                                     {"starts_at", "2026-03-07T08:00:00Z"}});
        DashboardPage *page = open(m_company);
        // Until the count is read it has no value. Without this wait the case of zero could pass
        // simply because the strip was not shown yet.
        ASSERT_TRUE(waitUntil([page] { return page->measurementCount().has_value(); }));
        auto *strip = find<QAbstractButton>(QStringLiteral("measurementStrip"));
        // For zero the strip exists but is hidden, which is why it can be read here without a null
        // check.
        EXPECT_EQ(strip->isVisible(), c.count > 0);
        if (c.count > 0) {
            EXPECT_EQ(find<shared::MLabel>(QStringLiteral("measurementText"))->text(), c.text);
            strip->click();
            EXPECT_EQ(m_navigator.calls.last(), "goTo 5 1");
        }
    }
}

TEST(DashboardTexts, TheMeasurementsStripAgreesWithItsCount)
{
    struct Row
    {
        l10n::Lang lang;
        int n;
        const char *text;
    };
    // Serbian goes by the last digit: 1 takes the singular (21), 2 takes "nova merenja" with
    // "čekaju" (22), and 5 takes "novih". Numbers ending in 11 break the pattern and go with 5,
    // hence the rows for 11 and 111. English and Albanian part one from the rest, so 21 and 101
    // are plural there.
    const std::vector<Row> rows = {
        {l10n::Lang::sr, 1, "1 novo merenje sa terena čeka ponudu."},
        {l10n::Lang::sr, 2, "2 nova merenja sa terena čekaju ponudu."},
        {l10n::Lang::sr, 5, "5 novih merenja sa terena čeka ponudu."},
        {l10n::Lang::sr, 11, "11 novih merenja sa terena čeka ponudu."},
        {l10n::Lang::sr, 21, "21 novo merenje sa terena čeka ponudu."},
        {l10n::Lang::sr, 22, "22 nova merenja sa terena čekaju ponudu."},
        {l10n::Lang::sr, 111, "111 novih merenja sa terena čeka ponudu."},
        {l10n::Lang::en, 1, "1 new site measurement is waiting for a quote."},
        {l10n::Lang::en, 21, "21 new site measurements are waiting for a quote."},
        {l10n::Lang::sq, 1, "1 matje e re nga terreni pret ofertë."},
        {l10n::Lang::sq, 101, "101 matje të reja nga terreni presin ofertë."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(texts::newMeasurements(l10n::S(row.lang), row.n), QString::fromUtf8(row.text));
    }
    // The arguments are the steps done and the total. The text before the count is left open by
    // comparing the ending alone.
    EXPECT_TRUE(
        texts::checklistSubtitle(l10n::S(l10n::Lang::en), 1, 1).endsWith(QStringLiteral("1 of 1 step.")));
    EXPECT_TRUE(
        texts::checklistSubtitle(l10n::S(l10n::Lang::en), 2, 5).endsWith(QStringLiteral("2 of 5 steps.")));
}

TEST_F(DashboardPageTest, OnlyManagersGetAddStaffAndTheChecklist)
{
    struct Case
    {
        const char *role;
        bool manager;
    };
    for (const Case &c :
         std::vector<Case>{{"owner", true}, {"admin", true}, {"sales", false}, {"accountant", false}}) {
        SCOPED_TRACE(c.role);
        app::Company company = m_company;
        company.role = engine::roles::fromName(c.role);
        DashboardPage *page = open(company);
        // Without the right, the button and the checklist are not built at all, so the test
        // compares pointers and not visibility.
        EXPECT_EQ(find<shared::MButton>(QStringLiteral("addStaffButton")) != nullptr, c.manager);
        EXPECT_EQ(page->onboarding() != nullptr, c.manager);
        EXPECT_TRUE(find<shared::MButton>(QStringLiteral("newQuoteButton")));
        if (c.manager) {
            // The card reads its state separately from the page's loader, so a loaded page does
            // not mean that the card has decided whether to show.
            ASSERT_TRUE(waitUntil([page] { return page->onboarding()->onboarding().has_value(); }));
            EXPECT_TRUE(page->onboarding()->isVisible());
            find<shared::MButton>(QStringLiteral("addStaffButton"))->click();
            EXPECT_EQ(m_navigator.calls.last(), "goTo 8 0");
        }
    }
    EXPECT_EQ(find<shared::PageHeader>(QStringLiteral("dashboardHeader"))->title(), "Dritare Sh.p.k.");
}

TEST_F(DashboardPageTest, EveryControlOfEachRoleIsHiddenOrLeadsWhereTheRoleMayGo)
{
    // One quote and one waiting measurement serve all the cases, so a difference between them
    // comes from role and trade and not from the data.
    const QString id = quote("sent", 10);
    insertRow(QStringLiteral("visits"), Json{{"kind", "measurement"},
                                             {"sent_at", "2026-03-07T09:00:00Z"},
                                             {"starts_at", "2026-03-07T08:00:00Z"}});
    struct Case
    {
        const char *role;
        const char *trade;
        bool quotes; // "New quote" and the quote rows
        bool strip;  // the waiting measurements
    };
    // The two flags are independent: production in windows gets the strip without the quotes,
    // sales in glass the quotes without the strip.
    const std::vector<Case> cases = {
        {"owner", "windows", true, true},      {"admin", "windows", true, true},
        {"sales", "windows", true, true},      {"accountant", "windows", true, true},
        {"partner", "windows", true, true},    {"production", "windows", false, true},
        {"production", "glass", false, false}, {"sales", "glass", true, false},
    };
    // The module each navigator request leads to.
    const auto moduleOf = [](const QString &call) {
        if (call.startsWith(QStringLiteral("openQuote")) || call.startsWith(QStringLiteral("newQuote")))
            return shell::Module::quotes;
        return shell::Module(call.section(QLatin1Char(' '), 1, 1).toInt());
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.role) + " in " + c.trade);
        app::Company company = m_company;
        company.role = engine::roles::fromName(c.role);
        company.trade = QLatin1String(c.trade);
        DashboardPage *page = open(company);
        // The count must arrive for every role here, also for those that are not shown the strip;
        // otherwise a strip still missing could be taken for a hidden one.
        ASSERT_TRUE(waitUntil([page] { return page->measurementCount().has_value(); }));
        // Each control shown is clicked; what it asks must be a module the member is offered.
        QStringList asked;
        // A control that is absent or hidden is passed over, so this check alone would accept an
        // empty page; the expectations after it settle what had to be there. ASSERT_EQ leaves just
        // this lambda when it fails, and the test goes on with the next control.
        const auto click = [&](QAbstractButton *button, const char *name) {
            if (!button || !button->isVisible())
                return;
            SCOPED_TRACE(name);
            m_navigator.calls.clear();
            button->click();
            ASSERT_EQ(m_navigator.calls.size(), 1);
            EXPECT_TRUE(shell::offered(moduleOf(m_navigator.calls[0]), company))
                << m_navigator.calls[0].toStdString();
            asked << m_navigator.calls[0];
        };
        click(find<shared::MButton>(QStringLiteral("newQuoteButton")), "newQuoteButton");
        click(find<shared::MButton>(QStringLiteral("addStaffButton")), "addStaffButton");
        click(find<QAbstractButton>(QStringLiteral("measurementStrip")), "measurementStrip");
        auto *table = find<shared::MTable>(QStringLiteral("recentQuotesTable"));
        // Rows are not buttons, so the helper above cannot click them. The row is clicked with the
        // mouse and the request is waited for.
        if (table && table->isVisible()) {
            QTableView *view = table->view();
            m_navigator.calls.clear();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(0, 1)).center());
            EXPECT_TRUE(waitUntil([&] { return !m_navigator.calls.isEmpty(); }));
            EXPECT_EQ(m_navigator.calls, QStringList{QStringLiteral("openQuote ") + id});
            EXPECT_TRUE(shell::offered(shell::Module::quotes, company));
            asked << m_navigator.calls.value(0);
        }
        // The other half of the check: asked holds what the clicks really requested, so a control
        // wrongly hidden from a role fails here, just as one wrongly shown does.
        EXPECT_EQ(asked.contains(QStringLiteral("newQuote")), c.quotes) << asked.join(u',').toStdString();
        EXPECT_EQ(asked.contains(QStringLiteral("openQuote ") + id), c.quotes);
        EXPECT_EQ(asked.contains(QStringLiteral("goTo 5 1")), c.strip);
        EXPECT_EQ(find<shared::MLabel>(QStringLiteral("recentQuotesCaption")) != nullptr, c.quotes);
    }
}

} // namespace
} // namespace mirovel::features::dashboard
