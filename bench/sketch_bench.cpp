// The readings of photos and PDFs: a 12 MP and a 48 MP photo shrunk off the UI thread, the first page
// of a scanned A4 drawn at 110 dpi off the UI thread, the body of a 4 MiB PDF (base64 and JSON), the
// service drawing four pages for the model, and a card edit on the sketch page with 30 drafts.

#include "backend/pdf_pages.h"
#include "catalog/catalog.h"
#include "data/run_off_thread.h"
#include "drawing/pdf_page.h"
#include "embedded_company.h"
#include "features/quotes/draft_card.h"
#include "features/quotes/sketch_import.h"
#include "features/quotes/sketch_reading.h"
#include "ui_gap.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

using namespace mirovel;

/** A camera photo of that size: smooth light with fine detail, JPEG at 90. */
QByteArray cameraPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(90, 140, 210));
    sky.setColorAt(1, QColor(230, 210, 170));
    // A new QImage holds undefined pixels, so the gradient has to cover the whole rectangle before
    // the lines go on top.
    painter.fillRect(image.rect(), sky);
    // Remainders keep every end point inside the image and every channel within 255, and no random
    // source is used, so a given size gives the same picture on each run. At 4000 × 3000, i = 100
    // draws from (3700, 2300) to (1100, 2900) in the colour (140, 160, 130).
    for (int i = 0; i < 4000; ++i) {
        painter.setPen(QColor(40 + i % 180, 60 + (i * 7) % 150, 30 + (i * 13) % 200));
        painter.drawLine((i * 37) % width, (i * 53) % height, (i * 91) % width, (i * 29) % height);
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(90);
    writer.write(image);
    return bytes;
}

/** A scanned A4 list: each page one 300 dpi picture. */
QByteArray scannedPdf(int pages)
{
    // A4 is 210 × 297 mm, which at 300 dpi comes to 2480 × 3508 pixels.
    const QByteArray scan = cameraPhoto(2480, 3508);
    const QImage page = QImage::fromData(scan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At this resolution one painter unit is 1/300 inch, so a picture drawn 2480 × 3508 units
    // large has the size of an A4 sheet. It is set before the painter begins.
    writer.setResolution(300);
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        // Beginning the painter already opened the first page; a break there too would leave a
        // blank sheet in front.
        if (i > 0)
            writer.newPage();
        painter.drawImage(QRect(0, 0, 2480, 3508), page);
    }
    // The PDF's closing parts are written when the painter ends, so `bytes` is a whole document
    // only after this.
    painter.end();
    return bytes;
}

/** Runs `work` off the UI thread and reports the widest pause of the UI thread meanwhile. */
template <typename Work> void offThread(benchmark::State &state, Work work)
{
    double worstGapMs = 0;
    for (auto _ : state) {
        // Each iteration passes on a copy of `work` and gets a pause measured for that run alone.
        const auto [result, gapMs] = bench::offThreadWatchingUi(work);
        benchmark::DoNotOptimize(result);
        worstGapMs = std::max(worstGapMs, gapMs);
    }
    // The worst run counts, not the mean: pauses of 2, 9 and 3 ms report 9.
    state.counters["ui_max_gap_ms"] = worstGapMs;
}

