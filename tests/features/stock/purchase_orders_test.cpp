/*
 * Checks the purchase order screens of the stock page by clicking, tapping and typing as a member
 * would, then comparing what the page shows with what the service's store holds. A typical test
 * first puts articles, suppliers and orders into the store, because the page's catalogue is built
 * from the articles known when it opens. It then opens the page in a role, acts on it, waits for
 * the reload that the action causes, and reads tables, toasts and stored rows. The page's reload
 * count and the log of sent requests show that an action ran just once.
 */
#include "data/row_reading.h"
#include "l10n/formats.h"
#include "shared/m_chip.h"
#include "shared/m_label.h"
#include "shared/toast.h"
#include "stock_fixture.h"

namespace mirovel::features::stock {
namespace {

// Adds orders to the fixture's articles, suppliers and stock. setRow and line write to the store
// without telling an open page, so a test can change data behind its back. The reading helpers
// look either at the page's widgets or at the stored rows, which lets a test tell a wrong display
// from a wrong write.
class PurchaseOrdersTest : public test::StockFixture
{
protected:
    /** A draft order of the service for `supplierId`, put in `status`; its id. */
    QString purchaseOrder(const QString &supplierId, const char *status = "draft")
    {
        // The service creates the order, so that it carries a number such as PO-2026-0001, which
        // serviceYear and the title checks need.
        const Json id = mirovel::test::waitFor(m_client->rpc(
            QStringLiteral("create_purchase_order"),
            Json{{"p_company", m_company.id.toStdString()}, {"p_supplier", supplierId.toStdString()}}));
        const QString order = QString::fromStdString(id.get<std::string>());
        // The status is written over the created row, so a test can start from a received or
        // cancelled order without taking it through the steps before.
        setRow(QStringLiteral("purchase_orders"), order, Json{{"status", status}});
        return order;
    }

    // Changes just the columns named in `values`, in the one row with this id. The page is not
    // reloaded by it.
    void setRow(const QString &table, const QString &id, Json values)
    {
        onStore([table, id, values](backend::Store &store) {
            return Json(backend::updateRows(store, table, values, QStringLiteral("id = ?"), {id}));
        });
    }

    /** A line of order `po` written as the screens write one; `article` empty for a line without. */
    void line(const QString &po, const std::string &article, const char *description, double qty,
              const char *unit, double unitCost, Json received = nullptr)
    {
        // A missing article is stored as null, not as an empty id. `received` is null too unless
        // given, for a line nothing was received of; the detail shows such a null as 0, while
        // storedLines prints it as null.
        insertRow(QStringLiteral("purchase_order_lines"),
                  Json{{"po_id", po.toStdString()},
                       {"article_id", article.empty() ? Json() : Json(article)},
                       {"description", description},
                       {"qty", qty},
                       {"unit", unit},
                       {"unit_cost", unitCost},
                       {"received_qty", std::move(received)}});
    }

    /** The page with `po` open, once its detail shows. */
    StockPage *openOrder(const QString &po, engine::RoleSet role = engine::roles::Owner)
    {
        // EXPECT is used because the ASSERT macros do not compile in a function that returns a
        // value. After a failure the test goes on with a page whose detail may be missing.
        StockPage *page = open(role);
        page->showOrder(po);
        EXPECT_TRUE(detailShown(page));
        return page;
    }

    /** Whether the detail of the open order shows, after `reloads` reloads of the page. */
    bool detailShown(StockPage *page, int reloads = -1)
    {
        // Right after a click the old detail may still be on screen, so callers name the reload
        // count they expect: with 1, a page still at 0 reloads keeps waiting. The default of -1
        // accepts any count, which suits the first opening. The content is fetched anew on each
        // poll, because loading may swap it.
        return waitUntil([&] {
            auto *loader = qobject_cast<shared::LoaderView *>(page->content());
            return (reloads < 0 || page->reloads() == reloads) && loader &&
                   loader->state() == shared::LoaderView::State::loaded &&
                   page->findChild<QWidget *>(QStringLiteral("poDetail"));
        });
    }

