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

#include <optional>

namespace mirovel::backend {

namespace {

/** The stage named by `p_status`: one of the eleven workshop stages, never `cancelled` (which only
 *  the service sets) nor any other text (400 23514). */
engine::OrderStage stageParam(const QString &name)
{
    const auto stage = engine::orderStageFromName(name.toStdString());
    if (!stage || !engine::stageIndex(*stage))
        throw ApiError::checkViolation(QStringLiteral("units"), QStringLiteral("units_status_check"));
    return *stage;
}

QString stageName(engine::OrderStage stage)
{
    return QString::fromLatin1(engine::name(stage));
}

/** The lowest workshop stage among the statuses a query answers in its first column; none when it
 *  answers no stage at all (no units, or only statuses that are no stage). */
std::optional<engine::OrderStage> lowestStage(StoreQuery &statuses)
{
    std::optional<engine::OrderStage> lowest;
    std::size_t lowestIndex = 0;
    while (statuses.next()) {
        const auto stage = engine::orderStageFromName(statuses.value(0).toString().toStdString());
        const auto index = stage ? engine::stageIndex(*stage) : std::nullopt;
        if (index && (!lowest || *index < lowestIndex)) {
            lowest = stage;
            lowestIndex = *index;
        }
    }
    return lowest;
}

/** Moves one consumption takes at most: an order's articles are bounded by its positions' bills, and
 *  the moves are checked and written in one transaction. */
constexpr std::size_t kMaxConsumedArticles = 20'000;

/** The units of one order, through its items: units.item_id and order_items.order_id are indexed. */
const QString kUnitsOfOrder = QStringLiteral("item_id IN (SELECT id FROM order_items WHERE order_id = ?)");

/** A position's or an order's stage from its units: row `id` of `table` takes the lowest workshop
 *  stage among the units `unitsWhere` picks with `id` (written only when it stands elsewhere); without
 *  units at a stage it keeps its status. Answers the row's status as it stands then. */
QString deriveStage(Store &store, const QString &table, const QString &id, const QString &unitsWhere)
{
    StoreQuery statuses =
        store.exec(QStringLiteral("SELECT DISTINCT status FROM units WHERE ") + unitsWhere, {id});
    if (const auto lowest = lowestStage(statuses)) {
        const QString name = stageName(*lowest);
        updateRows(store, table, Json{{"status", name.toStdString()}},
                   QStringLiteral("id = ? AND status <> ?"), {id, name});
        return name;
    }
    StoreQuery current =
        store.exec(QStringLiteral("SELECT status FROM ") + table + QStringLiteral(" WHERE id = ?"), {id});
    return current.next() ? current.value(0).toString() : QString();
}

} // namespace

void Procedures::lockOrder(const QString &orderId, const QString &companyId)
{
    // Two moves of one order's units at once would each derive the order's stage from what it saw
    // before the other committed; the order row's lock makes the second wait and see the first.
    lockCompanyRow(m_store, QStringLiteral("orders"), orderId, companyId);
}

QString Procedures::deriveItemStage(const QString &itemId)
{
    return deriveStage(m_store, QStringLiteral("order_items"), itemId, QStringLiteral("item_id = ?"));
}

QString Procedures::deriveOrderStage(const QString &orderId)
{
    return deriveStage(m_store, QStringLiteral("orders"), orderId, kUnitsOfOrder);
}

/** scan_unit(p_code, p_status) → {"status", "item_status", "order_status"}.
 *
 *  The code printed on a unit's label moves that unit to a workshop stage. The unit is looked up
 *  among the companies where the caller is an active member only (404 otherwise, so a code of
 *  another company is as unknown as a made-up one), and the caller needs a MAKE role there (403).
 *  Its position and its order then stand at the lowest stage of their units. A unit already at the
 *  stage is left as it is, so a repeated scan changes nothing. */
Json Procedures::scanUnit(Context &context)
{
    const QString code = requiredParam(context, "p_code");
    const engine::OrderStage stage = stageParam(requiredParam(context, "p_status"));
    StoreQuery found =
        m_store.exec(QStringLiteral("SELECT u.id, u.item_id, u.order_id, u.company_id FROM units u "
                                    "JOIN memberships m ON m.company_id = u.company_id "
                                    "WHERE u.code = ? AND m.user_id = ? AND m.is_active = ?"),
                     {code, context.caller.userId, sqlBool(m_store, true)});
    if (!found.next())
        throw ApiError::notFound(QStringLiteral("Unit not found"));
    const QString unitId = found.value(0).toString();
    const QString itemId = found.value(1).toString();
    const QString orderId = found.value(2).toString();
    const QString companyId = found.value(3).toString();
    requireRole(context.caller, companyId, roles::MAKE, QStringLiteral("scan_unit"));

    lockOrder(orderId, companyId);
    const QString status = stageName(stage);
    updateRows(m_store, QStringLiteral("units"),
               Json{{"status", status.toStdString()}, {"scanned_by", context.caller.userId.toStdString()}},
               QStringLiteral("id = ? AND status <> ?"), {unitId, status});
    const QString itemStatus = deriveItemStage(itemId);
    const QString orderStatus = deriveOrderStage(orderId);
    return Json{{"status", status.toStdString()},
                {"item_status", itemStatus.toStdString()},
                {"order_status", orderStatus.toStdString()}};
}

/** move_order(p_order, p_status) → {"order_status", "units"}.
 *
 *  Every unit of the order to a workshop stage in one transaction, so a failure leaves the order as
 *  it was instead of half moved; then each of its positions and the order take the lowest stage of
 *  their units (a position without units keeps its status, as does an order without any). The order
 *  is looked up among the caller's companies only (404), the caller needs a MAKE role (403). Units
 *  already at the stage are not written again, so a repeated call changes nothing. `units` counts
 *  all of the order's units. */
Json Procedures::moveOrder(Context &context)
{
    const QString orderId = requiredParam(context, "p_order");
    const engine::OrderStage stage = stageParam(requiredParam(context, "p_status"));
    const QString companyId = textOf(
        memberRow(context.caller, QStringLiteral("orders"), orderId, QStringLiteral("Order not found")),
        "company_id");
    requireRole(context.caller, companyId, roles::MAKE, QStringLiteral("move_order"));

    lockOrder(orderId, companyId);
    const QString status = stageName(stage);
    updateRows(m_store, QStringLiteral("units"),
               Json{{"status", status.toStdString()}, {"scanned_by", context.caller.userId.toStdString()}},
               kUnitsOfOrder + QStringLiteral(" AND status <> ?"), {orderId, status});
    step(QStringLiteral("move_order:units"));
    // Every unit now stands at the stage, so every position that has units does too.
    updateRows(m_store, QStringLiteral("order_items"), Json{{"status", status.toStdString()}},
               QStringLiteral("order_id = ? AND status <> ? AND id IN (SELECT item_id FROM units WHERE ") +
                   kUnitsOfOrder + QLatin1Char(')'),
               {orderId, status, orderId});
    StoreQuery counted =
        m_store.exec(QStringLiteral("SELECT COUNT(*) FROM units WHERE ") + kUnitsOfOrder, {orderId});
    const qint64 units = counted.next() ? counted.value(0).toLongLong() : 0;
    const QString orderStatus = deriveOrderStage(orderId);
    return Json{{"order_status", orderStatus.toStdString()}, {"units", units}};
}

/** consume_order(p_order, p_moves) → {"moves": n}.
 *
 *  An order's material taken from stock in one write, however many articles it needs (an array
 *  insert takes a thousand rows at most). Each move {article_id, qty} becomes a consumption of the
 *  order, kind "consume" with the order's number as note, checked and inserted as an insert through
 *  /rest would be, all in one transaction: a refused move (an article of no company of the order's,
 *  a quantity out of bounds, an article already taken for the order: 409 23505 on
 *  stock_moves_consume_key) stores none of them. The order is looked up among the caller's companies
 *  only (404), the caller needs a MAKE role (403). */
Json Procedures::consumeOrder(Context &context)
{
    const QString orderId = requiredParam(context, "p_order");
    const Json &moves = context.params["p_moves"];
    if (!moves.is_array())
        throw ApiError::validationFailed(QStringLiteral("p_moves must be a list of moves"));
    if (moves.size() > kMaxConsumedArticles)
        throw ApiError::invalidValue(QStringLiteral("too many rows"));
    const Json order =
        memberRow(context.caller, QStringLiteral("orders"), orderId, QStringLiteral("Order not found"));
    const QString companyId = textOf(order, "company_id");
    requireRole(context.caller, companyId, roles::MAKE, QStringLiteral("consume_order"));

    Json rows = Json::array();
    for (const Json &move : moves) {
        if (!move.is_object() || move.size() != 2 || !move.contains("article_id") || !move.contains("qty"))
            throw ApiError::validationFailed(QStringLiteral("Each move is {article_id, qty}"));
        rows.push_back(Json{{"company_id", order["company_id"]},
                            {"article_id", move["article_id"]},
                            {"kind", "consume"},
                            {"qty", move["qty"]},
                            {"order_id", orderId.toStdString()},
                            {"note", order["number"]}});
    }
    const Permissions permissions(m_store, context.caller);
    const WriteContext write{m_store, permissions, m_settings, Store::timestampText(m_store.now()),
                             [](const Json &) {}};
    RowWriter(write, *Schema::instance().find(QStringLiteral("stock_moves"))).insert(rows);
    return Json{{"moves", rows.size()}};
}

} // namespace mirovel::backend
