#pragma once

#include "theme/colors.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollBar;
class QSortFilterProxyModel;
class QTableView;
class QVariantAnimation;

namespace mirovel::shared {

class MTableHeader;
class MTableDelegate;

/** One column of an MTable: a fixed width or a share of the free width. */
struct MCol
{
    QString label;            // shown upper-cased; may be empty
    int flex = 1;             // share of the free width when no width is set
    std::optional<int> width; // fixed width in logical pixels
    bool numeric = false;     // right-aligned cells (amounts, counts, dates)
};

/** How a cell is drawn. */
enum class MCellKind {
    text,   // body style
    number, // mono figures
    chip,   // a status chip: mark and text in `color` on `background`
    button, // a small ghost button: `icon` and the text (or the icon alone); its tap is its own, not the
            // row's
};

/** One cell of MTableModel: what is shown and the raw value it sorts by. */
struct MCell
{
    QString text;
    QVariant sortValue; // numbers sort as numbers; absent: the text
    MCellKind kind = MCellKind::text;
    theme::ColorRole color = theme::ColorRole::ink;
    theme::ColorRole background = theme::ColorRole::sunken; // chips only
    /** Text cells: the text at weight 500 over a muted second line (`detail`, left out when empty)
     *  and a chip under both (`underChip`, left out when empty), in `underChipColor` on
     *  `underChipBackground`. */
    bool stacked = false;
    QString detail;
    QString underChip;
    theme::ColorRole underChipColor = theme::ColorRole::ink2;
    theme::ColorRole underChipBackground = theme::ColorRole::sunken;
    /** Text cells: a short text (a letter) in a 28 × 28 rounded square before the text; left out
     *  when empty. With `badgeColor` set the square is a person's avatar: tinted in that colour
     *  with the letters in it. */
    QString badge = {};
    QColor badgeColor = {};
    /** Stacked text cells: the colour of the detail line. */
    theme::ColorRole detailColor = theme::ColorRole::ink3;
    /** Button cells: the icon before the text. */
    QIcon icon = {};

    static MCell plain(const QString &text, theme::ColorRole color = theme::ColorRole::ink);
    /** A row's name at weight 500 (stacked, without a second line); a faint "–" when it is empty. */
    static MCell name(const QString &text);
    static MCell number(double value, const QString &shown);
    /** An amount in euros in the figures' style, sorted by its value. */
    static MCell money(double value, theme::ColorRole color = theme::ColorRole::ink);
    /** A text in the figures' style (a document's number, a date), sorted by its text. */
    static MCell figure(const QString &text, theme::ColorRole color = theme::ColorRole::ink);
    static MCell chip(const QString &text, theme::ColorRole color, theme::ColorRole background,
                      const QVariant &sortValue = {});
    static MCell button(const QString &text, const QIcon &icon);
};

/** Item roles of a table model beyond Qt's display role; any model a page
 *  gives MTable may answer them. */
namespace MTableRole {
inline constexpr int sort = Qt::UserRole + 1;       // raw value for sorting
inline constexpr int kind = Qt::UserRole + 2;       // int(MCellKind)
inline constexpr int color = Qt::UserRole + 3;      // int(theme::ColorRole)
inline constexpr int background = Qt::UserRole + 4; // int(theme::ColorRole), chips
inline constexpr int stacked = Qt::UserRole + 5;    // bool: a text over a detail line and a chip
inline constexpr int detail = Qt::UserRole + 6;     // the second line of a stacked cell
inline constexpr int chip = Qt::UserRole + 7;       // the chip text under a stacked cell
inline constexpr int chipColor = Qt::UserRole + 8;  // int(theme::ColorRole)
inline constexpr int chipBackground = Qt::UserRole + 9;
inline constexpr int badge = Qt::UserRole + 10;       // the letter of a text cell's square
inline constexpr int icon = Qt::UserRole + 11;        // QIcon of a button cell
inline constexpr int badgeColor = Qt::UserRole + 12;  // QColor of an avatar square
inline constexpr int detailColor = Qt::UserRole + 13; // int(theme::ColorRole) of a detail line
} // namespace MTableRole

/** Rows of MCell values under a list of MCol: the ordinary model of a list page. */
class MTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit MTableModel(QObject *parent = nullptr);

