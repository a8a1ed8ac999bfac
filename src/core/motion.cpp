/*
 * Builds easing curves from one cubic Bézier segment, which runs from (0, 0) to (1, 1).
 */
#include "core/motion.h"

#include <QPointF>

namespace mirovel::core {

QEasingCurve cubicCurve(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1.0, 1.0));
    return curve;
}

QEasingCurve standardCurve()
{
    return cubicCurve(0.2, 0.0, 0.0, 1.0);
}

} // namespace mirovel::core
