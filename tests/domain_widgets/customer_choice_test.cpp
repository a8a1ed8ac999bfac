/*
 * Drives the customer picker and the customer dialog through their widgets, over the repository
 * and the network double that CompanyFixture supplies. A test opens one of them, finds its inputs
 * and buttons by object name, acts on them, and reads the answer from the coroutine task held in
 * m_choice or m_task. That task finishes when the dialog is answered, so a test must tap, save,
 * delete, cancel or press Escape before it waits for the result. Prepared answers for nested
 * dialogs go through DialogSeam, and prepared refusals through m_net.
 */
#include "../features/support/company_fixture.h"
#include "domain_widgets/customer_choice.h"
#include "shared/dialog_seam.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_segmented.h"
#include "shared/text_entry.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>

namespace mirovel::domain_widgets {
namespace {

using mirovel::test::CompanyFixture;

class CustomerChoiceTest : public CompanyFixture
{
protected:
    // The base is set up first and torn down last. DialogSeam is reached through static calls, so
    // an answer left in it would outlive this fixture and be taken by a dialog of a later test; it
    // is reset on both sides for that reason.
    void SetUp() override
    {
        CompanyFixture::SetUp();
        shared::DialogSeam::reset();
        showPage(new QWidget, 1000, 800);
    }
    void TearDown() override
    {
        shared::DialogSeam::reset();
        CompanyFixture::TearDown();
    }

    // Saves through the repository, not through the dialog, and blocks until the row is stored, so
    // the test gets the customer with the id it can compare against.
    data::Customer customer(Json values)
    {
        return mirovel::test::waitFor(m_repo->saveCustomer(std::move(values), std::nullopt));
    }

    /** Opens the choice and waits until its list shows. */
    shared::MDialog *open()
    {
        // emplace() destroys the task of an earlier choice, so that choice has to be answered, and
        // its result read, before open() is called again.
        m_choice.emplace(pickCustomer(m_window, *m_repo));
        shared::MDialog *dialog = nullptr;
        // The dialog can be visible before its customers have arrived, so both are awaited. EXPECT
        // is used because gtest's ASSERT macros need a function that returns void; after a timeout
        // the pointer returned may be null, which list() and names() accept.
        EXPECT_TRUE(waitUntil([&] {
            dialog = m_window->findChild<shared::MDialog *>();
            return dialog && dialog->isVisible() && list(dialog);
        }));
        return dialog;
    }

    // Null when the list is missing and also when it is hidden, so a non-null result means "the
    // list is showing now". The waits in open() and search() rely on that.
    static QListView *list(QWidget *dialog)
    {
        auto *view = dialog ? dialog->findChild<QListView *>(QStringLiteral("customerList")) : nullptr;
        return view && view->isVisible() ? view : nullptr;
    }

    // The names in the order shown, read from the model. A hidden list gives an empty result just
    // as an empty one does, so a caller that expects no rows must ask list() as well.
    static QStringList names(QWidget *dialog)
    {
        QStringList shown;
        if (QListView *view = list(dialog))
            for (int row = 0; row < view->model()->rowCount(); ++row)
                shown << view->model()->index(row, 0).data().toString();
        return shown;
    }

    /** Types `text` into the search and waits for the list of that text. */
    void search(shared::MDialog *dialog, const QString &text, int expected)
    {
        // The row count is the sign that the new list has arrived. `expected` must therefore
        // differ from the count before the search, or the wait would be met at once by the old
        // list. Asking for list(dialog) too keeps a list that is hidden for the moment from
        // passing as "0 rows".
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("customerSearch"));
        ASSERT_TRUE(field);
        field->clear();
        QTest::keyClicks(field, text);
        EXPECT_TRUE(waitUntil([&] { return list(dialog) && names(dialog).size() == expected; }));
    }

