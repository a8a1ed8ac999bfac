/*
 * Checks the social section without a network or a store, in two layers. The first tests call the
 * model's functions directly, on rows made by postRow and with kMonday as the clock. The later
 * ones show the section in a window over FakeSocial, which keeps rows in memory and records calls
 * and writes. A test fills m_fake and calls open(), which copies it into the section's own
 * backend; from then on the live state is reached through m_backend. Questions are answered
 * through DialogSeam or by tapping the dialog, and results are read from labels, chips, toasts and
 * the recorded calls.
 */
#include "../../support/outside_text.h"
#include "../../support/shown_toast.h"
#include "../../support/widget_window.h"
#include "client/errors.h"
#include "features/back_office/back_office_sections.h"
#include "features/back_office/back_office_view.h"
#include "features/back_office/social_backend.h"
#include "features/back_office/social_model.h"
#include "shared/dialog_seam.h"
#include "shared/m_button.h"
#include "shared/m_chip.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/m_switch.h"
#include "shared/toast.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <stdexcept>

namespace mirovel::features::back_office {
namespace {

using shared::DialogSeam;

/** Monday 14 December 2026, 14:00 local time: the clock of every case. */
const QDateTime kMonday(QDate(2026, 12, 14), QTime(14, 0));

// Goes through the app's own socialUtc, so expected times have exactly the text the section writes
// and can be compared as strings.
std::string utcText(const QDateTime &time)
{
    return socialUtc(time);
}

// A planned, automatic photo post for both networks, with no media and no LinkedIn text. The id
// doubles as the title.
Json postRow(const char *id, const QDateTime &due, Json extra = Json::object())
{
    Json row{{"id", id},      {"due_at", utcText(due)}, {"status", "planned"},    {"manual", false},
             {"title", id},   {"kind", "photo"},        {"media", Json::array()}, {"to_fb", true},
             {"to_ig", true}, {"caption_li", nullptr},  {"li_done_at", nullptr}};
    // Entries of extra replace a default or add a new key: {{"status", "failed"}} changes only the
    // status, while {{"note", "x"}} adds a field the defaults lack.
    for (auto &[key, value] : extra.items())
        row[key] = value;
    return row;
}

TEST(SocialModelTest, AStateFollowsTheStatusThenTheManualFlagThenTheTimeAndTheSwitch)
{
    struct Case
    {
        const char *name;
        Json row;
        bool autoPublish;
        SocialStand stand;
    };
    const qint64 hour = 3600;
    // With automatic publishing on, a due post has three hours before it counts as late: 10800 s
    // past is still planned, 10860 s is late. With it off there is no such grace, so 7200 s past
    // is late already. A final status such as published outranks the manual flag, and the manual
    // flag outranks the time.
    const QList<Case> cases{
        {"due in an hour", postRow("a", kMonday.addSecs(hour)), false, SocialStand::planned},
        {"2 h ago, automatic on", postRow("a", kMonday.addSecs(-2 * hour)), true, SocialStand::planned},
        {"2 h ago, automatic off", postRow("a", kMonday.addSecs(-2 * hour)), false, SocialStand::late},
        {"exactly 3 h ago, automatic on", postRow("a", kMonday.addSecs(-3 * hour)), true,
         SocialStand::planned},
        {"3 h 01 ago, automatic on", postRow("a", kMonday.addSecs(-3 * hour - 60)), true, SocialStand::late},
        {"3 h 01 ago, automatic off", postRow("a", kMonday.addSecs(-3 * hour - 60)), false,
         SocialStand::late},
        {"manual", postRow("a", kMonday.addSecs(-2 * hour), {{"manual", true}}), true, SocialStand::manual},
        {"manual only when exactly true", postRow("a", kMonday.addSecs(hour), {{"manual", "true"}}), true,
         SocialStand::planned},
        {"status before manual", postRow("a", kMonday, {{"manual", true}, {"status", "published"}}), true,
         SocialStand::published},
        {"publishing", postRow("a", kMonday, {{"status", "publishing"}}), false, SocialStand::publishing},
        {"failed", postRow("a", kMonday, {{"status", "failed"}}), false, SocialStand::failed},
        {"skipped", postRow("a", kMonday, {{"status", "skipped"}}), false, SocialStand::skipped},
        {"any other status is planned", postRow("a", kMonday.addSecs(hour), {{"status", "draft"}}), false,
         SocialStand::planned},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is passed in, so the exact three-hour edge can be tested without depending on
        // when the test runs.
        EXPECT_EQ(socialStand(c.row, c.autoPublish, kMonday), c.stand);
    }
}

TEST(SocialModelTest, ViewsSortTheCalendar)
{
    struct Case
    {
        const char *name;
        Json row;
        QList<SocialView> views;
    };
    // A post can be in several views at once. A late or failed post stays among the upcoming ones
    // and also asks for attention, whatever its day. A LinkedIn text without li_done_at puts even
    // a published post among the manual work; the mark takes it out again.
    const QList<Case> cases{
        {"later today",
         postRow("a", kMonday.addSecs(3600)),
         {SocialView::upcoming, SocialView::today, SocialView::all}},
        {"late from last week",
         postRow("a", kMonday.addDays(-7)),
         {SocialView::upcoming, SocialView::attention, SocialView::all}},
        {"published yesterday",
         postRow("a", kMonday.addDays(-1), {{"status", "published"}}),
         {SocialView::published, SocialView::all}},
        {"LinkedIn not marked",
         postRow("a", kMonday.addDays(-1), {{"status", "published"}, {"caption_li", "Hi"}}),
         {SocialView::manual, SocialView::published, SocialView::all}},
        {"LinkedIn marked",
         postRow("a", kMonday.addDays(2), {{"caption_li", "Hi"}, {"li_done_at", utcText(kMonday)}}),
         {SocialView::upcoming, SocialView::all}},
        {"failed next week",
         postRow("a", kMonday.addDays(7), {{"status", "failed"}}),
         {SocialView::upcoming, SocialView::attention, SocialView::all}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Automatic publishing is off here, so the post from last week is late and not planned.
        const SocialStand stand = socialStand(c.row, false, kMonday);
        QList<SocialView> views;
        // The result follows the order of kSocialViews, so the expected lists above must be
        // written in that order too.
        for (SocialView view : kSocialViews)
            if (socialShows(c.row, stand, view, kMonday))
                views << view;
        EXPECT_EQ(views, c.views);
    }
    // By time, then by id as text.
    const QList<Json> sorted =
        socialSorted({postRow("b", kMonday), postRow("c", kMonday.addSecs(-60)), postRow("a", kMonday)});
    // "c" is due a minute earlier and leads although its id is the last; "a" and "b" share their
    // time, so the id decides.
    EXPECT_EQ(sorted[0]["id"], "c");
    EXPECT_EQ(sorted[1]["id"], "a");
    EXPECT_EQ(sorted[2]["id"], "b");
}

TEST(SocialModelTest, TextsOfDaysKindsAndChannels)
{
    // 14 December 2026 is a Monday. The Sunday before it and a day in the next year check both
    // ends of the week and the change of year; the year itself is not shown.
    EXPECT_EQ(socialDayName(QDate(2026, 12, 14)), QStringLiteral("E hënë, 14 dhjetor"));
    EXPECT_EQ(socialDayName(QDate(2026, 12, 13)), QStringLiteral("E diel, 13 dhjetor"));
    EXPECT_EQ(socialDayName(QDate(2027, 1, 1)), QStringLiteral("E premte, 1 janar"));
    EXPECT_EQ(socialClock(QDateTime(QDate(2026, 1, 2), QTime(7, 5))), QStringLiteral("07:05"));
    const Json five = Json::array({"1", "2", "3", "4", "5"});
    // The count of media follows the name of a carousel. A story shows it too, but not for a
    // single item, as the next two checks tell.
    EXPECT_EQ(socialKindName(postRow("a", kMonday, {{"kind", "carousel"}, {"media", five}})),
              QStringLiteral("Carousel · 5"));
    EXPECT_EQ(socialKindName(postRow("a", kMonday, {{"kind", "story"}, {"media", {"1"}}})),
              QStringLiteral("Story"));
    EXPECT_EQ(socialKindName(postRow("a", kMonday, {{"kind", "story"}, {"media", {"1", "2", "3"}}})),
              QStringLiteral("Story · 3"));
    EXPECT_EQ(socialKindName(postRow("a", kMonday, {{"kind", "reel"}})), QStringLiteral("Reel"));
    // An unknown kind falls back to the word for a photo instead of showing the raw value.
    EXPECT_EQ(socialKindName(postRow("a", kMonday, {{"kind", "poster"}})), QStringLiteral("Foto"));
    EXPECT_EQ(socialChannels(postRow("a", kMonday)), QStringLiteral("Facebook dhe Instagram"));
    EXPECT_EQ(socialChannels(postRow("a", kMonday, {{"to_fb", false}})), QStringLiteral("Instagram"));
}

TEST(SocialModelTest, TheEditDialogTakesAClockWithAColonOrAPointWithinTheDay)
{
    // The day comes from the date button and only the clock is typed, so the cases vary the text
    // and keep the day fixed.
    const QDate day(2026, 12, 20);
    struct Case
    {
        QString time;
        std::optional<QTime> saved;
    };
    // One or two digits for the hour, exactly two for the minutes, a colon or a point between
    // them, and blanks around are allowed. "7:5" fails on its single minute digit, "24:00" and
    // "12:60" on their range, and "107:30" shows that the match covers the whole text and not just
    // its end.
    const QList<Case> cases{
        {QStringLiteral("7.30"), QTime(7, 30)},     {QStringLiteral("07:30"), QTime(7, 30)},
        {QStringLiteral(" 23:59 "), QTime(23, 59)}, {QStringLiteral("0.00"), QTime(0, 0)},
        {QStringLiteral("7:5"), std::nullopt},      {QStringLiteral("24:00"), std::nullopt},
        {QStringLiteral("12:60"), std::nullopt},    {QStringLiteral("7h30"), std::nullopt},
        {QStringLiteral("107:30"), std::nullopt},   {QString(), std::nullopt}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time.toStdString());
        const auto values =
            socialEditValues(SocialEdit{day, c.time, QStringLiteral("IG"), {}, true, false}, kMonday);
        // The result holds either the values to save or the message to show. std::get throws when
        // the other one is held, so a wrong outcome fails the test by itself.
        if (!c.saved) {
            EXPECT_EQ(std::get<QString>(values), QStringLiteral("Ora shkruhet si 07:30."));
            continue;
        }
        const Json &saved = std::get<Json>(values);
        // The typed clock is local time on the chosen day; what is saved is the same moment in
        // UTC.
        EXPECT_EQ(saved["due_at"], utcText(QDateTime(day, *c.saved)));
        // The time of the edit is the clock passed in, not the post's due time.
        EXPECT_EQ(saved["edited_at"], utcText(kMonday));
    }

    // Exactly the longest caption Instagram takes, so this one has to pass.
    const QString full(2200, QLatin1Char('a'));
    const auto fits = socialEditValues(
        SocialEdit{day, QStringLiteral("8:00"), full, QStringLiteral("  FB  "), false, true}, kMonday);
    ASSERT_TRUE(std::holds_alternative<Json>(fits));
    // Blanks around a caption are dropped on saving, and the text is kept although its network is
    // switched off.
    EXPECT_EQ(std::get<Json>(fits)["caption_fb"], "FB");
    EXPECT_EQ(std::get<Json>(fits)["to_fb"], false);
    // One unit more is refused, even a trailing blank that saving would trim.
    const auto over = socialEditValues(
        SocialEdit{day, QStringLiteral("8:00"), full + QLatin1Char(' '), {}, true, true}, kMonday);
    EXPECT_EQ(std::get<QString>(over), QStringLiteral("Instagram pranon deri në 2200 shkronja."));
    const auto none = socialEditValues(
        SocialEdit{day, QStringLiteral("8:00"), QStringLiteral("IG"), QStringLiteral("FB"), false, false},
        kMonday);
    // Both captions are filled in, so it is the missing channel that is refused and not a missing
    // text.
    EXPECT_EQ(std::get<QString>(none), QStringLiteral("Zgjidhni të paktën një kanal."));
}

/** The service's side of the publisher, in memory: the rows, every call and write, and the
 *  function's reply chosen by the test. */
class FakeSocial : public SocialBackend
{
public:
    // A refusal is thrown inside the coroutine, so it reaches the section where it awaits the
    // task, as a failed request would. The read is counted before that, which makes failed reads
    // count as well.
    QCoro::Task<Json> posts() override
    {
        ++postReads;
        if (!failure.isEmpty())
            throw client::BackendError(403, failure, QStringLiteral("refused"));
        // The section gets its own copy, so a later change of rows by a test shows only after
        // another read.
        Json copy = rows;
        co_return copy;
    }
    QCoro::Task<Json> account() override
    {
        Json copy = accountRow;
        co_return copy;
    }
    // The body is taken by value because a coroutine may go on after the caller's argument is
    // gone. The call is recorded before reply runs, so it counts even when reply throws. Without a
    // reply set, the answer is a success with no posts.
    QCoro::Task<Json> call(Json body) override
    {
        calls << body;
        Json answer = reply ? reply(body) : Json{{"ok", true}, {"posts", Json::array()}};
        co_return answer;
    }
    // Records the write and also applies it to the matching row, so the next read returns the post
    // as saved. An id that matches no row is recorded and changes nothing.
    QCoro::Task<> updatePost(QString id, Json values) override
    {
        updates << std::make_pair(id, values);
        for (Json &row : rows)
            if (row["id"] == id.toStdString())
                for (auto &[key, value] : values.items())
                    row[key] = value;
        co_return;
    }
    // The switch is stored in the account row as well, so a new read of the account agrees with
    // what was written.
    QCoro::Task<> setAuto(bool on) override
    {
        autos << on;
        accountRow["auto_publish"] = on;
        co_return;
    }

