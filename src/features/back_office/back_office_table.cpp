/*
 * Shows one list of rows as a table or as a column of cards, whichever suits the widget's width.
 * setRows stores the rows and resizeEvent watches the width; both lead to build(), which compares
 * the width with cardsBelow and makes the form that fits. Outside build() at most one of m_table
 * and m_cards is set, and showsCards() goes by that. Taps in both forms leave through the same two
 * signals, so the receiver need not know which form is on screen.
 */
#include "features/back_office/back_office_table.h"

#include "features/back_office/back_office_avatar.h"
#include "shared/flow_layout.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_label.h"
#include "theme/text_styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace mirovel::features::back_office {

using shared::MCell;
using shared::MCellKind;
using shared::MCol;
using theme::ColorRole;
using theme::MText;

AdminTable::AdminTable(QList<MCol> columns, QWidget *parent) : QWidget(parent), m_columns(std::move(columns))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

// The steps run in order, so a flexible column wins even over a labelled fixed one that stands
// before it. An empty column list gives 0.
int AdminTable::mainColumn(const QList<MCol> &columns)
{
    for (int i = 0; i < columns.size(); ++i)
        if (!columns[i].width)
            return i;
    for (int i = 0; i < columns.size(); ++i)
        if (!columns[i].label.isEmpty())
            return i;
    return 0;
}

int AdminTable::cardsBelow(const QList<MCol> &columns)
{
    // For the users list the flexible columns give 56 * (3 + 2) = 280 and the fixed ones 70 + 80 +
    // 110 + 100 + 110 = 470, so it turns to cards below 750. A list that needs only 500 still
    // turns at 700.
    int needed = 0;
    for (const MCol &column : columns)
        needed += column.width ? *column.width : kFlexUnit * column.flex;
    return std::max(int(kCardsBelow), needed);
}

void AdminTable::setRows(QList<QList<MCell>> rows)
{
    m_rows = std::move(rows);
    // Before its first layout the list has no width yet: it is built when it gets one, so a long
    // list is never made as cards on the way to a wide table.
    if (m_table || m_cards || testAttribute(Qt::WA_Resized))
        build();
}

void AdminTable::setTappable(bool tappable)
{
    // A table takes the flag at once, but cards get their cursor and event filter only while they
    // are made, so set it before the rows.
    m_tappable = tappable;
    if (m_table)
        m_table->setTappable(tappable);
}

void AdminTable::setSortHandler(std::function<void(int, Qt::SortOrder)> handler)
{
    m_sortHandler = std::move(handler);
}

void AdminTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The first resize builds the list even without rows. Later ones build only when the limit is
    // crossed: with a limit of 750, going from 760 to 740 makes cards, and going on to 600 leaves
    // them alone.
    if ((!m_table && !m_cards) || (width() < cardsBelow(m_columns)) != showsCards())
        build();
}

void AdminTable::build()
{
    const bool cards = width() < cardsBelow(m_columns);
    // A table that stays a table only gets new rows; cards have no model and are made anew.
    if (!cards && m_table) {
        m_model->setRows(m_rows);
        return;
    }
    // The model is a child of the table and goes with it, so m_model is only cleared. The old form
    // is destroyed at once, which is why a row's tap must not reach the receiver while its card is
    // still handling the event.
    delete m_table;
    m_table = nullptr;
    m_model = nullptr;
    delete m_cards;
    m_cards = nullptr;
    if (!cards) {
        m_table = new shared::MTable(this);
        m_table->setObjectName(QStringLiteral("adminTable"));
        m_model = new shared::MTableModel(m_table);
        m_model->setColumns(m_columns);
        m_model->setRows(m_rows);
        m_table->setColumns(m_columns);
        m_table->setModel(m_model);
        m_table->setTappable(m_tappable);
        if (m_sortHandler) {
            // Notes the choice before passing it on, so a table built after a spell as cards can
            // take up the same order.
            m_table->setSortHandler([this](int column, Qt::SortOrder order) {
                m_sortColumn = column;
                m_sortOrder = order;
                m_sortHandler(column, order);
            });
            if (m_sortColumn >= 0)
                m_table->sortByColumn(m_sortColumn, m_sortOrder);
        }
        connect(m_table, &shared::MTable::rowTapped, this, &AdminTable::rowTapped);
        connect(m_table, &shared::MTable::buttonTapped, this, &AdminTable::buttonTapped);
        m_layout->addWidget(m_table);
        return;
    }
    m_cards = new QWidget(this);
    m_cards->setObjectName(QStringLiteral("adminCards"));
    auto *column = new QVBoxLayout(m_cards);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (int row = 0; row < m_rows.size(); ++row)
        column->addWidget(card(row));
    m_layout->addWidget(m_cards);
}