    /** "article|quantity|price|amount|received" of each line of the open order. */
    QStringList lineRows(StockPage *page)
    {
        // Stays empty when the table is missing, so the comparison in the test fails with readable
        // text instead of a crash.
        QStringList rows;
        auto *table = page->findChild<shared::MTable *>(QStringLiteral("poLines"));
        auto *model = table ? qobject_cast<shared::MTableModel *>(table->model()) : nullptr;
        for (int row = 0; model && row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->cell(row, column)->text;
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    /** The detail's buttons that show, in their order. */
    QStringList buttons(StockPage *page)
    {
        // The order is that of the names listed here, not of the layout. A hidden button is left
        // out just like a missing one.
        QStringList shown;
        for (const char *name : {"poAddLine", "poAddLow", "poMarkSent", "poReceive"})
            if (auto *button = page->findChild<shared::MButton *>(QString::fromLatin1(name));
                button && button->isVisible())
                shown << button->text();
        return shown;
    }

    // Returns "(none)" for a label that does not exist, so that it cannot be mistaken for a label
    // with empty text. The test of an order without lines relies on this for poTotal.
    QString text(StockPage *page, const char *name)
    {
        auto *label = page->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("(none)");
    }

    // The status in the screen's words, or "(none)" for a missing chip, as in text().
    QString chip(StockPage *page)
    {
        auto *chip = page->findChild<shared::MChip *>(QStringLiteral("poChip"));
        return chip ? chip->text() : QStringLiteral("(none)");
    }

    /** The lines stored for `po` as "article_id-less description qty unit unit_cost received". */
    QStringList storedLines(const QString &po)
    {
        // Sorting by description makes the result independent of the order of insertion. Numbers
        // are printed as JSON, so a quantity of 10 reads 10.0 and one never received reads null.
        const Json rows = onStore([po](backend::Store &store) {
            return Json(backend::selectRows(store, QStringLiteral("purchase_order_lines"),
                                            QStringLiteral("po_id = ?"), {po},
                                            QStringLiteral("description")));
        });
        QStringList lines;
        for (const Json &row : rows)
            lines << QString::fromStdString(row["description"].get<std::string>() + " " + row["qty"].dump() +
                                            " " + row["unit"].get<std::string>() + " " +
                                            row["unit_cost"].dump() + " " + row["received_qty"].dump());
        return lines;
    }

    /** The requests of `method` the app sent to a path ending in `path`. */
    int requests(const char *method, const QString &path) const
    {
        // Just the end of the path is compared, so the prefix in front of it does not matter.
        // Earlier requests are counted too, which is why callers usually take a count before the
        // action and check the difference.
        int count = 0;
        for (const backend::Request &request : m_net.requests())
            count += request.method == method && request.path.endsWith(path);
        return count;
    }

    /** The year in the order's number: the service's, which on the year's last evening is not the
     *  machine's. */
    QString serviceYear(const QString &po)
    {
        // Takes the middle part between the dashes: PO-2026-0001 gives 2026.
        return QString::fromStdString(
                   storedRow(QStringLiteral("purchase_orders"), po)["number"].get<std::string>())
            .section(QLatin1Char('-'), 1, 1);
    }

    // toast() gives the words alone, so a plain message and an error are told apart here.
    bool toastIsError() const { return shared::ToastOverlay::of(m_window)->currentIsError(); }
};

// Follows the orders tab from empty to two rows, then into one order and back. The numbers 0001
// and 0002 come from the order of creation, while the place in the list comes from creation times
// set by hand, so it does not hang on two orders made in the same instant.
TEST_F(PurchaseOrdersTest, TheListShowsTheOrdersNewestFirstAndOpensOne)
{
    {
        // This page is opened before any order exists. The block keeps its variables apart from
        // those of the second page, which is opened once the store is filled.
        StockPage *page = open(engine::roles::Accountant);
        page->setTab(StockPage::ordersTab);
        ASSERT_TRUE(waitUntil(
            [&] { return page->findChild<shared::EmptyState *>(QStringLiteral("purchaseOrdersEmpty")); }));
        auto *empty = find<shared::EmptyState>(QStringLiteral("purchaseOrdersEmpty"));
        QStringList texts;
        for (QLabel *label : empty->findChildren<QLabel *>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(QStringLiteral("No purchase orders yet")));
        EXPECT_TRUE(texts.contains(QStringLiteral(
            "Order profiles, glass and hardware. When goods arrive, stock goes up by itself.")));
        EXPECT_EQ(find<shared::MButton>(QStringLiteral("purchaseOrdersEmptyNew"))->text(),
                  QStringLiteral("New order"));
    }

    const QString older = purchaseOrder(supplier("Profilet"), "received");
    // The amount is chosen to need both a thousands separator and cents: 1234.5 must show as
    // 1.234,50 €.
    setRow(QStringLiteral("purchase_orders"), older,
           Json{{"total", 1234.5}, {"created_at", "2026-03-05T10:00:00.000Z"}});
    const QString gone = supplier("Gone");
    const QString newer = purchaseOrder(gone, "sent");
    setRow(QStringLiteral("purchase_orders"), newer, Json{{"created_at", "2026-04-07T10:00:00.000Z"}});
    // Takes the supplier off the order, as if the order had outlived it. The list must then show a
    // dash in place of the name.
    onStore([gone](backend::Store &store) {
        return Json(backend::updateRows(store, QStringLiteral("purchase_orders"),
                                        Json{{"supplier_id", nullptr}}, QStringLiteral("supplier_id = ?"),
                                        {gone}));
    });

    StockPage *page = open(engine::roles::Accountant);
    page->setTab(StockPage::ordersTab);
    shared::MTableModel *model = tableOf(page, "purchaseOrdersTable");
    ASSERT_TRUE(model);
    ASSERT_EQ(model->rowCount(), 2);
    const QString year = serviceYear(older);
    const auto row = [&](int index) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->cell(index, column)->text;
        return cells.join(QLatin1Char('|'));
    };
    // The stamps are in UTC and the page shows local dates. Sending the expected value through the
    // same conversion keeps the test independent of the machine's time zone.
    const auto day = [](const char *stamp) {
        return l10n::dateText(data::localTime(QString::fromLatin1(stamp)), l10n::Lang::en);
    };
    // The April order comes first although its number is the higher one. Its total was never set
    // and shows as 0,00 €.
    EXPECT_EQ(row(0),
              QStringLiteral("PO-%1-0002|–|%2|Sent|0,00 €").arg(year).arg(day("2026-04-07T10:00:00.000Z")));
    EXPECT_EQ(row(1), QStringLiteral("PO-%1-0001|Profilet|%2|Received|1.234,50 €")
                          .arg(year)
                          .arg(day("2026-03-05T10:00:00.000Z")));

    tapRow(page, "purchaseOrdersTable", 1);
    // The page names the open order before the detail has loaded, so the two are waited for one
    // after the other.
    ASSERT_TRUE(waitUntil([&] { return page->openOrder() == older; }));
    ASSERT_TRUE(detailShown(page));
    EXPECT_EQ(text(page, "poTitle"), QStringLiteral("PO-%1-0001 · Profilet").arg(year));
    EXPECT_TRUE(actionShows(page, {})); // no "New order" over an open order
    // The back arrow returns to the list.
    QTest::mouseClick(find<shared::MButton>(QStringLiteral("poBack")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->openOrder().isEmpty(); }));
    EXPECT_TRUE(actionShows(page, QStringLiteral("New order")));
    EXPECT_EQ(tableOf(page, "purchaseOrdersTable")->rowCount(), 2);
}

// Opens one order per case. Draft and sent orders can still be changed; partial, received and
// cancelled ones show no button and their lines take no taps. A draft without lines lacks the
// buttons for sending and receiving, as there is nothing to send or receive.
TEST_F(PurchaseOrdersTest, TheDetailShowsItsLinesTotalAndTheButtonsItsStatusAllows)
{
    const std::string profile = article("P70", std::nullopt, "frame", "m");
    const std::string glass = article("G4", std::nullopt, "glass", "m2");
    const std::string handle = article("H1", std::nullopt, "hardware", "pcs");
    const QString seller = supplier("Alumil");
    // What an order in `status`, with or without lines, must show. `tappable` concerns the table
    // of lines and is not checked for the case without any.
    struct Case
    {
        const char *status;
        bool lines;
        QString chip;
        QStringList buttons;
        bool tappable;
    };
    const QString add = QStringLiteral("Add article");
    const QString low = QStringLiteral("Add what is low");
    const QString sent = QStringLiteral("Mark as sent");
    const QString receive = QStringLiteral("Receive goods");
    for (const Case &c : {Case{"draft", false, QStringLiteral("Draft"), {add, low}, true},
                          Case{"draft", true, QStringLiteral("Draft"), {add, low, sent, receive}, true},
                          Case{"sent", true, QStringLiteral("Sent"), {add, low, receive}, true},
                          Case{"partial", true, QStringLiteral("Partial"), {}, false},
                          Case{"received", true, QStringLiteral("Received"), {}, false},
                          Case{"cancelled", true, QStringLiteral("Cancelled"), {}, false}}) {
        SCOPED_TRACE(std::string(c.status) + (c.lines ? " with lines" : " without lines"));
        const QString po = purchaseOrder(seller, c.status);
        if (c.lines) {
            // The three lines are received in full (12 of 12), in part (4 of 10) and not at all.
            // They are inserted in another order than the one by description that the detail must
            // show.
            line(po, profile, "P70 · Article P70", 12, "m", 4.25, 12);
            line(po, glass, "G4 · Article G4", 10, "m2", 18.1, 4);
            // 2.5 × 3.333 is 8.3325, shown as 8,33 €. With 181 for the glass and 51 for the
            // profile the total is 240.3325, shown as 240,33 €.
            line(po, handle, "H1 · Article H1", 2.5, "pcs", 3.333);
        }
        StockPage *page = openOrder(po);
        EXPECT_EQ(chip(page), c.chip);
        EXPECT_EQ(buttons(page), c.buttons);
        if (!c.lines) {
            auto *empty = page->findChild<shared::EmptyState *>(QStringLiteral("poEmpty"));
            ASSERT_TRUE(empty);
            QStringList texts;
            for (QLabel *label : empty->findChildren<QLabel *>())
                texts << label->text();
            EXPECT_TRUE(texts.contains(QStringLiteral("The order is empty")));
            EXPECT_TRUE(texts.contains(
                QStringLiteral("Add articles, or press \"Add what is low\" for everything below minimum.")));
            EXPECT_EQ(text(page, "poTotal"), QStringLiteral("(none)"));
            // An order without lines has no rows to compare, so the rest of the loop is skipped.
            continue;
        }
        // By description; the units in the screen's language; a partly received line faint.
        EXPECT_EQ(lineRows(page), (QStringList{QStringLiteral("G4 · Article G4|10 m²|18,10 €|181,00 €|4"),
                                               QStringLiteral("H1 · Article H1|2,50 pcs|3,33 €|8,33 €|0"),
                                               QStringLiteral("P70 · Article P70|12 m|4,25 €|51,00 €|12")}));
        // Column 4 holds the received quantity. Row 0 is the glass with 4 of 10, drawn faint; row
        // 2 is the profile with 12 of 12, drawn in the success colour.
        auto *table = page->findChild<shared::MTable *>(QStringLiteral("poLines"));
        auto *model = qobject_cast<shared::MTableModel *>(table->model());
        EXPECT_EQ(model->cell(0, 4)->color, theme::ColorRole::ink3);
        EXPECT_EQ(model->cell(2, 4)->color, theme::ColorRole::success);
        EXPECT_EQ(table->isTappable(), c.tappable);
        // The lines' total, not the stored column.
        EXPECT_EQ(text(page, "poTotal"), QStringLiteral("Total: 240,33 €"));
    }
}

// The title joins number and supplier with a dot. With no supplier left nothing follows the dot,
// unlike the list, which puts a dash there.
TEST_F(PurchaseOrdersTest, TheDetailOfAnOrderWhoseSupplierIsGoneEndsWithTheDot)
{
    const QString gone = supplier("Gone");
    const QString po = purchaseOrder(gone);
    setRow(QStringLiteral("purchase_orders"), po, Json{{"supplier_id", nullptr}});
    StockPage *page = openOrder(po);
    EXPECT_EQ(text(page, "poTitle"), QStringLiteral("PO-%1-0001 · ").arg(serviceYear(po)));
}

// Adds two lines, changes one and deletes the other. After each step the stored total must equal
// the sum of quantity times unit cost: 45, 45, 94.95 and 49.95. Each step causes one reload, so
// the counts 1 to 4 tell the steps apart.
TEST_F(PurchaseOrdersTest, TheLineFormAddsChangesAndDeletesLinesAndKeepsTheTotal)
{
    // The last argument is the catalogue's cost. The form offers the articles in the order they
    // are added here, not by code.
    article("P70", std::nullopt, "frame", "m", 4.5);
    article("X", 5.0, "other", "pcs", 1); // not stocked: not offered
    article("G4", std::nullopt, "glass", "m2", 20);
    const QString po = purchaseOrder(supplier("Alumil"));
    StockPage *page = openOrder(po, engine::roles::Accountant);

    // One use of the form. `stored` lists all the lines of the order afterwards, because the cases
    // build on one another.
    struct Case
    {
        const char *article;
        const char *qty;
        const char *price; // empty: from the catalogue
        QStringList stored;
        double total;
    };
    // The profile takes its cost from the catalogue: 10 × 4.5 is 45. The typed 0 for the glass is
    // a price and not a blank, so 0.0 is stored instead of the catalogue's 20 and the total stays
    // 45.
    const std::vector<Case> cases{
        {"P70", "10", "", {QStringLiteral("P70 · Article P70 10.0 m 4.5 null")}, 45},
        {"G4",
         "2,5",
         "0",
         {QStringLiteral("G4 · Article G4 2.5 m2 0.0 null"),
          QStringLiteral("P70 · Article P70 10.0 m 4.5 null")},
         45},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.article);
        const int before = page->reloads();
        QTest::mouseClick(find<shared::MButton>(QStringLiteral("poAddLine")), Qt::LeftButton);
        auto *articles = inDialog<QComboBox>("field_article_id");
        ASSERT_TRUE(articles);
        ASSERT_EQ(articles->count(), 2);
        EXPECT_EQ(articles->itemText(0), QStringLiteral("P70 · Article P70"));
        EXPECT_EQ(articles->itemText(1), QStringLiteral("G4 · Article G4"));
        articles->setCurrentIndex(articles->findText(QString::fromLatin1(c.article), Qt::MatchStartsWith));
        // Qt emits activated for a choice made by the user and not for an index set in code, so
        // the signal is sent by hand to let the form react.
        emit articles->activated(articles->currentIndex());
        type(inDialog<QLineEdit>("field_qty"), QString::fromLatin1(c.qty));
        // With an empty price the field is left untouched, and the catalogue's cost must come
        // through.
        if (*c.price)
            type(inDialog<QLineEdit>("field_unit_cost"), QString::fromLatin1(c.price));
        save();
        ASSERT_TRUE(detailShown(page, before + 1));
        EXPECT_EQ(toast(), QStringLiteral("Saved"));
        EXPECT_EQ(storedLines(po), c.stored);
        EXPECT_DOUBLE_EQ(storedRow(QStringLiteral("purchase_orders"), po)["total"].get<double>(), c.total);
    }

