#pragma once

#include "engine/json.h"

#include <QString>

namespace mirovel::data {

/** What a position is made of: stored as the `meta` object inside the design JSON of
 *  quote and order positions. */
struct ItemMeta
{
    QString system;
    QString glass;
    QString colorIn;
    QString colorOut;
    /** "window", "fixed", "balcony_door", "door", "sliding", "shutter", or "glass" for
     *  glass-only rows. */
    QString kind = QStringLiteral("window");

    /** A missing or null object gives all defaults. */
    static ItemMeta fromJson(const Json &meta);
    /** Always all five keys: system, glass, color_in, color_out, kind. */
    Json toJson() const;

    bool operator==(const ItemMeta &) const = default;
};

} // namespace mirovel::data
