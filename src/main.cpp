#include "main.h"

#include "app/app_backend.h"
#include "app/backend_settings.h"
#include "app/push.h"
#include "data/key_value_store.h"
#include "data/offline.h"
#include "features/catalog/catalog_repo.h"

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
        features::catalog::CatalogRepo::forgetCostCachesAtSignOut(backend->client(), backend->offline());
        say(app::backendLocation(settings));
        return backend;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
        say(failure);
        return nullptr;
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int mirovel_app_start(QWidget *mainWindow, int argc,
                                                                        char **argv)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    if (!mainWindow)
        return 1;

    // Until the root screen exists the window says plainly what it is, or why it cannot work: a
    // setting the app cannot use is for the user to mend, so the window still opens to say so.
    auto *layout = new QVBoxLayout(mainWindow);
    auto *label = new QLabel(QStringLiteral("Mirovel"), mainWindow);
    label->setObjectName(QStringLiteral("placeholder"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);

    QString failure;
    if (!startBackend(mainWindow, failure))
        label->setText(QStringLiteral("Mirovel cannot reach its data.\n\n%1").arg(failure));
    return 0;
}
