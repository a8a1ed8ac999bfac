/*
 * These tests drive the companies section of the admin page through a real window: a company's row
 * is tapped, its detail dialog opens, and the labels and buttons found by object name are checked.
 * The fixture's m_net scripts replies, delays and refusals and records the calls, so a reply is
 * scripted before openDetail sends the request, and clearRequests runs just before an action whose
 * calls are counted. onStore reads or changes the backend's rows directly, for ids to compare with
 * and for starting states. Most steps finish later, so the tests poll for a widget, a toast or a
 * closed dialog before they check results.
 */
#include "app/push.h"
#include "app/session.h"
#include "back_office_page_fixture.h"
#include "client/errors.h"
#include "features/back_office/back_office_company_dialog.h"
#include "features/back_office/back_office_tiles.h"
#include "features/back_office/back_office_values.h"
#include "shared/m_dialog.h"
#include "shared/m_tabs.h"

#include <QAction>

namespace mirovel::features::back_office {
namespace {

// Lookups go by object name and start from the window each time, since a test may close one detail
// dialog and open another.
class AdminCompanyTest : public AdminPageTest
{
protected:
    /** The companies section with the detail of the company named `name` open. */
    CompanyDetail *openDetail(const QString &name, int width = 1200)
    {
        // The page is opened on every call, so rows a test has just put in the store are part of
        // the data searched below.
        open(width, AdminSection::companies);
        auto *table = find<AdminTable>(QStringLiteral("companiesTable"));
        // The tapped index is the company's position in the loaded data. The table's rows must
        // stand in that same order, or another company's detail would open.
        const QList<Json> companies = adminList(adminField(companiesOf(), "companies"));
        int row = -1;
        // The loop runs to the end, so of two companies with the same name the later one is
        // opened.
        for (int i = 0; i < companies.size(); ++i)
            if (adminText(adminField(companies[i], "name")) == name)
                row = i;
        // ASSERT_GE works only in functions that return void, so an unknown name is recorded here
        // and the callers check the returned pointer for null.
        EXPECT_GE(row, 0) << name.toStdString();
        emit table->rowTapped(row);
        EXPECT_TRUE(waitUntil([this] { return findDetail() != nullptr; }));
        return findDetail();
    }

    // Null means that no detail is open. The tests poll for both states: non-null after a tap,
    // null after a close.
    CompanyDetail *findDetail() const { return m_window->findChild<CompanyDetail *>(); }

    /** The page's loaded data, as the companies section got it. */
    Json companiesOf() const
    {
        auto *view = m_window->findChild<AdminView *>();
        return view ? view->data() : Json();
    }

    // Gives the tool tips of a list's titles in order. A list that was not built yields "<no
    // list>", which keeps it apart from one that is there but empty.
    QStringList entryTitles(const char *list) const
    {
        QStringList titles;
        auto *box = findDetail()->findChild<QWidget *>(QLatin1String(list));
        if (!box)
            return {QStringLiteral("<no list>")};
        // Entries are numbered from 0 without gaps, so the first missing number ends the list:
        // with entry_0 to entry_2 present, the search for entry_3 fails and three titles are
        // returned.
        for (int i = 0;; ++i) {
            auto *entry = box->findChild<QWidget *>(QStringLiteral("entry_%1").arg(i));
            if (!entry)
                break;
            titles << entry->findChild<shared::MLabel *>(QStringLiteral("entryTitle"))->toolTip();
        }
        return titles;
    }

    QString mini(const QString &name) const
    {
        auto *box = findDetail()->findChild<AdminMini *>(name);
        return box ? box->findChild<shared::MLabel *>(QStringLiteral("miniValue"))->text()
                   : QStringLiteral("<none>");
    }

    // The reply is taken as arrived once the spinner of tab 1 is gone. The dialog itself is
    // checked first, because without one there would be no spinner either.
    bool detailLoaded() const
    {
        return waitUntil([this] {
            return findDetail() && !findDetail()->findChild<QWidget *>(QStringLiteral("tabSpinner_1"));
        });
    }

