#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <utility>

namespace mirovel::shared {

/** Calls `changed` whenever the window of a widget resizes and whenever the widget is shown (its
 *  window may have changed meanwhile), for layouts chosen by the window's width rather than the
 *  widget's own, which may not change with it. Owned by the widget. */
class WindowWidthWatch : public QObject
{
public:
    WindowWidthWatch(QWidget *widget, std::function<void()> changed)
        : QObject(widget), m_widget(widget), m_changed(std::move(changed))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Show) {
            if (m_window != m_widget->window()) {
                if (m_window)
                    m_window->removeEventFilter(this);
                m_window = m_widget->window();
                if (m_window != m_widget)
                    m_window->installEventFilter(this);
            }
            m_changed();
        } else if (watched == m_window && watched != m_widget && event->type() == QEvent::Resize) {
            m_changed();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_widget;
    QPointer<QWidget> m_window;
    std::function<void()> m_changed;
};

} // namespace mirovel::shared
