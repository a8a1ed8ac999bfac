#pragma once

#include "features/back_office/back_office_page.h"

#include <QHash>
#include <QWidget>

class QHBoxLayout;
class QIcon;
class QToolButton;
class QVBoxLayout;

namespace mirovel::shared {
class MButton;
class MLabel;
class ScrollColumn;
} // namespace mirovel::shared

namespace mirovel::features::back_office {

class AdminFilters;

/** A 20-point icon button of the back office's bars and dialogs. */
QToolButton *adminIconButton(const char *name, const QIcon &icon, const QString &tip, QWidget *parent);

/** A filter bar whose search field edits the page's one search text and refreshes the section. */
AdminFilters *adminSearchBar(AdminPage &page, const QString &hint, QWidget *parent);

/** The head of a list that can be written to: the search bar, and under it the list's caption and a
 *  mail button (36 high, the mail icon) to everyone it holds; a section adds its own buttons to
 *  `line`. Object names: <name>Filters, <name>Caption, <name>Email. */
struct AdminListHead
{
    AdminFilters *filters;
    QHBoxLayout *line;
    shared::MLabel *caption;
    shared::MButton *email;
};
AdminListHead adminListHead(AdminPage &page, const QString &name, const QString &hint, QVBoxLayout *column,
                            QWidget *parent);

/** A section's content: built from the loaded data; refresh() shows a change of the page's state
 *  (a tick, a search, a filter) without building the section anew. */
class AdminSectionView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void refresh() {}
    /** The page was scrolled to within a screen of the section's end: a list read a page at a time
     *  reads its next one. */
    virtual void nearEnd() {}
};

/** The back office's rail: the product's mark, the sections in two groups with their counts, and
 *  the operator's address with the sign-out. It keeps one dark look in both themes. */
class AdminRail : public QWidget
{
    Q_OBJECT
public:
    AdminRail(AdminSection selected, const QHash<AdminSection, int> &counts, const QString &email,
              std::function<void(AdminSection)> select, std::function<void()> signOut,
              QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

/** What the page shows once its data is loaded: the rail (or, narrow, the drawer that holds it), the
 *  top bar and the chosen section in a scroll area. */
class AdminView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 900;
    static constexpr int kRailWidth = 248;
    static constexpr int kDrawerWidth = 264;

    AdminView(AdminPage &page, Json data, QWidget *parent = nullptr);

    const Json &data() const { return m_data; }
    /** The counts of the rail's badges: companies, users, stuck sign-ups and contacts. */
    static QHash<AdminSection, int> counts(const Json &data);
    bool isNarrow() const { return m_narrow; }
    void showSection();
    void refreshSection();
    void openDrawer();
    void closeDrawer();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    /** The rail beside the content, built anew for the chosen section; none in the narrow layout. */
    void placeRail();
    /** What a rail's entry does: select its section. */
    std::function<void(AdminSection)> choose();
    QWidget *topBar();
    AdminSectionView *section();

    AdminPage &m_page;
    Json m_data;
    QHash<AdminSection, int> m_counts;
    bool m_narrow = false;
    bool m_built = false;
    QHBoxLayout *m_layout;
    QWidget *m_rail = nullptr;
    QWidget *m_main = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    QWidget *m_bar = nullptr;
    shared::ScrollColumn *m_scroll = nullptr;
    AdminSectionView *m_section = nullptr;
    QWidget *m_drawer = nullptr;
};

} // namespace mirovel::features::back_office
