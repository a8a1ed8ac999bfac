#include "shared/screen_bound.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMoveEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace mirovel::shared {

namespace {

/** Sets the window's minimum size from its layout, bounded by the screen and never below the least
 *  size the window had when it was bound; owned by the window. */
class ScreenBound : public QObject
{
public:
    explicit ScreenBound(QWidget *window) : QObject(window), m_window(window), m_least(window->minimumSize())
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
        // An explicit minimum: the layout no longer sets the window's own from its content. The
        // window's own least size (the host's least width) holds whatever the content asks: a page
        // that asks for less would otherwise let the window manager narrow the window past it.
        const QSize minimum = layout->totalMinimumSize().boundedTo(room).expandedTo(m_least);
        if (m_window->minimumSize() != minimum)
            m_window->setMinimumSize(minimum);
    }

    QWidget *m_window;
    QSize m_least;
};

/** Asks again for a top-level's place at its first exposure after each show; owned by the window. */
class PlaceKeeper : public QObject
{
public:
    PlaceKeeper(QWidget *window, std::function<QRect()> place)
        : QObject(window), m_window(window), m_place(std::move(place))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            // The native window exists once the widget is shown; the exposure comes after.
            QWindow *handle = m_window->windowHandle();
            if (handle && handle != m_handle) {
                m_handle = handle;
                handle->installEventFilter(this);
            }
            m_framing = true;
        } else if (watched == m_handle && event->type() == QEvent::Expose && m_framing &&
                   m_handle->isExposed()) {
            // Before the exposure paints: the first frame already draws with the true place.
            m_framing = false;
            const QRect place = m_place();
            const QRect known = m_handle->geometry();
            if (known != place) {
                m_handle->setGeometry(place);
                // The widget's own geometry may never have left `place`, and then Qt tells it of no
                // move: what it placed by its global coordinates (a dialog's card) is placed anew.
                QMoveEvent moved(place.topLeft(), known.topLeft());
                QCoreApplication::sendEvent(m_window, &moved);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
    std::function<QRect()> m_place;
    QPointer<QWindow> m_handle;
    bool m_framing = false;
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

void keepInPlace(QWidget *window, std::function<QRect()> place)
{
    if (window)
        new PlaceKeeper(window, std::move(place));
}

} // namespace mirovel::shared
