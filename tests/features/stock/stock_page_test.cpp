/*
 * Exercises the stock, offcuts and suppliers tabs of the stock page, and the start of a new order,
 * through the widgets a member would use. Data goes into the store and the catalogue, the page is
 * opened in a role, and clicks and typed values pass through its dialogs; the checks then read
 * tables, tiles and stored rows. Articles have to be added before the page opens, since its
 * catalogue is built at that point. Saving takes time, so tests wait for a toast, a closed dialog
 * or the page's reload count before they look. The wording of the offcut summary is checked
 * without a page.
 */
#include "features/stock/offcuts_tab.h"
#include "shared/text_entry.h"
#include "stock_fixture.h"

#include <QTimeZone>

namespace mirovel::features::stock {
namespace {

// Gives the suite its name and adds nothing of its own; the helpers used below come from the
// fixture.
class StockPageTest : public test::StockFixture
{
};

// Production and Sales get two tabs, the other three roles four. The button in the header belongs
// to the tab: none on the stock tab, and a text of its own on the suppliers and orders tabs.
TEST_F(StockPageTest, TabsAndTheHeaderButtonFollowTheRole)
{
    // `role` serves the failure message alone; `roles` is what the page is opened with.
    struct Case
    {
        const char *role;
        engine::RoleSet roles;
        QStringList tabs;
    };
    const QStringList two{QStringLiteral("Stock"), QStringLiteral("Offcuts")};
    const QStringList four =
        two + QStringList{QStringLiteral("Purchase orders"), QStringLiteral("Suppliers")};
    for (const Case &c :
         {Case{"production", engine::roles::Production, two}, Case{"sales", engine::roles::Sales, two},
          Case{"accountant", engine::roles::Accountant, four}, Case{"owner", engine::roles::Owner, four},
          Case{"admin", engine::roles::Admin, four}}) {
        SCOPED_TRACE(c.role);
        StockPage *page = open(c.roles);
        EXPECT_EQ(page->findChild<shared::MTabs *>(QStringLiteral("stockTabs"))->labels(), c.tabs);
        EXPECT_EQ(page->findChild<shared::PageHeader *>(QStringLiteral("stockHeader"))->title(),
                  QStringLiteral("Stock & purchasing"));
        EXPECT_TRUE(actionShows(page, {}));
        // Tabs beyond the member's own are not offered.
        page->setTab(StockPage::suppliersTab);
        // A member with two tabs who is sent to the suppliers stays on the stock tab.
        EXPECT_EQ(page->tab(), c.tabs.size() == 4 ? int(StockPage::suppliersTab) : int(StockPage::stockTab));
        if (c.tabs.size() == 4) {
            EXPECT_TRUE(actionShows(page, QStringLiteral("New supplier")));
            page->setTab(StockPage::ordersTab);
            EXPECT_TRUE(actionShows(page, QStringLiteral("New order")));
        }
    }
}

// An order needs a supplier, so with none stored the button leads to the suppliers tab and a
// message instead of the form.
TEST_F(StockPageTest, ANewOrderWithoutSuppliersAsksForOneFirst)
{
    StockPage *page = open();
    page->setTab(StockPage::ordersTab);
    QTest::mouseClick(find<shared::MButton>(QStringLiteral("stockAction")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Add a supplier first."); }));
    EXPECT_EQ(page->tab(), StockPage::suppliersTab);
    EXPECT_TRUE(page->findChild<shared::EmptyState *>(QStringLiteral("suppliersEmpty")));
}

TEST_F(StockPageTest, ANewOrderForAChosenSupplierOpensTheOrderTheServiceNumbered)
{
    // The chosen supplier is the second by name, so a form that simply took the first would fail.
    supplier("Profilet");
    const QString chosen = supplier("Xhami");
    StockPage *page = open(engine::roles::Accountant);
    page->setTab(StockPage::ordersTab);
    QTest::mouseClick(find<shared::MButton>(QStringLiteral("stockAction")), Qt::LeftButton);
    auto *choice = inDialog<QComboBox>("field_supplier_id");
    ASSERT_TRUE(choice);
    ASSERT_EQ(choice->count(), 2); // by name
    EXPECT_EQ(choice->itemText(0), QStringLiteral("Profilet"));
    // The items carry the supplier's id as their data, which finds the right one whatever its
    // place.
    choice->setCurrentIndex(choice->findData(chosen));
    // Setting the index in code does not emit activated, so the form is told by hand.
    emit choice->activated(choice->currentIndex());
    EXPECT_EQ(inDialog<shared::MButton>("formSave")->text(), QStringLiteral("Continue"));
    save();
    // The order's id comes from the service, so the page has none to show until the answer is in.
    ASSERT_TRUE(waitUntil([&] { return !page->openOrder().isEmpty(); }));
    const Json order = storedRow(QStringLiteral("purchase_orders"), page->openOrder());
    EXPECT_EQ(order["supplier_id"], chosen.toStdString());
    // The year of the service's day, which on the year's last evening is not the machine's.
    const int year = mirovel::test::waitFor(m_transport.onServiceThread([](backend::Service &service) {
                         const QTimeZone zone(service.settings().timeZone.toUtf8());
                         return Json(service.store().now().toTimeZone(zone).date().year());
                     })).get<int>();
    EXPECT_EQ(order["number"], QStringLiteral("PO-%1-0001").arg(year).toStdString());
    EXPECT_EQ(page->tab(), StockPage::ordersTab);
    EXPECT_TRUE(actionShows(page, {}));
}

// Takes one supplier through adding, refused input, renaming and deletion, with a second one
// stored beside it so that the order by name can be seen to change.
TEST_F(StockPageTest, SuppliersAreAddedEditedAndDeletedInNameOrder)
{
    StockPage *page = open();
    page->setTab(StockPage::suppliersTab);
    ASSERT_TRUE(
        waitUntil([&] { return page->findChild<shared::EmptyState *>(QStringLiteral("suppliersEmpty")); }));
    QTest::mouseClick(find<shared::MButton>(QStringLiteral("suppliersEmptyNew")), Qt::LeftButton);
    // The dialog stays open after a refusal, so the same form is filled in further below.
    save(); // the name is required
    EXPECT_EQ(inDialog<QLabel>("formError")->text(), QString::fromUtf8("Fill in “Name”."));
    type(inDialog<QLineEdit>("field_name"), QStringLiteral("Xhami Sh.p.k."));
    type(inDialog<QLineEdit>("field_phone"), QStringLiteral("044 123 456"));
    // An address the service could not mail is refused at entry, and nothing is stored.
    for (const char *bad : {"besnik@", "xyz"}) {
        SCOPED_TRACE(bad);
        type(inDialog<QLineEdit>("field_email"), QString::fromLatin1(bad));
        save();
        EXPECT_EQ(inDialog<QLabel>("formError")->text(), l10n::S(l10n::Lang::en).emailInvalid());
        EXPECT_TRUE(shared::isMarkedInvalid(inDialog<QLineEdit>("field_email")));
    }
    // The condition 1 = 1 matches any row, so false means that the refused saves left the table
    // empty.
    EXPECT_EQ(onStore([](backend::Store &store) {
                  return Json(
                      backend::selectRow(store, QStringLiteral("suppliers"), QStringLiteral("1 = 1"), {})
                          .has_value());
              }),
              Json(false));
    type(inDialog<QLineEdit>("field_email"), QStringLiteral("info@xhami.al"));
    save();
    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Saved"); }));
    // This one goes straight into the store, which the page does not notice. The tab is therefore
    // asked for again, and supplierNames polls until both rows are there.
    supplier("Profilet");
    page->setTab(StockPage::suppliersTab);
    EXPECT_EQ(supplierNames(page, 2),
              (QStringList{QStringLiteral("Profilet"), QStringLiteral("Xhami Sh.p.k.")}));
    shared::MTableModel *model = tableOf(page, "suppliersTable");
    // Nothing was typed for this column, and an empty value shows as a dash.
    EXPECT_EQ(model->cell(1, 1)->text, QStringLiteral("–"));
    EXPECT_EQ(model->cell(1, 2)->text, QStringLiteral("044 123 456"));
    EXPECT_EQ(model->cell(1, 3)->text, QStringLiteral("info@xhami.al"));

    // Renamed, with the phone cleared: it moves to its place and shows no phone.
    tapRow(page, "suppliersTable", 1);
    ASSERT_TRUE(openDialog());
    EXPECT_EQ(inDialog<QLineEdit>("field_phone")->text(), QStringLiteral("044 123 456"));
    type(inDialog<QLineEdit>("field_name"), QStringLiteral("Alumin"));
    inDialog<QLineEdit>("field_phone")->clear();
    save();
    // The toast could still be the one from the first save, so the reload count is what tells that
    // this save is through.
    ASSERT_TRUE(waitUntil([&] { return page->reloads() == 2; }));
    EXPECT_EQ(supplierNames(page, 2), (QStringList{QStringLiteral("Alumin"), QStringLiteral("Profilet")}));
    // The reload may have replaced the table, so its model is looked up again.
    model = tableOf(page, "suppliersTable");
    EXPECT_EQ(model->cell(0, 2)->text, QStringLiteral("–"));
    const Json stored = onStore([](backend::Store &store) {
        return *backend::selectRow(store, QStringLiteral("suppliers"), QStringLiteral("name = ?"),
                                   {QStringLiteral("Alumin")});
    });
    // A cleared field is stored as null and not as empty text, while the untouched address is
    // kept.
    EXPECT_TRUE(stored["phone"].is_null());
    EXPECT_EQ(stored["email"], "info@xhami.al");

    // Deleted without a question.
    tapRow(page, "suppliersTable", 0);
    // Row 0 is now the renamed supplier, so Profilet must be the one left.
    QTest::mouseClick(inDialog<shared::MButton>("formDelete"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->reloads() == 3; }));
    EXPECT_EQ(supplierNames(page, 1), QStringList{QStringLiteral("Profilet")});
}

// The state follows from stock and minimum. Exactly at the minimum is OK (C, 10 of 10) and just
// below it is Low (D, 9.99). Nothing or less on hand is Out, with or without a minimum (B, E, F).
// X is of the kind "other", so it is neither listed nor counted.
TEST_F(StockPageTest, TheStockTabShowsEveryStockedArticleWithItsStateAndTheFigures)
{
    const std::string summed = article("A", std::nullopt, "frame", "m2");
    // Two moves for one article, whose stock is their sum: 4 + 2.5 = 6.5.
    book(summed, 4);
    book(summed, 2.5);
    // No move is booked for B, which must still be listed, with 0.
    article("B", std::nullopt, "hardware", "pcs");
    book(article("C", 10.0), 10);
    book(article("D", 10.0), 9.99);
    book(article("E"), -2);
    book(article("F", 0.0), -2);
    // Were X counted, the value would come to 46.98 instead of 44.98, and the tile would not read
    // 45 €.
    book(article("X", 5.0, "other"), 1);
    StockPage *page = open();
    EXPECT_EQ(stockRows(page), (QStringList{QStringLiteral("A|6,50 m²|–|OK"), QStringLiteral("B|0 pcs|–|Out"),
                                            QStringLiteral("C|10 m|10|OK"), QStringLiteral("D|9,99 m|10|Low"),
                                            QStringLiteral("E|-2 m|–|Out"), QStringLiteral("F|-2 m|0|Out")}));
    EXPECT_EQ(tile(page, "stockArticles"), QStringLiteral("6"));
    EXPECT_EQ(tile(page, "stockLow"), QStringLiteral("2")); // D, and F below its minimum of 0
    // 6.5 + 10 + 9.99 − 2 − 2 at 2 € each.
    EXPECT_EQ(tile(page, "stockValue"), QStringLiteral("45 €"));

    // Below minimum alone, and back.
    QTest::mouseClick(find<QWidget>(QStringLiteral("stockLow")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->lowOnly(); }));
    EXPECT_EQ(stockRows(page),
              (QStringList{QStringLiteral("D|9,99 m|10|Low"), QStringLiteral("F|-2 m|0|Out")}));
    EXPECT_EQ(tile(page, "stockArticles"), QStringLiteral("6"));
    QTest::mouseClick(find<QWidget>(QStringLiteral("stockLow")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !page->lowOnly(); }));
    EXPECT_EQ(stockRows(page).size(), 6);
}

// 12 on hand against a minimum of 10 leaves nothing low, so the narrowed table gives way to a
// message. Production is not shown the tile with the stock's value, hence "(none)".
TEST_F(StockPageTest, NothingLowSaysSoAndCostsStayWithCostRoles)
{
    book(article("C", 10.0), 12);
    StockPage *page = open(engine::roles::Production);
    EXPECT_EQ(stockRows(page).size(), 1);
    EXPECT_EQ(tile(page, "stockValue"), QStringLiteral("(none)"));
    QTest::mouseClick(find<QWidget>(QStringLiteral("stockLow")), Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([&] { return page->findChild<shared::EmptyState *>(QStringLiteral("stockEmpty")); }));
    bool said = false;
    for (QLabel *label :
         page->findChild<shared::EmptyState *>(QStringLiteral("stockEmpty"))->findChildren<QLabel *>())
        said = said || label->text() == QStringLiteral("Nothing below minimum");
    EXPECT_TRUE(said);
}

// Fails if the page reads just a first batch of articles or moves, as rows would then be missing
// or their stock would not be 1.
TEST_F(StockPageTest, AThousandAndOneStockedArticlesAreAllListedAndCounted)
{
    QList<Json> articles;
    QList<Json> moves;
    for (int i = 0; i < 1001; ++i) {
        catalog::CatalogArticle line;
        line.id = backend::crypto::uuidV4().toStdString();
        // Padding to four digits gives A0000 to A1000, whose order as text is also their order as
        // numbers.
        line.code = QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0')).toStdString();
        line.name = line.code;
        line.kind = "frame";
        line.unit = "m";
        line.minStock = 5;
        m_articles.push_back(line);
        // These rows are built here for one bulk insert instead of through article() and book(),
        // so the company, and for the moves the actor, have to be given.
        articles.append(Json{{"id", line.id},
                             {"company_id", m_company.id.toStdString()},
                             {"code", line.code},
                             {"name", line.name},
                             {"kind", "frame"},
                             {"unit", "m"}});
        moves.append(Json{{"company_id", m_company.id.toStdString()},
                          {"article_id", line.id},
                          {"kind", "adjust"},
                          {"qty", 1},
                          {"actor", m_userId.toStdString()}});
    }
    // The articles go in before the moves that name them.
    onStore([articles, moves](backend::Store &store) {
        backend::insertRows(store, QStringLiteral("articles"), articles);
        backend::insertRows(store, QStringLiteral("stock_moves"), moves);
        return Json();
    });
    StockPage *page = open();
    const QStringList rows = stockRows(page);
    ASSERT_EQ(rows.size(), 1001);
    EXPECT_EQ(rows.back(), QStringLiteral("A1000|1 m|5|Low"));
    EXPECT_EQ(tile(page, "stockLow"), QStringLiteral("1001"));
}

// A count writes the difference to the stock at the moment of saving. In the third case the row
// shows 12, another 3 is booked, and counting 10 writes 10 − 15 = −5; a difference from the shown
// 12 would write −2 and leave 13. Going out writes a negative "consume", coming in a positive
// "purchase", and a change of nothing writes no move.
TEST_F(StockPageTest, TheMovementFormBooksInOutAndCountsAgainstTheStockAsItIsNow)
{
    // `written` lists the moves the form alone must add, and `ends` is the stock after all of
    // them. `name` doubles as the article's code.
    struct Case
    {
        const char *name;
        const char *kind;
        const char *qty;
        double otherBooking; // booked by someone else after the row was shown
        QStringList written;
        double ends;
    };
    const std::vector<Case> cases{
        {"count as shown", "set", "12", 0, {}, 12},
        {"count below", "set", "10", 0, {QStringLiteral("adjust -2.0")}, 10},
        {"count after another booking", "set", "10", 3, {QStringLiteral("adjust -5.0")}, 10},
        {"stock out", "out", "3", 0, {QStringLiteral("consume -3.0")}, 9},
        {"stock in", "in", "2,5", 0, {QStringLiteral("purchase 2.5")}, 14.5},
        {"stock in of nothing", "in", "0", 0, {}, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = article(c.name);
        book(id, 12);
        StockPage *page = open(engine::roles::Sales);
        // Reading the rows makes sure the page has loaded the stock of 12 before the other booking
        // changes it.
        ASSERT_EQ(stockRows(page).size(), m_articles.size());
        if (c.otherBooking != 0)
            book(id, c.otherBooking);
        // Each case adds an article of its own, which stands last in the table.
        tapRow(page, "stockTable", int(m_articles.size()) - 1);
        auto *kind = inDialog<QComboBox>("field_kind");
        ASSERT_TRUE(kind);
        kind->setCurrentIndex(kind->findData(QString::fromLatin1(c.kind)));
        emit kind->activated(kind->currentIndex());
        // The hint still gives the stock as loaded, even when another booking has changed it
        // since.
        EXPECT_EQ(inDialog<QLineEdit>("field_qty")->placeholderText(), QStringLiteral("In stock now: 12"));
        type(inDialog<QLineEdit>("field_qty"), QString::fromLatin1(c.qty));
        save();
        ASSERT_TRUE(waitUntil([&] { return !dialogShown(); }));
        // A case that writes nothing causes no reload, so there is nothing to wait for.
        if (!c.written.isEmpty())
            ASSERT_TRUE(waitUntil([&] { return page->reloads() == 1; }));
        // Gives an unwanted move or reload time to show before both are checked.
        QTest::qWait(50);
        QStringList written = moves(id);
        // The first move is the opening 12 and the second, if there is one, the other booking.
        // What is left was written by the form.
        written.removeFirst();
        if (c.otherBooking != 0)
            written.removeFirst();
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(page->reloads(), c.written.isEmpty() ? 0 : 1);
        const Json level = onStore([id](backend::Store &store) {
            return backend::selectRowBy(store, QStringLiteral("stock_levels"), QStringLiteral("article_id"),
                                        id);
        });
        EXPECT_DOUBLE_EQ(level["on_hand"].get<double>(), c.ends);
    }
}

// The form refuses a negative quantity and stays open, hence the cancel.
TEST_F(StockPageTest, ANegativeQuantityIsRefusedAndTheCallerIsTheActor)
{
    const std::string id = article("A");
    StockPage *page = open();
    ASSERT_EQ(stockRows(page).size(), 1);
    tapRow(page, "stockTable", 0);
    type(inDialog<QLineEdit>("field_qty"), QStringLiteral("-1"));
    save();
    EXPECT_EQ(inDialog<QLabel>("formError")->text(), QStringLiteral("Quantity cannot be negative."));
    QTest::mouseClick(inDialog<shared::MButton>("formCancel"), Qt::LeftButton);
    // The service fills in who booked a move, whatever the client says.
    const Json stored = mirovel::test::waitFor(
        m_repo->insert(QStringLiteral("stock_moves"),
                       Json{{"article_id", id}, {"kind", "adjust"}, {"qty", 1}, {"actor", "someone"}}));
    EXPECT_EQ(stored["actor"], m_userId.toStdString());
}

// Accountants see the stock but cannot open the movement form; the other four roles can.
TEST_F(StockPageTest, OnlyMembersWhoMoveStockTapItsRows)
{
    article("A");
    for (const auto &[role, taps] :
         {std::pair{engine::roles::Production, true}, std::pair{engine::roles::Sales, true},
          std::pair{engine::roles::Accountant, false}, std::pair{engine::roles::Owner, true},
          std::pair{engine::roles::Admin, true}}) {
        SCOPED_TRACE(std::string(engine::roles::name(role)));
        StockPage *page = open(role);
        ASSERT_EQ(stockRows(page).size(), 1);
        tapRow(page, "stockTable", 0);
        // When a dialog is expected, the wait ends as soon as it shows. When none is, the wait
        // runs its full length, so it is kept short.
        EXPECT_EQ(waitUntil([&] { return dialogShown(); }, taps ? 5000 : 300), taps);
        if (taps)
            QTest::mouseClick(inDialog<shared::MButton>("formCancel"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !dialogShown(); }));
    }
}

// Lengths are stored in whole millimetres: 100.4 becomes 100 and 2500,5 becomes 2501. The minimum
// of 100 applies to what was typed, so 99.6 is refused although it would round up to 100.
TEST_F(StockPageTest, OffcutsAreKeptRoundedToTheMillimetreAndMarkedUsed)
{
    const std::string profile = article("P70", std::nullopt, "frame", "m");
    // back() is the article just added, so this has to come before the next call of article().
    m_articles.back().barLengthMm = 6500;
    article("G4", std::nullopt, "glass", "m2"); // no bar length: not offered
    StockPage *page = open(engine::roles::Production);
    page->setTab(StockPage::offcutsTab);
    ASSERT_TRUE(
        waitUntil([&] { return page->findChild<shared::EmptyState *>(QStringLiteral("offcutsEmpty")); }));
    // A length as typed and the message it must cause. Both a point and a comma serve as decimal
    // sign.
    struct Case
    {
        const char *typed;
        const char *problem; // empty: stored
    };
    for (const Case &c : {Case{"99.6", "Length must be at least 100 mm."}, Case{"100.4", ""},
                          Case{"2500,5", ""}, Case{"1200", ""}}) {
        SCOPED_TRACE(c.typed);
        // A stored piece raises the count by one and the refused one does not, so each round
        // starts from the current value.
        const int before = page->reloads();
        QTest::mouseClick(find<shared::MButton>(QStringLiteral("stockAction")), Qt::LeftButton);
        auto *profiles = inDialog<QComboBox>("field_article_id");
        ASSERT_TRUE(profiles);
        ASSERT_EQ(profiles->count(), 1);
        EXPECT_EQ(profiles->itemText(0), QStringLiteral("P70 · Article P70"));
        profiles->setCurrentIndex(0);
        emit profiles->activated(0);
        type(inDialog<QLineEdit>("field_length_mm"), QString::fromLatin1(c.typed));
        save();
        if (*c.problem) {
            EXPECT_EQ(inDialog<QLabel>("formError")->text(), QString::fromUtf8(c.problem));
            QTest::mouseClick(inDialog<shared::MButton>("formCancel"), Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return !dialogShown(); }));
        } else {
            ASSERT_TRUE(waitUntil([&] { return page->reloads() == before + 1; }));
        }
    }
    shared::MTableModel *model = tableOf(page, "offcutsTable");
    ASSERT_TRUE(model);
    // The refused 99.6 left no row behind and used up no code, so 100.4 got M-0001 and 2500,5 got
    // M-0002.
    ASSERT_EQ(model->rowCount(), 3);
    // Longest first, each with the company's next code.
    EXPECT_EQ(model->cell(0, 0)->text, QStringLiteral("M-0002"));
    EXPECT_EQ(model->cell(0, 2)->text, QStringLiteral("2501 mm"));
    EXPECT_EQ(model->cell(1, 2)->text, QStringLiteral("1200 mm"));
    EXPECT_EQ(model->cell(2, 0)->text, QStringLiteral("M-0001"));
    EXPECT_EQ(model->cell(2, 2)->text, QStringLiteral("100 mm"));
    EXPECT_EQ(model->cell(2, 3)->text, QStringLiteral("–"));
    EXPECT_EQ(model->cell(2, 1)->text, QStringLiteral("Article P70"));
    // 2501 + 1200 + 100 is 3801 mm, shown as 3,8 m. Without the piece of 100 it is 3701 mm, shown
    // as 3,7 m.
    EXPECT_EQ(find<QLabel>(QStringLiteral("offcutsSummary"))->text(), QStringLiteral("3 pieces · 3,8 m"));

    // "Used" drops the piece; the service keeps its own time of use.
    const Json first = onStore([](backend::Store &store) {
        return backend::selectRowBy(store, QStringLiteral("offcuts"), QStringLiteral("code"), "M-0001");
    });
    page->markUsed(QString::fromStdString(first["id"].get<std::string>()));
    // Three stored pieces made three reloads, and marking one as used makes the fourth.
    ASSERT_TRUE(waitUntil([&] { return page->reloads() == 4; }));
    EXPECT_EQ(tableOf(page, "offcutsTable")->rowCount(), 2);
    EXPECT_EQ(find<QLabel>(QStringLiteral("offcutsSummary"))->text(), QStringLiteral("2 pieces · 3,7 m"));
    Q_UNUSED(profile);
}

