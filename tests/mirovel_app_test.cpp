/*
 * Drives the application's root window against a service set up by the RootTest fixture and checks
 * which screen, module and dialog the user lands on. A typical test prepares accounts, companies
 * and rows, calls start(), waits for a Screen value and then acts through widgets found by object
 * name. Sign-in, role, trade, company status and notifications are the inputs; the shown screen,
 * the shell's modules and the palette's entries are the results. State set before start() shapes
 * the startup itself, while rows changed afterwards stand for something done elsewhere, which the
 * open app has to notice. Much of the work is asynchronous, so results are polled with a time
 * limit, and things that must not happen get a short fixed wait first.
 */
#include "app/auth_storage.h"
#include "app/pin_lock.h"
#include "app/push.h"
#include "app/service_fixture.h"
#include "app/session.h"
#include "backend/mail_folder.h"
#include "backend/service.h"
#include "backend/settings.h"
#include "backend/store.h"
#include "catalog/catalog.h"
#include "catalog/configured_item.h"
#include "client/client.h"
#include "client/in_process_transport.h"
#include "client/test_transport.h"
#include "data/key_value_store.h"
#include "data/offline.h"
#include "data/repo.h"
#include "features/auth/sign_in_page.h"
#include "features/back_office/back_office_page.h"
#include "features/configurator/configurator_page.h"
#include "features/field/field_hub.h"
#include "features/field/field_worker_home.h"
#include "features/field/measure_editor.h"
#include "features/field/measures_page.h"
#include "features/finance/finance_page.h"
#include "features/finance/finance_texts.h"
#include "features/quotes/quote_editor_page.h"
#include "features/quotes/quotes_page.h"
#include "features/shell/action_registry.h"
#include "features/shell/app_shell.h"
#include "features/shell/leave_guard.h"
#include "features/shell/module_registry.h"
#include "features/shell/services.h"
#include "features/shell/shell_drawer.h"
#include "features/shell/shell_icons.h"
#include "grab_on_failure.h"
#include "l10n/strings_scope.h"
#include "mirovel_app.h"
#include "modules.h"
#include "root_fixture.h"
#include "shared/dialog_seam.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/m_table.h"
#include "shared/page.h"
#include "shared/scroll_column.h"
#include "shared/text_fit.h"
#include "shared/toast.h"
#include "wait_for.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace mirovel {
namespace {

using Screen = MirovelApp::Screen;
using features::shell::Module;
using test::RootTest;

TEST_F(RootTest, SignedOutShowsSignIn)
{
    start();
    // ASSERT ends the test at once when the screen is not reached, which matters here because what
    // follows would look for widgets of a page that was not built. EXPECT is used for the findings
    // that leave the rest of a test meaningful even when they fail.
    ASSERT_TRUE(waitFor(Screen::signIn));
    EXPECT_TRUE(m_window->findChild<QWidget *>(QStringLiteral("signInPage")));
}

TEST_F(RootTest, TryingTheConfiguratorOpensItOnTheDemonstrationCatalogueUntilItIsClosed)
{
    start();
    ASSERT_TRUE(waitFor(Screen::signIn));
    m_window->resize(1300, 900); // the wide frame offers the demonstration
    auto *tryButton = m_window->findChild<QAbstractButton *>(QStringLiteral("tryConfigurator"));
    ASSERT_NE(tryButton, nullptr);
    QTest::mouseClick(tryButton, Qt::LeftButton);
    ASSERT_TRUE(waitFor(Screen::demo));
    // The page is looked up as a plain QWidget by its name and cast afterwards, so a missing page
    // and a page of the wrong type fail at different lines. The cast is needed to reach state(),
    // which tells whose catalogue the configurator works on.
    auto *page = m_window->findChild<QWidget *>(QStringLiteral("configuratorPage"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    auto *configurator = qobject_cast<features::configurator::ConfiguratorPage *>(page);
    ASSERT_NE(configurator, nullptr);
    EXPECT_TRUE(configurator->state().catalog().isDemo());
    // Nothing to add the position to, no renaming; the close button goes back to sign-in.
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("addButton")), nullptr);
    auto *close = page->findChild<QAbstractButton *>(QStringLiteral("closeButton"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(waitFor(Screen::signIn));
    EXPECT_TRUE(m_window->findChild<QWidget *>(QStringLiteral("signInPage")));
}

TEST_F(RootTest, OwnerGetsTheShellOnceTheCatalogueIsLoadedAndTheOpeningIsReportedOnce)
{
    const QString userId = account(QStringLiteral("ana@example.com"));
    company();
    start();
    ASSERT_TRUE(waitFor(Screen::shell));
    EXPECT_EQ(m_catalogLoads, 1);
    EXPECT_FALSE(m_root->catalogIsDemo());
    EXPECT_EQ(shellModules(), (QStringList{"dashboard", "quotes", "customers", "production", "stock", "field",
                                           "finance", "catalog", "team"}));
    EXPECT_TRUE(m_window->findChild<QWidget *>(QStringLiteral("dashboardPage")));
    // The opening is reported apart from showing the shell, so the count may still be 0 when the
    // shell is up. Polling for exactly 1 would also run out if two reports had come in before the
    // first look.
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOpens(userId) == 1; }));
    // The opening names the system the app runs on: these tests run on Linux.
    EXPECT_EQ(openedOn(userId), QStringLiteral("linux"));

    // Signing out and in again as the same user reports nothing more, and asks for no PIN.
    mirovel::test::waitFor(m_root->session().signOut());
    ASSERT_TRUE(waitFor(Screen::signIn));
    // The namespace is spelled out because inside a TEST_F the plain name waitFor finds the
    // fixture's member, which takes a Screen, and that hides the free function. The free one waits
    // for a task to finish and hands back its result.
    mirovel::test::waitFor(m_root->session().signIn(QStringLiteral("ana@example.com"), password()));
    ASSERT_TRUE(waitFor(Screen::shell));
    // Something that must not happen cannot be polled for. The wait gives a second report 100 ms
    // to arrive; without it the count would be read before a late report and the check would pass
    // for the wrong reason.
    QTest::qWait(100);
    EXPECT_EQ(appOpens(userId), 1);
}

TEST_F(RootTest, TheServiceWordsNotificationsInTheLanguageTheAppIsUsedIn)
{
    const QString userId = account(QStringLiteral("ana@example.com"));
    company();
    // The profile starts out as Albanian while the app starts in English, so the stored value has
    // to change from sq to en for the first check to hold. Had it begun as en, the test would pass
    // even if the app wrote nothing.
    sql(QStringLiteral("UPDATE profiles SET locale = 'sq' WHERE id = ?"), {userId});
    start(); // in English
    ASSERT_TRUE(waitFor(Screen::shell));
    EXPECT_TRUE(QTest::qWaitFor([&] { return profileLocale(userId) == QStringLiteral("en"); }));

    // Changing the language in the running app must reach the profile as well. The write goes to
    // the service, so the row is polled and not read once.
    m_root->setLanguage(l10n::Lang::sr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return profileLocale(userId) == QStringLiteral("sr"); }));
}

TEST_F(RootTest, APositionIsEditedInTheConfiguratorOverTheShellAndComesBackOnlyWhenAdded)
{
    account(QStringLiteral("ana@example.com"));
    company();
    start();
    ASSERT_TRUE(waitFor(Screen::shell));
    auto *shell = m_window->findChild<QWidget *>(QStringLiteral("appShell"));
    ASSERT_NE(shell, nullptr);
    struct Case
    {
        const char *name;
        const char *button;
        bool added;
    };
    // Both ways out of the configurator run through the same steps: the add button must yield an
    // item, the close button an empty optional. The second round also shows that a finished edit
    // lets a new one begin.
    for (const Case c : {Case{"added", "addButton", true}, Case{"closed", "closeButton", false}}) {
        SCOPED_TRACE(c.name);
        catalog::ConfiguratorInput input;
        input.kind = QStringLiteral("door");
        input.qty = 3;
        // The task is kept and not waited for here. It finishes when a button in the configurator
        // is pressed, so waiting at this point would block the test before it could press one.
        auto edit = m_root->editPosition(input, 20);
        auto *page = m_window->findChild<QWidget *>(QStringLiteral("configuratorPage"));
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isVisible());
        EXPECT_FALSE(shell->isVisible()) << "the configurator takes the shell's place";
        // A second request while the first is open ends at once with an empty result, which is why
        // it can be waited for directly. The first edit must survive it: its button is pressed
        // afterwards and its result still counts.
        EXPECT_FALSE(mirovel::test::waitFor(m_root->editPosition(input, 20)).has_value())
            << "one configurator at a time";
        auto *button = page->findChild<QAbstractButton *>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        const std::optional<catalog::ConfiguredItem> item = mirovel::test::waitFor(edit);
        // The expected value decides between the two rounds: with addButton the optional must hold
        // the item, with closeButton it must be empty. Kind and quantity are then compared with
        // the input, so door and 3 have to come through the configurator unchanged.
        ASSERT_EQ(item.has_value(), c.added);
        if (item) {
            EXPECT_EQ(item->kind, QStringLiteral("door"));
            EXPECT_EQ(item->qty, 3);
        }
        // The page may outlive the answer by a turn of the event loop, so its going is polled. The
        // next round looks the page up by the same name and must not find the old one.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !m_window->findChild<QWidget *>(QStringLiteral("configuratorPage")); }));
        EXPECT_TRUE(shell->isVisible());
    }

    // Leaving the shell (signing out) ends an edit as a close.
    auto edit = m_root->editPosition(catalog::ConfiguratorInput{}, 18);
    // Here the user leaves while the edit is still pending and no button was pressed. The task has
    // to finish all the same, with an empty result, or whoever waits for the position would wait
    // without end.
    mirovel::test::waitFor(m_root->session().signOut());
    ASSERT_TRUE(waitFor(Screen::signIn));
    EXPECT_FALSE(mirovel::test::waitFor(edit).has_value());
}

