// The customer page: portal_quote and the render of a 20-position offer to the first byte (the
// procedure on the service, the bundle read, the page made with its drawings and 3D scenes), on a
// SQLite file and on PostgreSQL (MIROVEL_BENCH_DB, else a private server started here); the quote PDF
// of 50 positions; and the page's weight in bytes (HTML with its SVG and scenes, stylesheet, script,
// faces), reported as counters. Each iteration comes from another client address, so the page's
// limits never count.

#include "../tests/support/postgres_cluster.h"
#include "backend/crypto.h"
#include "backend/rows.h"
#include "backend/service.h"
#include "backend/settings.h"
#include "backend/store.h"
#include "documents/quote_pdf.h"
#include "engine/design.h"
#include "l10n/strings.h"
#include "portal/portal_offer.h"
#include "portal/portal_page.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace mirovel;

// The shape goes by i % 3: two tilt-and-turn leaves of 1400 by 1300, one field of 900 by 1400,
// three fields of 2400 by 1500. Twenty positions therefore hold 7, 7 and 6 of them, fifty hold 17,
// 17 and 16, so a page or PDF mixes simple and wide drawings.
Json benchDesign(int i)
{
    const engine::Design design =
        i % 3 == 0 ? engine::Design::columns({engine::Opening::tiltTurnLeft, engine::Opening::tiltTurnRight},
                                             1400, 1300)
        : i % 3 == 1 ? engine::Design::single(900, 1400)
                     : engine::Design::columns(
                           {engine::Opening::fixed, engine::Opening::tiltTurnRight, engine::Opening::fixed},
                           2400, 1500);
    Json json = design.toJson();
    // Replaces the whole meta object that toJson may have written. The ids must stay those of the
    // system, glass and colour rows that seedOffer inserts.
    json["meta"] = Json{{"system", "sys-a"},
                        {"glass", "gl-1"},
                        {"color_in", "col-a"},
                        {"color_out", "col-b"},
                        {"kind", "window"}};
    return json;
}

/** A company with one offer of `positions` positions; its token. */
QString seedOffer(backend::Store &store, int positions)
{
    const std::string company = "co-bench";
    // The company and its catalogue rows are written in a transaction of their own, before the
    // quote and positions that name their ids.
    store.transaction([&] {
        backend::insertRow(
            store, QStringLiteral("companies"),
            Json{{"id", company}, {"name", "Dritare Bench"}, {"quote_terms", "Delivery in 3 weeks."}});
        backend::insertRow(store, QStringLiteral("systems"),
                           Json{{"id", "sys-a"},
                                {"company_id", company},
                                {"name", "Alpha 70"},
                                {"material", "pvc"},
                                {"uf", 1.3}});
        backend::insertRow(store, QStringLiteral("glass_types"),
                           Json{{"id", "gl-1"}, {"company_id", company}, {"name", "4-16-4"}, {"ug", 1.1}});
        for (const auto &[id, hex] : {std::pair{"col-a", "#1E2023"}, std::pair{"col-b", "#FFFFFF"}})
            backend::insertRow(store, QStringLiteral("colors"),
                               Json{{"id", id}, {"company_id", company}, {"name", id}, {"hex", hex}});
        return Json();
    });
    const QString token = backend::crypto::randomToken();
    const std::string quote = backend::crypto::uuidV4().toStdString();
    // The quote goes in before its positions, in the same transaction, so an offer is never left
    // half written. Its amounts are fixed and agree with each other (10462.37 + 1883.23 =
    // 12345.60, with 18 % VAT), but they are not summed from the positions. The hash is taken over
    // the UTF-8 bytes of the same token that the callers send as p_token, and the far valid_until
    // keeps the offer from running out.
    store.transaction([&] {
        backend::insertRow(
            store, QStringLiteral("quotes"),
            Json{{"id", quote},
                 {"company_id", company},
                 {"number", "2026-0001"},
                 {"status", "viewed"},
                 {"total", 12345.6},
                 {"subtotal", 10462.37},
                 {"vat", 1883.23},
                 {"vat_rate", 18},
                 {"language", "de"},
                 {"valid_until", "2999-01-01"},
                 {"public_token", token.toStdString()},
                 {"public_token_hash", backend::crypto::sha256Hex(token.toUtf8()).toStdString()}});
        QList<Json> items;
        // Quantities repeat 1, 2, 3, and line_total follows them: 420.5, 841 and 1261.5. The label
        // counts from P1 while sort counts from 0.
        for (int i = 0; i < positions; ++i)
            items.append(Json{{"company_id", company},
                              {"quote_id", quote},
                              {"kind", "window"},
                              {"position", "P" + std::to_string(i + 1)},
                              {"sort", i},
                              {"qty", 1 + i % 3},
                              {"unit_price", 420.5},
                              {"line_total", 420.5 * (1 + i % 3)},
                              {"design", benchDesign(i)}});
        backend::insertRows(store, QStringLiteral("quote_items"), items);
        return Json();
    });
    return token;
}

