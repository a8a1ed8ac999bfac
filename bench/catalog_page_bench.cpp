// The catalogue page's two heavy moments. The import of an XLSX workbook of 20,000 articles, from
// the file's bytes to the committed rows: read (ZIP and XML), map, and write in one call of
// import_articles, on the embedded service (in-process, a SQLite file) and over mirovel-server on
// PostgreSQL over loopback HTTP (MIROVEL_BENCH_DB, else a private server started here). Every
// iteration imports into a company without articles (the previous iteration's rows are deleted
// outside the timing), so each writes 20,000 new articles with their costs. And the articles tab
// with 5,000 articles made ready: the page built, laid out and drawn once. The norms tab with 500
// rules made ready the same way, each rule's quantity on the sample window computed. And the
// shrinking of a 24-megapixel JPEG photo off the UI thread, with the longest pause of the UI
// thread's event loop meanwhile (a 1 ms timer ticks on it; ui_max_gap_ms is its widest gap).

#include "../tests/support/wait_for.h"
#include "backend/service.h"
#include "backend/settings.h"
#include "backend/store.h"
#include "catalog/catalog.h"
#include "client/client.h"
#include "client/http_transport.h"
#include "client/in_process_transport.h"
#include "data/key_value_store.h"
#include "data/offline.h"
#include "data/repo.h"
#include "data/run_off_thread.h"
#include "drawing/image_bytes.h"
#include "features/catalog/article_import.h"
#include "features/catalog/catalog_page.h"
#include "features/shell/services.h"
#include "loopback_server.h"
#include "server/server.h"
#include "theme/theme.h"
#include "ui_gap.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>
#include <stdexcept>

namespace {

using namespace mirovel;

// The workbook and both checks in App::import count by this, so a change here carries through to
// them.
constexpr int kImportRows = 20'000;
constexpr int kTabArticles = 5'000;

/** A workbook as a spreadsheet program writes one: names in the shared strings, codes inline,
 *  prices and costs as numbers. */
QByteArray workbook()
{
    // Cells refer to shared strings by position, so the order here is fixed: 0 to 4 are the column
    // titles, 5 is the unit that the data rows share, and the article names follow from 6.
    QByteArray strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst>"
                         "<si><t>Kodi</t></si><si><t>Emri</t></si><si><t>Njësia</t></si>"
                         "<si><t>Çmimi</t></si><si><t>Kosto</t></si><si><t>copë</t></si>";
    QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                      "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c>"
                      "<c r=\"E1\" t=\"s\"><v>4</v></c></row>";
    for (int i = 0; i < kImportRows; ++i) {
        // Sheet rows count from 1 and the titles take row 1, so article 0 stands in row 2.
        const QByteArray n = QByteArray::number(i + 2);
        strings += "<si><t>Dorezë dritareje model " + QByteArray::number(i) + "</t></si>";
        // Article 0 becomes A2 = ART-0 inline, B2 = string 6, C2 = string 5, D2 = 5.5 and E2 =
        // 3.25. Prices repeat after 90 rows and costs after 50: article 95 has price 10.5 and cost
        // 48.25. The 6 added to the name's index must equal the number of strings placed before
        // the loop.
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>ART-" +
                QByteArray::number(i) + "</t></is></c><c r=\"B" + n + "\" t=\"s\"><v>" +
                QByteArray::number(i + 6) + "</v></c><c r=\"C" + n + "\" t=\"s\"><v>5</v></c><c r=\"D" + n +
                "\"><v>" + QByteArray::number(5 + i % 90) + ".5</v></c><c r=\"E" + n + "\"><v>" +
                QByteArray::number(3 + i % 50) + ".25</v></c></row>";
    }
    strings += "</sst>";
    const QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet><sheetData>" + rows +
                             "</sheetData></worksheet>";
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    zip.open(QuaZip::mdCreate);
    // Only the strings and the one sheet are packed, without the other parts of a full workbook,
    // so the reader has to manage with these two paths.
    for (const auto &[name, content] : {std::pair{QStringLiteral("xl/sharedStrings.xml"), strings},
                                        std::pair{QStringLiteral("xl/worksheets/sheet1.xml"), sheet}}) {
        QuaZipFile file(&zip);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo(name));
        file.write(content);
        // A ZIP is written one entry at a time, so each entry is closed before the next one opens.
        file.close();
    }
    // Closing writes the archive's central directory; until then bytes is not a ZIP that can be
    // read.
    zip.close();
    return bytes;
}