TEST_F(RootTest, AnOwnersCompanyGetsItsStarterCatalogueSeededAndInstalledAndSignOutPutsTheDemonstrationBack)
{
    account(QStringLiteral("ana@example.com"));
    const QString companyId = company();
    start(1200, true);
    ASSERT_TRUE(waitFor(Screen::shell));
    EXPECT_FALSE(m_root->catalogIsDemo());
    const Json systems =
        sql(QStringLiteral("SELECT COUNT(*) FROM systems WHERE company_id = ?"), {companyId});
    // The count comes back as a Json value, and its type is checked before get<int>() reads it. An
    // answer of another kind then fails here with a clear message, not as an exception from the
    // conversion.
    ASSERT_TRUE(systems.is_number());
    EXPECT_GT(systems.get<int>(), 0) << "an owner's empty company is seeded on its first load";
    ASSERT_NE(m_root->companyServices(), nullptr);
    const std::shared_ptr<const catalog::Catalog> installed = m_root->companyServices()->catalog();
    EXPECT_FALSE(installed->isDemo());
    // Ties the installed catalogue to the stored rows: if seeding wrote 4 systems for this
    // company, the catalogue must list 4. The number itself is left open, so the starter set may
    // grow or shrink without touching this test.
    EXPECT_EQ(int(installed->catalogSystems().size()), systems.get<int>());
    EXPECT_TRUE(installed->articles().front().cost.has_value()) << "an owner reads purchase costs";

    mirovel::test::waitFor(m_root->session().signOut());
    ASSERT_TRUE(waitFor(Screen::signIn));
    EXPECT_EQ(m_root->companyServices(), nullptr)
        << "the company's catalogue goes with its services; the demonstration has its own";
}

TEST_F(RootTest, CatalogueFailureOpensTheShellOnTheDemonstrationCatalogueWithItsNotice)
{
    account(QStringLiteral("ana@example.com"));
    company();
    // The failure is switched on before start(), because the catalogue is loaded on the way to the
    // shell. Setting it after the shell is up would leave the first load successful.
    m_catalogFails = true;
    start();
    ASSERT_TRUE(waitFor(Screen::shell));
    EXPECT_TRUE(m_root->catalogIsDemo());
    ASSERT_NE(m_root->companyServices(), nullptr);
    // The root and the company's services each say which catalogue is in use, and both are
    // checked. The configurator and the pages must not work on different catalogues after a failed
    // load.
    EXPECT_TRUE(m_root->companyServices()->catalog()->isDemo());
    auto *notice = m_window->findChild<shared::MLabel *>(QStringLiteral("shellNotice"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), "Demo catalogue: prices are illustrative");
}

TEST_F(RootTest, NoCompanyGoesToSetUpAndASuspendedCompanyToItsNotice)
{
    account(QStringLiteral("ana@example.com"));
    start();
    ASSERT_TRUE(waitFor(Screen::companySetup));
    // The company is created and suspended before the session is refreshed, so the app learns of
    // both at once and goes from the set-up to the notice. A refresh between the two steps would
    // lead through the shell.
    const QString companyId = company();
    sql(QStringLiteral("UPDATE companies SET status = 'suspended' WHERE id = ?"), {companyId});
    mirovel::test::waitFor(m_root->session().refresh());
    ASSERT_TRUE(waitFor(Screen::suspended));
    auto *body = m_window->findChild<shared::MLabel *>(QStringLiteral("suspendedBody"));
    ASSERT_TRUE(body);
    EXPECT_EQ(body->text(), "Write to help@mirovel.test to reactivate it.");
    auto *signOut = m_window->findChild<QAbstractButton *>(QStringLiteral("suspendedSignOut"));
    ASSERT_TRUE(signOut);
    EXPECT_EQ(signOut->text(), "Sign out");
    signOut->click();
    EXPECT_TRUE(waitFor(Screen::signIn));
}

TEST_F(RootTest, AnOpenAppFollowsItsMemberWhenTheRoleOrTheAccessOrTheCompanysStatusChangesElsewhere)
{
    // How long the app waits between looks at a suspended company. It is shortened to 50 ms before
    // start() so that the reactivation further down is noticed within the test's own time limits.
    m_suspendedRecheck = std::chrono::milliseconds(50);
    signedInAs("sales", "windows", 1);
    start();
    ASSERT_TRUE(waitFor(Screen::shell));
    const QString userId = m_root->session().userId();
    const QString companyId = m_root->companyServices()->company().id;
    const QStringList salesModules = shellModules();
    // Makes sure finance is there to begin with. Its absence after the change of role would prove
    // nothing if a sales member had not seen it either.
    ASSERT_TRUE(salesModules.contains(QStringLiteral("finance")));

    // The owner makes the member production: the next move shows production's shell at once.
    sql(QStringLiteral("UPDATE memberships SET role = 'production' WHERE user_id = ?"), {userId});
    // The row was changed behind the app's back, so nothing happens until the app has a reason to
    // look. Moving to a module is that reason, even when the target is the dashboard already
    // shown.
    m_root->goTo(Module::dashboard);
    // Waits for a list that differs from the old one and is not empty. While the shell is being
    // replaced there may be no modules to list, and an empty list also differs from the old one,
    // so without the second condition the wait could end too early.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return shellModules() != salesModules && !shellModules().isEmpty(); }, 10000));
    EXPECT_FALSE(shellModules().contains(QStringLiteral("finance")));
    EXPECT_TRUE(shellModules().contains(QStringLiteral("production")));
    EXPECT_EQ(m_root->companyServices()->company().role, engine::roles::Production);

    // The operator suspends the company: the first request it refuses brings the notice, no restart.
    sql(QStringLiteral("UPDATE companies SET status = 'suspended' WHERE id = ?"), {companyId});
    // The request is made by the test itself but through m_client, the client the app works with.
    // Its refusal is therefore seen by the app too, which turns to the notice although none of its
    // own pages asked for anything.
    EXPECT_THROW(
        mirovel::test::waitFor(m_client->from(QStringLiteral("quotes")).select(QStringLiteral("id")).get()),
        client::BackendError);
    ASSERT_TRUE(waitFor(Screen::suspended));
    // Reactivated: the notice goes by itself and the shell is back, on the company's catalogue.
    sql(QStringLiteral("UPDATE companies SET status = 'active' WHERE id = ?"), {companyId});
    // No call is made between the update and this wait. The shell has to come back from the app's
    // own repeated look at the company, the one set to 50 ms above.
    ASSERT_TRUE(waitFor(Screen::shell));
    EXPECT_FALSE(m_root->catalogIsDemo());

    // The owner switches the member's access off: the next move leaves the company's screens.
    sql(QStringLiteral("UPDATE memberships SET is_active = ? WHERE user_id = ?"), {false, userId});
    // Again a move makes the app look at the membership. With the access gone there is no company
    // to show, so it lands on the set-up and the company's services are released.
    m_root->goTo(Module::quotes);
    EXPECT_TRUE(waitFor(Screen::companySetup));
    EXPECT_EQ(m_root->companyServices(), nullptr);
}

TEST_F(RootTest, AWriteRefusedBecauseTheOwnerSwitchedAccessOffSaysSoAndTheSetUpNamesTheCompanyFirst)
{
    // A write the service refuses as not the member's (a new measurement: 403) or of a row the
    // member no longer sees (a quote's change: 404), each while the app is open.
    const struct
    {
        const char *name;
        const char *role;
    } cases[] = {{"a measurement sent from the field", "field"}, {"a quote changed in the shell", "sales"}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The counter gives each round accounts of its own. The rounds share one service, so a
        // repeated address would meet the account left by the round before.
        signedInAs(c.role, "windows", ++n);
        const QString userId = m_client->session()->userId();
        const auto accessOff = [&] {
            sql(QStringLiteral("UPDATE memberships SET is_active = ? WHERE user_id = ?"), {false, userId});
        };
        if (QLatin1String(c.role) == QLatin1String("field")) {
            start();
            ASSERT_TRUE(waitFor(Screen::fieldHome));
            auto *home = m_window->findChild<features::field::FieldWorkerHome *>();
            ASSERT_TRUE(home && home->measures());
            auto *create = home->measures()->findChild<QAbstractButton *>(QStringLiteral("measuresNew"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return create->isVisible(); }));
            QTest::mouseClick(create, Qt::LeftButton);
            features::field::MeasureEditor *editor = nullptr;
            // The assignment inside the condition is intended: each poll asks for the editor
            // again, stores it in the outer variable and tests it against null. When the wait
            // succeeds, editor already points to the open one.
            ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = home->measures()->editor()) != nullptr; }));
            // Each std::pair is deduced as two const char pointers, because the literals decay.
            // That gives both elements the same type although the strings differ in length, which
            // the braced list needs to be looped over.
            for (const auto &[field, value] :
                 {std::pair{"lineWidth", "1200"}, std::pair{"lineHeight", "1400"}}) {
                auto *input = editor->findChild<QLineEdit *>(QString::fromLatin1(field));
                ASSERT_TRUE(input) << field;
                QTest::keyClicks(input, QString::fromLatin1(value));
            }
            // The access goes after the form is filled in and before it is sent. Switched off
            // earlier, the app might leave the editor on its own, and the refused write this case
            // is about would not take place.
            accessOff();
            QTest::mouseClick(editor->findChild<QAbstractButton *>(QStringLiteral("measureSend")),
                              Qt::LeftButton);
        } else {
            // The quote is made before the app starts, through a repository of the test's own. It
            // needs the company's id, which is read from the membership because signedInAs does
            // not hand it back here.
            data::Repo repo(
                *m_client, m_offline,
                textOf(QStringLiteral("SELECT company_id FROM memberships WHERE user_id = ?"), userId));
            const QString quoteId = mirovel::test::waitFor(repo.createQuote(std::nullopt));
            start();
            ASSERT_TRUE(waitFor(Screen::shell));
            m_root->openQuote(quoteId);
            auto *editor =
                m_window->findChild<features::quotes::QuoteEditorPage *>(QStringLiteral("quoteEditor"));
            ASSERT_TRUE(editor);
            // The discount is a change to a loaded quote, so the test waits until the quote has
            // been read. Only then is the access switched off, which leaves the saving of the
            // change as the request to be refused.
            ASSERT_TRUE(QTest::qWaitFor([editor] { return editor->quote().has_value(); }, 10000));
            accessOff();
            editor->document().setDiscount(5);
        }

        // The refusal is told as what it is, and the set-up says first whose access went.
        ASSERT_TRUE(waitFor(Screen::companySetup));
        // The overlay is looked up from the window at each call and its current message is read
        // afresh. The wait therefore sees a toast that appears after the screen has already
        // changed.
        const auto toast = [this] { return shared::ToastOverlay::of(m_window.get())->currentMessage(); };
        ASSERT_TRUE(QTest::qWaitFor([&] { return !toast().isEmpty(); }));
        EXPECT_EQ(toast(),
                  QStringLiteral("Not saved: your access to Dritare was switched off by its owner."));
        auto *text = m_window->findChild<shared::MLabel *>(QStringLiteral("accessOffText"));
        ASSERT_TRUE(text && text->isVisible());
        EXPECT_EQ(text->text(), QStringLiteral("Your access to Dritare was switched off by its owner."));
        auto *signOut = m_window->findChild<QAbstractButton *>(QStringLiteral("accessOffSignOut"));
        ASSERT_TRUE(signOut && signOut->isVisible());
        QTest::mouseClick(signOut, Qt::LeftButton);
        EXPECT_TRUE(waitFor(Screen::signIn));
        // The window goes before the next round signs in as somebody else. Left alive, the old app
        // would keep running on the same client and react to the new user's session.
        m_window.reset();
    }
}

