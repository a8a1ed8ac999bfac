#pragma once

#include "engine/json.h"

#include <QString>
#include <optional>

namespace mirovel::data {

/** An extra article sold with a position (a shutter, its drive, an extension profile,
 *  an add-on), stored as an element of the position's `extras` array. */
struct ItemExtra
{
    /** "shutter", "shutter_drive", "extension", or the kind of the catalogue article. */
    QString kind = QStringLiteral("other");
    QString name;
    double qty = 0;
    /** Shown unchanged ("m²" for articles priced by the square metre). */
    QString unit = QStringLiteral("pcs");
    /** Selling amount of the extra in euro: its quantity times the article's price, in cents. */
    double price = 0;
    /** Cost amount in euro. */
    double cost = 0;
    std::optional<QString> articleId;

    static ItemExtra fromJson(const Json &extra);
    /** kind, name, qty, unit, price, cost, and article_id only when set. */
    Json toJson() const;
    /** The name alone for one piece; else name, " · ", the quantity (whole, or with two
     *  decimals), a blank and the unit. */
    QString label() const;

    bool operator==(const ItemExtra &) const = default;
};

} // namespace mirovel::data