// English has the singular for 1 alone. Serbian takes "komad" for 1, 21 and 101 but not for 11 and
// 111, so looking at the last digit alone would be wrong. Albanian keeps one form throughout.
TEST(OffcutSummary, ThePiecesTakeTheFormTheirCountAsks)
{
    const std::vector<int> numbers{0, 1, 2, 5, 11, 21, 22, 25, 101, 111};
    // `words` must have one entry for each of `numbers`, in the same order, as the loop indexes
    // both with `i`.
    struct Row
    {
        l10n::Lang lang;
        std::vector<const char *> words; // the noun for each of `numbers`
    };
    const std::vector<Row> rows = {
        {l10n::Lang::sq, {"copë", "copë", "copë", "copë", "copë", "copë", "copë", "copë", "copë", "copë"}},
        {l10n::Lang::en,
         {"pieces", "piece", "pieces", "pieces", "pieces", "pieces", "pieces", "pieces", "pieces", "pieces"}},
        {l10n::Lang::sr,
         {"komada", "komad", "komada", "komada", "komada", "komad", "komada", "komada", "komad", "komada"}},
    };
    for (const Row &row : rows)
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            SCOPED_TRACE(row.lang.code().toStdString() + " " + std::to_string(numbers[i]));
            // Only the number of pieces matters here, so each has the length 0 and the metres stay
            // 0,0.
            const std::vector<Json> offcuts(std::size_t(numbers[i]), Json{{"length_mm", 0}});
            EXPECT_EQ(offcutSummary(offcuts, l10n::S(row.lang)),
                      QString::number(numbers[i]) + QLatin1Char(' ') + QString::fromUtf8(row.words[i]) +
                          QStringLiteral(" · 0,0 m"));
        }
}

