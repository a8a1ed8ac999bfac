/*
 * Draws the header band of a page, the notice for an empty list, and the view that runs a load and
 * swaps between spinner, failure and content. In the loader, the first display or a call to reload
 * raises a generation number and passes it to startLoad; the subclass reports back with that
 * number through one of the finish methods, and a report with an outdated number is dropped.
 * Header and notice invalidate their layouts by hand when a text changes their shape. screenQuiet
 * reads the loaders' state, among other signs, to tell whether the windows have settled.
 */
#include "shared/page.h"

#include "client/client.h"
#include "client/network_failure.h"
#include "l10n/strings.h"
#include "l10n/strings_scope.h"
#include "shared/error_text.h"
#include "shared/flow_layout.h"
#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/spinner.h"
#include "theme/theme.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QThreadPool>
#include <QVBoxLayout>

namespace mirovel::shared {

using theme::ColorRole;
using theme::MText;

// ---- PageHeader -----------------------------------------------------------

namespace {

constexpr int kHeaderMinHeight = 64;
constexpr int kHeaderPadY = 12;

} // namespace

// Two flows are nested: m_flow places the title group and the action group, while m_actionFlow
// arranges the actions among themselves. Adding an action therefore changes the inner flow, and
// the outer one has to be invalidated as well.
PageHeader::PageHeader(const QString &title, QWidget *parent)
    : QWidget(parent), m_titleGroup(new QWidget(this)), m_titleRow(new QHBoxLayout(m_titleGroup)),
      m_title(new MLabel(title, MText::headingM(), ColorRole::ink, m_titleGroup)),
      m_subtitle(new MLabel(MText::numS(), ColorRole::ink3, m_titleGroup)), m_actions(new QWidget(this)),
      m_actionFlow(new FlowLayout(8, 8, false, m_actions)), m_flow(new FlowLayout(12, 8, true, this))
{
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    m_actions->setObjectName(QStringLiteral("pageActions"));
    m_subtitle->hide();
    // Titles name what the user typed (a company, a customer, a quote's number and name).
    m_title->setElided(true);
    m_subtitle->setElided(true);

    auto *texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    m_titleRow->setContentsMargins(0, 0, 0, 0);
    m_titleRow->setSpacing(12);
    m_titleRow->addLayout(texts);

    m_flow->addWidget(m_titleGroup);
    m_flow->addWidget(m_actions);
    m_actions->hide(); // shown with the first action

    setMinimumHeight(kHeaderMinHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Colours are read at paint time, so a repaint is enough to follow a theme change.
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
    updatePadding();
}

void PageHeader::setTitle(const QString &title)
{
    m_title->setText(title);
    m_flow->invalidate();
}

QString PageHeader::title() const
{
    return m_title->text();
}

void PageHeader::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    m_flow->invalidate();
}

// Null just removes the current leading widget, since deleting a widget also takes it out of its
// layout.
void PageHeader::setLeading(QWidget *leading)
{
    delete m_leading;
    m_leading = leading;
    if (leading) {
        leading->setParent(m_titleGroup);
        m_titleRow->insertWidget(0, leading, 0, Qt::AlignVCenter);
    }
}

void PageHeader::addAction(QWidget *action)
{
    action->setParent(m_actions);
    m_actionFlow->addWidget(action);
    m_actions->show();
    m_flow->invalidate();
}

// A window of 800 gives 24 on both sides, one of 720 gives 24 on the left and 56 on the right, and
// one of 600 gives 16 and 56.
QMargins PageHeader::paddingFor(int windowWidth)
{
    const int side = windowWidth >= 700 ? 24 : 16;
    // Below 760 the shell floats its notification bell over the top-right corner.
    const int right = windowWidth < 760 ? 56 : side;
    return QMargins(side, kHeaderPadY, right, kHeaderPadY);
}

int PageHeader::lineCount() const
{
    return m_flow->lineCount();
}

void PageHeader::updatePadding()
{
    // The thresholds are about the window, not the header, which may be narrower than its window.
    const int windowWidth = window() ? window()->width() : width();
    const QMargins padding = paddingFor(windowWidth);
    // Margins are touched only when they differ, so resizing between two thresholds asks for no
    // new layout from here.
    if (m_flow->contentsMargins() != padding)
        m_flow->setContentsMargins(padding);
}

void PageHeader::resizeEvent(QResizeEvent *event)
{
    updatePadding();
    QWidget::resizeEvent(event);
}

bool PageHeader::event(QEvent *event)
{
    // Both events can put the header into another window without changing its own size, in which
    // case no resize event would correct the padding.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        updatePadding();
    return QWidget::event(event);
}

void PageHeader::paintEvent(QPaintEvent *)
{
    const theme::MColors &c = theme::Theme::colors();
    QPainter p(this);
    p.fillRect(rect(), c.panel);
    p.fillRect(QRect(0, height() - 1, width(), 1), c.line);
}

// ---- EmptyState -----------------------------------------------------------

/** The 56 × 56 framed icon with the accent bar along its bottom edge. */
class EmptyState::IconBox : public QWidget
{
public:
    explicit IconBox(QWidget *parent) : QWidget(parent) { setFixedSize(56, 56); }

