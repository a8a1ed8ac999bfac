/*
 * Tests the page of one order from the outside: its stage track and moves, the shortage warning,
 * taking material from stock, the cut and glass tabs, and the printed PDFs. A typical test seeds
 * articles and an order in the store, opens the page, clicks real widgets, lets the page come to
 * rest, and then compares three things: what is on screen, how many requests went out, and which
 * rows are stored. Dialog answers and the screen language sit in shared objects outside the page,
 * so an answer has to be queued before the action that asks for it, and a language set before the
 * text is produced. Network delays and refusals are likewise armed just before the click they
 * should hit.
 */
#include "../../documents/pdf_reader.h"
#include "backend/rows.h"
#include "domain_widgets/window_thumb.h"
#include "engine/order_status.h"
#include "features/production/order_page.h"
#include "features/production/order_widgets.h"
#include "features/production/plan_views.h"
#include "production_fixture.h"
#include "shared/formats.h"
#include "shared/m_button.h"
#include "shared/m_chip.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/m_segmented.h"
#include "shared/m_table.h"
#include "shared/page.h"
#include "shared/save_file_io.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>

namespace mirovel::features::production {
namespace {

using shared::DialogSeam;

// Helpers for opening a page, waiting for it and reading its visible texts. Those that wait use
// EXPECT, not ASSERT, because they return a value and a fatal assertion can only stand in a
// function returning void; after such a failure the test goes on.
class OrderPageTest : public ProductionFixture
{
protected:
    // The role goes into a copy of the company, so m_company keeps its own role for pages a test
    // builds by hand. Waiting for the order value alone would be too early, since the stock check
    // may still be running; settle() covers that second part.
    OrderPage *open(const QString &orderId, engine::RoleSet role = engine::roles::Owner, int width = 1300)
    {
        app::Company company = m_company;
        company.role = role;
        auto *page = showPage(new OrderPage(*m_repo, company, m_catalog, m_navigator, orderId), width, 900);
        EXPECT_TRUE(waitUntil([page] { return page->order().has_value(); }));
        settle(page);
        return page;
    }

    /** Waits until the page is idle and its stock check has ended. */
    void settle(OrderPage *page)
    {
        // Gives queued events and requests time to begin. Without this pause the condition below
        // could already hold before the click just made has started anything.
        QTest::qWait(30);
        // Both halves are needed: the page can be idle while the repository still has a read under
        // way, and the reverse. The limit of 10 s leaves room for replies that tests delay by up
        // to 1 s.
        EXPECT_TRUE(waitUntil([this, page] { return !page->isBusy() && m_repo->idle(); }, 10000));
        QTest::qWait(10);
    }

