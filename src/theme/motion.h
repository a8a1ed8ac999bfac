#pragma once

#include <QEasingCurve>
#include <functional>

class QObject;
class QVariantAnimation;

namespace mirovel::theme {

/** A cubic Bézier timing curve through (0,0), (x1,y1), (x2,y2), (1,1), the
 *  same shape CSS and design tools call cubic-bezier(x1, y1, x2, y2). */
QEasingCurve cubicCurve(double x1, double y1, double x2, double y2);

/** The standard curve of hover and selection changes: cubic(0.2, 0, 0, 1). */
QEasingCurve standardCurve();

/** An animation of a progress from 0 to 1 over `durationMs` along `curve`,
 *  owned by `owner`; `onValue` runs on every frame. Not started. */
QVariantAnimation *progressAnimation(QObject *owner, int durationMs, const QEasingCurve &curve,
                                     std::function<void(qreal)> onValue);

/** An endless turn from 0 to 360 degrees every 800 ms, for spinners. Not started. */
QVariantAnimation *spinAnimation(QObject *owner, std::function<void(qreal)> onAngle);

// Durations in milliseconds.
inline constexpr int kHoverMs = 140; // background and border changes
inline constexpr int kPressMs = 80;  // press scale of buttons
inline constexpr int kCountMs = 700; // counting figures

} // namespace mirovel::theme
