#pragma once

#include "data/item_extra.h"
#include "data/item_meta.h"
#include "engine/design.h"
#include "engine/json.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace mirovel::data {

/** One position of a quote, read from a `quote_items` row. */
struct QuoteItem
{
    QString id;
    /** Label shown to users: "P1", "P2", … */
    QString position;
    /** Place in the quote, from 0. */
    int sort = 0;
    QString kind;
    QString name;
    int qty = 0;
    engine::Design design;
    /** From the `meta` object inside the design JSON. */
    ItemMeta meta;
    /** Euro per unit. */
    double unitPrice = 0;
    /** Euro, after the position's own discount. */
    double lineTotal = 0;
    std::optional<QString> notes;
    /** The unit price was typed by a user. */
    bool manualPrice = false;
    std::vector<ItemExtra> extras;

    explicit QuoteItem(engine::Design design) : design(std::move(design)) {}

    static QuoteItem fromJson(const Json &row);
};

} // namespace mirovel::data
