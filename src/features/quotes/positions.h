#pragma once

#include "catalog/configured_item.h"
#include "data/quote_item.h"
#include "data/repo.h"
#include "engine/json.h"

#include <QColor>
#include <QString>
#include <optional>

namespace mirovel::catalog {
class Catalog;
}

namespace mirovel::engine {
struct Quote1;
}

namespace mirovel::features::quotes {

/** The bill of materials of one unit: one entry {article_id, qty, unit, label} per priced line
 *  that has an article, in line order, its quantity rounded to 3 decimals. Production takes a
 *  position's material from it and the service prices it for users who may not see costs, so the
 *  lines of the shutter, drive, extensions and add-ons are in it too. */
Json billOfMaterials(const engine::Quote1 &unit);

/** What storing a configured position writes: the typed price (manual) or the computed total,
 *  the unit cost only for a user who may see costs (the service prices the bill for the others),
 *  the extras as configured and the bill. `existingId` keeps a stored position's id, label and
 *  place; none makes a new one at the end. */
data::Repo::ItemInput positionInput(const catalog::ConfiguredItem &configured, const QString &quoteId,
                                    const std::optional<QString> &existingId, bool seesCosts);

/** The configurator's input for a stored position; `resetPrice` leaves a typed price out, so the
 *  computed price shows. */
catalog::ConfiguratorInput configuratorInput(const data::QuoteItem &item, bool resetPrice);

/** The configurator's input that opens it again on exactly what the user configured. */
catalog::ConfiguratorInput configuratorInput(const catalog::ConfiguredItem &configured);

/** The drawing colour of a catalogue colour for thumbnails: none for an unknown id and for a
 *  colour whose relative luminance is above 0.8 (a very light frame keeps the default look). */
std::optional<QColor> tone(const catalog::Catalog &catalog, const QString &colorId);

/** The outer size of a position, "W × H mm" without the unit when `unit` is false: the width with
 *  the side extensions, the height with the shutter box and the extensions, in whole millimetres. */
QString outerSize(const engine::Design &design, bool unit = true);

} // namespace mirovel::features::quotes
