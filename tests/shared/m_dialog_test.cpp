/*
 * Checks that showMDialog gives back the value a dialog was closed with, or nullopt when it ended
 * without one. A typical test starts the task, finds the shown dialog through the fixture, acts on
 * it and only then waits for the task; waiting first would block, since nothing would press a
 * button. Other tests let DialogSeam answer in place of a user, or take away the window the dialog
 * needs.
 */
#include "kit_test_support.h"
#include "shared/m_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace mirovel::shared {
namespace {

using test::KitWindowTest;

/** A confirmation body: two buttons that close the dialog with true and false. */
QWidget *confirmBody()
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->addWidget(new QLabel(QStringLiteral("Delete this quote?")));
    for (bool answer : {true, false}) {
        auto *b = new QPushButton(answer ? QStringLiteral("Yes") : QStringLiteral("No"), body);
        b->setObjectName(answer ? QStringLiteral("yes") : QStringLiteral("no"));
        // MDialog::of runs at the click and not here, because the body is built before the dialog
        // that will hold it. The answer is a bool to match showMDialog<bool>.
        QObject::connect(b, &QPushButton::clicked, b, [b, answer] { MDialog::of(b)->closeWith(answer); });
        layout->addWidget(b);
    }
    return body;
}

class MDialogTest : public KitWindowTest
{
};

TEST_F(MDialogTest, ClosesWithTheValueOfTheButtonPressed)
{
    for (bool expected : {true, false}) {
        SCOPED_TRACE(expected);
        auto task = showMDialog<bool>(window.get(), confirmBody(), QStringLiteral("Delete"));
        MDialog *dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(),
                  QStringLiteral("Delete"));
        EXPECT_LE(dialog->findChild<QWidget *>(QStringLiteral("dialogCard"))->width(), 520);
        QTest::mouseClick(button(dialog, expected ? "yes" : "no"), Qt::LeftButton);
        const std::optional<bool> result = mirovel::test::waitFor(task);
        // Compared as an optional, since closing with false is a result and must stay distinct
        // from nullopt, which stands for a dismissal.
        EXPECT_EQ(result, std::optional<bool>(expected));
        // The result can arrive before the dialog is gone. The next pass looks up an MDialog child
        // of the same window and must not find this one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChild<MDialog *>() == nullptr; }))
            << "the dialog goes away";
    }
}

TEST_F(MDialogTest, EscapeOrAClickOutsideGivesNothing)
{
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "click outside");
        auto task = showMDialog<bool>(window.get(), confirmBody(), QStringLiteral("Delete"));
        MDialog *dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        // The point (4, 4) of the dialog lies outside the card, which is at most 520 wide in a
        // window of 1000.
        if (escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_EQ(mirovel::test::waitFor(task), std::nullopt);
    }
}

TEST_F(MDialogTest, ActionsSitInARowUnderTheBody)
{
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("ok"));
    QObject::connect(ok, &QPushButton::clicked, ok,
                     [ok] { MDialog::of(ok)->closeWith(QStringLiteral("ok")); });
    auto task =
        showMDialog<QString>(window.get(), new QLabel(QStringLiteral("Body")), QStringLiteral("Title"), {ok});
    MDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    QWidget *actions = dialog->findChild<QWidget *>(QStringLiteral("dialogActions"));
    ASSERT_NE(actions, nullptr);
    // The row and the body can have different parents, so both corners are mapped to the dialog
    // before they are compared.
    EXPECT_GT(actions->mapTo(dialog, QPoint()).y(), dialog->body()->mapTo(dialog, QPoint()).y());
    QWidget *card = dialog->findChild<QWidget *>(QStringLiteral("dialogCard"));
    // The right edge of the button keeps 24 pixels from the edge of the card: in a card 520 wide
    // it would be at 496.
    EXPECT_EQ(ok->mapTo(card, QPoint(ok->width(), 0)).x(), card->width() - 24) << "aligned to the right end";
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(mirovel::test::waitFor(task), std::optional<QString>(QStringLiteral("ok")));
}

TEST_F(MDialogTest, TallBodyScrollsInsideTheWindow)
{
    auto *tall = new QWidget;
    tall->setMinimumHeight(3000);
    auto task = showMDialog<bool>(window.get(), tall, QStringLiteral("Long"));
    MDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    QWidget *card = dialog->findChild<QWidget *>(QStringLiteral("dialogCard"));
    // The window is 700 high, so the card may take at most 668 although its body asks for 3000.
    EXPECT_LE(card->height(), window->height() - 32);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(mirovel::test::waitFor(task), std::nullopt);
}

TEST_F(MDialogTest, NoWindowMeansNothing)
{
    window->hide();
    // With a null parent and no active window there is nothing to show a dialog on, and the task
    // must finish by itself.
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_EQ(mirovel::test::waitFor(showMDialog<bool>(nullptr, confirmBody(), QStringLiteral("Delete"))),
              std::nullopt);
}

TEST_F(MDialogTest, ClosingTheWindowUnderADialogGivesNothing)
{
    auto task = showMDialog<bool>(window.get(), confirmBody(), QStringLiteral("Delete"));
    ASSERT_NE(openDialog(), nullptr);
    // Destroys the window while the task is still pending; the task must finish all the same
    // instead of waiting for a button that no longer exists. TearDown resets the pointer again,
    // which does nothing on null.
    window.reset();
    EXPECT_EQ(mirovel::test::waitFor(task), std::nullopt);
}

TEST_F(MDialogTest, SeamAnswersWithoutShowingAnything)
{
    // Answers are used in the order they were queued: the first dialog gets true, the second is
    // dismissed. Both titles are recorded, and no answer may be left over.
    DialogSeam::answerNext(true);
    DialogSeam::dismissNext();
    EXPECT_EQ(mirovel::test::waitFor(showMDialog<bool>(window.get(), confirmBody(), QStringLiteral("First"))),
              std::optional<bool>(true));
    EXPECT_EQ(
        mirovel::test::waitFor(showMDialog<bool>(window.get(), confirmBody(), QStringLiteral("Second"))),
        std::nullopt);
    EXPECT_EQ(window->findChild<MDialog *>(), nullptr);
    EXPECT_EQ(DialogSeam::asked(), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    EXPECT_FALSE(DialogSeam::hasAnswers());
}

TEST_F(MDialogTest, SeamAnswerOfTheWrongTypeThrows)
{
    // The queued QString cannot be read as the bool that the caller asks for, and the exception
    // has to travel through the task to the code that waits for it.
    DialogSeam::answerNext(QStringLiteral("not a bool"));
    EXPECT_THROW(
        mirovel::test::waitFor(showMDialog<bool>(window.get(), confirmBody(), QStringLiteral("Delete"))),
        std::bad_any_cast);
}

} // namespace
} // namespace mirovel::shared
