#pragma once

#include "features/configurator/canvas.h"

#include <QWidget>

namespace mirovel::features::configurator {

/** The drawing of the canvas: one size for painting and for every hit test, so what is under the
 *  pointer in the drawing is what a tap hits. */
class DrawingArea : public QWidget
{
    Q_OBJECT
public:
    DrawingArea(const CanvasState &state, CanvasCallbacks callbacks, QWidget *parent = nullptr);

    /** The painter of the current state: progress eased, the inside colour made a frame fill. */
    drawing::WindowPainter painter() const;

    /** Repaints when the new state draws differently and sets the cursor for its hover. */
    void stateChanged(const drawing::WindowPainter &previous);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    const CanvasState &m_state;
    CanvasCallbacks m_callbacks;
};

} // namespace mirovel::features::configurator
