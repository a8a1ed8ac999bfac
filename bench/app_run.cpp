/*
 * Runs the whole app in-process on a data folder, for benchmarks that need a real screen to
 * measure. An AppRun builds the stores, the embedded backend and the root widget, and reach()
 * pumps the event loop until the wanted screen shows. signedInFolder() uses one such run to sign
 * up, create a company and fill it, then hands back the folder, so later runs on it start from the
 * stored session.
 */
#include "app_run.h"

#include "app/app_backend.h"
#include "app/backend_settings.h"
#include "app/session.h"
#include "client/client.h"
#include "client/query.h"
#include "data/repo.h"
#include "features/shell/module_registry.h"
#include "modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <stdexcept>

namespace mirovel::bench {

namespace {

const QString kEmail = QStringLiteral("bench@mirovel.test");
const QString kPassword = QStringLiteral("bench password 1");

} // namespace

features::shell::ModuleRegistry &modules()
{
    // Filled on the first call and shared by every AppRun after it, so repeated starts do not
    // register the modules again.
    static features::shell::ModuleRegistry registry;
    if (registry.all().isEmpty())
        registerModules(registry);
    return registry;
}

void until(const std::function<bool()> &done)
{
    // The condition is tested before any event is handled, so one that already holds returns at
    // once.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 20000)
            throw std::runtime_error("the app did not get there in 20 s");
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // processEvents() alone does not deliver deleteLater() requests here, so they are sent by
        // hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::usleep(100);
    }
}

AppRun::AppRun(const QString &folder)
{
    app::BackendSettings settings;
    settings.embedded = backend::Settings::embeddedIn(folder);
    settings.embedded.autoconfirm = true;
    store = data::KeyValueStore::open(QDir(folder).filePath(QStringLiteral("store.sqlite")));
    offline = std::make_unique<data::Offline>(*store);
    pinLock = std::make_unique<app::PinLock>(*store);
    backend = std::make_unique<app::AppBackend>(settings, *store, *offline, push);
    RootOptions options;
    options.buildId = QStringLiteral("20261207140040");
    window.resize(1440, 900);
    root = new MirovelApp(backend->client(), *offline, push, *pinLock, *store, modules(), options, &window);
    root->setGeometry(window.rect());
    window.show();
}

AppRun::~AppRun()
{
    delete root; // the screens go before the services they use
    // Reads the pages started may still be under way; their answers write the offline cache,
    // so the store stays until the client has been idle for a while.
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer quiet;
    quiet.start();
    // Ends after 200 ms idle in a row: a read finishing at 150 ms moves the end to about 350 ms.
    // At 20 s it gives up without throwing, as this is a destructor.
    while (quiet.elapsed() < 200 && clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!backend->client().idle())
            quiet.restart(); // a page's read may start the next one from its answer
        QThread::usleep(100);
    }
    backend.reset();
}

void AppRun::reach(MirovelApp::Screen screen)
{
    until([&] { return root->screen() == screen; });
    QCoreApplication::processEvents(); // laid out and painted
}

// Needs a folder without a session, since a stored one opens the shell and the wait for sign-in
// would time out.
void signInto(const QString &folder, int customers, int quotes)
{
    AppRun run(folder);
    run.reach(MirovelApp::Screen::signIn);
    wait(run.root->session().signUp(kEmail, QStringLiteral("en"), QStringLiteral("Bench Owner"), kPassword));
    run.reach(MirovelApp::Screen::companySetup);
    wait([](app::AppSession &session) -> QCoro::Task<bool> {
        co_await session.createCompany(QStringLiteral("Dritare Bench"), QStringLiteral("Tiranë"), QString());
        co_return true;
    }(run.root->session()));
    run.reach(MirovelApp::Screen::shell);
    const QString companyId = run.root->session().company()->id;
    Json rows = Json::array();
    // Every fifth name, from 0, ends in Berisha: 500 customers give 400 Hoxha and 100 Berisha.
    for (int i = 0; i < customers; ++i)
        rows.push_back({{"company_id", companyId.toStdString()},
                        {"name", "Klient " + std::to_string(i) + (i % 5 ? " Hoxha" : " Berisha")},
                        {"phone", "+355 69 " + std::to_string(100000 + i)}});
    if (!rows.empty())
        wait(run.backend->client().from(QStringLiteral("customers")).insert(rows));
    data::Repo repo(run.backend->client(), *run.offline, companyId);
    for (int i = 0; i < quotes; ++i)
        wait(repo.createQuote(std::nullopt));
}

// The run that filled the folder has ended before this returns. The caller owns the folder, which
// is deleted with the pointer, so it must outlive any AppRun on it.
std::unique_ptr<QTemporaryDir> signedInFolder(int customers, int quotes)
{
    auto folder = std::make_unique<QTemporaryDir>();
    signInto(folder->path(), customers, quotes);
    return folder;
}

} // namespace mirovel::bench