TEST_F(RootTest, AfterARestartTheSetUpNamesTheCompanyWhoseAccessWentInTheMembersLanguage)
{
    signedInAs("accountant", "windows", 1);
    const QString userId = m_client->session()->userId();
    // The member used the app in English; their access went while it was closed.
    sql(QStringLiteral("UPDATE profiles SET locale = 'en' WHERE id = ?"), {userId});
    sql(QStringLiteral("UPDATE memberships SET is_active = ? WHERE user_id = ?"), {false, userId});
    // A new run starts in the default language.
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
    // The run begins in Albanian while the profile says English, so the English sentence below can
    // appear only once the app has taken the language from the profile.
    start();
    ASSERT_TRUE(waitFor(Screen::companySetup));
    auto *text = m_window->findChild<shared::MLabel *>(QStringLiteral("accessOffText"));
    ASSERT_TRUE(text) << "the set-up page says nothing of the access switched off";
    // The page may be built before the profile's language is known, so the same label is polled
    // until it changes. The text it holds at the end is printed on failure, which shows whether it
    // stayed in the other language or named something else.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return text->text() == QStringLiteral("Your access to Dritare was switched off by its owner.");
    })) << text->text().toStdString();
    EXPECT_EQ(m_window->findChild<shared::MLabel *>(QStringLiteral("setupTitle"))->text(),
              QStringLiteral("Set up your company"));
    EXPECT_TRUE(m_window->findChild<QWidget *>(QStringLiteral("accessOffSignOut"))->isVisible());
    // Laid out anew in the language it turned to: nothing of the notice is cut.
    QTest::qWait(100);
    EXPECT_EQ(shared::cutTexts(m_window.get()), QStringList());
    // A wrapped label needs a height that depends on its width. If the sentence takes 60 pixels at
    // the label's present width, a height of 40 left over from a shorter text would cut its last
    // line and fail here.
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));

    // Setting up a company of one's own says first where the member then works.
    auto *name = m_window->findChild<QLineEdit *>(QStringLiteral("companyNameInput"));
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("Dritaret e Mia"));
    QTest::mouseClick(m_window->findChild<QAbstractButton *>(QStringLiteral("setupSubmit")), Qt::LeftButton);
    // Submitting does not create the company at once: a question comes first, since this member
    // already belongs to a company whose access may return. The shell is reached only after the
    // question's own button is pressed.
    shared::MDialog *question = shownDialog();
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->findChild<shared::MLabel *>(QStringLiteral("ownCompanyText"))
                    ->text()
                    .startsWith(QStringLiteral("You will then work in Dritaret e Mia")));
    QTest::mouseClick(question->findChild<QAbstractButton *>(QStringLiteral("ownCompanySetUp")),
                      Qt::LeftButton);
    ASSERT_TRUE(waitFor(Screen::shell));
    EXPECT_EQ(m_root->companyServices()->company().name, QStringLiteral("Dritaret e Mia"));
    EXPECT_EQ(l10n::currentS().lang(), l10n::Lang::en);
    // The language survives the new company. The run started in Albanian, so a set-up that stored
    // the language of the start, not the one in use, would leave sq in the profile.
    EXPECT_EQ(profileLocale(userId), QStringLiteral("en"));
}

TEST_F(RootTest, AMemberLetInAgainReturnsToTheCompanyWithoutSigningInByTheSignalOrAUseOfTheWindow)
{
    // A field member and an accountant, let in again by their owner through the service (which says
    // so on the member's channel), or where the app hears nothing of it until its window is used.
    const struct
    {
        const char *name;
        const char *role;
        Screen company;
        bool signal;
    } cases[] = {{"a field member, by the signal", "field", Screen::fieldHome, true},
                 {"an accountant, by the signal", "accountant", Screen::shell, true},
                 {"a field member, by a click", "field", Screen::fieldHome, false},
                 {"an accountant, by a click", "accountant", Screen::shell, false}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        signedInAs(c.role, "windows", ++n);
        const QString userId = m_client->session()->userId();
        const QString companyId =
            textOf(QStringLiteral("SELECT company_id FROM memberships WHERE user_id = ?"), userId);
        // Where the signal lets the member in, the window's use looks once at the most.
        m_windowUseRecheck = c.signal ? std::chrono::hours(1) : std::chrono::milliseconds(0);
        start();
        // The recheck interval is chosen before the start. With an hour, the second way cannot let
        // the member in during the signal rounds; with 0 ms, each use of the window may look
        // again, which the click rounds rely on.
        ASSERT_TRUE(waitFor(c.company));

        // The owner, in an app of their own, switches the member's access off.
        client::Client owner(m_net, nullptr);
        // The owner acts through a client of their own, with a separate session, so the member's
        // sign-in in m_client is left untouched. The address follows the same number that
        // signedInAs was given for this round.
        mirovel::test::waitFor(
            owner.signInWithPassword(QStringLiteral("owner%1@example.com").arg(n), password()));
        // The update is narrowed by user and by company, so that just this membership changes. It
        // goes through the service and not through sql(), and that is what makes the member's app
        // hear of it.
        const auto setAccess = [&](bool on) {
            client::Query query = owner.from(QStringLiteral("memberships"));
            query.eq(QStringLiteral("user_id"), userId.toStdString())
                .eq(QStringLiteral("company_id"), companyId.toStdString())
                .minimal();
            mirovel::test::waitFor(query.update(Json{{"is_active", on}}));
        };
        setAccess(false);
        m_root->session().recheck(); // as a write it refuses does
        ASSERT_TRUE(waitFor(Screen::companySetup));
        auto *text = m_window->findChild<shared::MLabel *>(QStringLiteral("accessOffText"));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(), QStringLiteral("Your access to Dritare was switched off by its owner."));

        // Renamed meanwhile: a click on the page names it as it is now; access is still off.
        client::Query rename = owner.from(QStringLiteral("companies"));
        rename.eq(QStringLiteral("id"), companyId.toStdString()).minimal();
        mirovel::test::waitFor(rename.update(Json{{"name", "Dritare e Re"}}));
        auto *title = m_window->findChild<QWidget *>(QStringLiteral("setupTitle"));
        ASSERT_TRUE(title);
        // The click is left out of the signal rounds, because there the interval of an hour may
        // keep the app from looking again. In the click rounds the new name proves that a use of
        // the window really asks the service, while access stays off.
        if (!c.signal) {
            QTest::mouseClick(title, Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([&] {
                return text->text() ==
                       QStringLiteral("Your access to Dritare e Re was switched off by its owner.");
            })) << text->text().toStdString();
            EXPECT_EQ(m_root->screen(), Screen::companySetup);
        }

        // Let in again: the company comes back, as it is now, without signing in.
        if (c.signal) {
            setAccess(true);
        } else {
            // Written straight into the database, so no signal goes out. The wait and the check
            // that follow show that the app is still on the set-up, and the later return can then
            // be put down to the click.
            sql(QStringLiteral("UPDATE memberships SET is_active = ? WHERE user_id = ?"), {true, userId});
            QTest::qWait(100);
            EXPECT_EQ(m_root->screen(), Screen::companySetup) << "nothing heard of it yet";
            QTest::mouseClick(title, Qt::LeftButton);
        }
        ASSERT_TRUE(waitFor(c.company));
        ASSERT_TRUE(m_root->companyServices());
        EXPECT_EQ(m_root->companyServices()->company().id, companyId);
        EXPECT_EQ(m_root->companyServices()->company().name, QStringLiteral("Dritare e Re"));
        // The user id is the same as before the access went, so the return happened within the
        // existing session. The company's name is checked as well, since a remembered copy would
        // still carry the old one.
        EXPECT_EQ(m_root->session().userId(), userId) << "the same sign-in";
        m_window.reset();
    }
}

