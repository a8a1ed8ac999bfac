#pragma once

#include "data/item_meta.h"
#include "engine/design.h"
#include "engine/json.h"

#include <QString>
#include <utility>
#include <vector>

namespace mirovel::data {

/** One position of a production order, an `order_items` row with its produced units. */
struct OrderItem
{
    /** One line of the bill of materials of one unit. */
    struct BomLine
    {
        QString articleId;
        double qty = 0;
        bool operator==(const BomLine &) const = default;
    };
    /** One produced unit of the position. */
    struct Unit
    {
        QString code;
        QString id;
        int serial = 0;
        QString status;
        bool operator==(const Unit &) const = default;
    };

    QString position;
    QString name;
    int qty = 0;
    engine::Design design;
    ItemMeta meta;
    /** The position's production stage. */
    QString status;
    std::vector<BomLine> bom;
    /** Sorted by serial, ascending. */
    std::vector<Unit> units;

    explicit OrderItem(engine::Design design) : design(std::move(design)) {}

    static OrderItem fromJson(const Json &row);
};

} // namespace mirovel::data
