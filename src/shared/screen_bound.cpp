#include "shared/screen_bound.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace mirovel::shared {

namespace {

/** Sets the window's minimum size from its layout, bounded by the screen; owned by the window. */
class ScreenBound : public QObject
{
public:
    explicit ScreenBound(QWidget *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window) {
            switch (event->type()) {
            case QEvent::LayoutRequest:
            case QEvent::Show:
            case QEvent::ScreenChangeInternal:
                apply();
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        QLayout *layout = m_window->layout();
        QScreen *screen = m_window->screen();
        if (!layout || !screen)
            return;
        // The window manager's frame stands on the screen too.
        const QSize frame = m_window->frameGeometry().size() - m_window->geometry().size();
        const QSize room = (screen->availableSize() - frame).expandedTo(QSize(0, 0));
        // An explicit minimum: the layout no longer sets the window's own from its content.
        const QSize minimum = layout->totalMinimumSize().boundedTo(room);
        if (m_window->minimumSize() != minimum)
            m_window->setMinimumSize(minimum);
    }

    QWidget *m_window;
};

} // namespace

void keepMinimumOnScreen(QWidget *window)
{
    if (window)
        new ScreenBound(window);
}

QRect shownPart(const QWidget *widget)
{
    const QRect whole = widget->rect();
    const QScreen *screen = widget->screen();
    if (!screen || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return whole;
    const QRect free = screen->availableGeometry();
    const QRect shown = whole.intersected(QRect(widget->mapFromGlobal(free.topLeft()), free.size()));
    return shown.isEmpty() ? whole : shown;
}

} // namespace mirovel::shared
