/*
 * Turns one JSON row into an order position, with its material lines and produced units. The
 * design is read first because the item cannot be constructed without one.
 */
#include "data/order_item.h"

#include "data/row_reading.h"

#include <algorithm>

namespace mirovel::data {

OrderItem OrderItem::fromJson(const Json &row)
{
    // Both fields must be present, though neither value is kept.
    requiredText(row, "id");
    requiredText(row, "kind");
    OrderItem item(requiredDesign(row));
    item.position = requiredText(row, "position");
    item.name = textOr(row, "name", QString());
    item.qty = requiredInt32(row, "qty");
    item.meta = ItemMeta::fromJson(row.at("design").value("meta", Json()));
    item.status = requiredText(row, "status");
    // A missing or null list leaves the vector empty, while any other non-array value rejects the
    // row.
    if (const auto bom = row.find("bom"); bom != row.end() && !bom->is_null()) {
        if (!bom->is_array())
            throw RowError("\"bom\" is not a list");
        for (const Json &line : *bom) {
            const std::optional<QString> articleId = optionalText(line, "article_id");
            // A line without an article is dropped and the rest are still read.
            if (!articleId)
                continue;
            item.bom.push_back({*articleId, realOr(line, "qty")});
        }
    }
    if (const auto units = row.find("units"); units != row.end() && !units->is_null()) {
        if (!units->is_array())
            throw RowError("\"units\" is not a list");
        for (const Json &unit : *units)
            item.units.push_back({requiredText(unit, "code"), requiredText(unit, "id"),
                                  requiredInt32(unit, "serial"), requiredText(unit, "status")});
        // Units with equal serials keep their order from the row.
        std::stable_sort(item.units.begin(), item.units.end(),
                         [](const Unit &a, const Unit &b) { return a.serial < b.serial; });
    }
    return item;
}

} // namespace mirovel::data
