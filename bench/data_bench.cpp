// Data layer figures: appending to and sending the outbox (in-process and over mirovel-server
// on PostgreSQL), and reading the cached quote list while offline. Run by hand; see README.

#include "backend/settings.h"
#include "client/client.h"
#include "client/http_transport.h"
#include "client/in_process_transport.h"
#include "client/test_transport.h"
#include "data/key_value_store.h"
#include "data/offline.h"
#include "data/outbox_sender.h"
#include "data/repo.h"
#include "engine/design.h"
#include "loopback_server.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace mirovel;
using namespace std::chrono_literals;

/** A position change as the quote editor queues it: the full row with its design and its cost
 *  row, in the shape Repo::saveItem gives them, so that the service takes it. */
Json itemOperation(const QString &companyId, const QString &quoteId, int i)
{
    Json design =
        engine::Design::columns({engine::Opening::tiltTurnLeft, engine::Opening::fixed}, 1800, 1400).toJson();
    design["meta"] = data::ItemMeta{"sys1", "g1", "c1", "c2", "window"}.toJson();
    const std::string id = data::Repo::newId().toStdString();
    return Json{{"op", "upsert_item"},
                {"quote", quoteId.toStdString()},
                {"row",
                 {{"id", id},
                  {"quote_id", quoteId.toStdString()},
                  {"company_id", companyId.toStdString()},
                  {"kind", "window"},
                  {"name", "W" + std::to_string(i)},
                  {"qty", 1},
                  {"width_mm", 1800},
                  {"height_mm", 1400},
                  {"design", design},
                  {"unit_price", 420.5},
                  {"manual_price", false},
                  {"extras", Json::array()},
                  {"position", "P" + std::to_string(i + 1)},
                  {"sort", i}}},
                {"cost",
                 {{"item_id", id},
                  {"company_id", companyId.toStdString()},
                  {"unit_cost", 0},
                  {"bom", Json::array()}}}};
}

/** A signed-in owner of one company on `transport` (behind the test transport, which can cut
 *  the connection), and a Repo of that company on its own key-value store. */
struct Service
{
    client::TestTransport faulty;
    client::Client client;
    QString companyId;
    QTemporaryDir dir;
    std::unique_ptr<data::KeyValueStore> store;
    std::unique_ptr<data::Offline> offline;
    std::unique_ptr<data::Repo> repo;

    explicit Service(client::Transport &transport) : faulty(transport), client(faulty, nullptr)
    {
        QCoro::waitFor(client.signUp(QStringLiteral("bench@example.com"), QStringLiteral("secret-pass-1")));
        if (!client.session())
            QCoro::waitFor(client.signInWithPassword(QStringLiteral("bench@example.com"),
                                                     QStringLiteral("secret-pass-1")));
        companyId = QString::fromStdString(
            QCoro::waitFor(client.rpc(QStringLiteral("create_company"),
                                      Json{{"p_name", "Bench"}, {"p_city", nullptr}, {"p_phone", nullptr}}))
                .get<std::string>());
        store = data::KeyValueStore::open(dir.filePath(QStringLiteral("store.sqlite")));
        offline = std::make_unique<data::Offline>(*store);
        repo = std::make_unique<data::Repo>(client, *offline, companyId);
    }
};

void BM_OutboxAppend(benchmark::State &state)
{
    QTemporaryDir dir;
    auto store = data::KeyValueStore::open(dir.filePath(QStringLiteral("store.sqlite")));
    data::Offline offline(*store); // no sender: nothing leaves, every append is stored
    const QString quoteId = data::Repo::newId();
    const Json operation = itemOperation(data::Repo::newId(), quoteId, 0);
    for (auto _ : state)
        offline.enqueue(operation);
    state.counters["queued"] = offline.pendingCount();
}
BENCHMARK(BM_OutboxAppend)->Unit(benchmark::kMicrosecond);

// One saved position as Repo stores it offline: the operation together with the quote's
// 20 cached positions, its row and the 50-quote list, in the same single commit.
void BM_OutboxAppendWithCache(benchmark::State &state)
{
    QTemporaryDir dir;
    auto store = data::KeyValueStore::open(dir.filePath(QStringLiteral("store.sqlite")));
    data::Offline offline(*store);
    const QString quoteId = data::Repo::newId();
    const QString companyId = data::Repo::newId();
    const Json operation = itemOperation(companyId, quoteId, 0);
    Json items = Json::array();
    for (int i = 0; i < 20; ++i)
        items.push_back(itemOperation(companyId, quoteId, i)["row"]);
    const Json quote = {{"id", quoteId.toStdString()}, {"number", "2026-0001"}, {"total", 8410.0}};
    Json list = Json::array();
    for (int i = 0; i < 50; ++i)
        list.push_back(quote);
    for (auto _ : state)
        offline.enqueue(operation, {{QStringLiteral("items.") + quoteId, items},
                                    {QStringLiteral("quote.") + quoteId, quote},
                                    {QStringLiteral("quotes.c1"), list}});
    state.counters["queued"] = offline.pendingCount();
}
BENCHMARK(BM_OutboxAppendWithCache)->Unit(benchmark::kMicrosecond);

