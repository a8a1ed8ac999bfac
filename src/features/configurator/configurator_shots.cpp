#include "features/configurator/configurator_shots.h"

#include "catalog/catalog.h"
#include "domain_widgets/window_thumb.h"
#include "drawing/door_panels.h"
#include "drawing/drawing_samples.h"
#include "features/configurator/canvas.h"
#include "features/configurator/configurator_page.h"
#include "features/configurator/configurator_state.h"
#include "features/configurator/panel_host.h"
#include "features/configurator/panel_model_picker.h"
#include "features/configurator/price_card.h"
#include "features/configurator/top_bar.h"
#include "features/configurator/window_3d.h"
#include "features/shell/shots.h"
#include "l10n/strings_scope.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

namespace mirovel::features::configurator {

namespace {

std::shared_ptr<const engine::Construction> construct(const engine::Design &design)
{
    return std::make_shared<const engine::Construction>(
        engine::Construction::of(design, engine::SystemGeometry{}));
}

/** Asks for the door-panel pictures of a unit, so they have arrived by the time it is pictured. */
void requestPanels(const engine::Construction &construction)
{
    for (const engine::LeafLayout &layout : construction.leaves()) {
        if (layout.leaf->panelModel())
            drawing::DoorPanels::image(QString::fromStdString(*layout.leaf->panelModel()));
    }
}

/** A sample design as the configurator shows it: top bar and canvas, the last leaf selected. */
QWidget *drawingView(const engine::Design &design)
{
    const auto construction = construct(design);
    requestPanels(*construction);
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("drawingShot"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new TopBar(view);
    TopBarState barState;
    barState.onClose = [] {};
    barState.onRename = [] {};
    barState.title = QStringLiteral("P1");
    barState.subtitle = QStringLiteral("%1 × %2 mm").arg(design.width()).arg(design.totalHeight());
    barState.canUndo = true;
    barState.onUndo = [] {};
    barState.onRedo = [] {};
    bar->setState(barState);
    auto *canvas = new Canvas({}, view);
    CanvasState state;
    state.construction = construction;
    if (!construction->leaves().empty())
        state.selectedId = construction->leaves().back().leaf->id();
    canvas->setState(state);
    layout->addWidget(bar);
    layout->addWidget(canvas, 1);
    return view;
}

/** The configurator's side panel in its stand-in host beside the drawing: a two-sash window with a
 *  shutter and side extensions, its right sash selected; `atEnd` scrolls the panel to its last rows. */
QWidget *panelView(bool atEnd)
{
    const engine::Design design =
        engine::Design::columns({engine::Opening::tiltTurnLeft, engine::Opening::tiltTurnRight}, 1300, 1380)
            .copyWith({.shutter = engine::Shutter(false, "right", engine::ShutterMount::top, 220,
                                                  engine::ShutterDrive::motor),
                       .extLeft = 30,
                       .extRight = 30});
    auto *host = new PanelHost(catalog::Catalog::demo(), design);
    host->select(std::string("A2"));
    if (atEnd) {
        QScrollBar *bar = host->findChild<QScrollArea *>(QStringLiteral("panelScroll"))->verticalScrollBar();
        QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int max) { bar->setValue(max); });
    }
    return host;
}

/** The door-panel picker as its dialog shows it, opened for a leaf with a white model. */
QWidget *panelPickerView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("panelPickerShot"));
    view->setAutoFillBackground(true);
    QPalette page = view->palette();
    page.setColor(QPalette::Window, theme::Theme::colors().bg);
    view->setPalette(page);
    auto *layout = new QVBoxLayout(view);
    auto *card = new QWidget(view);
    card->setFixedSize(760, 620);
    card->setAutoFillBackground(true);
    QPalette palette = card->palette();
    palette.setColor(QPalette::Window, theme::Theme::colors().surface);
    card->setPalette(palette);
    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(new PanelModelPicker(QStringLiteral("BA-07"), card));
    layout->addWidget(card, 0, Qt::AlignCenter);
    return view;
}

/** Every sample design as list thumbnails at the sizes the lists use. */
QWidget *thumbnails()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("thumbnailShot"));
    view->setAutoFillBackground(true);
    auto *rows = new QVBoxLayout(view);
    rows->setContentsMargins(24, 24, 24, 24);
    rows->setSpacing(16);
    for (const double side : {34.0, 56.0, 72.0, 76.0}) {
        auto *row = new QHBoxLayout;
        row->setSpacing(16);
        for (const drawing::DrawingSample &sample : drawing::drawingSamples()) {
            const auto construction = construct(sample.design);
            requestPanels(*construction);
            row->addWidget(new domain_widgets::WindowThumb(construction, side, view));
        }
        row->addStretch(1);
        rows->addLayout(row);
    }
    rows->addStretch(1);
    return view;
}

