/*
 * Opens the name dialog as a coroutine, works it like a user and checks the answer it gives back.
 * open() starts the dialog and returns its input, a test types and presses something that closes
 * it, and result() then waits for the answer. That order matters, because result() can only end
 * once the dialog has been closed. Three answers are told apart: a name of one's own, an empty
 * string for the automatic name, and no value at all for a cancelled dialog.
 */
#include "kit_test_support.h"
#include "l10n/strings_scope.h"
#include "shared/name_dialog.h"

#include <QLabel>
#include <QLineEdit>

namespace mirovel::shared {
namespace {

using l10n::Lang;
using l10n::S;
using l10n::StringsScope;

class NameDialogTest : public test::EnglishKitWindowTest
{
protected:
    // The task runs up to its first wait as soon as it is created, so the dialog can be looked up
    // right after. Calling open() again replaces the earlier task, which should have ended by
    // then. A null return means no dialog or no input was found, so callers assert on it.
    QLineEdit *open(const QString &autoName, const QString &currentName)
    {
        task.emplace(showNameDialog(window.get(), autoName, currentName));
        dialog = openDialog();
        return dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("nameInput")) : nullptr;
    }

    std::optional<QString> result() { return mirovel::test::waitFor(*task); }

    // Empty until open() has run; result() dereferences it without a check.
    std::optional<QCoro::Task<std::optional<QString>>> task;
    MDialog *dialog = nullptr;
};

TEST_F(NameDialogTest, ShowsTheCurrentNameSelectedWithTheAutomaticOneAsHint)
{
    QLineEdit *input = open(QStringLiteral("P1 Window"), QStringLiteral("Kitchen"));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(),
              QStringLiteral("Position name"));
    EXPECT_EQ(input->text(), QStringLiteral("Kitchen"));
    EXPECT_EQ(input->selectedText(), QStringLiteral("Kitchen"));
    EXPECT_EQ(input->placeholderText(), QStringLiteral("P1 Window"));
    EXPECT_EQ(input->maxLength(), 80);
    auto *limit = dialog->findChild<QLabel *>(QStringLiteral("nameInputLimit"));
    ASSERT_TRUE(limit);
    EXPECT_FALSE(limit->isVisible());
    // The whole name is selected, so the insert replaces it, and 100 characters are cut to the
    // maximum of 80. That makes the input exactly full, which brings up the notice.
    input->insert(QString(100, QLatin1Char('k')));
    EXPECT_TRUE(limit->isVisible()) << "a full input says so";
    EXPECT_EQ(limit->text(), QStringLiteral("At most 80 characters"));
    input->setText(QStringLiteral("Kitchen"));
    input->selectAll();
    EXPECT_TRUE(QTest::qWaitFor([&] { return input->hasFocus(); }));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("nameHelp"))->text(),
              QStringLiteral("E.g. \"Motorised shutter\" or \"Kitchen window\". It shows on the quote too."));
    EXPECT_EQ(button(dialog, "nameAuto")->text(), QStringLiteral("Back to automatic name"));
    QTest::mouseClick(button(dialog, "nameCancel"), Qt::LeftButton);
    EXPECT_EQ(result(), std::nullopt);
}

TEST_F(NameDialogTest, AnswersByHowItIsClosed)
{
    const struct
    {
        const char *name;
        const char *typed; // null: leave the input as it is
        const char *how;   // a button's objectName, or "enter"
        // A null and an empty QString compare equal, so QString() here accepts either one;
        // std::nullopt matches only a cancelled dialog.
        std::optional<QString> answer;
    } cases[] = {
        {"saved trimmed", "  Kitchen window  ", "nameSave", QStringLiteral("Kitchen window")},
        {"enter saves", "Bedroom", "enter", QStringLiteral("Bedroom")},
        {"equal to the automatic name", " P1 Window ", "nameSave", QString()},
        {"cleared", "", "nameSave", QString()},
        {"back to automatic", nullptr, "nameAuto", QString()},
        {"cancelled", "Changed", "nameCancel", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit *input = open(QStringLiteral("P1 Window"), QStringLiteral("Kitchen"));
        ASSERT_NE(input, nullptr);
        if (c.typed) {
            input->clear();
            QTest::keyClicks(input, QString::fromUtf8(c.typed));
        }
        if (QString::fromLatin1(c.how) == QStringLiteral("enter"))
            QTest::keyClick(input, Qt::Key_Return);
        else
            QTest::mouseClick(button(dialog, c.how), Qt::LeftButton);
        EXPECT_EQ(result(), c.answer);
    }
}

TEST_F(NameDialogTest, NoWayBackWhenTheNameIsAlreadyAutomatic)
{
    // The current name equals the automatic one, so there is nothing to go back to and the button
    // is not created at all. Escape answers like Cancel.
    QLineEdit *input = open(QStringLiteral("P2 Door"), QStringLiteral("P2 Door"));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(button(dialog, "nameAuto"), nullptr);
    QTest::keyClick(input, Qt::Key_Escape);
    EXPECT_EQ(result(), std::nullopt);
}

TEST_F(NameDialogTest, AlbanianTexts)
{
    // Switched before the dialog opens, so its texts are built in Albanian; the other tests here
    // expect English.
    StringsScope::instance().setS(S(Lang::sq));
    ASSERT_NE(open(QStringLiteral("P1"), QStringLiteral("X")), nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(),
              QStringLiteral("Emri i pozicionit"));
    EXPECT_EQ(button(dialog, "nameAuto")->text(), QStringLiteral("Kthe emrin automatik"));
    EXPECT_EQ(button(dialog, "nameSave")->text(), QStringLiteral("Ruaj"));
    QTest::mouseClick(button(dialog, "nameCancel"), Qt::LeftButton);
    // Lets the coroutine finish before the window it uses is torn down.
    result();
}

} // namespace
} // namespace mirovel::shared
