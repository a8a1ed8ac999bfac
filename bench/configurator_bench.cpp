// Timings of the configurator on the offscreen platform, for a 6000 × 4000 unit split 6 × 6 (36 leaves,
// panels in the bottom row) with a motorised roller shutter and extension profiles on all four sides,
// on the demonstration catalogue:
// - reprice: one full pricing of the page's state (construction, price with the shutter, drive and
//   extension lines, Uw and weight, pane looks, subtitle and problem line), as after every edit;
// - hoverFrame: what a pointer move over the canvas costs the page: the kept price read back and the
//   drawing painted at 1440 × 900 with the hovered leaf;
// - pageHoverFrame: the same on the page itself at 1440 × 900: a pointer move handed to the drawing, the
//   page's hover handling (the kept price read back, never priced again) and the drawing repainted;
// - dragFrame3d: one frame of the 3D view at 1060 × 840 while the user turns it (the faces and the
//   shadow kept); dragFrame3dOnUiThread: the same frames painted on the UI thread itself;
//   editFrame3d: the first frame after an edit, its faces built anew.
// Run by hand:
//   QT_QPA_PLATFORM=offscreen build/bin/configurator_bench

#include "catalog/catalog.h"
#include "drawing/window_painter.h"
#include "features/configurator/configurator_page.h"
#include "features/configurator/configurator_state.h"
#include "features/configurator/window_3d.h"
#include "l10n/strings.h"
#include "theme/theme.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace mirovel;
using namespace mirovel::engine;
using features::configurator::ConfiguratorInput;
using features::configurator::ConfiguratorState;

