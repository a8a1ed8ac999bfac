/*
 * Lays a page over the window that holds a given widget and leaves an event filter on that window,
 * which copies each later resize to the page.
 */
#include "shared/page_cover.h"

#include "shared/m_dialog.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace mirovel::shared {

namespace {

/** Keeps its page, its parent, as large as the window it watches. */
class CoverFollower : public QObject
{
public:
    CoverFollower(QWidget *page, QWidget *window) : QObject(page), m_page(page), m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Resize && m_page)
            m_page->setGeometry(m_window->rect());
        return false;
    }

private:
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_window;
};

} // namespace

bool coverWindow(QWidget *context, QWidget *page)
{
    // Ownership of the page passes in with the call, so the failing path deletes it too.
    QWidget *window = hostWindow(context);
    if (!window) {
        delete page;
        return false;
    }
    // setParent hides a widget, so show() has to follow it; raise() then lifts the page above the
    // window's other children.
    page->setParent(window);
    page->setGeometry(window->rect());
    // No pointer is kept: the page is the follower's parent and deletes it.
    new CoverFollower(page, window);
    page->show();
    page->raise();
    page->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace mirovel::shared
