/*
 * Drives the quote editor page by clicking its widgets, then checks both what the page shows and
 * what the in-process service has stored. Positions are either written straight through the repo
 * before the page opens, or come from answers scripted in the navigator (configurator) and the
 * dialog seam (dialogs). A scripted answer has to be queued before the click that asks for it.
 * After an action the tests wait for a visible effect and then for the page to be idle, because
 * the writes are asynchronous and the store may lag behind the click. Refused, delayed and offline
 * requests are simulated in the fixture's network object.
 */
#include "../support/company_fixture.h"
#include "catalog/catalog.h"
#include "engine/construction.h"
#include "features/quotes/commit_text.h"
#include "features/quotes/glass_position.h"
#include "features/quotes/position_row.h"
#include "features/quotes/quote_cost.h"
#include "features/quotes/quote_editor_page.h"
#include "shared/dialog_seam.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/mm_field.h"
#include "shared/text_fit.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QWidgetAction>

namespace mirovel::features::quotes {
namespace {

using mirovel::test::CompanyFixture;
using shared::DialogSeam;

/** The editor's positions, services, glass rows and cost line over the in-process service. */
class QuotePositionsTest : public CompanyFixture
{
protected:
    // The base set-up runs first because it provides the repo that creates the quote. The dialog
    // seam and the theme are shared by the whole process, so both are put back to a known state in
    // case an earlier test changed them.
    void SetUp() override
    {
        CompanyFixture::SetUp();
        DialogSeam::reset();
        theme::Theme::instance().setDark(false);
        m_quoteId = mirovel::test::waitFor(m_repo->createQuote(std::nullopt));
    }
    // An answer that a failed test never used would otherwise be handed to the first dialog of the
    // next test.
    void TearDown() override
    {
        DialogSeam::reset();
        CompanyFixture::TearDown();
    }

    // Shows the page for the test's quote and returns once it has loaded and is idle. Without
    // arguments it uses the fixture's own repo and company; passing both lets a test look at the
    // same quote as another user. The fixed height of 900 is what the cost sheet test computes its
    // expected card height from.
    QuoteEditorPage *open(int width = 1200, data::Repo *repo = nullptr,
                          std::optional<app::Company> company = {})
    {
        data::Repo &used = repo ? *repo : *m_repo;
        auto *page = showPage(
            new QuoteEditorPage(used, company.value_or(m_company), m_catalog, m_navigator, m_quoteId), width,
            900);
        EXPECT_TRUE(waitUntil([page] { return !page->isLoading(); }));
        settle(page);
        return page;
    }

    void settle(QuoteEditorPage *page)
    {
        // The short wait runs the event loop first, so that work queued by a click can start.
        // Asking isBusy straight after the click could find the page still idle and return too
        // early.
        QTest::qWait(20);
        EXPECT_TRUE(waitUntil([page] { return !page->isBusy(); }, 10000));
    }

    /** A window as the configurator hands it back, priced with articles of the demonstration
     *  catalogue. */
    catalog::ConfiguredItem configured(int qty = 1, std::optional<double> manual = std::nullopt)
    {
        // The result is the same for the same arguments, so a test can call this again and compare
        // designs by value.
        const engine::Design design = engine::Design::single(1200, 1400);
        engine::PriceLine frame;
        frame.name = "Frame";
        frame.qty = 5.2;
        frame.unit = engine::Unit::m;
        frame.articleId = m_catalog->articles().front().id;
        // Labour gets no articleId, unlike the frame. That difference is what the bill of
        // materials check relies on: two price lines go in, one with an article comes out.
        engine::PriceLine labour;
        labour.name = "Labour";
        labour.qty = 1;
        // The computed unit price is 312.5 and the unit cost 150. A `manual` price travels beside
        // them in manualPrice and leaves this total untouched.
        engine::Quote1 unit{
            .lines = {frame, labour},
            .total = 312.5,
            .cost = 150,
            .construction = engine::Construction::of(design, m_catalog->catalogSystems().front().geometry),
            .warnings = {}};
        return catalog::ConfiguredItem{.manualPrice = manual,
                                       .extras = {},
                                       .design = design,
                                       .qty = qty,
                                       .quote = unit,
                                       .systemId = m_catalog->catalogSystems().front().id,
                                       .glassId = m_catalog->glass().front().id,
                                       .colorInId = "demo-c-anth",
                                       .colorOutId = "demo-c-anth",
                                       .kind = QStringLiteral("window"),
                                       .name = QStringLiteral("Kitchen")};
    }

