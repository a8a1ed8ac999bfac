#include "shared/m_dialog.h"

#include "shared/dialog_seam.h"
#include "shared/flow_layout.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/screen_bound.h"
#include "theme/theme.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace mirovel::shared {

namespace {

constexpr int maxCardWidth = 520;
constexpr int screenMargin = 16;
constexpr int cardPadding = 24;
constexpr int titleGap = 20;
constexpr int actionsGap = 24;
constexpr int cardRadius = 8;

// The scrim darkens the window under a dialog in both themes alike.
const QColor scrimColor(0, 0, 0, 96);

/** Resumes a caller that waits on a dialog's outcome. It holds a plain pointer, kept alive by the
 *  waiting coroutine's own shared_ptr: GCC 12 may destroy awaiter temporaries of a co_await twice,
 *  which must not touch a reference count. */
struct OutcomeAwaiter
{
    MDialog::Outcome *outcome;

    bool await_ready() const noexcept { return outcome->finished; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { outcome->waiter = handle; }
    std::optional<std::any> await_resume() const { return outcome->value; }
};

} // namespace

QWidget *hostWindow(QWidget *context)
{
    if (context)
        return context->window();
    return QApplication::activeWindow();
}

MDialog::MDialog(QWidget *host, QWidget *body, const QString &title, const QList<QWidget *> &actions)
    : QDialog(host), m_host(host), m_card(new QFrame(this)),
      m_title(new MLabel(title, theme::MText::headingM(), theme::ColorRole::ink, m_card)),
      m_scroll(new QScrollArea(m_card)), m_body(body), m_cardWidth(maxCardWidth)
{
    setObjectName(QStringLiteral("mDialog"));
    // A frameless window over the host: the scrim is painted here and a click on it dismisses the
    // dialog, while the window keeps the dialog modal. It is opaque, the host's picture painted under
    // the scrim: a see-through window needs a compositor, and an X server without one shows every
    // see-through pixel black.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);

    m_card->setObjectName(QStringLiteral("dialogCard"));
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    m_title->setWordWrap(true);
    m_scroll->setObjectName(QStringLiteral("dialogBody"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(body);
    m_scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);

    auto *layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    layout->setSpacing(0);
    // A dialog without a title (the command palette) starts with its body.
    m_title->setVisible(!title.isEmpty());
    layout->addWidget(m_title);
    if (!title.isEmpty())
        layout->addSpacing(titleGap);
    layout->addWidget(m_scroll, 1);
    if (actions.size() == 1 && actions.front()->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding) {
        // A row of its own (a form's delete at the left, cancel and save at the right) spans the card
        // and keeps its own spacing; it stays in sight while the body scrolls above it.
        m_actions = new QWidget(m_card);
        m_actions->setObjectName(QStringLiteral("dialogActions"));
        auto *row = new QVBoxLayout(m_actions);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(actions.front());
        layout->addWidget(m_actions);
    } else if (!actions.isEmpty()) {
        m_actionsGap = actionsGap;
        layout->addSpacing(actionsGap);
        m_actions = new QWidget(m_card);
        m_actions->setObjectName(QStringLiteral("dialogActions"));
        auto *flow = new FlowLayout(8, 8, false, m_actions);
        flow->setRightAligned(true);
        for (QWidget *action : actions)
            flow->addWidget(action);
        layout->addWidget(m_actions);
    }

    connect(&theme::Theme::instance(), &theme::Theme::changed, this, &MDialog::showHostAnew);
    host->installEventFilter(this);
    keepInPlace(this, [this] { return hostPlace(); });
    // A body that grows (an error line appears) makes the card grow with it, up to the window.
    body->installEventFilter(this);
}

MDialog::~MDialog()
{
    // Destroyed with its host before anyone answered: the caller gets nothing.
    finish(std::nullopt);
}

MDialog *MDialog::of(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *dialog = qobject_cast<MDialog *>(w))
            return dialog;
    return nullptr;
}

void MDialog::closeWith(std::any value)
{
    m_pending = std::move(value);
    done(QDialog::Accepted);
}

void MDialog::done(int result)
{
    if (m_outcome->finished)
        return;
    finish(result == QDialog::Accepted ? std::move(m_pending) : std::nullopt);
    QDialog::done(result);
    deleteLater();
}

void MDialog::finish(std::optional<std::any> value)
{
    if (m_outcome->finished)
        return;
    m_outcome->finished = true;
    m_outcome->value = std::move(value);
    // Resume the caller from the event loop, never from inside a slot or a destructor of ours.
    if (auto waiter = std::exchange(m_outcome->waiter, {}))
        QTimer::singleShot(0, qApp, [waiter] { waiter.resume(); });
}

bool MDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        coverHost();
    else if (watched == m_body && event->type() == QEvent::LayoutRequest && isVisible())
        placeCard();
    return QDialog::eventFilter(watched, event);
}

void MDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the body's own inputs (a form saves on Enter in some fields and not in
    // others); the dialog must not press a default button on its own.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MDialog::mousePressEvent(QMouseEvent *event)
{
    if (!m_card->geometry().contains(event->position().toPoint())) {
        if (m_scrimDismisses)
            reject();
    } else
        QDialog::mousePressEvent(event);
}

void MDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const theme::MColors &colors = theme::Theme::colors();
    painter.fillRect(rect(), colors.bg);
    // The host's picture at the host's place, should a window manager put the dialog elsewhere.
    if (!m_backdrop.isNull())
        painter.drawPixmap(m_host->mapToGlobal(QPoint(0, 0)) - mapToGlobal(QPoint(0, 0)), m_backdrop);
    painter.fillRect(rect(), scrimColor);
    painter.setPen(QPen(colors.line, 1));
    painter.setBrush(colors.surface);
    painter.drawRoundedRect(QRectF(m_card->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), cardRadius,
                            cardRadius);
}