    QList<MCol> columns() const { return m_columns; }
    void setColumns(const QList<MCol> &columns);
    /** Replaces every row; a row with fewer cells than columns shows empty cells,
     *  cells beyond the columns are ignored. */
    void setRows(QList<QList<MCell>> rows);
    const MCell *cell(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<MCol> m_columns;
    QList<QList<MCell>> m_rows;
};

/** The system's table: an overline header over rows of at least 48, in a
 *  rounded surface frame. It is as tall as its rows (pages put it in a vertical
 *  scroll area), scrolls sideways when its natural width does not fit, and
 *  sorts by raw values when a header is clicked. */
class MTable : public QWidget
{
    Q_OBJECT
public:
    explicit MTable(QWidget *parent = nullptr);

    QList<MCol> columns() const { return m_columns; }
    void setColumns(const QList<MCol> &columns);
    /** The page's model (not owned); its columns follow setColumns. */
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const;
    QTableView *view() const { return m_view; }

    /** Rows react to the pointer and report taps only when tappable. */
    bool isTappable() const { return m_tappable; }
    void setTappable(bool tappable);

    /** Sorts by the raw values of a column; -1 restores the model's order. With a sort handler the
     *  rows keep the model's order and only the header shows the column and its direction. */
    void sortByColumn(int column, Qt::SortOrder order);
    /** Leaves the order to the page (a list read a page at a time, ordered by the service): a
     *  header's click shows its column and direction and reports them to `handler`. */
    void setSortHandler(std::function<void(int column, Qt::SortOrder order)> handler);

    /** Height of every row, at least 48 (cells of two or three lines take more). */
    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height);

    /** Sum of fixed widths and 60 per flex unit, each at least as wide as its header, plus the 16 of
     *  inner space on each side. */
    int naturalWidth() const;
    /** Whether the rows are laid out wider than the table and scroll sideways. */
    bool scrollsSideways() const;
    /** The bar that scrolls the rows sideways, shown while they do: under the last row, or at the
     *  bottom of the part of the table that shows when a page shows only its top. */
    QScrollBar *sidewaysBar() const { return m_bar; }
    /** Model row shown at position `row` (after sorting). */
    int sourceRow(int row) const;
    /** Row under the pointer, -1 when none (tappable tables only). */
    int hoveredRow() const;
    /** The column headers, upper-cased, that do not fit their columns and show cut. */
    QStringList cutHeaders() const;

    /** A cell that shows a text cut with an ellipsis: its shown row and column, where it stands in
     *  the view's viewport, and its whole texts, which it shows under the pointer. */
    struct CutCell
    {
        int row = 0;
        int column = 0;
        QRect rect;
        QStringList texts;
    };
    /** The cells that show a text cut at the present widths of the columns. */
    QList<CutCell> cutCells() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    /** A row was tapped; the model's row number. Reported once the tap's own handling has returned,
     *  so a receiver may replace the page that holds the table. */
    void rowTapped(int row);
    /** The button of a button cell was tapped: the model's row and the column. Reported like
     *  rowTapped, and instead of it; button cells react also when the rows are not tappable. */
    void buttonTapped(int row, int column);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /** Measures each header and the natural width once per layout of the columns: the layout, the
     *  sideways decision and the bar's placing read them. */
    void measureHeaders();
    /** The width column `column` of `columns` needs for its header whole, its gap included. */
    int headerRoom(int column, int columns) const;
    /** The column's natural width: its fixed width or 60 per flex unit, at least its header's. */
    int columnWidth(int column, int columns) const;
    /** The widths of the first `columns` columns, ends left out, laid out over `layoutWidth`. */
    QList<int> columnWidths(int layoutWidth, int columns) const;
    void layoutColumns();
    void refreshHeight();
    int barHeight() const;
    /** The part of the table its holders show, in its own coordinates. */
    QRect shownPart() const;
    void placeBar();
    void watchHolders();
    void setHoveredRow(int row);

    QList<MCol> m_columns;
    QList<int> m_headerWidths; // each column's header, upper-cased, as measureHeaders() found it
    int m_naturalWidth = 0;    // naturalWidth() as measureHeaders() found it
    bool m_tappable = false;
    int m_rowHeight = 48;
    std::function<void(int, Qt::SortOrder)> m_sortHandler;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QTableView *m_view;
    MTableHeader *m_header;
    MTableDelegate *m_delegate;
    QSortFilterProxyModel *m_proxy;
    QScrollBar *m_bar;
    QVariantAnimation *m_hoverAnimation;
    QPoint m_releasedAt; // viewport position of the last mouse release
};

} // namespace mirovel::shared
