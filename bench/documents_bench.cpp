// Timings of the PDF layout: a document of 20 A4 pages (a head, 400 table rows, flowing text and
// another 1600 × 1200 JPEG photo on every page) built from its blocks, laid out in two passes for "Page n/N"
// and written with its fonts embedded. The faces are registered by a first document before timing,
// as a running program has them, so a timed document spends nothing on fonts. Run by hand:
//   QT_QPA_PLATFORM=offscreen taskset -c 4,5 build/bin/documents_bench

#include "catalog/catalog.h"
#include "documents/pdf_document.h"
#include "documents/quote_pdf.h"
#include "documents/running_blocks.h"
#include "documents/sample_quote.h"
#include "l10n/strings.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace mirovel;
using namespace mirovel::documents;

namespace {

/** A photo as the app stores one: at most 1600 px, JPEG, with detail that does not compress away;
 *  each `seed` gives another picture. */
QByteArray storedPhoto(int seed)
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int y = 0; y < 1200; y += 40) {
        for (int x = 0; x < 1600; x += 40)
            painter.fillRect(x, y, 40, 40,
                             QColor::fromHsv((x / 40 * 7 + y / 40 * 13 + seed * 17) % 360, 120, 200));
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

std::vector<QByteArray> storedPhotos()
{
    std::vector<QByteArray> photos;
    for (int i = 0; i < 20; ++i)
        photos.push_back(storedPhoto(i));
    return photos;
}

PdfDocument twentyPages(const std::vector<QByteArray> &photos)
{
    const l10n::S s(l10n::Lang::de);
    PdfDocument document(PageSetup{},
                         DocumentInfo{QStringLiteral("Angebot Nr. 2026-014"), QStringLiteral("Drita")});
    document.setHeader(
        [](int, int) { return runningHeader(QStringLiteral("Drita Windows"), QStringLiteral("2026-014")); });
    document.setFooter([s](int page, int count) {
        return pageFooter(QStringLiteral("Angebot Nr. 2026-014"), QStringLiteral("mirovel.app"), page, count,
                          s);
    });
    const TextStyle mono{Face::mono, 9};
    TextStyle right = mono;
    right.align = Qt::AlignRight;
    const TextStyle body{Face::sans, 8, inkColor(Ink::secondary)};
    document.add(text(QStringLiteral("Drita Windows & Doors"), TextStyle{Face::sans, 18}));
    for (int i = 1; i <= 400; ++i) {
        document.add(tableRow(
            {fixedCell(30, text(QStringLiteral("P%1").arg(i), mono)),
             flexibleCell(text(QStringLiteral("Fenster · 2 Felder, PVC 82, weiß / Anthrazit, 1200 × 1400 mm"),
                               TextStyle{Face::sans, 9.5})),
             fixedCell(30, text(QStringLiteral("2"), right)),
             fixedCell(70, text(QStringLiteral("412,50 €"), right)),
             fixedCell(74, text(QStringLiteral("825,00 €"), right))},
            QMarginsF(0, 6, 0, 6)));
        if (i % 20 == 0) {
            document.add(gap(8));
            document.add(
                text(QStringLiteral("Die Fenster werden mit Montageschaum eingebaut und innen wie außen "
                                    "abgedichtet; die Fensterbänke sind im Preis enthalten, sofern nicht "
                                    "anders vermerkt. Lieferzeit drei bis vier Wochen ab Auftrag."),
                     body));
            document.add(gap(6));
            document.add(image(photos[std::size_t(i / 20 - 1)], QSizeF(173, 130), ImageFit::contain,
                               Qt::AlignLeft | Qt::AlignVCenter));
            document.add(gap(8));
        }
    }
    document.add(flexibleGap());
    document.add(text(s.signatureCustomer(), TextStyle{Face::sans, 7, inkColor(Ink::muted)}));
    return document;
}

void BM_DocumentTwentyPages(benchmark::State &state)
{
    const std::vector<QByteArray> photos = storedPhotos();
    // The first document of the process registers the faces, as an earlier document of a run would;
    // its time is reported beside the timed ones, which spend nothing on fonts.
    QElapsedTimer first;
    first.start();
    twentyPages(photos).write();
    const double firstMs = double(first.nsecsElapsed()) / 1e6;
    QByteArray bytes;
    int pages = 0;
    for (auto _ : state) {
        const PdfDocument document = twentyPages(photos);
        bytes = document.write();
        benchmark::DoNotOptimize(bytes.data());
    }
    pages = twentyPages(photos).layout().pageCount;
    state.counters["pages"] = pages;
    state.counters["bytes"] = double(bytes.size());
    state.counters["first_ms"] = firstMs;
}
BENCHMARK(BM_DocumentTwentyPages)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_DocumentTwentyPagesLayoutOnly(benchmark::State &state)
{
    const std::vector<QByteArray> photos = storedPhotos();
    for (auto _ : state) {
        const DocumentLayout layout = twentyPages(photos).layout();
        benchmark::DoNotOptimize(layout.pageCount);
    }
}
BENCHMARK(BM_DocumentTwentyPagesLayoutOnly)->Unit(benchmark::kMillisecond)->MinTime(2);

/** The sample quote grown to `count` positions (its window, door, shuttered window and glass row
 *  in turn), with the company's logo and two photos of the profile system as the app stores them. */
QuoteDocument quoteOf(int count, engine::QuoteTemplate design, const std::vector<QByteArray> &photos)
{
    QuoteDocument document = sampleQuote(catalog::Catalog::demo(), design, l10n::Lang::de);
    const std::vector<data::QuoteItem> kinds = document.items;
    document.items.clear();
    for (int i = 0; i < count; ++i) {
        data::QuoteItem item = kinds[std::size_t(i) % kinds.size()];
        item.position = QStringLiteral("P%1").arg(i + 1);
        document.items.push_back(std::move(item));
    }
    document.assets.insert(QStringLiteral("logo"), photos[0]);
    document.assets.insert(QStringLiteral("sys:demo-pvc70:1"), photos[1]);
    document.assets.insert(QStringLiteral("sys:demo-pvc70:2"), photos[2]);
    return document;
}

void BM_QuotePdf(benchmark::State &state)
{
    const auto design = engine::QuoteTemplate::all()[std::size_t(state.range(0))];
    const int count = int(state.range(1));
    const QuoteDocument document = quoteOf(count, design, storedPhotos());
    QuotePdf::build(document); // the faces are registered once per run
    QByteArray bytes;
    for (auto _ : state) {
        bytes = QuotePdf::build(document);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetLabel(std::string(design.name()));
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_QuotePdf)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {10, 50, 200}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1);

void BM_OrderSheetAndSketches(benchmark::State &state)
{
    const QuoteDocument document = quoteOf(60, engine::QuoteTemplate::plan, storedPhotos());
    const std::vector<SheetItem> items = sampleSheetItems(document);
    QByteArray bytes;
    for (auto _ : state) {
        if (state.range(0) == 0)
            bytes =
                QuotePdf::orderSheet(document.company, QStringLiteral("Arben Krasniqi"), QDate(2026, 3, 5),
                                     items, QStringLiteral("P-2026-007"), document.s, *document.catalog);
        else
            bytes = QuotePdf::sketches(document.company, document.items, document.quote, document.s,
                                       *document.catalog);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetLabel(state.range(0) == 0 ? "order sheet, 60 items" : "sketches, 60 items");
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_OrderSheetAndSketches)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
