#pragma once

// What the page benchmarks share: the embedded service (in-process, on a SQLite file, as the app runs
// by default) with a signed-in owner's Repo of one company, a navigator that goes nowhere, and a wait
// that handles events as they come.

#include "../tests/support/wait_for.h"
#include "app/company.h"
#include "backend/settings.h"
#include "client/client.h"
#include "client/in_process_transport.h"
#include "data/key_value_store.h"
#include "data/offline.h"
#include "data/repo.h"
#include "features/shell/navigator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <stdexcept>

namespace mirovel::bench {

/** A navigator that goes nowhere. */
class StayingNavigator : public features::shell::Navigator
{
public:
    void goTo(features::shell::Module, int) override {}
    void openQuote(const QString &) override {}
    void closeQuote() override {}
    void openOrder(const QString &) override {}
    void closeOrder() override {}
    void newQuote(const std::optional<data::Customer> &) override {}
    void openProfile() override {}
    QWidget *shownPage() const override { return nullptr; }
    QCoro::Task<std::optional<catalog::ConfiguredItem>> editPosition(catalog::ConfiguratorInput,
                                                                     double) override
    {
        co_return std::nullopt;
    }
};

/** Signs up the owner ("owner@mirovel.test") over `client` and creates the company "Dritare"; its id. */
inline QString signUpOwnerWithCompany(client::Client &client)
{
    test::waitFor(client.signUp(QStringLiteral("owner@mirovel.test"), QStringLiteral("password-123")));
    const Json id =
        test::waitFor(client.rpc(QStringLiteral("create_company"),
                                 Json{{"p_name", "Dritare"}, {"p_city", "Tiranë"}, {"p_phone", nullptr}}));
    return QString::fromStdString(id.get<std::string>());
}

/** The embedded service on a SQLite file and a signed-in owner's Repo of one company. */
struct EmbeddedCompany
{
    QTemporaryDir dir;
    std::unique_ptr<client::InProcessTransport> transport;
    std::unique_ptr<client::Client> client;
    std::unique_ptr<data::KeyValueStore> store;
    std::unique_ptr<data::Offline> offline;
    std::unique_ptr<data::Repo> repo;
    app::Company company;

    /** `adjust` changes the service's settings before it starts (a mail server, say). */
    explicit EmbeddedCompany(const std::function<void(backend::Settings &)> &adjust = {})
    {
        backend::Settings settings = backend::Settings::forTests();
        settings.autoconfirm = true;
        settings.db = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("mirovel.db"));
        if (adjust)
            adjust(settings);
        transport = std::make_unique<client::InProcessTransport>(settings);
        client = std::make_unique<client::Client>(*transport, nullptr);
        store = data::KeyValueStore::open(dir.filePath(QStringLiteral("store.sqlite")));
        offline = std::make_unique<data::Offline>(*store);
        company =
            app::Company{signUpOwnerWithCompany(*client), QStringLiteral("Dritare"), engine::roles::Owner};
        repo = std::make_unique<data::Repo>(*client, *offline, company.id);
    }
};

/** Handles events as they come until `condition` holds; no polling pause, which would add its own
 *  sleep to every figure. */
template <typename Condition> void waitUntil(Condition condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 20000)
            throw std::runtime_error("the page did not become ready");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
}

/** Lays out and paints the whole page as the screen would (its first frame), then deletes it with the
 *  benchmark's clock stopped. */
inline void paintThenDelete(benchmark::State &state, QWidget *page)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    benchmark::DoNotOptimize(page->grab());
    state.PauseTiming();
    delete page;
    QCoreApplication::processEvents();
    state.ResumeTiming();
}

} // namespace mirovel::bench
