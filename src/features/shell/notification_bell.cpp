/*
 * Draws the shell's bell with its unread badge and runs the dialog behind it. Push is the one
 * source of data: the badge is read from it while painting, and the open list is built anew from
 * it on its change signal. A click on a row closes the dialog with that notification as the
 * result; the coroutine that opened the dialog wakes with it, hands it to Push and then marks
 * everything as read. Push is held by reference throughout, so it has to outlive the bell, the
 * list and a wait still running.
 */
#include "features/shell/notification_bell.h"

#include "app/push.h"
#include "features/shell/shell_icons.h"
#include "features/shell/shell_parts.h"
#include "features/shell/shell_texts.h"
#include "l10n/strings_scope.h"
#include "shared/elided_text.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/m_link.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace mirovel::features::shell {

using theme::ColorRole;
using theme::MText;

namespace {

// A notification without a kind is treated as a plain message and gets the bell. The switch has no
// default branch, so a compiler that warns about unhandled enumerators points here when a kind is
// added.
QString iconFor(const std::optional<engine::NotificationKind> &kind)
{
    using engine::NotificationKind;
    switch (kind.value_or(NotificationKind::message)) {
    case NotificationKind::measurementSent:
        return QStringLiteral("ruler");
    case NotificationKind::quoteAccepted:
        return QStringLiteral("seal");
    case NotificationKind::quoteDeclined:
        return QStringLiteral("blocked");
    case NotificationKind::memberJoined:
        return QStringLiteral("personPlus");
    case NotificationKind::accessRestored:
        return QStringLiteral("key");
    case NotificationKind::message:
        break;
    }
    return QStringLiteral("bell");
}

/** One notification of the list: icon, title over body, age at the end; unread ones on the soft
 *  accent colour. */
class NotificationRow : public shared::HoverButton
{
public:
    NotificationRow(const app::AppNotification &notification, const QString &age, QWidget *parent)
        : shared::HoverButton(parent), m_notification(notification), m_age(age),
          m_elided(new shared::ElidedTexts(this))
    {
        // The boxes of textBoxes() are laid out for this height: the title takes 10 to 30, the
        // body 32 to 50, which leaves 10 below.
        setFixedHeight(60);
    }

protected:
    bool event(QEvent *event) override
    {
        // A row laid out anew in the list's scrolling view may be asked before it is first painted at
        // its width: it cuts its texts for that width now, so the pointer shows them whole all the same.
        if (event->type() == QEvent::ToolTip && m_elided->cuts().isEmpty()) {
            // Widths and fonts here have to match those of paintEvent, or the tooltip would judge
            // a different cut than the one drawn.
            const TextBoxes boxes = textBoxes();
            m_elided->elide(m_notification.title, MText::label().font(), boxes.title.width());
            m_elided->elide(m_notification.body, MText::bodyS().font(), boxes.body.width());
            // Its filter shows what is cut under the pointer, as after a paint.
            if (static_cast<QObject *>(m_elided)->eventFilter(this, event))
                return true;
        }
        return shared::HoverButton::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const theme::MColors &c = theme::Theme::colors();
        const bool unread = !m_notification.isRead();
        if (unread)
            p.fillRect(rect(), theme::withOpacity(c.accentSoft, 0.5));
        else if (isHovered())
            p.fillRect(rect(), c.sunken);
        p.drawPixmap(QPointF(14, 12),
                     tintedIcon(shellIcon(iconFor(m_notification.kind)), 18, unread ? c.accentInk : c.ink3));
        const TextBoxes boxes = textBoxes();
        p.setFont(MText::numS().font());
        p.setPen(c.ink3);
        p.drawText(boxes.age, Qt::AlignRight | Qt::AlignVCenter, m_age);
        const QFont titleFont = MText::label().font();
        p.setFont(titleFont);
        p.setPen(c.ink);
        p.drawText(boxes.title, Qt::AlignLeft | Qt::AlignVCenter,
                   m_elided->elide(m_notification.title, titleFont, boxes.title.width()));
        const QFont bodyFont = MText::bodyS().font();
        p.setFont(bodyFont);
        p.setPen(c.ink2);
        p.drawText(boxes.body, Qt::AlignLeft | Qt::AlignVCenter,
                   m_elided->elide(m_notification.body, bodyFont, boxes.body.width()));
    }

private:
    /** Where the row's age, title and body stand at its present width. */
    struct TextBoxes
    {
        QRectF age;
        QRectF title;
        QRectF body;
    };
    // The body runs under both title and age. For a row 400 wide with an age 40 wide, x is 44 and
    // w is 400 - 44 - 40 - 26 = 290. The title then ends at 334, 12 before the age, which stands
    // from 346 to 386; the body is 290 + 40 + 12 = 342 wide and ends at 386 too, 14 from the right
    // edge.
    TextBoxes textBoxes() const
    {
        const qreal ageWidth = QFontMetricsF(MText::numS().font()).horizontalAdvance(m_age);
        const qreal x = 14 + 18 + 12;
        const qreal w = width() - x - ageWidth - 26;
        return {QRectF(width() - 14 - ageWidth, 10, ageWidth, 20), QRectF(x, 10, w, 20),
                QRectF(x, 32, w + ageWidth + 12, 18)};
    }

private:
    app::AppNotification m_notification;
    QString m_age;
    shared::ElidedTexts *m_elided;
};

/** The list's content, rebuilt whenever Push changes while it is open. */
class BellList : public QWidget
{
public:
    BellList(app::Push &push, std::function<QDateTime()> now) : m_push(push), m_now(std::move(now))
    {
        setObjectName(QStringLiteral("notificationList"));
        setMinimumSize(kListWidth, kListMinimumHeight);
        // The rows scroll in a view of their own: the dialog gives the list one height, and rows laid
        // into less than theirs would be drawn over one another.
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("notificationScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        auto *rows = new QWidget(scroll);
        rows->setObjectName(QStringLiteral("notificationRows"));
        scroll->setWidget(rows);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
        m_rows = rows;
        m_layout = new QVBoxLayout(rows);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
        // The list as context object ends the connection when it is destroyed. Both m_rows and
        // m_layout have to be set before the first rebuild() below.
        connect(&push, &app::Push::changed, this, &BellList::rebuild);
        rebuild();
    }

    // The dialog sizes its body by the height it asks for at its width: the list keeps one height
    // (the dialog's 520 less its title and inner space), so an empty list shows its text in the
    // middle rather than scrolled out of sight, and a long one scrolls inside it.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return kListHeight; }

private:
    static constexpr int kListWidth = 400;
    static constexpr int kListHeight = 424;
    static constexpr int kListMinimumHeight = 360;

    void rebuild()
    {
        const l10n::S &s = l10n::currentS();
        // takeAt() hands over the layout item but not its widget, so both are deleted here.
        // Spacings and stretches have no widget, and deleting the null pointer does nothing.
        while (QLayoutItem *item = m_layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        if (m_push.unread() > 0) {
            auto *mark = new shared::MLink(texts::markAllRead(s), MText::weight(MText::bodyS(), 500),
                                           ColorRole::accentInk, m_rows);
            mark->setObjectName(QStringLiteral("markAllRead"));
            connect(mark, &QAbstractButton::clicked, this, [this] { m_push.markAllRead(); });
            m_layout->addWidget(mark, 0, Qt::AlignRight);
            m_layout->addSpacing(6);
        }
        if (m_push.items().isEmpty()) {
            auto *empty =
                new shared::MLabel(texts::noNotifications(s), MText::bodyS(), ColorRole::ink3, m_rows);
            empty->setObjectName(QStringLiteral("noNotifications"));
            empty->setWordWrap(true);
            empty->setAlignment(Qt::AlignCenter);
            m_layout->addStretch(1);
            m_layout->addWidget(empty);
            m_layout->addStretch(1);
            return;
        }
        // Read once per rebuild, so the rows' ages are measured from the same moment. They stand
        // still until Push changes again.
        const QDateTime now = m_now();
        int n = 0;
        for (const app::AppNotification &notification : m_push.items()) {
            auto *row =
                new NotificationRow(notification, notificationAge(s, now, notification.createdAt), m_rows);
            row->setObjectName(QStringLiteral("notification_") + QString::number(n++));
            // The handler keeps its own copy, because the loop's reference must not be kept past
            // the rebuild. The dialog is looked up at the click, since the list is constructed
            // before it is put into one; without a dialog the click does nothing.
            connect(row, &QAbstractButton::clicked, this, [this, notification] {
                if (shared::MDialog *dialog = shared::MDialog::of(this))
                    dialog->closeWith(notification);
            });
            m_layout->addWidget(row);
        }
        m_layout->addStretch(1);
    }

    app::Push &m_push;
    std::function<QDateTime()> m_now;
    QWidget *m_rows;
    QVBoxLayout *m_layout;
};

} // namespace

// Each unit is cut down by integer division before the next is derived: 5400 seconds are 90
// minutes and 1 hour, while 3599 seconds are 59 minutes and 0 hours and so shown in minutes. A
// createdAt after now gives negative seconds, and an invalid time gives 0 from secsTo(); both end
// in the first branch.
QString notificationAge(const l10n::S &s, const QDateTime &now, const QDateTime &createdAt)
{
    const qint64 seconds = createdAt.secsTo(now);
    const qint64 minutes = seconds / 60;
    const qint64 hours = minutes / 60;
    if (minutes < 1)
        return texts::now(s);
    if (hours < 1)
        return QString::number(minutes) + QStringLiteral(" min");
    // Elapsed time decides, not the calendar: something from 20:00 yesterday is still shown in
    // hours at 9:00 today (13) and changes to its date at 20:00.
    if (hours >= 24) {
        const QDate day = createdAt.date();
        return QString::number(day.day()) + QLatin1Char('.') + QString::number(day.month()) +
               QLatin1Char('.');
    }
    return QString::number(hours) + texts::hours(s);
}

NotificationBell::NotificationBell(app::Push &push, std::function<QDateTime()> now, QWidget *parent)
    : shared::HoverButton(parent), m_push(push), m_now(std::move(now))
{
    setObjectName(QStringLiteral("notificationBell"));
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    setToolTip(texts::notifications(l10n::currentS()));
    // The returned task is dropped; the coroutine runs on by itself after its first wait.
    connect(this, &QAbstractButton::clicked, this, [this] { openList(); });
    connect(&push, &app::Push::changed, this, qOverload<>(&QWidget::update));
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
    // The tooltip is stored as text, so unlike the painted badge it has to be set again when the
    // language changes.
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this,
            [this] { setToolTip(texts::notifications(l10n::currentS())); });
}

QSize NotificationBell::sizeHint() const
{
    return QSize(34, 34);
}

// A count of 9 gives "9", 10 gives "9+"; zero or less gives an empty text, on which paintEvent
// draws no badge.
QString NotificationBell::badgeText() const
{
    const int unread = m_push.unread();
    if (unread <= 0)
        return QString();
    return unread > 9 ? QStringLiteral("9+") : QString::number(unread);
}

void NotificationBell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const theme::MColors &c = theme::Theme::colors();
    if (isHovered()) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.sunken);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    p.drawPixmap(QPointF(8, 8), tintedIcon(shellIcon(QStringLiteral("bell")), 18, c.ink2));
    const QString badge = badgeText();
    if (badge.isEmpty())
        return;
    const QFont font = MText::weight(MText::label().withSize(10), 600).font();
    // The badge is 16 high with corners of 8, so the minimum width of 16 makes it a circle. Wider
    // text stretches it leftwards, since its right edge stays 1 from the bell's: text 14 wide
    // gives 22.
    const qreal w = std::max<qreal>(16, QFontMetricsF(font).horizontalAdvance(badge) + 8);
    const QRectF box(width() - w - 1, 2, w, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c.accent);
    p.drawRoundedRect(box, 8, 8);
    p.setPen(c.onAccent);
    p.setFont(font);
    p.drawText(box, Qt::AlignCenter, badge);
}

QCoro::Task<> NotificationBell::openList()
{
    // One dialog at a time: a call made while the list is open returns at once, without waiting
    // for it.
    if (m_open)
        co_return;
    m_open = true;
    // The bell may be destroyed while the dialog is open. After the wait its own state is touched
    // through this guard, and Push through the local reference, which does not go through `this`.
    const QPointer<NotificationBell> self(this);
    app::Push &push = m_push;
    const std::optional<app::AppNotification> chosen = co_await shared::showMDialog<app::AppNotification>(
        this, new BellList(m_push, m_now), texts::notifications(l10n::currentS()));
    // Released before the read marks are written, so the bell can be opened again while that is
    // still running.
    if (self)
        m_open = false;
    if (chosen)
        push.open(*chosen);
    // Whatever closed the list, everything in it has been seen.
    co_await push.markAllRead();
}

} // namespace mirovel::features::shell