    // Read at paint time; setting it on a box already on screen needs an update() afterwards, as
    // setIcon does.
    QIcon icon;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const theme::MColors &c = theme::Theme::colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.lineStrong, 1.5));
        p.setBrush(Qt::NoBrush);
        // Half the pen's width of 1.5 is taken off each side, so the stroke lies wholly inside the
        // widget instead of being clipped at its edge.
        p.drawRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
        p.fillRect(QRect(0, height() - 4, width(), 4), c.accent);
        if (!icon.isNull())
            p.drawPixmap(QPoint((width() - 22) / 2, (height() - 22) / 2),
                         tintedIcon(icon, 22, c.ink3, devicePixelRatioF()));
    }
};

EmptyState::EmptyState(const QIcon &icon, const QString &title, QWidget *parent)
    : QWidget(parent), m_iconBox(new IconBox(this)),
      m_title(new MLabel(title, MText::headingS(), ColorRole::ink, this)),
      m_body(new MLabel(MText::bodyS(), ColorRole::ink2, this)), m_column(new QVBoxLayout(this))
{
    m_title->setObjectName(QStringLiteral("emptyTitle"));
    m_body->setObjectName(QStringLiteral("emptyBody"));
    m_iconBox->icon = icon;
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    m_body->setAlignment(Qt::AlignHCenter);
    m_body->setWordWrap(true);
    m_body->hide();

    m_column->setContentsMargins(48, 48, 48, 48);
    m_column->setSpacing(0);
    // The order of items matters: 0 stretch, 1 icon box, 2 gap, 3 title, 4 gap above the body, 5
    // body, 6 closing stretch. Here and in setBody the gap is reached as item 4, so nothing may be
    // inserted before it; setAction inserts after the body.
    m_column->addStretch(1);
    m_column->addWidget(m_iconBox, 0, Qt::AlignHCenter);
    m_column->addSpacing(16);
    m_column->addWidget(m_title, 0, Qt::AlignHCenter);
    m_column->addSpacing(6);
    m_column->addWidget(m_body, 0, Qt::AlignHCenter);
    m_column->addStretch(1);
    // The gap above the body belongs to the body: without it, nothing but the title.
    m_column->itemAt(4)->spacerItem()->changeSize(0, 0);
    connect(&theme::Theme::instance(), &theme::Theme::changed, m_iconBox, qOverload<>(&QWidget::update));
}

QSize EmptyState::minimumSizeHint() const
{
    return QSize(160, QWidget::minimumSizeHint().height());
}

void EmptyState::resizeEvent(QResizeEvent *event)
{
    // Wrapped texts need a definite width to report their height; the body
    // keeps to 360 at most.
    const int inner = std::max(0, width() - 96);
    // The 96 is the left and right margin of 48 each. At a width of 600 the title gets 504 and the
    // body 360; at 400 both get 304.
    m_title->setFixedWidth(inner);
    m_body->setFixedWidth(std::min(360, inner));
    // Held at the height of their lines at that width, also where the enclosing layout asks for
    // no height for a width.
    // A label that was never given a text (the body before setBody) has no height for a width
    // (-1), which is no minimum.
    m_title->setMinimumHeight(std::max(0, m_title->heightForWidth(m_title->width())));
    m_body->setMinimumHeight(std::max(0, m_body->heightForWidth(m_body->width())));
    QWidget::resizeEvent(event);
}