namespace {

const QSize kCanvas(1440, 900);
const QSize kView3d(1060, 840);

Design gridDesign(const catalog::Catalog &catalog)
{
    const Opening openings[] = {Opening::tiltTurnLeft, Opening::fixed, Opening::tiltTurnRight,
                                Opening::turnLeft,     Opening::tilt,  Opening::slideRight};
    std::vector<Part> columns;
    for (int c = 0; c < 6; ++c) {
        std::vector<Part> rows;
        for (int r = 0; r < 6; ++r) {
            const std::string id = "A" + std::to_string(c * 6 + r + 1);
            auto leaf = r == 5 ? std::make_shared<const Leaf>(id, Opening::doorInLeft, Fill::panel)
                               : std::make_shared<const Leaf>(id, openings[(c + r) % 6]);
            rows.emplace_back(4000.0 / 6, std::move(leaf));
        }
        columns.emplace_back(1000, std::make_shared<const Division>("S" + std::to_string(c + 2),
                                                                    SplitAxis::horizontal, std::move(rows)));
    }
    const std::string shutterArticle =
        catalog.shutters().empty() ? std::string() : catalog.shutters().front()->id;
    return Design(6000, 4000, std::make_shared<const Division>("S1", SplitAxis::vertical, columns), false,
                  Shutter(false, "right", ShutterMount::top, 250, ShutterDrive::motor, shutterArticle), false,
                  false, 0, 40, 30, 50, 50);
}

ConfiguratorState gridState()
{
    const auto catalog = catalog::Catalog::demo();
    ConfiguratorInput input;
    input.design = gridDesign(*catalog);
    ConfiguratorState state(catalog, input, l10n::S(l10n::Lang::en));
    for (const catalog::CatalogArticle *addOn : catalog->addOns())
        state.setExtra(addOn->id, true);
    return state;
}

void reprice(benchmark::State &bench)
{
    ConfiguratorState state = gridState();
    const l10n::S s(l10n::Lang::en);
    int qty = 1;
    for (auto _ : bench) {
        // A new quantity is a change of choice: the whole position is priced again.
        qty = 3 - qty;
        state.setQty(qty);
        benchmark::DoNotOptimize(state.priced(s).get());
    }
    bench.counters["pricings"] = state.pricings();
    const auto priced = state.priced(s);
    bench.counters["lines"] = static_cast<double>(priced->quote.lines.size());
    bench.counters["warnings"] = static_cast<double>(priced->quote.warnings.size());
    bench.counters["total"] = priced->quote.total;
}
BENCHMARK(reprice)->Unit(benchmark::kMillisecond);

void hoverFrame(benchmark::State &bench)
{
    const ConfiguratorState state = gridState();
    const l10n::S s(l10n::Lang::en);
    QImage image(kCanvas, QImage::Format_ARGB32_Premultiplied);
    int leaf = 0;
    for (auto _ : bench) {
        const auto priced = state.priced(s);
        leaf = leaf % 36 + 1;
        const drawing::WindowPainter painter(theme::Theme::colors(), priced->figures->construction,
                                             {.hoverId = "A" + std::to_string(leaf), .selectedId = "A15"});
        image.fill(theme::Theme::colors().bg);
        QPainter p(&image);
        painter.paint(p, QSizeF(kCanvas));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    bench.counters["pricings"] = state.pricings();
}
BENCHMARK(hoverFrame)->Unit(benchmark::kMillisecond);

void pageHoverFrame(benchmark::State &bench)
{
    const auto catalog = catalog::Catalog::demo();
    features::configurator::ConfiguratorPageOptions options;
    options.input.design = gridDesign(*catalog);
    for (const catalog::CatalogArticle *addOn : catalog->addOns())
        options.input.extraIds.push_back(addOn->id);
    features::configurator::ConfiguratorPage page(catalog, std::move(options));
    page.resize(kCanvas);
    page.show();
    page.finishAnimations();
    QApplication::processEvents();
    QWidget *drawing = page.findChild<QWidget *>(QStringLiteral("drawingArea"));
    QImage image(drawing->size(), QImage::Format_ARGB32_Premultiplied);
    const int before = page.state().pricings();
    int cell = 0;
    for (auto _ : bench) {
        // From leaf to leaf over the 6 × 6 grid, so every frame changes the hovered field.
        cell = (cell + 1) % 36;
        const QPointF at(drawing->width() * (0.2 + 0.6 * (cell % 6) / 5.0),
                         drawing->height() * (0.25 + 0.55 * (cell / 6) / 5.0));
        QMouseEvent move(QEvent::MouseMove, at, drawing->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(drawing, &move);
        drawing->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    bench.counters["pricings"] = page.state().pricings() - before;
}
BENCHMARK(pageHoverFrame)->Unit(benchmark::kMillisecond);

features::configurator::Window3DScene scene3d()
{
    const ConfiguratorState state = gridState();
    const auto priced = state.priced(l10n::S(l10n::Lang::en));
    return {priced->figures->construction, priced->figures->paneLooks, QColor(0x5A3A22), std::nullopt,
            QColor(0x383E42)};
}

/** The view at the size it has beside the side column, its intro over, turned one pixel per frame by a
 *  held mouse button as the user drags; each frame is painted the way the screen paints it. */
void dragFrame3d(benchmark::State &bench)
{
    features::configurator::Window3D view;
    view.setScene(scene3d());
    view.setOpen(0.6);
    view.resize(kView3d);
    view.finishIntro();
    QImage image(kView3d, QImage::Format_ARGB32_Premultiplied);
    QPointF at(500, 400);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    for (auto _ : bench) {
        at += QPointF(1, 0);
        QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    bench.counters["sceneBuilds"] = view.painter().sceneBuilds();
    bench.counters["shadowBuilds"] = view.painter().shadowBuilds();
}
BENCHMARK(dragFrame3d)->Unit(benchmark::kMillisecond)->UseRealTime();

/** The same frames painted straight on the UI thread, where the raster engine hands its large fills
 *  to the thread pool and waits: what the view avoids by painting on a thread of that pool. */
void dragFrame3dOnUiThread(benchmark::State &bench)
{
    features::configurator::Window3DPainter painter;
    painter.setScene(scene3d());
    QImage image(kView3d, QImage::Format_ARGB32_Premultiplied);
    double yaw = -0.55;
    for (auto _ : bench) {
        yaw += 0.008;
        image.fill(theme::Theme::colors().bg);
        QPainter p(&image);
        painter.paint(p, QSizeF(kView3d), theme::Theme::colors(), yaw, 0.16, 0.6);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(dragFrame3dOnUiThread)->Unit(benchmark::kMillisecond)->UseRealTime();

/** The first frame after an edit: a new unit, so its faces are built again. */
void editFrame3d(benchmark::State &bench)
{
    const features::configurator::Window3DScene scene = scene3d();
    features::configurator::Window3D view;
    view.resize(kView3d);
    view.finishIntro();
    QImage image(kView3d, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : bench) {
        features::configurator::Window3DScene edited = scene;
        edited.construction = std::make_shared<const Construction>(*scene.construction);
        view.setScene(edited);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    bench.counters["sceneBuilds"] = view.painter().sceneBuilds();
}
BENCHMARK(editFrame3d)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
