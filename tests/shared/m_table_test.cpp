/*
 * Checks MTableModel by itself and MTable as a widget that shows such a model. Cells carry a shown
 * text and a raw value; sorting uses the raw value, and the view reads its rows in sorted order
 * while taps report the row of the underlying model. Much of the rest is geometry: a frame of 1
 * pixel on each side, a header of 36, rows of 48 and 16 of inner space at both ends. Columns have
 * a fixed width or share what is left, and when they do not fit, the table scrolls sideways.
 */
#include "../support/grab_on_failure.h"
#include "../support/outside_text.h"
#include "shared/m_table.h"
#include "theme/theme.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <vector>

using namespace mirovel::theme;
using namespace mirovel::shared;

namespace {

// After the title come the flex share, an optional fixed width and a flag that is set for columns
// of figures. A fixed width overrides the share: Number is 90 wide and its 1 does not count when
// free width is divided.
QList<MCol> quoteColumns()
{
    return {{QStringLiteral("Number"), 1, 90, false},
            {QStringLiteral("Customer"), 3, std::nullopt, false},
            {QStringLiteral("Total"), 2, std::nullopt, true}};
}

/** Rows whose shown texts sort differently from their raw values. */
QList<QList<MCell>> quoteRows()
{
    // As text, 1.000,00 € would come before 12,00 € and 999,00 €; by value it comes last. The rows
    // start unsorted in both the customer and the total column, so a sort on either is visible.
    return {
        {MCell::plain(QStringLiteral("Q-9")), MCell::plain(QStringLiteral("Berisha")),
         MCell::number(1000, QStringLiteral("1.000,00 €"))},
        {MCell::plain(QStringLiteral("Q-10")), MCell::plain(QStringLiteral("Ahmeti")),
         MCell::number(999, QStringLiteral("999,00 €"))},
        {MCell::plain(QStringLiteral("Q-11")), MCell::plain(QStringLiteral("Çeku")),
         MCell::number(12, QStringLiteral("12,00 €"))},
    };
}

QStringList shownColumn(const MTable &table, int column)
{
    QStringList texts;
    // This is the model the view shows, with its rows in the sorted order, and not the MTableModel
    // that a test filled.
    const QAbstractItemModel *shown = table.view()->model();
    for (int r = 0; r < shown->rowCount(); ++r)
        texts << shown->index(r, column).data().toString();
    return texts;
}

} // namespace

TEST(MTableModelTest, PassesTheModelTester)
{
    MTableModel model;
    // In Fatal mode a broken model rule aborts the run. The tester is attached before any data, so
    // it also watches the resets and the change from three rows to one and then to none.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setColumns(quoteColumns());
    model.setRows(quoteRows());
    model.setRows({{MCell::plain(QStringLiteral("short row"))}}); // fewer cells than columns
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 2).data().toString(), QString());
    model.setRows({});
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(MTableModelTest, AnswersTheTableRoles)
{
    MTableModel model;
    model.setColumns(quoteColumns());
    model.setRows(
        {{MCell::plain(QStringLiteral("Q-1"), ColorRole::ink2),
          MCell::chip(QStringLiteral("Sent"), ColorRole::info, ColorRole::infoSoft, QStringLiteral("sent")),
          MCell::number(12.5, QStringLiteral("12,50 €")), MCell::plain(QStringLiteral("ignored"))}});
    EXPECT_EQ(model.columnCount(), 3); // cells beyond the columns are ignored
    EXPECT_EQ(model.index(0, 0).data(MTableRole::color).toInt(), int(ColorRole::ink2));
    // A plain cell sorts by its text, a number cell by its raw double: 12.5 below, not the text
    // 12,50 €.
    EXPECT_EQ(model.index(0, 0).data(MTableRole::sort).toString(), QStringLiteral("Q-1"));
    EXPECT_EQ(model.index(0, 1).data(MTableRole::kind).toInt(), int(MCellKind::chip));
    EXPECT_EQ(model.index(0, 1).data(MTableRole::background).toInt(), int(ColorRole::infoSoft));
    EXPECT_EQ(model.index(0, 2).data(MTableRole::sort).toDouble(), 12.5);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Total"));
}

