/*
 * Drives the measurements page as a user would, in its field and office modes, against a test
 * store and a network the tests can refuse or take offline. Rows go into the store first, then
 * open() shows the page and waits for its list. Tests read cards through model roles and click at
 * positions taken from the view and its delegate. Reads and conversions finish later, so tests
 * poll, and where an earlier state could satisfy the wait they note a request count before acting.
 * Outcomes are checked in the page, in the stored rows and in the recorded requests.
 */
#include "features/field/measure_editor.h"
#include "features/field/measures_model.h"
#include "features/field/measures_page.h"
#include "measure_fixtures.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/page.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QListView>

namespace mirovel::features::field {
namespace {

using shared::LoaderView;

// Each test gets its own instance, so the ids in m_opened start empty and come only from that
// test's pages.
class MeasuresPageTest : public MeasureFixture
{
protected:
    // Shows a new page over the shared repository and returns once its list is loaded, so rows
    // must be stored before the call. The check is an EXPECT because gtest's ASSERT macros can't
    // be used in a function that returns a value.
    MeasuresPage *open(bool office)
    {
        MeasuresOptions options;
        options.office = office;
        options.catalog = [] { return smallCatalog(); };
        // The callback writes into the fixture, so several pages opened by one test report to the
        // same list.
        options.onOpenQuote = [this](const QString &id) { m_opened.append(id); };
        auto *page = showPage(new MeasuresPage(*m_repo, options), 1200, 900);
        EXPECT_TRUE(loaded(page));
        return page;
    }

    static bool loaded(MeasuresPage *page)
    {
        // Returns false if the state is not reached before waitUntil gives up. On a page that is
        // already loaded it passes at once, which is why reloadAndWait() also watches the read
        // count.
        return waitUntil([page] { return page->loader()->state() == LoaderView::State::loaded; });
    }

    /** Reads the list again and waits for it. */
    void reloadAndWait(MeasuresPage *page)
    {
        // Taken before reload(), because the page may still report loaded from the previous read.
        // Only a higher count together with the loaded state shows that the new read has arrived.
        const int reads = visitReads();
        page->reload();
        EXPECT_TRUE(waitUntil(
            [&] { return visitReads() > reads && page->loader()->state() == LoaderView::State::loaded; }));
    }

    // Callers compare this with an earlier value and never expect an exact number, since opening a
    // page reads the table as well.
    int visitReads() const { return tableReads(QStringLiteral("visits")); }

    static QVariant cell(MeasuresPage *page, int row, int role)
    {
        // Needs a page that has a model. A page with nothing to list returns a null model(), so
        // tests check for that first where the list may be empty.
        return page->model()->data(page->model()->index(row), role);
    }