void EmptyState::setTitle(const QString &title)
{
    m_title->setText(title);
}

void EmptyState::setBody(const QString &body)
{
    m_body->setText(body);
    m_body->setVisible(!body.isEmpty());
    m_column->itemAt(4)->spacerItem()->changeSize(0, body.isEmpty() ? 0 : 6);
    // A spacer does not tell its layout about a changed size, so the layout has to be invalidated
    // here.
    m_column->invalidate();
}

void EmptyState::setAction(MButton *action)
{
    if (m_action) {
        // The action's gap sits directly before it, so the index must be looked up while the
        // button is still in the layout. takeAt hands the spacer over to the caller, hence the
        // delete.
        const int at = m_column->indexOf(m_action);
        delete m_column->takeAt(at - 1); // its gap
        delete m_action;
    }
    m_action = action;
    if (action) {
        // With seven items and no action, the closing stretch is at 6: the gap goes to 6, the
        // button to 7, and the stretch moves to 8.
        const int at = m_column->count() - 1; // before the closing stretch
        m_column->insertSpacing(at, 20);
        m_column->insertWidget(at + 1, action, 0, Qt::AlignHCenter);
    }
}

MButton *EmptyState::setAddAction(const QString &label, const QString &name, std::function<void()> onTap)
{
    auto *button = new MButton(label, MButtonKind::primary);
    button->setObjectName(name);
    button->setIcon(kitIcon(KitIcon::plus));
    // onTap must hold a callable, as it is invoked without a check.
    connect(button, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    setAction(button);
    return button;
}

void EmptyState::setIcon(const QIcon &icon)
{
    m_iconBox->icon = icon;
    m_iconBox->update();
}

// ---- Loader ---------------------------------------------------------------

namespace {

/** The failure's mark in the muted colour: a broken wireless mark for the network's failure, an
 *  alert for a refusal or any other. */
class FailureIcon : public QWidget
{
public:
    explicit FailureIcon(QWidget *parent) : QWidget(parent) { setFixedSize(24, 24); }

    void setOffline(bool offline)
    {
        m_offline = offline;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawPixmap(0, 0,
                     tintedIcon(kitIcon(m_offline ? KitIcon::wifiOff : KitIcon::alert), 24,
                                theme::Theme::colors().ink3, devicePixelRatioF()));
    }

private:
    // The starting value is not seen: finishWithFailure sets the mark through setFailureTexts
    // before it shows the failure view.
    bool m_offline = true;
};

} // namespace

LoaderView::LoaderView(QWidget *parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)),
      m_spinner(new Spinner(18, 1.5, ColorRole::ink3, this)), m_failure(new QWidget(this)),
      m_failureText(new MLabel(MText::bodyS(), ColorRole::ink3, m_failure))
{
    m_spinner->setObjectName(QStringLiteral("loaderSpinner"));
    m_failure->setObjectName(QStringLiteral("loaderFailure"));
    m_failureText->setObjectName(QStringLiteral("loaderFailureText"));
    m_failureText->setAlignment(Qt::AlignHCenter);
    m_failureText->setWordWrap(true);

    auto *icon = new FailureIcon(m_failure);
    icon->setObjectName(QStringLiteral("loaderFailureIcon"));
    m_failureIcon = icon;
    auto *retry = new MButton(QStringLiteral("↻"), MButtonKind::ghost, m_failure);
    retry->setObjectName(QStringLiteral("loaderRetry"));
    retry->setButtonHeight(32);
    connect(retry, &QAbstractButton::clicked, this, &LoaderView::reload);

    auto *column = new QVBoxLayout(m_failure);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(m_failureText, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    column->addWidget(retry, 0, Qt::AlignHCenter);

    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_layout->addWidget(m_failure, 0, Qt::AlignCenter);
    // Neither part shows until reload or a finish method picks one through showOnly.
    m_failure->hide();
    m_spinner->hide();
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this,
            &LoaderView::setFailureTexts);
}

QString LoaderView::failureText() const
{
    return m_failureText->text();
}

