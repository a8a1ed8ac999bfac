#include "backend/api_error.h"
#include "backend/json_text.h"
#include "backend/permissions.h"
#include "backend/procedures.h"
#include "backend/roles.h"
#include "backend/row_writer.h"
#include "backend/rows.h"
#include "backend/schema.h"
#include "backend/sql_dialect.h"
#include "backend/store.h"
#include "engine/order_status.h"

namespace mirovel::backend {

/** create_purchase_order(p_company, p_supplier) → the new order's id.
 *
 *  A draft order of the company for one of its own suppliers (409 23503 for any other), numbered
 *  "PO-<year>-<sequence>" per company and year of the service's day, with a total of 0. */
Json Procedures::createPurchaseOrder(Context &context)
{
    const QString companyId = companyParam(context);
    const QString supplierId = requiredParam(context, "p_supplier");
    requireRole(context.caller, companyId, roles::COST, QStringLiteral("create_purchase_order"));
    if (!selectRow(m_store, QStringLiteral("suppliers"), QStringLiteral("id = ? AND company_id = ?"),
                   {supplierId, companyId}))
        throw ApiError::foreignKey(QStringLiteral("purchase_orders"),
                                   QStringLiteral("purchase_orders_supplier_id_fkey"));
    const QString number =
        QStringLiteral("PO-") + nextNumber(companyId, QStringLiteral("purchase_order"), today().year());
    const Json row = insertRow(m_store, QStringLiteral("purchase_orders"),
                               Json{{"company_id", companyId.toStdString()},
                                    {"number", number.toStdString()},
                                    {"supplier_id", supplierId.toStdString()},
                                    {"status", engine::name(engine::PurchaseOrderStatus::draft)},
                                    {"total", 0},
                                    {"created_by", str(context.caller.userId)}});
    return row["id"];
}

/** receive_purchase_order(p_po) → {"lines": n, "status": "received"}.
 *
 *  The whole receipt in one transaction: every line with an article books what is still outstanding
 *  as one purchase move, is marked received in full, and the order becomes received. The order row is
 *  locked first, so a second receipt at the same time waits and then finds the order closed (409
 *  po_closed) instead of booking the goods again; the moves pass the table's own receipt checks, and
 *  any refusal leaves everything as it was. */
Json Procedures::receivePurchaseOrder(Context &context)
{
    const QString poId = requiredParam(context, "p_po");
    const QString companyId = textOf(memberRow(context.caller, QStringLiteral("purchase_orders"), poId,
                                               QStringLiteral("Purchase order not found")),
                                     "company_id");
    requireRole(context.caller, companyId, roles::COST, QStringLiteral("receive_purchase_order"));

    step(QStringLiteral("receive_purchase_order:found"));
    // The lock every purchase move against the order takes too (see table_rules), so the receipt and
    // moves sent meanwhile are checked one after the other.
    lockCompanyRow(m_store, QStringLiteral("purchase_orders"), poId, companyId);
    const Json order =
        selectRowBy(m_store, QStringLiteral("purchase_orders"), QStringLiteral("id"), poId.toStdString());
    const auto status = engine::purchaseOrderStatusFromName(textOf(order, "status").toStdString());
    if (!status || !engine::takesGoods(*status))
        throw ApiError::conflict(QStringLiteral("po_closed"), QStringLiteral("The purchase order is closed"));

    const Permissions permissions(m_store, context.caller);
    const WriteContext write{m_store, permissions, m_settings, Store::timestampText(m_store.now()),
                             [](const Json &) {}};
    const Table &moves = *Schema::instance().find(QStringLiteral("stock_moves"));
    int booked = 0;
    for (const Json &line :
         selectRows(m_store, QStringLiteral("purchase_order_lines"), QStringLiteral("po_id = ?"), {poId},
                    QStringLiteral("created_at, id"))) {
        const double outstanding = numberOf(line, "qty") - numberOf(line, "received_qty");
        if (textOf(line, "article_id").isEmpty() || outstanding <= 0)
            continue;
        RowWriter(write, moves)
            .insert(Json::array({Json{{"company_id", companyId.toStdString()},
                                      {"article_id", line["article_id"]},
                                      {"kind", "purchase"},
                                      {"qty", outstanding},
                                      {"po_id", poId.toStdString()},
                                      {"note", order["number"]}}}));
        updateRows(m_store, QStringLiteral("purchase_order_lines"), Json{{"received_qty", line["qty"]}},
                   QStringLiteral("id = ?"), {textOf(line, "id")});
        ++booked;
    }
    const std::string received(engine::name(engine::PurchaseOrderStatus::received));
    updateRows(m_store, QStringLiteral("purchase_orders"), Json{{"status", received}},
               QStringLiteral("id = ?"), {poId});
    return Json{{"lines", booked}, {"status", received}};
}

} // namespace mirovel::backend