/** The app's side: a signed-in owner's client and the Repo of the company. */
struct App
{
    // Members are destroyed in reverse order, and the order here relies on that: the repo goes
    // before the offline layer, store and client it was built on, and the folder goes last, after
    // the store whose file is in it.
    QTemporaryDir dir;
    std::unique_ptr<client::Client> client;
    std::unique_ptr<data::KeyValueStore> store;
    std::unique_ptr<data::Offline> offline;
    std::unique_ptr<data::Repo> repo;

    // Makes the parts in the order they need each other and returns the company's id. It has to
    // run before import, which uses repo. The client works over the given transport, so callers
    // declare the transport before the App and it outlives it.
    QString open(client::Transport &transport)
    {
        client = std::make_unique<client::Client>(transport, nullptr);
        store = data::KeyValueStore::open(dir.filePath(QStringLiteral("store.sqlite")));
        offline = std::make_unique<data::Offline>(*store);
        // Sign-up comes before create_company, which acts for the signed-in user.
        test::waitFor(client->signUp(QStringLiteral("owner@mirovel.test"), QStringLiteral("password-123")));
        const Json id = test::waitFor(
            client->rpc(QStringLiteral("create_company"),
                        Json{{"p_name", "Dritare"}, {"p_city", "Tiranë"}, {"p_phone", nullptr}}));
        const QString companyId = QString::fromStdString(id.get<std::string>());
        repo = std::make_unique<data::Repo>(*client, *offline, companyId);
        return companyId;
    }

    /** Read, map and write one workbook, as the page does once the user confirmed. */
    void import(const QByteArray &bytes, const mirovel::catalog::Catalog &catalog)
    {
        const features::catalog::MappedRows mapped = features::catalog::mapRows(
            features::catalog::readImportFile(QStringLiteral("list.xlsx"), bytes), catalog);
        // Checked before anything is written: a workbook mapped only in part would give a shorter
        // time for less work.
        if (mapped.rows.size() != kImportRows)
            throw std::runtime_error("the workbook did not map to its rows");
        Json rows = Json::array();
        // A missing price or cost is sent as null, not as 0, so the two stay distinct on the
        // service's side.
        for (const features::catalog::ImportRow &row : mapped.rows)
            rows.push_back(Json{{"code", row.code.toStdString()},
                                {"name", row.name.toStdString()},
                                {"kind", row.kind.toStdString()},
                                {"unit", row.unit.toStdString()},
                                {"price", row.price ? Json(*row.price) : Json(nullptr)},
                                {"cost", row.cost ? Json(*row.cost) : Json(nullptr)}});
        const Json answer =
            test::waitFor(repo->rpc(QStringLiteral("import_articles"),
                                    Json{{"p_company", repo->companyId().toStdString()}, {"p_rows", rows}}));
        // An answer without the count reads as 0 and throws as well. Throwing ends the run instead
        // of reporting a time for an incomplete import.
        if (answer.value("inserted", 0) != kImportRows)
            throw std::runtime_error("the import did not write every row");
    }
};

// Puts the company back to having no articles, in one transaction, so it never stands half
// cleared. The costs go first because they belong to the articles.
void clearArticles(backend::Store &store, const QString &companyId)
{
    store.transaction([&] {
        store.exec(QStringLiteral("DELETE FROM article_costs WHERE company_id = ?"), {companyId});
        store.exec(QStringLiteral("DELETE FROM articles WHERE company_id = ?"), {companyId});
        return Json();
    });
}

