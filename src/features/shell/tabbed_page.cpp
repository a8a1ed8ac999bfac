/*
 * Lays out a page of header, tab strip and scroll column, and swaps the shown tab's widget for a
 * new one whenever rebuild() is called. A write goes through run(), which on success counts a
 * reload and then rebuilds, so the new tab reads the changed data.
 */
#include "features/shell/tabbed_page.h"

#include "l10n/strings_scope.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_tabs.h"
#include "shared/page.h"
#include "shared/run_action.h"
#include "shared/scroll_column.h"

#include <QPointer>
#include <QVBoxLayout>

namespace mirovel::features::shell {

namespace {

/** Below this page width the content keeps 16 of margin instead of 24. */
constexpr int kTabbedNarrowBelow = 700;

} // namespace

// No tab is made here, because build() is pure virtual and the subclass is not constructed yet;
// content() stays null until the first rebuild().
TabbedPage::TabbedPage(const QString &name, const QString &actionName, QWidget *parent) : QWidget(parent)
{
    setObjectName(name + QStringLiteral("Page"));
    m_header = new shared::PageHeader(QString(), this);
    m_header->setObjectName(name + QStringLiteral("Header"));
    m_action = new shared::MButton(QString(), shared::MButtonKind::primary);
    m_action->setObjectName(actionName);
    m_action->setIcon(shared::kitIcon(shared::KitIcon::plus));
    m_header->addAction(m_action);
    m_tabs = new shared::MTabs({}, 0, this);
    m_tabs->setObjectName(name + QStringLiteral("Tabs"));
    m_scroll = new shared::ScrollColumn(this);
    // The holder is named, not the tab's widget: that keeps the name its tab gave it.
    m_scroll->content()->setObjectName(name + QStringLiteral("Content"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_tabs);
    layout->addWidget(m_scroll, 1);
}

void TabbedPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A page 700 wide gets 24, one of 699 gets 16.
    const int margin = width() >= kTabbedNarrowBelow ? 24 : 16;
    m_scroll->column()->setContentsMargins(margin, margin, margin, margin);
}

void TabbedPage::rebuild()
{
    if (m_content) {
        // deleteLater() leaves the old widget alive until control is back in the event loop, so a
        // rebuild started from one of its own signals does not destroy it mid-call. Hiding it
        // keeps it from showing beside the new one meanwhile.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = build(m_scroll->content());
    m_scroll->column()->insertWidget(0, m_content, 1);
    m_content->show();
}

QCoro::Task<bool> TabbedPage::run(std::function<QCoro::Task<>()> write, QString done, shared::MButton *button)
{
    // The page may be destroyed while the write is still pending; the guarded pointer then turns
    // null and the callback returns early.
    const QPointer<TabbedPage> self(this);
    const shared::ActionWork work = [write](shared::ActionScope &) -> QCoro::Task<> { co_await write(); };
    shared::ActionOptions options{.button = button,
                                  .success = done.isEmpty() ? l10n::currentS().saved() : done,
                                  .failureText = shared::genericFailure,
                                  .done = [self] {
                                      if (!self)
                                          return;
                                      // Counted before the rebuild, so build() already sees the
                                      // new number.
                                      ++self->m_reloads;
                                      self->rebuild();
                                  }};
    co_return co_await shared::runAction(this, work, std::move(options));
}

} // namespace mirovel::features::shell
