/*
 * Drives the expenses tab through mouse clicks and dialog fields, then compares what the page
 * shows with the rows held in the store. A page test goes from the page to its list, from a tapped
 * row to the dialog, and from the dialog back to the store. Loading and saving finish
 * asynchronously, so checks that depend on them come after a wait. The last test needs neither
 * page nor store: it passes a row through expenseForm and expenseRow to see that stored values
 * survive the form.
 */
#include "features/finance/expenses_tab.h"
#include "features/finance/finance_page.h"
#include "finance_fixture.h"
#include "l10n/strings.h"
#include "shared/m_button.h"
#include "shared/m_table.h"
#include "shared/page.h"

#include <QComboBox>
#include <QTableView>

namespace mirovel::features::finance {
namespace {

using shared::LoaderView;
using test::FinanceFixture;

// Adds no state of its own: the repository, the company and the store all come from the base
// fixture.
class ExpensesTabTest : public FinanceFixture
{
protected:
    FinancePage *openExpenses()
    {
        FinancePage *page = showPage(
            new FinancePage(*m_repo, m_company, [] { return QDateTime::currentDateTime(); }), 1200, 900);
        page->setTab(FinancePage::expensesTab);
        return page;
    }

    // Null means that no table was found by the last poll. The result of the wait is dropped, so
    // the check on the pointer is left to the caller.
    shared::MTableModel *listOf(FinancePage *page)
    {
        shared::MTable *table = nullptr;
        (void)waitUntil([&] {
            // Looked up afresh on each poll, so a table created after the wait began is found too.
            table = page->findChild<shared::MTable *>(QStringLiteral("expensesTable"));
            auto *loader = page->findChild<LoaderView *>(QStringLiteral("expensesLoader"));
            return table && table->isVisible() && loader && loader->state() == LoaderView::State::loaded;
        });
        return table ? qobject_cast<shared::MTableModel *>(table->model()) : nullptr;
    }

    // Call listOf first: the table is used without a null check, and a row not yet loaded has no
    // rectangle to click.
    void tapRow(FinancePage *page, int row)
    {
        QTableView *view = page->findChild<shared::MTable *>(QStringLiteral("expensesTable"))->view();
        // visualRect answers in viewport coordinates, so the click has to go to the viewport and
        // not to the view around it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 0)).center());
    }

    // A failed assertion leaves this helper but not the test that called it.
    void choose(const char *field, const QString &value)
    {
        auto *combo = inDialog<QComboBox>(field);
        ASSERT_TRUE(combo);
        // Entries are matched by their stored data, not by the translated label, and an empty
        // string has to match an entry as well.
        const int index = combo->findData(value);
        ASSERT_GE(index, 0) << value.toStdString();
        combo->setCurrentIndex(index);
        // Qt sends activated for a user's choice but not for setCurrentIndex, so it is emitted by
        // hand for code that listens to it.
        emit combo->activated(index);
    }

