/*
 * Drives the customers page with real clicks and key presses and checks it against the rows it
 * shows and the requests it sends. Customers are saved through the repository before the page
 * opens, so its first read already finds them. Reads finish later than the input that starts them,
 * so the tests poll for a result, or wait a fixed time where they must show that nothing more
 * happens. The network object is shared by the page and the test, which counts, delays or cuts its
 * requests.
 */
#include "../support/company_fixture.h"
#include "features/customers/customers_page.h"
#include "shared/dialog_seam.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_table.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QTableView>

namespace mirovel::features::customers {
namespace {

using mirovel::test::CompanyFixture;
using shared::DialogSeam;
using shared::LoaderView;

// The dialog seam is shared by the whole process, so it is reset both before and after each test.
// Otherwise what one test left there would reach the next.
class CustomersPageTest : public CompanyFixture
{
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        DialogSeam::reset();
    }
    // Brings the network back online and clears its state before the base class takes down the
    // rest, so a test that went offline or delayed a request leaves nothing behind.
    void TearDown() override
    {
        m_net.reset();
        m_net.setOffline(false);
        DialogSeam::reset();
        CompanyFixture::TearDown();
    }

    CustomersPage *open(int width = 1200)
    {
        auto *page = showPage(new CustomersPage(*m_repo, m_navigator), width, 800);
        // EXPECT and not ASSERT, because gtest's ASSERT can only be used in functions returning
        // void. After a timeout the page is still returned.
        EXPECT_TRUE(
            waitUntil([page] { return page->list()->loader()->state() == LoaderView::State::loaded; }));
        return page;
    }

    // Blocks until the save is answered, so the row exists when the page reads. The returned
    // customer carries the id that navigation calls are compared with.
    data::Customer customer(Json values)
    {
        return mirovel::test::waitFor(m_repo->saveCustomer(std::move(values), std::nullopt));
    }

    // Sorted by character code, so expected lists must be too: capitals come before small letters
    // and the underscore before x, which gives Cen, a_b Dritare, axb.
    static QStringList names(CustomersPage *page)
    {
        QStringList shown;
        for (const data::Customer &customer : page->list()->shownRows())
            shown << customer.name;
        shown.sort();
        return shown;
    }

    /** The row that shows `name`: customers made in the same millisecond are listed in either order. */
    static int rowOf(CustomersPage *page, const QString &name)
    {
        const auto rows = page->list()->shownRows();
        for (int row = 0; row < int(rows.size()); ++row)
            if (rows[row].name == name)
                return row;
        return -1;
    }

    QLineEdit *searchField() { return find<QLineEdit>(QStringLiteral("customersSearch")); }

    /** Types `text` into an emptied search and waits until the list shows `expected` (sorted). */
    void search(CustomersPage *page, const QString &text, const QStringList &expected)
    {
        searchField()->clear();
        QTest::keyClicks(searchField(), text);
        EXPECT_TRUE(waitUntil([&] { return names(page) == expected; }))
            << names(page).join(", ").toStdString();
    }

    int customerReads() const
    {
        int reads = 0;
        // Each match adds 1. Saves are left out by their method, and reads of other paths by the
        // ending.
        for (const backend::Request &request : m_net.requests())
            reads += request.method == "GET" && request.path.endsWith(QStringLiteral("/customers"));
        return reads;
    }

    // Waits for a visible dialog that holds the customer form, since it opens some time after the
    // click. If the wait runs out, the last dialog found is returned, or null when there was none,
    // so callers assert on it first.
    shared::MDialog *openDialog()
    {
        shared::MDialog *dialog = nullptr;
        (void)QTest::qWaitFor([&] {
            dialog = m_window->findChild<shared::MDialog *>();
            return dialog && dialog->isVisible() &&
                   dialog->findChild<QWidget *>(QStringLiteral("customerDialog"));
        });
        return dialog;
    }

