// The catalogue: building it from a large company's rows, the first load of a new company with
// its seeding (embedded service, and mirovel-server over loopback HTTP: PostgreSQL when
// MIROVEL_BENCH_DB names a database, else a SQLite file), and a load answered from the cache.

#include "../tests/support/wait_for.h"
#include "backend/settings.h"
#include "catalog/catalog.h"
#include "catalog/catalog_repo.h"
#include "client/client.h"
#include "client/http_transport.h"
#include "client/in_process_transport.h"
#include "client/test_transport.h"
#include "data/key_value_store.h"
#include "data/offline.h"
#include "server/server.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

using namespace mirovel;

namespace {

/** Rows of a large company: 2,000 articles (8 systems of 6 profiles, the rest without system),
 *  200 glass types, 500 norm rules, 8 colours and every cost row. */
std::pair<Json, Json> largeCompany()
{
    // The ids s0 to s7 are what the articles and norm rules below refer to.
    Json systems = Json::array();
    for (int s = 0; s < 8; ++s)
        systems.push_back({{"id", "s" + std::to_string(s)},
                           {"name", "System " + std::to_string(s)},
                           {"brand", "B"},
                           {"material", "pvc"},
                           {"geometry", {{"frame_face", 64}, {"welded", true}}},
                           {"uf", 1.2}});
    const char *kinds[] = {"frame", "sash", "mullion", "glazing_bead", "reinforcement", "threshold"};
    Json articles = Json::array();
    Json articleCosts = Json::array();
    // The first 48 articles are the profiles, six in a row per system: article 13 is a sash of
    // system s2, from 13 % 6 = 1 and 13 / 6 = 2. From 48 on they are hardware, with null for both
    // system and bar length, so the build meets both shapes.
    for (int i = 0; i < 2000; ++i) {
        Json row{{"id", "a" + std::to_string(i)},
                 {"code", "ART-" + std::to_string(10000 + i)},
                 {"name", "Article " + std::to_string(i)},
                 {"kind", i < 48 ? kinds[i % 6] : "hardware"},
                 {"unit", i < 48 ? "m" : "pcs"},
                 {"system_id", i < 48 ? Json("s" + std::to_string(i / 6)) : Json()},
                 {"sell_price", 1.5 + i},
                 {"waste_pct", 5},
                 {"bar_length_mm", i < 48 ? Json(6500) : Json()},
                 {"color_dependent", i < 48},
                 {"min_stock", 10},
                 {"weight_per_unit", nullptr},
                 {"u_value", nullptr},
                 {"width_mm", nullptr},
                 {"is_active", true}};
        articles.push_back(std::move(row));
        // Costs travel as rows of their own, joined to the article by its id, so the build has
        // 2,000 of them to match up. Article 10 sells at 11.5 and costs 11.
        articleCosts.push_back({{"article_id", "a" + std::to_string(i)}, {"cost_price", 1.0 + i}});
    }
    Json glass = Json::array();
    Json glassCosts = Json::array();
    for (int i = 0; i < 200; ++i) {
        glass.push_back({{"id", "g" + std::to_string(i)},
                         {"name", "4mm Float / 16 / 4mm Low-E " + std::to_string(i)},
                         {"price_m2", 30.0 + i},
                         {"min_area_m2", 0.4},
                         {"ug", 1.1},
                         {"is_favorite", i < 5}});
        glassCosts.push_back({{"glass_id", "g" + std::to_string(i)}, {"cost_m2", 18.0 + i}});
    }
    Json colors = Json::array();
    for (int i = 0; i < 8; ++i)
        colors.push_back(
            {{"id", "c" + std::to_string(i)}, {"name", "Colour"}, {"hex", "#3B4045"}, {"surcharge_pct", 18}});
    Json norms = Json::array();
    // The rules hang on articles 48 to 547, which are hardware. System and opening are left null
    // at different steps, so the combinations mix: rule 3 has system s3 and no opening, rule 5 has
    // s5 and tilt_turn, rule 6 has neither.
    for (int i = 0; i < 500; ++i)
        norms.push_back({{"id", "n" + std::to_string(i)},
                         {"article_id", "a" + std::to_string(48 + i)},
                         {"qty_formula", "1 + S"},
                         {"system_id", i % 2 ? Json("s" + std::to_string(i % 8)) : Json()},
                         {"opening", i % 3 ? Json("tilt_turn") : Json()},
                         {"condition", nullptr}});
    // The six lists carry no names, so their order in the array is what tells them apart. Keep it
    // in step with what CatalogRepo::build reads.
    return {systems, Json::array({articles, glass, colors, norms, articleCosts, glassCosts})};
}

// Measures computation alone: the rows are made once before the loop, and neither a store nor a
// transport takes part.
void BM_CatalogBuiltFromLargeCompanyRows(benchmark::State &state)
{
    const auto [systems, results] = largeCompany();
    for (auto _ : state) {
        auto catalog = catalog::CatalogRepo::build(systems, results, true);
        benchmark::DoNotOptimize(catalog);
    }
}
BENCHMARK(BM_CatalogBuiltFromLargeCompanyRows)->Unit(benchmark::kMillisecond);

/** A client on a transport, with a fresh owner and an empty company per round. */
struct Company
{
    std::unique_ptr<client::Client> client;
    QString id;
};

// Signs up an owner and creates the company in that owner's session. Throws when sign-up leaves no
// session, since the call that follows would then have no user to act for.
Company newCompany(client::Transport &transport, int round)
{
    Company company;
    company.client = std::make_unique<client::Client>(transport, nullptr);
    // The round keeps addresses apart within a run, and the time in milliseconds keeps them apart
    // between runs, which matters when a named database outlives the process.
    const QString email =
        QStringLiteral("owner%1-%2@bench.test").arg(round).arg(QDateTime::currentMSecsSinceEpoch());
    mirovel::test::waitFor(company.client->signUp(email, QStringLiteral("password-123")));
    if (!company.client->session())
        throw std::runtime_error("no session after sign-up");
    // The answer is the new id as a bare JSON string; get throws if it is of another type.
    company.id = QString::fromStdString(
        mirovel::test::waitFor(
            company.client->rpc(QStringLiteral("create_company"),
                                Json{{"p_name", "Dritare"}, {"p_city", "Tiranë"}, {"p_phone", nullptr}}))
            .get<std::string>());
    return company;
}

// Times only the load. Each iteration needs a new company, because a second load of the same one
// would no longer include the seeding; its sign-up and creation therefore run with the timer
// paused.
void firstLoads(benchmark::State &state, client::Transport &transport, data::Offline &offline)
{
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Company company = newCompany(transport, round++);
        // The repo is built on the client held by company, so it is declared after it and
        // destroyed before it.
        catalog::CatalogRepo repo(*company.client, offline, company.id);
        state.ResumeTiming();
        const auto catalog = mirovel::test::waitFor(repo.load(true, true));
        // The starter catalogue has two systems; another count means the seeding did not happen or
        // was not read back, and the timing would be of something else.
        if (catalog->systems().size() != 2)
            state.SkipWithError("the starter catalogue was not loaded");
    }
}

