/*
 * Runs the company setup page against a real session and the fixture's service, from an account
 * without a company to one that owns a company or has signed out. Input goes through the widgets,
 * and results are read from the session's stage and company, which change asynchronously and so
 * are awaited. Two tests first take a membership away directly in the service's store, have the
 * session recheck, and build a new page with the lost company's name. The page is only meaningful
 * while the session is at `needsCompany`, so every test starts there.
 */
#include "../../app/service_fixture.h"
#include "../../support/grab_on_failure.h"
#include "app/session.h"
#include "backend/service.h"
#include "backend/store.h"
#include "features/auth/company_setup_page.h"
#include "l10n/strings_scope.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"

#include <QLineEdit>
#include <QTest>

namespace mirovel::features::auth {
namespace {

using app::AuthStage;

// Holds the session, the page and the failure grab in the order they depend on each other: the
// page is built on the session, and the grab on the page.
class CompanySetupPageTest : public app::test::ServiceFixture
{
protected:
    CompanySetupPageTest() : ServiceFixture(true) {}

    void SetUp() override
    {
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
        createAccount(QStringLiteral("ana@example.com"));
        m_session = std::make_unique<app::AppSession>(*m_client, m_offline, m_push);
        // The new account has no company yet, so the session settles at this stage by itself. The
        // page is built only afterwards, once there is something for it to set up.
        ASSERT_TRUE(waitUntil([&] { return m_session->stage() == AuthStage::needsCompany; }));
        m_page = std::make_unique<CompanySetupPage>(*m_session);
        m_page->resize(800, 700);
        m_page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
        m_grab = std::make_unique<mirovel::test::GrabOnFailure>(m_page.get());
    }

    void TearDown() override
    {
        // Released in reverse order of creation, because the page was given a reference to the
        // session and the grab a pointer to the page.
        m_grab.reset();
        m_page.reset();
        m_session.reset();
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
    }

