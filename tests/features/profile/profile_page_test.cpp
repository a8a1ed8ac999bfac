/*
 * Drives the profile page and the deletion of an account against the service that CompanyFixture
 * runs. A name lives in two places there, the account's metadata and the profiles row that the
 * team sees, and the session holds a further copy on the device; most of the name tests are about
 * these agreeing after a save. Failures are produced by telling m_net to refuse or delay the next
 * request on a path, which has to happen right before the step under test. Dialogs are answered in
 * advance through DialogSeam, and results are awaited because the service answers asynchronously.
 */
#include "../support/company_fixture.h"
#include "app/pin_lock.h"
#include "app/session.h"
#include "features/profile/account_deletion.h"
#include "features/profile/profile_page.h"
#include "features/profile/profile_texts.h"
#include "features/shell/pin_settings_dialog.h"
#include "shared/dialog_seam.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/m_switch.h"

#include <QLineEdit>
#include <QSignalSpy>

namespace mirovel::features::profile {
namespace {

using mirovel::test::CompanyFixture;

class ProfilePageTest : public CompanyFixture
{
protected:
    // The session is built on the client that the base class prepares, and tests read user() from
    // it, so set-up ends only when it has reached the ready stage.
    void SetUp() override
    {
        CompanyFixture::SetUp();
        m_pinLock = std::make_unique<app::PinLock>(*m_store);
        m_session = std::make_unique<app::AppSession>(*m_client, m_offline, m_push);
        ASSERT_TRUE(waitUntil([this] { return m_session->stage() == app::AuthStage::ready; }));
    }

    void TearDown() override
    {
        // The seam is static: an answer that a test queued and did not use would otherwise meet
        // the next test's dialog.
        shared::DialogSeam::reset();
        CompanyFixture::TearDown();
        m_session.reset();
    }

    // Returns without waiting for the account to be read, for tests that act before the service
    // answers; open() is the variant that waits.
    ProfilePage *show() { return showPage(new ProfilePage(*m_session, *m_pinLock, false)); }
    /** The page, once it has read the account as the service holds it. */
    ProfilePage *open()
    {
        ProfilePage *page = show();
        EXPECT_TRUE(waitUntil([page] { return page->accountRead(); }));
        return page;
    }
    QLineEdit *name() { return find<QLineEdit>(QStringLiteral("nameInput")); }

    /** The account's own record of the name, as the service keeps it. */
    Json accountMetadata()
    {
        // Copied to a local so that the lambda carries its own id and does not reach into the
        // fixture.
        const QString id = m_userId;
        // The account must exist, as the result is dereferenced unchecked. An account without
        // metadata gives an empty object, so value("full_name", "") still works on it.
        return onStore([id](backend::Store &store) {
            return backend::selectRow(store, QStringLiteral("auth_users"), QStringLiteral("id = ?"), {id})
                ->value("user_metadata", Json::object());
        });
    }

    // The row the team reads, returned as a copy: call again after a save to see the new state. It
    // must exist, as in accountMetadata.
    Json profileRow()
    {
        const QString id = m_userId;
        return onStore([id](backend::Store &store) {
            return *backend::selectRow(store, QStringLiteral("profiles"), QStringLiteral("id = ?"), {id});
        });
    }