    // Saves a window through the repo, without the page knowing. A page that is already open shows
    // it after load(), not before. Price and cost are per piece, so qty 2 with the defaults means
    // 200 of sales and 80 of cost.
    QString addWindow(int qty, double price = 100, double cost = 40)
    {
        data::Repo::ItemInput input{.design = engine::Design::single(1000, 1200)};
        input.name = QStringLiteral("Kitchen");
        input.qty = qty;
        input.quoteId = m_quoteId;
        input.unitPrice = price;
        input.unitCost = cost;
        input.bom = Json::array({{{"article_id", m_catalog->articles().front().id},
                                  {"qty", 4},
                                  {"unit", "m"},
                                  {"label", "Frame"}}});
        return mirovel::test::waitFor(m_repo->saveItem(input));
    }

    // Each pane is 1000 × 500 mm, which is 0.5 m², so at 40 per m² one pane sells for 20. Like
    // addWindow it bypasses the page.
    QString addGlass(int pieces)
    {
        data::Repo::GlassInput input;
        input.quoteId = m_quoteId;
        input.name = QStringLiteral("4-16-4 Float");
        input.width = 1000;
        input.height = 500;
        input.pricePerM2 = 40;
        input.pieces = pieces;
        return mirovel::test::waitFor(m_repo->saveGlass(input));
    }

    // Reads the quote's positions from the store itself, not from the page's copy. They are
    // ordered by `sort`, so an index into the result is the place in the quote.
    std::vector<Json> storedItems()
    {
        const QString id = m_quoteId;
        return onStore([id](backend::Store &store) {
                   Json rows = Json::array();
                   for (const Json &row :
                        backend::selectRows(store, QStringLiteral("quote_items"),
                                            QStringLiteral("quote_id = ?"), {id}, QStringLiteral("sort")))
                       rows.push_back(row);
                   return rows;
               })
            .get<std::vector<Json>>();
    }

    // Costs live in a table of their own, keyed by the position's id, so they are checked
    // separately from the position row.
    Json costRow(const QString &itemId)
    {
        return onStore([itemId](backend::Store &store) {
            return backend::selectRowBy(store, QStringLiteral("quote_item_costs"), QStringLiteral("item_id"),
                                        itemId.toStdString());
        });
    }

    // The services are one list in a column of the quote row, not rows of their own. A change to
    // one line therefore writes the list as a whole.
    Json storedServices()
    {
        const QString id = m_quoteId;
        return onStore([id](backend::Store &store) {
            return backend::selectRowBy(store, QStringLiteral("quotes"), QStringLiteral("id"),
                                        id.toStdString());
        })["services"];
    }

    /** Chooses `value` in the menu of the row of `itemId`. */
    void choose(const QString &itemId, const char *value)
    {
        // The row is looked up by the position's id, so the choice hits the right row even after
        // positions moved. A failed ASSERT here leaves this helper but not the calling test, which
        // then fails at its next wait or check.
        auto *row = find<QWidget>(QStringLiteral("positionRow_") + itemId);
        ASSERT_TRUE(row) << itemId.toStdString();
        // The action is triggered directly and the menu never has to open, which would otherwise
        // start an event loop of its own.
        auto *action = row->findChild<QAction *>(QString::fromLatin1(value));
        ASSERT_TRUE(action) << value;
        action->trigger();
    }

    // Counts the requests so far that are not GET. The number is meaningful as a difference: take
    // it before an action and compare afterwards to show that nothing was sent.
    int writes() const
    {
        int count = 0;
        for (const backend::Request &request : m_net.requests())
            count += request.method != QByteArrayLiteral("GET") ? 1 : 0;
        return count;
    }

