#pragma once

#include "data/item_extra.h"
#include "engine/design.h"
#include "engine/pricing.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace mirovel::l10n {
class S;
}

namespace mirovel::catalog {

/** What the opener of the configurator hands in (the quote editor, the sketch import): the position to
 *  edit; every field may be left out for a new position. */
struct ConfiguratorInput
{
    /** The design to edit; none starts two tilt-turn columns 1300 × 1400. */
    std::optional<engine::Design> design;
    int qty = 1;
    std::optional<double> manualPrice;
    /** The stored position name; one equal to the automatic name keeps following the design. */
    std::optional<QString> name;
    /** Article ids of the position's stored extra lines, in their stored order. */
    std::vector<std::string> extraIds;
    std::optional<std::string> systemId;
    std::optional<std::string> glassId;
    std::optional<std::string> colorInId;
    std::optional<std::string> colorOutId;
    /** "window", "door", "balcony_door", "sliding", "fixed" or "shutter"; none is "window". */
    std::optional<QString> kind;
    /** The position is stored already: finishing saves it rather than adds it. */
    bool stored = false;
};

/** One finished position as the configurator hands it to whoever stores it (the quote editor, the
 *  sketch import). The receiver owns it. Its unit price is `manualPrice` when given, else
 *  `quote.total`; `quote.cost` is its unit cost. */
struct ConfiguredItem
{
    /** The unit price typed by the user; none: the computed price applies. */
    std::optional<double> manualPrice;
    /** Shutter, drive, extension-profile and add-on lines, texts in the language of the moment. */
    std::vector<data::ItemExtra> extras;
    engine::Design design;
    int qty = 1;
    /** The priced unit with the extra lines, as the price card showed it. */
    engine::Quote1 quote;
    std::string systemId;
    std::string glassId;
    std::string colorInId;
    std::string colorOutId;
    /** "window", "door", "balcony_door", "sliding", "fixed" or "shutter". */
    QString kind;
    /** The name shown in the configurator's top bar: the user's own, else the automatic one. */
    QString name;
};

/** The automatic name of a position: the kind's word ("door" Door, "balcony_door" Balcony door,
 *  "sliding" Sliding, "fixed" Fixed, "shutter" Roller shutter, anything else Window), followed by
 *  " · ", the number of fields and the word for fields when the design has two or more leaves,
 *  e.g. "Window · 2 fields". */
QString autoPositionName(const l10n::S &s, const QString &kind, const engine::Design &design);

} // namespace mirovel::catalog
