#pragma once

#include "engine/design.h"

#include <QList>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace mirovel::l10n {
class S;
}

namespace mirovel::drawing {
struct DimHit;
}

namespace mirovel::features::configurator {

// What the drawing's pop-up menus and its dimension dialog offer, and the design each choice gives.
// Every choice is computed from the design the menu was opened on.

/** One entry of a pop-up menu: the value it closes the menu with and its text. */
struct MenuItem
{
    QString value;
    QString text;
    /** Shown in the danger colour: it removes something. */
    bool danger = false;
};

/** The menu of a tapped field: its openings for the kind and the structure entries. */
struct FieldMenu
{
    /** "FIELD A1 · OPENING". */
    QString header;
    QList<engine::Opening> openings;
    engine::Opening current = engine::Opening::fixed;
    /** "panel" or "glass", "cols", "rows", then "adL", "adR", "noAd", "merge" where they apply. */
    std::vector<MenuItem> items;
};

/** What a choice does: a new design, a refusal to show as an error, or nothing (both empty). */
struct MenuOutcome
{
    std::optional<engine::Design> design;
    QString refusal;
};

/** None unless the id names a leaf of a design that is not a shutter alone. */
std::optional<FieldMenu> fieldMenuOf(const engine::Design &design, const std::string &leafId,
                                     const QString &kind, const l10n::S &s);
/** A value of the field menu applied to the leaf. A split whose result fails the design's checks is
 *  refused; when the design failed them already, the refusal says that instead of blaming the field. */
MenuOutcome fieldChoice(const engine::Design &design, const std::string &leafId, const QString &value,
                        const l10n::S &s);

/** The entries of a tapped mullion, transom or adapter; none unless the id names a division. */
std::optional<std::vector<MenuItem>> dividerMenuOf(const engine::Design &design,
                                                   const std::string &divisionId, const l10n::S &s);
MenuOutcome dividerChoice(const engine::Design &design, const std::string &divisionId, int index,
                          const QString &value, const l10n::S &s);

/** "Width" or "Height" for the overall chain, else "Field width" or "Field height". */
QString dimensionTitle(const drawing::DimHit &segment, const l10n::S &s);
/** A tapped segment set to `value` mm. Under 0.5 mm of change, an overall size whose frame would be
 *  under 300 mm and a segment that matches no part change nothing; a part size the engine refuses
 *  (either side under 200 mm) is refused with a message. */
MenuOutcome dimensionChoice(const engine::Design &design, const drawing::DimHit &segment, double value,
                            const l10n::S &s);

} // namespace mirovel::features::configurator