    // Only the cost differs between readings, so the totals and the average in the AI tab follow
    // from the costs alone.
    static Json reading(double cost)
    {
        return Json{{"email", "ana@dritare.al"}, {"cost_usd", cost},     {"feature", "sketch"},
                    {"model", "claude-haiku"},   {"input_tokens", 2400}, {"output_tokens", 610}};
    }
};

TEST_F(AdminCompanyTest, TheDetailIsAskedOnceAndFillsItsTabs)
{
    // Set before the dialog opens, since opening it sends the request. The members cover a blank
    // name with a known role, an inactive one with an unknown role, and one with no role, opens or
    // cost.
    m_net.answer(
        QStringLiteral("admin_company_detail"),
        Json{{"members", Json::array({Json{{"name", "  "},
                                           {"email", "blank@x.co"},
                                           {"role", "owner"},
                                           {"is_active", true},
                                           {"opens", 3},
                                           {"ai_cost", 0}},
                                      Json{{"name", "Vesa"},
                                           {"email", "vesa@x.co"},
                                           {"role", "boss"},
                                           {"is_active", false},
                                           {"opens", 1},
                                           {"ai_cost", 0.0125}},
                                      Json{{"name", "Pa rol"}, {"email", "n@x.co"}, {"is_active", true}}})},
             {"ai", Json::array({reading(0.01), reading(0.02), reading(0.03), reading(0.04)})},
             {"activity", Json::array({Json{{"entity", "payment"}, {"action", "sent"}, {"email", "a@x.co"}},
                                       Json{{"entity", "stock"}, {"action", "moved"}},
                                       Json{{"entity", "quotes"}, {"action", "insert"}}})},
             {"opens",
              Json::array({Json{{"platform", "web"},
                                {"user_agent", "Mozilla/5.0 (Windows NT 10.0) Chrome/120.0 Safari/537.36"},
                                {"email", "a@x.co"},
                                {"app_version", "1.0.1"}}})}},
        1);
    CompanyDetail *detail = openDetail(QStringLiteral("Xham Plus"));
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(detailLoaded());
    EXPECT_EQ(calls(QStringLiteral("admin_company_detail")).size(), 1);
    EXPECT_EQ(detail->tab(), 0);

    // Members: a name of blanks shows the address alone; roles in the app's words, any other as
    // stored, none as a dash; the model cost only when above 0.
    const auto member = [detail](int i, const char *part) {
        auto *line = detail->findChild<QWidget *>(QStringLiteral("member_%1").arg(i));
        return line ? line->findChild<shared::MLabel *>(QLatin1String(part))->toolTip()
                    : QStringLiteral("<none>");
    };
    EXPECT_EQ(member(0, "memberWho"), QStringLiteral("blank@x.co"));
    // An active member with a cost of 0 gets neither the inactive mark nor an AI part, which
    // leaves the role and the opens.
    EXPECT_EQ(member(0, "memberFacts"), QStringLiteral("Pronar · 3 hapje"));
    EXPECT_EQ(member(1, "memberWho"), QStringLiteral("Vesa · vesa@x.co"));
    // The cost is written with three decimals, so 0.0125 becomes $0.013.
    EXPECT_EQ(member(1, "memberFacts"), QStringLiteral("boss · joaktiv · 1 hapje · AI $0.013"));
    // This member's data has no "opens" field, which counts as 0.
    EXPECT_EQ(member(2, "memberFacts"), QStringLiteral("– · 0 hapje"));

    // Readings of 0.01 to 0.04: $0.100 in all, 2.50 ¢ each.
    EXPECT_EQ(mini(QStringLiteral("aiMini_0")), QStringLiteral("4"));
    EXPECT_EQ(mini(QStringLiteral("aiMini_1")), QStringLiteral("$0.100"));
    EXPECT_EQ(mini(QStringLiteral("aiMini_2")), QStringLiteral("2.50 ¢"));
    // A single reading keeps four decimals, 0.01 as $0.0100, while the total above has three.
    EXPECT_EQ(entryTitles("aiList").first(), QStringLiteral("ana@dritare.al · $0.0100"));

    // Known entities and actions are translated, and "stock" and "moved" come through as stored.
    // The second and third entries have no e-mail, and their titles are still complete.
    EXPECT_EQ(entryTitles("activityList"),
              (QStringList{QStringLiteral("Pagesë · dërguar"), QStringLiteral("stock · moved"),
                           QStringLiteral("Ofertë · krijuar")}));
    EXPECT_EQ(entryTitles("opensList"), QStringList{QStringLiteral("a@x.co")});
    auto *opens = detail->findChild<QWidget *>(QStringLiteral("opensList"));
    // The subtitle joins the platform, the system, the browser and the app version. The user agent
    // names both Chrome and Safari, and Chrome must win.
    EXPECT_EQ(opens->findChild<shared::MLabel *>(QStringLiteral("entrySubtitle"))->toolTip(),
              QStringLiteral("Web · Windows · Chrome · v1.0.1"));
    // No sessions in the reply: the note.
    detail->showTab(2);
    EXPECT_EQ(detail->findChild<QWidget *>(QStringLiteral("sessionsList")), nullptr);

    // Switching tabs asks nothing again.
    for (int tab : {1, 3, 4, 0})
        detail->showTab(tab);
    // A request sent by mistake gets time to be recorded; without the pause the count could be
    // read too early.
    QTest::qWait(30);
    EXPECT_EQ(calls(QStringLiteral("admin_company_detail")).size(), 1);
    // The id is read from the store by name, which proves that the tapped row's own company was
    // asked for and no other.
    const Json xham = onStore([](backend::Store &store) {
        return backend::selectRow(store, QStringLiteral("companies"), QStringLiteral("name = ?"),
                                  {QStringLiteral("Xham Plus")})
            .value();
    });
    EXPECT_EQ(calls(QStringLiteral("admin_company_detail"))[0], (Json{{"p_company", xham["id"]}}));
}

TEST_F(AdminCompanyTest, TheSummaryStandsFromTheRowAndAFailureReplacesTheTabs)
{
    // Both settings apply to the same call: the answer is held for 300 ms and is then an error
    // 500. The delay leaves time to check the dialog as it stands before the answer.
    m_net.delayNext(std::chrono::milliseconds(300), 1, QStringLiteral("admin_company_detail"));
    m_net.refuse(500, QStringLiteral("internal"), 1, QStringLiteral("admin_company_detail"),
                 QStringLiteral("Internal error"));
    CompanyDetail *detail = openDetail(QStringLiteral("Dritare Sh.p.k."));
    ASSERT_NE(detail, nullptr);
    // Before the answer: the summary of the row, a spinner in the other tabs.
    EXPECT_EQ(mini(QStringLiteral("summaryMini_0")), QStringLiteral("5"));
    EXPECT_EQ(detail->findChild<shared::MLabel *>(QStringLiteral("summaryLine_0"))->text(),
              QStringLiteral("ana@dritare.al"));
    EXPECT_EQ(detail->findChild<shared::MLabel *>(QStringLiteral("summaryLine_1"))->text(),
              QStringLiteral("Tiranë · –"));
    EXPECT_NE(detail->findChild<QWidget *>(QStringLiteral("tabSpinner_3")), nullptr);
    ASSERT_TRUE(waitUntil(
        [detail] { return detail->findChild<QWidget *>(QStringLiteral("companyFailure")) != nullptr; }));
    EXPECT_EQ(detail->findChild<shared::MLabel *>(QStringLiteral("companyFailure"))->text(), kFailure)
        << "in words, never the service's own text";
    // Polled on its own, because the failure text can already be there while the old summary is
    // still being removed.
    EXPECT_TRUE(waitUntil(
        [detail] { return detail->findChild<QWidget *>(QStringLiteral("summaryMini_0")) == nullptr; }));
    // The header still works from the row.
    EXPECT_TRUE(detail->findChild<QToolButton *>(QStringLiteral("companyMail"))->isEnabled());
}

TEST_F(AdminCompanyTest, TheDialogIs900WideFrom940PixelsAndAsWideAsTheWindowAllowsBelow)
{
    // At 1200 pixels the card stops at 900; at 930 it takes the window's width less 32, which is
    // 898.
    for (const auto &[window, card] : {std::pair{1200, 900}, std::pair{930, 898}}) {
        SCOPED_TRACE(window);
        CompanyDetail *detail = openDetail(QStringLiteral("Xham Plus"), window);
        ASSERT_NE(detail, nullptr);
        auto *dialog = shared::MDialog::of(detail);
        ASSERT_TRUE(waitUntil([&] { return detail->isVisible() && detail->window()->width() > 0; }));
        EXPECT_TRUE(waitUntil([&] { return dialog->findChild<QFrame *>()->width() == card; }))
            << dialog->findChild<QFrame *>()->width();
        // 900 * 0.86 is 774, less 48 gives 726, with two pixels allowed either way. Both passes
        // expect the same height, so it must not depend on the window's width.
        EXPECT_NEAR(detail->height(), int(900 * 0.86) - 48, 2);
        dialog->reject();
        // The old dialog has to be gone before the next pass, or findDetail would return it in
        // place of the new one.
        ASSERT_TRUE(waitUntil([this] { return findDetail() == nullptr; }));
    }
}

TEST_F(AdminCompanyTest, WithoutAnOwnerThereIsNoMailAndTheHeaderWritesToTheOwnerAndTheTeam)
{
    // Only the company row is added, with no membership, so the company has nobody as its owner.
    onStore([](backend::Store &store) {
        return backend::insertRow(store, QStringLiteral("companies"), Json{{"name", "Pa Pronar"}});
    });
    CompanyDetail *detail = openDetail(QStringLiteral("Pa Pronar"));
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(detail->findChild<QToolButton *>(QStringLiteral("companyMail"))->isEnabled());
    EXPECT_EQ(detail->findChild<shared::MLabel *>(QStringLiteral("summaryLine_0"))->text(),
              QStringLiteral("–"));
    shared::MDialog::of(detail)->reject();
    ASSERT_TRUE(waitUntil([this] { return findDetail() == nullptr; }));

    detail = openDetail(QStringLiteral("Xham Plus"));
    ASSERT_NE(detail, nullptr);
    m_net.clearRequests();
    // The form's answer is queued before the click that asks for it.
    DialogSeam::answerNext(mailForm(QStringLiteral("Mirovel · Xham Plus")));
    detail->findChild<QToolButton *>(QStringLiteral("companyMail"))->click();
    ASSERT_TRUE(toasted());
    EXPECT_EQ(findDetail(), nullptr);
    // The title counts the recipients: the owner's address is the only one here.
    EXPECT_EQ(DialogSeam::asked(), QStringList{QStringLiteral("E-mail · 1 marrës")});
    const QList<Json> mails = calls(QStringLiteral("admin_send_email"));
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0]["p_emails"], Json::array({"besnik@xhamplus.al"}));
    EXPECT_EQ(mails[0]["p_audience"], "company:Xham Plus");
}

