/*
 * Tests the team page against an in-process service with an in-memory store, so a press on a
 * button runs through page, repo and client to stored rows and back to a toast. The usual course
 * is to insert members, open the page, queue a dialog answer, click, wait for the toast or the
 * reloaded list, then compare requests sent and rows stored. Dialog answers must be queued before
 * the click that uses them, and the request log is cleared just before the step being counted. The
 * last test leaves the page out and checks that the service itself refuses a sales member.
 */
#include "../support/company_fixture.h"
#include "features/team/team_page.h"
#include "l10n/role_names.h"
#include "l10n/strings.h"
#include "shared/dialog_seam.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/m_switch.h"
#include "shared/m_table.h"
#include "shared/overline.h"
#include "shared/page.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QPointer>

namespace mirovel::features::team {
namespace {

using mirovel::test::CompanyFixture;

// Adds to the company fixture a page opened under a chosen role, further members with accounts of
// their own, and two views of the result: rows read straight from the store and rows read through
// the owner's repo.
class TeamPageTest : public CompanyFixture
{
protected:
    // The dialog seam is static, so what a test queued there is reset before the next test. The
    // extra clients are built on the fixture's m_net and are dropped before the base class winds
    // down.
    void TearDown() override
    {
        shared::DialogSeam::reset();
        m_others.clear();
        CompanyFixture::TearDown();
    }

    // Shows a new team page as `role` would see it and waits for its list. Only the company handed
    // to the page carries the role; m_repo still belongs to the signed-in owner, so the service
    // goes on answering as to an owner. Each call deletes the window before it, which makes
    // earlier page, card and button pointers invalid.
    TeamPage *open(const QString &role = QStringLiteral("owner"))
    {
        app::Company company = m_company;
        company.role = engine::roles::fromName(role.toStdString());
        auto *page = showPage(new TeamPage(*m_repo, company));
        // An EXPECT, because ASSERT_TRUE returns without a value and cannot be used in a function
        // that returns the page.
        EXPECT_TRUE(loaded(page));
        return page;
    }

    // Returns at once if the loader is already in the loaded state, so after a change it does not
    // prove that the list was read again; tests wait for the new text on a card for that.
    bool loaded(TeamPage *page)
    {
        return waitUntil([page] { return page->loader()->state() == shared::LoaderView::State::loaded; });
    }

    /** A confirmed account that is a member with `role`; its id. */
    QString member(const QString &email, const char *role, bool active = true)
    {
        // Signing up on a client of its own leaves m_client signed in as the owner. Each member
        // gets the same full name, so tests tell them apart by user id.
        auto other = std::make_unique<client::Client>(m_net, nullptr);
        const QString id = mirovel::test::waitFor(other->signUp(email, QString::fromLatin1(kPassword),
                                                                Json{{"full_name", "Besa Berisha"}}))
                               .session->userId();
        m_others.push_back(std::move(other));
        // The membership goes straight into the store, with no invitation and no request from the
        // page. It has to be there before open() for the page's first load to show it.
        insertRow(QStringLiteral("memberships"),
                  Json{{"user_id", id.toStdString()}, {"role", role}, {"is_active", active}});
        return id;
    }

    // Null when the shown page has no card for the user. A page must have been opened first, since
    // the search starts at the window.
    QWidget *card(const QString &userId) { return find<QWidget>(QStringLiteral("member_") + userId); }
    // Searches inside one member's card, because the cards repeat the same object names. Null
    // means either no card or no such child, so a test that expects a missing child must first
    // check that the card exists.
    template <typename T> T *inCard(const QString &userId, const char *name)
    {
        QWidget *c = card(userId);
        return c ? c->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }

    // Counts requests of any method whose path contains `path`, since the log was last cleared.
    // For a table name that includes reads as well as changes.
    int rpcCalls(const QString &path)
    {
        int count = 0;
        for (const backend::Request &request : m_net.requests())
            count += request.path.contains(path) ? 1 : 0;
        return count;
    }

