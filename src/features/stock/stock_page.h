#pragma once

#include "app/company.h"
#include "engine/json.h"
#include "features/shell/tabbed_page.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mirovel::catalog {
class Catalog;
}

namespace mirovel::data {
class Repo;
}

namespace mirovel::shared {
class MButton;
}

namespace mirovel::features::stock {

/** The company's stock and purchasing: Stock and Offcuts for everyone the module shows to, and for
 *  members who may see costs Purchase orders and Suppliers. Every write runs without a busy flag,
 *  reloads the shown tab and says "Saved" or the given text, or the shared failure text.
 *
 *  Object names: stockPage, stockHeader, stockAction (the tab's header button), stockTabs,
 *  stockContent (the column holding the shown tab's widget; its children are the tab's own: stock…,
 *  offcuts…, purchaseOrders… for the list, po… for an open order, suppliers…). */
class StockPage : public shell::TabbedPage
{
    Q_OBJECT
public:
    enum Tab { stockTab = 0, offcutsTab = 1, ordersTab = 2, suppliersTab = 3 };

    StockPage(data::Repo &repo, const app::Company &company, std::shared_ptr<const catalog::Catalog> catalog,
              QWidget *parent = nullptr);

    /** Owners, admins, production and sales move stock and keep offcuts. */
    bool canMove() const;
    /** Owners, admins and accountants see purchase prices, orders and suppliers. */
    bool seesCosts() const;
    int tab() const { return m_tab; }
    /** Shows a tab (one the member has) and closes the open purchase order. */
    void setTab(int tab);
    /** The purchase order the Purchase orders tab shows; empty for the list. */
    QString openOrder() const { return m_openOrder; }
    void showOrder(const QString &id);
    /** The supplier form: a new supplier without a row, else that supplier with its delete button. */
    QCoro::Task<> editSupplier(std::optional<Json> supplier = std::nullopt);
    /** Whether the Stock tab shows the articles below their minimum alone. */
    bool lowOnly() const { return m_lowOnly; }
    void setLowOnly(bool lowOnly);
    /** The movement form of one article, given the stock its row shows: stock in, stock out, or a count
     *  that books the difference to the stock read again just before writing. */
    QCoro::Task<> moveStock(std::string articleId, QString name, QString unit, double onHand);
    /** The form of a new offcut; the service gives it its code. */
    QCoro::Task<> addOffcut();
    /** Marks a piece used (the service stamps the time). */
    QCoro::Task<> markUsed(QString id);
    /** Asks for the supplier of a new purchase order and opens the order the service makes; without
     *  suppliers says to add one first and shows the Suppliers tab. */
    QCoro::Task<> newPurchaseOrder();
    /** The line form of the open order: a new line, or `line` with its delete button. The line and
     *  the order's total are written together. */
    QCoro::Task<> editLine(std::optional<Json> line = std::nullopt);
    /** Adds, in one insert, a line for every article below its minimum, on the stock read now, that
     *  the open order's `orderLines` do not order yet; with none, says "Nothing below minimum" and
     *  writes nothing. `button` is busy from the reading to the writing, so a second tap adds nothing. */
    QCoro::Task<> addWhatIsLow(std::vector<Json> orderLines, shared::MButton *button = nullptr);
    /** Marks the open order sent to its supplier. */
    void markSent();
    /** Books the open order's outstanding goods into stock in one call of the service; `button`
     *  stays busy until it answers. */
    void receiveGoods(shared::MButton *button = nullptr);

protected:
    QWidget *build(QWidget *parent) override;

private:
    void setTexts();
    void headerAction();
    QWidget *levels(QWidget *parent);
    QWidget *offcuts(QWidget *parent);
    QWidget *suppliers(QWidget *parent);
    QWidget *orders(QWidget *parent);
    QWidget *orderDetail(QWidget *parent);

    data::Repo &m_repo;
    app::Company m_company;
    std::shared_ptr<const catalog::Catalog> m_catalog;
    int m_tab = stockTab;
    QString m_openOrder;
    bool m_lowOnly = false;
};

} // namespace mirovel::features::stock
