#include "../support/company_fixture.h"
#include "backend/crypto.h"
#include "features/stock/stock_page.h"
#include "shared/m_button.h"
#include "shared/m_table.h"
#include "shared/m_tabs.h"
#include "shared/page.h"
#include "shared/table_page.h"

#include <QComboBox>
#include <QTableView>

namespace mirovel::features::stock {
namespace {

using shared::LoaderView;

class StockPageTest : public mirovel::test::CompanyFixture
{
protected:
    StockPage *open(engine::RoleSet role = engine::roles::Owner, int width = 1200)
    {
        app::Company company = m_company;
        company.role = role;
        return showPage(new StockPage(*m_repo, company, nullptr), width, 900);
    }

    /** The model of the shown tab's table, once its rows are loaded. */
    shared::MTableModel *tableOf(StockPage *page, const char *name) { return loadedTable(page, name); }

    void tapRow(StockPage *page, const char *table, int row)
    {
        QTableView *view = page->findChild<shared::MTable *>(QString::fromLatin1(table))->view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 0)).center());
    }

    /** The names in the suppliers table, top to bottom, once it has `count` rows. */
    QStringList supplierNames(StockPage *page, int count)
    {
        QStringList names;
        (void)waitUntil([&] {
            shared::MTableModel *model = tableOf(page, "suppliersTable");
            names.clear();
            for (int row = 0; model && row < model->rowCount(); ++row)
                names << model->cell(row, 0)->text;
            return names.size() == count;
        });
        return names;
    }

    QString supplier(const char *name, const char *phone = nullptr)
    {
        const QString id = backend::crypto::uuidV4();
        insertRow(QStringLiteral("suppliers"),
                  Json{{"id", id.toStdString()}, {"name", name}, {"phone", phone ? Json(phone) : Json()}});
        return id;
    }

    Json storedRow(const QString &table, const QString &id)
    {
        return onStore([table, id](backend::Store &store) {
            return backend::selectRowBy(store, table, QStringLiteral("id"), id.toStdString());
        });
    }

    void save() { QTest::mouseClick(inDialog<shared::MButton>("formSave"), Qt::LeftButton); }

    bool actionShows(StockPage *page, const QString &text)
    {
        auto *action = page->findChild<shared::MButton *>(QStringLiteral("stockAction"));
        return action && action->isVisible() == !text.isEmpty() && (text.isEmpty() || action->text() == text);
    }
};

TEST_F(StockPageTest, TabsAndTheHeaderButtonFollowTheRole)
{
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
        EXPECT_EQ(page->tab(), c.tabs.size() == 4 ? int(StockPage::suppliersTab) : int(StockPage::stockTab));
        if (c.tabs.size() == 4) {
            EXPECT_TRUE(actionShows(page, QStringLiteral("New supplier")));
            page->setTab(StockPage::ordersTab);
            EXPECT_TRUE(actionShows(page, QStringLiteral("New order")));
        }
    }
}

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
    supplier("Profilet");
    const QString chosen = supplier("Xhami");
    StockPage *page = open(engine::roles::Accountant);
    page->setTab(StockPage::ordersTab);
    QTest::mouseClick(find<shared::MButton>(QStringLiteral("stockAction")), Qt::LeftButton);
    auto *choice = inDialog<QComboBox>("field_supplier_id");
    ASSERT_TRUE(choice);
    ASSERT_EQ(choice->count(), 2); // by name
    EXPECT_EQ(choice->itemText(0), QStringLiteral("Profilet"));
    choice->setCurrentIndex(choice->findData(chosen));
    emit choice->activated(choice->currentIndex());
    EXPECT_EQ(inDialog<shared::MButton>("formSave")->text(), QStringLiteral("Continue"));
    save();
    ASSERT_TRUE(waitUntil([&] { return !page->openOrder().isEmpty(); }));
    const Json order = storedRow(QStringLiteral("purchase_orders"), page->openOrder());
    EXPECT_EQ(order["supplier_id"], chosen.toStdString());
    EXPECT_EQ(order["number"], QStringLiteral("PO-%1-0001").arg(QDate::currentDate().year()).toStdString());
    EXPECT_EQ(page->tab(), StockPage::ordersTab);
    EXPECT_TRUE(actionShows(page, {}));
}

TEST_F(StockPageTest, SuppliersAreAddedEditedAndDeletedInNameOrder)
{
    StockPage *page = open();
    page->setTab(StockPage::suppliersTab);
    ASSERT_TRUE(
        waitUntil([&] { return page->findChild<shared::EmptyState *>(QStringLiteral("suppliersEmpty")); }));
    QTest::mouseClick(find<shared::MButton>(QStringLiteral("suppliersEmptyNew")), Qt::LeftButton);
    save(); // the name is required
    EXPECT_FALSE(inDialog<QLabel>("formError")->text().isEmpty());
    type(inDialog<QLineEdit>("field_name"), QStringLiteral("Xhami Sh.p.k."));
    type(inDialog<QLineEdit>("field_phone"), QStringLiteral("044 123 456"));
    type(inDialog<QLineEdit>("field_email"), QStringLiteral("info@xhami.al"));
    save();
    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Saved"); }));
    supplier("Profilet");
    page->setTab(StockPage::suppliersTab);
    EXPECT_EQ(supplierNames(page, 2),
              (QStringList{QStringLiteral("Profilet"), QStringLiteral("Xhami Sh.p.k.")}));
    shared::MTableModel *model = tableOf(page, "suppliersTable");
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
    ASSERT_TRUE(waitUntil([&] { return page->reloads() == 2; }));
    EXPECT_EQ(supplierNames(page, 2), (QStringList{QStringLiteral("Alumin"), QStringLiteral("Profilet")}));
    model = tableOf(page, "suppliersTable");
    EXPECT_EQ(model->cell(0, 2)->text, QStringLiteral("–"));
    const Json stored = onStore([](backend::Store &store) {
        return *backend::selectRow(store, QStringLiteral("suppliers"), QStringLiteral("name = ?"),
                                   {QStringLiteral("Alumin")});
    });
    EXPECT_TRUE(stored["phone"].is_null());
    EXPECT_EQ(stored["email"], "info@xhami.al");

    // Deleted without a question.
    tapRow(page, "suppliersTable", 0);
    QTest::mouseClick(inDialog<shared::MButton>("formDelete"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->reloads() == 3; }));
    EXPECT_EQ(supplierNames(page, 1), QStringList{QStringLiteral("Profilet")});
}

} // namespace
} // namespace mirovel::features::stock
