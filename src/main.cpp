#include "main.h"

#include "app/app_backend.h"
#include "app/backend_settings.h"
#include "app/pin_lock.h"
#include "app/push.h"
#include "catalog/catalog_repo.h"
#include "data/key_value_store.h"
#include "data/offline.h"
#include "domain_widgets/offline_banner.h"
#include "features/shell/module_registry.h"
#include "l10n/qt_translations.h"
#include "mirovel_app.h"
#include "modules.h"
#include "shared/screen_bound.h"
#include "theme/theme.h"
#include "updates/update_banner.h"
#include "updates/update_check.h"

#include <QLabel>
#include <QProcessEnvironment>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <exception>

using namespace mirovel;

namespace {

void say(const QString &text)
{
    std::fprintf(stderr, "mirovel: %s\n", qPrintable(text));
}

/** The backend the settings choose, owned by the main window and so kept for the run; null when it
 *  cannot be built, after saying why. */
app::AppBackend *startBackend(QWidget *mainWindow, QString &failure)
{
    try {
        const app::BackendSettings settings = app::loadBackendSettings(
            app::defaultBackendSettingsPath(), QProcessEnvironment::systemEnvironment());
        for (const QString &warning : settings.warnings)
            say(QStringLiteral("warning: ") + warning);
        auto *backend = new app::AppBackend(settings, data::KeyValueStore::appStore(),
                                            data::Offline::instance(), app::Push::instance(), mainWindow);
        backend->setObjectName(QStringLiteral("backend"));
        // Cached catalogues with purchase costs stay only while their user is signed in.
        catalog::CatalogRepo::forgetCostCachesAtSignOut(backend->client(), backend->offline());
        say(app::backendLocation(settings));
        return backend;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
        say(failure);
        return nullptr;
    }
}

} // namespace

// The library hides every other symbol; the host finds this one by name.
#ifdef _WIN32
#define MIROVEL_APP_EXPORT __declspec(dllexport)
#else
#define MIROVEL_APP_EXPORT __attribute__((visibility("default")))
#endif

// The app takes no arguments of its own: the shots command is the shots library's (tour/).
extern "C" MIROVEL_APP_EXPORT int mirovel_app_start(QWidget *mainWindow, int, const char *const *)
{
    if (!mainWindow)
        return 1;
    theme::Theme::loadFonts();
    l10n::QtTranslations::follow();

    auto *layout = new QVBoxLayout(mainWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    shared::keepMinimumOnScreen(mainWindow);
    QString failure;
    app::AppBackend *backend = startBackend(mainWindow, failure);
    if (!backend) {
        // A setting the app cannot use is for the user to mend, so the window still opens to say so.
        auto *label =
            new QLabel(QStringLiteral("Mirovel cannot reach its data.\n\n%1").arg(failure), mainWindow);
        label->setObjectName(QStringLiteral("placeholder"));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
        return 0;
    }

    static features::shell::ModuleRegistry modules;
    if (modules.all().isEmpty())
        registerModules(modules);
    RootOptions options;
    options.buildId = QStringLiteral(MIROVEL_BUILD_ID);
    options.supportEmail = QStringLiteral(MIROVEL_SUPPORT_EMAIL);
    auto *root = new MirovelApp(backend->client(), data::Offline::instance(), app::Push::instance(),
                                app::PinLock::instance(), data::KeyValueStore::appStore(), modules, options);
    // One update banner and one offline banner over every screen, kept for the whole run.
    auto *offline =
        new domain_widgets::OfflineBanner(domain_widgets::OfflineSource::of(data::Offline::instance()), root);
    auto *updater =
        new updates::Updater(updates::UpdateSettings::of(QStringLiteral(MIROVEL_UPDATE_LOCATION),
                                                         QStringLiteral(MIROVEL_UPDATE_PUBLIC_KEY)),
                             mainWindow);
    layout->addWidget(
        new updates::UpdateBanner(updates::UpdateSource::of(*updater), options.buildId, offline, mainWindow));
    return 0;
}
