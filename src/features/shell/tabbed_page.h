#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>

namespace mirovel::shared {
class MButton;
class MTabs;
class PageHeader;
class ScrollColumn;
} // namespace mirovel::shared

namespace mirovel::features::shell {

/** A module page of tabs: a header with its title and one primary button, the tab strip, and the shown
 *  tab in a scroll column with 24 of margin (16 below 700 px wide). The shown tab is made afresh by
 *  build() for every change of tab and every reload, so nothing is kept between loads; writes run
 *  through run(), without a busy flag.
 *
 *  Object names, from `name`: <name>Page, <name>Header, the button's `actionName`, <name>Tabs and
 *  <name>Content for the column that holds the shown tab's widget (content()), which keeps the
 *  name its tab gave it. */
class TabbedPage : public QWidget
{
    Q_OBJECT
public:
    /** Grows after each successful write; every change shows the tab afresh. */
    int reloads() const { return m_reloads; }
    QWidget *content() const { return m_content; }

    /** Runs one write; on success the tab reloads and `done` (or "Saved") shows, otherwise the shared
     *  failure text. A `button` that started it is busy meanwhile, and a tap on it while busy starts
     *  nothing. Whether it succeeded. */
    QCoro::Task<bool> run(std::function<QCoro::Task<>()> write, QString done = {},
                          shared::MButton *button = nullptr);

protected:
    TabbedPage(const QString &name, const QString &actionName, QWidget *parent);

    /** The shown tab's widget, made for the page's state now (the subclass also sets the header
     *  button for it). */
    virtual QWidget *build(QWidget *parent) = 0;
    /** Replaces the shown tab with a fresh build(). */
    void rebuild();
    /** Counts a change made outside run() (an order the service made, say) as a reload. */
    void countReload() { ++m_reloads; }
    void resizeEvent(QResizeEvent *event) override;

    shared::PageHeader *header() const { return m_header; }
    shared::MButton *action() const { return m_action; }
    shared::MTabs *tabs() const { return m_tabs; }

private:
    int m_reloads = 0;
    shared::PageHeader *m_header;
    shared::MButton *m_action;
    shared::MTabs *m_tabs;
    shared::ScrollColumn *m_scroll;
    QWidget *m_content = nullptr;
};

} // namespace mirovel::features::shell