TEST_F(RootTest, ACompanyRenamedWhileTheAppIsOpenShowsItsNewNameOnEveryScreenBuiltAfter)
{
    account(QStringLiteral("ana@example.com"));
    company(QStringLiteral("Dritare"));
    start();
    ASSERT_TRUE(waitFor(Screen::shell));
    // The pointer is kept to compare identity later. A reload that replaced the services would
    // leave open pages holding the old ones, so after companyChanged() the same object must carry
    // the new name.
    features::shell::CompanyServices *services = m_root->companyServices();
    mirovel::test::waitFor(services->repo().saveCompany(Json{{"name", "Dritare e Re"}}));
    // What the company settings do after a save: the company is read again.
    mirovel::test::waitFor(m_root->run().companyChanged());
    EXPECT_EQ(m_root->companyServices(), services) << "the same company keeps its services";
    EXPECT_EQ(services->company().name, QStringLiteral("Dritare e Re"));
    // Going away and back makes the app build a new dashboard, whose header is filled from the
    // company as it is now. Staying on the dashboard would test the page that was built under the
    // old name.
    m_root->goTo(Module::quotes);
    m_root->goTo(Module::dashboard);
    // The dashboard built now (the one left before goes later).
    auto *page = m_root->shownPage();
    ASSERT_TRUE(page);
    // The search starts from the shown page and not from the window. For a moment the window may
    // hold two dashboards, and a search by name from the top could return the header of the one
    // that is about to go.
    auto *header = page->findChild<shared::PageHeader *>(QStringLiteral("dashboardHeader"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->title(), QStringLiteral("Dritare e Re"));
}

TEST_F(RootTest, FieldRoleGetsItsHomeAndNoCatalogue)
{
    account(QStringLiteral("owner@example.com"));
    const QString companyId = company();
    // The owner is signed out first so that member() can leave the field user signed in on the
    // shared client. The app then takes up that session when it starts.
    mirovel::test::waitFor(m_client->signOut());
    member(QStringLiteral("field@example.com"), companyId, QStringLiteral("field"));
    start();
    ASSERT_TRUE(waitFor(Screen::fieldHome));
    // A load that starts late would be missed by an immediate look at the counter, so it gets 100
    // ms to show itself before the count is required to be 0.
    QTest::qWait(100);
    EXPECT_EQ(m_catalogLoads, 0);

    // The home: the company's name, its language and account menus and the user's own measurements.
    auto *home = m_window->findChild<features::field::FieldWorkerHome *>(QStringLiteral("fieldWorkerHome"));
    ASSERT_TRUE(home);
    auto *lang = home->findChild<QAbstractButton *>(QStringLiteral("fieldHomeLang"));
    ASSERT_TRUE(lang);
    EXPECT_EQ(lang->text(), QStringLiteral("EN"));
    ASSERT_TRUE(home->measures());
    auto *heading = home->findChild<QLabel *>(QStringLiteral("measuresHeading"));
    EXPECT_EQ(heading->text(), QStringLiteral("My measurements"));
    // The language is switched by the menu's action, and then the same two pointers are read
    // again. The home must therefore change its words in place; a rebuilt home would leave lang
    // and heading pointing to widgets that are gone.
    home->languageMenu()->findChild<QAction *>(QStringLiteral("lang_sq"))->trigger();
    EXPECT_EQ(lang->text(), QStringLiteral("SQ"));
    EXPECT_EQ(heading->text(), QStringLiteral("Matjet e mia"));
    home->languageMenu()->findChild<QAction *>(QStringLiteral("lang_en"))->trigger();
    EXPECT_EQ(lang->text(), QStringLiteral("EN"));
    EXPECT_EQ(heading->text(), QStringLiteral("My measurements"));
    // Deleting the account asks for the typed word first; a dismissed question deletes nothing.
    shared::DialogSeam::reset();
    // The answer is put in place before the action runs, because the question looks for it when it
    // is asked. The reset before it clears answers and questions left from earlier, so that
    // exactly one question can be counted.
    shared::DialogSeam::dismissNext();
    home->accountMenu()->findChild<QAction *>(QStringLiteral("fieldHomeDelete"))->trigger();
    // The queue is empty once the question has taken its answer, which is the sign that it was
    // asked and dismissed. After that a short wait leaves time for a deletion, and the home must
    // still be on screen.
    EXPECT_TRUE(QTest::qWaitFor([] { return !shared::DialogSeam::hasAnswers(); }));
    EXPECT_EQ(shared::DialogSeam::asked().size(), 1);
    shared::DialogSeam::reset();
    QTest::qWait(50);
    EXPECT_EQ(m_root->screen(), Screen::fieldHome);
    QAction *signOut = home->accountMenu()->findChild<QAction *>(QStringLiteral("fieldHomeSignOut"));
    EXPECT_EQ(signOut->text(), QStringLiteral("Sign out"));
    EXPECT_EQ(home->accountMenu()->findChild<QAction *>(QStringLiteral("fieldHomeDelete"))->text(),
              QStringLiteral("Delete account"));
    signOut->trigger();
    EXPECT_TRUE(waitFor(Screen::signIn));
}

TEST_F(RootTest, SigningOutOverAMeasurementNotStoredAsksFirst)
{
    account(QStringLiteral("owner@example.com"));
    const QString companyId = company();
    mirovel::test::waitFor(m_client->signOut());
    member(QStringLiteral("field@example.com"), companyId, QStringLiteral("field"));
    start();
    ASSERT_TRUE(waitFor(Screen::fieldHome));
    auto *home = m_window->findChild<features::field::FieldWorkerHome *>(QStringLiteral("fieldWorkerHome"));
    ASSERT_TRUE(home && home->measures());
    auto *create = home->measures()->findChild<QAbstractButton *>(QStringLiteral("measuresNew"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return create->isVisible(); }));
    QTest::mouseClick(create, Qt::LeftButton);
    features::field::MeasureEditor *editor = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = home->measures()->editor()) != nullptr; }));
    auto *width = editor->findChild<QLineEdit *>(QStringLiteral("lineWidth"));
    ASSERT_TRUE(width);
    // Typing a width is what makes the editor hold something that is not stored. With an untouched
    // editor there would be nothing to ask about.
    QTest::keyClicks(width, QStringLiteral("1200"));

    QAction *signOut = home->accountMenu()->findChild<QAction *>(QStringLiteral("fieldHomeSignOut"));
    // The order of the answers matters. Keeping leaves the member signed in, so the action can be
    // triggered again; discarding signs out and must come last, and its result is checked after
    // the loop.
    for (const char *answer : {"leaveKeep", "leaveDiscard"}) {
        SCOPED_TRACE(answer);
        signOut->trigger();
        shared::MDialog *dialog = shownDialog();
        ASSERT_NE(dialog, nullptr) << "signed out without asking";
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Leave without saving?"));
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QString::fromLatin1(answer)), Qt::LeftButton);
        if (QLatin1String(answer) == QLatin1String("leaveKeep")) {
            QTest::qWait(100);
            EXPECT_EQ(m_root->screen(), Screen::fieldHome);
            // The editor must be the same object, not a new one with the text restored. Stopping
            // here also protects the next line, since width belongs to that editor and would be a
            // stale pointer if it had been replaced.
            ASSERT_EQ(home->measures()->editor(), editor);
            EXPECT_EQ(width->text(), QStringLiteral("1200"));
        }
    }
    EXPECT_TRUE(waitFor(Screen::signIn));
}

/** A page over the shell that would lose input: answers as told and counts the questions. */
class GuardedPage : public QWidget, public features::shell::LeaveGuard
{
public:
    using QWidget::QWidget;
    // The answer given to the next question. It starts as a refusal, so a test that forgets to set
    // it stays on the page.
    bool leave = false;
    int asked = 0;
    // Counts first and then answers, without waiting for anything, so the answer is ready as soon
    // as the body has run. The counter lets a test tell a way that asks once from one that skips
    // the question or asks twice.
    QCoro::Task<bool> mayLeave() override
    {
        ++asked;
        co_return leave;
    }
};

TEST_F(RootTest, EveryWayToAnotherModuleAsksAPageThatWouldLoseInput)
{
    account(QStringLiteral("ana@example.com"));
    company();
    start(1440);
    ASSERT_TRUE(waitFor(Screen::shell));
    auto *shell = m_window->findChild<features::shell::AppShell *>();
    ASSERT_TRUE(shell);
    // The window is the parent and so owns the page, which needs no deletion here. It is made
    // small and placed in a corner but shown, since it stands for a page open over the shell.
    auto *page = new GuardedPage(m_window.get());
    page->setGeometry(0, 0, 8, 8);
    page->show();

    // Each case pairs a way of leaving with a test for having left. The order is part of it: a
    // case must not begin where it is going, and signing out comes last because it ends the shell
    // that the others need.
    const struct
    {
        const char *name;
        std::function<void()> go;
        std::function<bool()> left;
    } cases[] = {
        {"the rail",
         [&] {
             QTest::mouseClick(shell->findChild<QAbstractButton *>(QStringLiteral("nav_customers")),
                               Qt::LeftButton);
         },
         [&] { return m_root->module() == Module::customers; }},
        {"the palette",
         [&] {
             // Opening the palette gives a task that ends when the palette closes. It is held
             // while the entry is clicked and waited for afterwards, so the dialog is gone before
             // the move is judged.
             auto palette = m_root->openPalette();
             shared::MDialog *dialog = shownDialog();
             ASSERT_NE(dialog, nullptr);
             QTest::mouseClick(
                 dialog->findChild<QAbstractButton *>(QStringLiteral("paletteModule_production")),
                 Qt::LeftButton);
             mirovel::test::waitFor(palette);
         },
         [&] { return m_root->module() == Module::production; }},
        {"a notification",
         [&] {
             app::AppNotification measured;
             measured.kind = engine::NotificationKind::measurementSent;
             m_root->openNotification(measured);
         },
         [&] { return m_root->module() == Module::field; }},
        {"signing out", [&] { emit shell->signOutRequested(); },
         [&] { return m_root->screen() == Screen::signIn; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Refusing comes first, then agreeing. For the rail, a refusal must leave the module other
        // than customers, so left() is false like leave; after agreement both are true. One
        // comparison thus covers both rounds.
        for (const bool leave : {false, true}) {
            page->leave = leave;
            page->asked = 0;
            c.go();
            QTest::qWait(50);
            EXPECT_EQ(page->asked, 1);
            EXPECT_EQ(c.left(), leave);
        }
    }
}

TEST_F(RootTest, AMeasurementSentNotificationOpensTheFieldModuleOnItsMeasurements)
{
    account(QStringLiteral("ana@example.com"));
    company();
    start();
    ASSERT_TRUE(waitFor(Screen::shell));
    app::AppNotification sent;
    sent.kind = engine::NotificationKind::measurementSent;
    m_root->openNotification(sent);
    EXPECT_EQ(m_root->module(), Module::field);
    auto *hub = m_window->findChild<features::field::FieldHub *>(QStringLiteral("fieldHub"));
    ASSERT_TRUE(hub);
    // Tab 1 holds the measurements and tab 0 the agenda. The notification has to ask for its tab
    // explicitly, because the module opens on the agenda when it is entered from the shell.
    EXPECT_EQ(hub->tab(), 1);
    ASSERT_TRUE(hub->measures());
    // From the shell the module opens on the agenda.
    m_root->goTo(Module::dashboard);
    m_root->goTo(Module::field);
    // The page shown before goes once the event loop turns.
    EXPECT_TRUE(QTest::qWaitFor([this, &hub] {
        // The hub is looked up anew in each poll. The old hub may still be found under the same
        // name at first, showing tab 1, and its pointer must not be used once it has gone; the
        // check ends on the new one, on tab 0.
        hub = m_window->findChild<features::field::FieldHub *>(QStringLiteral("fieldHub"));
        return hub && hub->tab() == 0;
    }));
    EXPECT_TRUE(hub && hub->agenda());
}

TEST_F(RootTest, OperatorGetsTheBackOfficeEvenWithAStoredPin)
{
    const QString userId = account(QStringLiteral("operator@mirovel.test"));
    mirovel::test::waitFor(m_pinLock.set(userId, QStringLiteral("1234")));
    // Setting a PIN also unlocks the current run. The reset brings back the state of a fresh
    // start, in which a member with a PIN would meet the lock, so that reaching the back office
    // says something.
    m_pinLock.reset();
    start();
    ASSERT_TRUE(waitFor(Screen::admin));
    // The lock might come up after the back office does, so the screen is looked at again after
    // 100 ms.
    QTest::qWait(100);
    EXPECT_EQ(m_root->screen(), Screen::admin);
}

TEST_F(RootTest, TheBackOfficeSpeaksAlbanianThroughoutAndTheChosenLanguageComesBackAfter)
{
    account(QStringLiteral("operator@mirovel.test"));
    start();
    ASSERT_TRUE(waitFor(Screen::admin));
    EXPECT_EQ(l10n::currentS().lang(), l10n::Lang::sq);
    QWidget *signOut = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (signOut = m_window->findChild<QWidget *>(QStringLiteral("adminSignOut"))); }));
    EXPECT_EQ(signOut->toolTip(), QStringLiteral("Dil"))
        << "the kit's words speak the back office's language";
    // The choice is accepted but has no effect on the words while the back office shows. It is not
    // lost either: after signing out the app speaks Serbian, the language chosen last, and not the
    // one from before the back office.
    m_root->setLanguage(l10n::Lang::sr);
    EXPECT_EQ(l10n::currentS().lang(), l10n::Lang::sq) << "no other language while it shows";

    mirovel::test::waitFor(m_root->session().signOut());
    ASSERT_TRUE(waitFor(Screen::signIn));
    EXPECT_EQ(l10n::currentS().lang(), l10n::Lang::sr) << "the language chosen last comes back after it";
}