    // The page and the helpers share this one catalogue, so the ids that configured() and
    // addWindow() pick from it are known to the page too.
    std::shared_ptr<const catalog::Catalog> m_catalog = catalog::Catalog::demo();
    QString m_quoteId;
};

// Clicks three times: the first adds a position, the second edits it, and the third finds no
// queued answer, which stands for a configurator closed without a result.
TEST_F(QuotePositionsTest, AConfiguredPositionIsStoredEditedInPlaceAndAClosedConfiguratorChangesNothing)
{
    QuoteEditorPage *page = open();
    m_navigator.editAnswers.push_back(configured(2));
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("addPosition")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([page] { return page->items().size() == 1; }));
    settle(page);
    std::vector<Json> rows = storedItems();
    ASSERT_EQ(rows.size(), 1u);
    const QString id = QString::fromStdString(rows[0]["id"].get<std::string>());
    EXPECT_EQ(rows[0]["name"], "Kitchen");
    EXPECT_EQ(rows[0]["qty"], 2);
    EXPECT_EQ(rows[0]["unit_price"], 312.5);
    EXPECT_EQ(rows[0]["manual_price"], false);
    EXPECT_EQ(rows[0]["position"], "P1");
    const Json cost = costRow(id);
    EXPECT_EQ(cost["unit_cost"], 150);
    ASSERT_EQ(cost["bom"].size(), 1u) << "only lines with an article";
    EXPECT_EQ(cost["bom"][0]["qty"], 5.2);
    // Two pieces at the computed 312.50 make 625,00.
    EXPECT_EQ(find<shared::MLabel>(QStringLiteral("rowTotal"))->text(), "625,00 €");

    // Edited: the same id, label and place; only content and price change.
    m_navigator.editAnswers.push_back(configured(3, 280.0));
    QTest::mouseClick(find<QWidget>(QStringLiteral("positionRow_") + id), Qt::LeftButton);
    // The number of positions is 1 before and after the edit, so the wait has to look at the
    // quantity changing from 2 to 3.
    ASSERT_TRUE(waitUntil([page] { return !page->items().empty() && page->items()[0].qty == 3; }));
    settle(page);
    EXPECT_EQ(m_navigator.editInputs.back().design, page->items()[0].design);
    EXPECT_FALSE(m_navigator.editInputs.front().stored) << "a new position is added";
    EXPECT_TRUE(m_navigator.editInputs.back().stored) << "a stored one is saved";
    rows = storedItems();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["id"], id.toStdString());
    EXPECT_EQ(rows[0]["position"], "P1");
    EXPECT_EQ(rows[0]["sort"], 0);
    // The manual 280 takes the place of the computed 312.5 in unit_price, and manual_price records
    // that it was set by hand.
    EXPECT_EQ(rows[0]["unit_price"], 280);
    EXPECT_EQ(rows[0]["manual_price"], true);
    auto *price = find<TapText>(QStringLiteral("rowPrice"));
    EXPECT_TRUE(price->isMarked()) << "the pencil in the accent colour";
    EXPECT_EQ(price->toolTip(), "Manual price");

    // The count is taken after the edit has settled; a write still under way would otherwise be
    // blamed on the third click.
    const int before = writes();
    QTest::mouseClick(find<QWidget>(QStringLiteral("positionRow_") + id), Qt::LeftButton);
    settle(page);
    EXPECT_EQ(writes(), before) << "closed without adding";
    EXPECT_EQ(toast(), "");
}

