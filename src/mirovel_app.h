#pragma once

#include "features/shell/action_registry.h"
#include "features/shell/module_registry.h"
#include "features/shell/navigator.h"
#include "features/shell/services.h"
#include "l10n/lang.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace mirovel::app {
class AppSession;
class PinLock;
class Push;
struct AppNotification;
} // namespace mirovel::app

namespace mirovel::catalog {
class Catalog;
}

namespace mirovel::client {
class Client;
}

namespace mirovel::data {
class KeyValueStore;
class Offline;
} // namespace mirovel::data

namespace mirovel::features::shell {
class AppShell;
}

namespace mirovel::features::profile {
class ProfilePage;
}

namespace mirovel {

/** What the root takes from the composition root besides the run's single instances. */
struct RootOptions
{
    /** Start in sign-up mode; pre-fill the sign-in address. */
    bool signup = false;
    QString email;
    /** This build's id (14 digits), reported with each app opening. */
    QString buildId;
    /** The operator's support address shown to a suspended company. */
    QString supportEmail;
    /** A seam for tests; by default the root loads the company's catalogue from the service
     *  (costs and seeding as the member's role allows). It throws when it cannot load, and the
     *  company's services then hold the demonstration catalogue; null also stands for it. */
    std::function<QCoro::Task<std::shared_ptr<const catalog::Catalog>>(app::Company company)> loadCatalog;
    /** How often the suspended notice looks whether the company was reactivated. */
    std::chrono::milliseconds suspendedRecheck{30'000};
    /** The company set-up page looks whether the member was let in (again) whenever the window is
     *  used, at most this often. */
    std::chrono::milliseconds windowUseRecheck{3'000};
};

/** The root of the app: owns the session and the navigation state, chooses the one screen the
 *  window shows (splash, sign-in, back office, PIN lock, company set-up, suspended notice, field
 *  worker's home or the shell), follows the selected company (its services, notifications,
 *  catalogue, the report of the app opening) and carries out the pages' navigation requests.
 *  Modules hidden from the member's role or trade are never opened: not from the shell, the
 *  palette, a notification or a page's request.
 *
 *  Object names: the current screen's own (signInPage, configuratorPage (also over the shell while
 *  a position is edited), pinScreen, companySetupPage,
 * appShell, splash, suspendedNotice, adminPage, fieldWorkerHome), demoCatalogNotice. */
class MirovelApp : public QWidget, public features::shell::Navigator
{
    Q_OBJECT
public:
    enum class Screen { splash, signIn, demo, admin, pin, companySetup, suspended, fieldHome, shell };

    /** None of the references is owned; all outlive the root. The modules are registered. */
    MirovelApp(client::Client &client, data::Offline &offline, app::Push &push, app::PinLock &pinLock,
               data::KeyValueStore &preferences, const features::shell::ModuleRegistry &modules,
               RootOptions options, QWidget *parent = nullptr);
    ~MirovelApp() override;

    Screen screen() const { return m_screen; }
    QWidget *screenWidget() const { return m_screenWidget; }
    app::AppSession &session() { return *m_session; }
    features::shell::RunServices &run() { return *m_run; }
    /** The selected company's services; null without a company. */
    features::shell::CompanyServices *companyServices() const { return m_company.get(); }
    features::shell::Module module() const { return m_module; }
    /** What the module shown was asked to show: its tab and the record open in it (a quote, an
     *  order). */
    const features::shell::PageRequest &request() const { return m_request; }
    bool catalogIsDemo() const { return m_catalogDemo; }
    bool isPaletteOpen() const { return m_paletteOpen; }
    /** The shell's actions ("shell.palette": Ctrl/Meta+K) and the modules'. */
    const features::shell::ActionRegistry &actions() const { return m_actions; }

    /** The screens' language, stored as the one the user's notifications are worded in; while the
     *  back office shows (Albanian alone) it is kept for when the back office closes. */
    void setLanguage(l10n::Lang lang);
    void setDark(bool dark);

    // Navigator
    void goTo(features::shell::Module module, int tab = 0) override;
    void openQuote(const QString &quoteId) override;
    void closeQuote() override;
    void openOrder(const QString &orderId) override;
    void closeOrder() override;
    void newQuote(const std::optional<data::Customer> &customer) override;
    void openProfile() override;
    QWidget *shownPage() const override;
    QCoro::Task<std::optional<catalog::ConfiguredItem>> editPosition(catalog::ConfiguratorInput input,
                                                                     double vatRate) override;

    /** Opens the module a notification is about, when the member may see it. */
    void openNotification(const app::AppNotification &notification);
    /** The command palette over the shell; nothing on any other screen or while one is open. */
    QCoro::Task<> openPalette();

signals:
    /** The configurator of editPosition closed, added to or not. */
    void editorClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /** The shell's own actions and, through their entries, the modules'. */
    void registerActions();
    void sessionChanged();
    void followCompany();
    /** The window was used (activated, clicked) while the company set-up page shows: the memberships
     *  are read again, at most once in RootOptions::windowUseRecheck, a use meanwhile looking once
     *  that time is up. */
    void lookAgainOnUse();
    /** The kit's standing check (shared::toldAsStanding): once the re-read a refusal started has
     *  ended, a write refused because the member's access to the company was switched off meanwhile
     *  is told (once for that loss, however many writes it refused); false when the member still
     *  has a company. */
    QCoro::Task<bool> tellLostAccess();
    QCoro::Task<> reloadCatalog();
    static QCoro::Task<std::shared_ptr<const catalog::Catalog>>
    loadCatalog(client::Client &client, data::Offline &offline, app::Company company);
    void trackOpen();
    /** Stores the screens' language as the one the service words the user's notifications in. */
    void saveLocale();
    /** Once per user and run, while no language was picked in it: takes the language the user's
     *  profile holds (the one the app was last used in) for the screens. */
    QCoro::Task<> followStoredLanguage();
    void route();
    /** The configurator on the demonstration catalogue, closing back to sign-in. */
    QWidget *demoConfigurator();
    void show(Screen screen, QWidget *widget);
    void refreshShell();
    QWidget *modulePage(QWidget *parent);
    void resetNavigation();
    void retireCompany();
    bool offered(features::shell::Module module) const;
    void signOutFromLock();
    void showIncoming(const app::AppNotification &notification);
    QCoro::Task<> createQuote(std::optional<QString> customerId);
    /** Asks for the customer of a new quote (or none); a dismissed choice creates nothing. */
    QCoro::Task<> chooseCustomerAndCreate();
    void closeProfile();
    /** Shows `page` over the whole window, in the shell's place, until it closes; the shell keeps
     *  its state. */
    void showOverShell(QWidget *page);
    /** Closes a page shown over the shell and shows the shell again; nothing for none. */
    void closeOverShell(QWidget *page);
    /** Ends the position edit on show, as a close. */
    void closeEditor();
    /** Asks, deletes the signed-in user's account and signs out (the profile page and the drawer). */
    void deleteAccount();
    /** Carries out `go` once every page shown that would lose input by it may go (features::shell::
     *  LeaveGuard): at once when none would, after the user's answer otherwise, never when one stays. */
    QCoro::Task<> leaveThen(std::function<void()> go);
    /** The user's sign-out from the shell, the profile or the field home: the run locked again first,
     *  so the next user is asked for a PIN. */
    void signOutByUser();

    client::Client &m_client;
    app::PinLock &m_pinLock;
    app::Push &m_push;
    const features::shell::ModuleRegistry &m_modules;
    features::shell::ActionRegistry m_actions;
    RootOptions m_options;
    std::unique_ptr<app::AppSession> m_session;
    std::unique_ptr<features::shell::RunServices> m_run;
    std::unique_ptr<features::shell::CompanyServices> m_company;

    std::optional<QString> m_pinUserId;
    bool m_pinLocked = false;
    std::optional<QString> m_trackedUserId;
    bool m_languagePicked = false;  // a language was picked in this run
    QString m_storedLanguageUserId; // whose stored language was followed
    QString m_toldLostCompany;      // the lost company whose refused writes were told
    bool m_catalogReady = false;
    bool m_catalogDemo = false;
    bool m_paletteOpen = false;
    bool m_demo = false; // the signed-out demonstration of the configurator is shown
    bool m_dark = false;

    features::shell::Module m_module = features::shell::Module::dashboard;
    features::shell::PageRequest m_request;

    Screen m_screen = Screen::splash;
    std::optional<l10n::Lang>
        m_languageBeforeBackOffice; // the screens' language, while the back office shows
    QPointer<QWidget> m_screenWidget;
    QPointer<features::shell::AppShell> m_shell;
    QPointer<features::profile::ProfilePage> m_profile; // over the shell while open
    QPointer<QWidget> m_editor;                         // the configurator of editPosition, over the shell
    QString m_bodyKey;                                  // which page the shell's body shows
    QTimer *m_recheck = nullptr;                        // the session read again while suspended
    QTimer *m_useRecheck = nullptr;                     // a read due because the window was used
    QElapsedTimer m_lastUseRecheck;                     // since the last read for a use of the window
};

} // namespace mirovel
