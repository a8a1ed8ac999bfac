#include "features/shell/leave_guard.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace mirovel::features::shell {

QCoro::Task<bool> mayLeave(QWidget *window)
{
    if (!window)
        co_return true;
    // Pages over the window (an editor covering it) are its children as much as the shell's body is.
    QList<QPointer<QWidget>> guarded;
    for (QWidget *widget : window->findChildren<QWidget *>())
        if (dynamic_cast<LeaveGuard *>(widget) && widget->isVisible())
            guarded.append(widget);
    for (const QPointer<QWidget> &widget : guarded) {
        // One answered earlier may have taken this one with it.
        if (!widget)
            continue;
        if (!co_await dynamic_cast<LeaveGuard *>(widget.data())->mayLeave())
            co_return false;
    }
    co_return true;
}

} // namespace mirovel::features::shell
