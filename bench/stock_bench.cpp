// Stock and purchasing, on the embedded service (in-process, a SQLite file, as the app runs by default)
// and over mirovel-server on PostgreSQL over loopback HTTP (MIROVEL_BENCH_DB, else a private server
// started here):
// - the Stock tab of 5,000 stocked articles with 20,000 moves (4 each) made ready on a new page at
//   1440 × 900: every level read, the table built and the first frame drawn;
// - "Receive goods" of an order of 40 lines: the one receive_purchase_order call that books the 40
//   moves and closes the order (a fresh order for each run, written beforehand).

#include "catalog/catalog.h"
#include "embedded_company.h"
#include "features/stock/purchase_lines.h"
#include "features/stock/stock_page.h"
#include "features/stock/stock_queries.h"
#include "loopback_server.h"
#include "shared/m_table.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using namespace mirovel;

constexpr int kArticles = 5'000;
constexpr int kMovesPerArticle = 4;
constexpr int kLines = 40;
constexpr int kReceipts = 20;

/** Writes 5,000 articles and their 20,000 moves through the Repo in inserts of 1,000 rows, as the app's
 *  own writes reach either store; the catalogue of those articles, every fifth below its minimum. */
std::shared_ptr<const catalog::Catalog> stockUp(data::Repo &repo)
{
    std::vector<catalog::CatalogArticle> articles;
    Json rows = Json::array();
    Json moves = Json::array();
    const auto flush = [&repo](const char *table, Json &batch) {
        if (batch.empty())
            return;
        test::waitFor(repo.insertAll(QString::fromLatin1(table), batch));
        batch = Json::array();
    };
    for (int i = 0; i < kArticles; ++i) {
        catalog::CatalogArticle article;
        article.id = data::Repo::newId().toStdString();
        article.code = "A-" + std::to_string(10000 + i);
        article.name = "Profil alumini " + std::to_string(i);
        article.kind = i % 3 == 0 ? "hardware" : "frame";
        article.unit = i % 3 == 0 ? "pcs" : "m";
        article.cost = 2.5 + i % 40;
        article.minStock = 20;
        articles.push_back(article);
        rows.push_back(Json{{"id", article.id},
                            {"code", article.code},
                            {"name", article.name},
                            {"kind", article.kind},
                            {"unit", article.unit}});
        if (rows.size() == 1000)
            flush("articles", rows);
    }
    flush("articles", rows);
    for (int i = 0; i < kArticles; ++i) {
        for (int m = 0; m < kMovesPerArticle; ++m) {
            moves.push_back(Json{{"article_id", articles[std::size_t(i)].id},
                                 {"kind", m == 3 ? "consume" : "adjust"},
                                 {"qty", m == 3 ? (i % 5 == 0 ? -30.0 : -2.0) : 10.0 + m}});
            if (moves.size() == 1000)
                flush("stock_moves", moves);
        }
    }
    flush("stock_moves", moves);
    return std::make_shared<const catalog::Catalog>(
        articles, catalog::Catalog::ColorValues{}, std::vector<engine::ColorRef>{},
        std::vector<engine::GlassRef>{}, std::vector<catalog::CatalogNorm>{},
        std::vector<catalog::CatalogSystem>{});
}

/** Opens a new stock page on its Stock tab until its table holds every article and is drawn. */
void stockTabReady(benchmark::State &state, data::Repo &repo)
{
    const std::shared_ptr<const catalog::Catalog> catalog = stockUp(repo);
    const app::Company company{repo.companyId(), QStringLiteral("Dritare"), engine::roles::Owner};
    for (auto _ : state) {
        auto *page = new features::stock::StockPage(repo, company, catalog);
        page->resize(1440, 900);
        page->show();
        bench::waitUntil([page] {
            auto *table = page->findChild<shared::MTable *>(QStringLiteral("stockTable"));
            return table && table->isVisible() && table->model() && table->model()->rowCount() == kArticles;
        });
        bench::paintThenDelete(state, page);
    }
    state.counters["articles"] = kArticles;
    state.counters["moves"] = kArticles * kMovesPerArticle;
}

/** Receives a fresh order of 40 lines per run, each line of its own article and partly received. */
void receive40(benchmark::State &state, data::Repo &repo)
{
    const Json supplier = test::waitFor(repo.insert(QStringLiteral("suppliers"), Json{{"name", "Alumil"}}));
    std::vector<catalog::CatalogArticle> articles;
    Json rows = Json::array();
    for (int i = 0; i < kLines; ++i) {
        catalog::CatalogArticle article;
        article.id = data::Repo::newId().toStdString();
        article.code = "P-" + std::to_string(i);
        article.name = "Profil " + std::to_string(i);
        article.kind = "frame";
        article.unit = "m";
        article.cost = 4.2;
        articles.push_back(article);
        rows.push_back(Json{{"id", article.id},
                            {"code", article.code},
                            {"name", article.name},
                            {"kind", "frame"},
                            {"unit", "m"}});
    }
    test::waitFor(repo.insertAll(QStringLiteral("articles"), rows));
    std::vector<QString> orders;
    for (int run = 0; run < kReceipts; ++run) {
        const QString order =
            test::waitFor(features::stock::createPurchaseOrder(repo, QString::fromStdString(supplier["id"])));
        std::vector<Json> lines;
        for (const catalog::CatalogArticle &article : articles)
            lines.push_back(features::stock::lineRow(article, order, 60, std::nullopt));
        test::waitFor(features::stock::addPurchaseLines(repo, order, lines));
        orders.push_back(order);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        if (next == orders.size())
            throw std::runtime_error("more runs than orders");
        test::waitFor(features::stock::receivePurchaseOrder(repo, orders[next++]));
    }
    const Json moves = test::waitFor(repo.everyRow(QStringLiteral("stock_moves"), data::Repo::RowsQuery{}));
    if (moves.size() != std::size_t(kLines) * next)
        throw std::runtime_error("the receipts did not book every line once");
    state.counters["lines"] = kLines;
}

void BM_StockTabOf5000ArticlesEmbedded(benchmark::State &state)
{
    bench::EmbeddedCompany app;
    stockTabReady(state, *app.repo);
}
BENCHMARK(BM_StockTabOf5000ArticlesEmbedded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_StockTabOf5000ArticlesServerPostgres(benchmark::State &state)
{
    bench::LoopbackServer server;
    if (!server.error().isEmpty()) {
        state.SkipWithError(qPrintable(server.error()));
        return;
    }
    bench::ServerCompany app(server);
    stockTabReady(state, *app.repo);
}
BENCHMARK(BM_StockTabOf5000ArticlesServerPostgres)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

void BM_Receive40LinesEmbedded(benchmark::State &state)
{
    bench::EmbeddedCompany app;
    receive40(state, *app.repo);
}
BENCHMARK(BM_Receive40LinesEmbedded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kReceipts);

void BM_Receive40LinesServerPostgres(benchmark::State &state)
{
    bench::LoopbackServer server;
    if (!server.error().isEmpty()) {
        state.SkipWithError(qPrintable(server.error()));
        return;
    }
    bench::ServerCompany app(server);
    receive40(state, *app.repo);
}
BENCHMARK(BM_Receive40LinesServerPostgres)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kReceipts);

} // namespace