class MTableTest : public ::testing::Test
{
protected:
    // The columns go to the model and to the table separately, and both must get the same list.
    // The resize passes the table's own height back, since the table sets that from its rows.
    void SetUp() override
    {
        model.setColumns(quoteColumns());
        model.setRows(quoteRows());
        table.setObjectName(QStringLiteral("quotes"));
        table.setColumns(model.columns());
        table.setModel(&model);
        table.resize(600, table.height());
        table.show();
    }

    // The order of these members matters: they are destroyed from last to first, so the grabber
    // goes before the table it points to, and the table before the model it shows.
    MTableModel model;
    MTable table;
    mirovel::test::GrabOnFailure shot{&table};
};

TEST_F(MTableTest, SortsByRawValuesFromTheHeader)
{
    // Attached to the view's model, so the rules of the sorted rows are checked while the order
    // changes.
    QAbstractItemModelTester tester(table.view()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QHeaderView *header = table.view()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 20, header->height() / 2));
    EXPECT_EQ(shownColumn(table, 2), (QStringList{QStringLiteral("12,00 €"), QStringLiteral("999,00 €"),
                                                  QStringLiteral("1.000,00 €")}));
    // A second click on the same header turns the order round, which brings 1000 to the top.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 40, header->height() / 2));
    EXPECT_EQ(shownColumn(table, 2).first(), QStringLiteral("1.000,00 €"));

    table.sortByColumn(1, Qt::AscendingOrder); // names: locale-aware, Ç between C and D
    EXPECT_EQ(shownColumn(table, 1),
              (QStringList{QStringLiteral("Ahmeti"), QStringLiteral("Berisha"), QStringLiteral("Çeku")}));
    // Column -1 ends the sorting and gives back the order of the model, where Q-9 is first.
    table.sortByColumn(-1, Qt::AscendingOrder);
    EXPECT_EQ(shownColumn(table, 0).first(), QStringLiteral("Q-9"));
}

TEST_F(MTableTest, TapsReportTheModelRowOnlyWhenTappable)
{
    QSignalSpy taps(&table, &MTable::rowTapped);
    QWidget *viewport = table.view()->viewport();
    // Adding 24, half of a row's 48, puts the point in the middle of the row's height.
    const auto rowCentre = [&](int row) { return QPoint(100, table.view()->rowViewportPosition(row) + 24); };
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(0));
    EXPECT_EQ(taps.count(), 0);
    EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);

    table.setTappable(true);
    EXPECT_EQ(viewport->cursor().shape(), Qt::PointingHandCursor);
    table.sortByColumn(2, Qt::AscendingOrder); // shown first: the model's last row
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(0));
    EXPECT_EQ(taps.count(), 0) << "reported after the click's own handling";
    // The signal comes through the event loop, so the count is still zero straight after the click
    // and the test has to wait.
    ASSERT_TRUE(taps.wait(2000));
    ASSERT_EQ(taps.count(), 1);
    // The tapped row is shown first, but its total of 12 belongs to row 2 of the model. A receiver
    // can therefore index its own data whatever the sort order is.
    EXPECT_EQ(taps.at(0).at(0).toInt(), 2);

    QTest::mouseMove(viewport, rowCentre(1));
    // In this order the middle row is the one with 999,00 €, which is row 1 both in the view and
    // in the model.
    EXPECT_EQ(table.hoveredRow(), 1);
}

TEST_F(MTableTest, HeightFollowsTheRows)
{
    // That is 182 with three rows and 38 with none. The table is not told about the new rows; it
    // follows the changes of its model.
    EXPECT_EQ(table.height(), 2 + 36 + 3 * 48);
    model.setRows({});
    EXPECT_EQ(table.height(), 2 + 36); // only the header in the frame
    model.setRows(quoteRows());
    EXPECT_EQ(table.height(), 2 + 36 + 3 * 48);
}

