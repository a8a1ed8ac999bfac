/*
 * Keeps a hover flag in step with the pointer and schedules a repaint at each change, before the
 * base class handles the event.
 */
#include "shared/hover_button.h"

#include <QEnterEvent>

namespace mirovel::shared {

HoverButton::HoverButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void HoverButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace mirovel::shared