// The first answer is configured and its store is refused once, so the page asks again. The empty
// second answer closes the configurator and ends the attempt.
TEST_F(QuotePositionsTest, AFailedStoreOpensTheConfiguratorAgainOnWhatWasConfigured)
{
    QuoteEditorPage *page = open();
    m_net.refuse(400, QStringLiteral("23514"), 1, QStringLiteral("apply_quote_change"));
    m_navigator.editAnswers.push_back(configured(4, 199.0));
    m_navigator.editAnswers.push_back(std::nullopt);
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("addPosition")), Qt::LeftButton);
    // No position will ever appear here, so the second opening of the configurator is the event to
    // wait for.
    ASSERT_TRUE(waitUntil([this] { return m_navigator.editInputs.size() == 2; }));
    settle(page);
    const catalog::ConfiguratorInput &again = m_navigator.editInputs[1];
    // Quantity, manual price, name and design all have to survive the failed store, or the user
    // would configure the window a second time.
    EXPECT_EQ(again.qty, 4);
    EXPECT_EQ(again.manualPrice, 199);
    EXPECT_EQ(again.name, "Kitchen");
    ASSERT_TRUE(again.design);
    EXPECT_EQ(*again.design, configured().design);
    EXPECT_FALSE(again.stored) << "still a position to add";
    EXPECT_EQ(toast(), "Something went wrong. Please try again.");
    EXPECT_TRUE(storedItems().empty());
}

TEST_F(QuotePositionsTest, DuplicateKeepsTheCostRowAndDeleteRenumbersGlassRowsToo)
{
    const QString first = addWindow(1);
    QuoteEditorPage *page = open();
    choose(first, "dup");
    ASSERT_TRUE(waitUntil([page] { return page->items().size() == 2; }));
    settle(page);
    std::vector<Json> rows = storedItems();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["position"], "P1");
    EXPECT_EQ(rows[1]["position"], "P2");
    // The id, position and sort are left out of this list because they must differ between the
    // original and its copy.
    for (const char *column : {"name", "qty", "unit_price", "design", "extras", "manual_price"})
        EXPECT_EQ(rows[0][column], rows[1][column]) << column;
    const Json copyCost = costRow(QString::fromStdString(rows[1]["id"].get<std::string>()));
    EXPECT_EQ(copyCost["unit_cost"], 40);
    EXPECT_EQ(copyCost["bom"], costRow(first)["bom"]);

    const QString glass = addGlass(2); // P3
    // The glass row was saved behind the page's back, so the page has to load again before it can
    // show three rows.
    page->load();
    ASSERT_TRUE(waitUntil([page] { return page->items().size() == 3; }));
    // Deletes the copy in the middle. The window before it keeps P1, while the glass row after it
    // moves up from P3 to P2 and its sort from 2 to 1, both in the store and on its label.
    choose(page->items()[1].id, "del");
    ASSERT_TRUE(waitUntil([page] { return page->items().size() == 2; }));
    settle(page);
    rows = storedItems();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["id"], first.toStdString());
    EXPECT_EQ(rows[1]["id"], glass.toStdString());
    EXPECT_EQ(rows[1]["position"], "P2");
    EXPECT_EQ(rows[1]["sort"], 1);
    EXPECT_EQ(find<QWidget>(QStringLiteral("positionRow_") + glass)
                  ->findChild<shared::MLabel *>("rowLabel")
                  ->text(),
              "P2");
}

TEST_F(QuotePositionsTest, AnEmptyNameStoresTheAutomaticOneAndAReloadRebuildsOnlyChangedRows)
{
    const QString a = addWindow(1);
    const QString b = addWindow(1);
    QuoteEditorPage *page = open();
    // rowsBuilt tells how many rows the latest refresh built, not a running total: 2 on opening, 1
    // after a rename, 0 when nothing changed.
    EXPECT_EQ(page->rowsBuilt(), 2);
    // An empty answer and a dismissed dialog are different cases. The empty text is accepted and
    // replaced by the automatic name "Window"; the dismissal further down leaves the name as it
    // was.
    DialogSeam::answerNext(QString());
    choose(a, "name");
    ASSERT_TRUE(waitUntil([page] { return page->items()[0].name == u"Window"; }));
    settle(page);
    EXPECT_EQ(page->rowsBuilt(), 1) << "only the renamed row";
    // The spy is connected before load() so the signal cannot be missed. Nothing visible changes
    // in this reload, which leaves the signal as the thing to wait for.
    QSignalSpy reloaded(page, &QuoteEditorPage::loaded);
    page->load();
    ASSERT_TRUE(waitUntil([&reloaded] { return reloaded.count() > 0; }));
    EXPECT_EQ(page->rowsBuilt(), 0);
    DialogSeam::dismissNext();
    choose(b, "name");
    settle(page);
    EXPECT_EQ(page->items()[1].name, "Kitchen") << "a cancelled rename stores nothing";
}

