/*
 * Drives the customer choice and the customer form through their real widgets, over a window and a
 * repository from the fixture. A test saves customers, opens the choice, acts on it by key or
 * mouse, and then waits for the task's answer. The task lives in the fixture between these steps,
 * since the dialog stays open while the test works. The form behind the new-customer button is
 * answered through DialogSeam, whose state is shared by all tests and so reset around each one.
 */
#include "../features/support/company_fixture.h"
#include "shared/customer_choice.h"
#include "shared/dialog_seam.h"
#include "shared/form.h"
#include "shared/m_dialog.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

namespace mirovel::shared {
namespace {

using mirovel::test::CompanyFixture;

class CustomerChoiceTest : public CompanyFixture
{
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        DialogSeam::reset();
        showPage(new QWidget, 1000, 800);
    }
    void TearDown() override
    {
        DialogSeam::reset();
        CompanyFixture::TearDown();
    }

    data::Customer customer(Json values)
    {
        return mirovel::test::waitFor(m_repo->saveCustomer(std::move(values), std::nullopt));
    }

    /** Opens the choice and waits until its list shows. */
    MDialog *open()
    {
        // Replaces the task of an earlier opening, so read that one's result() first.
        m_choice.emplace(pickCustomer(m_window, *m_repo));
        MDialog *dialog = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            // Looked up anew on each try: a dialog found but still hidden, or without its list,
            // does not count as open.
            dialog = m_window->findChild<MDialog *>();
            return dialog && dialog->isVisible() && list(dialog);
        }));
        return dialog;
    }

    // Null when there is no dialog or the list is hidden, so callers need a single check.
    static QListView *list(QWidget *dialog)
    {
        auto *view = dialog ? dialog->findChild<QListView *>(QStringLiteral("customerList")) : nullptr;
        return view && view->isVisible() ? view : nullptr;
    }

    static QStringList names(QWidget *dialog)
    {
        QStringList shown;
        if (QListView *view = list(dialog))
            for (int row = 0; row < view->model()->rowCount(); ++row)
                shown << view->model()->index(row, 0).data().toString();
        return shown;
    }

    /** Types `text` into the search and waits for the list of that text. */
    void search(MDialog *dialog, const QString &text, int expected)
    {
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("customerSearch"));
        ASSERT_TRUE(field);
        // Typing adds to what is there: without this, a second search would look for ARTAnobody.
        field->clear();
        QTest::keyClicks(field, text);
        // names() is empty for a hidden list too, so list() is checked as well. The count alone
        // ends the wait: expected must differ from the number of rows shown before, as in 5, then
        // 4, then 0.
        EXPECT_TRUE(waitUntil([&] { return list(dialog) && names(dialog).size() == expected; }));
    }

    void tap(QWidget *root, const char *name)
    {
        auto *button = root->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    CustomerChoice result() { return mirovel::test::waitFor(*m_choice); }

    // The answer has two layers: an empty outer optional means dismissed, an empty inner one means
    // no customer was chosen on purpose.
    std::optional<QCoro::Task<CustomerChoice>> m_choice;
};

TEST_F(CustomerChoiceTest, DismissalNoCustomerAndATappedRowAreThreeDifferentAnswers)
{
    const data::Customer ana = customer(Json{{"name", "Ana"}, {"phone", "044 111 222"}, {"city", "Pejë"}});
    customer(Json{{"name", "Besa"}});

    MDialog *dialog = open();
    // The customer saved last comes first, which puts Ana in row 1 for the checks and the click
    // below.
    EXPECT_EQ(names(dialog), (QStringList{"Besa", "Ana"}));
    EXPECT_EQ(list(dialog)->model()->index(1, 0).data(Qt::UserRole).toString(),
              QString::fromUtf8("044 111 222 · Pejë"));
    // Besa has neither phone nor city, so her second line is empty, without a stray separator.
    EXPECT_EQ(list(dialog)->model()->index(0, 0).data(Qt::UserRole).toString(), "");
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(result().has_value());

    dialog = open();
    tap(dialog, "customerNone");
    const CustomerChoice none = result();
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());

    dialog = open();
    QListView *view = list(dialog);
    // An item view takes its clicks on the viewport, and visualRect is in the viewport's
    // coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(1, 0)).center());
    const CustomerChoice tapped = result();
    ASSERT_TRUE(tapped.has_value() && tapped->has_value());
    EXPECT_EQ((*tapped)->id, ana.id);
}

