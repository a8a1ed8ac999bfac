#include "mirovel_app.h"

#include "app/app_notification.h"
#include "app/pin_lock.h"
#include "app/push.h"
#include "app/session.h"
#include "catalog/catalog.h"
#include "catalog/catalog_repo.h"
#include "client/client.h"
#include "data/repo.h"
#include "domain_widgets/customer_choice.h"
#include "features/auth/company_setup_page.h"
#include "features/auth/sign_in_page.h"
#include "features/back_office/back_office_page.h"
#include "features/configurator/configurator_page.h"
#include "features/field/field_worker_home.h"
#include "features/profile/account_deletion.h"
#include "features/profile/profile_page.h"
#include "features/shell/app_shell.h"
#include "features/shell/command_palette.h"
#include "features/shell/frame_screens.h"
#include "features/shell/leave_guard.h"
#include "features/shell/notification_bell.h"
#include "features/shell/pin_screen.h"
#include "features/shell/pin_settings_dialog.h"
#include "features/shell/shell_icons.h"
#include "features/shell/shell_texts.h"
#include "l10n/strings_scope.h"
#include "shared/m_label.h"
#include "shared/run_action.h"
#include "shared/standing.h"
#include "shared/toast.h"
#include "theme/theme.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace mirovel {

using features::shell::Module;

namespace {

/** The system the app runs on, in the back office's words for it. */
const char *platformName()
{
#if defined(Q_OS_WIN)
    return "windows";
#elif defined(Q_OS_MACOS)
    return "macOS";
#else
    return "linux";
#endif
}

} // namespace

MirovelApp::MirovelApp(client::Client &client, data::Offline &offline, app::Push &push, app::PinLock &pinLock,
                       data::KeyValueStore &preferences, const features::shell::ModuleRegistry &modules,
                       RootOptions options, QWidget *parent)
    : QWidget(parent), m_client(client), m_pinLock(pinLock), m_push(push), m_modules(modules),
      m_options(std::move(options)), m_session(std::make_unique<app::AppSession>(client, offline, push))
{
    setObjectName(QStringLiteral("mirovelApp"));
    m_run = std::make_unique<features::shell::RunServices>(features::shell::RunServices{
        .client = client,
        .session = *m_session,
        .offline = offline,
        .push = push,
        .pinLock = pinLock,
        .preferences = preferences,
        .navigator = *this,
        .now = [] { return QDateTime::currentDateTime(); },
        .companyChanged = [this]() -> QCoro::Task<> {
            co_await reloadCatalog();
            co_await m_session->refresh();
        },
    });
    m_dark = theme::Theme::instance().isDark();
    m_recheck = new QTimer(this);
    m_recheck->setInterval(m_options.suspendedRecheck);
    connect(m_recheck, &QTimer::timeout, this, [this] { m_session->recheck(); });
    m_useRecheck = new QTimer(this);
    m_useRecheck->setSingleShot(true);
    connect(m_useRecheck, &QTimer::timeout, this, [this] {
        m_lastUseRecheck.start();
        m_session->recheck();
    });
    registerActions();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The company is followed before the screen is chosen again, so the router never sees a
    // new company without its services.
    connect(m_session.get(), &app::AppSession::changed, this, &MirovelApp::sessionChanged);
    qApp->installEventFilter(this);
    shared::setStandingCheck([this] { return tellLostAccess(); });
    connect(&push, &app::Push::incoming, this, &MirovelApp::showIncoming);
    connect(&push, &app::Push::opened, this, &MirovelApp::openNotification);
    connect(&pinLock, &app::PinLock::changed, this, [this] {
        if (m_pinLocked && m_pinUserId && !m_pinLock.needsUnlock(*m_pinUserId)) {
            // After the current event: the lock screen is still inside its own handler.
            QTimer::singleShot(0, this, [this] {
                m_pinLocked = false;
                route();
            });
        }
    });
    route();
}

MirovelApp::~MirovelApp()
{
    qApp->removeEventFilter(this);
    shared::setStandingCheck({});
    disconnect(m_session.get(), nullptr, this, nullptr);
    delete m_screenWidget;
    features::shell::CompanyServices::retire(
        std::shared_ptr<features::shell::CompanyServices>(m_company.release()));
    m_session->dispose();
}

void MirovelApp::sessionChanged()
{
    if (!m_session->lostCompany())
        m_toldLostCompany.clear();
    followCompany();
    route();
}