    // A changed line keeps what was received of it, and the total follows.
    const Json glassLine = onStore([po](backend::Store &store) {
        // The glass is the one line in m2, so the unit picks it out. The dereference needs that
        // line to exist.
        return *backend::selectRow(store, QStringLiteral("purchase_order_lines"),
                                   QStringLiteral("po_id = ? AND unit = ?"), {po, QStringLiteral("m2")});
    });
    // The page loaded this line before the change. A save that wrote back the received quantity it
    // had loaded would turn the 1.0 expected below into null.
    setRow(QStringLiteral("purchase_order_lines"), QString::fromStdString(glassLine["id"].get<std::string>()),
           Json{{"received_qty", 1}});
    tapRow(page, "poLines", 0);
    ASSERT_TRUE(openDialog());
    EXPECT_EQ(inDialog<QLineEdit>("field_qty")->text(), QStringLiteral("2,5"));
    // 2.5 × 19.98 is 49.95, and with the 45 of the profile the total becomes 94.95.
    type(inDialog<QLineEdit>("field_unit_cost"), QStringLiteral("19,98"));
    save();
    ASSERT_TRUE(detailShown(page, 3));
    EXPECT_EQ(storedLines(po), (QStringList{QStringLiteral("G4 · Article G4 2.5 m2 19.98 1.0"),
                                            QStringLiteral("P70 · Article P70 10.0 m 4.5 null")}));
    EXPECT_DOUBLE_EQ(storedRow(QStringLiteral("purchase_orders"), po)["total"].get<double>(), 94.95);
    EXPECT_EQ(text(page, "poTotal"), QStringLiteral("Total: 94,95 €"));