TEST_F(AdminCompanyTest, SuspendingFromTheDialogLocksItsMembersOutUntilReactivated)
{
    // A member of Xham Plus with a session of their own.
    client::Client member(m_transport, nullptr);
    const client::SignUpResult signedUp = mirovel::test::waitFor(
        member.signUp(QStringLiteral("punetor@xhamplus.al"), QString::fromLatin1(kPassword)));
    ASSERT_TRUE(signedUp.session);
    const QString userId = signedUp.session->userId();
    // The membership is stored before the AppSession is made, so that the session finds a company
    // when it loads. The company's row is returned because its id is needed in the checks below.
    const Json company = onStore([userId](backend::Store &store) {
        const Json row = backend::selectRow(store, QStringLiteral("companies"), QStringLiteral("name = ?"),
                                            {QStringLiteral("Xham Plus")})
                             .value();
        backend::insertRow(
            store, QStringLiteral("memberships"),
            Json{{"company_id", row["id"]}, {"user_id", userId.toStdString()}, {"role", "sales"}});
        return row;
    });
    // The session is given the client and the push object. Both are declared before it and are
    // therefore destroyed after it.
    app::Push push(&member);
    app::AppSession session(member, m_offline, push);
    ASSERT_TRUE(waitUntil([&] { return session.company().has_value(); }));
    EXPECT_FALSE(session.company()->suspended);

    CompanyDetail *detail = openDetail(QStringLiteral("Xham Plus"));
    ASSERT_NE(detail, nullptr);
    auto *status = detail->findChild<QAction *>(QStringLiteral("companyStatus"));
    ASSERT_NE(status, nullptr);
    // The action names the change it will make, not the present state: an active company offers
    // suspension, a suspended one activation.
    EXPECT_EQ(status->text(), QStringLiteral("Pezullo kompaninë"));
    // From here the record holds only what the status change causes: one update and one new load
    // of the overview.
    m_net.clearRequests();
    status->trigger();
    ASSERT_TRUE(toasted());
    EXPECT_FALSE(toastIsError());
    EXPECT_EQ(toast(), QStringLiteral("Xham Plus u pezullua"));
    EXPECT_EQ(findDetail(), nullptr);
    const QList<Json> updates = calls(QStringLiteral("admin_update_company"));
    ASSERT_EQ(updates.size(), 1);
    // The whole object is compared, so an additional parameter would fail the test as well.
    EXPECT_EQ(updates[0], (Json{{"p_company", company["id"]}, {"p_status", "suspended"}}));
    // The page loaded again: the companies list shows the new status.
    ASSERT_TRUE(waitUntil([this] { return calls(QStringLiteral("admin_overview")).size() == 1; }));

    // The member gets the suspended notice and every request of the company is refused.
    mirovel::test::waitFor(session.refresh());
    ASSERT_TRUE(session.company().has_value());
    EXPECT_TRUE(session.company()->suspended);
    // The refusal arrives as an exception out of waitFor. A normal return is the failure here, and
    // both the status and the code must match, so a 403 for another reason does not pass.
    try {
        mirovel::test::waitFor(
            member.rpc(QStringLiteral("dashboard_figures"), Json{{"p_company", company["id"]}}));
        ADD_FAILURE() << "a member of a suspended company was answered";
    } catch (const client::BackendError &error) {
        EXPECT_EQ(error.status(), 403);
        EXPECT_EQ(error.code(), QStringLiteral("company_suspended"));
    }

    // Reactivation from the same menu.
    ASSERT_TRUE(loaded(m_window->findChild<AdminPage *>()));
    detail = openDetail(QStringLiteral("Xham Plus"));
    // Looked up again, because the earlier action belonged to the dialog that has closed.
    status = detail->findChild<QAction *>(QStringLiteral("companyStatus"));
    EXPECT_EQ(status->text(), QStringLiteral("Aktivizo kompaninë"));
    status->trigger();
    // Waits for the exact text, since the toast of the suspension may still be showing and would
    // satisfy a wait for just any toast.
    ASSERT_TRUE(waitUntil([this] { return toast() == QStringLiteral("Xham Plus u aktivizua"); }, 20000))
        << toast().toStdString();
    mirovel::test::waitFor(session.refresh());
    EXPECT_FALSE(session.company()->suspended);
}

