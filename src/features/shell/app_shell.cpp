/*
 * Arranges the application window: a navigation rail beside the page on wide windows, a bottom bar
 * under it on narrow ones. The setters for the navigation state store their value and go through
 * one layout routine, which picks the layout from the current width and rebuilds the rail or the
 * bar from the stored state. Replacing the page or the notice does not rebuild the navigation. The
 * bell is handed to the rail when there is one and otherwise floats over the page, where it has to
 * be placed by hand.
 */
#include "features/shell/app_shell.h"

#include "features/shell/shell_drawer.h"
#include "features/shell/shell_parts.h"
#include "features/shell/shell_texts.h"
#include "l10n/strings_scope.h"
#include "shared/m_label.h"
#include "theme/motion.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace mirovel::features::shell {

namespace {

constexpr int kRailMs = 220;
constexpr int kBellInset = 4;

} // namespace

AppShell::AppShell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("appShell"));
    m_rail = new ShellRail(this);
    m_bodyHost = new QWidget(this);
    m_bodyHost->setObjectName(QStringLiteral("shellBody"));
    m_bodyLayout = new QVBoxLayout(m_bodyHost);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    m_notice = new shared::MLabel(theme::MText::bodyS(), theme::ColorRole::ink, m_bodyHost);
    m_notice->setObjectName(QStringLiteral("shellNotice"));
    m_notice->setContentsMargins(16, 6, 16, 6);
    m_notice->setWordWrap(true);
    // Without this the background colour set in the palette below would not be painted.
    m_notice->setAutoFillBackground(true);
    m_notice->hide();
    m_bodyLayout->addWidget(m_notice);
    m_bottomBar = new BottomBar(this);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_rail);
    row->addWidget(m_bodyHost, 1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row, 1);
    column->addWidget(m_bottomBar);

    m_railAnimation = new QVariantAnimation(this);
    m_railAnimation->setDuration(kRailMs);
    m_railAnimation->setEasingCurve(theme::standardCurve());
    // The rail's width is fixed at each step, so the row layout gives the body whatever remains.
    connect(m_railAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_rail->setFixedWidth(value.toInt()); });

    setAutoFillBackground(true);
    // Besides setting the palettes, this rebuilds the navigation for the new colours. It also runs
    // once at the end of the constructor, when the parts that applyLayout uses exist.
    const auto paint = [this] {
        QPalette p = palette();
        p.setColor(QPalette::Window, theme::Theme::colors().bg);
        setPalette(p);
        QPalette notice = m_notice->palette();
        notice.setColor(QPalette::Window, theme::Theme::colors().warnSoft);
        m_notice->setPalette(notice);
        applyLayout(false);
    };
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, paint);
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, &AppShell::setTexts);
    paint();
}

// Each bound belongs to the wider layout: a width of exactly kFullRailFrom already gets the full
// rail.
AppShell::Layout AppShell::layoutFor(int width)
{
    if (width < kBottomBarBelow)
        return Layout::bottomBar;
    return width < kFullRailFrom ? Layout::compactRail : Layout::fullRail;
}

int AppShell::railTargetWidth() const
{
    switch (m_layout) {
    case Layout::compactRail:
        return kCompactRailWidth;
    case Layout::fullRail:
        return kFullRailWidth;
    case Layout::bottomBar:
        break;
    }
    return 0;
}

void AppShell::setItems(const QList<ShellItem> &items)
{
    m_items = items;
    applyLayout(false);
}

void AppShell::setModule(int module)
{
    m_module = module;
    applyLayout(false);
}