    void tap(QWidget *root, const char *name)
    {
        auto *button = root ? root->findChild<QAbstractButton *>(QString::fromLatin1(name)) : nullptr;
        // A null root ends here too. The assertion leaves only this helper; the calling test goes
        // on.
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void tapRow(CustomersPage *page, int row, int column = 0)
    {
        QTableView *view = page->list()->table()->view();
        // An item view takes its mouse input through the viewport, and visualRect is in viewport
        // coordinates, so the click goes there and not to the view.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, column)).center());
    }
};

TEST_F(CustomersPageTest, TheSearchGoesToTheServiceAsTypedAndSpacesListEveryone)
{
    customer(Json{{"name", "Arta Gashi"}, {"city", "Pejë"}});
    customer(Json{{"name", "Besnik"}, {"phone", "049 222 333"}});
    customer(Json{{"name", "Cen"}, {"email", "cen@arta.al"}});
    customer(Json{{"name", "axb"}});
    customer(Json{{"name", "a_b Dritare"}});
    CustomersPage *page = open();
    EXPECT_EQ(names(page).size(), 5);

    struct Case
    {
        const char *typed;
        QStringList expected;
    };
    // ARTA finds one customer by name and another by email, whatever the case. The space inside
    // "222 3" has to be kept to match the phone number. As wildcards, a_b and a%b would also match
    // axb.
    const QList<Case> cases{
        {"   ", {"Arta Gashi", "Besnik", "Cen", "a_b Dritare", "axb"}},
        {"ARTA", {"Arta Gashi", "Cen"}},
        {"222 3", {"Besnik"}},
        {"pej", {"Arta Gashi"}},
        // The pattern's own characters are searched as themselves.
        {"a_b", {"a_b Dritare"}},
        {"a%b", {}},
        {"a\\", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        search(page, QString::fromUtf8(c.typed), c.expected);
    }
}

TEST_F(CustomersPageTest, OnlyTheAnswerForTheLatestTextIsShown)
{
    customer(Json{{"name", "Ana"}});
    customer(Json{{"name", "Arben"}});
    customer(Json{{"name", "Besa"}});
    CustomersPage *page = open();
    // The answer for "A" comes late, after the one for "Ar".
    m_net.delayNext(std::chrono::milliseconds(400), 1, QStringLiteral("/customers"));
    // Each key press starts its own search, and only the first read is delayed, so the answers
    // arrive in reverse order.
    QTest::keyClicks(searchField(), QStringLiteral("A"));
    QTest::keyClicks(searchField(), QStringLiteral("r"));
    EXPECT_TRUE(waitUntil([&] { return names(page) == QStringList{"Arben"}; }));
    // Outlasts the 400 ms delay, so the late answer for "A" has had its chance to replace the
    // list. Checking only before this wait would miss that.
    QTest::qWait(600);
    EXPECT_EQ(names(page), QStringList{"Arben"});
}

TEST_F(CustomersPageTest, EmptyStatesSuggestAFirstCustomerOnlyWithoutASearch)
{
    CustomersPage *page = open();
    shared::EmptyState *empty = page->list()->emptyState();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisibleTo(m_window));
    auto *emptyNew = find<shared::MButton>(QStringLiteral("customersEmptyNew"));
    ASSERT_TRUE(emptyNew);
    EXPECT_TRUE(emptyNew->isVisibleTo(m_window));
    EXPECT_TRUE(empty->findChild<QLabel *>() != nullptr);
    // Collects only labels that are shown and have text, so a hidden hint does not count as a text
    // on the page.
    const auto shownTexts = [empty] {
        QStringList texts;
        for (QLabel *label : empty->findChildren<QLabel *>())
            if (label->isVisibleTo(empty) && !label->text().isEmpty())
                texts << label->text();
        return texts;
    };
    EXPECT_EQ(shownTexts(),
              (QStringList{"No customers yet", "Add your first customer, then make them a quote."}));

    const int reads = customerReads();
    QTest::keyClicks(searchField(), QStringLiteral("  "));
    // Two spaces are two key presses and so two more reads; waiting for both keeps the check off a
    // half-finished state. Spaces list everyone, but they still count as a search: the button and
    // the hint go away, the title stays.
    EXPECT_TRUE(waitUntil([&] { return customerReads() >= reads + 2 && !emptyNew->isVisibleTo(m_window); }));
    EXPECT_EQ(shownTexts(), QStringList{"No customers yet"});
}

TEST_F(CustomersPageTest, BelowSevenHundredOnlyNameAndPhoneWithoutKeyHint)
{
    customer(Json{{"name", "Drini"}, {"kind", "business"}, {"phone", "038 555"}});
    struct Case
    {
        int width;
        int columns;
        QString hint;
    };
    // 699 and 700 lie on either side of the limit, so a shift by one pixel or a wrong comparison
    // fails.
    for (const Case &c : {Case{699, 2, QString()}, Case{700, 5, QStringLiteral("N")}}) {
        SCOPED_TRACE(c.width);
        CustomersPage *page = open(c.width);
        QAbstractItemModel *model = page->list()->table()->model();
        ASSERT_EQ(model->columnCount(), c.columns);
        EXPECT_EQ(find<shared::MButton>(QStringLiteral("customersNew"))->shortcutHint(), c.hint);
        EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Name");
        EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Phone");
        const QModelIndex name = model->index(0, 0);
        EXPECT_EQ(name.data().toString(), "Drini");
        // The badge is the first letter of the name. The customer was saved without a city, so
        // that cell shows a dash instead of staying blank.
        EXPECT_EQ(name.data(shared::MTableRole::badge).toString(), "D");
        EXPECT_EQ(name.data(shared::MTableRole::detail).toString(), "Business");
        if (c.columns == 5) {
            EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "City");
            EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), "Email");
            EXPECT_EQ(model->index(0, 2).data().toString(), QString::fromUtf8("–"));
            EXPECT_EQ(model->index(0, 4).data().toString(), "New quote");
            EXPECT_EQ(model->index(0, 4).data(shared::MTableRole::kind).toInt(),
                      int(shared::MCellKind::button));
        }
    }
}

