/*
 * Drives the form dialog the way a user does: it opens in a window, gets keys and clicks, and
 * either hands over values or stays open with a message. The fixture starts the form as a
 * coroutine task, finds its widgets by object name and then waits for the task to end. A form
 * therefore has to be saved, cancelled or deleted before result() is called, or that wait has
 * nothing to end it. Tests of the nested pickers and of page code use DialogSeam to answer a
 * dialog in advance, and the tests at the end call the layout and number helpers without a window.
 */
#include "kit_test_support.h"
#include "l10n/strings_scope.h"
#include "shared/form.h"
#include "shared/text_entry.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace mirovel::shared {
namespace {

using l10n::Lang;
using l10n::S;
using l10n::StringsScope;

// Leaves kind at the default of F. The tests count on that being a one-line text, since they look
// such fields up as QLineEdit.
F textField(QString key, QString label, bool required = false)
{
    F f;
    f.key = std::move(key);
    f.label = std::move(label);
    f.required = required;
    return f;
}

F field(QString key, FKind kind, bool required = false)
{
    F f = textField(std::move(key), QString(), required);
    // The key doubles as the label, so a message about such a field names its key, as in “Fill in
    // “active”.” It is copied from f.key because the parameter has already been moved from.
    f.label = f.key;
    f.kind = kind;
    return f;
}

// Holds one form at a time. A test may open several in turn, but should finish each through
// result() first, because open() replaces both the task and the dialog pointer.
class FormTest : public test::EnglishKitWindowTest
{
protected:
    /** Opens the form and waits until it is on screen. */
    MDialog *open(QList<F> fields, FormOptions options = {}, QString title = QStringLiteral("Article"))
    {
        // The task is kept instead of awaited, since it ends when the form closes and the test
        // still has to act on it. emplace also destroys the task of an earlier form.
        task.emplace(showForm(window.get(), std::move(fields), std::move(title), std::move(options)));
        return dialog = openDialog();
    }

    // Gives null when no dialog is open, when no widget carries the name, and also when the widget
    // is not a W, so a lookup checks the kind of editor too.
    template <typename W> W *editor(const QString &key) const
    {
        return dialog ? dialog->findChild<W *>(QStringLiteral("field_") + key) : nullptr;
    }

    void type(const QString &key, const QString &text)
    {
        auto *line = editor<QLineEdit>(key);
        // A failed ASSERT leaves this helper and not the calling test, which carries on with its
        // next line.
        ASSERT_NE(line, nullptr) << key.toStdString();
        // Emptying the line first makes a second call replace the text instead of adding to it.
        // The keys then arrive one by one, as from a keyboard.
        line->clear();
        QTest::keyClicks(line, text);
    }

    void press(const char *name) { QTest::mouseClick(button(dialog, name), Qt::LeftButton); }

    QString errorShown() const
    {
        // A hidden label counts as no message, so a text left over in it cannot satisfy a test.
        auto *error = dialog->findChild<QLabel *>(QStringLiteral("formError"));
        return error && error->isVisible() ? error->text() : QString();
    }

    // Asks both the task and the widget: a dialog still on screen after its task has ended would
    // not count as open. Valid after open() has succeeded, as both members are dereferenced.
    bool stillOpen() const { return !task->isReady() && dialog->isVisible(); }

    // Runs until the form has ended. An empty optional means it was cancelled; saving and deleting
    // both give values, told apart by isDelete().
    std::optional<FormValues> result() { return mirovel::test::waitFor(*task); }

