#pragma once

#include "shared/m_table.h"

#include <QList>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace mirovel::features::back_office {

/** A back office list: an MTable from 700 logical pixels of width, a column of cards below that.
 *  (A table whose columns need more than 700 turns to cards below what they need.)
 *  A card's first line holds the unlabelled cells before the main column, the main cell and the
 *  unlabelled cells after it; under it, each labelled column's name in small capitals over its
 *  cell. The main column is the first without a fixed width, else the first with a label, else the
 *  first. Button cells are buttons in both forms (their tap is their own); a row's tap anywhere else
 *  reports rowTapped when the list is tappable.
 *
 *  Object names: adminTable (the MTable), adminCards, adminCard_<row>, adminCell_<row>_<column>. */
class AdminTable : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCardsBelow = 700;
    /** The least width a share of the free width gets in the table form. */
    static constexpr int kFlexUnit = 56;

    explicit AdminTable(QList<shared::MCol> columns, QWidget *parent = nullptr);

    void setRows(QList<QList<shared::MCell>> rows);
    void setTappable(bool tappable);
    /** Leaves the order to the section (see MTable::setSortHandler), set before the first rows; the
     *  chosen column and direction stay shown when the list is built anew. */
    void setSortHandler(std::function<void(int column, Qt::SortOrder order)> handler);
    bool showsCards() const { return m_cards != nullptr; }
    shared::MTable *table() const { return m_table; }
    int rowCount() const { return int(m_rows.size()); }
    /** The column that leads a card. */
    static int mainColumn(const QList<shared::MCol> &columns);
    /** The width below which the rows are cards: 700, or more when the fixed columns and 56 per
     *  share of the others need more, so no column of the table is squeezed under its heading. */
    static int cardsBelow(const QList<shared::MCol> &columns);

signals:
    void rowTapped(int row);
    void buttonTapped(int row, int column);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *card(int row);

    QList<shared::MCol> m_columns;
    QList<QList<shared::MCell>> m_rows;
    bool m_tappable = false;
    std::function<void(int, Qt::SortOrder)> m_sortHandler;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QVBoxLayout *m_layout;
    shared::MTable *m_table = nullptr;
    shared::MTableModel *m_model = nullptr;
    QWidget *m_cards = nullptr;
};

} // namespace mirovel::features::back_office