    // What posts() returns on the next read. Changing it changes nothing on the screen until the
    // section reads again.
    Json rows = Json::array();
    Json accountRow = Json::object();
    // When not empty, each read of the posts fails with status 403 and this text as its code.
    QString failure;
    // May answer by the body it gets, change the stored rows on the way, or throw to play an
    // answer that never came.
    std::function<Json(const Json &)> reply;
    // Lets the timer test tell a tick that read again from one that did nothing.
    int postReads = 0;
    QList<Json> calls;
    QList<std::pair<QString, Json>> updates;
    QList<bool> autos;
};

class AdminSocialTest : public ::testing::Test
{
protected:
    // A minute is long enough that a message cannot vanish before the test has read it.
    void SetUp() override { shared::ToastOverlay::setDisplayTime(std::chrono::milliseconds(60000)); }
    // The seam's state is static, so an answer left unused or a question already asked would leak
    // into the next test.
    void TearDown() override { DialogSeam::reset(); }

    // Builds the section over a copy of m_fake and returns once it shows its first load, good or
    // failed. A test can call it again: the new window is complete before the assignment destroys
    // the old one along with its backend.
    void open()
    {
        auto backend = std::make_unique<FakeSocial>(m_fake);
        // Taken before the move below, after which the section owns the backend. The pointer is
        // good until that window goes; changes to m_fake made after this point no longer reach the
        // section.
        m_backend = backend.get();
        m_window = std::make_unique<test::WidgetWindow<AdminSectionView>>(
            QSize(1000, 900), [&backend](QWidget *parent) {
                // The backend is moved out of the captured variable, so the builder can serve a
                // single window. The clock is fixed, which keeps late and planned independent of
                // the real day.
                AdminSectionView *view = socialSection(std::move(backend), [] { return kMonday; });
                view->setParent(parent);
                return view;
            });
        // Either panel ends the wait, so a test of a failed load can use the same helper.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return m_window->shows("socialConnection") || m_window->shows("socialError"); }));
    }