TEST_F(RootTest, PinUserMeetsTheLockAndTheRightPinOpensTheShell)
{
    const QString userId = account(QStringLiteral("ana@example.com"));
    company();
    mirovel::test::waitFor(m_pinLock.set(userId, QStringLiteral("2468")));
    m_pinLock.reset(); // a new run
    start();
    // Read directly after start(), without waiting. A wait would let the app move on to the PIN
    // screen, and the state in between is what is checked.
    EXPECT_EQ(m_root->screen(), Screen::splash) << "the stored session is taken up behind the splash";
    ASSERT_TRUE(waitFor(Screen::pin));
    // The digits are sent to the screen widget itself, as typed on a keyboard, and no button is
    // pressed after them. The fourth digit completes the PIN and opens the shell.
    QTest::keyClicks(m_root->screenWidget(), QStringLiteral("2468"));
    EXPECT_TRUE(waitFor(Screen::shell));
}

TEST_F(RootTest, DrawerSignOutLocksTheRunAgain)
{
    const QString userId = account(QStringLiteral("ana@example.com"));
    company();
    mirovel::test::waitFor(m_pinLock.set(userId, QStringLiteral("2468"))); // unlocks this run
    // A width of 700 is used where other tests start at 1200 or 1440, because this one signs out
    // from the drawer. setting the PIN above has already unlocked the run, so the shell comes
    // without the lock.
    start(700);
    ASSERT_TRUE(waitFor(Screen::shell));
    auto *shell = m_window->findChild<features::shell::AppShell *>();
    shell->openDrawer();
    shell->drawer()->findChild<QAbstractButton *>(QStringLiteral("drawerSignOut"))->click();
    ASSERT_TRUE(waitFor(Screen::signIn));
    EXPECT_FALSE(m_pinLock.unlocked()) << "the lock was reset before signing out";
}

TEST_F(RootTest, AcceptedQuoteNotificationOpensThatQuote)
{
    account(QStringLiteral("ana@example.com"));
    const QString companyId = company();
    data::Repo repo(*m_client, m_offline, companyId);
    const QString quoteId = mirovel::test::waitFor(repo.createQuote(std::nullopt));
    start();
    ASSERT_TRUE(waitFor(Screen::shell));
    app::AppNotification accepted;
    accepted.kind = engine::NotificationKind::quoteAccepted;
    // The notification carries the quote's id as a plain string under quote_id. This is what the
    // app turns into the record of its page request, checked below before the editor itself is
    // looked at.
    accepted.data = Json{{"quote_id", quoteId.toStdString()}};
    m_root->openNotification(accepted);
    EXPECT_EQ(m_root->module(), Module::quotes);
    EXPECT_EQ(m_root->request().recordId, quoteId);
    auto *editor = m_window->findChild<features::quotes::QuoteEditorPage *>(QStringLiteral("quoteEditor"));
    ASSERT_TRUE(editor) << "the quote opens in its editor";
    EXPECT_EQ(editor->quoteId(), quoteId);
    // The editor is there as soon as the notification is opened, but its quote has to be read from
    // the service. The id is therefore checked at once and the content polled for.
    EXPECT_TRUE(QTest::qWaitFor([editor] { return editor->quote().has_value(); }, 10000));
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(RootTest, AnOpenQuoteReadsAgainWhenItsNotificationArrivesOrIsTapped)
{
    account(QStringLiteral("ana@example.com"));
    const QString companyId = company();
    data::Repo repo(*m_client, m_offline, companyId);
    const QString quoteId = mirovel::test::waitFor(repo.createQuote(std::nullopt));
    mirovel::test::waitFor(repo.setQuoteStatus(quoteId, QStringLiteral("sent")));
    start();
    ASSERT_TRUE(waitFor(Screen::shell));
    m_root->openQuote(quoteId);
    auto *editor = m_window->findChild<features::quotes::QuoteEditorPage *>(QStringLiteral("quoteEditor"));
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QTest::qWaitFor([editor] { return editor->quote().has_value(); }, 10000));
    EXPECT_EQ(editor->quote()->status, QStringLiteral("sent"));

    // The customer's answer changes the row elsewhere; its notification reaches the open editor.
    app::AppNotification answered;
    answered.kind = engine::NotificationKind::quoteAccepted;
    answered.data = Json{{"quote_id", quoteId.toStdString()}};
    // Changes the row without going through the app's repository, as an answer given on another
    // device would. The open editor still shows the old status until a notification makes it read
    // again.
    const auto answer = [&](const char *status) {
        sql(QStringLiteral("UPDATE quotes SET status = ? WHERE id = ?"),
            {QString::fromLatin1(status), quoteId});
    };
    answer("accepted");
    // First the arrival alone: the signal is emitted by hand and nobody taps anything. The second
    // round uses open(), the path of a tap, with another status so that the change cannot be left
    // over from the first.
    emit m_push.incoming(answered);
    EXPECT_TRUE(
        QTest::qWaitFor([editor] { return editor->quote()->status == QLatin1String("accepted"); }, 10000));
    answer("rejected");
    m_push.open(answered); // tapped in the bell: the same editor, read again
    EXPECT_TRUE(
        QTest::qWaitFor([editor] { return editor->quote()->status == QLatin1String("rejected"); }, 10000));
    // Tapping the notification of the quote already on screen must not replace its editor.
    // Comparing the pointers shows that the same page was kept and merely read again.
    EXPECT_EQ(m_window->findChild<features::quotes::QuoteEditorPage *>(QStringLiteral("quoteEditor")),
              editor);
}

TEST_F(RootTest, AQuoteChosenInThePaletteOrTheListOpensItsEditor)
{
    account(QStringLiteral("ana@example.com"));
    const QString companyId = company();
    data::Repo repo(*m_client, m_offline, companyId);
    const QString quoteId = mirovel::test::waitFor(repo.createQuote(std::nullopt));
    start(1440);
    ASSERT_TRUE(waitFor(Screen::shell));

    // The palette lists the quote; choosing it opens the editor.
    auto palette = m_root->openPalette();
    shared::MDialog *dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    // The number is read from the service and typed as the search text, so the quote has to be
    // found by what a user would know of it. With a single quote in the company, it is the row
    // with index 0.
    const QString number = mirovel::test::waitFor(repo.quote(quoteId)).number;
    auto *search = dialog->findChild<QLineEdit *>(QStringLiteral("paletteSearch"));
    ASSERT_TRUE(search);
    QTest::keyClicks(search, number);
    QAbstractButton *row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            row = dialog->findChild<QAbstractButton *>(QStringLiteral("paletteQuote_0"));
            return row != nullptr;
        },
        10000));
    QTest::mouseClick(row, Qt::LeftButton);
    mirovel::test::waitFor(palette);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_root->request().recordId == quoteId; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return m_window->findChild<QWidget *>(QStringLiteral("quoteEditor")) != nullptr; }, 5000));

    // Back to the list, whose row opens it again.
    m_root->closeQuote();
    features::quotes::QuotesPage *list = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            list = m_window->findChild<features::quotes::QuotesPage *>(QStringLiteral("quotesPage"));
            // The conditions run from left to right, and each protects the next: the page must
            // exist, then its table must have a model, and only then can rows be counted.
            // Visibility comes last, because a hidden list could not take the click.
            return list && list->list()->table()->model() &&
                   list->list()->table()->model()->rowCount() == 1 && list->isVisible();
        },
        10000));
    QTableView *view = list->list()->table()->view();
    // visualRect() answers in the viewport's coordinates, so the click is sent to the viewport and
    // not to the table around it. The centre of the cell avoids its borders.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, 0)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_root->request().recordId == quoteId; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return m_window->findChild<QWidget *>(QStringLiteral("quoteEditor")) != nullptr; }, 5000));
}

/** A tap on a row that opens another page replaces the page that holds the row; the row's view is
 *  still inside its mouse-release handling then, and must outlive it. */