    /** Taps the card's button (or the card elsewhere) as a user would. */
    static void tap(MeasuresPage *page, int row, bool onButton)
    {
        QListView *view = page->list();
        const QModelIndex index = page->model()->index(row);
        // visualRect() is in viewport coordinates, so the card is scrolled into view first.
        // Otherwise the computed point could lie outside the viewport and the click would miss the
        // card.
        view->scrollTo(index);
        const QRect cell = view->visualRect(index);
        // The button's place comes from the delegate, because the button is painted and is no
        // widget that could be found by name. The other point lies 30 right and 20 down from the
        // card's corner, used as a spot off the button.
        const QPoint at =
            onButton ? page->delegate()->buttonRect(cell, index).center() : cell.topLeft() + QPoint(30, 20);
        // The click goes to the viewport, which is the widget that receives an item view's mouse
        // events and the one the point is relative to.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    /** Rows of another member of the company, newer than any other. */
    void othersRows(int count, bool sent)
    {
        onStore([this, count, sent](backend::Store &store) {
            QList<Json> rows;
            for (int i = 0; i < count; ++i) {
                Json row{{"company_id", m_company.id.toStdString()},
                         {"kind", "measurement"},
                         {"created_by", "someone-else"},
                         {"contact_name", "Other " + std::to_string(i)},
                         {"created_at", "2026-03-10T10:00:00.000Z"}};
                // A row without sent_at is a draft, so leaving the key out is what makes these
                // rows unsent.
                if (sent)
                    row["sent_at"] = "2026-03-10T10:00:00.000Z";
                rows.append(row);
            }
            backend::insertRows(store, QStringLiteral("visits"), rows);
            return Json();
        });
    }

    // Quote ids in the order the page asked to open them. Tests wait for its size to grow, then
    // compare the first or last entry with the stored quote id.
    QStringList m_opened;
};

// The three rows are stored out of date order on purpose: created on 5, 1 and 6 March, they must
// be listed as 6, 5, 1.
TEST_F(MeasuresPageTest, CardsCountPositionsAndPiecesAndDrawTheFirstFiveMeasuredLines)
{
    // Gives 2 positions and 2 + 3 = 5 pieces, but only the first line has a width and height, so
    // one drawing. The card shows the sending date, 7 March, yet is sorted by its creation on 5
    // March and so comes second.
    storedMeasurement(Json{{"address", "Rruga B 12"},
                           {"sent_at", "2026-03-07T12:00:00.000Z"},
                           {"created_at", "2026-03-05T12:00:00.000Z"},
                           {"measurements", lines({MeasureLine{.width = 1200, .height = 1400, .qty = 2},
                                                   MeasureLine{.qty = 3}})}});
    // Seven lines with widths 600 to 606, so no two drawings are alike. The card draws five and
    // reports the other two through moreRole.
    Json seven = Json::array();
    for (int i = 0; i < 7; ++i)
        seven.push_back(MeasureLine{.width = 600.0 + i, .height = 900}.toJson());
    // A contact name of blanks counts as missing, so the card reads "No name".
    storedMeasurement(
        Json{{"contact_name", "   "}, {"measurements", seven}, {"created_at", "2026-03-01T12:00:00.000Z"}});
    // A quantity of 1e20 fits no integer type, so the lines can't be read. The card must still be
    // listed, with dashes in place of the counts and no drawings.
    storedMeasurement(Json{{"contact_name", "Unreadable"},
                           {"created_at", "2026-03-06T12:00:00.000Z"},
                           {"measurements", Json::array({Json{{"qty", 1e20}}})}});
    MeasuresPage *page = open(true);
    // Checks the model against Qt's item model rules while the test uses it. In this mode a broken
    // rule is logged as a warning and does not fail the test.
    QAbstractItemModelTester tester(page->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(page->model()->rowCount(), 3);
    // Newest first.
    EXPECT_EQ(cell(page, 0, Qt::DisplayRole).toString(), QStringLiteral("Unreadable"));
    EXPECT_EQ(cell(page, 0, MeasuresModel::sublineRole).toString(),
              QStringLiteral("Rruga B 12, Prishtinë · – positions · – pcs · 6.3.2026"));
    EXPECT_EQ(cell(page, 0, MeasuresModel::thumbCountRole).toInt(), 0);

    EXPECT_EQ(cell(page, 1, Qt::DisplayRole).toString(), QStringLiteral("Arben Krasniqi"));
    EXPECT_EQ(cell(page, 1, MeasuresModel::sublineRole).toString(),
              QStringLiteral("Rruga B 12 · 2 positions · 5 pcs · 7.3.2026"));
    EXPECT_EQ(cell(page, 1, MeasuresModel::thumbCountRole).toInt(), 1);
    EXPECT_EQ(cell(page, 1, MeasuresModel::buttonRole).toString(), QStringLiteral("Create quote"));

    // Dated March 1st, so the oldest.
    EXPECT_EQ(cell(page, 2, Qt::DisplayRole).toString(), QStringLiteral("No name"));
    EXPECT_EQ(cell(page, 2, MeasuresModel::thumbCountRole).toInt(), 5);
    EXPECT_EQ(cell(page, 2, MeasuresModel::moreRole).toInt(), 2);

    // The drawings are painted once per distinct line, only for the cards in view.
    QTest::qWait(50);
    // The cards contribute 0 + 1 + 5 = 6 drawings.
    EXPECT_EQ(page->delegate()->thumbsPainted(), 6);
    // repaint() paints at once, without waiting for the event loop. The unchanged total shows that
    // the finished drawings are reused.
    page->list()->viewport()->repaint();
    EXPECT_EQ(page->delegate()->thumbsPainted(), 6);
}

// The same stored draft is seen from both modes: its author finds it in the field list, while the
// office list stays empty.
TEST_F(MeasuresPageTest, ADraftIsDatedByItsCreationAndListedOnlyForItsAuthor)
{
    storedMeasurement(Json{{"contact_name", "Mine"}, {"created_at", "2026-02-03T12:00:00.000Z"}}, false);
    MeasuresPage *field = open(false);
    ASSERT_EQ(field->model()->rowCount(), 1);
    EXPECT_TRUE(cell(field, 0, MeasuresModel::sublineRole).toString().endsWith(QStringLiteral("3.2.2026")));
    EXPECT_EQ(MeasureState(cell(field, 0, MeasuresModel::stateRole).toInt()), MeasureState::draft);
    // A draft offers no button, since only a sent measurement can be turned into a quote.
    EXPECT_TRUE(cell(field, 0, MeasuresModel::buttonRole).toString().isEmpty());

    MeasuresPage *office = open(true);
    // With no rows the page has no model at all and shows the measuresEmpty label, so code using
    // model() must allow for null.
    EXPECT_EQ(office->model(), nullptr);
    EXPECT_NE(office->findChild<QLabel *>(QStringLiteral("measuresEmpty")), nullptr);
    EXPECT_TRUE(office->findChild<QLabel *>(QStringLiteral("measuresEmpty"))
                    ->text()
                    .startsWith(QStringLiteral("No measurements sent from the field yet.")));
}

// If the page read the newest rows up to some limit and filtered them itself, 1100 newer drafts by
// someone else could crowd out the one row each mode should show.
TEST_F(MeasuresPageTest, TheServiceFiltersEachModeSoNewerRowsOfOthersHideNone)
{
    storedMeasurement(Json{{"contact_name", "My draft"}, {"created_at", "2026-01-01T10:00:00.000Z"}}, false);
    storedMeasurement(Json{{"contact_name", "Sent long ago"},
                           {"created_by", "someone-else"},
                           {"created_at", "2026-01-01T10:00:00.000Z"}});
    othersRows(1100, false);
    MeasuresPage *field = open(false);
    ASSERT_NE(field->model(), nullptr);
    ASSERT_EQ(field->model()->rowCount(), 1);
    EXPECT_EQ(cell(field, 0, Qt::DisplayRole).toString(), QStringLiteral("My draft"));
    MeasuresPage *office = open(true);
    ASSERT_EQ(office->model()->rowCount(), 1);
    EXPECT_EQ(cell(office, 0, Qt::DisplayRole).toString(), QStringLiteral("Sent long ago"));
    bool sawFilter = false;
    // The row counts alone would also be right if the page did the filtering, so the recorded
    // queries are searched for the sent_at condition.
    for (const backend::Request &request : m_net.requests())
        for (const auto &[key, value] : request.query)
            sawFilter |= key == u"sent_at" && value == u"not.is.null";
    EXPECT_TRUE(sawFilter);
}

TEST_F(MeasuresPageTest, CreateQuoteMakesTheQuoteThenTheCardOpensIt)
{
    const Json row =
        storedMeasurement(Json{{"measurements", lines({MeasureLine{.width = 1200, .height = 1400}})}});
    MeasuresPage *page = open(true);
    // Noted before the tap, because a successful conversion makes the page read the list again
    // without being asked.
    const int reads = visitReads();
    tap(page, 0, true);
    ASSERT_TRUE(waitUntil([&] { return m_opened.size() == 1; }));
    EXPECT_EQ(toast(), QStringLiteral("Quote created from the measurements. Check openings and prices."));
    // The id handed to the callback must be the one the conversion stored on the measurement
    // itself.
    const std::string quoteId =
        visitRow(QString::fromStdString(row["id"].get<std::string>()))["quote_id"].get<std::string>();
    EXPECT_EQ(m_opened.front().toStdString(), quoteId);
    ASSERT_TRUE(waitUntil(
        [&] { return visitReads() > reads && page->loader()->state() == LoaderView::State::loaded; }));
    // The model is fetched again at each poll and checked for null, as the page may be between two
    // lists while it refreshes.
    ASSERT_TRUE(waitUntil([&] {
        return page->model() && page->model()->rowCount() == 1 &&
               MeasureState(cell(page, 0, MeasuresModel::stateRole).toInt()) == MeasureState::quoted;
    }));
    EXPECT_EQ(cell(page, 0, MeasuresModel::buttonRole).toString(), QStringLiteral("Open quote"));
    // The same button now opens the existing quote: the same id arrives a second time and the
    // store still holds one quote.
    tap(page, 0, true);
    ASSERT_TRUE(waitUntil([&] { return m_opened.size() == 2; }));
    EXPECT_EQ(m_opened.back().toStdString(), quoteId);
    EXPECT_EQ(count("SELECT COUNT(*) FROM quotes"), 1);
}

// Of the five lines, P1, P3 and P5 become quote items and P2 and P4 are reported. A line can have
// more than one reason, as P2 is both too narrow and too high.
TEST_F(MeasuresPageTest, CreateQuoteSaysWhichLinesItLeftOut)
{
    storedMeasurement(
        Json{{"measurements",
              lines({MeasureLine{.width = 1200, .height = 1400}, MeasureLine{.width = 100, .height = 5000},
                     MeasureLine{.width = 900, .height = 900, .qty = 2},
                     MeasureLine{.room = QStringLiteral("Hall"), .width = 99999, .height = 99999},
                     MeasureLine{.width = 6000, .height = 4000}})}});
    MeasuresPage *page = open(true);
    tap(page, 0, true);
    ASSERT_TRUE(waitUntil([&] { return m_opened.size() == 1; }));
    shared::MDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("The quote left some sizes out"));
    // The numbers are the lines' places in the measurement, not a fresh count of those left out,
    // so the user can find them again. The room appears only where one was entered.
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("leftOutLines"))->text(),
              QStringLiteral("P2 · 100 × 5000 mm: width under 300 mm, too large for this system\n"
                             "P4 · Hall · 99999 × 99999 mm: too large for this system"));
    // Items are counted by line, not by piece: P3 with its two pieces is one item. The 6000 × 4000
    // line is kept, and the next query finds nothing larger.
    EXPECT_EQ(count("SELECT COUNT(*) FROM quote_items"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM quote_items WHERE width_mm > 6000 OR height_mm > 4000"), 0);
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("leftOutClose")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
}

// One line of 20000 pieces is over the limit of 10,000, so the whole conversion is refused.
// Neither a quote nor a customer may be left behind by the attempt.
TEST_F(MeasuresPageTest, AFailedConversionSaysWhyAndKeepsCreateQuote)
{
    storedMeasurement(
        Json{{"measurements", lines({MeasureLine{.width = 1200, .height = 1400, .qty = 20000}})}});
    MeasuresPage *page = open(true);
    tap(page, 0, true);
    ASSERT_TRUE(waitUntil([&] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), QStringLiteral("The quote would pass its limits (500 positions, up to 10,000 pieces "
                                      "each, prices up to 1,000,000,000). Check the sizes and pieces."));
    EXPECT_TRUE(shared::ToastOverlay::of(m_window)->currentIsError());
    // The toast may come before the conversion has fully ended, so the test waits for an idle page
    // before it reloads.
    EXPECT_TRUE(waitUntil([&] { return !page->isBusy(); }));
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM quotes"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers"), 0);
    // Reading the list again shows that the stored measurement is unchanged too, not just the card
    // on the screen.
    reloadAndWait(page);
    EXPECT_EQ(cell(page, 0, MeasuresModel::buttonRole).toString(), QStringLiteral("Create quote"));

