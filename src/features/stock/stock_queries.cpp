/*
 * Turns the stock page's needs into row reads, row writes and two service procedures on a Repo, as
 * coroutines that keep no state between calls. The list reads build a RowsQuery, await the rows
 * and copy them into a vector. Changes to purchase order lines are a write followed by syncTotal,
 * which reads the lines back and stores their total on the order, so callers need not work it out.
 * The Repo is held by reference and has to outlive the returned task, while ids and rows are taken
 * by value and live in the coroutine.
 */
#include "features/stock/stock_queries.h"

#include "data/repo.h"
#include "data/row_reading.h"
#include "engine/order_status.h"
#include "features/stock/purchase_lines.h"

#include <stdexcept>

namespace mirovel::features::stock {

namespace {

QCoro::Task<std::vector<Json>> readLines(data::Repo &repo, QString poId)
{
    data::Repo::RowsQuery query;
    query.eq["po_id"] = poId.toStdString();
    query.order = QStringLiteral("description");
    query.ascending = true;
    const QString table = QStringLiteral("purchase_order_lines");
    const Json rows = co_await repo.rows(table, query);
    // An order without lines gives an empty vector, not an error.
    co_return std::vector<Json>(rows.begin(), rows.end());
}

/** The order's total from its lines as they are stored now. */
QCoro::Task<> syncTotal(data::Repo &repo, QString poId)
{
    const std::vector<Json> lines = co_await readLines(repo, poId);
    const QString table = QStringLiteral("purchase_orders");
    // Names no other column, so that a status set by markPurchaseOrderSent is not written over.
    const Json total{{"total", linesTotal(lines)}};
    co_await repo.update(table, poId, total);
}

} // namespace

QCoro::Task<> insertMove(data::Repo &repo, Json move)
{
    const QString table = QStringLiteral("stock_moves");
    const Json stored = co_await repo.insert(table, std::move(move));
    Q_UNUSED(stored);
}

QCoro::Task<std::vector<Json>> readOffcuts(data::Repo &repo)
{
    data::Repo::RowsQuery query;
    query.order = QStringLiteral("length_mm");
    // Filters on the column markOffcutUsed fills: a used piece drops out of the next read while
    // its row stays in the table.
    query.isNull = {QStringLiteral("used_at")};
    const QString table = QStringLiteral("offcuts");
    const Json rows = co_await repo.rows(table, query);
    co_return std::vector<Json>(rows.begin(), rows.end());
}

QCoro::Task<> insertOffcut(data::Repo &repo, Json offcut)
{
    const QString table = QStringLiteral("offcuts");
    const Json stored = co_await repo.insert(table, std::move(offcut));
    Q_UNUSED(stored);
}

QCoro::Task<> markOffcutUsed(data::Repo &repo, QString id)
{
    const QString table = QStringLiteral("offcuts");
    const Json used{{"used_at", data::str(data::utcNow())}};
    co_await repo.update(table, id, used);
}

QCoro::Task<std::vector<Json>> readSuppliers(data::Repo &repo)
{
    data::Repo::RowsQuery query;
    query.order = QStringLiteral("name");
    query.ascending = true;
    const QString table = QStringLiteral("suppliers");
    const Json rows = co_await repo.rows(table, query);
    co_return std::vector<Json>(rows.begin(), rows.end());
}

QCoro::Task<> saveSupplier(data::Repo &repo, std::optional<QString> id, Json row)
{
    const QString table = QStringLiteral("suppliers");
    if (id) {
        co_await repo.update(table, *id, std::move(row));
    } else {
        const Json stored = co_await repo.insert(table, std::move(row));
        Q_UNUSED(stored);
    }
}

QCoro::Task<> removeSupplier(data::Repo &repo, QString id)
{
    const QString table = QStringLiteral("suppliers");
    co_await repo.remove(table, id);
}

QCoro::Task<std::vector<Json>> readPurchaseOrders(data::Repo &repo)
{
    data::Repo::RowsQuery query;
    // Asks for the supplier's name nested under the order row, which spares a second read per
    // order.
    query.select = QStringLiteral("*, suppliers(name)");
    const QString table = QStringLiteral("purchase_orders");
    const Json rows = co_await repo.rows(table, query);
    co_return std::vector<Json>(rows.begin(), rows.end());
}

QCoro::Task<PurchaseOrder> readPurchaseOrder(data::Repo &repo, QString id)
{
    data::Repo::RowsQuery query;
    query.select = QStringLiteral("*, suppliers(name, email, phone)");
    query.eq["id"] = id.toStdString();
    const QString table = QStringLiteral("purchase_orders");
    const Json found = co_await repo.rows(table, query);
    // The filter on id yields one row or none; an unknown id stops here, before its lines are
    // asked for.
    if (!found.is_array() || found.empty())
        throw std::runtime_error("No such purchase order.");
    PurchaseOrder order;
    order.order = found.front();
    order.lines = co_await readLines(repo, id);
    co_return order;
}

QCoro::Task<> savePurchaseLine(data::Repo &repo, QString poId, std::optional<QString> id, Json line)
{
    const QString table = QStringLiteral("purchase_order_lines");
    if (id) {
        co_await repo.update(table, *id, std::move(line));
    } else {
        // `poId` is not put into the row here: a new line must already carry its own po_id, or the
        // total below would be worked out without it.
        const Json stored = co_await repo.insert(table, std::move(line));
        Q_UNUSED(stored);
    }
    co_await syncTotal(repo, poId);
}

QCoro::Task<> removePurchaseLine(data::Repo &repo, QString poId, QString id)
{
    const QString table = QStringLiteral("purchase_order_lines");
    // The line goes first: were the total taken before the delete, it would still include the
    // removed line.
    co_await repo.remove(table, id);
    co_await syncTotal(repo, poId);
}

QCoro::Task<> addPurchaseLines(data::Repo &repo, QString poId, std::vector<Json> lines)
{
    const QString table = QStringLiteral("purchase_order_lines");
    // Five lines cost one insert and one total here, where five calls of savePurchaseLine would
    // read the lines and write the total five times.
    co_await repo.insertAll(table, Json(std::move(lines)));
    co_await syncTotal(repo, poId);
}

QCoro::Task<> markPurchaseOrderSent(data::Repo &repo, QString id)
{
    const QString table = QStringLiteral("purchase_orders");
    const Json sent{{"status", engine::name(engine::PurchaseOrderStatus::sent)}};
    co_await repo.update(table, id, sent);
}

QCoro::Task<> receivePurchaseOrder(data::Repo &repo, QString id)
{
    const QString procedure = QStringLiteral("receive_purchase_order");
    const Json params{{"p_po", id.toStdString()}};
    const Json booked = co_await repo.rpc(procedure, params);
    Q_UNUSED(booked);
}

QCoro::Task<QString> createPurchaseOrder(data::Repo &repo, QString supplierId)
{
    const QString procedure = QStringLiteral("create_purchase_order");
    const Json params{{"p_company", repo.companyId().toStdString()},
                      {"p_supplier", supplierId.toStdString()}};
    const Json id = co_await repo.rpc(procedure, params);
    // An answer that is not a string becomes an error here, so a caller that gets a result has an
    // id to open the order with.
    if (!id.is_string())
        throw std::runtime_error("The service answered no purchase order id.");
    co_return QString::fromStdString(id.get<std::string>());
}

} // namespace mirovel::features::stock