namespace {

/** One cell as a card shows it: a button for button cells, else its text (two lines when stacked,
 *  after the avatar of a person), each line cut with an ellipsis as the table's cell cuts it. */
QWidget *cellWidget(const MCell &cell, QWidget *parent)
{
    if (cell.kind == MCellKind::button) {
        auto *button = new shared::MButton(cell.text, shared::MButtonKind::ghost, parent);
        button->setIcon(cell.icon);
        button->setButtonHeight(32);
        return button;
    }
    const theme::MTextStyle &style = cell.kind == MCellKind::number ? MText::num() : MText::body();
    auto *text =
        new shared::MLabel(cell.text, cell.stacked ? MText::weight(style, 500) : style, cell.color, parent);
    text->setElided(true);
    const bool avatar = !cell.badge.isEmpty() && cell.badgeColor.isValid();
    if ((!cell.stacked || cell.detail.isEmpty()) && !avatar)
        return text;
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (avatar)
        row->addWidget(new AdminAvatar(cell.badge, cell.badgeColor, 28, box));
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    // `lines` belongs to no widget yet, so adding the label to it would not move the label into
    // the box.
    text->setParent(box);
    lines->addWidget(text);
    if (cell.stacked && !cell.detail.isEmpty()) {
        auto *detail = new shared::MLabel(cell.detail, MText::bodyS(), cell.detailColor, box);
        detail->setElided(true);
        lines->addWidget(detail);
    }
    row->addLayout(lines, 1);
    return box;
}

} // namespace

QWidget *AdminTable::card(int row)
{
    auto *card = new shared::MCard(m_cards);
    card->setObjectName(QStringLiteral("adminCard_%1").arg(row));
    card->setBackground(ColorRole::sunken);
    card->setRadius(10);
    card->setProperty("adminRow", row);
    if (m_tappable) {
        card->setCursor(Qt::PointingHandCursor);
        card->installEventFilter(this);
    }
    auto *lines = new QVBoxLayout(card);
    lines->setContentsMargins(12, 10, 12, 10);
    lines->setSpacing(8);
    const QList<MCell> &cells = m_rows[row];
    auto cellAt = [&](int column) {
        // A row shorter than the column list gets an empty cell for each one it lacks.
        QWidget *widget = cellWidget(column < cells.size() ? cells[column] : MCell{}, card);
        widget->setObjectName(QStringLiteral("adminCell_%1_%2").arg(row).arg(column));
        if (auto *button = qobject_cast<shared::MButton *>(widget))
            connect(button, &QAbstractButton::clicked, this,
                    [this, row, column] { emit buttonTapped(row, column); });
        return widget;
    };
    // With the columns "" (fixed), "Name" (flexible), "Role" (fixed) and "" (fixed), the main
    // column is 1: the first line takes 0, 1 and 3, and 2 goes below under its name. The main cell
    // has the only stretch, so it gets the free width.
    const int main = mainColumn(m_columns);
    auto *first = new QHBoxLayout;
    first->setSpacing(4);
    for (int c = 0; c < main; ++c)
        if (m_columns[c].label.isEmpty())
            first->addWidget(cellAt(c));
    first->addWidget(cellAt(main), 1);
    for (int c = main + 1; c < m_columns.size(); ++c)
        if (m_columns[c].label.isEmpty())
            first->addWidget(cellAt(c));
    lines->addLayout(first);
    auto *rest = new shared::FlowLayout(20, 8);
    bool any = false;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (c == main || m_columns[c].label.isEmpty())
            continue;
        any = true;
        auto *block = new QWidget(card);
        auto *stack = new QVBoxLayout(block);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        stack->addWidget(new shared::MLabel(m_columns[c].label.toUpper(), MText::overline().withSize(9.5),
                                            ColorRole::ink3, block));
        stack->addWidget(cellAt(c));
        rest->addWidget(block);
    }
    // The flow layout was made without an owner: the card takes it over when it holds something,
    // otherwise it must be deleted here.
    if (any)
        lines->addLayout(rest);
    else
        delete rest;
    return card;
}

// A card is known by its adminRow property, which also carries its index in m_rows. The queued
// signal is tied to this table, so it is dropped if the table is destroyed first.
bool AdminTable::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && m_tappable) {
        const QVariant row = watched->property("adminRow");
        if (row.isValid()) {
            // After the tap's own handling, as the table does, so the receiver may rebuild the list.
            QMetaObject::invokeMethod(
                this, [this, r = row.toInt()] { emit rowTapped(r); }, Qt::QueuedConnection);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace mirovel::features::back_office