TEST_F(CustomersPageTest, NewQuoteStartsAQuoteForTheRowWithoutOpeningIt)
{
    const data::Customer ana = customer(Json{{"name", "Ana"}});
    CustomersPage *page = open();
    QTableView *view = page->list()->table()->view();
    const QRect cell = view->visualRect(view->model()->index(0, 4));
    // Aims 24 px in from the cell's left edge, where the button is, not at the centre, which may
    // lie beside it in a wide column.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 24, cell.center().y()));
    EXPECT_TRUE(waitUntil([this] { return !m_navigator.calls.isEmpty(); }));
    EXPECT_EQ(m_navigator.calls, QStringList{QStringLiteral("newQuote ") + ana.id});
    // Gives a dialog opened by mistake time to appear before its absence is checked.
    QTest::qWait(50);
    EXPECT_EQ(m_window->findChild<shared::MDialog *>(), nullptr);
}

TEST_F(CustomersPageTest, DeleteReloadsWithoutTheCustomerAndCancelChangesNothing)
{
    customer(Json{{"name", "Ana"}});
    customer(Json{{"name", "Besa"}});
    CustomersPage *page = open();
    ASSERT_EQ(names(page), (QStringList{"Ana", "Besa"}));

    // Cancel: nothing comes back, nothing is read again.
    const int reads = customerReads();
    tapRow(page, rowOf(page, QStringLiteral("Besa")));
    shared::MDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("customerName"))->text(), "Besa");
    tap(dialog, "customerCancel");
    // A closed dialog may be gone already or still exist hidden; both count as closed.
    EXPECT_TRUE(waitUntil([this] {
        return !m_window->findChild<shared::MDialog *>() ||
               !m_window->findChild<shared::MDialog *>()->isVisible();
    }));
    QTest::qWait(50);
    EXPECT_EQ(page->reloads(), 0);
    EXPECT_EQ(customerReads(), reads);

    // Delete: at once, and the register is read again without her.
    tapRow(page, rowOf(page, QStringLiteral("Besa")));
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    tap(dialog, "customerDelete");
    EXPECT_TRUE(waitUntil([&] { return names(page) == QStringList{"Ana"}; }));
    // Exactly one: the cancelled dialog added none and the delete only one.
    EXPECT_EQ(page->reloads(), 1);
}

TEST_F(CustomersPageTest, OfflineTheCachedListIsSearchedOnFourFields)
{
    // The cached full list, as an earlier online read left it; one row has an empty name.
    const auto row = [this](const char *id, const char *name, Json extra) {
        Json value{
            {"id", id}, {"company_id", m_company.id.toStdString()}, {"name", name}, {"kind", "person"}};
        for (const auto &[key, item] : extra.items())
            value[key] = item;
        return value;
    };
    // Filled for this company and followed by going offline, both before the page opens, so that
    // its very first load has to come from the cache.
    m_offline.put(QStringLiteral("customers.") + m_company.id,
                  Json::array({row("c1", "Drita", Json{{"phone", "049 7"}}),
                               row("c2", "Ermal", Json{{"city", "Vlorë"}}),
                               row("c3", "Fatos", Json{{"email", "f@vlora.al"}}),
                               row("c4", "", Json{{"address", "Rruga Vlora"}})}));
    m_net.setOffline(true);
    CustomersPage *page = open();
    ASSERT_EQ(page->list()->shownRows().size(), 4u);
    // Row 3 is the record without a name, so there is no letter to show. The index relies on the
    // cached order being kept.
    EXPECT_EQ(page->list()->table()->model()->index(3, 0).data(shared::MTableRole::badge).toString(), "?");

    // VLOR is in Ermal's city and in Fatos' email. The fourth record has it only in its address,
    // which is not searched, so it must stay out.
    search(page, QStringLiteral("VLOR"), {"Ermal", "Fatos"});
    search(page, QStringLiteral("049"), {"Drita"});
    search(page, QStringLiteral("x"), {});
}

} // namespace
} // namespace mirovel::features::customers
