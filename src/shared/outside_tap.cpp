/*
 * Ends an entry by clearing its focus on an outside press, and lets the press itself travel on.
 */
#include "shared/outside_tap.h"

#include <QMouseEvent>
#include <QWidget>

namespace mirovel::shared {

OutsideTapWatcher::OutsideTapWatcher(QWidget *area, QWidget *edit) : QObject(area), m_area(area), m_edit(edit)
{}

bool OutsideTapWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress || !m_edit->hasFocus())
        return false;
    auto *target = qobject_cast<QWidget *>(watched);
    if (target == m_area || (target && m_area->isAncestorOf(target)))
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // Under an application-wide filter, watched may be no widget at all, such as a window object,
    // so the position decides whether the press fell inside.
    if (!m_area->rect().contains(m_area->mapFromGlobal(mouse->globalPosition().toPoint())))
        m_edit->clearFocus(); // the entry's focus loss ends it
    return false;
}

} // namespace mirovel::shared