    // Gives null while the section has no row for the post.
    QWidget *row(const char *id) const
    {
        return m_window->window()->findChild<QWidget *>(QStringLiteral("social-") + QLatin1String(id));
    }
    QString chip(const char *id) const
    {
        QWidget *card = row(id);
        auto *stand = card ? card->findChild<shared::MChip *>(QStringLiteral("socialStand")) : nullptr;
        return stand ? stand->text() : QStringLiteral("<none>");
    }
    // Searches each top-level widget, since a dialog may stand outside the section's window.
    // findChild looks below a widget and not at the widget itself, and the first match wins, so
    // dialogs left open can hide the one a test means.
    template <typename T = QWidget> T *anywhere(const QString &name) const
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (T *found = top->findChild<T *>(name))
                return found;
        return nullptr;
    }
    QString label(const QString &name) const
    {
        auto *found = anywhere<shared::MLabel>(name);
        return found ? found->text() : QStringLiteral("<none>");
    }
    // A missing button fails here with its name, instead of crashing on the click.
    void tapAnywhere(const QString &name) const
    {
        auto *button = anywhere<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    /** Opens the post's detail with a tap on its row. */
    void openDetail(const char *id) const
    {
        // The section builds its rows anew after each change and shows them a turn of the event loop
        // later: a row not shown yet has no size, and a tap on it would land nowhere.
        QWidget *card = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            card = row(id);
            return card && card->isVisible();
        })) << id;
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(200, 10));
        ASSERT_TRUE(QTest::qWaitFor([this] { return anywhere(QStringLiteral("socialDetail")) != nullptr; }));
    }
    /** The message the user sees: on the window, or on a dialog open over it. */
    QString toast() const { return test::shownToast(m_window->window())->currentMessage(); }
    /** The message shown on a dialog open over the window; empty when none shows there. */
    QString toastOverDialog() const
    {
        shared::ToastOverlay *shown = test::shownToast(m_window->window());
        // Counts a message only when it hangs on another window than the section's and is visible,
        // so one shown behind the dialog does not pass.
        return shown->window() != m_window->window() && shown->isVisible() ? shown->currentMessage()
                                                                           : QString();
    }
    bool toasted() const
    {
        // Ends at any message, also one from an earlier action that still stands. A test with
        // several actions has to wait for the exact text or for the recorded call instead.
        return QTest::qWaitFor([this] { return !toast().isEmpty(); }, 5000);
    }
    void closeDialogs() const
    {
        // Dialogs are rejected, as if the user had cancelled them, so nothing is saved on the way.
        // The short wait lets the closing finish before the next lookup.
        for (QWidget *top : QApplication::topLevelWidgets())
            for (auto *dialog : top->findChildren<shared::MDialog *>())
                dialog->reject();
        QTest::qWait(20);
    }

    // The model for the next open(): it is copied and never read by the section itself, so its
    // counters stay at zero and each opening starts to count afresh.
    FakeSocial m_fake;
    FakeSocial *m_backend = nullptr;
    // Declared last and therefore destroyed first, while the members that a reply may reach
    // through the fixture are still there.
    std::unique_ptr<test::WidgetWindow<AdminSectionView>> m_window;
};