void LoaderView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // reload sets this flag too, so a load requested before the first display is not started a
    // second time by it.
    if (!m_started) {
        m_started = true; // loads at its first display only
        reload();
    }
}

void LoaderView::reload()
{
    m_started = true;
    // Raising the number makes a pending load outdated. That load is not cancelled: if 3 is
    // running and reload starts 4, the outcome of 3 is dropped whenever it arrives.
    const quint64 generation = ++m_generation;
    // The spinner is for a view with no outcome yet. After a success or a failure both the display
    // and the state stay as they are, so state() still says loaded or failed while the new load
    // runs.
    if (m_state == State::idle || (m_state == State::loading && !m_content))
        showOnly(m_spinner);
    if (m_state == State::idle)
        m_state = State::loading;
    // Comes last because a load may finish within this call; setting the spinner or the state
    // afterwards would overwrite its outcome.
    startLoad(generation);
}

void LoaderView::finishWithContent(quint64 generation, QWidget *content)
{
    // Loader::run checks the number before building, but the builder runs in between and may
    // itself call reload, so it is checked again.
    if (!isCurrent(generation)) {
        delete content;
        return;
    }
    // A builder may hand back the widget it gave last time, refreshed: it stays where it is.
    const bool same = m_content == content;
    // Deleted later, not at once: the reload may have been started by a control inside the old
    // content whose handler is still running.
    if (m_content && !same)
        m_content->deleteLater();
    m_content = content;
    if (content && !same) {
        content->setParent(this);
        m_layout->addWidget(content, 1);
    }
    m_state = State::loaded;
    // A null content matches no part, so the view goes blank while the state says loaded.
    showOnly(content);
}

void LoaderView::finishWithFailure(quint64 generation, std::exception_ptr failure)
{
    if (!isCurrent(generation))
        return;
    // Kept beyond this call so that setFailureTexts can word it again after a language change.
    m_lastFailure = std::move(failure);
    setFailureTexts();
    m_state = State::failed;
    showOnly(m_failure);
}

void LoaderView::setFailureTexts()
{
    const l10n::S &s = l10n::currentS();
    QString text = s.somethingWrong();
    // This and the general text stand for a null failure and for an exception not derived from
    // std::exception.
    m_offline = false;
    if (m_lastFailure) {
        try {
            // Rethrowing is the way to get from an exception_ptr back to the exception object,
            // which errorText and isNetworkError need.
            std::rethrow_exception(m_lastFailure);
        } catch (const std::exception &error) {
            text = errorText(s, error);
            m_offline = client::isNetworkError(error);
        } catch (...) {
        }
    }
    m_failureText->setText(text);
    // The cast holds because the constructor assigns a FailureIcon. The field is a plain QWidget
    // since that type is local to this source file.
    static_cast<FailureIcon *>(m_failureIcon)->setOffline(m_offline);
}

void LoaderView::finishEmpty(quint64 generation)
{
    // No showOnly follows: a first load keeps its spinner and stays in the loading state, so
    // screenQuiet goes on counting it as under way while it is visible.
    if (!isCurrent(generation))
        return;
    if (m_state == State::idle)
        m_state = State::loading;
}

void LoaderView::showOnly(QWidget *widget)
{
    m_spinner->setVisible(widget == m_spinner);
    m_failure->setVisible(widget == m_failure);
    if (m_content)
        m_content->setVisible(widget == m_content);
}

bool screenQuiet(const client::Client *client)
{
    // Only the global thread pool is asked; work on other threads or pools does not count here.
    if ((client && !client->idle()) || QThreadPool::globalInstance()->activeThreadCount() > 0)
        return false;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        // A loop count of -1 means endless; counting such animations would keep a screen with a
        // spinner from ever being quiet.
        for (const QAbstractAnimation *animation : top->findChildren<QAbstractAnimation *>())
            if (animation->state() == QAbstractAnimation::Running && animation->loopCount() != -1)
                return false;
        // Catches loads without an earlier outcome. A reload over shown content or a failure keeps
        // its old state and is noticed only through the client or the thread pool.
        for (const LoaderView *loader : top->findChildren<LoaderView *>())
            if (loader->isVisible() && loader->state() == LoaderView::State::loading)
                return false;
    }
    return true;
}

} // namespace mirovel::shared
