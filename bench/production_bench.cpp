// Production orders:
// - the production plan of 50 positions of quantity 4 (two-leaf windows in both systems of the
//   demonstration catalogue), as the order page works it out at every load;
// - the cutting list of a plan of 500 bars and the labels of 500 units, with their sizes;
// - an order of 200 units moved with one move_order call, and the same units moved by 200 scan_unit
//   calls one after another, on the embedded service (in-process, a SQLite file) and over
//   mirovel-server on PostgreSQL (MIROVEL_BENCH_DB, else a private server started here);
// - the material of an order of 80 articles taken from stock: one array insert.

#include "catalog/catalog.h"
#include "catalog/production_plan.h"
#include "client/client.h"
#include "client/http_transport.h"
#include "documents/production_pdf.h"
#include "embedded_company.h"
#include "engine/design.h"
#include "loopback_server.h"

#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

using namespace mirovel;

data::OrderItem twoLeafWindow(int index, int qty, const engine::SystemRef &system)
{
    using engine::Opening;
    data::OrderItem item(engine::Design::columns({Opening::tiltTurnLeft, Opening::turnRight},
                                                 1000 + 10 * index, 1200 + 7 * index));
    item.position = QStringLiteral("P%1").arg(index + 1);
    item.name = QStringLiteral("Window");
    item.qty = qty;
    item.meta.system = QString::fromStdString(system.id);
    for (int serial = 1; serial <= qty; ++serial)
        item.units.push_back(
            data::OrderItem::Unit{QStringLiteral("U-%1").arg(index * 100 + serial, 10, 10, QLatin1Char('0')),
                                  QString(), serial, QStringLiteral("new")});
    return item;
}

std::vector<data::OrderItem> positions(int count, int qty, const catalog::Catalog &catalog)
{
    std::vector<data::OrderItem> items;
    // Alternately in the catalogue's systems, so that the plan cuts the articles of each.
    for (int i = 0; i < count; ++i)
        items.push_back(twoLeafWindow(i, qty, catalog.systems()[std::size_t(i) % catalog.systems().size()]));
    return items;
}

data::OrderRow benchOrder()
{
    data::OrderRow order;
    order.id = QStringLiteral("o1");
    order.number = QStringLiteral("2026-0500");
    data::Customer customer;
    customer.name = QStringLiteral("Arben Krasniqi");
    order.customer = customer;
    return order;
}

void BM_PlanOf50PositionsQty4(benchmark::State &state)
{
    const auto catalog = catalog::Catalog::demo();
    const std::vector<data::OrderItem> items = positions(50, 4, *catalog);
    std::size_t cuts = 0;
    std::size_t articles = 0;
    for (auto _ : state) {
        const catalog::ProductionPlan plan = catalog::ProductionPlan::of(items, *catalog);
        articles = plan.articles.size();
        cuts = 0;
        for (const catalog::ArticlePlan &article : plan.articles)
            for (const engine::CutBar &bar : article.plan.bars)
                cuts += bar.cuts.size();
        benchmark::DoNotOptimize(plan);
    }
    state.counters["cuts"] = double(cuts);
    state.counters["articles"] = double(articles);
}
BENCHMARK(BM_PlanOf50PositionsQty4)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CutListOf500Bars(benchmark::State &state)
{
    // One article whose pieces fill 500 bars: two of 3000 mm a bar, each with a label.
    catalog::ArticlePlan article;
    article.article.id = "fr";
    article.article.code = "D-PVC70-R";
    article.article.name = "Rama PVC 70";
    std::vector<engine::CutRequest> requests;
    for (int i = 0; i < 1000; ++i)
        requests.push_back(
            engine::CutRequest{3000, "P" + std::to_string(i / 8 + 1) + " · Rama · lart", 45, 45});
    article.plan = engine::optimiseCuts(requests, 6500);
    catalog::ProductionPlan plan;
    plan.articles.push_back(article);
    const l10n::S s(l10n::Lang::en);
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = documents::ProductionPdf::cutList(QStringLiteral("Dritare"), benchOrder(), plan, s).size();
    state.counters["bars"] = double(article.plan.bars.size());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_CutListOf500Bars)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LabelsOf500Units(benchmark::State &state)
{
    const auto catalog = catalog::Catalog::demo();
    const std::vector<data::OrderItem> items = positions(125, 4, *catalog);
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = documents::ProductionPdf::labels(QStringLiteral("Dritare"), items, benchOrder()).size();
    state.counters["units"] = 500;
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_LabelsOf500Units)->Unit(benchmark::kMillisecond)->Iterations(5);

/** An order of `positions` × `qty` units made as the app makes one: positions, a sent quote, the
 *  hand-over to production. */
QString makeOrder(data::Repo &repo, int positionCount, int qty, const Json &bom = Json::array())
{
    const QString quoteId = test::waitFor(repo.createQuote(std::nullopt));
    for (int i = 0; i < positionCount; ++i) {
        data::Repo::ItemInput input{.design = engine::Design::single(1000 + i, 1200)};
        input.quoteId = quoteId;
        input.qty = qty;
        input.unitPrice = 100;
        input.bom = bom;
        test::waitFor(repo.saveItem(input));
    }
    test::waitFor(repo.setQuoteStatus(quoteId, QStringLiteral("sent")));
    return test::waitFor(repo.quoteToOrder(quoteId));
}

