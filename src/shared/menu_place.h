#pragma once

#include <QPoint>
#include <QSize>

class QMenu;
class QWidget;

namespace mirovel::shared {

/** How far a menu keeps from its window's edges. */
inline constexpr int kMenuMargin = 8;

/** Where (in global coordinates) a menu of `size` opens under `anchor`: its left edge at the anchor's,
 *  or, where that would reach past the window's right side, its right edge at the anchor's; never
 *  closer than kMenuMargin to the sides of the anchor's window. */
QPoint menuPosition(const QWidget *anchor, QSize size);

/** Opens `menu` under `anchor` at menuPosition. */
void popupUnder(QMenu *menu, const QWidget *anchor);

} // namespace mirovel::shared