TEST_F(CustomerChoiceTest, TheSearchFindsAnyCaseInNamePhoneCityOrEmail)
{
    customer(Json{{"name", "arta Gashi"}});
    customer(Json{{"name", "Dren"}, {"phone", "arta-0441"}});
    // Matches in the middle of a word: M-arta-nesh.
    customer(Json{{"name", "Era"}, {"city", "Martanesh"}});
    customer(Json{{"name", "Fisnik"}, {"email", "fis@arta.al"}});
    // The fifth customer has the text in the address only, which the search does not cover, so 4
    // of 5 remain.
    customer(Json{{"name", "Gent"}, {"address", "Rruga Arta"}});
    MDialog *dialog = open();
    EXPECT_EQ(names(dialog).size(), 5);
    search(dialog, QStringLiteral("ARTA"), 4);
    // Customers made in the same millisecond have no fixed order among themselves.
    QStringList found = names(dialog);
    // The sort is case-sensitive, which puts the lower-case "arta Gashi" last.
    found.sort();
    EXPECT_EQ(found, (QStringList{"Dren", "Era", "Fisnik", "arta Gashi"}));
    search(dialog, QStringLiteral("nobody"), 0);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(result().has_value());
}

TEST_F(CustomerChoiceTest, NewCustomerIsTheAnswerEvenWhenTheSearchMissesItAndACancelKeepsTheSearch)
{
    customer(Json{{"name", "Ana"}});
    MDialog *dialog = open();
    search(dialog, QStringLiteral("zzz"), 0);

    // Cancelled: the choice stays open with its search.
    DialogSeam::dismissNext();
    tap(dialog, "customerNew");
    // Once the queue is empty, the form has taken the dismissal.
    EXPECT_TRUE(waitUntil([] { return !DialogSeam::hasAnswers(); }));
    // That nothing happens cannot be polled for, so the choice gets a moment in which it could
    // wrongly finish.
    QTest::qWait(30);
    EXPECT_FALSE(m_choice->isReady());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("customerSearch"))->text(), "zzz");

    FormValues values;
    // The spaces around the name are there to be trimmed. Below, an invalid QVariant and an empty
    // string stand for the two kinds of empty field; both must be stored as null.
    values.insert(QStringLiteral("name"), QStringLiteral("  Blerim Hoxha "));
    values.insert(QStringLiteral("phone"), QStringLiteral("049 222 333"));
    values.insert(QStringLiteral("email"), QVariant());
    values.insert(QStringLiteral("address"), QString());
    values.insert(QStringLiteral("city"), QStringLiteral("Gjakovë"));
    DialogSeam::answerNext(values);
    // The search still says zzz, which this name does not match, yet the new customer becomes the
    // answer without a tap on a row.
    tap(dialog, "customerNew");
    const CustomerChoice created = result();
    ASSERT_TRUE(created.has_value() && created->has_value());
    EXPECT_EQ((*created)->name, "Blerim Hoxha");
    EXPECT_FALSE((*created)->id.isEmpty());

    // Stored with nulls for the empty fields.
    const Json row = onStore([id = (*created)->id](backend::Store &store) {
        return backend::selectRowBy(store, QStringLiteral("customers"), QStringLiteral("id"),
                                    id.toStdString());
    });
    EXPECT_EQ(row["phone"], "049 222 333");
    EXPECT_EQ(row["city"], QString::fromUtf8("Gjakovë").toStdString());
    EXPECT_TRUE(row["email"].is_null());
    EXPECT_TRUE(row["address"].is_null());
}

TEST_F(CustomerChoiceTest, TheCustomerFormRefusesAnEmptyName)
{
    std::optional<QCoro::Task<std::optional<data::Customer>>> task;
    // No answer is queued here, so the real form opens and can be typed into.
    task.emplace(showCustomerDialog(m_window, *m_repo));
    MDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = m_window->findChild<MDialog *>();
        return dialog && dialog->isVisible();
    }));
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("field_name"));
    ASSERT_TRUE(name);
    // Spaces alone count as empty: the form shows its error, stays open and saves nothing.
    QTest::keyClicks(name, QStringLiteral("   "));
    tap(dialog, "formSave");
    QTest::qWait(30);
    auto *error = dialog->findChild<QLabel *>(QStringLiteral("formError"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), "Enter a name.");
    EXPECT_FALSE(task->isReady());
    EXPECT_TRUE(mirovel::test::waitFor(m_repo->customers()).empty());

    // The same open form accepts a proper name after the refusal.
    name->clear();
    QTest::keyClicks(name, QStringLiteral("Drita"));
    tap(dialog, "formSave");
    const std::optional<data::Customer> saved = mirovel::test::waitFor(*task);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, "Drita");
}

} // namespace
} // namespace mirovel::shared
