/*
 * Checks the notification bell in two parts: the pure function that words a notification's age,
 * and the widget over a running service. For the widget, notifications are written on the
 * service's thread, Push loads them when started, and the bell derives its badge from the unread
 * count. Opening the list shows a dialog that a test either answers in advance through DialogSeam
 * or inspects while it is on screen. The language and the prepared dialog answers are shared
 * state, so the tests put them back at their end.
 */
#include "../../app/service_fixture.h"
#include "app/push.h"
#include "backend/notifier.h"
#include "backend/service.h"
#include "features/shell/notification_bell.h"
#include "l10n/strings.h"
#include "l10n/strings_scope.h"
#include "shared/dialog_seam.h"
#include "shared/m_dialog.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace mirovel::features::shell {
namespace {

// The age is cut down to whole units, not rounded, and from a day on a date replaces it. Both
// times are given by the test, so the result does not depend on the clock.
TEST(NotificationAge, WholeUnitsByLanguage)
{
    const QDateTime now(QDate(2026, 12, 14), QTime(15, 30, 0));
    struct Case
    {
        const char *name;
        l10n::Lang lang;
        qint64 secondsAgo;
        QString expected;
    };
    // The upper edges sit one second below the next unit: 59 * 60 + 59 is 3599 s and still "59
    // min". From 14 December 15:30, going back 26 hours gives 13 December 13:30, hence "13.12.".
    const std::vector<Case> cases = {
        {"30 s", l10n::Lang::en, 30, QStringLiteral("now")},
        {"30 s sq", l10n::Lang::sq, 30, QStringLiteral("tani")},
        {"a minute in the future", l10n::Lang::en, -60, QStringLiteral("now")},
        {"59 min", l10n::Lang::en, 59 * 60 + 59, QStringLiteral("59 min")},
        {"5 h", l10n::Lang::en, 5 * 3600 + 120, QStringLiteral("5 h")},
        {"5 h sq", l10n::Lang::sq, 5 * 3600, QStringLiteral("5 orë")},
        {"23 h", l10n::Lang::sr, 23 * 3600 + 3599, QStringLiteral("23 h")},
        {"26 h: the day and month", l10n::Lang::en, 26 * 3600, QStringLiteral("13.12.")},
        {"no leading zeros", l10n::Lang::en, 10 * 86400, QStringLiteral("4.12.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A negative secondsAgo puts the notification ahead of now, as when two clocks differ, and
        // it must still read "now".
        EXPECT_EQ(notificationAge(l10n::S(c.lang), now, now.addSecs(-c.secondsAgo)), c.expected);
    }
}

class NotificationBellTest : public app::test::ServiceFixture
{
protected:
    NotificationBellTest() : ServiceFixture(true) {}

    /** Notifications for `userId` as the service's own features make them. */
    void notify(const QString &userId, int count)
    {
        // The store belongs to the service, so the work is handed to its thread and awaited here.
        // The lambda copies userId and count, since it runs on another thread.
        mirovel::test::waitFor(m_transport.onServiceThread([=](backend::Service &service) {
            backend::Notifier notifier(service.store(), &service.realtime());
            for (int i = 0; i < count; ++i)
                notifier.insert(userId, QString(), engine::NotificationKind::quoteAccepted,
                                QStringLiteral("Accepted"), QStringLiteral("Q-1"), Json{{"quote_id", "q1"}});
            // Published once after the loop, so the whole batch is stored first.
            notifier.publish();
            return Json();
        }));
    }
};

// Nine unread are shown as a number; the tenth, added while push is stopped, turns the badge into
// "9+". Opening the list then clears it.
TEST_F(NotificationBellTest, BadgeCountsUpToNineThenNinePlusAndOpeningMarksRead)
{
    const QString userId = createAccount(QStringLiteral("ana@example.com"));
    NotificationBell bell(m_push, [] { return QDateTime::currentDateTime(); });
    notify(userId, 9);
    mirovel::test::waitFor(m_push.start(userId));
    EXPECT_EQ(bell.badgeText(), "9");
    mirovel::test::waitFor(m_push.stop());
    EXPECT_EQ(bell.badgeText(), QString()) << "no badge once stopped";
    notify(userId, 1);
    mirovel::test::waitFor(m_push.start(userId));
    ASSERT_EQ(m_push.unread(), 10);
    EXPECT_EQ(bell.badgeText(), "9+");

    std::optional<app::AppNotification> opened;
    QObject::connect(&m_push, &app::Push::opened, [&](const app::AppNotification &n) { opened = n; });
    // Must be set before openList, because it answers the next dialog that opens. The first item
    // plays the part of the row the user picks.
    shared::DialogSeam::answerNext(m_push.items().first());
    mirovel::test::waitFor(bell.openList());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->kind, engine::NotificationKind::quoteAccepted);
    EXPECT_EQ(bell.badgeText(), QString()) << "everything listed counts as read";
    // The seam outlives the test, so nothing may stay prepared for the next one.
    shared::DialogSeam::reset();
}

TEST_F(NotificationBellTest, AnEmptyListShowsItsCentredTextWithoutScrolling)
{
    createAccount(QStringLiteral("ana@example.com"));
    struct Case
    {
        l10n::Lang lang;
        QString text;
    };
    const std::vector<Case> cases = {
        {l10n::Lang::en,
         QStringLiteral("No notifications yet. Site measurements and quotes accepted online show up here.")},
        {l10n::Lang::sq, QStringLiteral("Ende asnjë njoftim. Këtu dalin matjet nga terreni dhe ofertat që "
                                        "klientët i pranojnë online.")},
        {l10n::Lang::sr, QStringLiteral("Još nema obaveštenja.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Set before the bell and its dialog are built, so their texts come out in the language of
        // the case.
        l10n::StringsScope::instance().setS(l10n::S(c.lang));
        QWidget window;
        window.resize(1000, 800);
        // Owned by the window, which deletes it at the end of each round.
        auto *bell = new NotificationBell(
            m_push, [] { return QDateTime::currentDateTime(); }, &window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The task stays pending while the dialog is open. It is kept so that the round can wait
        // for its end after rejecting the dialog and before the window goes away.
        auto open = bell->openList();
        shared::MDialog *dialog = nullptr;
        // The pointer is set inside the condition, so after success it refers to the dialog that
        // is visible.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            dialog = window.findChild<shared::MDialog *>();
            return dialog && dialog->isVisible();
        }));
        QTest::qWait(50); // laid out
        auto *empty = dialog->findChild<QLabel *>(QStringLiteral("noNotifications"));
        ASSERT_TRUE(empty);
        EXPECT_EQ(empty->text(), c.text);
        auto *scroll = dialog->findChild<QScrollArea *>(QStringLiteral("dialogBody"));
        ASSERT_TRUE(scroll);
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << "an empty list does not scroll";
        // Wholly in sight, and about as far from the top as from the bottom of the list.
        const QRect shown(empty->mapTo(scroll->viewport(), QPoint(0, 0)), empty->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(shown));
        const int above = shown.top();
        // QRect::bottom() is top + height - 1. With a viewport 200 high and a label 40 high at 80,
        // above is 80 and below is 81, which the tolerance of 24 easily absorbs.
        const int below = scroll->viewport()->height() - shown.bottom();
        EXPECT_LE(std::abs(above - below), 24) << above << " above, " << below << " below";
        dialog->reject();
        mirovel::test::waitFor(open);
    }
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
}

} // namespace
} // namespace mirovel::features::shell