void MirovelApp::followCompany()
{
    const std::optional<app::Company> &company = m_session->company();
    if (company)
        trackOpen();
    if (!company) {
        // Without a company the member's channel stays open: the service says on it when the owner
        // lets the member in again, and the set-up page then gives way to the company.
        const QString userId = m_session->userId();
        if (m_session->stage() == app::AuthStage::needsCompany && !userId.isEmpty())
            m_push.start(userId);
        else
            m_push.stop();
        retireCompany(); // its catalogue goes with it: the demonstration never shows its prices
        m_catalogReady = false;
        m_catalogDemo = false;
        resetNavigation();
        return;
    }
    if (m_company && m_company->company().id == company->id && m_company->company().role == company->role &&
        m_company->company().trade == company->trade) {
        // A refresh of the same company keeps its services and catalogue; what was read anew of
        // it (its name, its status) reaches the pages that show it.
        const bool reactivated = m_company->company().suspended && !company->suspended;
        m_company->setCompany(*company);
        if (reactivated && company->role != engine::roles::Field) {
            // The catalogue could not be read while suspended: the real one comes back with it.
            m_catalogReady = false;
            reloadCatalog();
        }
        return;
    }
    // Another company, or the member's role or the trade changed: what the pages and the catalogue
    // were built for no longer holds, so all of it is built again.
    retireCompany();
    if (m_screen == Screen::shell)
        show(Screen::splash, new features::shell::Splash(this));
    m_company = std::make_unique<features::shell::CompanyServices>(
        *company, std::make_unique<data::Repo>(m_client, m_run->offline, company->id));
    resetNavigation();
    if (!m_session->userId().isEmpty())
        m_push.start(m_session->userId());
    m_catalogReady = false;
    m_catalogDemo = false;
    if (company->role != engine::roles::Field)
        reloadCatalog();
}

QCoro::Task<bool> MirovelApp::tellLostAccess()
{
    const QPointer<MirovelApp> self(this);
    co_await m_session->rechecked();
    if (!self || m_session->company() || !m_session->lostCompany())
        co_return false;
    const app::Company &lost = *m_session->lostCompany();
    if (m_toldLostCompany != lost.id) {
        m_toldLostCompany = lost.id;
        shared::showMToast(this, l10n::currentS().notSavedAccessOff(lost.name), true);
    }
    co_return true;
}

QCoro::Task<> MirovelApp::reloadCatalog()
{
    if (!m_company)
        co_return;
    const app::Company company = m_company->company();
    const QPointer<MirovelApp> self(this);
    // A catalogue that cannot be loaded is stood in for by the demonstration one, which says so.
    QCoro::Task<std::shared_ptr<const catalog::Catalog>> load =
        m_options.loadCatalog ? m_options.loadCatalog(company)
                              : loadCatalog(m_client, m_run->offline, company);
    std::optional<std::shared_ptr<const catalog::Catalog>> loaded =
        co_await shared::orNothing(std::move(load));
    if (!self || !m_company || m_company->company().id != company.id)
        co_return; // the company changed meanwhile: this result belongs to no one
    const bool failed = !loaded.has_value();
    m_company->setCatalog(loaded ? std::move(*loaded) : nullptr);
    m_catalogReady = true;
    m_catalogDemo = failed;
    route();
}

QCoro::Task<std::shared_ptr<const catalog::Catalog>>
MirovelApp::loadCatalog(client::Client &client, data::Offline &offline, app::Company company)
{
    catalog::CatalogRepo repo(client, offline, company.id);
    co_return co_await repo.load(company.manages(), company.canSeeCosts());
}

void MirovelApp::trackOpen()
{
    const QString userId = m_session->userId();
    if (userId.isEmpty() || m_trackedUserId == userId)
        return;
    m_trackedUserId = userId;
    const Json params{{"p_company", m_session->company()->id.toStdString()},
                      {"p_platform", platformName()},
                      {"p_version", m_options.buildId.toStdString()}};
    // Reported once per user and run; a failure is of no concern to the user.
    [](client::Client &client, Json params) -> QCoro::Task<> {
        co_await shared::orNothing(client.rpc(QStringLiteral("track_open"), params));
    }(m_client, params);
    saveLocale();
}

