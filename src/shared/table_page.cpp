/*
 * Builds a list page as one column: an optional search field, optional filter chips, then the
 * loader or the content. The content is a stack that shows either the table or the empty state.
 * Typing in the search, choosing a filter and crossing the narrow width all end in refresh(),
 * which is where the list follows the new state. A tapped row is turned into its id and leaves the
 * page as activated().
 */
#include "shared/table_page.h"

#include "shared/filter_chip.h"
#include "shared/flow_layout.h"
#include "shared/window_width_watch.h"

#include <QAbstractProxyModel>
#include <QLineEdit>
#include <QMetaObject>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

namespace mirovel::shared {

TablePageView::TablePageView(const QString &name, QWidget *parent)
    : QWidget(parent), m_name(name), m_column(new QVBoxLayout(this)), m_content(new QWidget(this)),
      m_stack(new QStackedLayout(m_content)), m_table(new MTable(m_content))
{
    setObjectName(name + QStringLiteral("List"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    m_table->setObjectName(name + QStringLiteral("Table"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_table);
    // The content is a child of the page but not yet in its column, so it would show unplaced;
    // showContentNow adds it and shows it.
    m_content->hide();
    new WindowWidthWatch(this, [this] { updateNarrow(); });

    connect(m_table, &MTable::rowTapped, this, [this](int row) {
        const QString id = idOfRow(row);
        if (id.isEmpty())
            return;
        // Queued: whatever the activation opens may replace this page, and the table's tap is
        // still being handled.
        QMetaObject::invokeMethod(
            this, [this, id] { emit activated(id); }, Qt::QueuedConnection);
    });
    // Reported after the table's own tap handling, so the button may open a dialog or a page.
    connect(m_table, &MTable::buttonTapped, this, [this](int row, int column) { buttonTapped(row, column); });
}

void TablePageView::setLoader(LoaderView *loader)
{
    m_loader = loader;
    loader->setParent(this);
    loader->setObjectName(m_name + QStringLiteral("Loader"));
    m_column->addWidget(loader, 1);
}

void TablePageView::showContentNow()
{
    m_column->addWidget(m_content, 1);
    m_content->show();
}

QWidget *TablePageView::content()
{
    return m_content;
}

void TablePageView::setEmptyState(EmptyState *empty)
{
    // The former empty state goes once control is back in the event loop, so it may be replaced
    // from one of its own handlers.
    if (m_empty)
        m_empty->deleteLater();
    m_empty = empty;
    if (!empty)
        return;
    if (empty->objectName().isEmpty())
        empty->setObjectName(m_name + QStringLiteral("Empty"));
    // Adding a widget does not bring it to the front of the stack; showEmpty chooses.
    m_stack->addWidget(empty);
}

void TablePageView::showEmpty(bool empty)
{
    // Without an empty state the table stays in front even when there is nothing to list.
    m_stack->setCurrentWidget(empty && m_empty ? static_cast<QWidget *>(m_empty) : m_table);
}

void TablePageView::setSearchPlaceholder(const QString &placeholder)
{
    // The field is made at the first call; later calls change only the placeholder and keep the
    // typed text and the single connection.
    if (!m_search) {
        m_search = new QLineEdit(this);
        m_search->setObjectName(m_name + QStringLiteral("Search"));
        m_search->setClearButtonEnabled(true);
        m_column->insertWidget(0, m_search);
        connect(m_search, &QLineEdit::textChanged, this, [this] { refresh(); });
    }
    m_search->setPlaceholderText(placeholder);
}

QString TablePageView::searchText() const
{
    return m_search ? m_search->text() : QString();
}

void TablePageView::setSearchText(const QString &text)
{
    // A text that differs from the current one refreshes the list through textChanged; without a
    // search field the text is dropped.
    if (m_search)
        m_search->setText(text);
}

void TablePageView::setFilterChips(const QList<TableChip> &chips)
{
    for (const QPointer<FilterChip> &chip : std::as_const(m_chipButtons))
        delete chip;
    m_chipButtons.clear();
    if (!m_chips) {
        m_chips = new QWidget(this);
        m_chips->setObjectName(m_name + QStringLiteral("Chips"));
        m_chipFlow = new FlowLayout(6, 6, false, m_chips);
        m_chipFlow->setContentsMargins(0, 0, 0, 0);
        // Chips go under the search field if there is one. A field made later is inserted at 0, so
        // the order is the same either way.
        m_column->insertWidget(m_search ? 1 : 0, m_chips);
    }
    // The chosen filter survives new chips that still hold its id. With "paid" chosen, chips "all"
    // and "paid" keep it, while "all" and "open" fall back to "all"; no chips leave an empty
    // filter. This fallback emits no filterSelected.
    bool known = false;
    for (const TableChip &chip : chips)
        known = known || chip.id == m_filter;
    if (!known)
        m_filter = chips.isEmpty() ? QString() : chips.first().id;
    for (const TableChip &shown : chips) {
        auto *chip = new FilterChip(shown.label, shown.id == m_filter, m_chips);
        chip->setObjectName(shown.objectName.isEmpty() ? m_name + QStringLiteral("Chip_") + shown.id
                                                       : shown.objectName);
        chip->setProperty("chipId", shown.id);
        const QString chosen = shown.id;
        connect(chip, &QAbstractButton::clicked, this, [this, chosen] {
            if (chosen == m_filter)
                return;
            // Selecting first means that slots of filterSelected already find the new filter in
            // place.
            selectFilter(chosen);
            emit filterSelected(chosen);
        });
        m_chipFlow->addWidget(chip);
        m_chipButtons.append(chip);
    }
    m_chips->setVisible(!chips.isEmpty());
    refresh();
}

// Only a click emits filterSelected; a choice made by code comes here and stays silent. Chips are
// restyled rather than rebuilt, so the one whose click led here lives on.
void TablePageView::selectFilter(const QString &id)
{
    if (id == m_filter)
        return;
    m_filter = id;
    for (const QPointer<FilterChip> &chip : std::as_const(m_chipButtons))
        if (chip)
            chip->setSelected(chip->property("chipId").toString() == id);
    refresh();
}

void TablePageView::setNarrowBelow(int width)
{
    m_narrowBelow = width;
    updateNarrow();
}

void TablePageView::setActivatable(bool activatable)
{
    m_table->setTappable(activatable);
}

void TablePageView::reload()
{
    if (m_loader)
        m_loader->reload();
}

void TablePageView::updateNarrow()
{
    // The window's width counts, not the page's own, and a limit of 0 turns narrowing off. With a
    // limit of 700, 699 is narrow and 700 is not; only crossing it refreshes.
    const bool narrow = m_narrowBelow > 0 && window()->width() < m_narrowBelow;
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    refresh();
}

void placeInTableCell(MTable *table, int row, int column, QWidget *widget)
{
    QAbstractItemModel *shown = table->view()->model();
    QModelIndex index = shown->index(row, column);
    // Row and column count in the source model, while the view needs an index of the model it
    // shows. If sorting puts source row 0 fifth, the widget goes to view row 4. A row filtered out
    // maps to an invalid index, for which setIndexWidget does nothing.
    if (auto *proxy = qobject_cast<QAbstractProxyModel *>(shown))
        index = proxy->mapFromSource(proxy->sourceModel()->index(row, column));
    table->view()->setIndexWidget(index, widget);
}

} // namespace mirovel::shared