    // A failed ASSERT leaves this helper but not the test that called it. The click is a real
    // mouse event, so a disabled button would not react, as it would not for a user.
    void tap(QWidget *root, const char *name)
    {
        auto *button = root->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Blocks until the picker ends. The answer has two layers: an empty outer optional is a
    // dismissal, a set outer with an empty inner one is "no customer", and both set hold the
    // customer.
    CustomerChoice result() { return mirovel::test::waitFor(*m_choice); }

    // Held by the fixture because the picker keeps running after open() has returned.
    std::optional<QCoro::Task<CustomerChoice>> m_choice;
};

TEST_F(CustomerChoiceTest, DismissalNoCustomerAndATappedRowAreThreeDifferentAnswers)
{
    const data::Customer ana = customer(Json{{"name", "Ana"}, {"phone", "044 111 222"}, {"city", "Pejë"}});
    QTest::qWait(2); // times are kept to the millisecond: Besa is the newer one
    customer(Json{{"name", "Besa"}});

    shared::MDialog *dialog = open();
    // The newest customer comes first, which is why the two saves above must not fall in the same
    // millisecond.
    EXPECT_EQ(names(dialog), (QStringList{"Besa", "Ana"}));
    EXPECT_EQ(list(dialog)->model()->index(1, 0).data(Qt::UserRole).toString(),
              QString::fromUtf8("044 111 222 · Pejë"));
    // Besa has neither phone nor city, so her second line is empty and carries no lone "·".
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
    // A list view draws its rows on its viewport, and visualRect() is in viewport coordinates, so
    // the click has to go there and not to the view itself. Row 1 is Ana.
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
    customer(Json{{"name", "Era"}, {"city", "Martanesh"}});
    customer(Json{{"name", "Fisnik"}, {"email", "fis@arta.al"}});
    customer(Json{{"name", "Gent"}, {"address", "Rruga Arta"}});
    shared::MDialog *dialog = open();
    EXPECT_EQ(names(dialog).size(), 5);
    // Four of the five match: "arta" begins a name and a phone, stands inside "Martanesh" and in
    // the domain of the email. Gent has it in the address alone, which the search leaves out.
    search(dialog, QStringLiteral("ARTA"), 4);
    // Customers made in the same millisecond have no fixed order among themselves.
    QStringList found = names(dialog);
    // QStringList::sort() is case-sensitive by default, so "arta Gashi" lands after the names with
    // capitals.
    found.sort();
    EXPECT_EQ(found, (QStringList{"Dren", "Era", "Fisnik", "arta Gashi"}));
    search(dialog, QStringLiteral("nobody"), 0);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(result().has_value());
}

TEST_F(CustomerChoiceTest, NewCustomerIsTheAnswerEvenWhenTheSearchMissesItAndACancelKeepsTheSearch)
{
    customer(Json{{"name", "Ana"}});
    shared::MDialog *dialog = open();
    search(dialog, QStringLiteral("zzz"), 0);

    // Cancelled: the choice stays open with its search.
    shared::DialogSeam::dismissNext();
    tap(dialog, "customerNew");
    // hasAnswers() turns false when the nested dialog has taken its prepared answer. The short
    // wait after it gives the picker time to act on that answer; without it the "still open"
    // checks could pass before the picker had any chance to close.
    EXPECT_TRUE(waitUntil([] { return !shared::DialogSeam::hasAnswers(); }));
    QTest::qWait(30);
    EXPECT_FALSE(m_choice->isReady());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("customerSearch"))->text(), "zzz");

    // A deleted customer is no choice: the choice stays open.
    data::Customer gone;
    gone.id = QStringLiteral("c-gone");
    gone.name = QStringLiteral("Gone");
    // The second value marks the customer as deleted. The result is set, unlike a cancel, so the
    // picker has to look at the mark and not just at whether a result came back.
    shared::DialogSeam::answerNext(CustomerDialogResult{gone, true});
    tap(dialog, "customerNew");
    EXPECT_TRUE(waitUntil([] { return !shared::DialogSeam::hasAnswers(); }));
    QTest::qWait(30);
    EXPECT_FALSE(m_choice->isReady());

