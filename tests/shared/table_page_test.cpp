/*
 * Builds table pages over three items, read by a coroutine or handed over directly, and checks
 * what they show after sorting, filtering, resizing, tapping and replacing rows. The usual path is
 * makePage(), then any filters or empty state, then waitLoaded(), which runs the event loop until
 * the read is done, and then column() to read cell texts back from the model. The reader counts
 * its runs in m_reads, so a test can tell a fresh read from rows that were merely filtered again.
 */
#include "kit_test_support.h"
#include "l10n/strings.h"
#include "l10n/strings_scope.h"
#include "shared/filter_chip.h"
#include "shared/m_button.h"
#include "shared/table_page.h"

#include <QAbstractItemModelTester>
#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <stdexcept>

namespace mirovel::shared {
namespace {

using namespace std::chrono_literals;

/** A row as a stock or quote list would have it. */
struct Item
{
    // Names the row to the page through setRowId(), comes back in the activated signal and ends up
    // in the name of the row's mark, so it must differ between rows.
    QString id;
    QString name;
    double amount = 0;
    bool low = false;
};

class TablePageTest : public test::EnglishKitWindowTest
{
protected:
    /** A page over `items`, read after a short wait; `fail` makes the read fail instead. */
    TablePage<Item> *makePage(std::vector<Item> items, bool fail = false)
    {
        // A test may build several pages, and each one counts its reads from zero.
        m_reads = 0;
        int *reads = &m_reads;
        auto *page = new TablePage<Item>(
            QStringLiteral("items"),
            [items, fail, reads]() -> QCoro::Task<std::vector<Item>> {
                ++*reads;
                // Makes the read finish in a later turn of the event loop, so rows are there only
                // after waitLoaded(). The captures read after the wait live in the lambda object
                // and not in the coroutine's frame, so the lambda has to outlive the read.
                co_await QCoro::sleepFor(5ms);
                // The two-line message is there to be recognised: the failure test expects the
                // page to show its general text instead.
                if (fail)
                    throw std::runtime_error("read failed\nsecond line");
                co_return items;
            },
            window.get());
        // One column of each kind: plain text, a widget that is left out when the page is narrow,
        // and a number whose fixed width of 120 gives way to a flexible one through narrowCol.
        page->setColumns({
            {.col = {QStringLiteral("Name"), 3, std::nullopt, false},
             .cell = [](const Item &item) { return MCell::plain(item.name); }},
            {.col = {QStringLiteral("Mark"), 1, 60, false},
             .widget =
                 [](const Item &item) {
                     // Carries the item's id in its object name, which is how the tests tell whose
                     // row a widget sits on.
                     auto *mark = new QLabel(QStringLiteral("•"));
                     mark->setObjectName(QStringLiteral("mark_") + item.id);
                     return mark;
                 },
             .hideWhenNarrow = true},
            {.col = {QStringLiteral("Amount"), 1, 120, true},
             .cell =
                 [](const Item &item) { return MCell::number(item.amount, QString::number(item.amount)); },
             .narrowCol = MCol{QStringLiteral("Amount"), 2, std::nullopt, true}},
        });
        page->setRowId([](const Item &item) { return item.id; });
        page->resize(800, 500);
        page->show();
        return page;
    }

    // The column number counts within the current layout: Amount is column 2 on a wide page and
    // column 1 once Mark is left out.
    static QStringList column(TablePageView *page, int col)
    {
        QStringList texts;
        QAbstractItemModel *model = page->table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, col).data().toString();
        return texts;
    }

    // Runs the event loop while it waits and gives false on a timeout. Only for pages with a
    // reader, as a page over rows at hand has no loader.
    static bool waitLoaded(TablePageView *page)
    {
        return QTest::qWaitFor([page] { return page->loader()->state() == LoaderView::State::loaded; });
    }

    int m_reads = 0;
    // The amounts are picked to tell number order from text order: as text, 12.5, 3, 40 is already
    // sorted, while as numbers 3 comes first.
    const std::vector<Item> m_items{{QStringLiteral("a"), QStringLiteral("Handle"), 12.5, false},
                                    {QStringLiteral("b"), QStringLiteral("Hinge"), 3, true},
                                    {QStringLiteral("c"), QStringLiteral("Gasket"), 40, true}};
};

TEST_F(TablePageTest, RowsShowThroughTheirColumnFunctionsAndSortByRawValues)
{
    TablePage<Item> *page = makePage(m_items);
    ASSERT_TRUE(waitLoaded(page));
    EXPECT_EQ(m_reads, 1);
    EXPECT_EQ(page->table()->objectName(), QStringLiteral("itemsTable"));
    EXPECT_EQ(page->loader()->objectName(), QStringLiteral("itemsLoader"));
    EXPECT_EQ(column(page, 0), (QStringList{"Handle", "Hinge", "Gasket"}));
    EXPECT_EQ(column(page, 2), (QStringList{"12.5", "3", "40"}));
    // Stays attached through the sort below. In Warning mode a broken model rule is logged and
    // does not end the program.
    QAbstractItemModelTester tester(page->table()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);

    // Each row's widget sits over its own row, also once a sort has moved the rows.
    page->table()->sortByColumn(2, Qt::AscendingOrder);
    QTableView *view = page->table()->view();
    for (int shown = 0; shown < 3; ++shown) {
        // The view counts rows in sorted order, while shownRows() goes by source row, so the
        // number has to be mapped first. After the sort, shown row 0 is Hinge, source row 1, and
        // its widget must be mark_b.
        const int source = page->table()->sourceRow(shown);
        auto *mark = qobject_cast<QLabel *>(view->indexWidget(view->model()->index(shown, 1)));
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->objectName(), QStringLiteral("mark_") + page->shownRows()[std::size_t(source)].id);
    }
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), QStringLiteral("Hinge"))
        << "3 before 12.5 before 40";
}

