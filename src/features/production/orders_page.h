#pragma once

#include "data/order_row.h"
#include "shared/table_page.h"

#include <QWidget>
#include <array>

namespace mirovel::data {
class Repo;
}

namespace mirovel::shared {
class MLabel;
class PageHeader;
} // namespace mirovel::shared

namespace mirovel::features::shell {
class Navigator;
}

namespace mirovel::features::production {

/** One card of the stage board: how many loaded orders stand at a stage, above the stage's name.
 *  Its border is the accent at half strength while the stage holds orders (done excepted). */
class StageCard : public QWidget
{
    Q_OBJECT
public:
    StageCard(QString stage, QWidget *parent = nullptr);

    const QString &stage() const { return m_stage; }
    int count() const { return m_count; }
    void setCount(int count);
    /** Whether the border is the accent (else the line colour). */
    bool highlighted() const;
    void setTexts();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_stage;
    int m_count = 0;
    shared::MLabel *m_number;
    shared::MLabel *m_label;
};

/** The company's production orders, newest first (at most 300): a board of the eleven stages with
 *  the number of orders at each (cancelled ones and unknown statuses on none), then the table
 *  (wide: number, customer, date, due date, status; below 700 px: number, customer with the chip
 *  under it). A tapped row opens its order through the navigator. Nothing here writes.
 *
 *  Object names: productionPage, ordersHeader, ordersBoard with stageCard_<stage> (stageCount and
 *  stageLabel inside), and the table page's own (ordersTable, ordersEmpty, ordersLoader). */
class OrdersPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 700;

    OrdersPage(data::Repo &repo, shell::Navigator &navigator, QWidget *parent = nullptr);

    shared::TablePage<data::OrderRow> *list() const { return m_list; }

private:
    void setTexts();
    void setColumns();
    void updateBoard();

    data::Repo &m_repo;
    shell::Navigator &m_navigator;
    shared::PageHeader *m_header;
    QWidget *m_board;
    std::array<StageCard *, 11> m_cards{};
    shared::EmptyState *m_empty;
    shared::TablePage<data::OrderRow> *m_list;
};

} // namespace mirovel::features::production