    // Gives a null Json unless the table holds exactly one row, so a second row made by mistake
    // cannot pass for the expected one.
    Json onlyExpense()
    {
        return onStore([](backend::Store &store) {
            // The condition is true for every row, which selects the whole table.
            const QList<Json> rows =
                backend::selectRows(store, QStringLiteral("expenses"), QStringLiteral("1 = 1"));
            return rows.size() == 1 ? rows.first() : Json();
        });
    }
};

// One expense is created, edited twice and deleted; each stage starts from the row that the stage
// before left in the store.
TEST_F(ExpensesTabTest, ANewExpenseStoresTheDefaultsAndRepeatsCanBeSetAndCleared)
{
    FinancePage *page = openExpenses();
    // The empty state shows that the list has loaded and found nothing before the first click.
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>(QStringLiteral("expensesEmpty")) != nullptr; }));
    auto *header = find<shared::MButton>(QStringLiteral("financeNew"));
    ASSERT_TRUE(header->isVisibleTo(page));
    EXPECT_EQ(header->text(), QStringLiteral("New expense"));
    QTest::mouseClick(header, Qt::LeftButton);
    // Only the amount is typed, so the other values checked below are the form's defaults. A
    // decimal point is accepted here although the lists print a comma.
    type(inDialog<QLineEdit>("field_amount"), QStringLiteral("25.5"));
    QTest::mouseClick(inDialog<shared::MButton>("formSave"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("expenses")) == 1; }));
    Json stored = onlyExpense();
    EXPECT_EQ(stored["category"], "materials");
    EXPECT_EQ(stored["amount"], 25.5);
    // Optional fields left alone are stored as null, not as empty strings.
    EXPECT_TRUE(stored["recurring"].is_null());
    EXPECT_TRUE(stored["order_id"].is_null());
    EXPECT_TRUE(stored["notes"].is_null());
    EXPECT_EQ(stored["spent_at"], QDate::currentDate().toString(Qt::ISODate).toStdString());
    EXPECT_EQ(stored["created_by"], m_repo->userId().value_or(QString()).toStdString());

    // The first pass sets a repeat and the second takes it away again, which must store null.
    for (const QString &repeat : {QStringLiteral("monthly"), QString()}) {
        shared::MTableModel *model = listOf(page);
        ASSERT_TRUE(model);
        ASSERT_EQ(model->rowCount(), 1);
        tapRow(page, 0);
        choose("field_recurring", repeat);
        QTest::mouseClick(inDialog<shared::MButton>("formSave"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] {
            const Json row = onlyExpense();
            // The row still holds the previous pass's value until the save arrives, so this cannot
            // become true too early.
            return repeat.isEmpty() ? row["recurring"].is_null() : row["recurring"] == repeat.toStdString();
        })) << repeat.toStdString();
        // Changing the repeat must leave the other fields of the row as they were.
        EXPECT_EQ(onlyExpense()["category"], "materials");
    }

    // Delete asks nothing more.
    ASSERT_TRUE(listOf(page));
    tapRow(page, 0);
    QTest::mouseClick(inDialog<shared::MButton>("formDelete"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("expenses")) == 0; }));
    EXPECT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Saved"); }));
}

// The order is by day spent, newest first, and within a day by creation time, newest first.
TEST_F(ExpensesTabTest, ExpensesOfOneDayAreListedLastRecordedFirst)
{
    // The one recorded last has the larger id, so an order by the id alone would swap them.
    insertRow(QStringLiteral("expenses"), Json{{"id", "exp-a"},
                                               {"category", "rent"},
                                               {"amount", 450},
                                               {"spent_at", "2026-03-02"},
                                               {"created_at", "2026-03-02T09:00:00.000Z"}});
    insertRow(QStringLiteral("expenses"), Json{{"id", "exp-b"},
                                               {"category", "fuel"},
                                               {"amount", 86.4},
                                               {"spent_at", "2026-03-02"},
                                               {"created_at", "2026-03-02T15:30:00.000Z"}});
    // Created after both others but spent a day earlier: it must come last, because the day
    // outranks the creation time.
    insertRow(QStringLiteral("expenses"), Json{{"id", "exp-0"},
                                               {"category", "tax"},
                                               {"amount", 10},
                                               {"spent_at", "2026-03-01"},
                                               {"created_at", "2026-03-03T08:00:00.000Z"}});
    FinancePage *page = openExpenses();
    shared::MTableModel *model = listOf(page);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->rowCount(), 3);
    // The amounts identify the rows: exp-b from 15:30, exp-a from 09:00, then exp-0 from the day
    // before.
    const QStringList amounts{QStringLiteral("86,40 €"), QStringLiteral("450,00 €"),
                              QStringLiteral("10,00 €")};
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(model->cell(row, 3)->text, amounts[row]) << row;
}