    void click(QWidget *widget)
    {
        // A failed ASSERT leaves only this helper. The calling test carries on, marked as failed,
        // but the null widget is not dereferenced below.
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    shared::MButton *button(const char *name) { return find<shared::MButton>(QString::fromLatin1(name)); }

    /** Saves the print shown in the preview to `path` through its "Save…", then closes the preview and
     *  removes its temporary folder; whether a preview was there. */
    bool saveFromPreview(const QString &path)
    {
        // Filled by the wait condition itself, so it holds the window found by the last successful
        // look-up. A print is built after the click, hence the wait instead of a single look-up.
        shared::PdfPreviewWindow *preview = nullptr;
        if (!waitUntil(
                [&] { return (preview = find<shared::PdfPreviewWindow>(QStringLiteral("pdfPreview"))); }))
            return false;
        auto *save = preview->findChild<shared::MButton *>(QStringLiteral("pdfSave"));
        if (!save)
            return false;
        // The answer is queued before the click, because the save dialog asks for its path in the
        // course of it.
        DialogSeam::answerNext(path);
        click(save);
        EXPECT_TRUE(waitUntil([save] { return !save->isBusy(); }));
        // The folder is read from the preview while that still exists; it is removed only after
        // the window that shows the file is gone.
        const QString folder = QFileInfo(preview->filePath()).absolutePath();
        delete preview;
        QDir(folder).removeRecursively();
        return true;
    }

    // Gives the texts of the visible labels with this object name, in the order findChildren
    // returns them. Hidden labels are left out, so a tab that is built but not shown does not
    // count; tests rely on this when they wait for the list to become non-empty.
    QStringList texts(const QString &name)
    {
        QStringList found;
        for (const shared::MLabel *label : m_window->findChildren<shared::MLabel *>(name))
            if (label->isVisible())
                found << label->text();
        return found;
    }

    /** Two positions whose bills need a1 … a<count>, 1 m each; none in stock. */
    QString shortOrder(const std::string &status, int count)
    {
        // One position P1 of 2 units, each unit needing 0.5 of every article, so the order needs 2
        // × 0.5 = 1 of each. The number follows from the count: 4 articles give "2026-104" and 13
        // give "2026-113", so orders of different sizes in one test have different numbers.
        Json bom = Json::array();
        for (int i = 1; i <= count; ++i)
            bom.push_back(Json{{"article_id", "a" + std::to_string(i)}, {"qty", 0.5}});
        return newOrder(status, {{"P1", 2, bom}}, "2026-" + std::to_string(100 + count));
    }
};

TEST_F(OrderPageTest, ShowsTheHeaderTrackAndUnitsOfTheOrder)
{
    useArticles(0);
    const QString id = newOrder("cutting", {{"P1", 3}, {"P2", 1}});
    OrderPage *page = open(id);
    EXPECT_EQ(find<shared::PageHeader>(QStringLiteral("orderHeader"))->title(), "Order 2026-0007");
    EXPECT_EQ(button("orderMove")->text(), "Move to: Welding");
    EXPECT_TRUE(button("orderConsume")->isVisible());
    const auto *track = find<StageTrack>(QStringLiteral("stageTrack"));
    EXPECT_EQ(track->dot(QStringLiteral("materials"))->standing(), StageDot::Standing::passed);
    EXPECT_EQ(track->dot(QStringLiteral("cutting"))->standing(), StageDot::Standing::current);
    EXPECT_EQ(track->dot(QStringLiteral("welding"))->standing(), StageDot::Standing::ahead);
    QStringList chips;
    for (const shared::MChip *chip : m_window->findChildren<shared::MChip *>(QStringLiteral("unitChip")))
        chips << chip->text();
    // 3 units of P1 and 1 of P2 make four chips. Fatal, because the indexes 0 and 3 are read next.
    // The count in a chip starts again with each position: the fourth reads "1/1", not "4/4".
    ASSERT_EQ(chips.size(), 4);
    EXPECT_EQ(chips[0], "1/3 · 2026-0007-P1-1 · Cutting");
    EXPECT_EQ(chips[3], "1/1 · 2026-0007-P2-1 · Cutting");
    EXPECT_EQ(texts(QStringLiteral("unitSize")).first(), "1200 × 1400 mm · 3 pcs · System S1");
    EXPECT_FALSE(find<ShortageBanner>(QStringLiteral("shortageBanner"))->isVisible());
    EXPECT_EQ(page->plan()->articles.size(), 3u);
}

TEST_F(OrderPageTest, AnAutomaticPositionNameReadsInTheScreensLanguageATypedOneAsTyped)
{
    useArticles(0);
    const QString id = newOrder("cutting", {{"P1", 1}, {"P2", 1}});
    // P1 keeps the automatic name its maker's screen gave it ("Window"); P2 was named by hand.
    onStore([](backend::Store &store) {
        // Written straight to the store before any page is opened, so each page in the loop reads
        // the typed name with its first load.
        store.exec(QStringLiteral("UPDATE order_items SET name = 'Kuzhina' WHERE position = 'P2'"));
        return Json();
    });
    struct Case
    {
        l10n::Lang lang;
        const char *automatic;
    };
    for (const Case c :
         {Case{l10n::Lang::sq, "Dritare"}, Case{l10n::Lang::sr, "Prozor"}, Case{l10n::Lang::en, "Window"}}) {
        SCOPED_TRACE(c.automatic);
        // Set before the page is opened, so the page is built with the strings of this language.
        // P1's name then has to change with every round while P2's stays "Kuzhina".
        l10n::StringsScope::instance().setS(l10n::S(c.lang));
        open(id);
        EXPECT_EQ(texts(QStringLiteral("unitName")),
                  (QStringList{QString::fromUtf8(c.automatic), QStringLiteral("Kuzhina")}));
    }
    // The language is held by one shared instance and would outlive this test's pages; English is
    // what most expected texts here are written in.
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
}

TEST_F(OrderPageTest, MovesAskAboutShortagesOnlyOnTheWayIntoCutting)
{
    useArticles(2);
    const QString id = shortOrder("new", 2);
    OrderPage *page = open(id);
    ASSERT_EQ(page->shortages().size(), 2u);
    EXPECT_TRUE(find<ShortageBanner>(QStringLiteral("shortageBanner"))->isVisible());

    // new → cutting asks; Cancel sends nothing.
    DialogSeam::answerNext(false);
    page->move(QStringLiteral("cutting"));
    settle(page);
    EXPECT_EQ(DialogSeam::asked(), QStringList{"Material is missing from stock"});
    EXPECT_EQ(calls(QStringLiteral("move_order")), 0);
    // standing() gives the order's stored status, a bar, and then the status of each unit. Here
    // the order and both of its units are untouched.
    EXPECT_EQ(standing(id), "new | new new");

    // new → materials never asks; neither does cutting → welding.
    page->move(QStringLiteral("materials"));
    settle(page);
    EXPECT_EQ(calls(QStringLiteral("move_order")), 1);
    EXPECT_EQ(page->order()->status, "materials");
    DialogSeam::answerNext(true);
    click(button("orderMove"));
    settle(page);
    EXPECT_EQ(DialogSeam::asked().size(), 2);
    EXPECT_EQ(page->order()->status, "cutting");
    click(button("orderMove"));
    settle(page);
    EXPECT_EQ(DialogSeam::asked().size(), 2);
    // The three requests are materials, cutting and welding; the cancelled attempt at the start
    // added none.
    EXPECT_EQ(calls(QStringLiteral("move_order")), 3);
    EXPECT_EQ(standing(id), "welding | welding welding");
    EXPECT_EQ(page->order()->status, "welding");
}

TEST_F(OrderPageTest, ADoneOrderHasNoMoveButtonAndATapOnAStageMovesItBack)
{
    useArticles(0);
    const QString id = newOrder("done", {{"P1", 2}, {"P2", 1}});
    OrderPage *page = open(id);
    EXPECT_FALSE(button("orderMove")->isVisible());
    // A tap on an earlier stage is a move like any other: the order and all 3 units, 2 of P1 and 1
    // of P2, go back to welding together, and the button returns with the stage after it.
    click(find<StageDot>(QStringLiteral("stage_welding")));
    settle(page);
    EXPECT_EQ(calls(QStringLiteral("move_order")), 1);
    EXPECT_EQ(standing(id), "welding | welding welding welding");
    EXPECT_EQ(page->order()->status, "welding");
    EXPECT_EQ(button("orderMove")->text(), "Move to: Cleaning");
}

TEST_F(OrderPageTest, AMoveStaysBusyUntilThePageShowsTheNewStage)
{
    useArticles(0);
    const QString id = newOrder("cutting", {{"P1", 1}});
    OrderPage *page = open(id);
    // The reload after the move is slow: until it is shown the page still reads "cutting".
    const int itemReads = tableReads(QStringLiteral("order_items"));
    m_net.delayNext(std::chrono::milliseconds(1000), 1, QStringLiteral("order_items"));
    click(button("orderMove"));
    ASSERT_TRUE(waitUntil([&] { return tableReads(QStringLiteral("order_items")) > itemReads; }));
    EXPECT_EQ(calls(QStringLiteral("move_order")), 1);
    EXPECT_EQ(page->order()->status, "cutting");
    EXPECT_TRUE(page->isBusy());
    // The track is locked as well as the button, since a tap on a stage would start a second move
    // computed from the stale status.
    EXPECT_FALSE(find<StageTrack>(QStringLiteral("stageTrack"))->isEnabled());
    // A second tap on the stale "Move to: Welding" starts nothing.
    click(button("orderMove"));
    settle(page);
    EXPECT_EQ(page->order()->status, "welding");
    EXPECT_EQ(button("orderMove")->text(), "Move to: Cleaning");
    EXPECT_EQ(calls(QStringLiteral("move_order")), 1);
    EXPECT_EQ(standing(id), "welding | welding");
}

TEST_F(OrderPageTest, ARefusedMoveTellsAndReloadsTheStageAsItIs)
{
    useArticles(0);
    const QString id = newOrder("cutting", {{"P1", 1}});
    OrderPage *page = open(id);
    // Meanwhile another user moved it on; this move is refused.
    onStore([id](backend::Store &store) {
        // Only the order's row is changed; its unit stays at "cutting". That difference makes the
        // final "welding | cutting" telling: the order's stage comes from the other user, and the
        // refused move did not touch the unit.
        backend::updateRows(store, QStringLiteral("orders"), Json{{"status", "welding"}},
                            QStringLiteral("id = ?"), {id});
        return Json();
    });
    // Arms one refusal, for the move request only, so the reload that follows it gets through and
    // can bring the page up to date.
    m_net.refuse(409, QStringLiteral("40001"), 1, QStringLiteral("rpc/move_order"));
    click(button("orderMove"));
    settle(page);
    EXPECT_EQ(toast(), "Something went wrong. Please try again.");
    EXPECT_EQ(page->order()->status, "welding");
    EXPECT_EQ(standing(id), "welding | cutting");
}

TEST_F(OrderPageTest, AnAccountantReadsTheOrderWithoutMovesOrMaterial)
{
    useArticles(0);
    const QString id = newOrder("cutting", {{"P1", 1}});
    OrderPage *page = open(id, engine::roles::Accountant);
    EXPECT_FALSE(button("orderMove")->isVisible());
    EXPECT_FALSE(button("orderConsume")->isVisible());
    // Hiding the button is not enough, as the stages themselves can be tapped. The tap must send
    // no request for this role, while printing labels remains possible.
    click(find<StageDot>(QStringLiteral("stage_welding")));
    settle(page);
    EXPECT_EQ(calls(QStringLiteral("move_order")), 0);
    EXPECT_TRUE(button("orderLabels")->isEnabled());
}

TEST_F(OrderPageTest, AFailedFirstLoadShowsTheFailureAndTheRetryLoadsTheOrder)
{
    useArticles(0);
    const QString id = newOrder("new", {{"P1", 1}});
    m_net.setOffline(true);
    // Built by hand instead of through open(), which waits for the order to arrive; offline it
    // would not, and the wait would fail.
    auto *page = showPage(new OrderPage(*m_repo, m_company, m_catalog, m_navigator, id), 1200, 900);
    auto *loader = find<shared::LoaderView>(QStringLiteral("orderLoader"));
    // The network comes back only after the failure is shown. Switched on earlier, the first load
    // might succeed and there would be no retry to press.
    ASSERT_TRUE(waitUntil([loader] { return loader->state() == shared::LoaderView::State::failed; }));
    m_net.setOffline(false);
    auto *retry = loader->findChild<QAbstractButton *>(QStringLiteral("loaderRetry"));
    ASSERT_TRUE(retry && retry->isVisible());
    click(retry);
    ASSERT_TRUE(waitUntil([page] { return page->order().has_value(); }));
    settle(page);
    EXPECT_TRUE(find<shared::PageHeader>(QStringLiteral("orderHeader"))->isVisible());
}

TEST_F(OrderPageTest, TheBannerNamesThreeShortagesAndTheDialogTwelve)
{
    useArticles(13);
    const QString four = shortOrder("new", 4);
    open(four);
    // Four shortages print three names and an ellipsis. The order of three below is the boundary:
    // all names fit, so the ellipsis must be gone.
    EXPECT_EQ(find<ShortageBanner>(QStringLiteral("shortageBanner"))->text(),
              "Stock is short for 4 articles: Article 1, Article 2, Article 3…");

    const QString three = shortOrder("new", 3);
    open(three);
    EXPECT_EQ(find<ShortageBanner>(QStringLiteral("shortageBanner"))->text(),
              "Stock is short for 3 articles: Article 1, Article 2, Article 3");

    const QString thirteen = shortOrder("new", 13);
    OrderPage *page = open(thirteen);
    // The stock is changed after the page has read it, so checkStock() has to run again before the
    // dialog is opened. a1 then has 0.4 against a need of 2 × 0.5 = 1 and stays on the list, which
    // keeps the shortages at 13.
    stock("a1", 0.4);
    page->checkStock();
    settle(page);
    page->confirmShort();
    shared::MDialog *dialog = nullptr;
    // No answer is queued this time, so the real dialog appears and can be looked into. The
    // pointer is set inside the condition and used after it.
    ASSERT_TRUE(waitUntil([&] {
        dialog = m_window->findChild<shared::MDialog *>();
        return dialog && dialog->isVisible();
    }));
    // 13 shortages are cut to 12 names, and the rest is given as a number: 13 − 12 = 1, shown as
    // "… +1".
    EXPECT_EQ(dialog->findChildren<shared::MLabel *>(QStringLiteral("shortageName")).size(), 12);
    EXPECT_EQ(dialog->findChild<shared::MLabel *>(QStringLiteral("shortageMore"))->text(), "… +1");
    EXPECT_EQ(dialog->findChildren<shared::MLabel *>(QStringLiteral("shortageFigures")).first()->text(),
              "need 1 · have 0,40 m");
    click(dialog->findChild<QWidget *>(QStringLiteral("shortageCancel")));
    // Cancelling must remove the dialog object, not merely hide it: findChild would still find a
    // hidden one.
    EXPECT_TRUE(waitUntil([this] { return !m_window->findChild<shared::MDialog *>(); }));
}

TEST_F(OrderPageTest, MaterialIsTakenOnceAndWhole)
{
    useArticles(3);
    // For 2 units the needs are a1: 2 × 0.61728 = 1.23456, a2: 2 × 2 = 4, and zz: 2, an article
    // useArticles(3) does not put in the catalogue.
    const QString id = newOrder("new", {{"P1", 2,
                                         Json::array({{{"article_id", "a1"}, {"qty", 0.61728}},
                                                      {{"article_id", "a2"}, {"qty", 2}},
                                                      {{"article_id", "zz"}, {"qty", 1}}})}});
    stock("a1", 10);
    stock("a2", 3.99);
    OrderPage *page = open(id);
    // a1 is covered by its 10. a2 has 3.99 against 4 and is short by a mere 0.01, so the
    // comparison must not round the gap away. zz does not appear as a shortage.
    ASSERT_EQ(page->shortages().size(), 1u);
    EXPECT_EQ(page->shortages()[0].name, "Article 2");

    click(button("orderConsume"));
    settle(page);
    EXPECT_EQ(toast(), "Material taken from stock (2 articles).");
    // One request, a need of 1.23456 taken as −1.235; the article the catalogue lacks is not taken.
    const Json moves = onStore([](backend::Store &store) {
        Json rows = Json::array();
        for (const Json &row :
             backend::selectRows(store, QStringLiteral("stock_moves"), QStringLiteral("kind = 'consume'"), {},
                                 QStringLiteral("article_id")))
            rows.push_back(
                Json{{"article_id", row["article_id"]}, {"qty", row["qty"]}, {"note", row["note"]}});
        return rows;
    });
    // a2 is taken whole, −4, although only 3.99 was there; a shortage does not reduce what is
    // booked. Each row carries the order's number as its note.
    EXPECT_EQ(moves, (Json::array({{{"article_id", "a1"}, {"qty", -1.235}, {"note", "2026-0007"}},
                                   {{"article_id", "a2"}, {"qty", -4.0}, {"note", "2026-0007"}}})));
    // a2's stock is now 3.99 − 4 = −0.01, yet no shortage is reported: once the material is taken,
    // the order has no open need.
    EXPECT_TRUE(page->shortages().empty());
    EXPECT_FALSE(find<ShortageBanner>(QStringLiteral("shortageBanner"))->isVisible());

    // A second time: refused with the message, nothing more stored.
    delete shared::ToastOverlay::of(m_window);
    click(button("orderConsume"));
    settle(page);
    EXPECT_EQ(toast(), "This order's material was already taken from stock.");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM stock_moves WHERE kind = 'consume'")), 2);
}

TEST_F(OrderPageTest, TwoPagesTakingTheMaterialAtOnceStoreOneSet)
{
    useArticles(2);
    const QString id = newOrder(
        "new",
        {{"P1", 1, Json::array({{{"article_id", "a1"}, {"qty", 1}}, {{"article_id", "a2"}, {"qty", 1}}})}});
    OrderPage *first = open(id);
    // The second page opened in another window: both have read that nothing was taken.
    auto *second = new OrderPage(*m_repo, m_company, m_catalog, m_navigator, id, m_window);
    second->show();
    ASSERT_TRUE(waitUntil([second] { return second->order().has_value(); }));
    settle(first);
    // Holds back the first request by 300 ms, so the second page sends its own before it has any
    // sign that the material was taken.
    m_net.delayNext(std::chrono::milliseconds(300), 1, QStringLiteral("consume_order"));
    first->consume();
    second->consume();
    settle(first);
    // settle() watches the busy state of the page it is given, so the second page needs a wait of
    // its own. The last settle() then lets the reads that follow finish.
    EXPECT_TRUE(waitUntil([second] { return !second->isBusy(); }));
    settle(first);
    // Two rows are one set, one row for each of the two articles; a double booking would show as
    // 4.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM stock_moves WHERE kind = 'consume'")), 2);
}

TEST_F(OrderPageTest, AConsumptionTheServiceRefusesStoresNothing)
{
    useArticles(2);
    // a2 is in the page's catalogue but was never stored: the whole array is refused.
    onStore([](backend::Store &store) {
        store.exec(QStringLiteral("DELETE FROM articles WHERE id = 'a2'"));
        return Json();
    });
    const QString id = newOrder(
        "new",
        {{"P1", 1, Json::array({{{"article_id", "a1"}, {"qty", 1}}, {{"article_id", "a2"}, {"qty", 1}}})}});
    OrderPage *page = open(id);
    click(button("orderConsume"));
    settle(page);
    EXPECT_EQ(toast(), "Something went wrong. Please try again.");
    // Counts moves of every kind. a1 on its own would have been valid, so zero rows shows that the
    // request is stored whole or not at all.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM stock_moves")), 0);
}

TEST_F(OrderPageTest, EveryStockedArticleCountsPastAThousand)
{
    useArticles(1001);
    // Text order explains the choice: "a1000" and "a1001" sort near the front, right after "a100",
    // which leaves "a999" as the last of the 1001 ids. Its need of 2 is met by the 5 purchased
    // below, but only if that last row is read.
    const QString id = newOrder("new", {{"P1", 1, Json::array({{{"article_id", "a999"}, {"qty", 2}}})}});
    onStore([this](backend::Store &store) {
        QList<Json> rows;
        for (int i = 1; i <= 1001; ++i)
            rows.append(Json{{"company_id", m_company.id.toStdString()},
                             {"article_id", "a" + std::to_string(i)},
                             {"kind", "purchase"},
                             {"qty", 5}});
        backend::insertRows(store, QStringLiteral("stock_moves"), rows);
        return Json();
    });
    // "a999" comes last by id: a read cut at 1000 rows would miss its stock.
    OrderPage *page = open(id);
    EXPECT_TRUE(page->shortages().empty());
}

TEST_F(OrderPageTest, TheCutAndGlassTabsShowThePlan)
{
    useArticles(0);
    const QString id = newOrder("new", {{"P1", 2}});
    OrderPage *page = open(id);
    auto *tabs = find<shared::MSegmented>(QStringLiteral("orderTabs"));
    // The segments are areas within one widget, so the click is aimed at the centre of a segment's
    // rectangle. Index 1 is the cut list and index 2 the glass list.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(1).center().toPoint());
    ASSERT_TRUE(waitUntil([this] { return texts(QStringLiteral("cutFigures")).size() == 3; }));
    // The counts may vary with the plan, so only the form is checked: a number of bars of 6500 mm
    // and a yield with a decimal comma and one digit after it.
    EXPECT_TRUE(
        texts(QStringLiteral("cutFigures"))
            .first()
            .contains(QRegularExpression(QStringLiteral("^\\d+ × 6500 mm · Yield \\d+,\\d% · Offcut "))))
        << texts(QStringLiteral("cutFigures")).first().toStdString();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(2).center().toPoint());
    ASSERT_TRUE(waitUntil([this] { return !texts(QStringLiteral("glassTotal")).isEmpty(); }));
    EXPECT_TRUE(texts(QStringLiteral("glassTotal")).first().startsWith("Total: "));
    // One line per pane, in the plan's order, and the total is the sum of the lines' areas.
    auto *glass = find<shared::MTable>(QStringLiteral("glassTable"));
    ASSERT_TRUE(glass);
    const std::vector<catalog::GlassLine> &lines = page->plan()->glass;
    // Fatal, since the loop below reads the table by the plan's row numbers. The check for an
    // empty plan that follows keeps the loop from passing without comparing anything.
    ASSERT_EQ(glass->model()->rowCount(), int(lines.size()));
    ASSERT_FALSE(lines.empty());
    double area = 0;
    for (int row = 0; row < int(lines.size()); ++row) {
        const catalog::GlassLine &line = lines[std::size_t(row)];
        EXPECT_EQ(glass->model()->index(row, 0).data().toString(),
                  line.position + QStringLiteral("·") + line.pane);
        area += line.area();
    }
    // The areas are added up unrounded and the sum is rounded once to two decimals. Adding rounded
    // line values could differ in the last digit.
    EXPECT_EQ(texts(QStringLiteral("glassTotal")).first(),
              QStringLiteral("Total: ") + shared::fixedText(area, 2) + QStringLiteral(" m²"));
    EXPECT_EQ(page->tab(), 2);
}

TEST_F(OrderPageTest, TheGlassListCountsGlassOnlyAndTellsThePanelsApart)
{
    useArticles(0);
    // A door leaf filled with a panel instead of glass. Beside the ordinary window of P1 it gives
    // the plan one line of each sort.
    const engine::Design door(
        900, 2100,
        std::make_shared<const engine::Leaf>("A1", engine::Opening::doorInLeft, engine::Fill::panel), true);
    const QString id = newOrder("new", {{"P1", 1}, {.label = "P2", .qty = 2, .design = door}});
    OrderPage *page = open(id);
    auto *tabs = find<shared::MSegmented>(QStringLiteral("orderTabs"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(2).center().toPoint());
    ASSERT_TRUE(waitUntil([this] { return !texts(QStringLiteral("glassTotal")).isEmpty(); }));
    const std::vector<catalog::GlassLine> &lines = page->plan()->glass;
    // The order has 1 + 2 = 3 units but two lines, so equal panes of a position share one line.
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_FALSE(lines[0].panel);
    EXPECT_TRUE(lines[1].panel);
    // As soon as a panel is in the list, the plain "Total:" gives way to two separate sums, so the
    // panel's area is not counted as glass.
    EXPECT_EQ(texts(QStringLiteral("glassTotal")).first(),
              QStringLiteral("Glass: ") + shared::fixedText(lines[0].area(), 2) +
                  QStringLiteral(" m² · Panels: ") + shared::fixedText(lines[1].area(), 2) +
                  QStringLiteral(" m²"));
}

TEST_F(OrderPageTest, WithoutAProfileSystemNothingIsPlannedAndNothingBreaks)
{
    // Replaced before open(), because the page is handed the catalogue when it is constructed.
    m_catalog = catalog::test::catalogOf({});
    const QString id = newOrder("new", {{"P1", 1}});
    OrderPage *page = open(id);
    EXPECT_FALSE(page->plan()->planned);
    EXPECT_TRUE(m_window->findChildren<domain_widgets::WindowThumb *>().isEmpty());
    auto *tabs = find<shared::MSegmented>(QStringLiteral("orderTabs"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(1).center().toPoint());
    ASSERT_TRUE(waitUntil([this] { return !texts(QStringLiteral("cutEmpty")).isEmpty(); }));
    EXPECT_EQ(texts(QStringLiteral("cutEmpty")).first(),
              "The pieces cannot be planned: the catalogue has no profile system.");
    // The print button can still be clicked without a plan; it must answer with a message and not
    // produce an empty document.
    click(button("orderCutList"));
    settle(page);
    EXPECT_EQ(toast(), "Nothing to print");
}

TEST_F(OrderPageTest, PrintsArePreviewedAndSavedUnderTheOrdersNumberAndAnOrderWithoutUnitsPrintsNoLabels)
{
    useArticles(0);
    // The final 0 leaves the position without units although its quantity is 2: there is nothing
    // to label, while the cut list, which goes by the quantity, can still be printed. The number
    // holds a slash and a backslash, which must not reach a file name: "2026/07\A" becomes
    // "202607A".
    const QString id = newOrder("new", {{"P1", 2, Json::array(), 0}}, "2026/07\\A");
    OrderPage *page = open(id);
    click(button("orderLabels"));
    settle(page);
    EXPECT_EQ(toast(), "Nothing to print");
    EXPECT_FALSE(find<shared::PdfPreviewWindow>(QStringLiteral("pdfPreview")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.pdf"));
    click(button("orderCutList"));
    settle(page);
    ASSERT_TRUE(saveFromPreview(path));
    EXPECT_EQ(DialogSeam::asked(), QStringList{"cutting-list-202607A.pdf"});
    EXPECT_TRUE(QFile::exists(path));

    // A Serbian screen names its files in Serbian.
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sr));
    DialogSeam::reset();
    click(button("orderCutList"));
    settle(page);
    ASSERT_TRUE(saveFromPreview(dir.filePath(QStringLiteral("secenje.pdf"))));
    EXPECT_EQ(DialogSeam::asked(), QStringList{QString::fromUtf8("lista-sečenja-202607A.pdf")});
}

TEST_F(OrderPageTest, TheCutListPrintsTheCompanyAsItIsNowNotAsItWasWhenThePageOpened)
{
    useArticles(0);
    const QString id = newOrder("new", {{"P1", 2, Json::array(), 0}});
    OrderPage *page = open(id); // opened under the company's old name
    // Renamed to the longest name the company can have.
    QString renamed = QStringLiteral("Dritare e Re");
    // Starts with 12 characters and adds 17 a round: after 15 rounds it has 267, which is then cut
    // to exactly 254. The distinctive beginning "Dritare e Re" survives, and the header check
    // looks for it.
    while (renamed.size() < 254)
        renamed += QStringLiteral(" Dyer dhe Dritare");
    renamed.truncate(254);
    // Waits for the save to finish; otherwise the print could start while the old name is still
    // stored.
    mirovel::test::waitFor(m_repo->saveCompany(Json{{"name", renamed.toStdString()}}));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.pdf"));
    click(button("orderCutList"));
    settle(page);
    ASSERT_TRUE(saveFromPreview(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const mirovel::test::PdfReader reader(file.readAll());
    const QString text = reader.pageText(1);
    EXPECT_FALSE(text.contains(QStringLiteral("Dritare Sh.p.k.")));
    // The header's one line ends in the new name, cut where it is too long, and the page count.
    const QString header = text.section(QLatin1Char('\n'), 0, 0);
    // Checks the order of the parts on the line: title and number, customer, company name ending
    // in an ellipsis, then the page count at the very end. The name has to give way, so that the
    // count is not pushed out.
    EXPECT_TRUE(header.contains(QRegularExpression(
        QStringLiteral("CUTTING LIST · 2026-0007\\s+Arben Krasniqi\\s+Dritare e Re .*…\\s*·\\s*1/\\d$"))))
        << text.toStdString();
    // The text alone would not reveal an overflow, so the position of each word is measured too:
    // none may end beyond 842 − 28 + 1 = 815.
    for (const mirovel::test::PdfWord &word : reader.words(1))
        EXPECT_LE(word.box.right(), 842 - 28 + 1) << word.text.toStdString() << " runs off the page";
}

TEST_F(OrderPageTest, ACancelledOrderStandsAheadOfEveryStageAndATapMovesItThere)
{
    useArticles(0);
    const QString id = newOrder("cancelled", {{"P1", 2}});
    OrderPage *page = open(id);
    EXPECT_FALSE(button("orderMove")->isVisible());
    const auto *track = find<StageTrack>(QStringLiteral("stageTrack"));
    // Samples the start, the middle and the end of the track. "cancelled" is not a stage on it, so
    // no dot may read as passed or current.
    for (const char *stage : {"new", "cutting", "done"})
        EXPECT_EQ(track->dot(QLatin1String(stage))->standing(), StageDot::Standing::ahead) << stage;
    click(find<StageDot>(QStringLiteral("stage_assembly")));
    settle(page);
    EXPECT_EQ(standing(id), "assembly | assembly assembly");
    // Uses the track found before the move, so the page is expected to update that widget in place
    // and not to build a new one.
    EXPECT_EQ(track->dot(QStringLiteral("assembly"))->standing(), StageDot::Standing::current);
}

TEST_F(OrderPageTest, EveryStageOfTheTrackIsInSightAtEveryWidthAndLanguage)
{
    useArticles(0);
    const QString id = newOrder("cutting", {{"P1", 1}});
    // The page's width in a 1440 px window beside the rail, and narrower ones.
    for (const int width : {1200, 1000, 700}) {
        // Three widths by three languages give nine pages. Labels differ in length between
        // languages, so a track that fits in one may need another line in the next.
        for (const l10n::Lang lang : {l10n::Lang::sq, l10n::Lang::en, l10n::Lang::sr}) {
            SCOPED_TRACE(QStringLiteral("%1 px, %2").arg(width).arg(lang.code()).toStdString());
            l10n::StringsScope::instance().setS(l10n::S(lang));
            open(id, engine::roles::Owner, width);
            const auto *track = find<StageTrack>(QStringLiteral("stageTrack"));
            ASSERT_TRUE(track);
            for (engine::OrderStage stage : engine::kOrderStages) {
                const StageDot *dot = track->dot(QString::fromLatin1(engine::name(stage)));
                ASSERT_TRUE(dot);
                // visibleRegion() leaves out what parent widgets clip, so it equals the full
                // rectangle only if nothing of the dot is cut off. The size hint is compared
                // separately, because a dot squeezed too narrow would be fully visible and still
                // cut its label.
                const QRect shown = dot->visibleRegion().boundingRect();
                EXPECT_EQ(shown, dot->rect()) << engine::name(stage) << " is cut";
                EXPECT_GE(dot->width(), dot->sizeHint().width()) << engine::name(stage) << "'s label is cut";
                EXPECT_LE(dot->mapTo(m_window, QPoint(dot->width(), 0)).x(), m_window->width());
            }
            // A connector joins two stages of one line; a stage that begins a line has none.
            const StageDot *before = nullptr;
            for (engine::OrderStage stage : engine::kOrderStages) {
                const StageDot *dot = track->dot(QString::fromLatin1(engine::name(stage)));
                // Two dots are on one line when their y is equal. The first stage has no
                // predecessor, so `before` is null and no connector is expected; the same goes for
                // a dot that wraps to a new line.
                EXPECT_EQ(dot->connects(), before && before->y() == dot->y()) << engine::name(stage);
                before = dot;
            }
            // Wrapping is allowed elsewhere, but at the widest setting in English the first and
            // last stage must share one line.
            if (width == 1200 && lang == l10n::Lang::en)
                EXPECT_EQ(track->dot(QStringLiteral("done"))->y(), track->dot(QStringLiteral("new"))->y())
                    << "one line in a 1440 px window";
        }
    }
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
}

TEST_F(OrderPageTest, TheOrderSheetPrintsThePositionsWithoutAQuote)
{
    useArticles(0);
    const QString id = newOrder("new", {{"P1", 2}, {"P2", 1}});
    OrderPage *page = open(id);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    click(button("orderSheet"));
    settle(page);
    ASSERT_TRUE(saveFromPreview(path));
    EXPECT_EQ(DialogSeam::asked(), QStringList{"order-2026-0007.pdf"});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reads the text back from the saved file, so the path from print through preview to disk is
    // covered. The order was created without a quote, and the sheet must still carry its title,
    // the order's number and the customer.
    const QString text = mirovel::test::PdfReader(file.readAll()).text();
    EXPECT_TRUE(text.contains(QStringLiteral("Order sheet"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2026-0007")));
    EXPECT_TRUE(text.contains(QStringLiteral("Arben Krasniqi")));
}

} // namespace
} // namespace mirovel::features::production