    // Deleted without a question.
    tapRow(page, "poLines", 1);
    // The line of P70 goes, and its 45 with it: 94.95 becomes 49.95.
    QTest::mouseClick(inDialog<shared::MButton>("formDelete"), Qt::LeftButton);
    ASSERT_TRUE(detailShown(page, 4));
    EXPECT_EQ(storedLines(po), QStringList{QStringLiteral("G4 · Article G4 2.5 m2 19.98 1.0")});
    EXPECT_DOUBLE_EQ(storedRow(QStringLiteral("purchase_orders"), po)["total"].get<double>(), 49.95);
}

// Low means a stock under the minimum. The quantity is twice the minimum less the stock: B gets 2
// × 10 − 4 = 16, D 5 − 0 = 5, G 4 − 1 = 3, and F 6 − 2.2 = 3.8, which is stored as 4. C sits
// exactly at its minimum and E has none, so neither is added.
TEST_F(PurchaseOrdersTest, AddWhatIsLowOrdersTwiceTheMinimumLessStockInOneInsert)
{
    // The codes of the numbered ones spell out minimum and stock, as B-10-4 does, so a failing
    // line explains itself.
    struct Low
    {
        const char *code;
        std::optional<double> minimum;
        double onHand;
        const char *kind;
    };
    // Ordered already, at its minimum, without one, and the low ones (of any kind).
    const std::vector<Low> articles{
        {"A-ORD", 10.0, 0, "frame"},  {"B-10-4", 10.0, 4, "frame"},         {"C-EQ", 5.0, 5, "frame"},
        {"D-2.5-0", 2.5, 0, "glass"}, {"E-NONE", std::nullopt, 0, "frame"}, {"F-3-2.2", 3.0, 2.2, "hardware"},
        {"G-OTHER", 2.0, 1, "other"}};
    std::string ordered;
    for (const Low &low : articles) {
        const std::string id = article(low.code, low.minimum, low.kind, "m", 1.5);
        // An article with nothing on hand gets no move at all, so D also covers stock that was
        // never booked.
        if (low.onHand != 0)
            book(id, low.onHand);
        // Keeps the id of the first article, A-ORD, for the line below.
        if (ordered.empty())
            ordered = id;
    }
    const QString po = purchaseOrder(supplier("Alumil"));
    // Without this line A-ORD would count as low and be ordered at 2 × 10 − 0 = 20. With it, the
    // quantity must stay 1.
    line(po, ordered, "A-ORD · Article A-ORD", 1, "m", 1.5);
    StockPage *page = openOrder(po);
    shared::ToastOverlay::setDisplayTime(std::chrono::milliseconds(1000)); // for the second message
    // Counted before the tap, so that the difference shows the four new lines going out in one
    // insert.
    const int postsBefore = requests("POST", QStringLiteral("/purchase_order_lines"));

    auto *addLow = find<shared::MButton>(QStringLiteral("poAddLow"));
    QTest::mouseClick(addLow, Qt::LeftButton);
    // Busy from the stock's reading to the lines' writing: a second tap meanwhile adds nothing.
    EXPECT_TRUE(addLow->isBusy());
    QTest::mouseClick(addLow, Qt::LeftButton);
    ASSERT_TRUE(detailShown(page, 1));
    EXPECT_EQ(toast(), QStringLiteral("Articles below minimum were added."));
    EXPECT_EQ(requests("POST", QStringLiteral("/purchase_order_lines")), postsBefore + 1);
    EXPECT_EQ(storedLines(po), (QStringList{QStringLiteral("A-ORD · Article A-ORD 1.0 m 1.5 null"),
                                            QStringLiteral("B-10-4 · Article B-10-4 16.0 m 1.5 null"),
                                            QStringLiteral("D-2.5-0 · Article D-2.5-0 5.0 m 1.5 null"),
                                            QStringLiteral("F-3-2.2 · Article F-3-2.2 4.0 m 1.5 null"),
                                            QStringLiteral("G-OTHER · Article G-OTHER 3.0 m 1.5 null")}));
    // The quantities 1 + 16 + 5 + 4 + 3 make 29, at 1.5 each.
    EXPECT_DOUBLE_EQ(storedRow(QStringLiteral("purchase_orders"), po)["total"].get<double>(), 43.5);
    EXPECT_EQ(lineRows(page).size(), 5);

    // Again: nothing is low that is not ordered. That is said as it is, and nothing is written.
    QTest::mouseClick(find<shared::MButton>(QStringLiteral("poAddLow")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Nothing below minimum"); }));
    EXPECT_FALSE(toastIsError());
    // A stray write or reload would need a moment to show, so the unchanged counts are read after
    // a short wait.
    QTest::qWait(50);
    EXPECT_EQ(page->reloads(), 1);
    EXPECT_EQ(requests("POST", QStringLiteral("/purchase_order_lines")), postsBefore + 1);
    EXPECT_EQ(storedLines(po).size(), 5);
}

// R-10 goes from 0 to 12 and is no longer low; T-5 goes from 6 to 3 and is ordered at 2 × 5 − 3 =
// 7. Working from the stock at opening would order R-10 and miss T-5.
TEST_F(PurchaseOrdersTest, AddWhatIsLowJudgesTheStockAsItIsWhenTapped)
{
    // Low when the order opens, then stocked up; enough when it opens, then taken from.
    const std::string restocked = article("R-10", 10.0);
    const std::string taken = article("T-5", 5.0);
    book(taken, 6);
    const QString po = purchaseOrder(supplier("Alumil"));
    StockPage *page = openOrder(po);
    // Taken after the order has opened, so that reads made while loading stay out of the
    // difference.
    const int levelReads = requests("GET", QStringLiteral("/stock_levels"));

    book(restocked, 12);
    book(taken, -3);
    QTest::mouseClick(find<shared::MButton>(QStringLiteral("poAddLow")), Qt::LeftButton);
    ASSERT_TRUE(detailShown(page, 1));
    EXPECT_EQ(toast(), QStringLiteral("Articles below minimum were added."));
    EXPECT_EQ(storedLines(po), QStringList{QStringLiteral("T-5 · Article T-5 7.0 m 2.0 null")});
    // The levels were read once, for the tap: the order's load after the write reads none.
    EXPECT_EQ(requests("GET", QStringLiteral("/stock_levels")), levelReads + 1);
}

TEST_F(PurchaseOrdersTest, MarkAsSentMovesADraftOn)
{
    const std::string profile = article("P70");
    const QString po = purchaseOrder(supplier("Alumil"));
    // A draft needs a line for the button to show at all.
    line(po, profile, "P70 · Article P70", 3, "m", 2);
    StockPage *page = openOrder(po, engine::roles::Admin);
    QTest::mouseClick(find<shared::MButton>(QStringLiteral("poMarkSent")), Qt::LeftButton);
    ASSERT_TRUE(detailShown(page, 1));
    EXPECT_EQ(toast(), QStringLiteral("Saved"));
    EXPECT_EQ(storedRow(QStringLiteral("purchase_orders"), po)["status"], "sent");
    EXPECT_EQ(chip(page), QStringLiteral("Sent"));
    EXPECT_EQ(buttons(page), (QStringList{QStringLiteral("Add article"), QStringLiteral("Add what is low"),
                                          QStringLiteral("Receive goods")}));
}

// A receipt books the quantity less what came before: 10 − 4 = 6 of the profile and all 3 of the
// glass. The transport has no article, so it moves no stock and its received quantity stays null,
// yet the order still becomes received.
TEST_F(PurchaseOrdersTest, ReceiveGoodsBooksWhatIsOutstandingOnceInOneCall)
{
    const std::string profile = article("P70");
    const std::string glass = article("G4", std::nullopt, "glass", "m2");
    const QString po = purchaseOrder(supplier("Alumil"), "sent");
    line(po, profile, "P70 · Article P70", 10, "m", 2, 4);
    line(po, glass, "G4 · Article G4", 3, "m2", 20);
    line(po, {}, "Transport", 1, "pcs", 50);
    StockPage *page = openOrder(po, engine::roles::Accountant);
    shared::ToastOverlay::setDisplayTime(std::chrono::milliseconds(1000)); // for the second message

    auto *receive = find<shared::MButton>(QStringLiteral("poReceive"));
    ASSERT_TRUE(receive);
    QTest::mouseClick(receive, Qt::LeftButton);
    // Busy until the service answers; a second tap meanwhile starts nothing.
    EXPECT_TRUE(receive->isBusy());
    QTest::mouseClick(receive, Qt::LeftButton);
    ASSERT_TRUE(detailShown(page, 1));
    EXPECT_EQ(toast(), QStringLiteral("Goods received and stock increased."));
    // A receipt started by the second tap would show here as a second request.
    EXPECT_EQ(requests("POST", QStringLiteral("/rpc/receive_purchase_order")), 1);
    EXPECT_EQ(moves(profile), QStringList{QStringLiteral("purchase 6.0")});
    EXPECT_EQ(moves(glass), QStringList{QStringLiteral("purchase 3.0")});
    EXPECT_EQ(storedLines(po), (QStringList{QStringLiteral("G4 · Article G4 3.0 m2 20.0 3.0"),
                                            QStringLiteral("P70 · Article P70 10.0 m 2.0 10.0"),
                                            QStringLiteral("Transport 1.0 pcs 50.0 null")}));
    EXPECT_EQ(storedRow(QStringLiteral("purchase_orders"), po)["status"], "received");
    EXPECT_EQ(chip(page), QStringLiteral("Received"));
    EXPECT_EQ(buttons(page), QStringList{});

    // A receipt from a detail loaded before the first one went through: the service refuses it and
    // nothing is booked again.
    page->receiveGoods();
    ASSERT_TRUE(
        waitUntil([&] { return toast() == QStringLiteral("Something went wrong. Please try again."); }));
    EXPECT_TRUE(toastIsError());
    // A refusal causes no reload; the count is still the one from the first receipt.
    EXPECT_EQ(page->reloads(), 1);
    EXPECT_EQ(moves(profile), QStringList{QStringLiteral("purchase 6.0")});
    EXPECT_EQ(moves(glass), QStringList{QStringLiteral("purchase 3.0")});
}

// The order exists and its id is valid, so it is the role alone that keeps showOrder from opening
// it. The page must stay on its stock tab.
TEST_F(PurchaseOrdersTest, MembersWhoDoNotSeeCostsOpenNoOrder)
{
    const QString po = purchaseOrder(supplier("Alumil"));
    for (const engine::RoleSet role : {engine::roles::Sales, engine::roles::Production}) {
        SCOPED_TRACE(std::string(engine::roles::name(role)));
        StockPage *page = open(role);
        page->showOrder(po);
        EXPECT_TRUE(page->openOrder().isEmpty());
        EXPECT_EQ(page->tab(), StockPage::stockTab);
        // An absence cannot be waited for, so a detail loaded by mistake is given time to appear.
        QTest::qWait(50);
        EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("poDetail")));
    }
}

} // namespace
} // namespace mirovel::features::stock