TEST_F(MTableTest, ScrollsSidewaysOnlyBeyondTheNaturalWidth)
{
    // 90 fixed + (3 + 2) × 60 flex + 32 of inner space.
    EXPECT_EQ(table.naturalWidth(), 90 + 300 + 32);
    struct Case
    {
        int width;
        bool scrolls;
    };
    // The frame takes 2 pixels, so the natural width of 422 just fits at 424, while 423 is one
    // short and scrolls.
    for (const Case &c : std::vector<Case>{{422 + 2, false}, {422 + 1, true}, {800, false}, {300, true}}) {
        SCOPED_TRACE(c.width);
        table.resize(c.width, table.height());
        EXPECT_EQ(table.scrollsSideways(), c.scrolls);
        EXPECT_EQ(table.sidewaysBar()->isVisible(), c.scrolls);
        const int laidOut = table.view()->horizontalHeader()->length();
        // While scrolling, the columns keep their natural width: at 300 they are still 422 long.
        // Otherwise they fill the inside of the frame, 798 of 800.
        EXPECT_EQ(laidOut, c.scrolls ? table.naturalWidth() : c.width - 2);
    }
}

TEST(MTableColumnsTest, AColumnIsNeverNarrowerThanItsHeader)
{
    // A long header over a column of one flex unit, between a wide flex column and a fixed one.
    const QList<MCol> columns{{QStringLiteral("Article"), 4, std::nullopt, false},
                              {QStringLiteral("Frame / sash / mullion"), 1, std::nullopt, false},
                              {QStringLiteral("Location"), 1, std::nullopt, false},
                              {QStringLiteral("Qty"), 1, 60, true}};
    MTableModel model;
    model.setColumns(columns);
    model.setRows({{MCell::plain(QStringLiteral("A65")), MCell::plain(QStringLiteral("Frame")),
                    MCell::plain(QStringLiteral("Rack 3")), MCell::number(2, QStringLiteral("2"))}});
    MTable table;
    table.setColumns(columns);
    table.setModel(&model);
    mirovel::test::GrabOnFailure shot{&table};
    table.show();
    // The sum is the natural width if headers did not count: 32 of inner space, 4 × 60 for
    // Article, 60 for each of the two flex columns and the fixed 60 of Qty, 452 in all.
    EXPECT_GT(table.naturalWidth(), 32 + 240 + 60 + 60 + 60) << "the headers widen the natural width";
    // The two widths in the middle sit on either side of the limit: the natural width plus 1 still
    // scrolls, plus 2 holds the frame as well and does not.
    for (const int width : {200, 500, table.naturalWidth() + 1, table.naturalWidth() + 2, 700, 1400}) {
        SCOPED_TRACE(width);
        table.resize(width, table.height());
        // Holds even at 200, because the columns do not shrink below their headers; the table
        // scrolls instead.
        EXPECT_EQ(table.cutHeaders(), QStringList());
        EXPECT_EQ(table.scrollsSideways(), width < table.naturalWidth() + 2);
        const QHeaderView *header = table.view()->horizontalHeader();
        EXPECT_GE(header->length(), width - 2) << "the columns fill the table";
        // What a header leaves over goes to the flex columns by their shares.
        if (width >= 1400)
            EXPECT_GT(header->sectionSize(0), 3 * header->sectionSize(2));
    }
}