// Passing null leaves the body area empty, and passing the present page does nothing. The new page
// is taken over as a child of the body host.
void AppShell::setBody(QWidget *body)
{
    if (m_body == body)
        return;
    // The page that goes may be the one whose click asked for the new page (a row of a table
    // opening a quote): it is hidden at once and deleted once that click's handling has returned.
    if (QWidget *old = m_body) {
        m_bodyLayout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_body = body;
    if (body) {
        body->setParent(m_bodyHost);
        m_bodyLayout->addWidget(body);
        body->show();
    }
    // Raises the floating bell again so that it stays above the new page.
    placeBell();
}

void AppShell::setBell(QWidget *bell)
{
    m_bell = bell;
    applyLayout(false);
}

void AppShell::setLanguage(l10n::Lang lang)
{
    m_lang = lang;
    applyLayout(false);
}

void AppShell::setDark(bool dark)
{
    m_dark = dark;
    applyLayout(false);
}

void AppShell::setUserName(const QString &name)
{
    m_userName = name;
    applyLayout(false);
}

void AppShell::setCompanyName(const QString &name)
{
    m_companyName = name;
    applyLayout(false);
}

void AppShell::setNotice(const QString &text)
{
    m_notice->setText(text);
    // A hidden label takes no room in the layout, so an empty text gives its space back to the
    // page.
    m_notice->setVisible(!text.isEmpty());
}

void AppShell::setTexts()
{
    applyLayout(false);
}

void AppShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const Layout before = m_layout;
    const Layout after = layoutFor(event->size().width());
    // Only a change of layout rebuilds the rail or the bar. Across 1100 px the rail widens or
    // narrows; across 760 px the layout switches at once.
    if (after != before)
        applyLayout(before != Layout::bottomBar && after != Layout::bottomBar);
    // The floating bell is in no layout, so it has to follow the right edge on each resize, even
    // when the layout stays the same.
    placeBell();
}

// Works as a guarded loop around applyLayoutOnce.
void AppShell::applyLayout(bool animate)
{
    // Showing the rebuilt rail lays it out, which can resize the shell and come back here while
    // the old parts are still being shown: a nested call only asks for one more pass afterwards,
    // so no part is deleted under its own show().
    if (m_applyingLayout) {
        m_layoutAgain = true;
        return;
    }
    m_applyingLayout = true;
    // The limit of three passes ends the loop even if each pass causes another resize.
    for (int pass = 0; pass < 3; ++pass) {
        m_layoutAgain = false;
        // Later passes do not animate, but they leave an animation running if it already heads for
        // the right width.
        applyLayoutOnce(animate && pass == 0);
        if (!m_layoutAgain)
            break;
    }
    m_applyingLayout = false;
}

void AppShell::applyLayoutOnce(bool animate)
{
    // The layout is worked out again from the real width on each pass, because a nested resize may
    // have changed it.
    m_layout = layoutFor(width());
    const bool rail = m_layout != Layout::bottomBar;
    m_rail->setVisible(rail);
    m_bottomBar->setVisible(!rail);
    const l10n::S &s = l10n::currentS();
    if (rail) {
        const bool compact = m_layout == Layout::compactRail;
        m_rail->rebuild(compact, m_items, m_module, m_lang, m_dark, m_userName, m_companyName, m_bell.data());
        const int target = railTargetWidth();
        if (animate && isVisible()) {
            m_railAnimation->stop();
            // Starting from the present width lets a change of direction half way continue from
            // there without a jump.
            m_railAnimation->setStartValue(m_rail->width());
            m_railAnimation->setEndValue(target);
            m_railAnimation->start();
        } else if (m_railAnimation->state() != QAbstractAnimation::Running ||
                   m_railAnimation->endValue().toInt() != target) {
            // Reached when nothing is running or the running animation heads for another width.
            // One already on its way to this target is left to finish; otherwise a rebuild during
            // the movement, such as a new user name, would make the rail jump.
            m_railAnimation->stop();
            m_rail->setFixedWidth(target);
        }
    } else {
        m_bottomBar->rebuild(m_items, m_module, texts::more(s));
        if (m_bell) {
            // The bell may still sit inside the hidden rail, so the shell takes it over. Changing
            // the parent hides a widget, hence the show() after it.
            m_bell->setParent(this);
            m_bell->show();
        }
    }
    placeBell();
}

void AppShell::placeBell()
{
    if (!m_bell || m_layout != Layout::bottomBar)
        return;
    // Over the page's top-right corner.
    m_bell->adjustSize();
    // The size must be settled first because the position depends on it: in a shell 400 wide, a
    // bell 36 wide lands at x = 400 - 36 - 4 = 360.
    m_bell->move(width() - m_bell->width() - kBellInset, kBellInset);
    m_bell->raise();
}

ShellDrawer *AppShell::drawer() const
{
    return static_cast<ShellDrawer *>(m_drawer.data());
}

void AppShell::openDrawer()
{
    // A drawer that is still closing does not block a new one; m_drawer then refers to the new
    // drawer.
    if (drawer() && !drawer()->isClosing())
        return;
    m_drawer = new ShellDrawer(this, {m_items, m_module, m_lang, m_dark, m_userName, m_companyName});
}

} // namespace mirovel::features::shell