    std::unique_ptr<app::PinLock> m_pinLock;
    std::unique_ptr<app::AppSession> m_session;
};

TEST_F(ProfilePageTest, InitialsComeFromTheNameElseTheEmail)
{
    struct Case
    {
        QString typed;
        QString initials;
    };
    // The first letters of the first two words count: outer and doubled spaces make no empty word,
    // and a third word is ignored. A name of nothing but spaces is treated like an empty one and
    // falls back to the e-mail.
    const std::vector<Case> cases = {
        {QStringLiteral(" Ana  Maria Lopez "), QStringLiteral("AM")},
        {QStringLiteral("ana"), QStringLiteral("A")},
        {QStringLiteral("   "), QStringLiteral("O")}, // owner@example.com: one piece, one letter
        {QString(), QStringLiteral("O")},
    };
    ProfilePage *page = open();
    EXPECT_EQ(name()->text(), "Test"); // from the account's metadata
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Nothing is saved here: the initials follow the text in the input as it stands.
        name()->setText(c.typed);
        EXPECT_EQ(page->initials(), c.initials);
    }
    EXPECT_EQ(find<shared::MLabel>(QStringLiteral("profileEmail"))->text(), "owner@example.com");
    EXPECT_EQ(find<shared::MLabel>(QStringLiteral("profileCompany"))->text(), "Dritare Sh.p.k. · Owner");
}

TEST_F(ProfilePageTest, RoleTextsAndNoneForARoleOutsideTheSeven)
{
    const l10n::S en(l10n::Lang::en);
    const l10n::S sq(l10n::Lang::sq);
    using namespace engine::roles;
    EXPECT_EQ(texts::role(en, Accountant), "Accountant");
    EXPECT_EQ(texts::role(sq, Accountant), "Kontabilist");
    EXPECT_EQ(texts::role(en, Admin), "Admin");
    EXPECT_EQ(texts::role(en, None), "") << "a stored role outside the seven holds no role";
}

TEST_F(ProfilePageTest, SavingWritesTheAccountAndTheTeamVisibleNameThenSaved)
{
    open();
    // The outer spaces are gone from both stored copies, so the name is trimmed before it is sent
    // and not merely for display.
    name()->setText(QStringLiteral("  Ana Maria  "));
    find<shared::MButton>(QStringLiteral("nameSave"))->click();
    ASSERT_TRUE(waitUntil([this] { return toast() == "Saved"; })) << toast().toStdString();
    EXPECT_EQ(profileRow().value("full_name", ""), "Ana Maria");
    EXPECT_EQ(m_session->user()["user_metadata"].value("full_name", ""), "Ana Maria");

    // A name longer than the profile row holds stops at its bound and is saved.
    name()->clear();
    // Of 10 000 letters the input keeps 254, so what is sent already fits the row.
    name()->insert(QString(10'000, QLatin1Char('a')));
    EXPECT_EQ(name()->text().size(), 254);
    find<shared::MButton>(QStringLiteral("nameSave"))->click();
    // Waits for the row and not for the toast, which may still read "Saved" from the save above.
    EXPECT_TRUE(waitUntil([this] { return profileRow().value("full_name", "") == std::string(254, 'a'); }))
        << toast().toStdString();
}

TEST_F(ProfilePageTest, ANameSurvivesSaveLeaveReopenAndASaveWithoutTypingWholeOnTheAccountAndTheTeamsRow)
{
    // 10 + 244 characters make exactly the 254 that the input takes.
    const QString longName = QStringLiteral("Ana Maria ") + QString(244, QLatin1Char('k'));
    ASSERT_EQ(longName.size(), 254);
    const struct
    {
        const char *name;
        QString typed;
        bool full; // the input holds all it takes
    } cases[] = {{"254 characters", longName, true}, {"short", QStringLiteral("Besa Gashi"), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Compares both stored copies, read straight from the store, so a name cut short in either
        // of them fails the test even when the page shows it whole.
        const auto expectKept = [this, &c] {
            EXPECT_EQ(QString::fromStdString(profileRow().value("full_name", "")), c.typed);
            EXPECT_EQ(QString::fromStdString(accountMetadata().value("full_name", "")), c.typed);
        };
        open();
        // Cleared first because insert adds to the text that the page has already filled in.
        name()->clear();
        name()->insert(c.typed);
        find<shared::MButton>(QStringLiteral("nameSave"))->click();
        ASSERT_TRUE(waitUntil([this] { return toast() == "Saved"; })) << toast().toStdString();
        expectKept();

        // Left and opened again: the whole name, and a full input says so.
        open();
        ASSERT_TRUE(waitUntil([this, &c] { return name()->text() == c.typed; })) << name()->text().size();
        auto *limit = find<shared::MLabel>(QStringLiteral("nameInputLimit"));
        ASSERT_TRUE(limit);
        // The note on the limit shows for the name of 254 characters and stays hidden for the
        // short one.
        EXPECT_EQ(limit->isVisible(), c.full);
        if (c.full) {
            EXPECT_EQ(limit->text(), "At most 254 characters");
        }
        // Saved without typing: what the page loaded is written back, so a name shortened while
        // loading would now overwrite the whole one.
        find<shared::MButton>(QStringLiteral("nameSave"))->click();
        ASSERT_TRUE(waitUntil([this] { return toast() == "Saved"; })) << toast().toStdString();
        expectKept();
    }
}

TEST_F(ProfilePageTest, TheNameShownIsTheAccountsAsTheServiceHoldsItNotThisDevicesOlderCopy)
{
    // The service holds the whole name while this device's copy of the account is older (a name the
    // service once cut, mended since): a save without typing writes back the whole one.
    const QString whole = QStringLiteral("Ana Maria ") + QString(200, QLatin1Char('k'));
    const QString id = m_userId;
    // Written directly into the store, past the client, so the session hears nothing of it and
    // goes on holding "Test".
    onStore([id, whole](backend::Store &store) {
        backend::updateRows(store, QStringLiteral("auth_users"),
                            Json{{"user_metadata", {{"full_name", whole.toStdString()}, {"locale", "en"}}}},
                            QStringLiteral("id = ?"), {id});
        backend::updateRows(store, QStringLiteral("profiles"), Json{{"full_name", whole.toStdString()}},
                            QStringLiteral("id = ?"), {id});
        return Json();
    });
    // The starting point the test needs: if the device's copy already had the new name, the page
    // could show it without asking the service.
    ASSERT_EQ(m_session->user()["user_metadata"].value("full_name", ""), "Test");
    open();
    ASSERT_TRUE(waitUntil([this, &whole] { return name()->text() == whole; }))
        << name()->text().toStdString();
    find<shared::MButton>(QStringLiteral("nameSave"))->click();
    ASSERT_TRUE(waitUntil([this] { return toast() == "Saved"; })) << toast().toStdString();
    EXPECT_EQ(QString::fromStdString(profileRow().value("full_name", "")), whole);
    EXPECT_EQ(QString::fromStdString(accountMetadata().value("full_name", "")), whole);

    // What the user types before the service answers is what stays.
    m_net.delayNext(std::chrono::milliseconds(300), 1, QStringLiteral("/auth/v1/user"));
    show();
    type(name(), QStringLiteral("Besa"));
    QTest::qWait(500);
    EXPECT_EQ(name()->text(), "Besa");
}

TEST_F(ProfilePageTest, ANameTheTeamCannotSeeIsNoSave)
{
    struct Case
    {
        const char *name;
        QString path;
    };
    // A save makes two writes, and each case refuses one of them. Either way the user sees the
    // error and keeps the typed name in the input, ready for another try.
    for (const Case &c : std::vector<Case>{{"account refused", QStringLiteral("/auth/v1/user")},
                                           {"profiles row refused", QStringLiteral("/rest/v1/profiles")}}) {
        SCOPED_TRACE(c.name);
        open();
        // Set after open(), because opening reads the account from the service too and would use
        // up the single refusal.
        m_net.refuse(500, QStringLiteral("unavailable"), 1, c.path);
        name()->setText(QStringLiteral("Besa"));
        find<shared::MButton>(QStringLiteral("nameSave"))->click();
        ASSERT_TRUE(waitUntil([this] { return !toast().isEmpty(); }));
        EXPECT_EQ(toast(), "Something went wrong. Please try again.");
        EXPECT_EQ(name()->text(), "Besa");
        m_net.reset();
    }
}

TEST_F(ProfilePageTest, SettingAPinChangesTheLineAtOnce)
{
    open();
    EXPECT_EQ(find<shared::MLabel>(QStringLiteral("pinState"))->text(), "Off: sign-in asks for e-mail");
    EXPECT_EQ(find<shared::MButton>(QStringLiteral("pinButton"))->text(), "Set a code");
    // Queued before the click, since the click is what opens the dialog that takes the answer.
    shared::DialogSeam::answerNext(shell::PinChoice{shell::PinChoice::Kind::set, QStringLiteral("1234")});
    find<shared::MButton>(QStringLiteral("pinButton"))->click();
    // Storing the code is asynchronous, so the line changes a little after the click; the button's
    // text is checked once it has.
    ASSERT_TRUE(waitUntil(
        [this] { return find<shared::MLabel>(QStringLiteral("pinState"))->text() == "On for this device"; }));
    EXPECT_EQ(find<shared::MButton>(QStringLiteral("pinButton"))->text(), "Change");
}

TEST_F(ProfilePageTest, ThemeSignOutAndDeleteGoToTheRoot)
{
    ProfilePage *page = open();
    // The page just asks for these three things by signal. No one is connected here, so the
    // session stays signed in and the account stays in place while the test goes on.
    QSignalSpy dark(page, &ProfilePage::darkRequested);
    QSignalSpy signOut(page, &ProfilePage::signOutRequested);
    QSignalSpy remove(page, &ProfilePage::deleteRequested);
    find<shared::MSwitch>(QStringLiteral("darkSwitch"))->click();
    ASSERT_EQ(dark.size(), 1);
    EXPECT_TRUE(dark.at(0).at(0).toBool());
    // Setting a code and then passing the check leaves the lock open for this user. That makes the
    // change visible: needsUnlock goes from false to true on the click on sign-out alone.
    mirovel::test::waitFor(m_pinLock->set(m_userId, QStringLiteral("1234")));
    ASSERT_TRUE(mirovel::test::waitFor(m_pinLock->check(m_userId, QStringLiteral("1234"))));
    EXPECT_FALSE(m_pinLock->needsUnlock(m_userId));
    find<shared::MButton>(QStringLiteral("signOutButton"))->click();
    EXPECT_EQ(signOut.size(), 1);
    EXPECT_TRUE(m_pinLock->needsUnlock(m_userId)); // reset before the sign-out
    find<shared::MButton>(QStringLiteral("deleteAccountButton"))->click();
    EXPECT_EQ(remove.size(), 1);
}

TEST_F(ProfilePageTest, DeletingTheAccount)
{
    // One run of the deletion: what is set up, the toast expected and whether the session ends
    // signed out. An empty toast means that the user is told nothing.
    struct Case
    {
        const char *name;
        bool confirmed;
        bool logoutRefused;
        bool owner; // another member makes the owner indispensable
        QString toast;
        bool gone;
        bool unknownCompanies = false; // the service cannot say which companies go with the account
    };
    // Once the service deleted the account, a failed sign-out still tells the user it is gone.
    const std::vector<Case> cases = {
        {"not confirmed", false, false, false, QString(), false},
        {"only owner of a team", true, false, true,
         QStringLiteral("You are the only owner of a company with a team. Make someone else an owner first "
                        "on the Team page."),
         false},
        // Nothing is asked without saying what goes.
        {"what goes unknown", true, false, false, QStringLiteral("Something went wrong. Please try again."),
         false, true},
        {"deleted, sign-out refused", true, true, false, QStringLiteral("Your account is deleted."), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProfilePage *page = open();
        if (c.owner) {
            // A second client signs up its own account on the same service and is then invited as
            // sales, which turns the company into one with a team and leaves this user as its only
            // owner.
            client::Client other(m_net, nullptr);
            mirovel::test::waitFor(
                other.signUp(QStringLiteral("team@example.com"), QString::fromLatin1(kPassword)));
            mirovel::test::waitFor(
                m_client->rpc(QStringLiteral("invite_member"), Json{{"p_company", m_company.id.toStdString()},
                                                                    {"p_email", "team@example.com"},
                                                                    {"p_role", "sales"}}));
        } else {
            // Removes the member that an earlier case invited, so that the owner is alone again
            // and the team rule does not stop the deletion.
            onStore([](backend::Store &store) {
                store.exec(QStringLiteral("DELETE FROM memberships WHERE role <> 'owner'"));
                return Json();
            });
        }
        if (c.logoutRefused)
            m_net.refuse(500, QStringLiteral("unavailable"), 1, QStringLiteral("/auth/v1/logout"));
        // Refuses the question of which companies would go with the account, which the deletion
        // asks before it shows its dialog.
        if (c.unknownCompanies)
            m_net.refuse(500, QStringLiteral("unavailable"), 1, QStringLiteral("account_deletion_companies"));
        // No dialog comes up when the companies are unknown, so an answer queued for that case
        // would stay behind and be taken by a later one.
        if (!c.unknownCompanies)
            shared::DialogSeam::answerNext(c.confirmed);
        bool finished = false;
        // The lambda captures nothing and takes all it needs as parameters. It is a coroutine that
        // goes on after this statement, when the closure and any captures would be gone, while
        // parameters are kept in its frame. The references among them stay valid because the test
        // waits for finished before leaving the scope.
        [](QWidget *context, data::Repo &repo, app::AppSession &session, bool &done) -> QCoro::Task<> {
            co_await deleteAccount(context, repo, session);
            done = true;
        }(page, *m_repo, *m_session, finished);
        ASSERT_TRUE(waitUntil([&finished] { return finished; }));
        EXPECT_EQ(toast(), c.toast);
        // In the last case the logout request is refused and the session must still end signed
        // out, as the account behind it no longer exists.
        EXPECT_EQ(m_session->stage() == app::AuthStage::signedOut, c.gone);
        // Drops a refusal that the case did not use, so that the next case starts with a service
        // that answers.
        m_net.reset();
    }
}

} // namespace
} // namespace mirovel::features::profile
