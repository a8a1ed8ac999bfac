#include "features/configurator/window_3d.h"

#include "theme/motion.h"
#include "theme/theme.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace mirovel::features::configurator {

namespace {

constexpr int kIntroMs = 900;
constexpr double kYawPerPixel = 0.008;
constexpr double kPitchPerPixel = 0.006;
constexpr double kMinPitch = -0.5;
constexpr double kMaxPitch = 0.6;

} // namespace

Window3D::Window3D(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("window3d"));
    setCursor(Qt::OpenHandCursor);
    setMinimumSize(200, 200);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

void Window3D::setScene(Window3DScene scene)
{
    m_painter.setScene(std::move(scene));
    update();
}

void Window3D::setOpen(double open)
{
    open = std::clamp(open, 0.0, 1.0);
    if (open == m_open)
        return;
    m_open = open;
    update();
}

double Window3D::introProgress() const
{
    if (!m_intro)
        return 0;
    return theme::cubicCurve(0.16, 1.0, 0.3, 1.0).valueForProgress(m_intro->currentValue().toReal());
}

void Window3D::finishIntro()
{
    if (!m_intro) {
        m_intro = theme::progressAnimation(this, kIntroMs, QEasingCurve::Linear, [this](qreal) { update(); });
        m_intro->setCurrentTime(kIntroMs);
    }
    m_intro->stop();
    m_intro->setCurrentTime(kIntroMs);
    update();
}

void Window3D::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_intro) {
        // Linear here: the swing's own curve is applied where it is drawn.
        m_intro = theme::progressAnimation(this, kIntroMs, QEasingCurve::Linear, [this](qreal) { update(); });
        m_intro->start();
    }
}

void Window3D::paintEvent(QPaintEvent *)
{
    const theme::MColors colors = theme::Theme::colors();
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_frame.size() != pixels)
        m_frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_frame.setDevicePixelRatio(ratio);
    const double t = introProgress();
    const double yaw = m_yaw * t;
    const double pitch = m_pitch * t;
    const double open = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(m_open);
    const QSizeF area(size());
    const auto draw = [&] {
        m_frame.fill(colors.bg);
        QPainter frame(&m_frame);
        m_painter.paint(frame, area, colors, yaw, pitch, open);
    };
    // On the UI thread Qt's raster engine hands every large fill to the global thread pool and waits
    // for it, which for a thousand faces costs several times the drawing itself; on a thread of that pool
    // it fills at once. The UI thread waits for the frame as it would for its own painting; with every
    // thread of the pool busy it paints the frame itself.
    QSemaphore done;
    if (QThreadPool::globalInstance()->tryStart([&] {
            draw();
            done.release();
        }))
        done.acquire();
    else
        draw();
    QPainter p(this);
    p.drawImage(0, 0, m_frame);
}

void Window3D::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragFrom = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void Window3D::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    const QPointF delta = event->position() - *m_dragFrom;
    m_dragFrom = event->position();
    constexpr double turn = 2 * std::numbers::pi;
    m_yaw = std::fmod(m_yaw + delta.x() * kYawPerPixel, turn);
    if (m_yaw < 0)
        m_yaw += turn;
    if (m_yaw >= turn) // a tiny negative angle plus a turn may round up to a whole one
        m_yaw = 0;
    m_pitch = std::clamp(m_pitch + delta.y() * kPitchPerPixel, kMinPitch, kMaxPitch);
    update();
}

void Window3D::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_dragFrom.reset();
    setCursor(Qt::OpenHandCursor);
}

} // namespace mirovel::features::configurator