void MirovelApp::retireCompany()
{
    if (!m_company)
        return;
    // The screen on show may hold pages of this company: its services stay until that screen is
    // gone, so no page is left with a dangling Repo.
    std::shared_ptr<features::shell::CompanyServices> retired(m_company.release());
    if (m_screenWidget)
        connect(m_screenWidget, &QObject::destroyed,
                [retired] { features::shell::CompanyServices::retire(retired); });
    else
        features::shell::CompanyServices::retire(std::move(retired));
}

void MirovelApp::resetNavigation()
{
    m_module = Module::dashboard;
    m_request = {};
}

bool MirovelApp::offered(Module module) const
{
    return m_company && m_modules.isVisible(module, m_session->company().value_or(m_company->company()));
}

void MirovelApp::show(Screen screen, QWidget *widget)
{
    if (m_screenWidget == widget)
        return;
    closeProfile();
    closeEditor();
    if (screen != Screen::admin && m_languageBeforeBackOffice)
        l10n::StringsScope::instance().setS(
            l10n::S(*std::exchange(m_languageBeforeBackOffice, std::nullopt)));
    QWidget *old = m_screenWidget;
    m_screen = screen;
    m_screenWidget = widget;
    layout()->addWidget(widget);
    widget->show();
    if (old) {
        old->hide();
        old->deleteLater();
    }
    m_shell = qobject_cast<features::shell::AppShell *>(widget);
    m_bodyKey.clear();
}

QWidget *MirovelApp::demoConfigurator()
{
    // Without a company the shared catalogue is the demonstration one; prices include 18 % VAT and
    // nothing can be added anywhere.
    features::configurator::ConfiguratorPageOptions options;
    options.vatRate = 18;
    options.canSeeCosts = true;
    options.onClose = [this] {
        m_demo = false;
        QMetaObject::invokeMethod(
            this, [this] { route(); }, Qt::QueuedConnection);
    };
    return new features::configurator::ConfiguratorPage(catalog::Catalog::demo(), std::move(options), this);
}

void MirovelApp::route()
{
    const app::AuthStage stage = m_session->stage();
    if (stage == app::AuthStage::loading) {
        if (m_screen != Screen::splash || !m_screenWidget)
            show(Screen::splash, new features::shell::Splash(this));
        return;
    }
    if (stage == app::AuthStage::signedOut || m_session->recovering()) {
        if (m_demo && !m_session->recovering()) {
            if (m_screen != Screen::demo)
                show(Screen::demo, demoConfigurator());
            return;
        }
        if (m_screen != Screen::signIn) {
            auto *page = new features::auth::SignInPage(*m_session, m_options.signup, m_options.email, this);
            connect(page, &features::auth::SignInPage::languagePicked, this, &MirovelApp::setLanguage);
            connect(page, &features::auth::SignInPage::tryRequested, this, [this] {
                m_demo = true;
                route();
            });
            show(Screen::signIn, page);
        }
        return;
    }
    m_demo = false; // a session of its own ends the demonstration
    if (m_session->isPlatformAdmin()) {
        if (m_screen != Screen::admin) {
            // The back office speaks Albanian alone, so its shared words (the kit's buttons, the ages
            // of its rows) do too while it shows; the language chosen before comes back after it.
            if (!m_languageBeforeBackOffice) {
                m_languageBeforeBackOffice = l10n::currentS().lang();
                l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
            }
            auto *page = new features::back_office::AdminPage(
                m_client, [this] { m_session->signOut(); }, m_session->email(), {}, this);
            show(Screen::admin, page);
        }
        return;
    }
    const QString userId = m_session->userId();
    if (!userId.isEmpty() && m_pinUserId != userId) {
        // Looked up once per user and run: the same user signing in again is not asked again.
        m_pinUserId = userId;
        m_pinLocked = m_pinLock.needsUnlock(userId);
    }
    if (!userId.isEmpty() && m_pinLocked) {
        if (m_screen != Screen::pin) {
            auto *screen = new features::shell::PinScreen(m_pinLock, userId, m_session->email(), this);
            connect(screen, &features::shell::PinScreen::signOutRequested, this,
                    &MirovelApp::signOutFromLock);
            show(Screen::pin, screen);
        }
        return;
    }
    if (stage == app::AuthStage::needsCompany) {
        // The company lost during this run, else one whose access went before it started (the app
        // restarted since): the member is told either way.
        const std::optional<app::Company> &lost = m_session->lostCompany();
        const QList<app::Company> &off = m_session->switchedOff();
        const QString lostName = lost ? lost->name : off.isEmpty() ? QString() : off.front().name;
        followStoredLanguage();
        if (m_screen != Screen::companySetup)
            show(Screen::companySetup, new features::auth::CompanySetupPage(*m_session, lostName, this));
        else if (auto *page = qobject_cast<features::auth::CompanySetupPage *>(m_screenWidget))
            page->setLostCompany(lostName); // read again: renamed meanwhile, say
        return;
    }
    const app::Company company = *m_session->company();
    if (company.suspended) {
        // Looked at again now and then, so a reactivation opens the app again without a sign-out.
        if (!m_recheck->isActive())
            m_recheck->start();
        if (m_screen != Screen::suspended) {
            auto *notice = new features::shell::SuspendedNotice(m_options.supportEmail, this);
            connect(notice, &features::shell::SuspendedNotice::signOutRequested, this,
                    [this] { m_session->signOut(); });
            show(Screen::suspended, notice);
        }
        return;
    }
    m_recheck->stop();
    if (company.role == engine::roles::Field && m_company) {
        if (m_screen != Screen::fieldHome) {
            auto *home = new features::field::FieldWorkerHome(*m_company, this);
            connect(home, &features::field::FieldWorkerHome::languagePicked, this, &MirovelApp::setLanguage);
            connect(home, &features::field::FieldWorkerHome::signOutRequested, this,
                    &MirovelApp::signOutByUser);
            connect(home, &features::field::FieldWorkerHome::deleteAccountRequested, this,
                    &MirovelApp::deleteAccount);
            show(Screen::fieldHome, home);
        }
        return;
    }
    if (!m_catalogReady || !m_company) {
        if (m_screen != Screen::splash)
            show(Screen::splash, new features::shell::Splash(this));
        return;
    }
    if (m_screen != Screen::shell) {
        auto *shell = new features::shell::AppShell(this);
        shell->setBell(new features::shell::NotificationBell(m_push, m_run->now, shell));
        connect(shell, &features::shell::AppShell::goRequested, this,
                [this](int module) { goTo(Module(module)); });
        connect(shell, &features::shell::AppShell::languagePicked, this, &MirovelApp::setLanguage);
        connect(shell, &features::shell::AppShell::themeRequested, this, &MirovelApp::setDark);
        connect(shell, &features::shell::AppShell::paletteRequested, this, [this] { openPalette(); });
        connect(shell, &features::shell::AppShell::profileRequested, this, &MirovelApp::openProfile);
        connect(shell, &features::shell::AppShell::pinRequested, this, [this, shell] {
            const QString user = m_session->userId();
            if (!user.isEmpty())
                features::shell::showPinSettings(shell, m_pinLock, user);
        });
        connect(shell, &features::shell::AppShell::deleteAccountRequested, this, &MirovelApp::deleteAccount);
        connect(shell, &features::shell::AppShell::signOutRequested, this, &MirovelApp::signOutByUser);
        show(Screen::shell, shell);
    }
    refreshShell();
}

void MirovelApp::refreshShell()
{
    if (!m_shell || !m_company)
        return;
    const l10n::S &s = l10n::currentS();
    const app::Company company = m_session->company().value_or(m_company->company());
    QList<features::shell::ShellItem> items;
    for (const features::shell::ModuleEntry *entry : m_modules.visible(company))
        items.append(
            {int(entry->number), entry->id, entry->title(s), features::shell::shellIcon(entry->icon)});
    m_shell->setItems(items);
    m_shell->setModule(int(m_module));
    m_shell->setLanguage(s.lang());
    m_shell->setDark(m_dark);
    const QString fullName =
        QString::fromStdString(
            m_session->user().value("user_metadata", Json::object()).value("full_name", ""))
            .trimmed();
    m_shell->setUserName(fullName.isEmpty() ? m_session->email() : fullName);
    m_shell->setCompanyName(company.name);
    m_shell->setNotice(m_catalogDemo ? s.demoCatalog() : QString());

    // The role is part of the key: a page built for another role shows what this one may not.
    const QString key = company.id + QLatin1Char('/') + QString::number(int(company.role)) +
                        QLatin1Char('/') + QString::number(int(m_module)) + QLatin1Char('/') +
                        QString::number(m_request.tab) + QLatin1Char('/') + m_request.recordId;
    if (key == m_bodyKey)
        return;
    m_bodyKey = key;
    m_shell->setBody(modulePage(m_shell));
}