TEST(MTableColumnsTest, ATallTableKeepsItsSidewaysBarWhereThePageShowsIt)
{
    // Columns wider than the page, and more rows than the page shows at once.
    const QList<MCol> columns{{QStringLiteral("Article"), 4, std::nullopt, false},
                              {QStringLiteral("Quantity"), 1, 120, true},
                              {QStringLiteral("Price"), 1, 110, true},
                              {QStringLiteral("Amount"), 1, 120, true},
                              {QStringLiteral("Received"), 1, 100, true}};
    MTableModel model;
    model.setColumns(columns);
    QList<QList<MCell>> rows;
    for (int i = 0; i < 30; ++i)
        rows.append({MCell::plain(QStringLiteral("A65-%1").arg(i)), MCell::number(i, QString::number(i)),
                     MCell::money(12), MCell::money(12 * i), MCell::number(0, QStringLiteral("0"))});
    model.setRows(rows);
    QScrollArea page;
    page.setWidgetResizable(true);
    // The page itself offers no sideways scrolling, so columns beyond its width can be reached
    // only through the table's own bar. They need at least 240 + 450 + 32 = 722 in a page of 500.
    page.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->addSpacing(200); // a header above the table
    auto *table = new MTable;
    table->setColumns(columns);
    table->setModel(&model);
    column->addWidget(table);
    column->addSpacing(100); // and a total under it
    page.setWidget(body);
    page.resize(500, 400);
    mirovel::test::GrabOnFailure shot{&page};
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(table->scrollsSideways());
    QWidget *viewport = page.viewport();
    // The bar that moves the rows sideways, where the page shows it; null when none shows.
    const auto shownBar = [&]() -> QScrollBar * {
        // Lets pending layout and move events run, so that the positions read below belong to the
        // new scroll position.
        QCoreApplication::processEvents();
        const QRect shownTable =
            QRect(table->mapTo(viewport, QPoint(0, 0)), table->size()) & viewport->rect();
        // A bar counts only if it is horizontal, has a range to move through and lies entirely in
        // the part of the table that the page shows.
        for (QScrollBar *bar : table->findChildren<QScrollBar *>())
            if (bar->isVisibleTo(&page) && bar->orientation() == Qt::Horizontal && bar->maximum() > 0 &&
                shownTable.contains(QRect(bar->mapTo(viewport, QPoint(0, 0)), bar->size())))
                return bar;
        return nullptr;
    };
    QScrollBar *down = page.verticalScrollBar();
    const QRect lastRow = table->view()->visualRect(table->view()->model()->index(29, 0));
    // The 30 rows make the table about 1478 high, starting near 200 on the page. At 900 the page
    // shows heights up to about 1300, so a bar fixed to the bottom of the table would be out of
    // sight there.
    for (const int at : {0, 300, 900, down->maximum()}) {
        SCOPED_TRACE(at);
        down->setValue(at);
        QScrollBar *bar = shownBar();
        ASSERT_TRUE(bar) << "the table shows, its bar does not";
        if (at == down->maximum()) {
            // Both heights are mapped to the table before comparing, because the bar and the view
            // each have coordinates of their own.
            EXPECT_GE(bar->mapTo(table, QPoint(0, 0)).y(),
                      table->view()->mapTo(table, lastRow.bottomLeft()).y())
                << "with the whole table in sight the bar is under its last row";
        }
    }
    // Moving the bar to its end brings the last column into the table.
    down->setValue(300);
    QScrollBar *bar = shownBar();
    ASSERT_TRUE(bar);
    bar->setValue(bar->maximum());
    const QHeaderView *header = table->view()->horizontalHeader();
    // The last column's right edge must be inside the viewport, which shows that this bar really
    // moves the rows and that its range reaches far enough.
    EXPECT_LE(header->sectionViewportPosition(4) + header->sectionSize(4),
              table->view()->viewport()->width());
    // A table whose top only shows keeps its bar in that part; one out of sight needs none there.
    down->setValue(0);
    page.resize(500, 240);
    // The lower page leaves only a strip of the table at its bottom edge, and shownBar accepts the
    // bar only if it fits whole into that strip.
    EXPECT_TRUE(shownBar()) << "only the header and a row show";
}