TEST_F(TablePageTest, SearchAndChipsNarrowTheRowsTogether)
{
    TablePage<Item> *page = makePage(m_items);
    page->setSearchPlaceholder(QStringLiteral("Search"));
    // The id is searched along with the name, so the search words below are picked to miss the ids
    // a, b and c where no match is wanted.
    page->setSearchableText([](const Item &item) { return item.name + QLatin1Char(' ') + item.id; });
    // The empty function of the first chip lets every row through, and the first chip is the one
    // selected to begin with.
    page->setFilters(
        {{QStringLiteral("all"), QStringLiteral("All"), {}},
         {QStringLiteral("low"), QStringLiteral("Low"), [](const Item &item) { return item.low; }}});
    ASSERT_TRUE(waitLoaded(page));
    EXPECT_EQ(page->selectedFilter(), QStringLiteral("all"));

    struct Case
    {
        const char *name;
        QString chip;
        QString search;
        QStringList shown;
    };
    const std::vector<Case> cases{
        {"everything", "all", "", {"Handle", "Hinge", "Gasket"}},
        {"search ignores case", "all", "h", {"Handle", "Hinge"}},
        {"the chip alone", "low", "", {"Hinge", "Gasket"}},
        {"chip and search", "low", "HIN", {"Hinge"}},
        {"nothing matches: an empty table, not the empty state", "low", "zzz", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Chip names are made of the page's name and the filter's id. Apart from the third case,
        // this clicks a chip that is already chosen, which must leave it chosen.
        QTest::mouseClick(page->findChild<FilterChip *>(QStringLiteral("itemsChip_") + c.chip),
                          Qt::LeftButton);
        auto *search = page->findChild<QLineEdit *>(QStringLiteral("itemsSearch"));
        ASSERT_NE(search, nullptr);
        // The last case's text is still in the field and would otherwise be joined to the new one.
        search->clear();
        QTest::keyClicks(search, c.search);
        EXPECT_EQ(page->selectedFilter(), c.chip);
        EXPECT_EQ(column(page, 0), c.shown);
        EXPECT_TRUE(page->table()->isVisibleTo(page));
        for (auto *chip : page->findChildren<FilterChip *>())
            EXPECT_EQ(chip->isSelected(), chip->objectName() == QStringLiteral("itemsChip_") + c.chip);
    }
    EXPECT_EQ(m_reads, 1) << "filtering reads nothing again";
}

TEST_F(TablePageTest, AnEmptyListShowsTheEmptyStateAndAFailedReadItsRetry)
{
    TablePage<Item> *empty = makePage({});
    auto *action = new MButton(QStringLiteral("New"), MButtonKind::primary);
    auto *state = new EmptyState(QIcon(), QStringLiteral("Nothing yet"));
    state->setAction(action);
    empty->setEmptyState(state);
    ASSERT_TRUE(waitLoaded(empty));
    EXPECT_TRUE(state->isVisibleTo(empty));
    EXPECT_FALSE(empty->table()->isVisibleTo(empty));
    // The state was given no name of its own, so the page names it after itself.
    EXPECT_EQ(state->objectName(), QStringLiteral("itemsEmpty"));
    delete empty;

    // The fail flag is captured by the reader, so a retry fails as well; the end of this test
    // therefore waits for the second read to start and not for rows.
    TablePage<Item> *failing = makePage(m_items, true);
    ASSERT_TRUE(
        QTest::qWaitFor([failing] { return failing->loader()->state() == LoaderView::State::failed; }));
    EXPECT_EQ(failing->loader()->failureText(), l10n::currentS().somethingWrong())
        << "a failure's own text never shows";
    auto *retry = failing->findChild<QAbstractButton *>(QStringLiteral("loaderRetry"));
    ASSERT_NE(retry, nullptr);
    retry->click();
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_reads == 2; }));
}