TEST_F(QuotePositionsTest, ServicesAddChangeAndStoreTheWholeList)
{
    // Two windows and three panes give 5 pieces, the quantity that the removal service starts with
    // below. Transport is a flat rate and starts at 1.
    addWindow(2);
    addGlass(3);
    QuoteEditorPage *page = open();
    EXPECT_TRUE(find<QWidget>(QStringLiteral("servicesHint"))->isVisible());
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("addService_demontim")), Qt::LeftButton);
    settle(page);
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("addService_transport")), Qt::LeftButton);
    settle(page);
    Json services = storedServices();
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(services[0], (Json{{"kind", "demontim"},
                                 {"name", "Removal of old windows"},
                                 {"qty", 5},
                                 {"unit", "copë"},
                                 {"price", 0}}));
    EXPECT_EQ(services[1]["qty"], 1);
    EXPECT_EQ(services[1]["unit"], "paushall");
    // A service that is on the list loses its add button, so it cannot be added twice. The free
    // "other" service keeps its button and is added twice in the loop below.
    EXPECT_FALSE(find<QWidget>(QStringLiteral("addService_transport")));
    EXPECT_FALSE(find<QWidget>(QStringLiteral("addService_demontim")));
    EXPECT_TRUE(find<QWidget>(QStringLiteral("addService_montim")));
    EXPECT_TRUE(find<QWidget>(QStringLiteral("addService_other")));
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(find<QAbstractButton>(QStringLiteral("addService_other")), Qt::LeftButton);
        settle(page);
    }
    services = storedServices();
    ASSERT_EQ(services.size(), 4u);
    EXPECT_EQ(services[2]["name"], "Service");
    EXPECT_EQ(services[3]["name"], "Service");

    // Line 2 (transport) in metres: 2.5 m at 40.
    const auto type = [this, page](const QString &field, const QString &text) {
        // Selecting everything first makes the typed text replace the old value instead of joining
        // it, and Return commits the field.
        auto *mm = find<shared::MmField>(field);
        ASSERT_TRUE(mm) << field.toStdString();
        mm->lineEdit()->setFocus();
        mm->lineEdit()->selectAll();
        QTest::keyClicks(mm->lineEdit(), text);
        QTest::keyClick(mm->lineEdit(), Qt::Key_Return);
        settle(page);
    };
    auto *unit = find<QComboBox>(QStringLiteral("serviceUnit_1"));
    ASSERT_TRUE(unit);
    // Setting the index in code does not emit `activated`, which Qt keeps for a choice by the
    // user, so the test emits it itself.
    unit->setCurrentIndex(2);
    emit unit->activated(2);
    settle(page);
    EXPECT_EQ(storedServices()[1]["unit"], "m");
    type(QStringLiteral("serviceQty_1"), QStringLiteral("2,5"));
    type(QStringLiteral("servicePrice_1"), QStringLiteral("40"));
    EXPECT_EQ(find<shared::MLabel>(QStringLiteral("serviceAmount_1"))->text(), "100,00 €");
    // The price is limited on entry: 1234567 is stored as 999999.
    type(QStringLiteral("servicePrice_0"), QStringLiteral("1234567"));
    EXPECT_EQ(storedServices()[0]["price"], 999999);

    // A cleared description stores nothing.
    const Json before = storedServices();
    auto *name = find<QPlainTextEdit>(QStringLiteral("serviceName_2Edit"));
    ASSERT_TRUE(name);
    name->setFocus();
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    QTest::keyClick(name, Qt::Key_Return);
    settle(page);
    // The whole list is compared, so the check also notices a line that was dropped or an empty
    // name that was saved.
    EXPECT_EQ(storedServices(), before);
}