/** A sample design in the 3D view, its sashes half open, turned as the view starts. */
QWidget *view3d(const engine::Design &design)
{
    auto *view = new Window3D;
    Window3DScene scene;
    scene.construction = construct(design);
    view->setScene(scene);
    view->setOpen(0.5);
    view->finishIntro();
    return view;
}

/** The price card of a sample design on the demonstration catalogue, in the side column's width, with
 *  its breakdown open, a quantity of 2, 18 % VAT and the margin. */
QWidget *priceCard(const engine::Design &design)
{
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("priceCardShot"));
    column->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    auto *stack = new QVBoxLayout;
    stack->addStretch(1);
    ConfiguratorInput input;
    input.design = design;
    const ConfiguratorState state(catalog::Catalog::demo(), input, l10n::currentS());
    const auto priced = state.priced(l10n::currentS());
    auto *card = new PriceCard({.onAdd = [] {}}, column);
    card->setFixedWidth(380);
    card->setState({.quote = std::shared_ptr<const engine::Quote1>(priced, &priced->quote),
                    .qty = 2,
                    .open = true,
                    .blocked = priced->figures->blocked,
                    .canSeeCosts = true,
                    .vatRate = 18});
    stack->addWidget(card);
    layout->addLayout(stack);
    return column;
}

/** The configurator page on the demonstration catalogue with a sample design, its last leaf selected, as the
 *  quote editor opens it (add and close offered); in 3D its sashes half open. */
QWidget *configuratorPage(const engine::Design &design, bool in3d)
{
    ConfiguratorPageOptions options;
    options.input.design = design;
    options.onDone = [](const catalog::ConfiguredItem &) {};
    options.onClose = [] {};
    auto *page = new ConfiguratorPage(catalog::Catalog::demo(), std::move(options));
    if (in3d) {
        page->setShow3d(true);
        page->view3d()->setOpen(0.5);
    }
    page->finishAnimations();
    return page;
}

/** The window drawing as the configurator shows it, the thumbnails of the lists, the side panel,
 *  its last rows and the door-panel picker, the 3D view of the same designs, the price card of the
 *  first, and the configurator page itself in 2D and in 3D: each shown alone. */
QCoro::Task<> visitConfigurator(shell::ShotTour &tour)
{
    for (const drawing::DrawingSample &sample : drawing::drawingSamples()) {
        const engine::Design design = sample.design;
        const std::function<QWidget *()> drawing = [design] { return drawingView(design); };
        co_await tour.alone(QStringLiteral("drawing-") + sample.name, drawing);
    }
    const std::function<QWidget *()> thumbs = [] { return thumbnails(); };
    co_await tour.alone(QStringLiteral("drawing-thumbnails"), thumbs);

    const std::function<QWidget *()> panel = [] { return panelView(false); };
    co_await tour.alone(QStringLiteral("configurator-panel"), panel);
    const std::function<QWidget *()> panelEnd = [] { return panelView(true); };
    co_await tour.alone(QStringLiteral("configurator-panel-end"), panelEnd);
    const std::function<QWidget *()> picker = [] { return panelPickerView(); };
    co_await tour.alone(QStringLiteral("configurator-panel-picker"), picker);

    for (const drawing::DrawingSample &sample : drawing::drawingSamples()) {
        const engine::Design design = sample.design;
        const std::function<QWidget *()> solid = [design] { return view3d(design); };
        co_await tour.alone(QStringLiteral("window3d-") + sample.name, solid);
    }
    const engine::Design priced = drawing::drawingSamples().front().design;
    const std::function<QWidget *()> card = [priced] { return priceCard(priced); };
    co_await tour.alone(QStringLiteral("price-card"), card);

    const engine::Design shown = drawing::drawingSamples().front().design;
    const std::function<QWidget *()> page2d = [shown] { return configuratorPage(shown, false); };
    co_await tour.alone(QStringLiteral("configurator"), page2d);
    const std::function<QWidget *()> page3d = [shown] { return configuratorPage(shown, true); };
    co_await tour.alone(QStringLiteral("configurator-3d"), page3d);
}

} // namespace

void registerShots(shell::ShotsRegistry &shots)
{
    shots.add({.id = QStringLiteral("configurator"), .visit = visitConfigurator});
}

} // namespace mirovel::features::configurator