QWidget *MirovelApp::modulePage(QWidget *parent)
{
    const features::shell::ModuleEntry *entry = m_modules.find(m_module);
    if (!entry || !offered(m_module))
        entry = m_modules.find(Module::dashboard);
    if (!entry)
        return new features::shell::Splash(parent);
    // A module not offered falls back to the dashboard, which takes no request.
    const features::shell::PageRequest request =
        entry->number == m_module ? m_request : features::shell::PageRequest{};
    return entry->page(features::shell::PageContext{*m_run, *m_company, request, parent});
}

void MirovelApp::setLanguage(l10n::Lang lang)
{
    m_languagePicked = true;
    if (m_languageBeforeBackOffice) {
        // The back office speaks Albanian alone: a language chosen meanwhile holds once it closes.
        m_languageBeforeBackOffice = lang;
        return;
    }
    l10n::StringsScope::instance().setS(l10n::S(lang));
    refreshShell();
    if (!m_session->userId().isEmpty())
        saveLocale();
}

QCoro::Task<> MirovelApp::followStoredLanguage()
{
    const QString userId = m_session->userId();
    if (m_languagePicked || userId.isEmpty() || m_storedLanguageUserId == userId)
        co_return;
    m_storedLanguageUserId = userId;
    const QPointer<MirovelApp> self(this);
    const l10n::Lang before = l10n::currentS().lang();
    const std::optional<QString> code = co_await shared::orNothing(m_session->readLocale());
    // Not over a language picked or set meanwhile, nor for another user signed in since.
    if (!self || !code || m_languagePicked || l10n::currentS().lang() != before ||
        m_session->userId() != userId)
        co_return;
    // The screens speak three languages; a stored code of another one leaves them as they are.
    const l10n::Lang lang = l10n::Lang::fromCode(*code);
    if (lang.code() != *code || lang.index() > l10n::Lang::sr || lang == l10n::currentS().lang())
        co_return;
    if (m_languageBeforeBackOffice)
        m_languageBeforeBackOffice = lang;
    else
        l10n::StringsScope::instance().setS(l10n::S(lang));
}

void MirovelApp::saveLocale()
{
    // What the service writes to the user (notifications) follows the language the app was last
    // used in. A failure changes nothing the user sees: the next change or start tries again.
    [](app::AppSession &session, QString code) -> QCoro::Task<> {
        co_await shared::succeeded(session.saveLocale(std::move(code)));
    }(*m_session, l10n::currentS().lang().code());
}

void MirovelApp::setDark(bool dark)
{
    m_dark = dark;
    theme::Theme::instance().setDark(dark);
    refreshShell();
}

void MirovelApp::goTo(Module module, int tab)
{
    // Whether the member's standing still holds is read again at each move: a role changed or
    // access switched off elsewhere shows only as empty lists, never as a refusal.
    m_session->recheck();
    if (!offered(module))
        return;
    leaveThen([this, module, tab] {
        if (!offered(module))
            return;
        m_module = module;
        m_request = {tab, {}};
        refreshShell();
    });
}

void MirovelApp::openQuote(const QString &quoteId)
{
    if (!offered(Module::quotes))
        return;
    leaveThen([this, quoteId] {
        if (!offered(Module::quotes))
            return;
        m_module = Module::quotes;
        m_request = {0, quoteId};
        refreshShell();
    });
}

void MirovelApp::closeQuote()
{
    if (m_module == Module::quotes)
        m_request.recordId.clear();
    refreshShell();
}

void MirovelApp::openOrder(const QString &orderId)
{
    if (!offered(Module::production))
        return;
    leaveThen([this, orderId] {
        if (!offered(Module::production))
            return;
        m_module = Module::production;
        m_request = {0, orderId};
        refreshShell();
    });
}

void MirovelApp::closeOrder()
{
    if (m_module == Module::production)
        m_request.recordId.clear();
    refreshShell();
}

void MirovelApp::newQuote(const std::optional<data::Customer> &customer)
{
    if (!m_company || !offered(Module::quotes))
        return;
    if (customer)
        createQuote(customer->id);
    else
        chooseCustomerAndCreate();
}