// An entry with `another` set makes the dialog open again after its row is stored. The queued
// dismissal answers that second dialog and ends the loop.
TEST_F(QuotePositionsTest, TheGlassLoopStoresLinesUntilCancelledAndEditsOne)
{
    QuoteEditorPage *page = open();
    const engine::GlassRef &type = m_catalog->glass().front();
    GlassEntry entry{.glassId = QString::fromStdString(type.id),
                     .name = QString::fromStdString(type.name),
                     .widthMm = 333,
                     .heightMm = 333,
                     .priceM2 = 45.5,
                     .costM2 = 20,
                     .pieces = 3,
                     .another = true};
    DialogSeam::answerNext(entry);
    DialogSeam::dismissNext();
    page->glass();
    ASSERT_TRUE(waitUntil([] { return DialogSeam::asked().size() == 2; }));
    settle(page);
    EXPECT_EQ(DialogSeam::asked(), (QStringList{"Add glass", "Add glass"}));
    ASSERT_EQ(page->items().size(), 1u) << "the stored row stays after the cancel";
    const data::QuoteItem &stored = page->items()[0];
    EXPECT_TRUE(stored.design.glassOnly());
    // One pane is 0.333 × 0.333 = 0.110889 m². Three are 0.332667 m², and times 45.5 that is
    // 15.136, rounded to 15.14. Rounding each pane to 5.05 first would give 15.15.
    EXPECT_DOUBLE_EQ(stored.lineTotal, 15.14) << "area of all panes × price, not 3 × 5,05";
    EXPECT_EQ(find<shared::MLabel>(QStringLiteral("glassArea"))->text(), "0,3327 m²");
    EXPECT_EQ(find<shared::MLabel>(QStringLiteral("glassTotal"))->text(), "15,14 €");
    // The unit cost is for one pane and is not rounded: 0.110889 × 20 = 2.21778, whatever the
    // number of pieces.
    EXPECT_DOUBLE_EQ(costRow(stored.id)["unit_cost"].get<double>(), 0.110889 * 20);

    // With `another` off, the edit ends after one dialog, so a single answer is enough.
    entry.another = false;
    entry.pieces = 1;
    DialogSeam::answerNext(entry);
    choose(stored.id, "edit");
    ASSERT_TRUE(waitUntil([page] { return page->items().size() == 1 && page->items()[0].qty == 1; }));
    settle(page);
    EXPECT_EQ(DialogSeam::asked().back(), "Edit glass");
    EXPECT_EQ(page->items()[0].position, "P1");
}

TEST_F(QuotePositionsTest, ASalesUsersGlassSendsNoCostAndTheOwnerSeesTheServicesPrice)
{
    // The selling price and the cost are put in separate tables. The service needs the cost row to
    // work out the cost of a position whose sender supplied none.
    const Json glassType = onStore([this](backend::Store &store) {
        const Json type = backend::insertRow(
            store, QStringLiteral("glass_types"),
            Json{{"company_id", m_company.id.toStdString()}, {"name", "Clear 4-16-4"}, {"price_m2", 40}});
        backend::insertRow(
            store, QStringLiteral("glass_costs"),
            Json{{"company_id", m_company.id.toStdString()}, {"glass_id", type["id"]}, {"cost_m2", 18}});
        return type;
    });
    // A second user signs in over the same network object and becomes a sales member of the
    // company. The repo built from this client sends its requests as that user.
    client::Client seller(m_net, nullptr);
    const QString sellerId = mirovel::test::waitFor(seller.signUp(QStringLiteral("seller@example.com"),
                                                                  QString::fromLatin1(kPassword)))
                                 .session->userId();
    insertRow(QStringLiteral("memberships"),
              Json{{"user_id", sellerId.toStdString()}, {"role", "sales"}, {"is_active", true}});
    data::Repo repo(seller, m_offline, m_company.id);
    // The role is changed on a copy, so m_company keeps its own role for the rest of the fixture.
    app::Company sales = m_company;
    sales.role = engine::roles::Sales;
    QuoteEditorPage *page = open(1200, &repo, sales);
    EXPECT_FALSE(find<QWidget>(QStringLiteral("costButton"))->isVisible());
    EXPECT_FALSE(find<QWidget>(QStringLiteral("costLine"))->isVisible());
    // The entry does carry a cost of 18, so the zero expected in the request shows that the page
    // leaves it out for this role.
    DialogSeam::answerNext(GlassEntry{.glassId = QString::fromStdString(glassType["id"].get<std::string>()),
                                      .name = QStringLiteral("Clear 4-16-4"),
                                      .widthMm = 1000,
                                      .heightMm = 500,
                                      .priceM2 = 40,
                                      .costM2 = 18,
                                      .pieces = 2});
    // Forgets the requests made while opening, so the loop below looks just at those of the glass
    // dialog.
    m_net.clearRequests();
    page->glass();
    ASSERT_TRUE(waitUntil([page] { return page->items().size() == 1; }));
    settle(page);
    for (const backend::Request &request : m_net.requests())
        if (request.path.contains(QStringLiteral("apply_quote_change")))
            EXPECT_EQ(Json::parse(request.body.toStdString())["p_change"]["cost"]["unit_cost"], 0)
                << "no cost sent";
    // The service prices the bill: 0.5 m² × 18.
    EXPECT_EQ(costRow(page->items()[0].id)["unit_cost"], 9);
    // This repo is local to the test and is destroyed before the fixture's tear-down, so no
    // request of it may still be running when the test returns.
    EXPECT_TRUE(waitUntil([&repo] { return repo.idle(); }));
}

