/*
 * Draws the window from a canvas state owned elsewhere and turns pointer events into callbacks.
 * Nothing about the drawing is stored here: painter() builds a fresh painter from the state for
 * each paint and each comparison, and the hit tests read the same construction at the widget's
 * current size. A hover or tap only reports what was hit; the owner changes the state and then
 * calls stateChanged.
 */
#include "features/configurator/drawing_area.h"

#include "drawing/drawing_colors.h"
#include "theme/motion.h"
#include "theme/theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace mirovel::features::configurator {

// The state is kept by reference, so it must outlive this widget, and changes to it show up here
// without a setter.
DrawingArea::DrawingArea(const CanvasState &state, CanvasCallbacks callbacks, QWidget *parent)
    : QWidget(parent), m_state(state), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("drawingArea"));
    // Without tracking, move events would come only while a button is held, and hovering would do
    // nothing.
    setMouseTracking(true);
}

drawing::WindowPainter DrawingArea::painter() const
{
    static const QEasingCurve ease = theme::cubicCurve(0.65, 0, 0.35, 1);
    const theme::MColors &colors = theme::Theme::colors();
    drawing::WindowPainterOptions options;
    // The clamp keeps the curve's input within 0 to 1: an animation value of 1.2 draws as the
    // finished state.
    options.progress = ease.valueForProgress(std::clamp(m_state.animation, 0.0, 1.0));
    options.frameColor = drawing::drawingFrameColor(m_state.frameColor, colors.surface);
    options.shutterColor = m_state.shutterColor;
    options.paneLooks = m_state.paneLooks;
    options.selectedId = m_state.selectedId;
    options.hoverId = m_state.hoverId;
    return drawing::WindowPainter(colors, m_state.construction, std::move(options));
}

// Take `previous` from painter() before changing the state. Afterwards painter() already sees the
// new values, and the comparison would find no difference.
void DrawingArea::stateChanged(const drawing::WindowPainter &previous)
{
    setCursor(m_state.hoverId ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (painter().shouldRepaint(previous))
        update();
}

void DrawingArea::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    painter().paint(p, QSizeF(size()));
}

void DrawingArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_state.construction || !m_callbacks.onHover)
        return;
    const QSizeF area(size());
    const QPointF at = event->position();
    std::optional<std::string> hover = drawing::WindowPainter::hit(*m_state.construction, area, at);
    // Dividers are no hover target; a dimension segment only turns the cursor into a hand.
    if (!hover && drawing::WindowPainter::dimHit(*m_state.construction, area, at))
        hover = kDimensionHover;
    // Reported on each move, also with no hit, so that moving onto empty ground clears the hover.
    m_callbacks.onHover(hover);
}

void DrawingArea::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // No move event follows once the pointer is outside, so the hover has to be cleared here.
    if (m_callbacks.onHover)
        m_callbacks.onHover(std::nullopt);
}

void DrawingArea::mousePressEvent(QMouseEvent *event)
{
    if (!m_state.construction)
        return;
    const engine::Construction &construction = *m_state.construction;
    const QSizeF area(size());
    const QPointF at = event->position();
    const QPoint global = event->globalPosition().toPoint();
    // Dimensions first, then dividers (a 6 px reach that may lie over a field), then fields.
    if (const auto segment = drawing::WindowPainter::dimHit(construction, area, at)) {
        // A hit ends the tap even when no callback is set; it does not fall through to the divider
        // or field below.
        if (m_callbacks.onDimension)
            m_callbacks.onDimension(*segment);
        return;
    }
    if (const auto divider = drawing::WindowPainter::dividerHit(construction, area, at)) {
        if (m_callbacks.onDivider)
            m_callbacks.onDivider(divider->divisionId, divider->index, global);
        return;
    }
    // The field is selected before its menu is asked for. The id and position are local values, so
    // a state changed by onSelect does not affect the second call.
    if (const auto leaf = drawing::WindowPainter::hit(construction, area, at)) {
        if (m_callbacks.onSelect)
            m_callbacks.onSelect(*leaf);
        if (m_callbacks.onField)
            m_callbacks.onField(*leaf, global);
    }
}

} // namespace mirovel::features::configurator
