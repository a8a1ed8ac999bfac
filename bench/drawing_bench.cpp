// Timings of the window drawing on the offscreen platform: one full paint at 1440 × 900 of a
// 6000 × 4000 unit split 6 × 6 (36 leaves, door-panel pictures in the bottom row) with a strap-driven
// shutter, extension profiles on all four sides, hover, selection and the dimension chains; and the hit
// tests the canvas runs on every pointer move and tap. Run by hand:
//   QT_QPA_PLATFORM=offscreen build/bin/drawing_bench

#include "drawing/door_panels.h"
#include "drawing/window_painter.h"
#include "engine/construction.h"
#include "theme/theme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QThreadPool>
#include <benchmark/benchmark.h>

using namespace mirovel;
using namespace mirovel::engine;
using drawing::WindowPainter;

namespace {

const QSize kCanvas(1440, 900);

std::shared_ptr<const Construction> gridUnit()
{
    const Opening openings[] = {Opening::tiltTurnLeft, Opening::fixed, Opening::tiltTurnRight,
                                Opening::turnLeft,     Opening::tilt,  Opening::slideRight};
    std::vector<Part> columns;
    for (int c = 0; c < 6; ++c) {
        std::vector<Part> rows;
        for (int r = 0; r < 6; ++r) {
            const std::string id = "A" + std::to_string(c * 6 + r + 1);
            // The bottom row holds panels with pictures of the three families.
            auto leaf = r == 5 ? std::make_shared<const Leaf>(id, Opening::doorInLeft, Fill::panel,
                                                              std::string(c % 2 ? "BA-07" : "AN-12"))
                               : std::make_shared<const Leaf>(id, openings[(c + r) % 6]);
            rows.emplace_back(4000.0 / 6, std::move(leaf));
        }
        columns.emplace_back(1000, std::make_shared<const Division>("S" + std::to_string(c + 2),
                                                                    SplitAxis::horizontal, std::move(rows)));
    }
    const Design design(6000, 4000, std::make_shared<const Division>("S1", SplitAxis::vertical, columns),
                        false, Shutter(false, "right", ShutterMount::top, 250, ShutterDrive::strap), false,
                        false, 0, 40, 30, 50, 50);
    return std::make_shared<const Construction>(Construction::of(design, SystemGeometry{}));
}

/** Loads the panel pictures first, so the paint measures drawing them, not waiting for them. */
void loadPictures()
{
    for (const char *model : {"BA-07", "AN-12"})
        drawing::DoorPanels::image(QString::fromUtf8(model));
    const bool loaded = QTest::qWaitFor([] {
        return !drawing::DoorPanels::image(QStringLiteral("AN-12")).isNull() &&
               !drawing::DoorPanels::image(QStringLiteral("BA-07")).isNull();
    });
    if (!loaded)
        qFatal("the door-panel pictures did not load");
}

void fullPaint(benchmark::State &state)
{
    loadPictures();
    const auto unit = gridUnit();
    const WindowPainter painter(theme::Theme::colors(), unit, {.hoverId = "A8", .selectedId = "A15"});
    QImage image(kCanvas, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(theme::Theme::colors().bg);
        QPainter p(&image);
        painter.paint(p, QSizeF(kCanvas));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(fullPaint)->Unit(benchmark::kMillisecond);

/** The same paint on a thread of Qt's global pool, where Qt's raster engine never hands fills to
 *  that pool. The drawing keeps its translucent fills and picture copies below the engine's hand-over
 *  size, so this figure and fullPaint's should agree; a fullPaint well above it means some layer
 *  waits for the pool again. */
void fullPaintWithoutHandOver(benchmark::State &state)
{
    loadPictures();
    const auto unit = gridUnit();
    const WindowPainter painter(theme::Theme::colors(), unit, {.hoverId = "A8", .selectedId = "A15"});
    QImage image(kCanvas, QImage::Format_ARGB32_Premultiplied);
    QThreadPool::globalInstance()->start([&] {
        for (auto _ : state) {
            image.fill(theme::Theme::colors().bg);
            QPainter p(&image);
            painter.paint(p, QSizeF(kCanvas));
            p.end();
            benchmark::DoNotOptimize(image.constBits());
        }
    });
    QThreadPool::globalInstance()->waitForDone();
}
BENCHMARK(fullPaintWithoutHandOver)->Unit(benchmark::kMillisecond)->UseRealTime();

void hitLeaf(benchmark::State &state)
{
    const auto unit = gridUnit();
    // The last leaf: every field box is tested before it.
    const QPointF point = WindowPainter::fit(QSizeF(kCanvas), unit->design()).toPixels(5500, 3800);
    for (auto _ : state)
        benchmark::DoNotOptimize(WindowPainter::hit(*unit, QSizeF(kCanvas), point));
}
BENCHMARK(hitLeaf)->Unit(benchmark::kMicrosecond);

void dimHitMiss(benchmark::State &state)
{
    const auto unit = gridUnit();
    // Inside the drawing: every chain is laid out and tested, none is hit.
    const QPointF point = WindowPainter::fit(QSizeF(kCanvas), unit->design()).toPixels(3000, 2000);
    for (auto _ : state)
        benchmark::DoNotOptimize(WindowPainter::dimHit(*unit, QSizeF(kCanvas), point));
}
BENCHMARK(dimHitMiss)->Unit(benchmark::kMicrosecond);

void dividerHitMiss(benchmark::State &state)
{
    const auto unit = gridUnit();
    const QPointF point = WindowPainter::fit(QSizeF(kCanvas), unit->design()).toPixels(5500, 3800);
    for (auto _ : state)
        benchmark::DoNotOptimize(WindowPainter::dividerHit(*unit, QSizeF(kCanvas), point));
}
BENCHMARK(dividerHitMiss)->Unit(benchmark::kMicrosecond);

} // namespace
