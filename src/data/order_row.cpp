/*
 * Maps one JSON row to an order header, reading the mandatory fields before the optional ones.
 */
#include "data/order_row.h"

#include "data/row_reading.h"

namespace mirovel::data {

OrderRow OrderRow::fromJson(const Json &row)
{
    OrderRow order;
    order.id = requiredText(row, "id");
    order.number = requiredText(row, "number");
    order.status = requiredText(row, "status");
    order.createdAt = requiredTime(row, "created_at");
    // Anything but an embedded object, null included, leaves the customer empty instead of
    // rejecting the row.
    if (const auto it = row.find("customers"); it != row.end() && it->is_object())
        order.customer = Customer::fromJson(*it);
    order.dueDate = optionalDate(row, "due_date");
    order.quoteId = optionalText(row, "quote_id");
    return order;
}

} // namespace mirovel::data
