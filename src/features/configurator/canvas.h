#pragma once

#include "drawing/window_painter.h"
#include "engine/construction.h"

#include <QWidget>
#include <functional>

namespace mirovel::shared {
class MLabel;
}

namespace mirovel::features::configurator {

class DrawingArea;

/** What the configurator page shows on its canvas; the canvas keeps no state of its own. */
struct CanvasState
{
    std::shared_ptr<const engine::Construction> construction;
    /** The page's drawing animation, 0 … 1, before easing. */
    double animation = 1;
    std::optional<std::string> selectedId;
    /** A hovered leaf, or `kDimensionHover` over a dimension segment. */
    std::optional<std::string> hoverId;
    /** The unit's inside colour; near-white is drawn in the theme's surface colour. */
    QColor frameColor = Qt::white;
    std::optional<QColor> shutterColor;
    std::map<std::string, std::uint32_t> paneLooks;
};

/** What the canvas asks of the page. Positions are global screen positions, where menus open. */
struct CanvasCallbacks
{
    std::function<void(const std::optional<std::string> &hoverId)> onHover;
    std::function<void(const std::string &leafId)> onSelect;
    std::function<void(const drawing::DimHit &segment)> onDimension;
    std::function<void(const std::string &divisionId, int index, const QPoint &globalPos)> onDivider;
    std::function<void(const std::string &leafId, const QPoint &globalPos)> onField;
};

/** The hover marker of a dimension segment: it names no leaf, so it tints nothing and only turns the
 *  cursor into a hand. */
inline constexpr const char *kDimensionHover = "__dim";

/** The 2D work area of the configurator: dot grid, rulers along the top and left edges, the animated
 *  drawing inset 24 px, and the scale caption. A tap goes to a dimension, else a divider, else a field.
 *  Object names: `configuratorCanvas`, `drawingArea`, `scaleCaption`. */
class Canvas : public QWidget
{
    Q_OBJECT
public:
    explicit Canvas(CanvasCallbacks callbacks, QWidget *parent = nullptr);

    void setState(CanvasState state);
    const CanvasState &state() const { return m_state; }

    /** "PAMJE NGA BRENDA · 1:10" in a window wider than 1400 logical pixels, else "… · 1:20"; the same
     *  text in every language. */
    static QString scaleCaption(int windowWidth);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateCaption();

    CanvasState m_state;
    DrawingArea *m_drawing;
    shared::MLabel *m_caption;
    QWidget *m_topRuler;
    QWidget *m_leftRuler;
};

} // namespace mirovel::features::configurator
