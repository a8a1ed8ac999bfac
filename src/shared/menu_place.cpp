/*
 * Places a popup menu below a widget, kept sideways within that widget's window.
 */
#include "shared/menu_place.h"

#include <QMenu>
#include <QWidget>
#include <algorithm>

namespace mirovel::shared {

QPoint menuPosition(const QWidget *anchor, QSize size)
{
    const QPoint below = anchor->mapToGlobal(QPoint(0, anchor->height()));
    const QWidget *window = anchor->window();
    const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
    const int rightmost = frame.right() + 1 - kMenuMargin - size.width();
    int x = below.x();
    if (x > rightmost) // opens leftwards from the anchor's right edge
        x = below.x() + anchor->width() - size.width();
    // The left limit wins: in a window 400 wide at 0, a menu of 450 has rightmost -58 and opens at
    // 8.
    x = std::max(frame.left() + kMenuMargin, std::min(x, rightmost));
    return {x, below.y()};
}

void popupUnder(QMenu *menu, const QWidget *anchor)
{
    // Polished first, so the size hint includes the style.
    menu->ensurePolished();
    menu->popup(menuPosition(anchor, menu->sizeHint()));
}

} // namespace mirovel::shared
