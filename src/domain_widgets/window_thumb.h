#pragma once

#include "drawing/window_painter.h"

#include <QWidget>

namespace mirovel::domain_widgets {

/** A small square drawing of a unit for lists: compact, complete at once, without dimension chains,
 *  labels, drive symbol, selection or hover. */
class WindowThumb : public QWidget
{
    Q_OBJECT
public:
    /** `side` is the square's side in logical pixels. */
    WindowThumb(std::shared_ptr<const engine::Construction> construction, double side,
                QWidget *parent = nullptr);

    void setConstruction(std::shared_ptr<const engine::Construction> construction);
    void setFrameColor(std::optional<QColor> color);
    void setShutterColor(std::optional<QColor> color);
    void setPaneLooks(std::map<std::string, std::uint32_t> looks);
    /** What the drawing is told besides the construction (frame and shutter colour, pane looks). */
    const drawing::WindowPainterOptions &options() const { return m_options; }

    /** The painter this thumbnail draws with, in the current theme. */
    drawing::WindowPainter painter() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<const engine::Construction> m_construction;
    double m_side;
    drawing::WindowPainterOptions m_options;
};

} // namespace mirovel::domain_widgets