void BM_ShrinkPhoto12Mp(benchmark::State &state)
{
    // Drawing and encoding the photo stay outside the timed loop.
    const QByteArray jpeg = cameraPhoto(4000, 3000);
    offThread(state, [jpeg] { return features::quotes::photoToSend(jpeg).bytes.size(); });
}
// The work runs on another thread, so wall time is what counts; the CPU time of the benchmark's
// own thread would miss it.
BENCHMARK(BM_ShrinkPhoto12Mp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_ShrinkPhoto48Mp(benchmark::State &state)
{
    const QByteArray jpeg = cameraPhoto(8000, 6000);
    offThread(state, [jpeg] { return features::quotes::photoToSend(jpeg).bytes.size(); });
}
BENCHMARK(BM_ShrinkPhoto48Mp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_FirstPageOfScannedA4(benchmark::State &state)
{
    const QByteArray pdf = scannedPdf(1);
    offThread(state, [pdf] { return drawing::firstPdfPage(pdf).has_value(); });
    state.counters["pdf_mib"] = double(pdf.size()) / (1024 * 1024);
}
BENCHMARK(BM_FirstPageOfScannedA4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_ServiceDrawsFourPages(benchmark::State &state)
{
    // Six pages go in and exactly four must come out, so the run also covers a document longer
    // than what is drawn. Any other count throws instead of reporting a time for different work.
    const QByteArray pdf = scannedPdf(6);
    for (auto _ : state) {
        const auto pages = backend::pdfPagesAsJpeg(pdf);
        if (!pages || pages->size() != 4)
            throw std::runtime_error("four pages were expected");
        benchmark::DoNotOptimize(pages);
    }
}
BENCHMARK(BM_ServiceDrawsFourPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_BodyOf4MiBPdf(benchmark::State &state)
{
    // 4 bytes of header and 4,194,300 of filler make 4,194,304, exactly 4 MiB. In base64 that
    // grows to 5,592,408 characters.
    const QByteArray pdf = QByteArray("%PDF") + QByteArray(4'194'300, 'x');
    for (auto _ : state) {
        const Json body{{"image", pdf.toBase64().toStdString()},
                        {"media_type", "application/pdf"},
                        {"company_id", "0b6e5a8e-1111-4c1e-9a2b-000000000001"}};
        benchmark::DoNotOptimize(QByteArray::fromStdString(body.dump()));
    }
}
BENCHMARK(BM_BodyOf4MiBPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CardEditWith30Drafts(benchmark::State &state)
{
    bench::EmbeddedCompany company;
    const QString quoteId = test::waitFor(company.repo->createQuote(std::nullopt));
    Json positions = Json::array();
    // The two columns of a draft add up to its width: i = 15 is 1150 mm wide with columns of 575
    // mm. Every third draft has a shutter, ten in all.
    for (int i = 0; i < 30; ++i)
        positions.push_back(
            Json{{"kind", "window"},
                 {"label", std::to_string(i + 1)},
                 {"width_mm", 1000 + 10 * i},
                 {"height_mm", 1400},
                 {"columns", Json::array({Json{{"width_mm", 500 + 5 * i}}, Json{{"width_mm", 500 + 5 * i}}})},
                 {"shutter", i % 3 == 0},
                 {"uncertain", Json::array({"height"})}});
    features::quotes::SketchSource source;
    source.result = Json{{"positions", positions}};
    auto *page =
        new features::quotes::SketchImportPage(*company.repo, catalog::Catalog::demo(), quoteId, source);
    page->resize(1440, 900);
    page->show();
    // Handles the events queued by opening the page before the pricing count is taken, so they do
    // not count towards the edits.
    QCoreApplication::processEvents();
    const int pricedBefore = page->pricings();
    double height = 1400;
    for (auto _ : state) {
        features::quotes::DraftCard *card = page->cards().at(15);
        // Draft 15 starts at 1400, so the first edit sets 1450 and each later one switches back or
        // forth; no iteration sets the height it already has.
        height = height == 1400 ? 1450 : 1400;
        card->setHeight(height);
        QCoreApplication::processEvents();
        // Paints at once rather than on a later event, so the time of an edit includes its drawn
        // frame.
        page->repaint();
    }
    state.counters["priced_per_edit"] =
        double(page->pricings() - pricedBefore) / double(std::max<std::int64_t>(1, state.iterations()));
    // The page has no parent and refers to the company's repo, so it is deleted here, before
    // `company` goes out of scope.
    delete page;
}
BENCHMARK(BM_CardEditWith30Drafts)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