QCoro::Task<> MirovelApp::chooseCustomerAndCreate()
{
    const QPointer<MirovelApp> self(this);
    const QString companyId = m_company->company().id;
    const domain_widgets::CustomerChoice choice =
        co_await domain_widgets::pickCustomer(this, m_company->repo());
    // Dismissed, or the company changed meanwhile: nothing is created.
    if (!self || !choice || !m_company || m_company->company().id != companyId)
        co_return;
    // Named first: GCC 12 miscompiles a conditional expression inside a co_await expression.
    std::optional<QString> customerId;
    if (*choice)
        customerId = (*choice)->id;
    co_await createQuote(customerId);
}

QCoro::Task<> MirovelApp::createQuote(std::optional<QString> customerId)
{
    const QString companyId = m_company->company().id;
    data::Repo *repo = &m_company->repo();
    const shared::ActionWork create = [this, repo, companyId,
                                       customerId](shared::ActionScope &scope) -> QCoro::Task<> {
        const QString quoteId = co_await scope.wait(repo->createQuote(customerId));
        if (m_company && m_company->company().id == companyId)
            openQuote(quoteId);
    };
    // The failure toast tells a network failure (the internet sentence) from any other.
    co_await shared::runAction(this, create);
}

void MirovelApp::openProfile()
{
    if (m_profile || m_editor || m_screen != Screen::shell || !m_screenWidget)
        return;
    auto *page = new features::profile::ProfilePage(*m_session, m_pinLock, m_dark, this);
    m_profile = page;
    connect(page, &features::profile::ProfilePage::closeRequested, this, &MirovelApp::closeProfile);
    connect(page, &features::profile::ProfilePage::darkRequested, this, &MirovelApp::setDark);
    connect(page, &features::profile::ProfilePage::signOutRequested, this, [this] {
        closeProfile();
        signOutByUser();
    });
    connect(page, &features::profile::ProfilePage::deleteRequested, this, [this] {
        closeProfile();
        deleteAccount();
    });
    showOverShell(page);
}

QWidget *MirovelApp::shownPage() const
{
    // A page over the shell (the profile, the configurator) hides the module's page.
    if (!m_shell || m_profile || m_editor || m_screen != Screen::shell)
        return nullptr;
    return m_shell->body();
}

void MirovelApp::closeProfile()
{
    closeOverShell(m_profile);
    m_profile = nullptr;
}

void MirovelApp::showOverShell(QWidget *page)
{
    m_screenWidget->hide();
    layout()->addWidget(page);
    page->show();
}

void MirovelApp::closeOverShell(QWidget *page)
{
    if (!page)
        return;
    // Later: the page may be inside the handler of its own button.
    page->hide();
    page->deleteLater();
    if (m_screenWidget)
        m_screenWidget->show();
}

QCoro::Task<std::optional<catalog::ConfiguredItem>> MirovelApp::editPosition(catalog::ConfiguratorInput input,
                                                                             double vatRate)
{
    if (m_editor || m_profile || m_screen != Screen::shell || !m_screenWidget || !m_company)
        co_return std::nullopt;
    // Filled by "Add"; outlives the page, which goes before the wait ends.
    auto chosen = std::make_shared<std::optional<catalog::ConfiguredItem>>();
    const QPointer<MirovelApp> self(this);
    features::configurator::ConfiguratorPageOptions options;
    options.input = std::move(input);
    options.vatRate = vatRate;
    options.canSeeCosts = m_company->company().canSeeCosts();
    options.onDone = [self, chosen](const catalog::ConfiguredItem &item) {
        *chosen = item;
        if (self)
            self->closeEditor();
    };
    options.onClose = [self] {
        if (self)
            self->closeEditor();
    };
    auto *page = new features::configurator::ConfiguratorPage(m_company->catalog(), std::move(options), this);
    m_editor = page;
    showOverShell(page);
    // The root's own signal: one of the page would be dropped once the page is gone.
    co_await qCoro(this, &MirovelApp::editorClosed);
    co_return *chosen;
}

void MirovelApp::closeEditor()
{
    if (!m_editor)
        return;
    closeOverShell(m_editor);
    m_editor = nullptr;
    emit editorClosed();
}

QCoro::Task<> MirovelApp::leaveThen(std::function<void()> go)
{
    const QPointer<MirovelApp> self(this);
    const bool leaving = co_await features::shell::mayLeave(window());
    if (self && leaving)
        go();
}

void MirovelApp::signOutByUser()
{
    leaveThen([this] {
        m_pinLock.reset();
        m_session->signOut();
    });
}

void MirovelApp::deleteAccount()
{
    if (m_company)
        features::profile::deleteAccount(this, m_company->repo(), *m_session);
}