TEST_F(TablePageTest, BelowTheNarrowWidthColumnsLeaveOrChangeTheirLook)
{
    TablePage<Item> *page = makePage(m_items);
    page->setNarrowBelow(700);
    ASSERT_TRUE(waitLoaded(page));
    struct Case
    {
        int width;
        bool narrow;
        int columns;
        std::optional<int> amountWidth;
    };
    // The limit itself, 700, still counts as wide, and 699 is the first narrow width. The last
    // case goes back up to check that the dropped column and the fixed width return.
    for (const Case c :
         {Case{700, false, 3, 120}, Case{699, true, 2, std::nullopt}, Case{1000, false, 3, 120}}) {
        SCOPED_TRACE(c.width);
        window->resize(c.width, 700);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->width() == c.width; }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->isNarrow() == c.narrow; }));
        ASSERT_EQ(page->table()->columns().size(), c.columns);
        EXPECT_EQ(page->table()->columns().last().width, c.amountWidth);
        // Polled, because the labels need not be gone at the moment the column is.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return page->findChildren<QLabel *>(QStringLiteral("mark_a")).isEmpty() == c.narrow;
        })) << "the mark's column is left out of the narrow layout";
        EXPECT_EQ(column(page, c.columns - 1), (QStringList{"12.5", "3", "40"}));
    }
}

TEST_F(TablePageTest, ATapActivatesItsRowAfterTheTapIsDoneSoThePageMayGo)
{
    // A QPointer turns null when the page is deleted, which the last check relies on.
    QPointer<TablePage<Item>> page = makePage(m_items);
    ASSERT_TRUE(waitLoaded(page));
    QStringList activated;
    bool duringTap = false;
    bool inTap = false;
    // The activation replaces the page, as opening a quote from the quote list does.
    QObject::connect(page, &TablePageView::activated, window.get(), [&](const QString &id) {
        activated << id;
        duringTap = inTap;
        // Deletes the sender inside its own signal. That works only once the click's handlers have
        // returned, as they would otherwise carry on in a destroyed view.
        delete page.data();
    });

    QTableView *view = page->table()->view();
    page->setActivatable(true);
    // True just while mouseClick() runs. An activation sent straight from the click would see it
    // set, while one that waits for the event loop arrives in qWaitFor() below and finds it false.
    inTap = true;
    // Aims 24 pixels below the top of the second row, whose id is b.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(100, view->rowViewportPosition(1) + 24));
    inTap = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !activated.isEmpty(); }));
    EXPECT_EQ(activated, QStringList{QStringLiteral("b")});
    EXPECT_FALSE(duringTap);
    EXPECT_TRUE(page.isNull());
}

TEST_F(TablePageTest, RowsAtHandShowAtOnceWithChipsNamedByThePageAndTheirChoiceReported)
{
    auto *page = new TablePage<Item>(QStringLiteral("held"), m_items, window.get());
    page->setColumns({{.col = {QStringLiteral("Name"), 1, std::nullopt, false},
                       .cell = [](const Item &item) { return MCell::plain(item.name); }}});
    page->setRowId([](const Item &item) { return item.id; });
    QStringList chosen;
    QObject::connect(page, &TablePageView::filterSelected, page, [&](const QString &id) { chosen << id; });
    // Comes before setFilters() on purpose: the page has to remember an id for which there is no
    // chip yet.
    page->selectFilter(QStringLiteral("low"));
    // The first filter brings its own object name; the second has none and gets heldChip_low from
    // the page's name and its id.
    page->setFilters({{.id = QStringLiteral("all"),
                       .label = QStringLiteral("All"),
                       .objectName = QStringLiteral("allChip")},
                      {.id = QStringLiteral("low"),
                       .label = QStringLiteral("Low"),
                       .accepts = [](const Item &item) { return item.low; }}});
    // Nothing to read: no loader, and the rows are there before the page is ever shown.
    EXPECT_EQ(page->loader(), nullptr);
    EXPECT_EQ(column(page, 0), (QStringList{"Hinge", "Gasket"})) << "a chip chosen before the chips stays";
    EXPECT_TRUE(chosen.isEmpty()) << "only the user's choice is reported";

    page->resize(800, 500);
    page->show();
    auto *all = page->findChild<FilterChip *>(QStringLiteral("allChip"));
    ASSERT_NE(all, nullptr);
    EXPECT_NE(page->findChild<FilterChip *>(QStringLiteral("heldChip_low")), nullptr);
    QTest::mouseClick(all, Qt::LeftButton);
    // The chip is already selected by now, so this click must not be reported a second time.
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("all")});
    EXPECT_TRUE(all->isSelected());
    EXPECT_EQ(column(page, 0), (QStringList{"Handle", "Hinge", "Gasket"}));

    // The filter is back on all, so both rows pass and nothing but their given order decides.
    page->setRows({m_items[2], m_items[0]});
    EXPECT_EQ(column(page, 0), (QStringList{"Gasket", "Handle"})) << "new rows, in their order";
    auto *state = new EmptyState(QIcon(), QStringLiteral("Nothing yet"));
    // Set before the page takes the state over, so the page finds a name and must not put its own
    // in its place.
    state->setObjectName(QStringLiteral("nothingHeld"));
    page->setEmptyState(state);
    page->setRows({});
    EXPECT_TRUE(state->isVisibleTo(page));
    EXPECT_EQ(state->objectName(), QStringLiteral("nothingHeld")) << "an empty state keeps its own name";
}

} // namespace
} // namespace mirovel::shared
