/*
 * Keeps the current design and the choices around it, and pushes them to the panel and the canvas
 * after every change. Edits arrive through the panel's callbacks, pass through `record`, which
 * maintains the two history lists, and end in `rebuild`, which makes fresh state for both widgets.
 * History steps hold the design and its kind only; the selection, system, glass, colours and
 * add-ons change outside it and are not undone.
 */
#include "features/configurator/panel_host.h"

#include "catalog/catalog.h"
#include "catalog/position_pricer.h"
#include "engine/construction.h"
#include "engine/design_ops.h"
#include "features/configurator/canvas.h"
#include "features/configurator/configurator_state.h"
#include "features/configurator/side_panel.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <tuple>

namespace mirovel::features::configurator {

using engine::Design;

PanelHost::PanelHost(std::shared_ptr<const catalog::Catalog> catalog, Design design, QString kind,
                     QWidget *parent)
    : QWidget(parent), m_catalog(std::move(catalog)), m_design(std::move(design)), m_kind(std::move(kind)),
      m_canvas(nullptr), m_scroll(new QScrollArea(this)), m_panel(new Panel)
{
    setObjectName(QStringLiteral("panelHost"));
    // The catalogue pointer must not be null. Each list may be empty, though, and the matching
    // choice then keeps its default value.
    if (!m_catalog->systems().empty())
        m_system = m_catalog->systems().front();
    if (!m_catalog->glass().empty())
        m_glass = m_catalog->glass().front();
    if (!m_catalog->colors().empty()) {
        m_colorIn = m_catalog->colors().front();
        m_colorOut = m_catalog->colors().front();
    }
    // Both canvas callbacks end in `select`; the point that `onField` passes is not used.
    CanvasCallbacks callbacks;
    callbacks.onSelect = [this](const std::string &leafId) { select(leafId); };
    callbacks.onField = [this](const std::string &leafId, const QPoint &) { select(leafId); };
    m_canvas = new Canvas(std::move(callbacks), this);

    m_scroll->setObjectName(QStringLiteral("panelScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFixedWidth(380);
    auto *inner = new QWidget;
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(20, 20, 20, 20);
    innerLayout->addWidget(m_panel);
    innerLayout->addStretch(1);
    m_scroll->setWidget(inner);
    // The palette holds a copy of the theme colour, so it has to be filled again whenever the
    // theme changes.
    const auto paint = [this, inner] {
        QPalette palette = inner->palette();
        palette.setColor(QPalette::Window, theme::Theme::colors().panel);
        inner->setPalette(palette);
        inner->setAutoFillBackground(true);
    };
    paint();
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, paint);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_canvas, 1);
    row->addWidget(m_scroll);
    // Comes last because `rebuild` uses both the canvas and the panel.
    rebuild();
}

void PanelHost::apply(const Design &design, std::optional<std::string> select)
{
    record(design, m_kind, std::move(select));
}

void PanelHost::record(const Design &design, const QString &kind, std::optional<std::string> select)
{
    if (design == m_design && kind == m_kind) {
        // An edit the engine refused comes back as the same design: no history entry, redo kept.
        if (select && select != m_selected) {
            // A selection passed with an unchanged design still takes effect, without a history
            // step.
            m_selected = std::move(select);
            rebuild();
        }
        return;
    }
    // The old state is stored before the members are overwritten. With 100 steps already held, the
    // push makes 101 and the oldest is dropped.
    m_undo.push_back({m_design, m_kind});
    if (m_undo.size() > kHistoryLimit)
        m_undo.erase(m_undo.begin());
    m_redo.clear();
    m_design = design;
    m_kind = kind;
    if (select)
        m_selected = std::move(select);
    // The new design may no longer contain the selected leaf, so the selection falls back to the
    // first one. An empty selection stays empty.
    if (m_selected && !engine::DesignOps::find(m_design.root(), *m_selected))
        m_selected = m_design.leaves().front()->id();
    rebuild();
}

void PanelHost::undo()
{
    if (m_undo.empty())
        return;
    m_redo.push_back({m_design, m_kind});
    // The step is copied out before `pop_back`, which destroys the element that `back` refers to.
    std::tie(m_design, m_kind) = m_undo.back();
    m_undo.pop_back();
    // The selection is not part of the step, so it may name a leaf that the restored design lacks.
    if (m_selected && !engine::DesignOps::find(m_design.root(), *m_selected))
        m_selected = m_design.leaves().front()->id();
    rebuild();
}

void PanelHost::redo()
{
    if (m_redo.empty())
        return;
    // No limit check is needed: undo moves steps from one list to the other and `record` empties
    // the redo list, so together they never exceed 100.
    m_undo.push_back({m_design, m_kind});
    std::tie(m_design, m_kind) = m_redo.back();
    m_redo.pop_back();
    rebuild();
}

void PanelHost::preset(const QString &kind)
{
    const Design design = presetDesign(kind, *m_catalog);
    // Choosing the kind that is already current, with its preset unchanged, adds no history step
    // but still selects the last leaf.
    record(design, kind, design.leaves().back()->id());
}

void PanelHost::select(std::optional<std::string> leafId)
{
    m_selected = std::move(leafId);
    rebuild();
}

void PanelHost::rebuild()
{
    PanelState state;
    state.catalog = m_catalog;
    state.design = m_design;
    state.selectedId = m_selected;
    state.kind = m_kind;
    state.system = m_system;
    state.glass = m_glass;
    state.colorIn = m_colorIn;
    state.colorOut = m_colorOut;
    state.addOnIds = m_addOnIds;
    // A new pricer is made on each rebuild from the values of that moment. The lambda shares its
    // ownership, so it lives as long as the panel keeps the state.
    const auto pricer = std::make_shared<const catalog::PositionPricer>(
        m_catalog, m_design, m_system, m_glass, m_colorIn, m_colorOut, m_kind, 1, m_addOnIds);
    state.addOnQty = [pricer](const catalog::CatalogArticle &article) { return pricer->extraQty(article); };
    // Add-ons form a set of ids, so switching the same one on twice changes nothing. The rebuild
    // then refreshes the panel with the new set.
    state.onAddOn = [this](const std::string &id, bool on) {
        if (on)
            m_addOnIds.insert(id);
        else
            m_addOnIds.erase(id);
        rebuild();
    };
    state.onKind = [this](const QString &kind) { preset(kind); };
    state.onSystem = [this](const engine::SystemRef &system) {
        m_system = system;
        rebuild();
    };
    state.onGlass = [this](const engine::GlassRef &glass) {
        m_glass = glass;
        rebuild();
    };
    state.onColorIn = [this](const engine::ColorRef &color) {
        m_colorIn = color;
        rebuild();
    };
    state.onColorOut = [this](const engine::ColorRef &color) {
        m_colorOut = color;
        rebuild();
    };
    state.apply = [this](const Design &design) { apply(design); };
    m_panel->setState(std::move(state));

    CanvasState canvas;
    // The construction depends on the system's geometry as well as the design, so a change of
    // system also redraws the canvas.
    canvas.construction =
        std::make_shared<const engine::Construction>(engine::Construction::of(m_design, m_system.geometry));
    canvas.selectedId = m_selected;
    // The frame is drawn in the inside colour. An id without a colour value leaves `frameColor` at
    // its default.
    const auto value = m_catalog->colorValues().find(m_colorIn.id);
    if (value != m_catalog->colorValues().end())
        canvas.frameColor = QColor::fromRgba(value->second);
    m_canvas->setState(std::move(canvas));
}

} // namespace mirovel::features::configurator