TEST_F(AdminSocialTest, APostsWordsShowAsWritten)
{
    const std::string words = test::markup().toStdString();
    m_fake.rows = Json::array(
        {postRow("p1", kMonday.addDays(1), {{"title", words}, {"note", words}, {"caption_ig", words}})});
    open();
    auto *title = row("p1")->findChild<QLabel *>(QStringLiteral("socialTitle"));
    ASSERT_NE(title, nullptr);
    // With the default format Qt guesses, and text that looks like markup would be rendered. A
    // fixed plain format shows it letter by letter.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    // A tooltip has no format setting of its own, so what is compared is the text as it would be
    // shown.
    EXPECT_EQ(test::shownToolTip(title->toolTip()), test::markup());
    openDetail("p1");
    EXPECT_TRUE(test::showsAsWritten(anywhere<QLabel>(QStringLiteral("socialDetailTitle")), test::markup()));
    EXPECT_TRUE(test::showsAsWritten(anywhere<QLabel>(QStringLiteral("socialNote")), test::markup()));
    int shown = 0;
    // Goes through all labels of the detail, so one added later without the plain format fails
    // here as well.
    for (const QLabel *label : anywhere(QStringLiteral("socialDetail"))->findChildren<QLabel *>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        shown += label->text().contains(test::markup()) ? 1 : 0;
    }
    EXPECT_EQ(shown, 3) << "the title, the note and the caption";
    closeDialogs();
}