    // The outer optional is empty until the first open(); the inner one is empty when the user
    // cancels.
    std::optional<QCoro::Task<std::optional<FormValues>>> task;
    MDialog *dialog = nullptr;
};

TEST_F(FormTest, SavesOneTrimmedValuePerFieldInFieldOrder)
{
    FormOptions options;
    options.initial = {{QStringLiteral("name"), QStringLiteral("Old")}, {QStringLiteral("other"), 5}};
    ASSERT_NE(
        open({textField(QStringLiteral("name"), QStringLiteral("Name")),
              field(QStringLiteral("code"), FKind::text), field(QStringLiteral("price"), FKind::number)},
             options),
        nullptr);
    EXPECT_EQ(editor<QLineEdit>(QStringLiteral("name"))->text(), QStringLiteral("Old"));
    type(QStringLiteral("name"), QStringLiteral("  Profile 70  "));
    type(QStringLiteral("price"), QStringLiteral("12,5"));
    press("formSave");

    const auto values = result();
    ASSERT_TRUE(values.has_value());
    // "code" was left empty yet keeps its place among the keys. Absent means an invalid QVariant
    // under the key, not a missing key, and the order is that of the fields.
    EXPECT_EQ(values->keys(),
              (QStringList{QStringLiteral("name"), QStringLiteral("code"), QStringLiteral("price")}))
        << "keys of initial that are no field are dropped";
    EXPECT_EQ(values->value(QStringLiteral("name")), QVariant(QStringLiteral("Profile 70")));
    EXPECT_FALSE(values->value(QStringLiteral("code")).isValid()) << "an empty text is absent";
    EXPECT_EQ(values->value(QStringLiteral("price")), QVariant(12.5));
    EXPECT_FALSE(values->isDelete());
}

TEST_F(FormTest, NumberFieldsReadCommaAsPoint)
{
    // In "7a,2x5" the letters are dropped while typing, which leaves "7,25" and so 7.25. "1.234,5"
    // keeps all its characters, but with the comma read as a point it has two points and is no
    // number. The field is not required, so the form still saves, with an absent value.
    const struct
    {
        const char *typed;
        std::optional<double> value;
    } cases[] = {
        {"1,5", 1.5}, {"1.234,5", std::nullopt}, {"-3", -3.0}, {"", std::nullopt}, {"7a,2x5", 7.25},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_NE(open({field(QStringLiteral("qty"), FKind::number)}), nullptr);
        type(QStringLiteral("qty"), QString::fromLatin1(c.typed));
        press("formSave");
        const auto values = result();
        ASSERT_TRUE(values.has_value());
        const QVariant value = values->value(QStringLiteral("qty"));
        if (c.value)
            EXPECT_EQ(value, QVariant(*c.value));
        else
            EXPECT_FALSE(value.isValid());
    }
}

TEST_F(FormTest, NumberFieldDropsCharactersItDoesNotTake)
{
    ASSERT_NE(open({field(QStringLiteral("qty"), FKind::number)}), nullptr);
    // The filter looks at single characters and not at the shape of the number: a, b and the space
    // go, while the minus stays even at the end. Whether the text is a number is decided later, on
    // saving.
    type(QStringLiteral("qty"), QStringLiteral("a1b,2 -"));
    EXPECT_EQ(editor<QLineEdit>(QStringLiteral("qty"))->text(), QStringLiteral("1,2-")) << "typed";
    auto *line = editor<QLineEdit>(QStringLiteral("qty"));
    line->clear();
    // insert() brings the whole text in one step, as a paste does, so the filter must also cope
    // with several characters at once.
    line->insert(QStringLiteral("€ 12,5x"));
    EXPECT_EQ(line->text(), QStringLiteral("12,5")) << "pasted";
    press("formCancel");
    EXPECT_EQ(result(), std::nullopt);
}

TEST_F(FormTest, InitialNumbersShowWithoutNeedlessDecimals)
{
    FormOptions options;
    options.initial = {{QStringLiteral("a"), 12.0}, {QStringLiteral("b"), 12.5}};
    ASSERT_NE(
        open({field(QStringLiteral("a"), FKind::number), field(QStringLiteral("b"), FKind::number)}, options),
        nullptr);
    EXPECT_EQ(editor<QLineEdit>(QStringLiteral("a"))->text(), QStringLiteral("12"));
    EXPECT_EQ(editor<QLineEdit>(QStringLiteral("b"))->text(), QStringLiteral("12,5"))
        << "a decimal comma, as every number on screen";
    // Saving untouched shows that the displayed text reads back as the same numbers: "12,5"
    // becomes 12.5 again.
    press("formSave");
    const auto values = result();
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->value(QStringLiteral("a")), QVariant(12.0));
    EXPECT_EQ(values->value(QStringLiteral("b")), QVariant(12.5));
}

