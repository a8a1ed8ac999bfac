#pragma once

#include "engine/design.h"
#include "engine/pricing.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QScrollArea;

namespace mirovel::catalog {
class Catalog;
}

namespace mirovel::features::configurator {

class Canvas;
class Panel;

/** A small stand-in for the configurator page that hosts the side panel: it holds the design with its
 *  undo and redo lists, the selection, kind, system, glass, colours and chosen add-ons, and takes every
 *  edit of the panel through one `apply`. The drawing beside the panel selects leaves. Object names:
 *  `panelHost`, `panelScroll`, and those of the canvas and the panel. */
class PanelHost : public QWidget
{
    Q_OBJECT
public:
    PanelHost(std::shared_ptr<const mirovel::catalog::Catalog> catalog, engine::Design design,
              QString kind = QStringLiteral("window"), QWidget *parent = nullptr);

    /** Makes a new design current: the old one goes onto the undo list (at most 100) and the redo list
     *  empties. A design equal to the current one is no edit: nothing changes, so an edit the engine
     *  refused leaves both lists as they were. */
    void apply(const engine::Design &design, std::optional<std::string> select = std::nullopt);
    void undo();
    void redo();
    /** Switches the kind and applies its preset design, the last leaf selected: one step of the
     *  history, which undo takes back together. */
    void preset(const QString &kind);
    void select(std::optional<std::string> leafId);

    const engine::Design &design() const { return m_design; }
    const QString &kind() const { return m_kind; }
    const std::optional<std::string> &selectedId() const { return m_selected; }
    const engine::SystemRef &system() const { return m_system; }
    const engine::GlassRef &glass() const { return m_glass; }
    const engine::ColorRef &colorIn() const { return m_colorIn; }
    const engine::ColorRef &colorOut() const { return m_colorOut; }
    const std::set<std::string> &addOnIds() const { return m_addOnIds; }
    std::size_t undoCount() const { return m_undo.size(); }
    std::size_t redoCount() const { return m_redo.size(); }
    Panel *panel() const { return m_panel; }

    static constexpr std::size_t kHistoryLimit = 100;

private:
    /** Makes `design` under `kind` current with history; see apply. */
    void record(const engine::Design &design, const QString &kind, std::optional<std::string> select);
    void rebuild();

    std::shared_ptr<const mirovel::catalog::Catalog> m_catalog;
    engine::Design m_design;
    // Each step keeps the drawing with the kind it was drawn as.
    std::vector<std::pair<engine::Design, QString>> m_undo;
    std::vector<std::pair<engine::Design, QString>> m_redo;
    std::optional<std::string> m_selected;
    QString m_kind;
    engine::SystemRef m_system;
    engine::GlassRef m_glass;
    engine::ColorRef m_colorIn;
    engine::ColorRef m_colorOut;
    std::set<std::string> m_addOnIds;
    Canvas *m_canvas;
    QScrollArea *m_scroll;
    Panel *m_panel;
};

} // namespace mirovel::features::configurator