TEST_F(AdminSocialTest, APostTwoHoursLateIsPlannedOnlyWhileAutomaticPublishingIsOn)
{
    // Two hours, exactly three hours, and a minute over three hours late: 7200, 10800 and 10860 s.
    m_fake.rows = Json::array({postRow("due2h", kMonday.addSecs(-2 * 3600)),
                               postRow("due3h", kMonday.addSecs(-3 * 3600)),
                               postRow("due301", kMonday.addSecs(-3 * 3600 - 60))});
    m_fake.accountRow = Json{{"id", true}, {"auto_publish", false}};
    open();
    // Automatic publishing is off, so all three are late, however little time has passed.
    EXPECT_EQ(chip("due2h"), QStringLiteral("Pa dalë"));
    EXPECT_EQ(chip("due3h"), QStringLiteral("Pa dalë"));
    EXPECT_EQ(chip("due301"), QStringLiteral("Pa dalë"));
    EXPECT_EQ(label(QStringLiteral("socialAutoText")),
              QStringLiteral("I ndalur: asgjë nuk del pa e shtypur ju “Posto tani”."));

    // Switching on asks first, naming the posts still to come: none here.
    auto *toggle = m_window->find<shared::MSwitch>("socialAuto");
    // No answer is prepared in the seam this time, so the real question opens and can be read and
    // declined.
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return anywhere(QStringLiteral("adminConfirmNo")) != nullptr; }));
    QStringList texts;
    for (QWidget *top : QApplication::topLevelWidgets())
        for (auto *shown : top->findChildren<shared::MLabel *>())
            texts << shown->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Ta ndezim postimin automatik?")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Nuk ka postime në pritje.")));
    tapAnywhere(QStringLiteral("adminConfirmNo"));
    // Leaves time for a wrong write to show up before its absence is checked.
    QTest::qWait(50);
    EXPECT_TRUE(m_backend->autos.isEmpty());
    // Declining has to leave the switch off, not just skip the write.
    EXPECT_FALSE(m_window->find<shared::MSwitch>("socialAuto")->isChecked());

    DialogSeam::answerNext(true);
    // Looked up again, because the section may have rebuilt its widgets since the first tap.
    QTest::mouseClick(m_window->find<shared::MSwitch>("socialAuto"), Qt::LeftButton);
    ASSERT_TRUE(toasted());
    EXPECT_EQ(toast(), QStringLiteral("Postimi automatik u ndez."));
    EXPECT_EQ(m_backend->autos, QList<bool>{true});
    // The same rows, read with the switch now on: the three hours of grace apply, and only the
    // post one minute past them stays late.
    ASSERT_TRUE(QTest::qWaitFor([this] { return chip("due2h") == QStringLiteral("Në plan"); }));
    EXPECT_EQ(chip("due3h"), QStringLiteral("Në plan"));
    EXPECT_EQ(chip("due301"), QStringLiteral("Pa dalë"));
    EXPECT_TRUE(m_window->find<shared::MSwitch>("socialAuto")->isChecked());
}

TEST_F(AdminSocialTest, PublishingSendsForceOnlyForAFailedPostAndSaysWhatTheServiceStored)
{
    m_fake.rows =
        Json::array({postRow("late", kMonday.addDays(-1)), postRow("failed", kMonday.addSecs(-600),
                                                                   {{"status", "failed"},
                                                                    {"fb_state", "failed"},
                                                                    {"fb_error", "(#200) permissions"},
                                                                    {"ig_state", "done"}})});
    // The stored rows are left as they were, so the message for the published post has to come
    // from this answer and not from another read of the calendar.
    m_fake.reply = [this](const Json &body) {
        if (body["id"] == "late")
            return Json{{"ok", true}, {"posts", {{{"id", "late"}, {"status", "published"}}}}};
        return Json{
            {"ok", true},
            {"posts", {{{"id", "failed"}, {"status", "failed"}, {"fb_error", "(#200) permissions"}}}}};
    };
    open();
    openDetail("late");
    // Retry belongs to a failed post; one that is merely late offers publishing alone.
    EXPECT_EQ(anywhere(QStringLiteral("socialRetry")), nullptr);
    DialogSeam::answerNext(true);
    tapAnywhere(QStringLiteral("socialPublish"));
    ASSERT_TRUE(toasted());
    EXPECT_EQ(toast(), QStringLiteral("U postua."));
    ASSERT_EQ(m_backend->calls.size(), 1);
    EXPECT_EQ(m_backend->calls[0], (Json{{"action", "publish"}, {"id", "late"}, {"force", false}}));
    EXPECT_EQ(DialogSeam::asked(), QStringList{QStringLiteral("Ta postojmë tani?")});
    closeDialogs();
    // Takes the first message away before the second post is opened.
    shared::ToastOverlay::of(m_window->window())->hide();

    openDetail("failed");
    // Each network has its own line: the failed one with its reason, the finished one as
    // published, although the post as a whole counts as failed.
    EXPECT_EQ(label(QStringLiteral("socialResult_fb")), QStringLiteral("Dështoi: (#200) permissions"));
    EXPECT_EQ(label(QStringLiteral("socialResult_ig")), QStringLiteral("U postua"));
    DialogSeam::answerNext(true);
    tapAnywhere(QStringLiteral("socialRetry"));
    // Waits for the recorded call and not for a message, because the call is what is checked next.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_backend->calls.size() == 2; }));
    // Force goes with the retry of a failed post; the late one above was sent without it.
    EXPECT_EQ(m_backend->calls[1], (Json{{"action", "publish"}, {"id", "failed"}, {"force", true}}));
    EXPECT_EQ(DialogSeam::asked().last(), QStringLiteral("Ta provojmë prapë?"));
}