    // Null when no input has that name; the tests use the result unchecked, so a renamed widget
    // crashes here instead of failing an expectation.
    QLineEdit *input(const char *name) { return m_page->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    QAbstractButton *button(const char *name)
    {
        return m_page->findChild<QAbstractButton *>(QString::fromLatin1(name));
    }

    std::unique_ptr<app::AppSession> m_session;
    std::unique_ptr<CompanySetupPage> m_page;
    std::unique_ptr<mirovel::test::GrabOnFailure> m_grab;
};

TEST_F(CompanySetupPageTest, BlankNameDoesNothingAndANameIsSentAsTyped)
{
    EXPECT_EQ(m_page->findChild<shared::MLabel *>(QStringLiteral("setupTitle"))->text(),
              "Set up your company");
    // Three spaces are not a name. The checks follow the click without a wait, as a refused submit
    // starts no step that could still be running.
    QTest::keyClicks(input("companyNameInput"), QStringLiteral("   "));
    QTest::mouseClick(button("setupSubmit"), Qt::LeftButton);
    EXPECT_FALSE(m_page->isBusy());
    EXPECT_EQ(m_session->stage(), AuthStage::needsCompany);

    // The stored name has lost its outer spaces: " Dritare " goes in and "Dritare" comes back from
    // the session.
    input("companyNameInput")->setText(QStringLiteral(" Dritare "));
    QTest::keyClicks(input("phoneInput"), QStringLiteral("+355 69"));
    // Return in the phone input submits the form, so this path never touches the button. The city
    // is left empty, which must not stop the company from being made.
    QTest::keyClick(input("phoneInput"), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return m_session->stage() == AuthStage::ready; }));
    EXPECT_EQ(m_session->company()->name, "Dritare");
    EXPECT_EQ(m_session->company()->role, engine::roles::Owner);
}

TEST_F(CompanySetupPageTest, FailureShowsTheGeneralTextAndKeepsTheInputs)
{
    // Cut off only now, after `SetUp` has brought the session to `needsCompany`, so the failure
    // falls on creating the company and not on loading the account.
    m_net.setOffline(true);
    input("companyNameInput")->setText(QStringLiteral("Dritare"));
    QTest::mouseClick(button("setupSubmit"), Qt::LeftButton);
    // The error label exists from the start and is merely hidden, so its visibility is what tells
    // that the attempt has failed.
    auto *error = m_page->findChild<shared::MLabel *>(QStringLiteral("setupError"));
    ASSERT_TRUE(waitUntil([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text(), "Something went wrong. Please try again.");
    // The page has to be usable again after the failure, with the typed name kept, so that the
    // user can simply retry.
    EXPECT_FALSE(m_page->isBusy());
    EXPECT_EQ(input("companyNameInput")->text(), "Dritare");
}

TEST_F(CompanySetupPageTest, AVeryLongNameStopsAtWhatTheServiceStoresAndTheCompanyIsMade)
{
    for (const char *name : {"companyNameInput", "cityInput", "phoneInput"}) {
        SCOPED_TRACE(name);
        // The 10,000 characters arrive in one piece, as a paste would bring them, and 254 of them
        // stay. Without this bound in the input, a longer text would reach the service.
        input(name)->insert(QString(10'000, QLatin1Char('D')));
        EXPECT_EQ(input(name)->text().size(), 254);
    }
    QTest::mouseClick(button("setupSubmit"), Qt::LeftButton);
    // Should the company not be made in time, the page's own error text is added to the failure
    // message.
    ASSERT_TRUE(waitUntil([&] { return m_session->stage() == AuthStage::ready; }))
        << m_page->findChild<shared::MLabel *>(QStringLiteral("setupError"))->text().toStdString();
    EXPECT_EQ(m_session->company()->name, QString(254, QLatin1Char('D')));
}

// Each round makes a company, has the access switched off, checks the notice on a new page, and
// signs out and in again. That last step brings the account back to `needsCompany`, which the next
// round needs in order to create its own company.
TEST_F(CompanySetupPageTest, ReachedBecauseAccessWasSwitchedOffItSaysSoFirstWithSignOutBesideIt)
{
    EXPECT_EQ(m_page->findChild<QWidget *>(QStringLiteral("accessOff")), nullptr)
        << "a new account lost nothing";
    const QString longName = QString(254, QLatin1Char('D'));
    // An empty `shown` marks the case whose name is too long for the line; it selects the branch
    // below that expects a cut text and a tooltip.
    const struct
    {
        const char *name;
        QString company;
        QString shown; // how the notice names it
    } cases[] = {{"a name", QStringLiteral("Dritare"), QStringLiteral("Dritare")},
                 {"a long name of one word", longName, QString()}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The member's company, whose owner then switches the member's access off.
        mirovel::test::waitFor(m_session->createCompany(c.company, QString(), QString()));
        ASSERT_EQ(m_session->stage(), AuthStage::ready);
        const QString userId = m_session->userId();
        // The store is reached on the service's own thread, and the lambda takes `userId` by value
        // because it runs there. The update matches every membership of this user, so no other
        // company remains to fall back on.
        mirovel::test::waitFor(m_transport.onServiceThread([userId](backend::Service &service) {
            service.store().exec(QStringLiteral("UPDATE memberships SET is_active = ? WHERE user_id = ?"),
                                 {service.store().boolValue(false), userId});
            return Json();
        }));
        // The session cannot know of a change made straight in the store. `recheck` starts the
        // question and `rechecked` is awaited for its answer; only then do the stage and
        // `lostCompany` reflect the lost access.
        m_session->recheck();
        mirovel::test::waitFor(m_session->rechecked());
        ASSERT_EQ(m_session->stage(), AuthStage::needsCompany);
        ASSERT_TRUE(m_session->lostCompany());
        // The company's name as second argument is what brings up the notice; the page from
        // `SetUp` was built without it and showed none.
        m_page = std::make_unique<CompanySetupPage>(*m_session, m_session->lostCompany()->name);
        m_page->resize(800, 700);
        m_page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));

        auto *notice = m_page->findChild<QWidget *>(QStringLiteral("accessOff"));
        ASSERT_TRUE(notice && notice->isVisible());
        auto *text = m_page->findChild<shared::MLabel *>(QStringLiteral("accessOffText"));
        auto *title = m_page->findChild<shared::MLabel *>(QStringLiteral("setupTitle"));
        // Both positions are mapped to the page first, because a widget's own y counts from its
        // parent and the two need not share one.
        EXPECT_LT(notice->mapTo(m_page.get(), QPoint()).y(), title->mapTo(m_page.get(), QPoint()).y())
            << "said first";
        auto *signOut = m_page->findChild<QAbstractButton *>(QStringLiteral("accessOffSignOut"));
        ASSERT_TRUE(signOut && signOut->isVisible());
        EXPECT_EQ(signOut->text(), "Sign out");
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(text->text(), "Your access to " + c.shown + " was switched off by its owner.");
            EXPECT_TRUE(text->toolTip().isEmpty());
        } else {
            // Cut to a line, whole under the pointer, and the form no wider than it is.
            EXPECT_TRUE(text->text().contains(QStringLiteral("…")));
            // 254 letters without a space cannot wrap, so the line is cut with an ellipsis and the
            // tooltip is the place where the whole name can be read.
            EXPECT_TRUE(text->toolTip().contains(c.company));
            EXPECT_LE(notice->width(), 380);
            EXPECT_LE(text->geometry().right(), notice->contentsRect().right());
        }
        EXPECT_EQ(m_page->findChild<shared::MLabel *>(QStringLiteral("accessOffNext"))->text(),
                  "Ask its owner to let you in again, or set up a company of your own below.");
        // The other languages are checked in the first round only, as their sentences contain the
        // short name "Dritare".
        if (n++ == 0) {
            const struct
            {
                l10n::Lang lang;
                const char *text;
                const char *next;
                const char *signOut;
            } languages[] = {
                {l10n::Lang::sq, "Pronari jua ndali qasjen në Dritare.",
                 "Kërkojini pronarit t'jua kthejë qasjen, ose krijoni më poshtë kompaninë tuaj.", "Dil"},
                {l10n::Lang::sr, "Vlasnik vam je isključio pristup firmi Dritare.",
                 "Zamolite vlasnika da vam vrati pristup ili ispod podesite svoju firmu.", "Odjava"},
            };
            for (const auto &l : languages) {
                // The widgets found above are kept: the notice has to reword itself when the
                // strings change, without a new page.
                l10n::StringsScope::instance().setS(l10n::S(l.lang));
                EXPECT_EQ(text->text(), QString::fromUtf8(l.text));
                EXPECT_EQ(m_page->findChild<shared::MLabel *>(QStringLiteral("accessOffNext"))->text(),
                          QString::fromUtf8(l.next));
                EXPECT_EQ(signOut->text(), QString::fromUtf8(l.signOut));
            }
            l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
        }
        // Setting up a company of one's own stays as it was; the notice's sign-out signs out.
        EXPECT_TRUE(input("companyNameInput")->isVisible());
        // Signing out must also forget the lost company. After the new sign-in the membership is
        // still off, so the stage is `needsCompany` again, but this time nothing counts as lost.
        QTest::mouseClick(signOut, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return m_session->stage() == AuthStage::signedOut; }));
        mirovel::test::waitFor(
            m_session->signIn(QStringLiteral("ana@example.com"), QString::fromLatin1(kPassword)));
        ASSERT_TRUE(waitUntil([&] { return m_session->stage() == AuthStage::needsCompany; }));
        EXPECT_FALSE(m_session->lostCompany()) << "a new sign-in lost nothing";
    }
}