/** A Repo of a new company over mirovel-server on PostgreSQL. */
struct ServerCompany
{
    bench::LoopbackServer server;
    QTemporaryDir dir;
    std::unique_ptr<client::HttpTransport> transport;
    std::unique_ptr<client::Client> client;
    std::unique_ptr<data::KeyValueStore> store;
    std::unique_ptr<data::Offline> offline;
    std::unique_ptr<data::Repo> repo;

    ServerCompany()
    {
        if (!server.error().isEmpty())
            return;
        transport = std::make_unique<client::HttpTransport>(server.url(), QString());
        client = std::make_unique<client::Client>(*transport, nullptr);
        store = data::KeyValueStore::open(dir.filePath(QStringLiteral("store.sqlite")));
        offline = std::make_unique<data::Offline>(*store);
        repo = std::make_unique<data::Repo>(*client, *offline, bench::signUpOwnerWithCompany(*client));
    }
};

void moveOrders(benchmark::State &state, data::Repo &repo)
{
    const QString orderId = makeOrder(repo, 50, 4);
    bool forth = true;
    for (auto _ : state) {
        // Every unit changes stage at every call: forth to cutting, back to welding.
        const Json reply = test::waitFor(
            repo.rpc(QStringLiteral("move_order"),
                     Json{{"p_order", orderId.toStdString()}, {"p_status", forth ? "cutting" : "welding"}}));
        if (reply.value("units", 0) != 200)
            throw std::runtime_error("the order did not move: " + reply.dump());
        forth = !forth;
    }
}

void scanUnits(benchmark::State &state, data::Repo &repo)
{
    const QString orderId = makeOrder(repo, 50, 4);
    QStringList codes;
    for (const data::OrderItem &item : test::waitFor(repo.orderItems(orderId)))
        for (const data::OrderItem::Unit &unit : item.units)
            codes << unit.code;
    bool forth = true;
    for (auto _ : state) {
        for (const QString &code : std::as_const(codes))
            test::waitFor(
                repo.rpc(QStringLiteral("scan_unit"),
                         Json{{"p_code", code.toStdString()}, {"p_status", forth ? "cutting" : "welding"}}));
        forth = !forth;
    }
    state.counters["calls"] = double(codes.size());
}

void consume(benchmark::State &state, data::Repo &repo)
{
    Json bom = Json::array();
    for (int i = 0; i < 80; ++i) {
        const Json article = test::waitFor(
            repo.insert(QStringLiteral("articles"), Json{{"code", "A-" + std::to_string(i)},
                                                         {"name", "Article " + std::to_string(i)},
                                                         {"kind", "hardware"},
                                                         {"unit", "pcs"}}));
        bom.push_back(Json{{"article_id", article["id"]}, {"qty", 1.5}});
    }
    // An order per run: the material of an order is taken once.
    std::vector<QString> orders;
    for (int i = 0; i < int(state.max_iterations); ++i)
        orders.push_back(makeOrder(repo, 1, 2, bom));
    std::size_t next = 0;
    for (auto _ : state) {
        // As the order page takes it: one consume_order call.
        Json moves = Json::array();
        for (const Json &line : bom)
            moves.push_back(Json{{"article_id", line["article_id"]}, {"qty", -3.0}});
        test::waitFor(repo.rpc(QStringLiteral("consume_order"),
                               Json{{"p_order", orders[next].toStdString()}, {"p_moves", std::move(moves)}}));
        ++next;
    }
    state.counters["articles"] = 80;
}

void BM_MoveOrder200UnitsEmbedded(benchmark::State &state)
{
    bench::EmbeddedCompany app;
    moveOrders(state, *app.repo);
}
BENCHMARK(BM_MoveOrder200UnitsEmbedded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_MoveOrder200UnitsServerPostgres(benchmark::State &state)
{
    ServerCompany company;
    if (!company.repo) {
        state.SkipWithError(qPrintable(company.server.error()));
        return;
    }
    moveOrders(state, *company.repo);
}
BENCHMARK(BM_MoveOrder200UnitsServerPostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_Scan200UnitsOneByOneEmbedded(benchmark::State &state)
{
    bench::EmbeddedCompany app;
    scanUnits(state, *app.repo);
}
BENCHMARK(BM_Scan200UnitsOneByOneEmbedded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Scan200UnitsOneByOneServerPostgres(benchmark::State &state)
{
    ServerCompany company;
    if (!company.repo) {
        state.SkipWithError(qPrintable(company.server.error()));
        return;
    }
    scanUnits(state, *company.repo);
}
BENCHMARK(BM_Scan200UnitsOneByOneServerPostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Consume80ArticlesEmbedded(benchmark::State &state)
{
    bench::EmbeddedCompany app;
    consume(state, *app.repo);
}
BENCHMARK(BM_Consume80ArticlesEmbedded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Consume80ArticlesServerPostgres(benchmark::State &state)
{
    ServerCompany company;
    if (!company.repo) {
        state.SkipWithError(qPrintable(company.server.error()));
        return;
    }
    consume(state, *company.repo);
}
BENCHMARK(BM_Consume80ArticlesServerPostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