// A category without a label of its own must neither vanish from the list nor be replaced when the
// form is saved.
TEST_F(ExpensesTabTest, AnUnknownCategoryShowsItsKeyAndIsKeptOnSave)
{
    // The note is there to find this row again after the save.
    insertRow(
        QStringLiteral("expenses"),
        Json{{"category", "insurance"}, {"amount", 80}, {"spent_at", "2026-02-01"}, {"notes", "Policy"}});
    insertRow(QStringLiteral("expenses"),
              Json{{"category", "rent"}, {"amount", 400}, {"spent_at", "2026-03-01"}});
    FinancePage *page = openExpenses();
    shared::MTableModel *model = listOf(page);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->cell(0, 1)->text, QStringLiteral("Rent")); // newest day first
    EXPECT_EQ(model->cell(0, 2)->text, QStringLiteral("–"));
    EXPECT_EQ(model->cell(1, 1)->text, QStringLiteral("insurance"));
    EXPECT_EQ(model->cell(1, 3)->text, QStringLiteral("80,00 €"));

    tapRow(page, 1);
    shared::MDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    // The form has to offer the unknown key and select it, or saving would write some other
    // category.
    EXPECT_EQ(inDialog<QComboBox>("field_category")->currentData().toString(), QStringLiteral("insurance"));
    // Saved without touching a field, so any change to the row would be the form's doing.
    QTest::mouseClick(inDialog<shared::MButton>("formSave"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Saved"); }));
    // With two expenses stored, onlyExpense would return null, so the row is found by its note.
    const Json kept = onStore([](backend::Store &store) {
        return backend::selectRowBy(store, QStringLiteral("expenses"), QStringLiteral("notes"), "Policy");
    });
    EXPECT_EQ(kept["category"], "insurance");
}

TEST(ExpenseForm, AStoredOrderAndCategoryOutsideTheOfferedOnesAreKept)
{
    const l10n::S s(l10n::Lang::en);
    const Json row{
        {"id", "e1"},       {"category", "insurance"}, {"amount", 12.5},     {"spent_at", "2025-11-03"},
        {"notes", nullptr}, {"recurring", "yearly"},   {"order_id", "o-old"}};
    // The stored order o-old is not among those offered, so the form has to add it, labelled with
    // the number P-1. The day argument stays null because the row brings its own date.
    const ExpenseForm form = expenseForm(row, {{QStringLiteral("o-new"), QStringLiteral("P-9 · Ana")}},
                                         QStringLiteral("P-1"), {}, s);
    EXPECT_TRUE(form.title.isEmpty());
    EXPECT_TRUE(form.options.canDelete);
    // Fields are addressed by position: 0 is the category and 4 the order, so reordering the form
    // means changing these indexes.
    const shared::F &orders = form.fields[4];
    ASSERT_EQ(orders.options.size(), 3);
    EXPECT_EQ(orders.options.last(), (std::pair<QString, QString>{"o-old", "P-1"}));
    EXPECT_EQ(form.fields[0].options.last().first, QStringLiteral("insurance"));
    EXPECT_EQ(form.options.initial.value(QStringLiteral("order_id")).toString(), QStringLiteral("o-old"));
    EXPECT_EQ(form.options.initial.value(QStringLiteral("spent_at")).toDate(), QDate(2025, 11, 3));

    // No orders could be read: the stored one is still offered, by its id when its number is unknown.
    const ExpenseForm unread = expenseForm(row, {}, QString(), {}, s);
    EXPECT_EQ(unread.fields[4].options.last(), (std::pair<QString, QString>{"o-old", "o-old"}));

    shared::FormValues values;
    // Copies the initial values unchanged, as if the user had opened the form and saved at once.
    for (const QString &key : {"category", "amount", "spent_at", "recurring", "order_id", "notes"})
        values.insert(key, form.options.initial.value(key));
    // An empty user id leaves created_by out of the row, so an edit does not overwrite who
    // recorded the expense.
    const Json written = expenseRow(values, QString());
    EXPECT_EQ(written["order_id"], "o-old");
    EXPECT_EQ(written["category"], "insurance");
    EXPECT_EQ(written["recurring"], "yearly");
    EXPECT_EQ(written["spent_at"], "2025-11-03");
    EXPECT_FALSE(written.contains("created_by"));

    // A null row stands for a new expense: it gets a title, cannot be deleted, and takes its day
    // from the argument.
    const ExpenseForm fresh = expenseForm(Json(), {}, QString(), QDate(2026, 3, 7), s);
    EXPECT_EQ(fresh.title, QStringLiteral("New expense"));
    EXPECT_FALSE(fresh.options.canDelete);
    EXPECT_EQ(fresh.options.initial.value(QStringLiteral("category")).toString(),
              QStringLiteral("materials"));
    EXPECT_EQ(fresh.options.initial.value(QStringLiteral("spent_at")).toDate(), QDate(2026, 3, 7));
}

} // namespace
} // namespace mirovel::features::finance
