#pragma once

#include "app/company.h"
#include "catalog/production_plan.h"
#include "data/order_item.h"
#include "data/order_row.h"
#include "features/production/stock_check.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace mirovel::catalog {
class Catalog;
}

namespace mirovel::data {
class Repo;
}

namespace mirovel::shared {
struct ActionOptions;
class LoaderView;
class MButton;
class MLabel;
class MSegmented;
class PageHeader;
class ScrollColumn;
} // namespace mirovel::shared

namespace mirovel::features::shell {
class Navigator;
}

namespace mirovel::features::production {

class ShortageBanner;
class StageTrack;

/** What the order page shows: the order, its positions with their units, and their plan. */
struct OrderData
{
    data::OrderRow order;
    std::vector<data::OrderItem> items;
    catalog::ProductionPlan plan;
};

/** One production order: the header with the number, the customer, the prints (cutting list,
 *  order sheet, labels: each shown in the PDF preview, to print, open in the system's viewer or save
 *  under the order's number), the material action and the move to the next stage; the shortage banner;
 *  the track of the eleven stages; and the tabs of positions with their units, cutting list and
 *  glass list. An order moves in one `move_order` call and the page reloads after it; statuses
 *  are the service's. Moves and the material action are offered only to the roles that may make
 *  them (owner, admin, sales, production); others read. The plan and the PDFs are made off the UI
 *  thread. A failed first load shows the kit's failure view with its retry.
 *
 *  Object names: orderPage, orderLoader, orderHeader, orderBack, orderCutList, orderSheet,
 *  orderLabels, orderConsume, orderMove, shortageBanner (shortageText), stageTrack (stage_<stage>),
 *  orderTabs, orderList, unitCard (unitChip), cutSection, cutEmpty, glassTable. */
class OrderPage : public QWidget
{
    Q_OBJECT
public:
    OrderPage(data::Repo &repo, app::Company company, std::shared_ptr<const catalog::Catalog> catalog,
              shell::Navigator &navigator, QString orderId, QWidget *parent = nullptr);
    ~OrderPage() override;

    const std::optional<data::OrderRow> &order() const { return m_order; }
    const std::vector<data::OrderItem> &items() const { return m_items; }
    const std::optional<catalog::ProductionPlan> &plan() const { return m_plan; }
    const std::vector<Shortage> &shortages() const { return m_shortages; }
    bool isBusy() const { return m_busy; }
    int tab() const { return m_tab; }
    /** Shows tab `tab`: 0 positions, 1 cutting list, 2 glass list. */
    void setTab(int tab);
    /** Whether the user's role may move the order and take its material. */
    bool canMake() const;

    /** Moves every unit to `target` (asking first when material is short and the order would reach
     *  cutting), then reloads; a refusal shows the failure and reloads too. */
    QCoro::Task<> move(QString target);
    /** Takes the order's material from stock once, all articles in one request. */
    QCoro::Task<> consume();
    /** Recomputes the shortages; a failure keeps the previous ones. */
    QCoro::Task<> checkStock();
    /** The shortage dialog: true only when the user chose to go on. */
    QCoro::Task<bool> confirmShort();

    QCoro::Task<> printCutList();
    QCoro::Task<> printOrderSheet();
    QCoro::Task<> printLabels();

private:
    // The constructor's steps: the header with its actions, the track, tabs and list, the connections.
    void buildHeader(QVBoxLayout *page);
    void buildBody(QVBoxLayout *page);
    void connectControls();
    QCoro::Task<> reload();
    void showData(OrderData data);
    void setBusy(bool busy);
    /** How the page's actions run: the page's busy state, every failure in the one generic text. */
    shared::ActionOptions actionOptions();
    void setTexts();
    /** The header, buttons, track and banner; the list stays as it is, since being busy or a stock
     *  check changes nothing in it. */
    void refresh();
    /** The cards of the tab shown, made anew from the loaded order. */
    void fillList();
    /** Builds a print and shows it in the preview, which saves it as `fileName`. */
    QCoro::Task<> print(std::function<QCoro::Task<QByteArray>()> build, QString fileName);

    data::Repo &m_repo;
    app::Company m_company;
    std::shared_ptr<const catalog::Catalog> m_catalog;
    shell::Navigator &m_navigator;
    QString m_orderId;

    std::optional<data::OrderRow> m_order;
    std::vector<data::OrderItem> m_items;
    std::optional<catalog::ProductionPlan> m_plan;
    int m_tab = 0;
    bool m_busy = false;
    std::vector<Shortage> m_shortages;

    shared::LoaderView *m_loader;
    QWidget *m_content;
    shared::PageHeader *m_header;
    shared::MButton *m_back;
    shared::MButton *m_cutList;
    shared::MButton *m_sheet;
    shared::MButton *m_labels;
    shared::MButton *m_consume;
    shared::MButton *m_move;
    ShortageBanner *m_banner;
    StageTrack *m_track;
    shared::MSegmented *m_tabs;
    shared::ScrollColumn *m_list;
};

} // namespace mirovel::features::production