TEST_F(FormTest, RequiredFieldKeepsTheFormOpenWithItsLabel)
{
    ASSERT_NE(open({textField(QStringLiteral("name"), QStringLiteral("Name"), true),
                    textField(QStringLiteral("code"), QStringLiteral("Code"), true)}),
              nullptr);
    // Blanks are trimmed before the required check, so three spaces count as nothing.
    type(QStringLiteral("name"), QStringLiteral("   "));
    press("formSave");
    EXPECT_EQ(errorShown(), QStringLiteral("Fill in “Name”.")) << "only the first missing field is named";
    EXPECT_TRUE(stillOpen());
    EXPECT_TRUE(isMarkedInvalid(editor<QLineEdit>(QStringLiteral("name"))));
    EXPECT_FALSE(isMarkedInvalid(editor<QLineEdit>(QStringLiteral("code"))));
    // focusWidget() tells which child of the dialog holds the focus even when the window is not
    // the active one, which hasFocus() would demand.
    EXPECT_EQ(dialog->focusWidget(), editor<QLineEdit>(QStringLiteral("name")))
        << "the keyboard goes to the field";

    type(QStringLiteral("name"), QStringLiteral("Window"));
    EXPECT_EQ(errorShown(), QStringLiteral("Fill in “Name”.")) << "editing does not clear the message";
    press("formSave");
    EXPECT_EQ(errorShown(), QStringLiteral("Fill in “Code”.")) << "the next attempt replaces it";
    EXPECT_EQ(editor<QLineEdit>(QStringLiteral("name"))->text(), QStringLiteral("Window")) << "input is kept";
    EXPECT_FALSE(isMarkedInvalid(editor<QLineEdit>(QStringLiteral("name")))) << "the mark moves on";
    EXPECT_TRUE(isMarkedInvalid(editor<QLineEdit>(QStringLiteral("code"))));

    type(QStringLiteral("code"), QStringLiteral("W1"));
    press("formSave");
    const auto values = result();
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->value(QStringLiteral("code")), QVariant(QStringLiteral("W1")));
}

TEST_F(FormTest, RequiredMessageSpeaksTheScreenLanguage)
{
    // The language is set before the form opens. The label “Emri” comes from the test itself; the
    // button texts and the sentence around the label come from the strings.
    StringsScope::instance().setS(S(Lang::sq));
    ASSERT_NE(open({textField(QStringLiteral("name"), QStringLiteral("Emri"), true)}), nullptr);
    EXPECT_EQ(button(dialog, "formSave")->text(), QStringLiteral("Ruaj"));
    EXPECT_EQ(button(dialog, "formCancel")->text(), QStringLiteral("Anulo"));
    press("formSave");
    EXPECT_EQ(errorShown(), QStringLiteral("Plotësoni “Emri”."));
    press("formCancel");
    EXPECT_EQ(result(), std::nullopt);
}

TEST_F(FormTest, CardGrowsToShowTheError)
{
    ASSERT_NE(open({textField(QStringLiteral("name"), QStringLiteral("Name"), true)}), nullptr);
    QWidget *card = dialog->findChild<QWidget *>(QStringLiteral("dialogCard"));
    // Measured before the failed save, as the message appears with it. The card's new height
    // arrives through the event loop, hence the wait further down.
    const int before = card->height();
    press("formSave");
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->height() > before; }));
    auto *error = dialog->findChild<QWidget *>(QStringLiteral("formError"));
    // visibleRegion() is empty for a widget clipped away by its parents, which isVisible() would
    // not reveal.
    EXPECT_FALSE(error->visibleRegion().isEmpty()) << "the message is in view, not scrolled away";
    press("formCancel");
    result();
}

TEST_F(FormTest, NoFocusWhenTheFirstFieldIsNotTextLike)
{
    ASSERT_NE(
        open({field(QStringLiteral("active"), FKind::toggle), field(QStringLiteral("name"), FKind::text)}),
        nullptr);
    // The absence of focus can only be checked after giving a late focus change time to arrive.
    // The text field comes second here and is not looked for: a toggle in front means no text
    // field gets the keyboard.
    QTest::qWait(20);
    EXPECT_FALSE(editor<QLineEdit>(QStringLiteral("name"))->hasFocus());
    press("formCancel");
    result();
}

TEST_F(FormTest, UnreadableRequiredNumberIsMissing)
{
    F width = field(QStringLiteral("w"), FKind::number, true);
    width.label = QStringLiteral("Width");
    ASSERT_NE(open({width}), nullptr);
    // The characters are all accepted, but two points make no number. In a required field that
    // counts as missing, whereas an optional field would save it as absent.
    type(QStringLiteral("w"), QStringLiteral("1.2.3"));
    press("formSave");
    EXPECT_EQ(errorShown(), QStringLiteral("Fill in “Width”."));
    press("formCancel");
    EXPECT_EQ(result(), std::nullopt);
}