TEST_F(RootTest, ARowOfTheNewestQuotesOpensItsQuoteWithoutPullingTheTableFromUnderTheClick)
{
    account(QStringLiteral("ana@example.com"));
    const QString companyId = company();
    data::Repo repo(*m_client, m_offline, companyId);
    QString quoteId;
    // Each round overwrites quoteId, so after the three rounds it holds the last quote made. The
    // table lists the newest first, which makes that quote row 0, the row clicked below.
    for (int i = 0; i < 3; ++i)
        quoteId = mirovel::test::waitFor(repo.createQuote(std::nullopt)); // newest first: row 0
    start(1440);
    ASSERT_TRUE(waitFor(Screen::shell));
    shared::MTable *table = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            table = m_window->findChild<shared::MTable *>(QStringLiteral("recentQuotesTable"));
            return table && table->model()->rowCount() == 3 && table->isVisible();
        },
        10000));
    // Scrolled to the newest quotes, as a user does below the set-up checklist.
    auto *scroll = qobject_cast<QScrollArea *>(
        m_window->findChild<QWidget *>(QStringLiteral("dashboardPage"))->findChild<shared::ScrollColumn *>());
    ASSERT_TRUE(scroll);
    scroll->ensureWidgetVisible(table, 0, 0);
    QTableView *view = table->view();
    // A QPointer turns null when its widget is destroyed. It can therefore be asked after the
    // click whether the table still exists, which a plain pointer could not answer.
    const QPointer<QWidget> guard(view);
    const QPoint at = view->visualRect(view->model()->index(0, 1)).center();
    // Press and release are sent separately because the page is replaced by the release. The view
    // is still working on that event when the new page is asked for, so deleting the old page has
    // to wait for the event loop.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(guard) << "the table was deleted inside its own mouse release";
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_root->request().recordId == quoteId; }, 5000));
    EXPECT_EQ(m_root->module(), Module::quotes);
    // The other half of the rule: the old dashboard must not stay for good either. The guard
    // turning null shows that it was deleted after the click had been dealt with.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !guard; })) << "the dashboard goes once the click is handled";
    auto *page = m_window->findChild<QWidget *>(QStringLiteral("quoteEditor"));
    ASSERT_TRUE(page) << "the newest quote opens in its editor";
    EXPECT_TRUE(page->isVisible());
}

/** Which modules a member sees, and that the palette, the navigator and notifications keep to it. */
TEST_F(RootTest, HiddenModulesAreHiddenEverywhere)
{
    struct Case
    {
        const char *role;
        const char *trade;
        QStringList shown;
    };
    // The lists give the modules in the shell's order, and the comparison depends on that order.
    // Role and trade both narrow them: production loses the sales and finance modules, and the
    // glass trade has no production, stock or field even for an owner.
    const std::vector<Case> cases = {
        {"production", "windows", {"dashboard", "production", "stock", "field", "catalog"}},
        {"owner", "glass", {"dashboard", "quotes", "customers", "finance", "catalog", "team"}},
        {"accountant",
         "windows",
         {"dashboard", "quotes", "customers", "production", "stock", "field", "finance", "catalog"}},
    };
    int n = 0;
    for (const Case &c : cases) {
        // The std::string in the middle is what makes this an addition of strings; two const char
        // pointers cannot be added.
        SCOPED_TRACE(c.role + std::string(" / ") + c.trade);
        signedInAs(c.role, c.trade, n++);
        start();
        ASSERT_TRUE(waitFor(Screen::shell));
        EXPECT_EQ(shellModules(), c.shown);
        for (const features::shell::ModuleEntry *entry : m_modules.all()) {
            SCOPED_TRACE(entry->id.toStdString());
            // Returning to the dashboard first gives a refused move a known place to stay. For
            // production, goTo(quotes) must leave the dashboard shown, so both sides are false;
            // for stock, both are true.
            m_root->goTo(Module::dashboard);
            m_root->goTo(entry->number);
            EXPECT_EQ(m_root->module() == entry->number, c.shown.contains(entry->id)) << "goTo";
        }
        m_root->goTo(Module::dashboard);
        app::AppNotification accepted;
        accepted.kind = engine::NotificationKind::quoteAccepted;
        // No quote with this id has been made. The module reached is all that is checked, so the
        // record does not have to exist.
        accepted.data = Json{{"quote_id", "q1"}};
        m_root->openNotification(accepted);
        EXPECT_EQ(m_root->module() == Module::quotes, c.shown.contains(QStringLiteral("quotes")));
        app::AppNotification measured;
        measured.kind = engine::NotificationKind::measurementSent;
        m_root->goTo(Module::dashboard);
        m_root->openNotification(measured);
        EXPECT_EQ(m_root->module() == Module::field, c.shown.contains(QStringLiteral("field")));

        // The palette's "Go to" list: every offered module but the team.
        auto palette = m_root->openPalette();
        shared::MDialog *dialog = shownDialog();
        ASSERT_NE(dialog, nullptr);
        for (const features::shell::ModuleEntry *entry : m_modules.all()) {
            // findChild returns a pointer, and storing it in a bool keeps just whether the entry
            // was found. The team is left out of the palette even for the owner who sees it in the
            // shell, hence the extra condition below.
            const bool listed = dialog->findChild<QWidget *>(QStringLiteral("paletteModule_") + entry->id);
            EXPECT_EQ(listed, c.shown.contains(entry->id) && entry->id != QLatin1String("team"))
                << entry->id.toStdString();
        }
        // Its actions: the modules' own, where the module is offered.
        EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("paletteAction_quotes.new")) != nullptr,
                  c.shown.contains(QStringLiteral("quotes")));
        EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("paletteAction_shell.palette")), nullptr);
        // The palette is closed and its task waited for before the window goes, so no dialog or
        // pending task is left over for the next role.
        dialog->reject();
        mirovel::test::waitFor(palette);
        // m_grab is released ahead of m_window, and the window before the next account signs in.
        // Each role thus starts with an app of its own.
        m_grab.reset();
        m_window.reset();
    }
}

TEST(RootModules, EveryModuleDeclaresItsOwnIdTitleAndIconInTheShellsOrder)
{
    // The registry is filled without a window, a service or a sign-in, so this checks the modules'
    // own declarations and nothing of what a role or a trade hides.
    features::shell::ModuleRegistry modules;
    registerModules(modules);
    const l10n::S en(l10n::Lang::en);
    const std::vector<std::pair<Module, QString>> expected{
        {Module::dashboard, en.mDashboard()},  {Module::quotes, en.mQuotes()},
        {Module::customers, en.mCustomers()},  {Module::production, en.mProduction()},
        {Module::stock, en.mStock()},          {Module::field, en.mField()},
        {Module::finance, en.mFinance()},      {Module::catalog, en.mCatalog()},
        {Module::team, QStringLiteral("Team")}};
    QStringList ids;
    ASSERT_EQ(modules.all().size(), qsizetype(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The loop counts with std::size_t to suit the vector, while Qt's containers are indexed
        // with the signed qsizetype, hence the cast. The sizes were compared before, so the index
        // is valid in both.
        const features::shell::ModuleEntry *entry = modules.all()[qsizetype(i)];
        SCOPED_TRACE(entry->id.toStdString());
        EXPECT_EQ(entry->number, expected[i].first);
        EXPECT_FALSE(entry->id.isEmpty());
        // Each id is compared with those gathered so far. A repeated one would make two modules
        // share the object names built from it, such as nav_ and paletteModule_.
        EXPECT_FALSE(ids.contains(entry->id));
        ids << entry->id;
        EXPECT_EQ(entry->title(en), expected[i].second);
        EXPECT_FALSE(features::shell::shellIcon(entry->icon).isNull()) << "an icon of the shell's set";
        EXPECT_EQ(entry->inPalette, entry->number != Module::team);
        EXPECT_TRUE(entry->page);
    }
}

TEST_F(RootTest, ANotificationOfEachKindLeadsWhereItAlwaysHas)
{
    using engine::NotificationKind;
    account(QStringLiteral("ana@example.com"));
    const QString companyId = company();
    data::Repo repo(*m_client, m_offline, companyId);
    const QString quoteId = mirovel::test::waitFor(repo.createQuote(std::nullopt));
    start();
    ASSERT_TRUE(waitFor(Screen::shell));
    struct Case
    {
        const char *name;
        // An empty optional stands for a kind this app does not know. Such a notification must
        // leave the user where they are, with an empty request.
        std::optional<NotificationKind> kind;
        Module module; // where the owner lands, from the dashboard
        features::shell::PageRequest request;
    };
    // A request is a tab followed by a record: {1, {}} is the second tab without a record, {0,
    // quoteId} the first tab with the quote. The owner sees all these modules, so the kind alone
    // decides where each case ends.
    const std::vector<Case> cases = {
        {"measurement_sent", NotificationKind::measurementSent, Module::field, {1, {}}},
        {"quote_accepted", NotificationKind::quoteAccepted, Module::quotes, {0, quoteId}},
        {"quote_declined", NotificationKind::quoteDeclined, Module::quotes, {0, quoteId}},
        {"member_joined", NotificationKind::memberJoined, Module::team, {}},
        {"message", NotificationKind::message, Module::dashboard, {}},
        {"a kind of a newer service", std::nullopt, Module::dashboard, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_root->goTo(Module::dashboard);
        app::AppNotification notification;
        notification.kind = c.kind;
        // The quote's id is attached to each kind, also to those that have no use for it. A
        // message carrying it must still stay on the dashboard, and a measurement must not hand it
        // on as its record.
        notification.data = Json{{"quote_id", quoteId.toStdString()}};
        m_root->openNotification(notification);
        EXPECT_EQ(m_root->module(), c.module);
        EXPECT_EQ(m_root->request(), c.request);
    }
}

TEST_F(RootTest, ControlKOpensOnePaletteOnlyOverTheShellAndKAloneTypes)
{
    account(QStringLiteral("ana@example.com"));
    start();
    ASSERT_TRUE(waitFor(Screen::companySetup));
    auto *name = m_window->findChild<QLineEdit *>(QStringLiteral("companyNameInput"));
    // The shortcut is pressed in a text field, where it could also end up as input. Afterwards a
    // plain k is typed, and the field must hold exactly k, so the first press left no letter
    // behind.
    QTest::keyClick(name, Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(m_root->isPaletteOpen()) << "no palette over the company set-up";
    QTest::keyClick(name, Qt::Key_K);
    EXPECT_EQ(name->text(), "k") << "k alone reaches the field";
    QTest::keyClicks(name, QStringLiteral("Dritare"));
    // Return in the phone field submits the form, so the set-up is finished from the keyboard
    // without pressing its button.
    QTest::keyClick(m_window->findChild<QLineEdit *>(QStringLiteral("phoneInput")), Qt::Key_Return);
    ASSERT_TRUE(waitFor(Screen::shell));
    QTest::keyClick(m_root->screenWidget(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(m_root->isPaletteOpen());
    QTest::keyClick(m_root->screenWidget(), Qt::Key_K, Qt::ControlModifier);
    int open = 0;
    // Dialogs are top-level widgets of the application, so they are counted there. Hidden ones are
    // skipped, since a dialog that was closed may exist a little longer.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<shared::MDialog *>(top); dialog && dialog->isVisible())
            ++open;
    EXPECT_EQ(open, 1) << "a second palette is never stacked";
}

TEST_F(RootTest, ThePaletteOpensWithItsSearchFieldFocusedSoTypingFindsAtOnce)
{
    account(QStringLiteral("ana@example.com"));
    company();
    start();
    ASSERT_TRUE(waitFor(Screen::shell));
    // Each way only opens the palette; the checks are shared by the loop. An ASSERT inside one of
    // these functions leaves just that function, and the loop's own wait then fails because no
    // palette opened.
    const std::vector<std::pair<const char *, std::function<void()>>> ways = {
        {"Ctrl+K", [this] { QTest::keyClick(m_root->screenWidget(), Qt::Key_K, Qt::ControlModifier); }},
        {"the shell's search box",
         [this] {
             auto *box = m_window->findChild<QAbstractButton *>(QStringLiteral("railSearch"));
             ASSERT_TRUE(box);
             QTest::mouseClick(box, Qt::LeftButton);
         }},
    };
    for (const auto &[name, open] : ways) {
        SCOPED_TRACE(name);
        open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_root->isPaletteOpen(); }));
        QLineEdit *search = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            // The dialog is searched for by its field and not taken as the first one found. The
            // search field may be set up after the palette counts as open, so the whole lookup is
            // repeated until it succeeds.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<shared::MDialog *>(top); dialog && dialog->isVisible())
                    search = dialog->findChild<QLineEdit *>(QStringLiteral("paletteSearch"));
            return search != nullptr;
        }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return search->hasFocus(); }, 2000));
        // Typed keys go where the keyboard focus is: the search field.
        QWidget *focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        // The keys are sent to whichever widget has the focus and not to the search field
        // directly. Sent to the field, they would arrive there even if the focus were elsewhere,
        // and the check would show nothing.
        QTest::keyClicks(focused, QStringLiteral("fin"));
        EXPECT_EQ(search->text(), "fin");
        shared::MDialog::of(search)->reject();
        // The next way must open a palette of its own, and a second one is not stacked on an open
        // one. Its loop would otherwise find the search field that still holds fin.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_root->isPaletteOpen(); }));
    }
}