// The catalogue an import into a new company is mapped against. The empty lists are spelled out
// with their types because make_shared forwards its arguments and cannot deduce a type from bare
// braces.
std::shared_ptr<const mirovel::catalog::Catalog> emptyCatalog()
{
    return std::make_shared<const mirovel::catalog::Catalog>(
        std::vector<mirovel::catalog::CatalogArticle>{}, mirovel::catalog::Catalog::ColorValues{},
        std::vector<engine::ColorRef>{}, std::vector<engine::GlassRef>{},
        std::vector<mirovel::catalog::CatalogNorm>{}, std::vector<mirovel::catalog::CatalogSystem>{});
}

void BM_ImportXlsxEmbedded(benchmark::State &state)
{
    // Made once before the loop, so building the workbook does not count towards the import.
    const QByteArray bytes = workbook();
    QTemporaryDir dir;
    backend::Settings settings = backend::Settings::forTests();
    settings.autoconfirm = true;
    settings.db = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("mirovel.db"));
    settings.mailDropDir = dir.filePath(QStringLiteral("mail"));
    client::InProcessTransport transport(settings);
    App app;
    const QString companyId = app.open(transport);
    const auto catalog = emptyCatalog();
    for (auto _ : state) {
        app.import(bytes, *catalog);
        state.PauseTiming();
        // The deletion runs on the service's own thread, where its store is in use, and waitFor
        // holds the loop until it is done, so the next import starts from an empty list. The id is
        // captured by value, as the work runs on another thread.
        test::waitFor(transport.onServiceThread([companyId](backend::Service &service) {
            clearArticles(service.store(), companyId);
            return Json();
        }));
        state.ResumeTiming();
    }
    // The size of the packed file, reported beside the time so that it can be related to the
    // amount of input.
    state.counters["workbook_kib"] = double(bytes.size()) / 1024;
}
BENCHMARK(BM_ImportXlsxEmbedded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same import as the embedded benchmark, with the rows sent over HTTP. When the server cannot
// be started or reached, its error becomes the reason for skipping, before a client is made.
void BM_ImportXlsxServerPostgres(benchmark::State &state)
{
    const QByteArray bytes = workbook();
    bench::LoopbackServer server;
    if (!server.error().isEmpty()) {
        state.SkipWithError(qPrintable(server.error()));
        return;
    }
    client::HttpTransport transport(server.url(), QString());
    App app;
    const QString companyId = app.open(transport);
    // A second connection to the server's database, opened after the company exists and used only
    // to clear the articles between iterations, without going through the server.
    std::unique_ptr<backend::Store> store = backend::Store::open(server.database());
    const auto catalog = emptyCatalog();
    for (auto _ : state) {
        app.import(bytes, *catalog);
        state.PauseTiming();
        // Returns after the transaction has ended, so the server finds no articles of this company
        // when the timer resumes.
        clearArticles(*store, companyId);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportXlsxServerPostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Times the page from construction to a drawn picture. The catalogue is made in memory and handed
// to the services ready, so loading one is not part of the figure.
void BM_ArticlesTabReady(benchmark::State &state)
{
    std::vector<mirovel::catalog::CatalogSystem> systems(2);
    systems[0].id = "s1";
    systems[0].name = "PVC 70";
    systems[1].id = "s2";
    systems[1].name = "Alu 65";
    std::vector<mirovel::catalog::CatalogArticle> articles;
    // Every third article is a frame with a system, and those alternate between the two: article 0
    // belongs to s1, article 3 to s2, article 6 to s1. Article 3 is a frame in pcs with price 8
    // and cost 6; article 4 is hardware in m without a system.
    for (int i = 0; i < kTabArticles; ++i) {
        mirovel::catalog::CatalogArticle a;
        a.id = "a" + std::to_string(i);
        a.code = "ART-" + std::to_string(i);
        a.name = "Artikull numër " + std::to_string(i);
        a.kind = i % 3 == 0 ? "frame" : "hardware";
        a.unit = i % 2 == 0 ? "m" : "pcs";
        a.sellPrice = 5 + i % 90;
        a.cost = 3 + i % 50;
        if (i % 3 == 0)
            a.systemId = systems[std::size_t(i % 2)].id;
        articles.push_back(std::move(a));
    }
    // The systems are moved only here, after the loop has copied their ids into the articles.
    const auto catalog = std::make_shared<const mirovel::catalog::Catalog>(
        std::move(articles), mirovel::catalog::Catalog::ColorValues{}, std::vector<engine::ColorRef>{},
        std::vector<engine::GlassRef>{}, std::vector<mirovel::catalog::CatalogNorm>{}, std::move(systems));

    QTemporaryDir dir;
    backend::Settings settings = backend::Settings::forTests();
    // The services need a Repo to be built, so a service in memory stands behind it. No sign-up
    // takes place, as the page shows the catalogue set below.
    settings.db = QStringLiteral("sqlite::memory:");
    client::InProcessTransport transport(settings);
    client::Client client(transport, nullptr);
    auto store = data::KeyValueStore::open(dir.filePath(QStringLiteral("store.sqlite")));
    data::Offline offline(*store);
    const app::Company company{QStringLiteral("company"), QStringLiteral("Dritare"), engine::roles::Owner};
    // The services take ownership of the Repo, which was built on client and offline; both are
    // declared earlier and so outlive it.
    features::shell::CompanyServices services(company,
                                              std::make_unique<data::Repo>(client, offline, company.id));
    services.setCatalog(catalog);
    for (auto _ : state) {
        // The first argument picks the tab: 0 is the articles, and the norms benchmark passes 4.
        auto *page = new features::catalog::CatalogPage(0, services, {});
        // A fixed size keeps the number of visible rows, and with it the layout and drawing work,
        // the same on each machine.
        page->resize(1440, 900);
        page->show();
        // show only posts the work; running the events here brings the layout and first paint into
        // the timing.
        QCoreApplication::processEvents();
        // grab renders the page into a pixmap, so drawing is measured even where no screen shows
        // the window.
        benchmark::DoNotOptimize(page->grab());
        state.PauseTiming();
        // The page is destroyed outside the timing, and the events its removal posted are run
        // before the timer resumes, so they do not fall into the next iteration.
        delete page;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ArticlesTabReady)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Same course as the articles benchmark, but the cost lies in the rules: each has a formula to be
// evaluated for the page.
void BM_NormsTabReady(benchmark::State &state)
{
    constexpr int kRules = 500;
    // Eight formulas of different shape, from a single variable to a condition and a rounding
    // call, so the parser and evaluator are not timed on one easy case.
    const char *formulas[] = {
        "2*(W+H)/1000 + S",   "FL + ML + 2*SL", "1 + S*0.5 + M*0.3", "N", "HN", "ceil(P/0.3)",
        "if(W > 1200, 2, 1)", "G*1.05"};
    const char *openings[] = {"tilt_turn", "turn", "tilt", "sliding", "door"};
    std::vector<mirovel::catalog::CatalogSystem> systems(2);
    systems[0].id = "s1";
    systems[0].name = "PVC 70";
    systems[1].id = "s2";
    systems[1].name = "Alu 65";
    std::vector<mirovel::catalog::CatalogArticle> articles;
    std::vector<mirovel::catalog::CatalogNorm> norms;
    // Each rule gets an article of its own. Formula, opening and system change at different steps:
    // rule 9 takes the second formula and the opening door without a system, rule 12 takes HN with
    // tilt and system s1, and rule 1 has neither opening nor system.
    for (int i = 0; i < kRules; ++i) {
        mirovel::catalog::CatalogArticle a;
        a.id = "a" + std::to_string(i);
        a.code = "ART-" + std::to_string(i);
        a.name = "Mekanizëm numër " + std::to_string(i);
        a.kind = "hardware";
        a.unit = i % 2 == 0 ? "set" : "m";
        articles.push_back(std::move(a));
        mirovel::catalog::CatalogNorm rule;
        rule.id = "n" + std::to_string(i);
        rule.articleId = "a" + std::to_string(i);
        rule.qtyFormula = formulas[i % 8];
        if (i % 3 == 0)
            rule.opening = openings[i % 5];
        if (i % 4 == 0)
            rule.systemId = systems[std::size_t(i % 2)].id;
        norms.push_back(std::move(rule));
    }
    const auto catalog = std::make_shared<const mirovel::catalog::Catalog>(
        std::move(articles), mirovel::catalog::Catalog::ColorValues{}, std::vector<engine::ColorRef>{},
        std::vector<engine::GlassRef>{}, std::move(norms), std::move(systems));

    QTemporaryDir dir;
    backend::Settings settings = backend::Settings::forTests();
    settings.db = QStringLiteral("sqlite::memory:");
    client::InProcessTransport transport(settings);
    client::Client client(transport, nullptr);
    auto store = data::KeyValueStore::open(dir.filePath(QStringLiteral("store.sqlite")));
    data::Offline offline(*store);
    const app::Company company{QStringLiteral("company"), QStringLiteral("Dritare"), engine::roles::Owner};
    features::shell::CompanyServices services(company,
                                              std::make_unique<data::Repo>(client, offline, company.id));
    services.setCatalog(catalog);
    for (auto _ : state) {
        auto *page = new features::catalog::CatalogPage(4, services, {});
        page->resize(1440, 900);
        page->show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(page->grab());
        state.PauseTiming();
        delete page;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NormsTabReady)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

/** A 6000 × 4000 photo as a camera would give it: smooth light with fine detail, JPEG at 90. */
QByteArray photo24Mp()
{
    // RGB32 has no transparency, like JPEG itself. At 4 bytes a pixel the image takes 96 million
    // bytes.
    QImage image(6000, 4000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 4000);
    sky.setColorAt(0, QColor(90, 140, 210));
    sky.setColorAt(1, QColor(230, 210, 170));
    painter.fillRect(image.rect(), sky);
    for (int i = 0; i < 4000; ++i) {
        // The remainders keep each channel within the valid range: red ends at 219, green at 209
        // and blue at 229.
        painter.setPen(QColor(40 + i % 180, 60 + (i * 7) % 150, 30 + (i * 13) % 200));
        painter.drawLine((i * 37) % 6000, (i * 53) % 4000, (i * 91) % 6000, (i * 29) % 4000);
    }
    // Painting has to end before the writer reads the image.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(90);
    if (!writer.write(image))
        throw std::runtime_error("the photo could not be made");
    return bytes;
}

void BM_ShrinkPhoto24MpOffThread(benchmark::State &state)
{
    const QByteArray jpeg = photo24Mp();
    double worstGapMs = 0;
    for (auto _ : state) {
        // The work holds its own reference to the bytes, which QByteArray shares without copying
        // them, so it does not depend on this function's variable while on the other thread.
        auto work = [jpeg] { return drawing::shrinkPhoto(jpeg); };
        const auto [photo, gapMs] = bench::offThreadWatchingUi(std::move(work));
        // An empty result means the photo could not be shrunk; throwing keeps a quick failure from
        // passing as a fast time.
        if (!photo)
            throw std::runtime_error("the photo was not shrunk");
        // Keeps the widest gap over the iterations, not a mean, since one long pause is what a
        // user would notice.
        worstGapMs = std::max(worstGapMs, gapMs);
    }
    state.counters["ui_max_gap_ms"] = worstGapMs;
    state.counters["photo_mib"] = double(jpeg.size()) / (1024 * 1024);
}
BENCHMARK(BM_ShrinkPhoto24MpOffThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace
