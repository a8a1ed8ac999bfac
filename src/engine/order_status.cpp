/*
 * Maps order stages and purchase order statuses to their stored names and back through two tables,
 * and answers what a given status allows by plain comparison.
 */
#include "engine/order_status.h"

#include "engine/stored_names.h"

namespace mirovel::engine {

namespace {

// Sized by kOrderStatuses, not kOrderStages, since `cancelled` needs a name too; the names follow
// the enumerators' order.
constexpr StoredNames<OrderStage, kOrderStatuses.size()> kStageNames{
    {"new", "materials", "cutting", "welding", "cleaning", "assembly", "beads", "glazing", "ready",
     "installing", "done", "cancelled"}};

constexpr StoredNames<PurchaseOrderStatus, kPurchaseOrderStatuses.size()> kPurchaseNames{
    {"draft", "sent", "partial", "received", "cancelled"}};

} // namespace

std::string_view name(OrderStage stage)
{
    return kStageNames.of(stage);
}

std::optional<OrderStage> orderStageFromName(std::string_view name)
{
    return kStageNames.find(name);
}

std::optional<std::size_t> stageIndex(OrderStage stage)
{
    if (stage == OrderStage::cancelled)
        return std::nullopt;
    // The enumerator's value is the index, so glazing gives 7; an enumerator moved or put in
    // between shifts the results.
    return std::size_t(stage);
}

bool isActive(OrderStage stage)
{
    return stage != OrderStage::done && stage != OrderStage::cancelled;
}

std::string_view name(PurchaseOrderStatus status)
{
    return kPurchaseNames.of(status);
}

std::optional<PurchaseOrderStatus> purchaseOrderStatusFromName(std::string_view name)
{
    return kPurchaseNames.find(name);
}

bool takesLineChanges(PurchaseOrderStatus status)
{
    // A `partial` order no longer takes line changes, though takesGoods still accepts it.
    return status == PurchaseOrderStatus::draft || status == PurchaseOrderStatus::sent;
}

bool takesGoods(PurchaseOrderStatus status)
{
    return status != PurchaseOrderStatus::received && status != PurchaseOrderStatus::cancelled;
}

bool isUserWritten(PurchaseOrderStatus status)
{
    return status == PurchaseOrderStatus::sent || status == PurchaseOrderStatus::received;
}

} // namespace mirovel::engine
