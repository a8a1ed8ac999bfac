/*
 * Builds a quote position from one JSON row, starting with the design that its constructor
 * demands. Mandatory fields go through the required readers, the others through readers that allow
 * for absence.
 */
#include "data/quote_item.h"

#include "data/row_reading.h"

namespace mirovel::data {

namespace {

std::vector<ItemExtra> readExtras(const Json &row)
{
    std::vector<ItemExtra> extras;
    const auto it = row.find("extras");
    // No extras is a normal state, so a missing or null value gives an empty list; another
    // non-array type throws.
    if (it == row.end() || it->is_null())
        return extras;
    if (!it->is_array())
        throw RowError("\"extras\" is not a list");
    for (const Json &extra : *it)
        extras.push_back(ItemExtra::fromJson(extra));
    return extras;
}

} // namespace

QuoteItem QuoteItem::fromJson(const Json &row)
{
    QuoteItem item(requiredDesign(row));
    item.id = requiredText(row, "id");
    item.position = requiredText(row, "position");
    item.sort = int32Or(row, "sort", 0);
    item.kind = requiredText(row, "kind");
    item.name = textOr(row, "name", QString());
    item.qty = requiredInt32(row, "qty");
    // A design without "meta" passes a null value on to the reader.
    item.meta = ItemMeta::fromJson(row.at("design").value("meta", Json()));
    item.unitPrice = realOr(row, "unit_price");
    item.lineTotal = realOr(row, "line_total");
    item.notes = optionalText(row, "notes");
    item.manualPrice = isTrue(row, "manual_price");
    item.extras = readExtras(row);
    return item;
}

} // namespace mirovel::data
