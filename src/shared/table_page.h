#pragma once

#include "shared/m_table.h"
#include "shared/page.h"

#include <QCoro/QCoroTask>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLineEdit;
class QStackedLayout;
class QVBoxLayout;

namespace mirovel::shared {

class FilterChip;
class FlowLayout;
class MButton;

/** One column of a TablePage: its look, and what a row shows in it as a function of the row. */
template <typename Row> struct TableColumn
{
    /** Label, width and alignment in the wide layout. */
    MCol col{};
    /** The cell of a row: its text, the raw value it sorts by, chip or figures, colours. */
    std::function<MCell(const Row &row)> cell{};
    /** A widget placed over the cell (a star, a colour swatch); made anew for each shown row. */
    std::function<QWidget *(const Row &row)> widget{};
    /** Left out of the narrow layout. */
    bool hideWhenNarrow = false;
    /** The look in the narrow layout, when it differs from `col`. */
    std::optional<MCol> narrowCol{};
    /** For a column of button cells: what a tap on a row's button does (the row is not activated). */
    std::function<void(const Row &row)> onButton{};
};

/** The column of a row's number (a quote's, an order's): mono figures `width` wide, and twice the
 *  share of the customer's in the narrow layout. `Row` has a text `number`. */
template <typename Row> TableColumn<Row> numberColumn(const QString &label, int width)
{
    return {.col = {label, 1, width, false},
            .cell = [](const Row &row) { return MCell::figure(row.number); },
            .narrowCol = MCol{label, 2, std::nullopt, false}};
}

/** One filter chip over a TablePage's table: a row is shown while the selected chip accepts it.
 *  A chip without a test accepts every row ("All"). */
template <typename Row> struct TableFilter
{
    QString id{};
    QString label{};
    std::function<bool(const Row &row)> accepts{};
    /** The chip's object name when it is not <name>Chip_<id>. */
    QString objectName{};
};

/** A filter chip as the part of TablePage without the row type sees it. */
struct TableChip
{
    QString id;
    QString label;
    QString objectName;
};

/** The part of TablePage that does not depend on the row type: the search field, the chips, the
 *  loader with the table or the empty state, the narrow layout and the activation signal.
 *
 *  Object names, from the page's `name`: <name>List (the page), <name>Search, <name>Chips with
 *  <name>Chip_<chip id>, <name>Loader, <name>Table, <name>Empty (unless the empty state is named
 *  already). */
class TablePageView : public QWidget
{
    Q_OBJECT
public:
    /** The loader; null for a page of rows at hand. */
    LoaderView *loader() const { return m_loader; }
    /** The table; it stays the same widget across loads. */
    MTable *table() const { return m_table; }
    /** The block shown instead of the table when the load gave no rows; null until set. */
    EmptyState *emptyState() const { return m_empty; }

    /** What a loaded list with no rows shows (owned from now on); it keeps an object name it has. */
    void setEmptyState(EmptyState *empty);
    /** Offers a search field with `placeholder`; see TablePage::setSearchableText for what it reads. */
    void setSearchPlaceholder(const QString &placeholder);
    QString searchText() const;
    void setSearchText(const QString &text);

    /** The selected chip's id; empty when the page has no chips. */
    QString selectedFilter() const { return m_filter; }
    void selectFilter(const QString &id);

    /** Below this width of the window the narrow layout is used (fewer, other columns); 0 never. */
    void setNarrowBelow(int width);
    bool isNarrow() const { return m_narrow; }

    /** Rows react to the pointer and are activated by a tap. */
    void setActivatable(bool activatable);

    /** Reads the rows again; the table stays as it is until they arrive. */
    void reload();

signals:
    /** A row was tapped: the id of its row. Sent on the next turn of the event loop, so a page
     *  that the activation replaces is never deleted under the tap that asked for it. */
    void activated(const QString &id);
    /** A load ended with rows (possibly none). */
    void loaded();
    /** The user chose another chip: its id. */
    void filterSelected(const QString &id);

protected:
    TablePageView(const QString &name, QWidget *parent);

    void setLoader(LoaderView *loader);
    /** Shows the content at once, without a loader: for rows the page already holds. */
    void showContentNow();
    /** The content the loader shows: the table or the empty state, as the page's rows say. */
    QWidget *content();
    /** Makes the chip row for the page's filters. */
    void setFilterChips(const QList<TableChip> &chips);
    /** Shows the rows again after the search, the chip or the layout changed. */
    virtual void refresh() = 0;
    /** The id of the model's row `row`, as activated() reports it. */
    virtual QString idOfRow(int row) const = 0;
    /** The button of a button cell was tapped (model row, shown column). */
    virtual void buttonTapped(int row, int column) = 0;
    void showEmpty(bool empty);

private:
    void updateNarrow();

