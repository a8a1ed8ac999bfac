#include "shared/toast.h"

#include "shared/m_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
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

QColor toastGround()
{
    return QColor(0x17, 0x18, 0x1A);
}

QColor toastInk()
{
    return QColor(0xFA, 0xF9, 0xF6);
}

QColor toastIconColor(bool error)
{
    return error ? QColor(0xD9, 0x3F, 0x3F) : QColor(0x2E, 0xA0, 0x6B);
}

/** A check mark, or a circle with an exclamation mark, in a 16 × 16 box. */
void paintIcon(QPainter &painter, QRectF box, bool error)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(toastIconColor(error), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (error) {
        painter.drawEllipse(box.adjusted(1.5, 1.5, -1.5, -1.5));
        const double cx = box.center().x();
        painter.drawLine(QPointF(cx, box.top() + 4.5), QPointF(cx, box.top() + 9));
        painter.drawPoint(QPointF(cx, box.top() + 11.5));
    } else {
        QPainterPath check(QPointF(box.left() + 2.5, box.top() + 8.5));
        check.lineTo(box.left() + 6.5, box.top() + 12.5);
        check.lineTo(box.left() + 13.5, box.top() + 4);
        painter.drawPath(check);
    }
    painter.restore();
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

ToastOverlay::ToastOverlay(QWidget *window) : QWidget(window), m_text(new QLabel(this)), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("toast"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_text->setObjectName(QStringLiteral("toastMessage"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, toastInk());
    m_text->setPalette(palette);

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
    QWidget *window = parentWidget();
    const int width = std::min(toastWidth, std::max(0, window->width() - 2 * edgeMargin));
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - bottomMargin - height, width, height);
}

bool ToastOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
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
    const QRect text = m_text->geometry();
    paintIcon(painter, QRectF(padding, text.top() + 1, iconSize, iconSize), m_current.error);
}

void showMToast(QWidget *context, const QString &message, bool error)
{
    QWidget *window = hostWindow(context);
    // A message sent from inside a dialog belongs to the window under it: the dialog is about to go.
    while (window && qobject_cast<MDialog *>(window) && window->parentWidget())
        window = window->parentWidget()->window();
    if (window)
        ToastOverlay::of(window)->enqueue(message, error);
}

} // namespace mirovel::shared
