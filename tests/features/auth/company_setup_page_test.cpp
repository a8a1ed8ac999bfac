#include "../../app/service_fixture.h"
#include "../../support/grab_on_failure.h"
#include "app/session.h"
#include "features/auth/company_setup_page.h"
#include "l10n/strings_scope.h"
#include "shared/m_button.h"
#include "shared/m_label.h"

#include <QLineEdit>
#include <QTest>

namespace mirovel::features::auth {
namespace {

using app::AuthStage;

class CompanySetupPageTest : public app::test::ServiceFixture
{
protected:
    CompanySetupPageTest() : ServiceFixture(true) {}

    void SetUp() override
    {
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
        createAccount(QStringLiteral("ana@example.com"));
        m_session = std::make_unique<app::AppSession>(*m_client, m_offline, m_push);
        ASSERT_TRUE(waitUntil([&] { return m_session->stage() == AuthStage::needsCompany; }));
        m_page = std::make_unique<CompanySetupPage>(*m_session);
        m_page->resize(800, 700);
        m_page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
        m_grab = std::make_unique<mirovel::test::GrabOnFailure>(m_page.get());
    }

    void TearDown() override
    {
        m_grab.reset();
        m_page.reset();
        m_session.reset();
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
    }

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
    QTest::keyClicks(input("companyNameInput"), QStringLiteral("   "));
    QTest::mouseClick(button("setupSubmit"), Qt::LeftButton);
    EXPECT_FALSE(m_page->isBusy());
    EXPECT_EQ(m_session->stage(), AuthStage::needsCompany);

    input("companyNameInput")->setText(QStringLiteral(" Dritare "));
    QTest::keyClicks(input("phoneInput"), QStringLiteral("+355 69"));
    QTest::keyClick(input("phoneInput"), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return m_session->stage() == AuthStage::ready; }));
    EXPECT_EQ(m_session->company()->name, "Dritare");
    EXPECT_EQ(m_session->company()->role, engine::roles::Owner);
}

TEST_F(CompanySetupPageTest, FailureShowsTheGeneralTextAndKeepsTheInputs)
{
    m_net.setOffline(true);
    input("companyNameInput")->setText(QStringLiteral("Dritare"));
    QTest::mouseClick(button("setupSubmit"), Qt::LeftButton);
    auto *error = m_page->findChild<shared::MLabel *>(QStringLiteral("setupError"));
    ASSERT_TRUE(waitUntil([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text(), "Something went wrong. Please try again.");
    EXPECT_FALSE(m_page->isBusy());
    EXPECT_EQ(input("companyNameInput")->text(), "Dritare");
}

TEST_F(CompanySetupPageTest, AVeryLongNameStopsAtWhatTheServiceStoresAndTheCompanyIsMade)
{
    for (const char *name : {"companyNameInput", "cityInput", "phoneInput"}) {
        SCOPED_TRACE(name);
        input(name)->insert(QString(10'000, QLatin1Char('D')));
        EXPECT_EQ(input(name)->text().size(), 254);
    }
    QTest::mouseClick(button("setupSubmit"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return m_session->stage() == AuthStage::ready; }))
        << m_page->findChild<shared::MLabel *>(QStringLiteral("setupError"))->text().toStdString();
    EXPECT_EQ(m_session->company()->name, QString(254, QLatin1Char('D')));
}

TEST_F(CompanySetupPageTest, SignOutWorksAtOnce)
{
    QTest::mouseClick(button("setupSignOut"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return m_session->stage() == AuthStage::signedOut; }));
}

} // namespace
} // namespace mirovel::features::auth