    // Offline: the app says so, and nothing waits in the outbox.
    const auto conversions = [this] {
        // Requests are recorded even while offline, so an attempt that fails can still be counted.
        int calls = 0;
        for (const backend::Request &request : m_net.requests())
            calls += request.path.endsWith(QStringLiteral("quote_from_measurement"));
        return calls;
    };
    const int before = conversions();
    m_net.setOffline(true);
    tap(page, 0, true);
    // Both conditions are needed: the page is also idle before the tap takes effect, so the new
    // request proves that the attempt was made.
    ASSERT_TRUE(waitUntil([&] { return conversions() > before && !page->isBusy(); }));
    m_net.setOffline(false);
    EXPECT_EQ(shared::ToastOverlay::of(m_window)->waiting(), 1);
    EXPECT_TRUE(m_opened.isEmpty());
    // A conversion queued for later would create a quote after the user had been told it failed.
    EXPECT_EQ(m_offline.pendingCount(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM quotes"), 0);
}

TEST_F(MeasuresPageTest, AFailedReadShowsTheFailureWithItsRetry)
{
    storedMeasurement();
    // Refuses a single read of visits with status 500, so the later reload() gets through.
    m_net.refuse(500, QStringLiteral("internal"), 1, QStringLiteral("visits"));
    // The page is built here by hand because open() expects the first read to succeed.
    MeasuresOptions options;
    options.office = true;
    auto *page = showPage(new MeasuresPage(*m_repo, options));
    ASSERT_TRUE(waitUntil([page] { return page->loader()->state() == LoaderView::State::failed; }));
    // A failed read must not look like an empty list.
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("measuresEmpty")), nullptr);
    page->reload();
    ASSERT_TRUE(loaded(page));
    EXPECT_EQ(page->model()->rowCount(), 1);
}

// Sent measurements open read-only in both modes, and a draft opens for editing in the field. The
// sent row is a day newer, so it is row 0 and the draft row 1.
TEST_F(MeasuresPageTest, TapsOpenTheEditorReadOnlyWhereTheMeasurementCannotChange)
{
    storedMeasurement(Json{{"contact_name", "Sent"}, {"created_at", "2026-03-02T10:00:00.000Z"}});
    storedMeasurement(Json{{"contact_name", "Draft"}, {"created_at", "2026-03-01T10:00:00.000Z"}}, false);
    MeasuresPage *field = open(false);
    ASSERT_EQ(field->model()->rowCount(), 2);
    struct Case
    {
        const char *name;
        bool office;
        int row;
        bool readOnly;
    };
    for (const Case &c : {Case{"field: a sent one", false, 0, true}, Case{"field: a draft", false, 1, false},
                          Case{"office: a sent one", true, 0, true}}) {
        SCOPED_TRACE(c.name);
        MeasuresPage *page = c.office ? open(true) : field;
        tap(page, c.row, false);
        ASSERT_TRUE(waitUntil([page] { return page->editor() != nullptr; }));
        EXPECT_EQ(page->editor()->isReadOnly(), c.readOnly);
        // The editor belongs to the page's own window and does not open one of its own.
        EXPECT_EQ(page->editor()->window(), page->window());
        QTest::mouseClick(page->editor()->findChild<QAbstractButton *>(QStringLiteral("measureBack")),
                          Qt::LeftButton);
        // The first two cases share one page, so the editor must be gone before the next tap.
        // Otherwise the next wait would pass on the old editor.
        ASSERT_TRUE(waitUntil([page] { return page->editor() == nullptr; }));
    }
}

TEST_F(MeasuresPageTest, ANewMeasurementIsListedOnceStored)
{
    MeasuresPage *page = open(false);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("measuresEmpty"))->text(),
              QStringLiteral("No measurements yet. Tap \"New measurement\"."));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("measuresHeading"))->text(),
              QStringLiteral("My measurements"));
    auto *button = page->findChild<shared::MButton *>(QStringLiteral("measuresNew"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("New measurement"));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([page] { return page->editor() != nullptr; }));
    MeasureEditor *editor = page->editor();
    auto *name = editor->findChild<QLineEdit *>(QStringLiteral("measureName"));
    QTest::keyClicks(name, QStringLiteral("Besa"));
    QTest::mouseClick(editor->findChild<QAbstractButton *>(QStringLiteral("measureSave")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([page] { return page->editor() == nullptr; }));
    // The test never calls reload(), so the page has to refresh by itself after the save. It
    // started empty, hence the check for a null model.
    ASSERT_TRUE(waitUntil([page] { return page->model() && page->model()->rowCount() == 1; }));
    EXPECT_EQ(cell(page, 0, Qt::DisplayRole).toString(), QStringLiteral("Besa"));
}

} // namespace
} // namespace mirovel::features::field