TEST_F(RootTest, AModulesActionChosenInThePaletteRunsThroughTheRegistry)
{
    account(QStringLiteral("ana@example.com"));
    company();
    start();
    ASSERT_TRUE(waitFor(Screen::shell));
    const features::shell::Action *action = m_root->actions().find(QStringLiteral("quotes.new"));
    ASSERT_NE(action, nullptr) << "the quotes module registers it with its entry";
    EXPECT_EQ(action->module, Module::quotes);
    ASSERT_NE(m_root->actions().find(QStringLiteral("shell.palette")), nullptr);

    auto palette = m_root->openPalette();
    shared::MDialog *dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    auto *newQuote = dialog->findChild<QAbstractButton *>(QStringLiteral("paletteAction_quotes.new"));
    ASSERT_NE(newQuote, nullptr);
    EXPECT_EQ(newQuote->text(), QStringLiteral("New quote"));
    QTest::mouseClick(newQuote, Qt::LeftButton);
    // The palette's task ends before the action's own dialog is looked for. Otherwise the dialog
    // found next could be the palette itself.
    mirovel::test::waitFor(palette);
    // Without a customer the customer choice comes first; "No customer" goes on without one.
    QAbstractButton *none = nullptr;
    // Between the palette and the customer choice there may be no dialog at all, so shownDialog()
    // can give null and is tested before it is searched. The pointer found in the last poll is the
    // one clicked afterwards.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shared::MDialog *choice = shownDialog();
            none = choice ? choice->findChild<QAbstractButton *>(QStringLiteral("customerNone")) : nullptr;
            return none != nullptr;
        },
        10000));
    QTest::mouseClick(none, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return m_root->module() == Module::quotes && !m_root->request().recordId.isEmpty(); }, 10000))
        << "a new quote, opened";
}

/** The palette's actions, in the order of registration, listed in the palette open over the
 *  shell; the palette is dismissed again. */
QStringList paletteActions(MirovelApp &root, shared::MDialog *(*shown)())
{
    // The dialog is found through the function passed in, because this helper stands outside the
    // fixture and cannot call shownDialog() by itself. The fixture's function is static, so its
    // address is an ordinary function pointer.
    auto palette = root.openPalette();
    shared::MDialog *dialog = shown();
    QStringList listed;
    // An ASSERT cannot be used in a function that returns a value. The odd entry makes a
    // comparison with a full list fail and shows in the message what went wrong.
    if (!dialog)
        return {QStringLiteral("no palette")};
    // Goes through the registered actions and keeps those that have a button in the dialog. The
    // result follows the registry's order and not the layout of the palette, and the lists it is
    // compared with are written in that order.
    for (const features::shell::Action *action : root.actions().all())
        if (dialog->findChild<QWidget *>(QStringLiteral("paletteAction_") + action->id))
            listed << action->id;
    dialog->reject();
    mirovel::test::waitFor(palette);
    return listed;
}

/** What each role is offered in the palette: the actions of the modules it sees that it may do,
 *  and none that its pages would not let it do. */
TEST_F(RootTest, ThePaletteOffersEachRoleTheActionsItMayDoAndNoOther)
{
    struct Case
    {
        const char *role;
        const char *trade;
        QStringList actions;
    };
    const QStringList managers{"quotes.new",         "customers.new",      "stock.newPurchaseOrder",
                               "stock.newSupplier",  "stock.addOffcut",    "field.newVisit",
                               "finance.newInvoice", "finance.newExpense", "catalog.newArticle",
                               "catalog.import",     "team.addMember"};
    // Trade and role are both at work: the owner in windows gets the 11 managers' actions, while
    // the owner in glass gets 7, because the three of stock and the one of field belong to modules
    // that trade does not show.
    const std::vector<Case> cases = {
        {"owner", "windows", managers},
        {"admin", "windows", managers},
        {"sales",
         "windows",
         {"quotes.new", "customers.new", "stock.addOffcut", "field.newVisit", "finance.newInvoice"}},
        {"production", "windows", {"stock.addOffcut"}},
        {"accountant",
         "windows",
         {"quotes.new", "customers.new", "stock.newPurchaseOrder", "stock.newSupplier", "finance.newInvoice",
          "finance.newExpense"}},
        {"partner", "windows", {"quotes.new", "customers.new"}},
        {"owner",
         "glass",
         {"quotes.new", "customers.new", "finance.newInvoice", "finance.newExpense", "catalog.newArticle",
          "catalog.import", "team.addMember"}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.role + std::string(" / ") + c.trade);
        signedInAs(c.role, c.trade, n++);
        start();
        ASSERT_TRUE(waitFor(Screen::shell));
        EXPECT_EQ(paletteActions(*m_root, &shownDialog), c.actions);
        m_grab.reset();
        m_window.reset();
    }
}

/** An action chosen in the palette opens what the page's own button opens, on the module's page. */
TEST_F(RootTest, AnActionFromThePaletteOpensWhatItsButtonOpens)
{
    account(QStringLiteral("ana@example.com"));
    company();
    start(1200, true);
    ASSERT_TRUE(waitFor(Screen::shell));
    struct Case
    {
        const char *action;
        Module module;
        int tab;
        const char *button;
    };
    const std::vector<Case> cases = {
        {"customers.new", Module::customers, 0, "customersNew"},
        {"stock.newSupplier", Module::stock, 3, "stockAction"},
        {"stock.addOffcut", Module::stock, 1, "stockAction"},
        {"field.newVisit", Module::field, 0, "fieldNew"},
        {"finance.newInvoice", Module::finance, 1, "financeNew"},
        {"finance.newExpense", Module::finance, 3, "financeNew"},
        {"catalog.newArticle", Module::catalog, 0, "newButton"},
        {"team.addMember", Module::team, 0, "addMemberButton"},
    };
    // The dialog each opens, dismissed at once; its title is what tells one from another.
    const auto opened = [] {
        (void)QTest::qWaitFor([] { return !shared::DialogSeam::asked().isEmpty(); }, 10000);
        // The titles are copied before the reset clears them. The reset also leaves the record
        // empty for the next question, so the button's dialog and the palette's are not counted
        // together.
        const QStringList asked = shared::DialogSeam::asked();
        shared::DialogSeam::reset();
        return asked;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        // The button is reached on the tab the action belongs to. Stock uses one button,
        // stockAction, for several tabs, so tab 3 gives a supplier and tab 1 an offcut.
        m_root->goTo(c.module, c.tab);
        QAbstractButton *button = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return (button = features::shell::pressableButton(m_root->shownPage(), QLatin1String(c.button)));
        }));
        // The dismissal is queued before the click, because the dialog takes its answer when it
        // opens. Its title is recorded all the same, and that is what the two paths are compared
        // by.
        shared::DialogSeam::dismissNext();
        QTest::mouseClick(button, Qt::LeftButton);
        const QStringList byButton = opened();
        ASSERT_EQ(byButton.size(), 1) << "the button opens one dialog";

        // The palette is opened from the dashboard so that the action has to bring its module and
        // tab itself. Started from the module's own page, the last two checks would hold without
        // any move.
        m_root->goTo(Module::dashboard);
        auto palette = m_root->openPalette();
        shared::MDialog *dialog = shownDialog();
        ASSERT_NE(dialog, nullptr);
        auto *entry =
            dialog->findChild<QAbstractButton *>(QStringLiteral("paletteAction_") + QLatin1String(c.action));
        ASSERT_NE(entry, nullptr);
        shared::DialogSeam::dismissNext();
        QTest::mouseClick(entry, Qt::LeftButton);
        mirovel::test::waitFor(palette);
        EXPECT_EQ(opened(), byButton);
        EXPECT_EQ(m_root->module(), c.module);
        EXPECT_EQ(m_root->request().tab, c.tab);
    }
}