TEST_F(QuotePositionsTest, TheCostLineThatNeededTheInternetIsReadAgainWhenTheConnectionReturns)
{
    addWindow(2, 100, 40);
    QuoteEditorPage *page = open();
    auto *line = find<QuoteCostLine>(QStringLiteral("costLine"));
    // Two windows at 100 sell for 200 and cost 2 × 40 = 80, which leaves a profit of 120.
    ASSERT_TRUE(
        waitUntil([line] { return line->isVisible() && line->text() == u"Cost 80,00 € · Profit 120,00 €"; }));

    // Read again without a connection: the quote comes from the cache, the costs need the internet.
    m_net.setOffline(true);
    page->load();
    ASSERT_TRUE(waitUntil(
        [line] { return line->text() == u"This needs the internet. Try again when you are online."; }));
    ASSERT_FALSE(m_offline.online());

    // The connection returns; nothing waits to be sent, so the store's probe is what notices.
    m_net.setOffline(false);
    m_offline.setProbe(
        [this]() -> QCoro::Task<void> { co_await m_client->rpc(QStringLiteral("is_platform_admin")); });
    mirovel::test::waitFor(m_offline.probe());
    // Clearing the probe keeps it to this one call.
    m_offline.setProbe({});
    ASSERT_TRUE(m_offline.online());
    // The test does not call load() again: the line has to recover by itself once the connection
    // is back.
    EXPECT_TRUE(waitUntil([line] { return line->text() == u"Cost 80,00 € · Profit 120,00 €"; }))
        << line->text().toStdString();
    settle(page);
}