/** An offline day: 1,000 queued position upserts, 100 on each of ten quotes, sent and taken.
 *  Arguments: where the service runs (0: in-process on a SQLite file, the app's default; 1:
 *  mirovel-server on PostgreSQL on loopback) and the most changes per call (1: one by one). */
void BM_OutboxSend1000(benchmark::State &state)
{
    QTemporaryDir serviceDir;
    std::unique_ptr<client::Transport> transport;
    std::unique_ptr<bench::LoopbackServer> server;
    if (state.range(0) == 0) {
        backend::Settings settings = backend::Settings::embeddedIn(serviceDir.path());
        settings.autoconfirm = true;
        transport = std::make_unique<client::InProcessTransport>(settings);
    } else {
        server = std::make_unique<bench::LoopbackServer>();
        if (!server->error().isEmpty()) {
            state.SkipWithError(qPrintable(server->error()));
            return;
        }
        transport = std::make_unique<client::HttpTransport>(server->url(), QString());
    }
    Service service(*transport);
    data::Offline &offline = *service.offline;
    std::vector<QString> quotes;
    for (int q = 0; q < 10; ++q)
        quotes.push_back(QCoro::waitFor(service.repo->createQuote(std::nullopt)));
    const int batch = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        offline.setSender({});
        for (int i = 0; i < 1000; ++i)
            offline.enqueue(itemOperation(service.companyId, quotes[size_t(i / 100)], i % 100));
        offline.setBatchSender(data::outboxSender(service.client), batch);
        state.ResumeTiming();
        QCoro::waitFor(offline.sync());
        // Refused operations leave the outbox too (into the failed list): only sends the
        // service took count.
        if (offline.pendingCount() != 0)
            state.SkipWithError("outbox not sent");
        else if (!offline.failed().empty())
            state.SkipWithError("the service refused queued operations");
    }
    // The cost of one change is the inverse: 1,000 / changes_per_s milliseconds.
    state.counters["changes_per_s"] = benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OutboxSend1000)
    ->ArgNames({"server", "batch"})
    ->Args({0, 1})
    ->Args({0, 200})
    ->Args({1, 1})
    ->Args({1, 200})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_CachedQuoteList300(benchmark::State &state)
{
    client::InProcessTransport transport{backend::Settings::forTests()};
    Service service(transport);
    Json list = Json::array();
    for (int i = 0; i < 300; ++i) {
        const std::string id = data::Repo::newId().toStdString();
        const std::string customerId = data::Repo::newId().toStdString();
        list.push_back({{"id", id},
                        {"company_id", service.companyId.toStdString()},
                        {"number", "2026-" + std::to_string(1000 + i)},
                        {"status", "sent"},
                        {"customer_id", customerId},
                        {"customers",
                         {{"id", customerId},
                          {"name", "Customer " + std::to_string(i)},
                          {"kind", "person"},
                          {"phone", "044 123 456"},
                          {"email", "c@example.com"},
                          {"city", "Prishtinë"},
                          {"address", "Rr. Nëna Terezë 12"},
                          {"created_at", "2026-01-05T10:00:00.000Z"}}},
                        {"title", "Shtëpia"},
                        {"language", "sq"},
                        {"template", "plan"},
                        {"vat_rate", 18},
                        {"discount_pct", 5},
                        {"subtotal", 1250.5},
                        {"discount", 62.53},
                        {"vat", 213.83},
                        {"total", 1401.8},
                        {"services", Json::array({{{"kind", "montim"},
                                                   {"name", "Montim"},
                                                   {"qty", 1},
                                                   {"unit", "paushall"},
                                                   {"price", 120}}})},
                        {"public_token", "tok"},
                        {"notes", "Afati 15 ditë"},
                        {"valid_until", "2026-02-01"},
                        {"created_at", "2026-01-10T09:00:00.000Z"}});
    }
    service.offline->put(QStringLiteral("quotes.") + service.companyId, list);
    service.faulty.setOffline(true);
    for (auto _ : state) {
        const std::vector<data::QuoteRow> quotes = QCoro::waitFor(service.repo->quotes());
        if (quotes.size() != 300)
            state.SkipWithError("wrong list");
        benchmark::DoNotOptimize(quotes.data());
    }
}
BENCHMARK(BM_CachedQuoteList300)->Unit(benchmark::kMillisecond);

} // namespace
