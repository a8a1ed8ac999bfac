#pragma once

#include "engine/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace mirovel::data {
class Repo;
}

/** The stock page's reads and writes, on the Repo's generic row calls and the service's procedures. */
namespace mirovel::features::stock {

/** Books one stock move of the company. */
QCoro::Task<> insertMove(data::Repo &repo, Json move);

/** The pieces not used yet, longest first (the service leaves the used ones out). */
QCoro::Task<std::vector<Json>> readOffcuts(data::Repo &repo);
QCoro::Task<> insertOffcut(data::Repo &repo, Json offcut);
/** Marks a piece used; the service stamps the time. */
QCoro::Task<> markOffcutUsed(data::Repo &repo, QString id);

/** The company's suppliers by name, A to Z. */
QCoro::Task<std::vector<Json>> readSuppliers(data::Repo &repo);
/** Inserts a supplier (no id) or updates one; `row` holds the form's six columns. */
QCoro::Task<> saveSupplier(data::Repo &repo, std::optional<QString> id, Json row);
QCoro::Task<> removeSupplier(data::Repo &repo, QString id);
/** The company's purchase orders, newest first, each with its supplier's name. */
QCoro::Task<std::vector<Json>> readPurchaseOrders(data::Repo &repo);

/** What an order's detail shows. */
struct PurchaseOrder
{
    /** The order with its supplier's name, e-mail and phone. */
    Json order;
    /** Its lines by description. */
    std::vector<Json> lines;
};
/** One order of the company with its lines; throws when there is no such order. */
QCoro::Task<PurchaseOrder> readPurchaseOrder(data::Repo &repo, QString id);
/** Inserts a line of order `poId` (no id) or updates one, then sets the order's total anew. */
QCoro::Task<> savePurchaseLine(data::Repo &repo, QString poId, std::optional<QString> id, Json line);
/** Deletes a line, then sets the order's total anew. */
QCoro::Task<> removePurchaseLine(data::Repo &repo, QString poId, QString id);
/** Inserts the lines in one request, all or none, then sets the order's total anew. */
QCoro::Task<> addPurchaseLines(data::Repo &repo, QString poId, std::vector<Json> lines);
QCoro::Task<> markPurchaseOrderSent(data::Repo &repo, QString id);
/** Books what is outstanding on every line into stock and closes the order, in one call of the
 *  service; a closed order is refused (po_closed) and nothing is booked twice. */
QCoro::Task<> receivePurchaseOrder(data::Repo &repo, QString id);

/** A new draft purchase order for one of the company's suppliers, numbered by the service; its id. */
QCoro::Task<QString> createPurchaseOrder(data::Repo &repo, QString supplierId);

} // namespace mirovel::features::stock