TEST_F(AdminCompanyTest, AFailingStatusChangeToastsTheErrorAndReloadsNothing)
{
    // The refusal is in place before the dialog opens but touches only the update call, so the
    // detail itself loads as usual.
    m_net.refuse(500, QStringLiteral("internal"), 1, QStringLiteral("admin_update_company"),
                 QStringLiteral("Internal error"));
    CompanyDetail *detail = openDetail(QStringLiteral("Alumin Kosova"));
    ASSERT_NE(detail, nullptr);
    auto *status = detail->findChild<QAction *>(QStringLiteral("companyStatus"));
    EXPECT_EQ(status->text(), QStringLiteral("Aktivizo kompaninë"));
    m_net.clearRequests();
    status->trigger();
    ASSERT_TRUE(toasted());
    // The user sees the app's general failure text, not the "Internal error" that came with the
    // refusal.
    EXPECT_EQ(toast(), kFailure);
    EXPECT_EQ(calls(QStringLiteral("admin_update_company"))[0]["p_status"], "active");
    // A reload would start after the toast, so the test waits a little before it checks that none
    // was asked for.
    QTest::qWait(50);
    EXPECT_TRUE(calls(QStringLiteral("admin_overview")).isEmpty());
}

} // namespace
} // namespace mirovel::features::back_office
