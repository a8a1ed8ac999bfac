#pragma once

// The app started in a benchmark's own process as the host starts it, over the embedded service on
// a data folder, and a data folder with a stored session. Shared by the start-up benchmarks.

#include "app/pin_lock.h"
#include "app/push.h"
#include "data/key_value_store.h"
#include "data/offline.h"
#include "mirovel_app.h"

#include <QTemporaryDir>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace mirovel::app {
class AppBackend;
}
namespace mirovel::features::shell {
class ModuleRegistry;
}

namespace mirovel::bench {

/** Every module of the app, registered once. */
features::shell::ModuleRegistry &modules();

/** Runs events until `done` holds; throws after 20 s. */
void until(const std::function<bool()> &done);

/** Runs events until `task` has finished; its result, or its exception thrown again. */
template <typename T> T wait(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr error;
    auto run = [&]() -> QCoro::Task<> {
        try {
            result.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
    }();
    until([&] { return result || error; });
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

/** One start of the app on a data folder, as the host starts it: the backend the settings choose
 *  and the root in the main window, which loads the company's catalogue. */
struct AppRun
{
    explicit AppRun(const QString &folder);
    ~AppRun();

    void reach(MirovelApp::Screen screen);

    std::unique_ptr<data::KeyValueStore> store;
    std::unique_ptr<data::Offline> offline;
    app::Push push;
    std::unique_ptr<app::PinLock> pinLock;
    std::unique_ptr<app::AppBackend> backend;
    QWidget window;
    MirovelApp *root = nullptr;
};

/** Signs a company owner up in the data folder `folder` (the app's files directly in it) and makes
 *  their company, with its starter catalogue, `customers` customers and `quotes` quotes; the session
 *  stays stored there. */
void signInto(const QString &folder, int customers = 0, int quotes = 0);

/** A temporary data folder with such a stored session. */
std::unique_ptr<QTemporaryDir> signedInFolder(int customers = 0, int quotes = 0);

} // namespace mirovel::bench