// Submitting asks a question first when access to another company was switched off. The test
// answers it both ways on the same page: going back must create nothing, confirming must create
// the company.
TEST_F(CompanySetupPageTest, AMemberWhoseAccessWentIsToldBeforeSettingUpThatTheyThenWorkInTheNewCompany)
{
    // A new account is asked nothing: BlankNameDoesNothingAndANameIsSentAsTyped makes its company.
    mirovel::test::waitFor(m_session->createCompany(QStringLiteral("Dritare"), QString(), QString()));
    const QString userId = m_session->userId();
    mirovel::test::waitFor(m_transport.onServiceThread([userId](backend::Service &service) {
        service.store().exec(QStringLiteral("UPDATE memberships SET is_active = ? WHERE user_id = ?"),
                             {service.store().boolValue(false), userId});
        return Json();
    }));
    m_session->recheck();
    mirovel::test::waitFor(m_session->rechecked());
    ASSERT_EQ(m_session->stage(), AuthStage::needsCompany);
    // The session also lists what was switched off; this list and the name handed to the page
    // below agree on the company the question mentions.
    ASSERT_EQ(m_session->switchedOff().size(), 1);
    EXPECT_EQ(m_session->switchedOff().front().name, QStringLiteral("Dritare"));
    m_page = std::make_unique<CompanySetupPage>(*m_session, QStringLiteral("Dritare"));
    m_page->resize(800, 700);
    m_page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    // Waits for a dialog to become visible and returns it, or null if none does in time, which the
    // caller turns into a failure. Visibility is tested because a dialog answered in the first
    // round may still be a child of the page in the second.
    const auto question = [&]() -> shared::MDialog * {
        shared::MDialog *shown = nullptr;
        (void)waitUntil([&] {
            for (shared::MDialog *dialog : m_page->findChildren<shared::MDialog *>())
                if (dialog->isVisible())
                    shown = dialog;
            return shown != nullptr;
        });
        return shown;
    };

    // Typed once for both rounds, so the second submit also shows that going back left the input
    // as it was.
    input("companyNameInput")->setText(QStringLiteral("Dritaret e Mia"));
    struct Case
    {
        const char *answer;
        AuthStage stage;
    };
    // The order matters: going back leaves the account at `needsCompany`, where a second submit is
    // possible, whereas confirming ends at `ready`.
    for (const Case &c :
         {Case{"ownCompanyBack", AuthStage::needsCompany}, Case{"ownCompanySetUp", AuthStage::ready}}) {
        SCOPED_TRACE(c.answer);
        QTest::mouseClick(button("setupSubmit"), Qt::LeftButton);
        shared::MDialog *dialog = question();
        ASSERT_TRUE(dialog) << "made without a word";
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Set up a company of your own?"));
        EXPECT_EQ(
            dialog->findChild<shared::MLabel *>(QStringLiteral("ownCompanyText"))->text(),
            QStringLiteral("You will then work in Dritaret e Mia, the company you set up. Your access to "
                           "Dritare stays switched off until its owner lets you in again."));
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QString::fromLatin1(c.answer)),
                          Qt::LeftButton);
        // After going back the stage already has the expected value, so this wait can pass at
        // once. The short pause after it gives a creation started by mistake time to change the
        // stage before it is read again.
        ASSERT_TRUE(waitUntil([&] { return m_session->stage() == c.stage && !m_page->isBusy(); }));
        QTest::qWait(50);
        EXPECT_EQ(m_session->stage(), c.stage);
    }
    EXPECT_EQ(m_session->company()->name, QStringLiteral("Dritaret e Mia"));
    EXPECT_EQ(m_session->company()->role, engine::roles::Owner);
}

// Signing out takes a single click and asks nothing, even though the setup is unfinished.
TEST_F(CompanySetupPageTest, SignOutWorksAtOnce)
{
    QTest::mouseClick(button("setupSignOut"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return m_session->stage() == AuthStage::signedOut; }));
}

} // namespace
} // namespace mirovel::features::auth