    // Made in the real dialog, on top of the choice.
    tap(dialog, "customerNew");
    QWidget *form = nullptr;
    // No prepared answer is left in DialogSeam, so this time the real dialog opens and has to be
    // waited for.
    ASSERT_TRUE(waitUntil([&] {
        form = m_window->findChild<QWidget *>(QStringLiteral("customerDialog"));
        return form && form->isVisible();
    }));
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("customerName")),
                     QStringLiteral("  Blerim Hoxha "));
    form->findChild<QLineEdit *>(QStringLiteral("customerCity"))->setText(QString::fromUtf8("Gjakovë"));
    // The save button is looked up from the dialog that encloses the form, not from the form.
    tap(shared::MDialog::of(form), "customerSave");
    const CustomerChoice created = result();
    ASSERT_TRUE(created.has_value() && created->has_value());
    // The search still says "zzz", which the new customer does not match, and yet he is the
    // answer. The spaces typed around the name are gone.
    EXPECT_EQ((*created)->name, "Blerim Hoxha");
    EXPECT_EQ((*created)->city, QString::fromUtf8("Gjakovë"));
    EXPECT_FALSE((*created)->id.isEmpty());
}

/** The customer dialog on its own, over the in-process service. */
class CustomerDialogTest : public CustomerChoiceTest
{
protected:
    using Result = std::optional<CustomerDialogResult>;

    /** Opens the dialog (for `existing` when given) and waits until it shows. */
    QWidget *openDialog(std::optional<data::Customer> existing = std::nullopt)
    {
        // Replaces the task of an earlier dialog, so a test that opens several must wait for each
        // to end first.
        m_task.emplace(showCustomerDialog(m_window, *m_repo, std::move(existing)));
        QWidget *body = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            auto *dialog = m_window->findChild<shared::MDialog *>();
            // Stays null until the dialog is visible, so a form that is built but not yet shown
            // does not end the wait.
            body = dialog && dialog->isVisible()
                       ? dialog->findChild<QWidget *>(QStringLiteral("customerDialog"))
                       : nullptr;
            return body != nullptr;
        }));
        return body;
    }

    QLineEdit *edit(QWidget *body, const char *name)
    {
        return body->findChild<QLineEdit *>(QString::fromLatin1(name));
    }

    // Replaces the field's text by key presses, so input limits and change signals work as they do
    // for a user. Spaces are typed as given, which the trimming tests need.
    void type(QWidget *body, const char *name, const QString &text)
    {
        QLineEdit *field = edit(body, name);
        ASSERT_TRUE(field) << name;
        field->clear();
        QTest::keyClicks(field, text);
    }

    // Segment 1 is the business and segment 0 the person; a `kind` other than "business" selects
    // the person.
    void setKind(QWidget *body, const char *kind)
    {
        auto *choice = body->findChild<shared::MSegmented *>(QStringLiteral("customerKind"));
        ASSERT_TRUE(choice);
        const int index = QString::fromLatin1(kind) == u"business" ? 1 : 0;
        QTest::mouseClick(choice, Qt::LeftButton, {}, choice->segmentRect(index).center().toPoint());
    }

    // Empty while the label is hidden, even if it still holds an old text. Tests can therefore
    // wait for a refusal by waiting until this is not empty.
    QString error(QWidget *body)
    {
        auto *label = body->findChild<QLabel *>(QStringLiteral("customerError"));
        return label && label->isVisible() ? label->text() : QString();
    }

    /** The body of the last write to `customers`. */
    Json lastCustomerWrite()
    {
        // Goes from the newest request back and passes over GETs, since reading the list uses the
        // same path as saving to it. A write without a body, or no write at all, gives a null
        // Json.
        for (qsizetype i = m_net.requests().size() - 1; i >= 0; --i) {
            const backend::Request &request = m_net.requests()[i];
            if (request.path.endsWith(QStringLiteral("/customers")) && request.method != "GET")
                return request.body.isEmpty() ? Json() : Json::parse(request.body.toStdString());
        }
        return Json();
    }

    // Reads the row from the store itself, past the repository, so a null column can be told from
    // an empty string.
    Json storedRow(const QString &id)
    {
        return onStore([id](backend::Store &store) {
            return backend::selectRowBy(store, QStringLiteral("customers"), QStringLiteral("id"),
                                        id.toStdString());
        });
    }

    std::optional<QCoro::Task<Result>> m_task;
};