TEST_F(FormTest, PageRuleKeepsTheFormOpenWithItsText)
{
    FormOptions options;
    options.validate = [](const FormValues &values) -> std::optional<QString> {
        if (values.value(QStringLiteral("qty")).toDouble() <= 0)
            return QStringLiteral("Quantity must be above zero");
        return std::nullopt;
    };
    ASSERT_NE(open({field(QStringLiteral("qty"), FKind::number)}, options), nullptr);
    type(QStringLiteral("qty"), QStringLiteral("0"));
    press("formSave");
    EXPECT_EQ(errorShown(), QStringLiteral("Quantity must be above zero"));
    EXPECT_TRUE(stillOpen());
    type(QStringLiteral("qty"), QStringLiteral("4"));
    press("formSave");
    const auto values = result();
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->value(QStringLiteral("qty")), QVariant(4.0));
}

TEST_F(FormTest, AFieldsOwnCheckMarksItAndKeepsEverythingTyped)
{
    F link = textField(QStringLiteral("link"), QStringLiteral("Link"));
    // Unlike validate, a check gets the value of its own field alone, and its text marks that
    // field as invalid.
    link.check = [](const QVariant &value) -> std::optional<QString> {
        if (!value.toString().startsWith(QStringLiteral("https://")))
            return QStringLiteral("An https address, please");
        return std::nullopt;
    };
    F body = field(QStringLiteral("body"), FKind::multiline, true);
    // The first round leaves the link empty and must save, although the check would refuse an
    // empty text. The required body has to be typed in both rounds, or the missing field would
    // stop the form first.
    ASSERT_NE(open({body, link}), nullptr);
    QTest::keyClicks(editor<QPlainTextEdit>(QStringLiteral("body")), QStringLiteral("A long text"));
    press("formSave");
    const auto unchecked = result();
    ASSERT_TRUE(unchecked.has_value()) << "an empty field is not checked";

    ASSERT_NE(open({body, link}), nullptr);
    QTest::keyClicks(editor<QPlainTextEdit>(QStringLiteral("body")), QStringLiteral("A long text"));
    type(QStringLiteral("link"), QStringLiteral("javascript:alert(1)"));
    press("formSave");
    EXPECT_TRUE(stillOpen());
    EXPECT_EQ(errorShown(), QStringLiteral("An https address, please"));
    EXPECT_TRUE(isMarkedInvalid(editor<QLineEdit>(QStringLiteral("link"))));
    EXPECT_EQ(editor<QPlainTextEdit>(QStringLiteral("body"))->toPlainText(), QStringLiteral("A long text"));

    type(QStringLiteral("link"), QStringLiteral("https://mirovel.example"));
    press("formSave");
    const auto values = result();
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->value(QStringLiteral("link")), QVariant(QStringLiteral("https://mirovel.example")));
}