TEST_F(MTableTest, FlexColumnsShareTheFreeWidth)
{
    // Frame, inner space and the fixed column are added up first, which leaves exactly 500 to
    // share. Five shares make 100 each: 300 for Customer and 200 for Total.
    table.resize(2 + 32 + 90 + 500, table.height());
    QHeaderView *header = table.view()->horizontalHeader();
    // Inner space of 16 sits in the first and last sections.
    EXPECT_EQ(header->sectionSize(0), 16 + 90);
    EXPECT_EQ(header->sectionSize(1), 300);
    EXPECT_EQ(header->sectionSize(2), 200 + 16);
}

TEST_F(MTableTest, ThemeSwitchRepaintsFrameAndRows)
{
    Theme::instance().setDark(false);
    // Half the width and a height of 20 fall inside the header, which runs from 1 to 36 under the
    // top frame line.
    const auto frameFill = [this] { return table.grab().toImage().pixelColor(table.width() / 2, 20); };
    EXPECT_EQ(frameFill(), lightPalette().surface);
    Theme::instance().setDark(true);
    EXPECT_EQ(frameFill(), darkPalette().surface);
    // The edge under a row that is not the last one.
    const int edgeY = 1 + 36 + 48 - 1;
    EXPECT_EQ(table.grab().toImage().pixelColor(table.width() / 2, edgeY), darkPalette().line);
    // This fixture does not reset the shared theme, so the test puts light back itself. A failed
    // EXPECT does not leave the function, so this line still runs.
    Theme::instance().setDark(false);
}

TEST_F(MTableTest, OnlyTheLastRowLacksTheEdge)
{
    model.setRows({quoteRows().first()});
    const QImage image = table.grab().toImage();
    const int lastRowBottom = 1 + 36 + 48 - 1;
    EXPECT_NE(image.pixelColor(table.width() / 2, lastRowBottom), Theme::colors().line);
}

TEST_F(MTableTest, ACellCutToItsColumnShowsItsWholeTextUnderThePointer)
{
    const QString name = QStringLiteral("Hotel Drini Sh.p.k. Dritare e Dyer Alumini ").repeated(4).trimmed();
    MCell stacked = MCell::name(QStringLiteral("Arta"));
    // A cell with two texts, of which only the detail is too long. The cut list must then name the
    // detail alone and leave out Arta.
    stacked.detail = name;
    model.setRows(
        {{MCell::plain(QStringLiteral("Q-1")), MCell::plain(name), MCell::money(12)},
         {MCell::plain(QStringLiteral("Q-2")), stacked, MCell::money(12)},
         {MCell::plain(QStringLiteral("Q-3")), MCell::plain(QStringLiteral("Berisha")), MCell::money(12)}});
    // At 600 the free width is 476, and Customer gets three fifths of it, about 285 pixels, too
    // few for the repeated name.
    table.resize(600, table.height());
    const QList<MTable::CutCell> cut = table.cutCells();
    ASSERT_EQ(cut.size(), 2) << "a short name is not cut";
    struct Case
    {
        int row;
        QString shownWhole;
    };
    QWidget *viewport = table.view()->viewport();
    for (const Case &c : {Case{0, name}, Case{1, name}, Case{2, QString()}}) {
        SCOPED_TRACE(c.row);
        const QRect cell = table.view()->visualRect(table.view()->model()->index(c.row, 1));
        // An empty expected text marks the row that is not cut; it has no entry in the list, so
        // only its tooltip is checked. For the other rows the size is asserted before the list is
        // indexed.
        if (!c.shownWhole.isEmpty()) {
            ASSERT_LT(c.row, cut.size());
            EXPECT_EQ(cut[c.row].row, c.row);
            EXPECT_EQ(cut[c.row].column, 1);
            EXPECT_EQ(cut[c.row].texts, QStringList{c.shownWhole});
        }
        EXPECT_EQ(mirovel::test::toolTipAt(viewport, cell.center()), c.shownWhole);
    }
    // Customer now gets three fifths of 1876, about 1125 pixels.
    table.resize(2000, table.height());
    EXPECT_TRUE(table.cutCells().isEmpty()) << "wide enough, nothing is cut";
}
