/*
 * Drives the PIN lock screen and its settings dialog with real mouse clicks and key presses over a
 * PinLock that keeps its data in a temporary store. SetUp stores the PIN 2468 and then builds a
 * second PinLock, so a test begins with a known PIN and a locked app. Calling open() is required
 * first, as it creates the window and the screen that the other helpers use. Checking and saving a
 * PIN finish asynchronously, so results are awaited through the event loop. Replacing the PinLock
 * over the same store stands for a restart of the app.
 */
#include "../../support/grab_on_failure.h"
#include "../../support/wait_for.h"
#include "app/pin_lock.h"
#include "data/key_value_store.h"
#include "features/shell/pin_screen.h"
#include "features/shell/pin_settings_dialog.h"
#include "l10n/strings_scope.h"
#include "shared/dialog_seam.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/toast.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace mirovel::features::shell {
namespace {

// PIN and failure count are kept per user, so the same id has to be used for storing, checking and
// showing the screen.
const QString kUser = QStringLiteral("5b0c3c55-8f0e-4a52-9d1c-5a1e2f1b9a01");

class PinScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
        m_store = data::KeyValueStore::open(m_dir.filePath(QStringLiteral("store.sqlite")));
        m_lock = std::make_unique<app::PinLock>(*m_store);
        // Waited for, because the lock is replaced right after and the new one must find the PIN
        // in the store.
        mirovel::test::waitFor(m_lock->set(kUser, QStringLiteral("2468")));
        m_lock = std::make_unique<app::PinLock>(*m_store); // a new run: locked again
        shared::DialogSeam::reset();
    }

    // The failure grabber points at the window and the window's screen works on the lock, so they
    // are released in that order; the lock itself goes later, with the members. The language is
    // shared with other tests and is set back to Albanian.
    void TearDown() override
    {
        m_grab.reset();
        m_window.reset();
        shared::DialogSeam::reset();
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
    }

    // Builds a fresh window with the screen inside it. Calling it again replaces m_screen, so
    // signal spies made on the earlier screen see nothing of the new one.
    PinScreen &open()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 700);
        m_screen = new PinScreen(*m_lock, kUser, QStringLiteral("ana@example.com"), m_window.get());
        m_screen->resize(m_window->size());
        m_window->show();
        // Only a shown window can take the clicks and keys the tests send.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_grab = std::make_unique<mirovel::test::GrabOnFailure>(m_window.get());
        return *m_screen;
    }

    // Each key is found by its object name, "pinKey" followed by the digit, so "2468" clicks
    // pinKey2, pinKey4, pinKey6 and pinKey8.
    void tapPin(const QString &pin)
    {
        for (const QChar digit : pin)
            QTest::mouseClick(m_screen->findChild<QAbstractButton *>(QStringLiteral("pinKey") + digit),
                              Qt::LeftButton);
    }

    // Runs the event loop until the condition holds or ten seconds have passed, and returns false
    // on timeout, so callers should assert the result.
    bool waitUntil(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 10000); }

    QString wrongText() const
    {
        return m_screen->findChild<shared::MLabel *>(QStringLiteral("pinWrong"))->text();
    }

    // Declared before the store so that it is destroyed after it: the directory must still exist
    // while the database file is open.
    QTemporaryDir m_dir;
    std::unique_ptr<data::KeyValueStore> m_store;
    std::unique_ptr<app::PinLock> m_lock;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window; it must not be used between resetting the window and the next open().
    PinScreen *m_screen = nullptr;
    std::unique_ptr<mirovel::test::GrabOnFailure> m_grab;
};

// Three wrong PINs, a simulated restart and two more reach the limit of five, which works only if
// the count is kept in the store and not in the PinLock object.
TEST_F(PinScreenTest, FourWrongPinsWarnAndTheFifthSignsOutEvenAcrossARestart)
{
    open();
    QSignalSpy signOut(m_screen, &PinScreen::signOutRequested);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        tapPin(QStringLiteral("1111"));
        ASSERT_TRUE(waitUntil([&] { return m_screen->isWrong(); }));
        EXPECT_EQ(wrongText(), "Wrong PIN");
        EXPECT_EQ(m_screen->entered(), QString()) << "the dots empty again";
    }
    EXPECT_EQ(m_lock->failures(kUser), 3);

    // Closing and reopening the app grants no new tries.
    m_window.reset();
    // The window has gone first, since its screen was using the old lock. The store stays the
    // same, so the three failures are read again.
    m_lock = std::make_unique<app::PinLock>(*m_store);
    open();
    // A new spy is needed because open() has created a new screen.
    QSignalSpy signOutAfter(m_screen, &PinScreen::signOutRequested);
    QTest::keyClicks(m_screen, QStringLiteral("1111"));
    ASSERT_TRUE(waitUntil([&] { return m_screen->isWrong(); })) << "the keyboard types digits too";
    EXPECT_EQ(wrongText(), "Wrong PIN");
    EXPECT_EQ(signOutAfter.count(), 0) << "four wrong PINs keep the lock screen";

    // The fifth failure: three before the restart, one typed on the keyboard and this one.
    tapPin(QStringLiteral("1112"));
    ASSERT_TRUE(waitUntil([&] { return signOutAfter.count() == 1; }));
    EXPECT_EQ(shared::ToastOverlay::of(m_window.get())->currentMessage(),
              "Too many tries. Sign in again with e-mail.");
    EXPECT_FALSE(m_lock->unlocked());
}