TEST_F(AdminSocialTest, TheRefreshTimerLooksAgainOnlyWhileAPostIsPublishing)
{
    m_fake.rows = Json::array({postRow("planned", kMonday.addDays(1)),
                               postRow("done", kMonday.addDays(-1), {{"status", "published"}})});
    open();
    auto *timer = m_window->find<QTimer>("socialTimer");
    ASSERT_NE(timer, nullptr);
    // The timer runs although nothing is being published, so it is the tick that decides whether
    // to read.
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 20000);
    const int reads = m_backend->postReads;
    // Shortened so that the wait below holds many ticks; at the normal 20 s none would fall into
    // it.
    timer->setInterval(5);
    QTest::qWait(100);
    // Neither a planned nor a published post is worth another read, so the count must not move.
    EXPECT_EQ(m_backend->postReads, reads);

    // A post being published: every tick reads again, until it is out.
    m_fake.rows = Json::array({postRow("going", kMonday.addSecs(-60), {{"status", "publishing"}})});
    // The first section and its timer are gone before the second one opens.
    m_window.reset();
    open();
    m_window->find<QTimer>("socialTimer")->setInterval(5);
    // The count starts at zero with the new backend, and the first load does not bring it to four;
    // the rest has to come from ticks.
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_backend->postReads >= 4; }, 2000));
    EXPECT_EQ(chip("going"), QStringLiteral("Po del"));
    // Changed in the live backend, so a later tick picks it up like a change made by the service.
    m_backend->rows[0]["status"] = "published";
    ASSERT_TRUE(QTest::qWaitFor([this] { return chip("going") == QStringLiteral("U postua"); }));
    // Taken once the chip shows the end state; from here the ticks must stop reading.
    const int settled = m_backend->postReads;
    QTest::qWait(100);
    EXPECT_EQ(m_backend->postReads, settled);
}

TEST_F(AdminSocialTest, TheEditDialogSavesTheTimeAsTypedAndRefusesWhatItCannotPublish)
{
    m_fake.rows = Json::array(
        {postRow("p1", QDateTime(QDate(2026, 12, 16), QTime(9, 0)), {{"caption_ig", "Dritare"}})});
    open();
    openDetail("p1");
    tapAnywhere(QStringLiteral("socialEdit"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return anywhere(QStringLiteral("socialEditor")) != nullptr; }));
    auto *time = anywhere<QLineEdit>(QStringLiteral("socialTime"));
    // Stored in UTC and shown in local time, with two digits for the hour.
    EXPECT_EQ(time->text(), QStringLiteral("09:00"));
    EXPECT_EQ(anywhere<shared::MButton>(QStringLiteral("socialDate"))->text(),
              QStringLiteral("E mërkurë, 16 dhjetor"));

    auto *instagram = anywhere<QPlainTextEdit>(QStringLiteral("socialCaptionIg"));
    // One letter over the limit of 2200.
    instagram->setPlainText(QString(2201, QLatin1Char('x')));
    tapAnywhere(QStringLiteral("socialEditSave"));
    EXPECT_EQ(label(QStringLiteral("socialEditMessage")),
              QStringLiteral("Instagram pranon deri në 2200 shkronja."));
    instagram->setPlainText(QStringLiteral("Dritare të reja "));
    // Both channels start switched on, so these two taps leave none.
    QTest::mouseClick(anywhere<QAbstractButton>(QStringLiteral("socialToFb")), Qt::LeftButton);
    QTest::mouseClick(anywhere<QAbstractButton>(QStringLiteral("socialToIg")), Qt::LeftButton);
    tapAnywhere(QStringLiteral("socialEditSave"));
    EXPECT_EQ(label(QStringLiteral("socialEditMessage")), QStringLiteral("Zgjidhni të paktën një kanal."));
    // Two refused attempts must not have written anything.
    EXPECT_TRUE(m_backend->updates.isEmpty());

    // Switches Instagram back on and leaves Facebook off, which the saved values below must
    // reflect.
    QTest::mouseClick(anywhere<QAbstractButton>(QStringLiteral("socialToIg")), Qt::LeftButton);
    time->setText(QStringLiteral("7.30"));
    tapAnywhere(QStringLiteral("socialEditSave"));
    ASSERT_TRUE(toasted());
    EXPECT_EQ(toast(), QStringLiteral("U ruajt."));
    ASSERT_EQ(m_backend->updates.size(), 1);
    const Json &saved = m_backend->updates[0].second;
    EXPECT_EQ(m_backend->updates[0].first, QStringLiteral("p1"));
    // "7.30" is read as half past seven on the day that was already set; the date was not touched.
    EXPECT_EQ(saved["due_at"], utcText(QDateTime(QDate(2026, 12, 16), QTime(7, 30))));
    // The blank typed at the end is gone.
    EXPECT_EQ(saved["caption_ig"], "Dritare të reja");
    EXPECT_EQ(saved["to_fb"], false);
    EXPECT_EQ(saved["to_ig"], true);
    // The detail shows the post as stored now.
    ASSERT_TRUE(QTest::qWaitFor([this] {
        return label(QStringLiteral("socialDetailWhen"))
            .startsWith(QStringLiteral("E mërkurë, 16 dhjetor · 07:30"));
    }));
}

TEST_F(AdminSocialTest, TheConnectionPanelTellsWhatTheLastCheckFound)
{
    m_fake.rows = Json::array({postRow("p1", kMonday.addDays(1))});
    // The check is refused, yet the account row is replaced below. The panel must therefore take
    // its facts from the stored row and not from the answer.
    m_fake.reply = [](const Json &) { return Json{{"ok", false}, {"error", "token_expired"}}; };
    open();
    // The account row is still empty, without checked_at, and that is what counts as never
    // checked.
    EXPECT_TRUE(m_window->shows("socialNeverChecked"));
    EXPECT_FALSE(m_window->shows("socialLiveHint"));
    m_backend->accountRow = Json{{"id", true},
                                 {"checked_at", utcText(kMonday)},
                                 {"page_name", "Mirovel"},
                                 {"ig_username", "mirovel.app"},
                                 {"token_expires_at", utcText(QDateTime(QDate(2027, 2, 3), QTime(12, 0)))}};
    tapAnywhere(QStringLiteral("socialCheck"));
    ASSERT_TRUE(toasted());
    // A code without words of its own is shown as it came.
    EXPECT_EQ(toast(), QStringLiteral("Nuk u kontrollua: token_expired"));
    // value(0) gives an empty Json when no call was made, so the comparison fails instead of
    // reading past the end.
    EXPECT_EQ(m_backend->calls.value(0), (Json{{"action", "status"}}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_window->shows("socialLiveHint"); }));
    EXPECT_EQ(label(QStringLiteral("socialFact_0")), QStringLiteral("Mirovel"));
    EXPECT_EQ(label(QStringLiteral("socialFact_1")), QStringLiteral("@mirovel.app"));
    EXPECT_EQ(label(QStringLiteral("socialFact_2")), QStringLiteral("deri më 03.02.2027"));
}

