#pragma once

#include "engine/json.h"
#include "shared/table_page.h"

#include <QWidget>
#include <functional>

namespace mirovel::data {
class Repo;
}

namespace mirovel::shared {
class MButton;
}

namespace mirovel::features::stock {

struct PurchaseOrder;

/** The Purchase orders tab's list: the company's orders, newest first, with number, supplier ("–"
 *  when it is gone), date, status chip and total; an empty state that offers "New order" (`onNew`).
 *  A tapped row reports its id through activated(). Object names: purchaseOrdersTable,
 *  purchaseOrdersEmpty, purchaseOrdersLoader, purchaseOrdersEmptyNew. */
shared::TablePage<Json> *makePurchaseOrderList(data::Repo &repo, std::function<void()> onNew,
                                               QWidget *parent);

/** What the buttons and rows of an order's detail ask of the page. */
struct PurchaseOrderActions
{
    std::function<void()> back;
    /** A new line (none) or a tapped one. */
    std::function<void(const Json *line)> editLine;
    /** Given the button, which shows itself busy from the stock's reading to the lines' writing. */
    std::function<void(shared::MButton *button)> addLow;
    std::function<void()> markSent;
    /** Given the button, which shows itself busy while the goods are booked. */
    std::function<void(shared::MButton *button)> receive;
};

/** One order: back arrow, "number · supplier", the status chip and the buttons that apply (lines
 *  are added while the order is a draft or sent; "Mark as sent" on a draft with lines; "Receive
 *  goods" on an open order with lines); its lines with quantity, price, amount and what was received,
 *  tappable while lines may change, or "The order is empty"; and the total of the lines.
 *
 *  Object names: poDetail, poBack, poTitle, poChip, poAddLine, poAddLow, poMarkSent, poReceive,
 *  poLines, poEmpty, poTotal. */
QWidget *purchaseOrderDetail(const PurchaseOrder &loaded, const PurchaseOrderActions &actions);

} // namespace mirovel::features::stock