TEST_F(PinScreenTest, RightPinUnlocksAndBackspaceAndOtherKeysBehave)
{
    open();
    QTest::keyClicks(m_screen, QStringLiteral("2a4"));
    EXPECT_EQ(m_screen->entered(), "24") << "letters are ignored";
    QTest::keyClick(m_screen, Qt::Key_Backspace);
    EXPECT_EQ(m_screen->entered(), "2");
    // The first of these two removes the remaining "2", the second meets an empty entry.
    QTest::keyClick(m_screen, Qt::Key_Backspace);
    QTest::keyClick(m_screen, Qt::Key_Backspace);
    EXPECT_EQ(m_screen->entered(), "") << "backspace on nothing does nothing";
    QSignalSpy changed(m_lock.get(), &app::PinLock::changed);
    // Needs an empty entry to start from: with a "2" left over, the first four digits would be
    // 2246 and count as a wrong PIN.
    tapPin(QStringLiteral("2468"));
    ASSERT_TRUE(waitUntil([&] { return m_lock->unlocked(); }));
    EXPECT_FALSE(m_screen->isWrong());
    // Created after the typing above, the spy shows that a single unlock reports a single change.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(PinScreenTest, ForgotLinkAsksToSignOut)
{
    open();
    QSignalSpy signOut(m_screen, &PinScreen::signOutRequested);
    QTest::mouseClick(m_screen->findChild<QAbstractButton *>(QStringLiteral("pinSignOut")), Qt::LeftButton);
    EXPECT_EQ(signOut.count(), 1);
}

// The save button has to follow both fields: it is enabled for two equal codes of exactly four
// digits and for nothing else tried here.
TEST_F(PinScreenTest, SettingsSaveOnlyWithTwoEqualFourDigitCodes)
{
    open();
    // Not awaited yet, because the task ends only once the dialog is closed, and the dialog has to
    // be filled in first.
    auto task = showPinSettings(m_screen, *m_lock, kUser);
    shared::MDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = m_window->findChild<shared::MDialog *>();
        return dialog && dialog->isVisible();
    }));
    auto *first = dialog->findChild<QLineEdit *>(QStringLiteral("pinNewInput"));
    auto *second = dialog->findChild<QLineEdit *>(QStringLiteral("pinRepeatInput"));
    auto *save = dialog->findChild<shared::MButton *>(QStringLiteral("pinSaveButton"));
    ASSERT_TRUE(first && second && save);
    EXPECT_TRUE(dialog->findChild<QAbstractButton *>(QStringLiteral("pinRemoveButton"))) << "a PIN is stored";
    struct Case
    {
        const char *first;
        const char *second;
        bool enabled;
    };
    // Equal is not enough, as "135" twice shows, and neither are two full codes that differ in one
    // digit. In "13x7" the letter leaves at most three digits, so it never equals 1357.
    for (const Case &c : std::vector<Case>{{"", "", false},
                                           {"135", "135", false},
                                           {"1357", "1358", false},
                                           {"1357", "135", false},
                                           {"13x7", "1357", false},
                                           {"1357", "1357", true}}) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        // Both fields are emptied before typing, so nothing from the previous case can complete a
        // code.
        first->clear();
        second->clear();
        QTest::keyClicks(first, QString::fromLatin1(c.first));
        QTest::keyClicks(second, QString::fromLatin1(c.second));
        EXPECT_EQ(save->isEnabled(), c.enabled);
    }
    QTest::mouseClick(save, Qt::LeftButton);
    mirovel::test::waitFor(task);
    EXPECT_EQ(shared::ToastOverlay::of(m_window.get())->currentMessage(), "PIN saved.");
    // Saving a new PIN also unlocks, without the old one being entered on the screen.
    EXPECT_TRUE(m_lock->unlocked());
    // A second PinLock over the same store proves that the new code was written there and is not
    // just remembered by m_lock.
    auto next = std::make_unique<app::PinLock>(*m_store);
    EXPECT_TRUE(mirovel::test::waitFor(next->check(kUser, QStringLiteral("1357"))));
}

TEST_F(PinScreenTest, SettingsRemoveAndDismiss)
{
    open();
    // The prepared reaction applies to the next dialog, so it is set before showPinSettings is
    // called.
    shared::DialogSeam::dismissNext();
    mirovel::test::waitFor(showPinSettings(m_screen, *m_lock, kUser));
    EXPECT_TRUE(m_lock->has(kUser)) << "dismissed: nothing happens";
    shared::DialogSeam::answerNext(PinChoice{PinChoice::Kind::remove, QString()});
    mirovel::test::waitFor(showPinSettings(m_screen, *m_lock, kUser));
    EXPECT_FALSE(m_lock->has(kUser));
    // The lock was never opened in this test, and losing the PIN must not count as entering it.
    EXPECT_FALSE(m_lock->unlocked()) << "removing does not unlock";
    EXPECT_EQ(shared::ToastOverlay::of(m_window.get())->currentMessage(), "PIN removed.");
}

} // namespace
} // namespace mirovel::features::shell