TEST_F(AdminSocialTest, TheLastChecksErrorShowsInWordsWhenTheServiceGaveACode)
{
    struct Case
    {
        const char *stored;
        QString shown;
    };
    // Known codes and the service's own English sentences turn into Albanian, with the status
    // number carried over: 503 stays in the text. The network's own words, such as the one about
    // the token, are shown unchanged.
    const std::vector<Case> cases{
        {"not_configured", QStringLiteral("Lidhja nuk punon: Ky shërbim nuk është konfiguruar në server.")},
        {"Invalid OAuth access token.", QStringLiteral("Lidhja nuk punon: Invalid OAuth access token.")},
        {"The graph API did not answer in time",
         QStringLiteral("Lidhja nuk punon: Meta nuk u përgjigj me kohë.")},
        {"The graph API could not be reached",
         QStringLiteral("Lidhja nuk punon: Serveri nuk arriti te Meta.")},
        {"The graph API answered with status 503",
         QStringLiteral("Lidhja nuk punon: Meta u përgjigj me gabim (503).")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        m_fake.rows = Json::array({postRow("p1", kMonday.addDays(1))});
        m_fake.accountRow = Json{{"id", true}, {"checked_at", utcText(kMonday)}, {"error", c.stored}};
        open();
        EXPECT_FALSE(m_window->shows("socialNeverChecked"));
        EXPECT_EQ(label(QStringLiteral("socialAccountError")), c.shown);
    }
}

TEST_F(AdminSocialTest, TheTokenHasNoExpiryOnlyWhenACheckReadIt)
{
    struct Case
    {
        const char *name;
        Json account;
        QString token;
    };
    const Json checked{{"id", true}, {"checked_at", utcText(kMonday)}};
    // Lays the case's values over a row that has been checked, so each case lists just what its
    // check stored. The shared row is copied first and stays as it is.
    auto with = [&checked](Json values) {
        Json row = checked;
        row.update(values);
        return row;
    };
    // A missing token_expires_at alone does not mean "no expiry". The case that does say so has
    // the page's name and no error, so its check got through; the two with an error and no name
    // show a dash.
    const std::vector<Case> cases{
        {"a check that read a token without expiry",
         with({{"page_name", "Mirovel"}, {"ig_username", "mirovel.app"}}), QStringLiteral("pa afat")},
        {"a check that read a token with its expiry",
         with({{"page_name", "Mirovel"},
               {"token_expires_at", utcText(QDateTime(QDate(2027, 2, 3), QTime(12, 0)))}}),
         QStringLiteral("deri më 03.02.2027")},
        {"no setting to check with", with({{"error", "not_configured"}}), QStringLiteral("–")},
        {"no check got through yet", with({{"error", "The graph API did not answer in time"}}),
         QStringLiteral("–")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_fake.rows = Json::array({postRow("p1", kMonday.addDays(1))});
        m_fake.accountRow = c.account;
        open();
        EXPECT_EQ(label(QStringLiteral("socialFact_2")), c.token);
    }
}

TEST_F(AdminSocialTest, ACheckWhoseAnswerDidNotComeStillShowsWhatTheServiceStored)
{
    m_fake.rows = Json::array({postRow("p1", kMonday.addDays(1))});
    // An older check with another error, so the panel has something to change from.
    m_fake.accountRow =
        Json{{"id", true}, {"checked_at", utcText(kMonday.addDays(-1))}, {"error", "not_configured"}};
    // Throwing here plays a call whose answer got lost, which is different from an answer that
    // says no.
    m_fake.reply = [](const Json &) -> Json { throw client::TimeoutError(std::chrono::milliseconds(75000)); };
    open();
    EXPECT_EQ(label(QStringLiteral("socialAccountError")),
              QStringLiteral("Lidhja nuk punon: Ky shërbim nuk është konfiguruar në server."));
    // The service wrote its check meanwhile; its answer was lost on the way.
    m_backend->accountRow["error"] = "The graph API did not answer in time";
    // The message tells of the lost answer, while the panel reads the account again and shows what
    // the service stored meanwhile.
    tapAnywhere(QStringLiteral("socialCheck"));
    ASSERT_TRUE(toasted());
    EXPECT_EQ(toast(), QStringLiteral("Nuk u kontrollua: Kjo kërkon internet. Provoni kur të keni lidhje."));
    EXPECT_TRUE(QTest::qWaitFor([this] {
        return label(QStringLiteral("socialAccountError")) ==
               QStringLiteral("Lidhja nuk punon: Meta nuk u përgjigj me kohë.");
    })) << label(QStringLiteral("socialAccountError")).toStdString();
    // The button must come free after an exception too, or the operator could not try again.
    EXPECT_TRUE(m_window->find<QAbstractButton>("socialCheck")->isEnabled());
}

TEST_F(AdminSocialTest, APostThatFailedSaysWhatDidNotHappenBeforeEachNetworksReason)
{
    struct Case
    {
        const char *name;
        Json stored;
        QString said;
    };
    // A network without an error is left out of the message, and with no reason at all the
    // sentence ends without a colon. Known codes such as "interrupted" get words; Meta's own text
    // stays as it is.
    const std::vector<Case> cases{
        {"both networks with reasons",
         Json{{"fb_error", "(#200) permissions"}, {"ig_error", "The post has no media to publish"}},
         QStringLiteral(
             "Nuk u postua: Facebook: (#200) permissions · Instagram: Postimi nuk ka foto ose video.")},
        {"one network", Json{{"fb_error", nullptr}, {"ig_error", "interrupted"}},
         QStringLiteral("Nuk u postua: Instagram: U ndërpre: shërbimi u ndal gjatë postimit.")},
        {"no reason", Json{{"fb_error", nullptr}, {"ig_error", nullptr}}, QStringLiteral("Nuk u postua")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_fake.rows = Json::array({postRow("late", kMonday.addDays(-1))});
        // Writes the failed row to the backend and returns the same row, so the answer and a later
        // read agree. It is set before open(), but m_backend is looked up through the fixture when
        // the call comes, and so it is the backend of the current window.
        m_fake.reply = [this, &c](const Json &) {
            Json row = postRow("late", kMonday.addDays(-1),
                               {{"status", "failed"}, {"fb_state", "failed"}, {"ig_state", "failed"}});
            row.update(c.stored);
            m_backend->rows = Json::array({row});
            return Json{{"ok", true}, {"posts", Json::array({row})}};
        };
        open();
        openDetail("late");
        DialogSeam::answerNext(true);
        tapAnywhere(QStringLiteral("socialPublish"));
        // Looks for the message over the detail, because the detail stays open after publishing
        // and would cover one shown on the window.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !toastOverDialog().isEmpty(); }, 5000));
        EXPECT_EQ(toastOverDialog(), c.said);
        // The detail shows the post as stored: failed, to be tried again.
        EXPECT_TRUE(QTest::qWaitFor([this] { return anywhere(QStringLiteral("socialRetry")) != nullptr; }));
        // Otherwise the next case would find this detail by name and tap its button.
        closeDialogs();
    }
}

TEST_F(AdminSocialTest, ARefusalWithoutItsOwnWordsStillSaysWhatFailed)
{
    m_fake.rows = Json::array({postRow("late", kMonday.addDays(-1))});
    // No error key at all, so the message must end after the general sentence instead of adding an
    // empty reason.
    m_fake.reply = [](const Json &) { return Json{{"ok", false}}; };
    open();
    openDetail("late");
    DialogSeam::answerNext(true);
    tapAnywhere(QStringLiteral("socialPublish"));
    ASSERT_TRUE(toasted());
    EXPECT_EQ(toast(), QStringLiteral("Nuk u postua"));
}

TEST_F(AdminSocialTest, PostNowOnAServiceWithoutTheNetworksSetUpSaysSoInWordsOverTheOpenDetail)
{
    m_fake.rows = Json::array({postRow("late", kMonday.addDays(-1))});
    m_fake.reply = [](const Json &) { return Json{{"ok", false}, {"error", "not_configured"}}; };
    open();
    openDetail("late");
    DialogSeam::answerNext(true);
    tapAnywhere(QStringLiteral("socialPublish"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !toastOverDialog().isEmpty(); }, 5000))
        << "the message shows where the user looks: over the detail that stays open";
    EXPECT_EQ(toastOverDialog(), QStringLiteral("Nuk u postua: Ky shërbim nuk është konfiguruar në server."));

    // With the detail closed, the same code is tried through the check, which begins its message
    // with other words.
    closeDialogs();
    tapAnywhere(QStringLiteral("socialCheck"));
    // Waits for the exact text, since the message from publishing may still be there and any text
    // would end a looser wait.
    ASSERT_TRUE(QTest::qWaitFor([this] {
        return toast() == QStringLiteral("Nuk u kontrollua: Ky shërbim nuk është konfiguruar në server.");
    })) << toast().toStdString();
}

TEST_F(AdminSocialTest, ACheckRefusedWithoutItsOwnWordsStillSaysWhatFailed)
{
    m_fake.rows = Json::array({postRow("p1", kMonday.addDays(1))});
    // An error key that is null must be treated like a missing one, not be turned into text.
    m_fake.reply = [](const Json &) { return Json{{"ok", false}, {"error", nullptr}}; };
    open();
    tapAnywhere(QStringLiteral("socialCheck"));
    ASSERT_TRUE(toasted());
    EXPECT_EQ(toast(), QStringLiteral("Nuk u kontrollua"));
}

TEST_F(AdminSocialTest, AFailedFirstLoadShowsItsError)
{
    // Makes the very first read fail, so the section has no calendar to show and the error takes
    // its place.
    m_fake.failure = QStringLiteral("not_operator");
    open();
    // The code is told in words, after a start that says what could not be loaded.
    EXPECT_EQ(label(QStringLiteral("socialError")),
              QStringLiteral("Kalendari nuk u ngarkua: Roli juaj nuk e lejon këtë."));
}

} // namespace
} // namespace mirovel::features::back_office