void BM_FirstLoadWithSeedingEmbedded(benchmark::State &state)
{
    // Declared first so that it is destroyed last, after the store whose file lies in it.
    QTemporaryDir dir;
    client::InProcessTransport transport(backend::Settings::forTests());
    auto store = data::KeyValueStore::open(dir.filePath(QStringLiteral("store.sqlite")));
    data::Offline offline(*store);
    firstLoads(state, transport, offline);
}
// Each round signs up a new owner: the service's sign-up limits bound the rounds.
BENCHMARK(BM_FirstLoadWithSeedingEmbedded)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// Runs the same rounds as the embedded benchmark, with HTTP requests to a listening server in
// between, so the two results can be compared.
void BM_FirstLoadWithSeedingOverServer(benchmark::State &state)
{
    QTemporaryDir dir;
    server::ServerSettings settings;
    settings.service = backend::Settings::forTests();
    settings.service.autoconfirm = true;
    settings.service.dataDir = dir.path();
    settings.service.mailDropDir = dir.filePath(QStringLiteral("mail"));
    // Unset and empty count alike: both lead to a SQLite file in the temporary folder, which goes
    // with it. A named database keeps the rows of the run.
    const QString database = qEnvironmentVariable("MIROVEL_BENCH_DB");
    settings.service.db =
        database.isEmpty() ? QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("bench.db")) : database;
    // Port 0 lets the system pick a free port. The real one is known only after listen has
    // succeeded, which is why the transport is made further down.
    settings.port = 0;
    // The callback drops the log lines, so no output mixes with the benchmark's results.
    const server::AccessLog log([](const QByteArray &) {});
    server::Server server(settings, log);
    if (!server.listen()) {
        state.SkipWithError("the server did not start");
        return;
    }
    const auto transport = client::makeTransport(QStringLiteral("http://127.0.0.1:%1/").arg(server.port()),
                                                 QString(), settings.service);
    auto store = data::KeyValueStore::open(dir.filePath(QStringLiteral("store.sqlite")));
    data::Offline offline(*store);
    firstLoads(state, *transport, offline);
}
BENCHMARK(BM_FirstLoadWithSeedingOverServer)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// Loads once online to fill the cache, then cuts the transport and times the loads that follow.
// TestTransport wraps the embedded service for that switch.
void BM_CachedLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    client::InProcessTransport service(backend::Settings::forTests());
    client::TestTransport transport(service);
    auto store = data::KeyValueStore::open(dir.filePath(QStringLiteral("store.sqlite")));
    data::Offline offline(*store);
    Company company = newCompany(transport, 0);
    catalog::CatalogRepo repo(*company.client, offline, company.id);
    mirovel::test::waitFor(repo.load(true, true));
    // Must come after the first load: with the transport cut, a load can only succeed from what is
    // already stored. From here on no iteration reaches the service.
    transport.setOffline(true);
    for (auto _ : state) {
        const auto catalog = mirovel::test::waitFor(repo.load(true, true));
        // The starter catalogue has 34 articles, so this tells the stored catalogue from an empty
        // or partial one.
        if (catalog->articles().size() != 34)
            state.SkipWithError("not the cached catalogue");
    }
}
BENCHMARK(BM_CachedLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