/** An open order's and an open invoice's actions: offered while they are shown, to the roles whose
 *  page shows the button; the payment runs as the invoice's own button does. */
TEST_F(RootTest, TheShownOrdersAndInvoicesActionsAreOfferedToThoseWhoMayUseThem)
{
    account(QStringLiteral("owner@example.com"));
    const QString companyId = company();
    data::Repo repo(*m_client, m_offline, companyId);
    const QString quoteId = mirovel::test::waitFor(repo.createQuote(std::nullopt));
    // The quote is marked as sent before it is made into an order, the way a quote passes on its
    // way to the customer's yes.
    mirovel::test::waitFor(repo.setQuoteStatus(quoteId, QStringLiteral("sent")));
    const QString orderId = mirovel::test::waitFor(repo.quoteToOrder(quoteId));
    // One line of 1 times 80 at a VAT rate of 0 makes an invoice of 80 with nothing paid on it.
    // The open sum is what gives the payment button and its action something to do.
    const Json invoice{
        {"p_company", companyId.toStdString()},
        {"p_customer", nullptr},
        {"p_lines", Json::array({Json{{"description", "Montim"}, {"qty", 1}, {"unit_price", 80}}})},
        {"p_vat_rate", 0},
        {"p_due_days", 10},
        {"p_notes", ""}};
    const QString invoiceId = QString::fromStdString(
        mirovel::test::waitFor(repo.rpc(QStringLiteral("create_invoice"), invoice)).get<std::string>());

    struct Case
    {
        const char *role;
        QStringList onOrder;   // the production actions listed over the order
        QStringList onInvoice; // the finance actions listed over the invoice
    };
    const std::vector<Case> cases = {
        {"owner",
         {"production.labels", "production.nextStage"},
         {"finance.newInvoice", "finance.newExpense", "finance.recordPayment"}},
        {"production", {"production.labels", "production.nextStage"}, {}},
        {"accountant",
         {"production.labels"},
         {"finance.newInvoice", "finance.newExpense", "finance.recordPayment"}},
        {"sales",
         {"production.labels", "production.nextStage"},
         {"finance.newInvoice", "finance.recordPayment"}},
    };
    const auto of = [](const QStringList &listed, const QString &module) {
        QStringList result;
        // The dot is part of the prefix, so an id counts only when its module's name matches in
        // full. production.cutList is dropped because the lists here are about the shown order:
        // from quotes.new, production.labels and production.cutList just production.labels
        // remains.
        for (const QString &id : listed)
            if (id.startsWith(module + QLatin1Char('.')) && id != QLatin1String("production.cutList"))
                result << id;
        return result;
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.role);
        // The owner comes first and is already signed in from the preparation above. The others
        // sign out whoever was there and join the same company, so that all roles look at the same
        // order and invoice.
        if (QLatin1String(c.role) != QLatin1String("owner")) {
            mirovel::test::waitFor(m_client->signOut());
            member(QStringLiteral("member%1@example.com").arg(n++), companyId, QString::fromLatin1(c.role));
        }
        start();
        ASSERT_TRUE(waitFor(Screen::shell));
        EXPECT_EQ(of(paletteActions(*m_root, &shownDialog), QStringLiteral("production")), QStringList())
            << "no order shown";

        // The order's actions depend on the order being on screen. The palette is therefore asked
        // once before this and once after its label button can be pressed, which shows that the
        // page has loaded.
        m_root->openOrder(orderId);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return features::shell::pressableButton(m_root->shownPage(), QStringLiteral("orderLabels"));
            },
            10000));
        EXPECT_EQ(of(paletteActions(*m_root, &shownDialog), QStringLiteral("production")), c.onOrder);

        m_root->goTo(Module::finance, features::finance::FinancePage::invoicesTab);
        // For a role without the finance module the move is refused and another page stays, so the
        // cast gives null. The other branch then requires the expected list to be empty, and a
        // role that should have finance cannot slip through it.
        if (auto *finance = qobject_cast<features::finance::FinancePage *>(m_root->shownPage())) {
            finance->showInvoice(invoiceId);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return features::shell::pressableButton(finance, QStringLiteral("invoicePay")); },
                10000));
            EXPECT_EQ(of(paletteActions(*m_root, &shownDialog), QStringLiteral("finance")), c.onInvoice);
            // The palette's payment is the invoice's own: its payment form, for that invoice.
            auto palette = m_root->openPalette();
            shared::MDialog *dialog = shownDialog();
            ASSERT_NE(dialog, nullptr);
            auto *pay =
                dialog->findChild<QAbstractButton *>(QStringLiteral("paletteAction_finance.recordPayment"));
            ASSERT_NE(pay, nullptr);
            shared::DialogSeam::dismissNext();
            QTest::mouseClick(pay, Qt::LeftButton);
            mirovel::test::waitFor(palette);
            EXPECT_TRUE(QTest::qWaitFor([] { return !shared::DialogSeam::asked().isEmpty(); }, 10000));
            // The palette's entry must lead to the payment form and to no other dialog: exactly
            // one question with that title. The title is taken from the finance texts in the
            // current language, so it follows a change of wording.
            EXPECT_EQ(shared::DialogSeam::asked(),
                      QStringList{features::finance::texts::recordPayment(l10n::currentS())});
            shared::DialogSeam::reset();
        } else {
            EXPECT_TRUE(c.onInvoice.isEmpty()) << "the finance module is not offered";
        }
        m_grab.reset();
        m_window.reset();
    }
}

/** Accounts confirm with the mailed code here. */
class RootSignUpTest : public RootTest
{
protected:
    RootSignUpTest() : RootTest(false) {}
};

TEST_F(RootSignUpTest, SignUpWithTheMailedCodeThenCompanySetUpThenTheShell)
{
    start();
    ASSERT_TRUE(waitFor(Screen::signIn));
    QWidget *page = m_root->screenWidget();
    page->findChild<QAbstractButton *>(QStringLiteral("switchLink"))->click();
    QTest::keyClicks(page->findChild<QLineEdit *>(QStringLiteral("nameInput")), QStringLiteral("Ana Hoxha"));
    QTest::keyClicks(page->findChild<QLineEdit *>(QStringLiteral("emailInput")),
                     QStringLiteral("ana@example.com"));
    QTest::keyClicks(page->findChild<QLineEdit *>(QStringLiteral("passwordInput")), password());
    page->findChild<QAbstractButton *>(QStringLiteral("submitButton"))->click();
    auto *signIn = qobject_cast<features::auth::SignInPage *>(page);
    // Submitting sends the request and the page turns to the code step when the answer comes. The
    // code is taken only after that, since it is mailed as part of the sign-up.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return signIn->mode() == features::auth::SignInPage::Mode::signUpCode; }, 10000));
    const QString code = takeCode(QStringLiteral("ana@example.com"));
    // Stops here when no full code was mailed. An empty or short text typed into the field would
    // fail later, at a screen that does not come, with less to go on.
    ASSERT_EQ(code.size(), 6);
    QTest::keyClicks(page->findChild<QLineEdit *>(QStringLiteral("codeInput")), code);
    // The same submit button serves the form and the code step, so it is looked up by the same
    // name and means something different now.
    page->findChild<QAbstractButton *>(QStringLiteral("submitButton"))->click();
    ASSERT_TRUE(waitFor(Screen::companySetup));
    QTest::keyClicks(m_window->findChild<QLineEdit *>(QStringLiteral("companyNameInput")),
                     QStringLiteral("Dritare"));
    m_window->findChild<QAbstractButton *>(QStringLiteral("setupSubmit"))->click();
    ASSERT_TRUE(waitFor(Screen::shell));
    // The founder of a new company is its owner and sees the full set, the nine modules from the
    // dashboard to the team.
    EXPECT_EQ(m_window->findChild<features::shell::AppShell *>()->items().size(), 9);
}

TEST_F(RootSignUpTest, OnAFreshInstallSigningUpTheListedOperatorAddressOpensTheBackOffice)
{
    start();
    ASSERT_TRUE(waitFor(Screen::signIn));
    QWidget *page = m_root->screenWidget();
    page->findChild<QAbstractButton *>(QStringLiteral("switchLink"))->click();
    QTest::keyClicks(page->findChild<QLineEdit *>(QStringLiteral("nameInput")),
                     QStringLiteral("Bora Operatore"));
    QTest::keyClicks(page->findChild<QLineEdit *>(QStringLiteral("emailInput")),
                     QStringLiteral("Operator@Mirovel.test"));
    QTest::keyClicks(page->findChild<QLineEdit *>(QStringLiteral("passwordInput")), password());
    page->findChild<QAbstractButton *>(QStringLiteral("submitButton"))->click();
    auto *signIn = qobject_cast<features::auth::SignInPage *>(page);
    // The address is typed with capitals and its code fetched under the lower-case form. The
    // service must therefore treat both as one address, for the mail as well as for the list of
    // operators.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return signIn->mode() == features::auth::SignInPage::Mode::signUpCode; }, 10000));
    QTest::keyClicks(page->findChild<QLineEdit *>(QStringLiteral("codeInput")),
                     takeCode(QStringLiteral("operator@mirovel.test")));
    page->findChild<QAbstractButton *>(QStringLiteral("submitButton"))->click();
    ASSERT_TRUE(waitFor(Screen::admin));
    // No company set-up: the back office loads the service's figures at once.
    auto *admin = m_window->findChild<features::back_office::AdminPage *>();
    ASSERT_NE(admin, nullptr);
    // Reaching the screen is not enough: the page's loader has to end in the loaded state, which
    // takes answers from the service. A new operator without rights to the figures would stop
    // short of it.
    EXPECT_TRUE(QTest::qWaitFor(
        [admin] { return admin->loader()->state() == shared::LoaderView::State::loaded; }, 10000));
}

} // namespace
} // namespace mirovel
