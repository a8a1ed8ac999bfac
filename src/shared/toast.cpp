#include "shared/toast.h"

#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/screen_bound.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace mirovel::shared {

namespace {

constexpr int toastWidth = 420;
constexpr int edgeMargin = 16;
constexpr int bottomMargin = 24;
constexpr int iconSize = 16;
constexpr int iconGap = 10;
constexpr int padding = 14;
constexpr double radius = 6;

std::chrono::milliseconds s_displayTime{4000};

// Light theme: a dark message on the light page; dark theme: a raised surface.
QColor toastGround()
{
    const theme::MColors &c = theme::Theme::colors();
    return c.dark ? c.surface : c.ink;
}

theme::ColorRole toastInkRole()
{
    return theme::Theme::colors().dark ? theme::ColorRole::ink : theme::ColorRole::bg;
}

} // namespace

ToastOverlay *ToastOverlay::of(QWidget *window)
{
    if (auto *existing = window->findChild<ToastOverlay *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new ToastOverlay(window);
}

std::chrono::milliseconds ToastOverlay::displayTime()
{
    return s_displayTime;
}

void ToastOverlay::setDisplayTime(std::chrono::milliseconds time)
{
    s_displayTime = time;
}

ToastOverlay::ToastOverlay(QWidget *window)
    : QWidget(window), m_text(new MLabel(QString(), theme::MText::body(), toastInkRole(), this)),
      m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("toast"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_text->setObjectName(QStringLiteral("toastMessage"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, [this] {
        m_text->setRole(toastInkRole());
        update();
    });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding + iconSize + iconGap, padding, padding, padding);
    layout->addWidget(m_text);

    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ToastOverlay::showNext);
    window->installEventFilter(this);
    hide();
}

void ToastOverlay::enqueue(const QString &message, bool error)
{
    m_queue.append({message, error});
    if (!m_timer->isActive())
        showNext();
}

QString ToastOverlay::currentMessage() const
{
    return isVisible() ? m_current.message : QString();
}

void ToastOverlay::showNext()
{
    if (m_queue.isEmpty()) {
        m_current = {};
        hide();
        return;
    }
    m_current = m_queue.takeFirst();
    m_text->setText(m_current.message);
    place();
    show();
    raise();
    update();
    m_timer->start(s_displayTime);
}

void ToastOverlay::place()
{
    // Near the bottom of what the screen shows of the window: a window reaching past the screen's
    // edge would otherwise carry the message out of sight.
    const QRect shown = shownPart(parentWidget());
    const int width = std::min(toastWidth, std::max(0, shown.width() - 2 * edgeMargin));
    const int height =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setGeometry(shown.x() + (shown.width() - width) / 2, shown.y() + shown.height() - bottomMargin - height,
                width, height);
}

bool ToastOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
        isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void ToastOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toastGround());
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    const theme::MColors &c = theme::Theme::colors();
    const QPixmap icon = tintedIcon(kitIcon(m_current.error ? KitIcon::alert : KitIcon::check), iconSize,
                                    m_current.error ? c.danger : c.accent, devicePixelRatioF());
    const int lineCentre = m_text->geometry().top() + qRound(theme::MText::body().lineHeight() / 2);
    painter.drawPixmap(padding, lineCentre - iconSize / 2, icon);
}

void showMToast(QWidget *context, const QString &message, bool error)
{
    QWidget *window = hostWindow(context);
    // A message sent from inside a dialog belongs to the window under it: the dialog is about to go.
    QWidget *leaving = qobject_cast<MDialog *>(window);
    while (window && qobject_cast<MDialog *>(window) && window->parentWidget())
        window = window->parentWidget()->window();
    if (!window)
        return;
    // A dialog that stays open over the window (a detail whose action reports back) would hide a
    // message shown under it: the message shows on the newest such dialog instead.
    QWidget *target = window;
    for (MDialog *dialog : window->findChildren<MDialog *>()) {
        if (dialog->isVisible() && dialog != leaving)
            target = dialog;
    }
    ToastOverlay::of(target)->enqueue(message, error);
}

} // namespace mirovel::shared
