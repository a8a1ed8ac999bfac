#pragma once

#include "features/configurator/window_3d_painter.h"

#include <QImage>
#include <QPointF>
#include <QWidget>

class QVariantAnimation;

namespace mirovel::features::configurator {

/** The position as a small solid the user turns by dragging: frame, extensions, shutter, dividers,
 *  sashes that swing, tilt or slide open with the page's opening animation, handles, glass and panels,
 *  over a soft floor shadow. It swings in from a straight front view during its first 900 ms. Dragging
 *  turns it 0.008 rad per pixel sideways (any number of turns) and tips it 0.006 rad per pixel, between
 *  −0.5 and 0.6 rad. Object name `window3d`. */
class Window3D : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kStartYaw = -0.55;
    static constexpr double kStartPitch = 0.16;

    explicit Window3D(QWidget *parent = nullptr);

    void setScene(Window3DScene scene);
    /** How far the sashes are open, 0 … 1, before easing (the page's animation value). */
    void setOpen(double open);
    double open() const { return m_open; }

    /** The angles the user has turned to, in radians; the view draws them scaled by the intro. */
    double yaw() const { return m_yaw; }
    double pitch() const { return m_pitch; }
    /** The intro's eased progress, 0 … 1. */
    double introProgress() const;
    /** Ends the intro at once, for pictures and tests. */
    void finishIntro();

    Window3DPainter &painter() { return m_painter; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Window3DPainter m_painter;
    double m_open = 0;
    double m_yaw = kStartYaw;
    double m_pitch = kStartPitch;
    QVariantAnimation *m_intro = nullptr;
    std::optional<QPointF> m_dragFrom;
    QImage m_frame; // the last frame, kept for its memory
};

} // namespace mirovel::features::configurator
