/*
 * Builds easing curves and ready-to-start animations that pass each new value to a callback as a
 * qreal. The caller starts the animation; the owner is both its parent and the context of its
 * connection, so the callback cannot run after the owner is gone.
 */
#include "theme/motion.h"

#include <QPointF>
#include <QVariantAnimation>

namespace mirovel::theme {

QEasingCurve cubicCurve(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The segment starts at (0,0) implicitly; ending at (1,1) makes the eased progress finish at
    // the full value.
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1.0, 1.0));
    return curve;
}

QEasingCurve standardCurve()
{
    return cubicCurve(0.2, 0.0, 0.0, 1.0);
}

QVariantAnimation *progressAnimation(QObject *owner, int durationMs, const QEasingCurve &curve,
                                     std::function<void(qreal)> onValue)
{
    auto *animation = new QVariantAnimation(owner);
    animation->setDuration(durationMs);
    animation->setEasingCurve(curve);
    // Start and end must be doubles: integers would be interpolated as integers and lose the
    // fractions between 0 and 1.
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [onValue = std::move(onValue)](const QVariant &v) { onValue(v.toReal()); });
    return animation;
}

QVariantAnimation *spinAnimation(QObject *owner, std::function<void(qreal)> onAngle)
{
    auto *animation = new QVariantAnimation(owner);
    animation->setDuration(800);
    animation->setStartValue(0.0);
    animation->setEndValue(360.0);
    // Loops until stopped. With the default linear easing the speed is constant, 90 degrees per
    // 200 ms, and the wrap from 360 to 0 shows no jump.
    animation->setLoopCount(-1);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [onAngle = std::move(onAngle)](const QVariant &v) { onAngle(v.toReal()); });
    return animation;
}

} // namespace mirovel::theme