    QString m_name;
    QVBoxLayout *m_column;
    QLineEdit *m_search = nullptr;
    QWidget *m_chips = nullptr;
    FlowLayout *m_chipFlow = nullptr;
    QList<QPointer<FilterChip>> m_chipButtons;
    QString m_filter;
    LoaderView *m_loader = nullptr;
    QWidget *m_content;
    QStackedLayout *m_stack;
    MTable *m_table;
    EmptyState *m_empty = nullptr;
    int m_narrowBelow = 0;
    bool m_narrow = false;
};

/** A list page's table of typed rows: read through a Loader (spinner, failure with retry),
 *  narrowed by a search and filter chips, sortable by raw values, with an empty state for a list
 *  that has nothing, a narrow layout below a width, and activated(id) for a tapped row. The
 *  columns are functions of a row, so a page describes its table once and the kit builds it. */
template <typename Row> class TablePage : public TablePageView
{
public:
    using Load = std::function<QCoro::Task<std::vector<Row>>()>;

    /** A table of rows read by `load` when the page is first shown. */
    TablePage(const QString &name, Load load, QWidget *parent = nullptr) : TablePageView(name, parent)
    {
        const QPointer<TablePage> self(this);
        auto *loader =
            new Loader<std::vector<Row>>(std::move(load), [self](const std::vector<Row> &rows, auto) {
                self->m_rows = rows;
                self->refresh();
                emit self->loaded();
                return self->content();
            });
        setLoader(loader);
    }

    /** A table of rows the page already holds, shown at once: no loader, spinner or retry. */
    TablePage(const QString &name, std::vector<Row> rows, QWidget *parent = nullptr)
        : TablePageView(name, parent), m_rows(std::move(rows))
    {
        showContentNow();
    }

    /** Replaces the rows of a page of rows at hand. */
    void setRows(std::vector<Row> rows)
    {
        m_rows = std::move(rows);
        refresh();
    }

    /** The columns; they replace the shown ones at once. */
    void setColumns(QList<TableColumn<Row>> columns)
    {
        m_columns = std::move(columns);
        refresh();
    }
    /** How a row is known to activated(). */
    void setRowId(std::function<QString(const Row &row)> id) { m_id = std::move(id); }
    /** The text of a row that the search field looks in (case and accents as typed); offering a
     *  search field needs setSearchPlaceholder too. */
    void setSearchableText(std::function<QString(const Row &row)> text)
    {
        m_searchText = std::move(text);
        refresh();
    }
    /** The filter chips, the first one selected. */
    void setFilters(QList<TableFilter<Row>> filters)
    {
        m_filters = std::move(filters);
        QList<TableChip> chips;
        for (const TableFilter<Row> &filter : m_filters)
            chips.append({filter.id, filter.label, filter.objectName});
        setFilterChips(chips);
    }

    /** Every row of the last load, in the order it came. */
    const std::vector<Row> &rows() const { return m_rows; }
    /** The rows the table shows, in the model's order (before a sort by a header). */
    const std::vector<Row> &shownRows() const { return m_shown; }
    /** The shown row of that id; null when none. */
    const Row *row(const QString &id) const
    {
        for (const Row &row : m_shown)
            if (m_id && m_id(row) == id)
                return &row;
        return nullptr;
    }

protected:
    void refresh() override
    {
        const QString search = searchText().trimmed();
        const TableFilter<Row> *filter = nullptr;
        for (const TableFilter<Row> &candidate : m_filters)
            if (candidate.id == selectedFilter())
                filter = &candidate;
        m_shown.clear();
        for (const Row &row : m_rows) {
            if (filter && filter->accepts && !filter->accepts(row))
                continue;
            if (!search.isEmpty() && m_searchText && !m_searchText(row).contains(search, Qt::CaseInsensitive))
                continue;
            m_shown.push_back(row);
        }

        QList<const TableColumn<Row> *> shownColumns;
        QList<MCol> cols;
        m_shownColumns.clear();
        for (int i = 0; i < m_columns.size(); ++i) {
            const TableColumn<Row> &column = m_columns[i];
            if (isNarrow() && column.hideWhenNarrow)
                continue;
            shownColumns.append(&column);
            m_shownColumns.append(i);
            cols.append(isNarrow() && column.narrowCol ? *column.narrowCol : column.col);
        }
        QList<QList<MCell>> cells;
        cells.reserve(qsizetype(m_shown.size()));
        for (const Row &row : m_shown) {
            QList<MCell> line;
            for (const TableColumn<Row> *column : shownColumns)
                line.append(column->cell ? column->cell(row) : MCell::plain(QString()));
            cells.append(line);
        }
        auto *model = qobject_cast<MTableModel *>(table()->model());
        if (!model) {
            model = new MTableModel(table());
            table()->setModel(model);
        }
        table()->setColumns(cols);
        model->setColumns(cols);
        model->setRows(cells);
        for (int c = 0; c < shownColumns.size(); ++c) {
            if (!shownColumns[c]->widget)
                continue;
            for (int r = 0; r < int(m_shown.size()); ++r)
                placeWidget(r, c, shownColumns[c]->widget(m_shown[std::size_t(r)]));
        }
        showEmpty(m_rows.empty());
    }

    QString idOfRow(int row) const override
    {
        return m_id && row >= 0 && row < int(m_shown.size()) ? m_id(m_shown[std::size_t(row)]) : QString();
    }

    void buttonTapped(int row, int column) override
    {
        if (row < 0 || row >= int(m_shown.size()) || column < 0 || column >= m_shownColumns.size())
            return;
        const TableColumn<Row> &shown = m_columns[m_shownColumns[column]];
        if (shown.onButton)
            shown.onButton(m_shown[std::size_t(row)]);
    }

private:
    void placeWidget(int row, int column, QWidget *widget);

    QList<TableColumn<Row>> m_columns;
    /** Indexes into m_columns of the columns the table shows, in order. */
    QList<int> m_shownColumns;
    QList<TableFilter<Row>> m_filters;
    std::function<QString(const Row &)> m_id;
    std::function<QString(const Row &)> m_searchText;
    std::vector<Row> m_rows;
    std::vector<Row> m_shown;
};

/** Puts a widget over the cell of the model's row and column, wherever a sort has moved it. */
void placeInTableCell(MTable *table, int row, int column, QWidget *widget);

template <typename Row> void TablePage<Row>::placeWidget(int row, int column, QWidget *widget)
{
    placeInTableCell(table(), row, column, widget);
}

} // namespace mirovel::shared
