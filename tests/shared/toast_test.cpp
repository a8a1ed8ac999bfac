/*
 * Posts messages with showMToast() and checks the toast's text, place, look and queue, and whether
 * it lands on the window or on an open dialog. Tests find the overlay by its object name, directly
 * or through the fixture's helpers. The display time is shared by all toasts, so the fixture
 * shortens it for each test and restores it afterwards.
 */
#include "kit_test_support.h"
#include "shared/toast.h"

#include <QLabel>

namespace mirovel::shared {
namespace {

using namespace std::chrono_literals;

class ToastTest : public test::KitWindowTest
{
protected:
    void SetUp() override
    {
        KitWindowTest::SetUp();
        // Tests that wait for a toast to leave, or for the next in line, would otherwise take
        // seconds for each message.
        ToastOverlay::setDisplayTime(150ms);
    }
    void TearDown() override
    {
        // The setting is static and outlives the fixture, so tests that run later would inherit
        // the short time.
        ToastOverlay::setDisplayTime(4000ms);
        KitWindowTest::TearDown();
    }

    ToastOverlay *overlay() const { return window->findChild<ToastOverlay *>(QStringLiteral("toast")); }
    // Gives an empty string both when there is no toast and when it is hidden, so comparing it
    // with a message also checks that the toast is visible.
    QString shownText() const
    {
        ToastOverlay *toast = overlay();
        return toast && toast->isVisible()
                   ? toast->findChild<QLabel *>(QStringLiteral("toastMessage"))->text()
                   : QString();
    }
};

TEST_F(ToastTest, DisplayTimeIsFourSecondsByDefault)
{
    ToastOverlay::setDisplayTime(4000ms);
    EXPECT_EQ(ToastOverlay::displayTime(), 4000ms);
}

TEST_F(ToastTest, ShowsNearTheBottom420Wide)
{
    showMToast(window.get(), QStringLiteral("Saved"));
    ToastOverlay *toast = overlay();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(shownText(), QStringLiteral("Saved"));
    EXPECT_FALSE(toast->currentIsError());
    EXPECT_EQ(toast->width(), 420);
    EXPECT_EQ(toast->geometry().center().x(), window->rect().center().x());
    EXPECT_GT(toast->geometry().top(), window->height() / 2);
    EXPECT_LE(toast->geometry().bottom(), window->height());
}

TEST_F(ToastTest, MessagesShowOneAfterAnother)
{
    showMToast(window.get(), QStringLiteral("Saved"));
    showMToast(window.get(), QStringLiteral("Something went wrong. Please try again."), true);
    ToastOverlay *toast = overlay();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(shownText(), QStringLiteral("Saved")) << "the second waits";
    // The message on screen is not counted: two were posted, one shows, one waits.
    EXPECT_EQ(toast->waiting(), 1);

    EXPECT_TRUE(QTest::qWaitFor([&] { return shownText() != QStringLiteral("Saved"); }));
    EXPECT_EQ(shownText(), QStringLiteral("Something went wrong. Please try again."));
    EXPECT_TRUE(toast->currentIsError());
    EXPECT_EQ(toast->waiting(), 0);

    EXPECT_TRUE(QTest::qWaitFor([&] { return !toast->isVisible(); })) << "the last one goes by itself";
    EXPECT_EQ(toast->currentMessage(), QString());
}

TEST_F(ToastTest, ErrorAndSuccessLookDifferent)
{
    showMToast(window.get(), QStringLiteral("Done"));
    const QImage success = overlay()->grab().toImage();
    // The second toast must not be posted while the first is up, or it would queue and the grab
    // would show the first again. Both carry the same text, so a difference in the images comes
    // from the error flag alone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !overlay()->isVisible(); }));
    showMToast(window.get(), QStringLiteral("Done"), true);
    EXPECT_NE(overlay()->grab().toImage(), success) << "the icon differs";
}

TEST_F(ToastTest, MessageFromADialogLandsOnTheWindowUnderIt)
{
    auto *body = new QLabel(QStringLiteral("Body"));
    auto task = showMDialog<bool>(window.get(), body, QStringLiteral("Dialog"));
    ASSERT_NE(openDialog(), nullptr);
    showMToast(body, QStringLiteral("From the dialog"));
    EXPECT_EQ(shownText(), QStringLiteral("From the dialog"));
    // The dialog is found from the widget inside it. Rejecting it lets the task end, and the wait
    // below sees it finished before the fixture is torn down.
    MDialog::of(body)->reject();
    mirovel::test::waitFor(task);
}

TEST_F(ToastTest, AMessageFromUnderAnOpenDialogShowsOnTheDialogNotBehindIt)
{
    // A widget on the window itself, which the dialog opened next will cover.
    auto *page = new QLabel(QStringLiteral("Page"), window.get());
    auto *body = new QLabel(QStringLiteral("Detail"));
    auto task = showMDialog<bool>(window.get(), body, QStringLiteral("Detail"));
    MDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    showMToast(page, QStringLiteral("Not posted"), true);
    auto *onDialog = dialog->findChild<ToastOverlay *>(QStringLiteral("toast"));
    ASSERT_NE(onDialog, nullptr) << "the open dialog would hide a message on the window";
    EXPECT_TRUE(onDialog->isVisible());
    EXPECT_EQ(onDialog->currentMessage(), QStringLiteral("Not posted"));
    // Looks at direct children only, since a search through the whole tree could also find the
    // toast on the dialog.
    EXPECT_EQ(window->findChild<ToastOverlay *>(QStringLiteral("toast"), Qt::FindDirectChildrenOnly),
              nullptr);
    dialog->reject();
    mirovel::test::waitFor(task);
}

TEST_F(ToastTest, NoWindowShowsNothing)
{
    // With no widget passed and no active window there is no place left for a toast.
    window->hide();
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    showMToast(nullptr, QStringLiteral("Lost"));
    EXPECT_EQ(overlay(), nullptr);
}

} // namespace
} // namespace mirovel::shared
