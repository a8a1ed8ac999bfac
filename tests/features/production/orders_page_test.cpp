/*
 * Shows the orders page over orders held in the service's store and reads back what a user would
 * see: stage cards, table cells and columns, the empty state and the call to the navigator. Tests
 * that need orders write them with newOrder first and then call open(), which builds the page and
 * waits for its loader. After that the widgets are looked up by object name, so renaming one in
 * the page breaks the lookups here.
 */
#include "features/production/order_chip.h"
#include "features/production/orders_page.h"
#include "l10n/strings_scope.h"
#include "production_fixture.h"
#include "shared/m_label.h"
#include "shared/m_table.h"
#include "shared/text_fit.h"

#include <QTableView>

namespace mirovel::features::production {
namespace {

class OrdersPageTest : public ProductionFixture
{
protected:
    // Returns once the rows are read: the wait on the loader's state spans the asynchronous
    // reading, and the 20 ms after it let queued events run before a test measures or clicks. A
    // width of 1200 gives the five-column table, 650 the two-column one.
    OrdersPage *open(int width = 1200)
    {
        auto *page = showPage(new OrdersPage(*m_repo, m_navigator), width, 800);
        auto *loader = find<shared::LoaderView>(QStringLiteral("ordersLoader"));
        EXPECT_TRUE(waitUntil([loader] { return loader->state() == shared::LoaderView::State::loaded; }));
        QTest::qWait(20);
        return page;
    }

    StageCard *card(const char *stage)
    {
        return find<StageCard>(QStringLiteral("stageCard_") + QLatin1String(stage));
    }
};

TEST_F(OrdersPageTest, TheBoardCountsOrdersByStage)
{
    newOrder("cutting", {{"P1", 1}}, "2026-0001");
    newOrder("cutting", {{"P1", 1}}, "2026-0002");
    newOrder("done", {{"P1", 1}}, "2026-0003");
    newOrder("cancelled", {{"P1", 1}}, "2026-0004");
    // The false leaves this order without a customer, and newOrder sets no due date; the two
    // dashes expected further down rest on that.
    newOrder("new", {{"P1", 1}}, "2026-0005", false);
    open();
    ASSERT_TRUE(find<QWidget>(QStringLiteral("ordersBoard"))->isVisible());
    struct Expect
    {
        const char *stage;
        int count;
        bool accent;
    };
    // The accent is more than a count above zero: done holds one order and stays plain, while new
    // with one and cutting with two are highlighted. A stage without orders keeps its card and
    // shows 0.
    for (const Expect &e : {Expect{"new", 1, true}, Expect{"materials", 0, false}, Expect{"cutting", 2, true},
                            Expect{"ready", 0, false}, Expect{"done", 1, false}}) {
        SCOPED_TRACE(e.stage);
        EXPECT_EQ(card(e.stage)->count(), e.count);
        EXPECT_EQ(card(e.stage)->findChild<shared::MLabel *>(QStringLiteral("stageCount"))->text(),
                  QString::number(e.count));
        EXPECT_EQ(card(e.stage)->highlighted(), e.accent);
    }
    // The cancelled order is listed, counted on no card.
    int counted = 0;
    for (const StageCard *c : m_window->findChildren<StageCard *>())
        counted += c->count();
    // 1 + 2 + 1 from new, cutting and done, against 5 rows in the table.
    EXPECT_EQ(counted, 4);
    auto *table = find<shared::MTable>(QStringLiteral("ordersTable"));
    EXPECT_EQ(table->model()->rowCount(), 5);
    QStringList columns;
    for (const shared::MCol &col : table->columns())
        columns << col.label;
    EXPECT_EQ(columns, (QStringList{"Number", "Customer", "Date", "Due", "Status"}));
    // Finds a row by the number in column 0, so the checks do not depend on how the page sorts its
    // orders; -1 when the number is not listed.
    const auto rowOf = [table](const QString &number) {
        for (int row = 0; row < table->model()->rowCount(); ++row)
            if (table->model()->data(table->model()->index(row, 0)).toString() == number)
                return row;
        return -1;
    };
    const QAbstractItemModel *model = table->model();
    EXPECT_EQ(model->data(model->index(rowOf(QStringLiteral("2026-0004")), 4)).toString(), "Cancelled");
    const int bare = rowOf(QStringLiteral("2026-0005"));
    EXPECT_EQ(model->data(model->index(bare, 1)).toString(), "–");
    EXPECT_EQ(model->data(model->index(bare, 3)).toString(), "–");
    EXPECT_EQ(orderChipColors(QStringLiteral("cancelled")).background, theme::ColorRole::dangerSoft);
    EXPECT_EQ(orderChipColors(QStringLiteral("glazing")).background, theme::ColorRole::accentSoft);
}

TEST_F(OrdersPageTest, EveryStageNameShowsWholeOnItsCardInEachLanguage)
{
    newOrder("assembly", {{"P1", 1}}, "2026-0001");
    for (const l10n::Lang lang : {l10n::Lang::sq, l10n::Lang::en, l10n::Lang::sr}) {
        SCOPED_TRACE(lang.code().toStdString());
        // Set before open() so that the page is built in this language.
        l10n::StringsScope::instance().setS(l10n::S(lang));
        open();
        for (StageCard *stage : m_window->findChildren<StageCard *>()) {
            SCOPED_TRACE(stage->stage().toStdString());
            auto *label = stage->findChild<shared::MLabel *>(QStringLiteral("stageLabel"));
            ASSERT_TRUE(label);
            EXPECT_EQ(label->text(), l10n::currentS().orderStatus(stage->stage()));
        }
        EXPECT_EQ(shared::cutTexts(find<QWidget>(QStringLiteral("ordersBoard"))), QStringList());
    }
}

TEST_F(OrdersPageTest, NarrowWindowsShowTwoColumnsWithTheChipUnderTheCustomer)
{
    newOrder("ready", {{"P1", 1}});
    open(650);
    auto *table = find<shared::MTable>(QStringLiteral("ordersTable"));
    ASSERT_EQ(table->columns().size(), 2);
    EXPECT_EQ(table->model()->data(table->model()->index(0, 1), shared::MTableRole::chip).toString(),
              "Ready");
}

TEST_F(OrdersPageTest, WithoutOrdersTheEmptyStateAndNoBoard)
{
    open();
    EXPECT_TRUE(find<QWidget>(QStringLiteral("ordersEmpty"))->isVisible());
    EXPECT_FALSE(find<QWidget>(QStringLiteral("ordersBoard"))->isVisible());
}

TEST_F(OrdersPageTest, ATappedOrderOpensThroughTheNavigator)
{
    const QString id = newOrder("new", {{"P1", 1}});
    open();
    auto *table = find<shared::MTable>(QStringLiteral("ordersTable"));
    // visualRect answers in viewport coordinates, so the click has to go to the viewport and not
    // to the view around it. Row 0 is the order just written, the single one in the store.
    const QRect row = table->view()->visualRect(table->view()->model()->index(0, 1));
    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_TRUE(waitUntil([this] { return !m_navigator.calls.isEmpty(); }));
    EXPECT_EQ(m_navigator.calls, QStringList{QStringLiteral("openOrder ") + id});
}

} // namespace
} // namespace mirovel::features::production