void MirovelApp::openNotification(const app::AppNotification &notification)
{
    if (!m_company || m_company->company().role == engine::roles::Field)
        return;
    // The module that owns the kind says where it leads; one the member is not offered, or a kind
    // no module owns, leaves the current module on its list.
    const auto target = m_modules.target(notification);
    leaveThen([this, target] {
        if (!m_company)
            return;
        if (target && offered(target->module)) {
            m_module = target->module;
            m_request = target->request;
        } else {
            m_request.recordId.clear();
        }
        refreshShell();
    });
}

void MirovelApp::showIncoming(const app::AppNotification &notification)
{
    if (m_screen == Screen::shell)
        shared::showMToast(this, notification.title + QStringLiteral(" · ") + notification.body);
}

QCoro::Task<> MirovelApp::openPalette()
{
    if (m_paletteOpen || m_screen != Screen::shell || !m_company || !m_session->company() || !window())
        co_return;
    const QPointer<MirovelApp> self(this);
    const l10n::S &s = l10n::currentS();
    // The modules' actions; the shell's own (this palette among them) are not listed.
    QList<features::shell::PaletteAction> actions;
    for (const features::shell::Action *action : m_actions.available(m_modules, *m_session->company())) {
        if (action->module && action->isEnabled())
            actions.append({action->id, action->label(s), features::shell::shellIcon(action->icon)});
    }
    QList<features::shell::PaletteModule> modules;
    for (const features::shell::ModuleEntry *entry : m_modules.palette(*m_session->company()))
        modules.append(
            {int(entry->number), entry->id, entry->title(s), features::shell::shellIcon(entry->icon)});
    m_paletteOpen = true;
    const std::optional<features::shell::PaletteChoice> choice =
        co_await features::shell::showCommandPalette(this, m_company->repo(), actions, modules);
    if (!self)
        co_return;
    m_paletteOpen = false;
    if (!choice)
        co_return;
    if (const int *module = std::get_if<int>(&*choice))
        goTo(Module(*module));
    else if (const auto *action = std::get_if<QString>(&*choice))
        m_actions.trigger(*action);
    else if (const auto *customer = std::get_if<data::Customer>(&*choice))
        newQuote(*customer);
    else if (const auto *quote = std::get_if<data::QuoteRow>(&*choice))
        openQuote(quote->id);
}

void MirovelApp::signOutFromLock()
{
    m_pinLock.reset();
    m_pinUserId.reset(); // the next sign-in looks the PIN up again, the same user's too
    m_pinLocked = false;
    m_session->signOut();
}

void MirovelApp::registerActions()
{
    m_actions.add({.id = QStringLiteral("shell.palette"),
                   .label = [](const l10n::S &s) { return s.commandHint(); },
                   .shortcuts = {QKeySequence(Qt::CTRL | Qt::Key_K), QKeySequence(Qt::META | Qt::Key_K)},
                   .enabled = [this] { return m_screen == Screen::shell && !m_paletteOpen; },
                   .run = [this] { openPalette(); }});
    for (const features::shell::ModuleEntry *entry : m_modules.all()) {
        if (entry->registerActions)
            entry->registerActions(m_actions, *this);
    }
}

void MirovelApp::lookAgainOnUse()
{
    if (m_useRecheck->isActive())
        return;
    const qint64 every = m_options.windowUseRecheck.count();
    const qint64 since = m_lastUseRecheck.isValid() ? m_lastUseRecheck.elapsed() : every;
    m_useRecheck->start(int(std::max<qint64>(0, every - since)));
}

bool MirovelApp::eventFilter(QObject *watched, QEvent *event)
{
    if (m_screen == Screen::companySetup &&
        ((event->type() == QEvent::WindowActivate && watched == window()) ||
         event->type() == QEvent::MouseButtonPress)) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == window())
            lookAgainOnUse();
    }
    // The actions' keys are looked for before any widget sees the press, so a text field never
    // takes one of them for its own editing keys.
    if (event->type() != QEvent::KeyPress || !m_company || !m_session->company())
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (key->isAutoRepeat() || !widget || widget->window() != window())
        return QWidget::eventFilter(watched, event);
    const features::shell::Action *action =
        m_actions.forKeys(QKeySequence(key->keyCombination()), m_modules, *m_session->company());
    if (!action || !action->isEnabled())
        return QWidget::eventFilter(watched, event);
    action->run();
    return true;
}

} // namespace mirovel