    // Runs `sql` on the service's thread and returns the first column of each row as a string. It
    // goes past the client and the page, so it shows what is really stored, whatever the screen
    // says.
    Json serviceRows(const QString &sql)
    {
        return onStore([sql](backend::Store &store) {
            Json rows = Json::array();
            backend::StoreQuery query = store.exec(sql);
            while (query.next())
                rows.push_back(query.value(0).toString().toStdString());
            return rows;
        });
    }

    /** The member's row as the service gives it to the owner. */
    Json memberRow(const QString &userId)
    {
        // An empty object stands for no row. Callers therefore pass value() a default that fails
        // their check, such as true when they wait for is_active to become false.
        data::Repo::RowsQuery query;
        query.eq["user_id"] = userId.toStdString();
        const Json rows = mirovel::test::waitFor(m_repo->rows(QStringLiteral("memberships"), query));
        return rows.empty() ? Json::object() : rows[0];
    }

    // Keeps the members' clients alive until TearDown.
    std::vector<std::unique_ptr<client::Client>> m_others;
};

TEST_F(TeamPageTest, InvitationsAreSentTrimmedAndLowerCasedAndAnsweredByTheirOutcome)
{
    struct Case
    {
        // Labels the case in failure messages.
        const char *name;
        QString typed;
        QString toast;
        // Whether the input should reach the service at all; a refused address must cost no
        // invite_member request.
        bool sent;
    };
    // A confirmed account joins at once; anyone else is invited by mail.
    mirovel::test::waitFor(
        client::Client(m_net, nullptr).signUp(QStringLiteral("joe@x.com"), QString::fromLatin1(kPassword)));
    const std::vector<Case> cases = {
        {"invalid", QStringLiteral("bob@x"), l10n::S(l10n::Lang::en).emailInvalid(), false},
        {"not ASCII", QString::fromUtf8("bob@shqipëri.al"), l10n::S(l10n::Lang::en).emailInvalid(), false},
        {"emailed", QStringLiteral("  Bob@X.com "),
         QStringLiteral(
             "Invitation sent to bob@x.com. When they sign up from the link they join right away."),
         true},
        {"joined", QStringLiteral("Joe@x.com"), QStringLiteral("Added to the team and e-mailed."), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so the wait below looks at that window's toast and not at
        // the last case's, which the fixture keeps up for 60 seconds.
        TeamPage *page = open();
        m_net.clearRequests();
        shared::DialogSeam::answerNext(InviteChoice{c.typed, QStringLiteral("sales")});
        find<shared::MButton>(QStringLiteral("addMemberButton"))->click();
        ASSERT_TRUE(waitUntil([this] { return !toast().isEmpty(); }));
        EXPECT_EQ(toast(), c.toast);
        EXPECT_EQ(rpcCalls(QStringLiteral("invite_member")), c.sent ? 1 : 0);
        (void)page;
    }
    EXPECT_EQ(serviceRows(QStringLiteral("SELECT email FROM invitations WHERE role = 'sales'")),
              Json::array({"bob@x.com"}));
    TeamPage *page = open();
    ASSERT_TRUE(find<shared::Overline>(QStringLiteral("invitationsCaption")));
    EXPECT_EQ(find<shared::Overline>(QStringLiteral("invitationsCaption"))->text(),
              "Pending invitations · 1");
    EXPECT_EQ(find<shared::Overline>(QStringLiteral("membersCaption"))->text(), "Members · 2");
    (void)page;
}

TEST_F(TeamPageTest, AnInvitationChangedWithinItsMinuteSaysItsMailWaitsAndShowsTheStoredRole)
{
    TeamPage *page = open();
    shared::DialogSeam::answerNext(InviteChoice{QStringLiteral("bob@x.com"), QStringLiteral("sales")});
    find<shared::MButton>(QStringLiteral("addMemberButton"))->click();
    ASSERT_TRUE(waitUntil([this] { return toast().startsWith(QStringLiteral("Invitation sent to")); }));

    // Again at once with another role: the invitation changes, its mail is held back by the limit.
    page = open();
    // Cleared after the page has loaded, so the count covers only the second press.
    m_net.clearRequests();
    shared::DialogSeam::answerNext(InviteChoice{QStringLiteral("bob@x.com"), QStringLiteral("field")});
    find<shared::MButton>(QStringLiteral("addMemberButton"))->click();
    ASSERT_TRUE(waitUntil([this] { return toast().startsWith(QStringLiteral("Invitation saved")); }))
        << toast().toStdString();
    EXPECT_EQ(toast(), "Invitation saved: bob@x.com, Field. Its e-mail could not go out yet; send it later "
                       "with \"Send again\".");
    EXPECT_EQ(rpcCalls(QStringLiteral("invite_member")), 1) << "one press, one request";
    // One row, not two: inviting the same address again changes the stored invitation's role.
    EXPECT_EQ(serviceRows(QStringLiteral("SELECT role FROM invitations WHERE email = 'bob@x.com'")),
              Json::array({"field"}));
    // The page is not reopened here, so the new text can only come from the page refreshing its
    // own list; that happens some time after the toast, hence the wait.
    EXPECT_TRUE(waitUntil([this] {
        auto *waiting = find<shared::MLabel>(QStringLiteral("inviteWaiting"));
        return waiting && waiting->text() == QStringLiteral("Waiting to sign up · Field");
    })) << "the pending row shows the role the store holds";
    (void)page;
}

TEST_F(TeamPageTest, SendAgainWithinTheMinuteSendsOneRequestAndSaysTheMailWaits)
{
    TeamPage *page = open();
    shared::DialogSeam::answerNext(InviteChoice{QStringLiteral("bob@x.com"), QStringLiteral("sales")});
    find<shared::MButton>(QStringLiteral("addMemberButton"))->click();
    ASSERT_TRUE(waitUntil([this] { return toast().startsWith(QStringLiteral("Invitation sent to")); }));
    // Reopened so that the list includes the invitation just made, whose row carries the button to
    // send it again.
    page = open();
    ASSERT_TRUE(find<shared::MButton>(QStringLiteral("inviteResend")));

    m_net.clearRequests();
    find<shared::MButton>(QStringLiteral("inviteResend"))->click();
    ASSERT_TRUE(waitUntil([this] { return toast().startsWith(QStringLiteral("The invitation")); }))
        << toast().toStdString();
    EXPECT_EQ(toast(), "The invitation's e-mail could not go out again yet; send it again a little later.");
    EXPECT_EQ(rpcCalls(QStringLiteral("resend_invite")), 1) << "one press, one request";
    (void)page;
}

TEST_F(TeamPageTest, TheInviteHelpNamesTheWebAppAndTheExampleAddressIsInTheScreensLanguage)
{
    struct Case
    {
        const char *name;
        QString webAppUrl;
        l10n::Lang lang;
        QString help;
        // The English cases leave this out and take the default; the Serbian ones give their own.
        const char *example = "name@example.com";
    };
    const std::vector<Case> cases = {
        {"no address, English", QString(), l10n::Lang::en,
         QStringLiteral("They sign up in the app with this email and join your company automatically.")},
        {"no address, Serbian", QString(), l10n::Lang::sr,
         QString::fromUtf8("Radnik se registruje u aplikaciji ovim emailom i sam ulazi u vašu firmu."),
         "ime@primer.com"},
        {"team server", QStringLiteral("https://team.firma.test/"), l10n::Lang::en,
         QStringLiteral("They sign up at team.firma.test (or in the app) with this email and join your "
                        "company automatically.")},
        {"port and path", QStringLiteral("https://firma.test:8443/mirovel?x=1"), l10n::Lang::sr,
         QString::fromUtf8("Radnik se registruje na firma.test:8443 ovim emailom i sam ulazi u vašu firmu."),
         "ime@primer.com"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the page is built, so page and dialog take their texts from this language.
        // SetUp and TearDown set the language again, so it does not reach other tests.
        l10n::StringsScope::instance().setS(l10n::S(c.lang));
        app::Company company = m_company;
        auto *page = showPage(new TeamPage(*m_repo, company, nullptr, c.webAppUrl));
        ASSERT_TRUE(loaded(page));
        // No answer is queued in this test, so the real dialog opens and its widgets can be read.
        find<shared::MButton>(QStringLiteral("addMemberButton"))->click();
        auto *help = inDialog<shared::MLabel>("inviteHelp");
        ASSERT_TRUE(help);
        EXPECT_EQ(help->text(), c.help);
        EXPECT_FALSE(help->text().contains(QStringLiteral("mirovel.app")));
        auto *email = inDialog<QLineEdit>("inviteEmail");
        ASSERT_TRUE(email);
        EXPECT_EQ(email->placeholderText(), QString::fromUtf8(c.example));
        // The dialog may be deleted once it is closed. The QPointer then turns null, and the wait
        // takes either null or hidden as closed.
        QPointer<shared::MDialog> dialog = shared::MDialog::of(help);
        dialog->reject();
        EXPECT_TRUE(QTest::qWaitFor([&dialog] { return !dialog || !dialog->isVisible(); }));
    }
}

TEST_F(TeamPageTest, OwnAndOwnersCardsAreNotEditableOthersAre)
{
    const QString sales = member(QStringLiteral("sales@x.com"), "sales");
    const QString owner2 = member(QStringLiteral("owner2@x.com"), "owner");
    const QString off = member(QStringLiteral("off@x.com"), "field", false);
    open();
    struct Case
    {
        QString userId;
        bool editable;
        bool you;
    };
    // Beside another owner, the own card's role opens (to step down); its access and removal never do.
    for (const Case &c :
         std::vector<Case>{{m_userId, false, true}, {owner2, false, false}, {sales, true, false}}) {
        SCOPED_TRACE(c.userId.toStdString());
        // Without this check a missing card would pass the cases that expect no switch and no
        // remove button.
        ASSERT_TRUE(card(c.userId));
        EXPECT_EQ(inCard<shared::MSwitch>(c.userId, "memberSwitch") != nullptr, c.editable);
        EXPECT_EQ(inCard<shared::MButton>(c.userId, "memberRemove") != nullptr, c.editable);
        EXPECT_EQ(inCard<QAbstractButton>(c.userId, "memberRole")->isEnabled(), c.editable || c.you);
        EXPECT_EQ(inCard<QWidget>(c.userId, "memberYou") != nullptr, c.you);
    }
    // No access: the switch's text on an editable card, the name muted.
    EXPECT_EQ(inCard<shared::MLabel>(off, "memberAccess")->text(), "No access");
    EXPECT_EQ(inCard<shared::MLabel>(off, "memberName")->role(), theme::ColorRole::ink3);
    EXPECT_EQ(inCard<shared::MLabel>(sales, "memberName")->text(), "Besa Berisha");
}

TEST_F(TeamPageTest, AnOwnerMakesAnotherOwnerAndStepsDownBesideThem)
{
    const QString sales = member(QStringLiteral("sales@x.com"), "sales");
    // The roles the open dialog has a tile for, in the order of roleKeys(), so the comparison does
    // not depend on how the tiles are laid out. Empty if no dialog appears.
    const auto offered = [this] {
        QStringList roles;
        if (shared::MDialog *dialog = openDialog())
            for (const QString &role : l10n::roleKeys())
                if (dialog->findChild<QAbstractButton *>(QStringLiteral("roleTile_") + role))
                    roles << role;
        return roles;
    };
    // Waits for the dialog to show before rejecting it and for it to go afterwards, so that the
    // next openDialog() cannot pick up the old one.
    const auto close = [this] {
        QPointer<shared::MDialog> dialog = openDialog();
        dialog->reject();
        return QTest::qWaitFor([&dialog] { return !dialog || !dialog->isVisible(); });
    };
    const QStringList everyRole = l10n::roleKeys();
    const QStringList noOwner = everyRole.mid(1);
    // mid(1) drops the owner only while the owner comes first in the list.
    ASSERT_EQ(everyRole.first(), "owner");

    // An admin's dialog never offers the owner; the only owner's own role cannot be opened.
    open(QStringLiteral("admin"));
    inCard<QAbstractButton>(sales, "memberRole")->click();
    EXPECT_EQ(offered(), noOwner);
    ASSERT_TRUE(close());
    open();
    EXPECT_FALSE(inCard<QAbstractButton>(m_userId, "memberRole")->isEnabled());

    // The owner's dialog offers the owner; chosen, the member is an owner.
    inCard<QAbstractButton>(sales, "memberRole")->click();
    EXPECT_EQ(offered(), everyRole);
    openDialog()->findChild<QAbstractButton *>(QStringLiteral("roleTile_owner"))->click();
    ASSERT_TRUE(waitUntil([this] { return toast() == "Saved"; }));
    EXPECT_EQ(memberRow(sales).value("role", ""), "owner");

    // Beside that owner, the user steps down; the app is told that its own role changed.
    TeamPage *page = open();
    int told = 0;
    page->setOwnRoleChanged([&told] { ++told; });
    EXPECT_FALSE(inCard<QAbstractButton>(sales, "memberRole")->isEnabled());
    ASSERT_TRUE(inCard<QAbstractButton>(m_userId, "memberRole")->isEnabled());
    inCard<QAbstractButton>(m_userId, "memberRole")->click();
    EXPECT_EQ(offered(), noOwner);
    openDialog()->findChild<QAbstractButton *>(QStringLiteral("roleTile_admin"))->click();
    // Read from the service, not from a toast. A missing row gives "" and keeps the wait going.
    ASSERT_TRUE(waitUntil([&] { return memberRow(m_userId).value("role", "") == "admin"; }));
    EXPECT_TRUE(waitUntil([&told] { return told == 1; }));
    // Stepping down changes the role only; the user keeps access.
    EXPECT_EQ(memberRow(m_userId).value("is_active", false), true);
}

TEST_F(TeamPageTest, RoleChangesAccessAndRemoval)
{
    const QString sales = member(QStringLiteral("sales@x.com"), "sales");
    shared::ToastOverlay::setDisplayTime(std::chrono::milliseconds(400)); // one toast after another
    TeamPage *page = open();
    m_net.clearRequests();
    // The role it already has: no call.
    shared::DialogSeam::answerNext(QStringLiteral("sales"));
    inCard<QAbstractButton>(sales, "memberRole")->click();
    // There is no event to wait for when nothing should happen, so a short fixed pause gives a
    // mistaken request time to show up in the log.
    QTest::qWait(100);
    EXPECT_EQ(rpcCalls(QStringLiteral("memberships")), 0);

    shared::DialogSeam::answerNext(QStringLiteral("production"));
    inCard<QAbstractButton>(sales, "memberRole")->click();
    ASSERT_TRUE(waitUntil([this] { return toast() == "Saved"; }));
    EXPECT_EQ(serviceRows(QStringLiteral("SELECT role FROM memberships WHERE role <> 'owner'")),
              Json::array({"production"}));
    ASSERT_TRUE(loaded(page));

    // The list read again shows the new role.
    ASSERT_TRUE(waitUntil(
        [&] { return card(sales) && inCard<QAbstractButton>(sales, "memberRole")->text() == "Production"; }));
    inCard<shared::MSwitch>(sales, "memberSwitch")->click();
    // Both values are checked because switching access off must leave the new role, production, as
    // it was.
    ASSERT_TRUE(waitUntil([&] {
        const Json row = memberRow(sales);
        return row.value("is_active", true) == false && row.value("role", "") == "production";
    }));

    // Confirms the removal. It stays queued through the wait below and is used by the click on the
    // remove button.
    shared::DialogSeam::answerNext(true);
    ASSERT_TRUE(waitUntil(
        [&] { return card(sales) && inCard<shared::MLabel>(sales, "memberAccess")->text() == "No access"; }));
    inCard<shared::MButton>(sales, "memberRemove")->click();
    ASSERT_TRUE(waitUntil([this] { return toast() == "Removed from the team."; })) << toast().toStdString();
    // The row itself is gone, not merely set inactive.
    EXPECT_EQ(serviceRows(QStringLiteral("SELECT role FROM memberships WHERE role <> 'owner'")),
              Json::array());
}

TEST_F(TeamPageTest, OtherRolesSeeTheTeamReadOnly)
{
    const QString sales = member(QStringLiteral("sales@x.com"), "sales");
    // With a pending invitation and a member in place, the missing caption, switch and remove
    // button below come from the role and not from empty lists.
    mirovel::test::waitFor(m_client->rpc(
        QStringLiteral("invite_member"),
        Json{{"p_company", m_company.id.toStdString()}, {"p_email", "new@x.com"}, {"p_role", "field"}}));
    open(QStringLiteral("sales"));
    EXPECT_FALSE(find<shared::MButton>(QStringLiteral("addMemberButton")));
    EXPECT_FALSE(find<shared::Overline>(QStringLiteral("invitationsCaption")));
    EXPECT_FALSE(find<shared::MSwitch>(QStringLiteral("memberSwitch")));
    EXPECT_FALSE(find<shared::MButton>(QStringLiteral("memberRemove")));
    auto *matrix = find<shared::MTable>(QStringLiteral("rightsMatrix"));
    ASSERT_TRUE(matrix);
    EXPECT_EQ(matrix->model()->rowCount(), 7);
    // Upper-cased first, so the check holds however the header is capitalised.
    EXPECT_EQ(matrix->model()->headerData(7, Qt::Horizontal).toString().toUpper(), "PARTNER");
    EXPECT_EQ(matrix->model()->index(1, 3).data().toString(), "–"); // sales sees no costs
    EXPECT_EQ(matrix->model()->index(0, 3).data().toString(), "✓");
    (void)sales;
}

TEST_F(TeamPageTest, TheServiceRefusesTeamChangesToOtherRoles)
{
    // A sales member calling the operations directly, past any screen.
    auto salesClient = std::make_unique<client::Client>(m_net, nullptr);
    // Signed up here and not through member(), because the test needs the client itself to act as
    // the sales user.
    const QString salesId = mirovel::test::waitFor(salesClient->signUp(QStringLiteral("sales@x.com"),
                                                                       QString::fromLatin1(kPassword)))
                                .session->userId();
    insertRow(QStringLiteral("memberships"),
              Json{{"user_id", salesId.toStdString()}, {"role", "sales"}, {"is_active", true}});
    const QString fieldId = member(QStringLiteral("field@x.com"), "field");
    // A second repo on the same local store but with the sales client, so its requests reach the
    // service under that user's session.
    data::Offline offline(*m_store);
    data::Repo salesRepo(*salesClient, offline, m_company.id);
    EXPECT_ANY_THROW(
        mirovel::test::waitFor(salesRepo.updateMembership(fieldId, QStringLiteral("admin"), true)));
    EXPECT_ANY_THROW(mirovel::test::waitFor(salesRepo.removeMember(fieldId)));
    EXPECT_ANY_THROW(mirovel::test::waitFor(salesRepo.rpc(
        QStringLiteral("invite_member"),
        Json{{"p_company", m_company.id.toStdString()}, {"p_email", "x@y.com"}, {"p_role", "field"}})));
    // Any exception satisfies the checks above, so the store is asked too: the field member is
    // still there and has not become an admin.
    EXPECT_EQ(serviceRows(QStringLiteral("SELECT role FROM memberships WHERE role = 'field'")),
              Json::array({"field"}));
}

} // namespace
} // namespace mirovel::features::team
