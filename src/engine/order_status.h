#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace mirovel::engine {

/** Where a production order, one of its positions or one produced unit stands: one of the eleven
 *  workshop stages, or cancelled, which is no stage. The stored names are the enumerators' names,
 *  "new" for `newOrder`. */
enum class OrderStage {
    newOrder, // stored as "new"
    materials,
    cutting,
    welding,
    cleaning,
    assembly,
    beads,
    glazing,
    ready,
    installing,
    done,
    cancelled,
};

/** The eleven workshop stages in workshop order; `cancelled` is none of them. */
inline constexpr std::array<OrderStage, 11> kOrderStages = {
    OrderStage::newOrder, OrderStage::materials,  OrderStage::cutting, OrderStage::welding,
    OrderStage::cleaning, OrderStage::assembly,   OrderStage::beads,   OrderStage::glazing,
    OrderStage::ready,    OrderStage::installing, OrderStage::done,
};

/** Every value a stored status may hold: the stages in workshop order, then `cancelled`. */
inline constexpr std::array<OrderStage, 12> kOrderStatuses = {
    OrderStage::newOrder, OrderStage::materials,  OrderStage::cutting, OrderStage::welding,
    OrderStage::cleaning, OrderStage::assembly,   OrderStage::beads,   OrderStage::glazing,
    OrderStage::ready,    OrderStage::installing, OrderStage::done,    OrderStage::cancelled,
};

/** The stored name ("new", "materials", …). */
std::string_view name(OrderStage stage);
/** The stage of a stored name; nullopt for any other text (case and blanks count). */
std::optional<OrderStage> orderStageFromName(std::string_view name);
/** The place of a stage in workshop order (0 for "new" to 10 for "done"); nullopt for `cancelled`. */
std::optional<std::size_t> stageIndex(OrderStage stage);
/** Whether the order is still in the workshop: neither done nor cancelled. */
bool isActive(OrderStage stage);

/** Where a purchase order from a supplier stands. The stored names are the enumerators' names. */
enum class PurchaseOrderStatus { draft, sent, partial, received, cancelled };

/** Every purchase order status, in the order of its life. */
inline constexpr std::array<PurchaseOrderStatus, 5> kPurchaseOrderStatuses = {
    PurchaseOrderStatus::draft,    PurchaseOrderStatus::sent,      PurchaseOrderStatus::partial,
    PurchaseOrderStatus::received, PurchaseOrderStatus::cancelled,
};

/** The stored name ("draft", "sent", …). */
std::string_view name(PurchaseOrderStatus status);
/** The status of a stored name; nullopt for any other text (case and blanks count). */
std::optional<PurchaseOrderStatus> purchaseOrderStatusFromName(std::string_view name);
/** Whether the order's lines may still be written: a draft or an order sent to the supplier. */
bool takesLineChanges(PurchaseOrderStatus status);
/** Whether goods may still be booked against the order: it is neither received nor cancelled. */
bool takesGoods(PurchaseOrderStatus status);
/** The statuses a user writes by hand: sent to the supplier, and received. The others belong to
 *  the service (a new order is a draft, a receipt closes it). */
bool isUserWritten(PurchaseOrderStatus status);

} // namespace mirovel::engine