TEST_F(QuotePositionsTest, TheCostLineShowsProfitAndMarginOrTheFailure)
{
    addWindow(2, 100, 40); // 200 € sale, 80 € cost
    // Holding back the cost request gives a moment in which the page has loaded but its costs are
    // not known yet.
    m_net.delayNext(std::chrono::milliseconds(400), 1, QStringLiteral("quote_item_costs"));
    QuoteEditorPage *page = open();
    auto *line = find<QuoteCostLine>(QStringLiteral("costLine"));
    // Until the cost rows are read the line shows nothing, rather than every cost as 0.
    EXPECT_FALSE(line->isVisible());
    ASSERT_TRUE(waitUntil([line] { return line->isVisible() && !line->marginText().isEmpty(); }));
    EXPECT_EQ(line->text(), "Cost 80,00 € · Profit 120,00 €");
    // The margin is profit over net sales: 120 / 200 = 60%.
    EXPECT_EQ(line->marginText(), "60%");
    EXPECT_TRUE(line->marginGood());
    EXPECT_TRUE(find<QWidget>(QStringLiteral("costButton"))->isVisible());
    EXPECT_TRUE(find<QWidget>(QStringLiteral("costButton"))->isEnabled());
    const QuoteCost cost = page->quoteCost();
    EXPECT_EQ(cost.total(), 80);
    EXPECT_EQ(cost.net(), 200);

    // One refusal is enough, as a single load() follows. The line then shows the failure in place
    // of the old figures.
    m_net.refuse(500, QStringLiteral("XX000"), 1, QStringLiteral("quote_item_costs"));
    page->load();
    ASSERT_TRUE(waitUntil([line] { return line->text() == u"Something went wrong. Please try again."; }));
    // The sheet is created here without a dialog to own it, so the test deletes it through the
    // unique_ptr.
    std::unique_ptr<QWidget> sheet(quoteCostSheet(page->quoteCost(), *m_catalog));
    EXPECT_EQ(sheet->findChild<shared::MLabel *>(QStringLiteral("costFailure"))->text(),
              "Something went wrong. Please try again.");
    EXPECT_FALSE(sheet->findChild<QWidget *>(QStringLiteral("costHint"))) << "no hint about missing costs";
}

TEST_F(QuotePositionsTest, TheCostSheetsHeadingsAndFiguresShowWholeInANarrowDialog)
{
    // Large figures make the columns wide: 12 × 1234.5 = 14814 of sales and 12 × 987.65 = 11851.80
    // of cost.
    addWindow(12, 1234.5, 987.65);
    QuoteEditorPage *page = open();
    ASSERT_TRUE(waitUntil([this] { return find<QWidget>(QStringLiteral("costButton"))->isVisible(); }));
    std::unique_ptr<QWidget> sheet(quoteCostSheet(page->quoteCost(), *m_catalog));
    // As narrow as its layout lets it be: the names are cut with an ellipsis, no figure or heading.
    EXPECT_LE(sheet->minimumSizeHint().width(), 440) << "it fits the dialog of the narrowest window";
    sheet->resize(sheet->minimumSizeHint().width(), sheet->sizeHint().height());
    sheet->show();
    // Lets the layout take effect at the new width; before that the labels still have their old
    // sizes and the search for cut texts would mean nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(shared::cutTexts(sheet.get(), false), QStringList());
    settle(page);
}

TEST_F(QuotePositionsTest, TheCostSheetIsEightyFivePercentOfTheWindowHighWhateverItHolds)
{
    // One position leaves the sheet mostly empty, forty make it scroll: the card is as high either way.
    int made = 0;
    // `made` carries over between the rounds, so the second one adds 39 windows to the one already
    // there and reaches 40.
    for (const int positions : {1, 40}) {
        SCOPED_TRACE(positions);
        for (; made < positions; ++made)
            addWindow(1);
        QuoteEditorPage *page = open(1200);
        ASSERT_TRUE(waitUntil([this] { return find<QWidget>(QStringLiteral("costButton"))->isVisible(); }));
        QTest::mouseClick(find<QAbstractButton>(QStringLiteral("costButton")), Qt::LeftButton);
        shared::MDialog *dialog = openDialog();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(dialog->findChild<QWidget *>(QStringLiteral("costSheet")));
        QTest::qWait(20);
        const QWidget *card = dialog->findChild<QWidget *>(QStringLiteral("dialogCard"));
        // The page is opened 900 high, so the card should measure 765 in both rounds.
        EXPECT_EQ(card->height(), qRound(900 * 0.85));
        EXPECT_EQ(card->width(), 800);
        EXPECT_EQ(card->geometry().center().y(), dialog->rect().center().y()) << "centred";
        dialog->reject();
        // The closed dialog may be deleted later than reject() returns. Waiting until it is gone
        // keeps the next round from finding the old one.
        EXPECT_TRUE(waitUntil([page] { return !page->window()->findChild<shared::MDialog *>(); }));
        settle(page);
    }
}

} // namespace
} // namespace mirovel::features::quotes