// The one free piece is stored last and is shorter than the 1001 used ones, so it would be missed
// if the used ones were dropped only after reading a limited batch.
TEST_F(StockPageTest, AvailableOffcutsAreFoundAmongAThousandUsedOnesAndAccountantsOnlyLook)
{
    const std::string profile = article("P70");
    QList<Json> rows;
    for (int i = 0; i < 1001; ++i)
        rows.append(Json{{"company_id", m_company.id.toStdString()},
                         {"article_id", profile},
                         {"code", "U-" + std::to_string(i)},
                         {"length_mm", 5000},
                         {"used_at", "2026-01-01T00:00:00.000Z"}});
    rows.append(Json{{"company_id", m_company.id.toStdString()},
                     {"article_id", profile},
                     {"code", "M-0001"},
                     {"length_mm", 700},
                     {"location", "Rafti 3"}});
    onStore([rows](backend::Store &store) {
        backend::insertRows(store, QStringLiteral("offcuts"), rows);
        return Json();
    });
    StockPage *page = open(engine::roles::Accountant);
    page->setTab(StockPage::offcutsTab);
    shared::MTableModel *model = tableOf(page, "offcutsTable");
    ASSERT_TRUE(model);
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->cell(0, 3)->text, QStringLiteral("Rafti 3"));
    // The four columns end with the location, so an accountant has no way to mark a piece as used,
    // and the header offers no button to add one.
    EXPECT_EQ(model->columnCount(), 4); // no "Used"
    EXPECT_TRUE(actionShows(page, {}));
}

} // namespace
} // namespace mirovel::features::stock