TEST_F(CustomerDialogTest, SavedRowsAreTrimmedWithNullsAndTheirKeysInOrder)
{
    struct Case
    {
        const char *name;
        QString typedName;
        QString phone;
        QString email;
        QString expectedName;
        Json expectedPhone;
        Json expectedEmail;
    };
    // The email of the first case is nothing but spaces. Trimming leaves it empty, and empty is
    // stored as null, just like the fields of the second case that were not filled in.
    const QList<Case> cases{
        {"spaces around the name", QStringLiteral(" Ana "), QStringLiteral(" 044 1 "), QStringLiteral("   "),
         QStringLiteral("Ana"), Json("044 1"), Json(nullptr)},
        {"nothing optional", QStringLiteral("Besa"), QString(), QString(), QStringLiteral("Besa"),
         Json(nullptr), Json(nullptr)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *body = openDialog();
        ASSERT_TRUE(body);
        type(body, "customerName", c.typedName);
        type(body, "customerPhone", c.phone);
        type(body, "customerEmail", c.email);
        type(body, "customerAddress", QStringLiteral("  "));
        tap(shared::MDialog::of(body), "customerSave");
        const Result saved = mirovel::test::waitFor(*m_task);
        ASSERT_TRUE(saved);
        EXPECT_FALSE(saved->deleted);
        EXPECT_EQ(saved->customer.name, c.expectedName);

        const Json sent = lastCustomerWrite();
        QStringList keys;
        // The comparison below needs a Json type that keeps its keys in the order they were
        // inserted; one that sorts them would put "address" first.
        for (const auto &[key, value] : sent.items())
            keys << QString::fromStdString(key);
        EXPECT_EQ(keys, (QStringList{"kind", "name", "phone", "email", "address", "city", "business_no",
                                     "notes", "company_id"}));
        const Json row = storedRow(saved->customer.id);
        EXPECT_EQ(row["name"], c.expectedName.toStdString());
        EXPECT_EQ(row["kind"], "person");
        EXPECT_EQ(row["phone"], c.expectedPhone);
        EXPECT_EQ(row["email"], c.expectedEmail);
        // The address was typed as two spaces and the other three were not touched: both ways end
        // as null.
        for (const char *key : {"address", "city", "business_no", "notes"})
            EXPECT_TRUE(row[key].is_null()) << key;
    }
}

TEST_F(CustomerDialogTest, ABlankNameIsRefusedWithoutARequest)
{
    QWidget *body = openDialog();
    ASSERT_TRUE(body);
    type(body, "customerName", QStringLiteral("   "));
    // Cleared after typing and right before the save, so that requests made while the dialog
    // opened do not count. The wait after the tap gives a wrongly sent request time to show up.
    m_net.clearRequests();
    tap(shared::MDialog::of(body), "customerSave");
    QTest::qWait(30);
    EXPECT_EQ(error(body), "Fill in “Name”.") << "the form every required field speaks";
    EXPECT_TRUE(shared::isMarkedInvalid(edit(body, "customerName")));
    EXPECT_FALSE(m_task->isReady());
    EXPECT_TRUE(m_net.requests().isEmpty());
    tap(shared::MDialog::of(body), "customerCancel");
    EXPECT_FALSE(mirovel::test::waitFor(*m_task).has_value());
}

TEST_F(CustomerDialogTest, AnAddressTheServiceCouldNotMailIsRefusedWithoutARequest)
{
    // One address has nothing after the @, one has no @ at all, and one has a letter outside ASCII
    // in its domain.
    for (const char *typed : {"besnik@", "xyz", "besnik@shqipëri.al"}) {
        SCOPED_TRACE(typed);
        QWidget *body = openDialog();
        ASSERT_TRUE(body);
        type(body, "customerName", QStringLiteral("Besnik"));
        edit(body, "customerEmail")->setText(QString::fromUtf8(typed)); // not all keys exist
        m_net.clearRequests();
        tap(shared::MDialog::of(body), "customerSave");
        QTest::qWait(30);
        EXPECT_EQ(error(body), l10n::S(l10n::Lang::en).emailInvalid());
        EXPECT_TRUE(shared::isMarkedInvalid(edit(body, "customerEmail")));
        // The mark goes to the field at fault; the filled-in name stays unmarked.
        EXPECT_FALSE(shared::isMarkedInvalid(edit(body, "customerName")));
        EXPECT_FALSE(m_task->isReady());
        EXPECT_TRUE(m_net.requests().isEmpty());
        tap(shared::MDialog::of(body), "customerCancel");
        EXPECT_FALSE(mirovel::test::waitFor(*m_task).has_value());
    }
    // The counterpart: a plain address passes the same check and reaches the store.
    QWidget *body = openDialog();
    ASSERT_TRUE(body);
    type(body, "customerName", QStringLiteral("Besnik"));
    type(body, "customerEmail", QStringLiteral("besnik@example.com"));
    tap(shared::MDialog::of(body), "customerSave");
    const Result saved = mirovel::test::waitFor(*m_task);
    ASSERT_TRUE(saved);
    EXPECT_EQ(storedRow(saved->customer.id)["email"], "besnik@example.com");
}

TEST_F(CustomerDialogTest, InputsStopWhereTheStoreDoesAndATooLongRefusalSaysSo)
{
    QWidget *body = openDialog();
    ASSERT_TRUE(body);
    // An input that stops the user says so under it, and only once it is full.
    const auto limit = [body](const char *input) {
        auto *note = body->findChild<QLabel *>(QString::fromLatin1(input) + QStringLiteral("Limit"));
        return note && !note->isHidden() ? note->text() : QStringLiteral("(no note)");
    };
    const l10n::S en(l10n::Lang::en);
    for (const char *name : {"customerName", "customerPhone", "customerEmail", "customerCity"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(limit(name), QStringLiteral("(no note)"));
        // insert() obeys the input's maximum length as typing does, so of the 10,000 letters 254
        // stay and the rest are dropped.
        edit(body, name)->insert(QString(10'000, QLatin1Char('a')));
        EXPECT_EQ(edit(body, name)->text().size(), 254);
        EXPECT_EQ(limit(name), en.charactersAtMost(254));
    }
    edit(body, "customerAddress")->insert(QString(20'010, QLatin1Char('r')));
    EXPECT_EQ(limit("customerAddress"), en.charactersAtMost(20'000));
    auto *notes = body->findChild<QPlainTextEdit *>(QStringLiteral("customerNotes"));
    // One short of the limit, so no note shows. Of the two letters inserted next one fits and one
    // is dropped, which leaves 20,000 and brings the note up; one Backspace takes it away again.
    notes->insertPlainText(QString(19'999, QLatin1Char('n')));
    EXPECT_EQ(limit("customerNotes"), QStringLiteral("(no note)")) << "room for one more";
    notes->insertPlainText(QStringLiteral("nn"));
    EXPECT_EQ(notes->toPlainText().size(), 20'000);
    EXPECT_EQ(limit("customerNotes"), en.charactersAtMost(20'000));
    QTest::keyClick(notes, Qt::Key_Backspace);
    EXPECT_EQ(limit("customerNotes"), QStringLiteral("(no note)")) << "gone with the last letter";
    edit(body, "customerAddress")->clear();

    // Whatever the service still refuses as too long is named, not the general failure.
    type(body, "customerEmail", QString());
    // Refuses one write to the customers path. The code 22001 is what the dialog turns into its
    // "too long" text.
    m_net.refuse(400, QStringLiteral("22001"), 1, QStringLiteral("/customers"));
    tap(shared::MDialog::of(body), "customerSave");
    ASSERT_TRUE(waitUntil([&] { return !error(body).isEmpty(); }));
    EXPECT_EQ(error(body), l10n::S(l10n::Lang::en).tooLong());
    EXPECT_FALSE(m_task->isReady());
    tap(shared::MDialog::of(body), "customerCancel");
    EXPECT_FALSE(mirovel::test::waitFor(*m_task).has_value());
}

TEST_F(CustomerDialogTest, TheBusinessNumberIsKeptWhileHidden)
{
    // A business switched to a person keeps its number.
    const data::Customer firm = customer(Json{
        {"name", "Drini Sh.p.k."}, {"kind", "business"}, {"business_no", "810 000 111"}, {"notes", "VIP"}});
    QWidget *body = openDialog(firm);
    ASSERT_TRUE(body);
    EXPECT_TRUE(edit(body, "customerBusinessNo")->isVisible());
    EXPECT_EQ(body->findChild<QPlainTextEdit *>(QStringLiteral("customerNotes"))->toPlainText(), "VIP");
    // Hiding the number must not clear it: the save below sends it along with the new kind, and
    // the stored row still holds it.
    setKind(body, "person");
    EXPECT_FALSE(edit(body, "customerBusinessNo")->isVisible());
    tap(shared::MDialog::of(body), "customerSave");
    Result saved = mirovel::test::waitFor(*m_task);
    ASSERT_TRUE(saved);
    Json row = storedRow(firm.id);
    EXPECT_EQ(row["kind"], "person");
    EXPECT_EQ(row["business_no"], "810 000 111");
    EXPECT_EQ(row["notes"], "VIP");

    // A person switched to a business and back keeps what was typed in the hidden field.
    body = openDialog();
    ASSERT_TRUE(body);
    EXPECT_FALSE(edit(body, "customerBusinessNo")->isVisible());
    type(body, "customerName", QStringLiteral("Arben"));
    setKind(body, "business");
    ASSERT_TRUE(edit(body, "customerBusinessNo")->isVisible());
    type(body, "customerBusinessNo", QStringLiteral("  NUI-7 "));
    setKind(body, "person");
    tap(shared::MDialog::of(body), "customerSave");
    saved = mirovel::test::waitFor(*m_task);
    ASSERT_TRUE(saved);
    row = storedRow(saved->customer.id);
    EXPECT_EQ(row["kind"], "person");
    EXPECT_EQ(row["business_no"], "NUI-7");
}

TEST_F(CustomerDialogTest, RefusalsKeepTheDialogOpenWithWhatWasTyped)
{
    const data::Customer ana = customer(Json{{"name", "Ana"}});
    QWidget *body = openDialog(ana);
    ASSERT_TRUE(body);
    type(body, "customerName", QStringLiteral("Ana Berisha"));
    // Code 42501 has a sentence of its own in the dialog. The count of 1 lets later requests
    // through again.
    m_net.refuse(403, QStringLiteral("42501"), 1, QStringLiteral("/customers"));
    tap(shared::MDialog::of(body), "customerSave");
    ASSERT_TRUE(waitUntil([&] { return !error(body).isEmpty(); }));
    EXPECT_EQ(error(body), "Your role does not allow this.") << "the refusal in words of its own";
    EXPECT_FALSE(m_task->isReady());
    EXPECT_EQ(edit(body, "customerName")->text(), "Ana Berisha");
    auto *save = shared::MDialog::of(body)->findChild<shared::MButton *>(QStringLiteral("customerSave"));
    ASSERT_TRUE(save);
    // A button left busy after the refusal would keep the user from trying again.
    EXPECT_FALSE(save->isBusy());

    // The service refuses to delete a customer an invoice names; the dialog says so.
    edit(body, "customerName")->setText(QStringLiteral("Ana"));
    // The label still shows the refusal of the save. Hidden by hand, it reads as empty, so the
    // wait below can end only with the message of the delete.
    body->findChild<QLabel *>(QStringLiteral("customerError"))->hide();
    m_net.refuse(409, QStringLiteral("23503"), 1, QStringLiteral("/customers"));
    tap(shared::MDialog::of(body), "customerDelete");
    ASSERT_TRUE(waitUntil([&] { return !error(body).isEmpty(); }));
    EXPECT_EQ(error(body), "Something went wrong. Please try again.");
    EXPECT_FALSE(m_task->isReady());
    // The refused delete removed nothing. The refusal counted for one request, so the same tap
    // succeeds further down.
    EXPECT_EQ(mirovel::test::waitFor(m_repo->customers()).size(), 1u);

    // Delete at once, without a question: the dialog ends with the deleted customer.
    tap(shared::MDialog::of(body), "customerDelete");
    const Result deleted = mirovel::test::waitFor(*m_task);
    ASSERT_TRUE(deleted);
    EXPECT_TRUE(deleted->deleted);
    EXPECT_EQ(deleted->customer.id, ana.id);
    EXPECT_TRUE(mirovel::test::waitFor(m_repo->customers()).empty());
}

} // namespace
} // namespace mirovel::domain_widgets