void MDialog::showEvent(QShowEvent *event)
{
    coverHost();
    QDialog::showEvent(event);
}

void MDialog::resizeEvent(QResizeEvent *event)
{
    placeCard();
    QDialog::resizeEvent(event);
}

void MDialog::moveEvent(QMoveEvent *event)
{
    // What the screen shows of the dialog changes with its place.
    placeCard();
    QDialog::moveEvent(event);
}

QRect MDialog::hostPlace() const
{
    return {m_host->mapToGlobal(QPoint(0, 0)), m_host->size()};
}

void MDialog::coverHost()
{
    setGeometry(hostPlace());
    takeBackdrop();
    placeCard();
}

void MDialog::takeBackdrop()
{
    // The host as it stands now; it does not change under a modal dialog. Grabbing a host that was
    // never shown lays it out first, which moves and resizes it: those events come back here.
    if (m_grabbing)
        return;
    m_grabbing = true;
    m_backdrop = m_host->grab();
    m_grabbing = false;
}

void MDialog::showHostAnew()
{
    takeBackdrop();
    update();
}

void MDialog::setCardWidth(int width)
{
    m_cardWidth = width;
    placeCard();
}

void MDialog::setCardHeightShare(double share)
{
    m_cardHeightShare = share;
    placeCard();
}

void MDialog::placeCard()
{
    // The card keeps its margins from the screen's edges even where the window reaches past them.
    const QRect shown = shownPart(this);
    const int width = std::min(m_cardWidth, std::max(0, shown.width() - 2 * screenMargin));
    const int maxHeight = std::max(0, shown.height() - 2 * screenMargin);
    // The body is asked for its full height at this width; beyond the screen it scrolls.
    const int inner = std::max(0, width - 2 * cardPadding);
    auto heightAt = [inner](QWidget *w) {
        const int h = w->hasHeightForWidth() ? w->heightForWidth(inner) : -1;
        return h >= 0 ? h : w->sizeHint().height();
    };
    // The body's scroll area takes at least its own least height, a body of one short line too (a list
    // emptied): the card holds that, or the layout would take the room from the actions. The scroll
    // area never makes the body lower than the body's own least height, which may exceed its height
    // for the width (rows of wrapped text count their least height at a narrower width): the card
    // holds that too, or its last rows would stand below the card's edge with no bar to reach them.
    const int bodyLeast = std::max(m_body->minimumSizeHint().height(), m_body->minimumHeight());
    int wanted =
        2 * cardPadding + std::max({heightAt(m_body), bodyLeast, m_scroll->minimumSizeHint().height()});
    if (!m_title->isHidden())
        wanted += heightAt(m_title) + titleGap;
    if (m_actions)
        wanted += m_actionsGap + heightAt(m_actions);
    if (m_cardHeightShare > 0)
        wanted = qRound(shown.height() * m_cardHeightShare);
    const int cardHeight = std::min(maxHeight, wanted);
    // A body the card holds whole has no bar to show: one shown for a moment while the card is laid
    // out would narrow the body, wrap its text onto another line and then be needed for it.
    m_scroll->setVerticalScrollBarPolicy(
        m_cardHeightShare <= 0 && wanted <= maxHeight ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    m_card->setGeometry(shown.x() + (shown.width() - width) / 2,
                        shown.y() + (shown.height() - cardHeight) / 2, width, cardHeight);
    update();
}

MButton *answerButton(const QString &label, MButtonKind kind, const QString &objectName, std::any value)
{
    auto *button = new MButton(label, kind);
    button->setObjectName(objectName);
    button->setButtonHeight(36);
    QObject::connect(button, &QAbstractButton::clicked, button, [button, value = std::move(value)] {
        if (auto *dialog = MDialog::of(button))
            dialog->closeWith(value);
    });
    return button;
}

QCoro::Task<int> dialogFinished(QDialog *dialog)
{
    struct State
    {
        bool done = false;
        int result = QDialog::Rejected;
        std::coroutine_handle<> waiter;
        void complete(int code)
        {
            if (std::exchange(done, true))
                return;
            result = code;
            if (auto handle = std::exchange(waiter, {}))
                QTimer::singleShot(0, qApp, [handle] { handle.resume(); });
        }
    };
    struct Awaiter
    {
        State *state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
        int await_resume() const noexcept { return state->result; }
    };

    auto state = std::make_shared<State>();
    QObject::connect(dialog, &QDialog::finished, qApp, [state](int code) { state->complete(code); });
    QObject::connect(dialog, &QObject::destroyed, qApp, [state] { state->complete(QDialog::Rejected); });
    const int result = co_await Awaiter{state.get()};
    co_return result;
}

namespace detail {

QCoro::Task<std::optional<std::any>> runDialog(QWidget *context, QWidget *body, QString title,
                                               QList<QWidget *> actions)
{
    if (auto answer = DialogSeam::take(title)) {
        delete body;
        qDeleteAll(actions);
        co_return *answer;
    }
    QWidget *host = hostWindow(context);
    if (!host) {
        delete body;
        qDeleteAll(actions);
        co_return std::nullopt;
    }
    auto *dialog = new MDialog(host, body, title, actions);
    const auto outcome = dialog->outcome();
    dialog->open();
    std::optional<std::any> value = co_await OutcomeAwaiter{outcome.get()};
    co_return value;
}

} // namespace detail

} // namespace mirovel::shared