QString nextPeer()
{
    static int n = 0;
    ++n;
    return QStringLiteral("10.%1.%2.%3").arg((n >> 16) & 255).arg((n >> 8) & 255).arg(n & 255);
}

void pageToFirstByte(benchmark::State &state, const QString &db)
{
    backend::Settings settings = backend::Settings::forTests();
    // The database must be set before the service is built from these settings. The service and
    // the seeding stay outside the timed loop.
    settings.db = db;
    backend::Service service(settings);
    const QString token = seedOffer(service.store(), 20);
    qsizetype bytes = 0;
    for (auto _ : state) {
        // The bundle is asked for and parsed anew in each iteration, so the time holds the
        // database read as well as the making of the page.
        const Json bundle = service.portal(QStringLiteral("portal_quote"),
                                           Json{{"p_token", token.toStdString()}}, nextPeer());
        const QByteArray html = portal::offerPage(portal::PortalOffer::parse(bundle), token, l10n::Lang::de);
        bytes = html.size();
        benchmark::DoNotOptimize(html.data());
    }
    // The static files are weighed after the loop and cost no measured time. staticName turns the
    // plain name into the one that staticFile looks up; a file that is not found counts as 0 bytes
    // instead of ending the run.
    qsizetype files = 0;
    for (const char *name : {"portal.css", "portal.js", "Geist.ttf", "GeistMono.ttf"}) {
        const portal::StaticFile *file = portal::staticFile(portal::staticName(QLatin1String(name)));
        files += file ? file->bytes.size() : 0;
        state.counters[name] = file ? double(file->bytes.size()) : 0;
    }
    state.counters["html_bytes"] = double(bytes);
    state.counters["page_weight_bytes"] = double(bytes + files);
}

void BM_PortalPageSqlite(benchmark::State &state)
{
    // The library may call this function several times with growing iteration counts until the
    // minimum time is reached. A new folder each time lets seedOffer start from an empty database,
    // and the folder outlives the service, which ends inside pageToFirstByte.
    QTemporaryDir dir;
    pageToFirstByte(state, QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("portal.db")));
}
BENCHMARK(BM_PortalPageSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_PortalPagePostgres(benchmark::State &state)
{
    QString db = qEnvironmentVariable("MIROVEL_BENCH_DB");
    if (db.isEmpty()) {
        test::PostgresCluster *cluster = test::PostgresCluster::shared();
        // SkipWithError only marks the run as skipped, so the return is needed to keep the code
        // below from using a null cluster.
        if (!cluster) {
            state.SkipWithError(test::PostgresCluster::unavailableReason().toStdString().c_str());
            return;
        }
        db = cluster->createDatabase();
    }
    pageToFirstByte(state, db);
}
// Wall time is what counts here: the database works in another process, whose share the CPU time
// of this thread would leave out.
BENCHMARK(BM_PortalPagePostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_PortalPdf50(benchmark::State &state)
{
    QTemporaryDir dir;
    backend::Settings settings = backend::Settings::forTests();
    settings.db = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("portal.db"));
    backend::Service service(settings);
    const QString token = seedOffer(service.store(), 50);
    // The offer is read and parsed once, before the loop, so the service has no part in the time.
    const portal::PortalOffer offer = portal::PortalOffer::parse(
        service.portal(QStringLiteral("portal_quote"), Json{{"p_token", token.toStdString()}}, nextPeer()));
    qsizetype bytes = 0;
    for (auto _ : state) {
        // The document is put together inside the loop on purpose: the print assets and the panel
        // images are part of the cost of each PDF.
        const documents::QuoteDocument document{offer.company.printAssets(offer.assets),
                                                offer.company,
                                                offer.items,
                                                offer.quote,
                                                l10n::S(l10n::Lang::de),
                                                offer.catalog,
                                                documents::QuotePdf::panelImages(offer.items)};
        const QByteArray pdf = documents::QuotePdf::build(document);
        bytes = pdf.size();
    }
    state.counters["pdf_bytes"] = double(bytes);
}
BENCHMARK(BM_PortalPdf50)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