TEST_F(FormTest, TextFieldsStopAtTheBoundOfWhatTheyStore)
{
    F memo = field(QStringLiteral("memo"), FKind::multiline);
    memo.maxLength = 10;
    F code = field(QStringLiteral("code"), FKind::text);
    code.maxLength = 4;
    ASSERT_NE(open({field(QStringLiteral("name"), FKind::text), code, memo}), nullptr);
    auto *name = editor<QLineEdit>(QStringLiteral("name"));
    // This field sets no maxLength, so the default bound applies: of 10,000 characters put in at
    // once, 254 remain.
    name->insert(QString(10'000, QLatin1Char('a')));
    EXPECT_EQ(name->text().size(), 254) << "a name holds what the service stores";
    // Reads the note that belongs to one field. It gives an empty text while the note is missing
    // or hidden; the note shows once the field is full, so with a bound of 4 it is absent at three
    // characters and present at four.
    const auto limit = [this](const QString &key) {
        auto *note = dialog->findChild<QLabel *>(QStringLiteral("field_") + key + QStringLiteral("Limit"));
        return note && note->isVisible() ? note->text() : QString();
    };
    EXPECT_EQ(limit(QStringLiteral("name")), QStringLiteral("At most 254 characters")) << "and says so";
    type(QStringLiteral("code"), QStringLiteral("ABC"));
    EXPECT_EQ(limit(QStringLiteral("code")), QString()) << "room for one more";
    type(QStringLiteral("code"), QStringLiteral("ABCDEFG"));
    EXPECT_EQ(editor<QLineEdit>(QStringLiteral("code"))->text(), QStringLiteral("ABCD"));
    EXPECT_EQ(limit(QStringLiteral("code")), QStringLiteral("At most 4 characters"));
    auto *text = editor<QPlainTextEdit>(QStringLiteral("memo"));
    QTest::keyClicks(text, QStringLiteral("012345678"));
    EXPECT_EQ(limit(QStringLiteral("memo")), QString()) << "room for one more";
    // Nine characters are in, so of these four only the "9" still fits.
    QTest::keyClicks(text, QStringLiteral("9xyz"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("0123456789")) << "typed";
    EXPECT_EQ(limit(QStringLiteral("memo")), QStringLiteral("At most 10 characters")) << "a text says so too";
    text->clear();
    QTest::keyClicks(text, QStringLiteral("ab"));
    // QPlainTextEdit has no maximum length of its own, so the form has to keep the bound for
    // pasted text as well. Two characters plus fourteen would make sixteen; the text is cut to the
    // first ten.
    text->insertPlainText(QStringLiteral("cdefghijklmnop"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("abcdefghij")) << "pasted";
    press("formCancel");
    EXPECT_EQ(result(), std::nullopt);
}

TEST_F(FormTest, AnEmailFieldRefusesWhatTheServiceCouldNotMail)
{
    F email = textField(QStringLiteral("email"), QStringLiteral("Email"));
    email.check = emailProblem;
    // The Kelvin sign lower-cases to an ASCII "k": the address is refused as typed, as the service does.
    for (const char *typed : {"besnik@", "xyz", "besnik@shqipëri.al", "a b@c.de",
                              "\xe2\x84\xaa"
                              "ela@example.com"}) {
        SCOPED_TRACE(typed);
        ASSERT_NE(open({email}), nullptr);
        editor<QLineEdit>(QStringLiteral("email"))->setText(QString::fromUtf8(typed)); // not all keys exist
        press("formSave");
        EXPECT_TRUE(stillOpen());
        EXPECT_EQ(errorShown(), S(Lang::en).emailInvalid());
        EXPECT_TRUE(isMarkedInvalid(editor<QLineEdit>(QStringLiteral("email"))));
        press("formCancel");
        EXPECT_EQ(result(), std::nullopt);
    }
    ASSERT_NE(open({email}), nullptr);
    // The outer spaces go, but the capitals stay: the address is saved as typed and not
    // lower-cased.
    type(QStringLiteral("email"), QStringLiteral(" Besnik@Example.com "));
    press("formSave");
    const auto values = result();
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->value(QStringLiteral("email")), QVariant(QStringLiteral("Besnik@Example.com")));
}

TEST_F(FormTest, DeleteClosesAtOnceWithTheMarker)
{
    FormOptions options;
    options.canDelete = true;
    ASSERT_NE(open({textField(QStringLiteral("name"), QStringLiteral("Name"), true)}, options), nullptr);
    EXPECT_EQ(button(dialog, "formDelete")->text(), QStringLiteral("Delete"));
    // The required name is still empty, so a delete that ran the checks would leave the form open.
    press("formDelete");
    const auto values = result();
    ASSERT_TRUE(values.has_value());
    EXPECT_TRUE(values->isDelete()) << "no required check before deleting";
    // The marker is the sole entry, and what was in the fields does not come along. A page
    // therefore has to ask isDelete() before it reads field values.
    EXPECT_EQ(values->keys(), QStringList{QStringLiteral("_delete")});
    EXPECT_EQ(values->value(QStringLiteral("_delete")), QVariant(true));
}

TEST_F(FormTest, DeleteButtonOnlyWhenAllowed)
{
    ASSERT_NE(open({field(QStringLiteral("name"), FKind::text)}), nullptr);
    EXPECT_EQ(button(dialog, "formDelete"), nullptr);
    // Escape ends the form like the cancel button: no values, even though nothing else was
    // pressed.
    QTest::keyClick(editor<QLineEdit>(QStringLiteral("name")), Qt::Key_Escape);
    EXPECT_EQ(result(), std::nullopt);
}

TEST_F(FormTest, CustomSaveLabel)
{
    FormOptions options;
    options.saveLabel = QStringLiteral("Invite");
    ASSERT_NE(open({field(QStringLiteral("email"), FKind::text)}, options), nullptr);
    // The caller's label changes the text alone; the object name stays "formSave", so the button
    // is still found by it.
    EXPECT_EQ(button(dialog, "formSave")->text(), QStringLiteral("Invite"));
    press("formCancel");
    result();
}

TEST_F(FormTest, EnterSavesFromOneLineFieldsButNotFromMultiline)
{
    ASSERT_NE(
        open({field(QStringLiteral("notes"), FKind::multiline), field(QStringLiteral("name"), FKind::text)}),
        nullptr);
    auto *notes = editor<QPlainTextEdit>(QStringLiteral("notes"));
    ASSERT_NE(notes, nullptr);
    QTest::keyClicks(notes, QStringLiteral("line one"));
    // In a multiline field Return belongs to the text: it adds the line break that the saved value
    // is expected to hold. In the one-line field below, the same key saves the form.
    QTest::keyClick(notes, Qt::Key_Return);
    QTest::keyClicks(notes, QStringLiteral("line two"));
    EXPECT_TRUE(stillOpen());

    QTest::keyClick(editor<QLineEdit>(QStringLiteral("name")), Qt::Key_Return);
    const auto values = result();
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->value(QStringLiteral("notes")), QVariant(QStringLiteral("line one\nline two")));
}

TEST_F(FormTest, UntouchedToggleIsAbsentAndFalsePassesRequired)
{
    // A toggle has three states: untouched, on and off. Required means that the user has made a
    // choice, not that the choice is on.
    ASSERT_NE(open({field(QStringLiteral("active"), FKind::toggle, true)}), nullptr);
    auto *toggle = editor<QAbstractButton>(QStringLiteral("active"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isChecked());
    press("formSave");
    EXPECT_EQ(errorShown(), QStringLiteral("Fill in “active”."));

    // Two clicks bring it back to off. It looks the same as before, but the value is now false
    // instead of absent, and that passes the required check.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle->isChecked());
    press("formSave");
    const auto values = result();
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->value(QStringLiteral("active")), QVariant(false));
}

TEST_F(FormTest, ToggleShowsOnOnlyForTrue)
{
    FormOptions options;
    // The second value is the text "true", not a bool. QVariant::toBool() would turn it into true,
    // so the toggle has to look at the type and not just convert.
    options.initial = {{QStringLiteral("a"), true}, {QStringLiteral("b"), QStringLiteral("true")}};
    ASSERT_NE(
        open({field(QStringLiteral("a"), FKind::toggle), field(QStringLiteral("b"), FKind::toggle)}, options),
        nullptr);
    EXPECT_TRUE(editor<QAbstractButton>(QStringLiteral("a"))->isChecked());
    EXPECT_FALSE(editor<QAbstractButton>(QStringLiteral("b"))->isChecked());
    press("formCancel");
    result();
}

TEST_F(FormTest, SelectKeepsAnUnknownInitialValueAndTakesAChoice)
{
    F kind = field(QStringLiteral("kind"), FKind::select);
    kind.options = {{QStringLiteral("profile"), QStringLiteral("Profile")},
                    {QStringLiteral("hardware"), QStringLiteral("Hardware")}};
    // Both rounds start from a value that is not among the options. Left alone, it is saved
    // unchanged, so opening and saving an old record does not lose it; a choice replaces it.
    for (bool choose : {false, true}) {
        SCOPED_TRACE(choose);
        FormOptions options;
        options.initial = {{QStringLiteral("kind"), QStringLiteral("retired")}};
        ASSERT_NE(open({kind}, options), nullptr);
        auto *combo = editor<QComboBox>(QStringLiteral("kind"));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentIndex(), -1) << "no choice is shown";
        EXPECT_EQ(combo->count(), 2);
        if (choose) {
            combo->setFocus();
            // From index -1, Down moves to the first entry. The list shows "Profile", while the
            // saved value is the option's key "profile".
            QTest::keyClick(combo, Qt::Key_Down);
            EXPECT_EQ(combo->currentText(), QStringLiteral("Profile"));
        }
        press("formSave");
        const auto values = result();
        ASSERT_TRUE(values.has_value());
        EXPECT_EQ(values->value(QStringLiteral("kind")),
                  QVariant(choose ? QStringLiteral("profile") : QStringLiteral("retired")));
    }
}

TEST_F(FormTest, DateShowsDayMonthYearAndTakesThePickedDate)
{
    FormOptions options;
    options.initial = {{QStringLiteral("due"), QDate(2024, 3, 5)}};
    ASSERT_NE(open({field(QStringLiteral("due"), FKind::date), field(QStringLiteral("paid"), FKind::date)},
                   options),
              nullptr);
    auto *due = editor<QAbstractButton>(QStringLiteral("due"));
    auto *paid = editor<QAbstractButton>(QStringLiteral("paid"));
    ASSERT_TRUE(due && paid);
    EXPECT_EQ(due->text(), QStringLiteral("05.03.2024"));
    EXPECT_EQ(paid->text(), QStringLiteral("–"));

    // The picker is a dialog of its own; the seam answers it, then dismisses the next one.
    DialogSeam::answerNext(QDate(2025, 1, 2));
    // The answer has to be registered before this click, since the click is what opens the picker.
    // The button's text follows a little later, so the test waits for it.
    QTest::mouseClick(paid, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return paid->text() == QStringLiteral("02.01.2025"); }));
    DialogSeam::dismissNext();
    QTest::mouseClick(due, Qt::LeftButton);
    // Gives a wrong change time to show up before the text is compared with the old one.
    QTest::qWait(20);
    EXPECT_EQ(due->text(), QStringLiteral("05.03.2024")) << "closing the picker changes nothing";

    press("formSave");
    const auto values = result();
    ASSERT_TRUE(values.has_value());
    // The dates come out as QDate values and not as the text on the buttons.
    EXPECT_EQ(values->value(QStringLiteral("due")), QVariant(QDate(2024, 3, 5)));
    EXPECT_EQ(values->value(QStringLiteral("paid")), QVariant(QDate(2025, 1, 2)));
}

TEST_F(FormTest, ThreeHalfFieldsMakeAPairAndARowAlone)
{
    // b and c are copies of a, label included, so each needs a key of its own to be found by
    // editor(). Setting half after copying is why all three are assigned below.
    F a = field(QStringLiteral("a"), FKind::text), b = a, c = a;
    b.key = QStringLiteral("b");
    c.key = QStringLiteral("c");
    a.half = b.half = c.half = true;
    ASSERT_NE(open({a, b, c}), nullptr);
    auto top = [&](const char *key) {
        // Positions are mapped to the dialog because y() is relative to a widget's own parent, and
        // the editors need not share one.
        return editor<QWidget>(QString::fromLatin1(key))->mapTo(dialog, QPoint()).y();
    };
    auto width = [&](const char *key) { return editor<QWidget>(QString::fromLatin1(key))->width(); };
    EXPECT_EQ(top("a"), top("b"));
    EXPECT_GT(top("c"), top("a"));
    // One pixel of play allows for an odd width that cannot be split evenly.
    EXPECT_NEAR(width("a"), width("b"), 1);
    // A lone half field takes the whole row. If a half is 200 wide, the bound is 300 and a full
    // row is at least 400, so the check does not depend on the gap between the two.
    EXPECT_GT(width("c"), width("a") * 3 / 2);
    press("formCancel");
    result();
}

TEST_F(FormTest, ALongFormScrollsAboveButtonsThatStayInSight)
{
    // Low enough that twenty fields cannot fit, which the check on the scroll bar confirms before
    // anything else is measured.
    window->resize(900, 520);
    QList<F> fields;
    for (int i = 0; i < 20; ++i)
        fields << textField(QStringLiteral("f%1").arg(i), QStringLiteral("Field %1").arg(i));
    FormOptions options;
    options.canDelete = true;
    ASSERT_NE(open(fields, options), nullptr);
    QTest::qWait(50); // laid out
    auto *scroll = dialog->findChild<QScrollArea *>(QStringLiteral("dialogBody"));
    ASSERT_TRUE(scroll);
    ASSERT_TRUE(scroll->verticalScrollBar()->isVisible()) << "the fields are taller than the window";
    // geometry() is relative to the card's parent, while the buttons are mapped to the dialog. The
    // two can be compared as long as the card sits directly in the dialog.
    const QRect card = dialog->findChild<QWidget *>(QStringLiteral("dialogCard"))->geometry();
    // Both ends of the scroll range are tried, because buttons that moved with the fields could be
    // in sight at one end and gone at the other.
    for (const int position :
         {scroll->verticalScrollBar()->minimum(), scroll->verticalScrollBar()->maximum()}) {
        SCOPED_TRACE(position);
        scroll->verticalScrollBar()->setValue(position);
        for (const char *name : {"formDelete", "formCancel", "formSave"}) {
            QAbstractButton *b = button(dialog, name);
            ASSERT_TRUE(b) << name;
            const QRect at(b->mapTo(dialog, QPoint(0, 0)), b->size());
            EXPECT_TRUE(b->isVisible() && card.contains(at)) << name << " out of the card";
            EXPECT_FALSE(scroll->isAncestorOf(b)) << name << " scrolls with the fields";
            // The button starts at or below the lower edge of the scroll area, so no field can lie
            // under it.
            EXPECT_GE(at.top(), scroll->mapTo(dialog, QPoint(0, scroll->height())).y()) << name;
        }
    }
    // Delete at the left end, cancel and save at the right.
    const int left = button(dialog, "formDelete")->mapTo(dialog, QPoint(0, 0)).x();
    // The button's width is added to reach its right edge, as mapTo() of the origin gives the left
    // one.
    const int right =
        button(dialog, "formSave")->mapTo(dialog, QPoint(button(dialog, "formSave")->width(), 0)).x();
    // These are upper bounds on the distance to the card's edges, with one pixel to spare. That
    // the buttons do not stick out was checked in the loop.
    EXPECT_LE(left - card.left(), 24 + 1);
    EXPECT_LE(card.right() - right, 24 + 1);
    // None of the twenty fields is required, so a form left wholly empty still saves and gives
    // values, not a cancel.
    press("formSave");
    EXPECT_TRUE(result().has_value());
}

TEST_F(FormTest, FirstTextLikeFieldHasTheFocus)
{
    ASSERT_NE(open({field(QStringLiteral("name"), FKind::text), field(QStringLiteral("code"), FKind::text)}),
              nullptr);
    // Focus arrives through the event loop after the form is shown, hence the wait instead of a
    // direct check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor<QLineEdit>(QStringLiteral("name"))->hasFocus(); }));
    press("formCancel");
    result();
}

TEST_F(FormTest, SeamAnswersTheFormForPageTests)
{
    FormValues answer;
    answer.insert(QStringLiteral("name"), QStringLiteral("Seamed"));
    // Registered before showForm() runs, so the form is answered without keys or clicks. Code that
    // calls showForm() can be tested this way without knowing the widgets inside.
    DialogSeam::answerNext(answer);
    const auto values = mirovel::test::waitFor(
        showForm(window.get(), {field(QStringLiteral("name"), FKind::text)}, QStringLiteral("Article")));
    EXPECT_EQ(values, std::optional<FormValues>(answer));
    // The seam records each question by its title. Comparing the whole list also shows that
    // nothing else was asked.
    EXPECT_EQ(DialogSeam::asked(), QStringList{QStringLiteral("Article")});
}

TEST(FormRows, HalfFieldsPairGreedily)
{
    auto fields = [](std::initializer_list<bool> halves) {
        QList<F> list;
        for (bool half : halves) {
            F f;
            f.half = half;
            list.append(f);
        }
        return list;
    };
    // A half field joins the half directly before it if that one is still alone. A full field
    // between two halves keeps them apart, as fields are not reordered: half, full, half gives
    // three rows. In the last case field 0 stands alone, then 1 pairs with 2 and 3 with 4.
    const struct
    {
        const char *name;
        QList<F> fields;
        QList<QList<int>> rows;
    } cases[] = {
        {"two halves", fields({true, true}), {{0, 1}}},
        {"three halves", fields({true, true, true}), {{0, 1}, {2}}},
        {"half then full", fields({true, false, true}), {{0}, {1}, {2}}},
        {"full rows", fields({false, false}), {{0}, {1}}},
        {"full then halves", fields({false, true, true, true, true}), {{0}, {1, 2}, {3, 4}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formRows(c.fields), c.rows);
    }
}

TEST(FormNumbers, ShownAndRead)
{
    EXPECT_EQ(formNumberText(12.0), QStringLiteral("12"));
    EXPECT_EQ(formNumberText(12.5), QStringLiteral("12,5"));
    EXPECT_EQ(formNumberText(-0.25), QStringLiteral("-0,25"));
    EXPECT_EQ(formNumberText(0.1), QStringLiteral("0,1"));
    // No thousands separator is written. With one, "1.238,23" would hold two separators and
    // readFormNumber would refuse it, as it does "1.234,5" below.
    EXPECT_EQ(formNumberText(1238.23), QStringLiteral("1238,23"));
    EXPECT_EQ(readFormNumber(formNumberText(1238.23)), std::optional<double>(1238.23)) << "read back whole";
    EXPECT_EQ(readFormNumber(QStringLiteral(" 1,5 ")), std::optional<double>(1.5));
    EXPECT_EQ(readFormNumber(QStringLiteral("1.234,5")), std::nullopt);
    // A lone minus can be typed, as the field takes the character, but it reads as no number.
    EXPECT_EQ(readFormNumber(QStringLiteral("-")), std::nullopt);
    // Day and month are padded to two digits, but the year is not padded to four.
    EXPECT_EQ(formDateText(QDate(987, 1, 9)), QStringLiteral("09.01.987"));
}

} // namespace
} // namespace mirovel::shared
