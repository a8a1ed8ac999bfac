#pragma once

#include "data/item_extra.h"
#include "engine/design.h"
#include "engine/pricing.h"

#include <QString>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace mirovel::l10n {
class S;
}

namespace mirovel::catalog {

class Catalog;
struct CatalogArticle;

/** One extra line of a position as priced: its amounts, unit and article, and how its name is
 *  written. The name is written in the language asked for each time, so one price serves a screen
 *  and a document in any language; the catalogue's own names stay as the catalogue gives them. */
struct PricedExtra
{
    /** Every field but the name, which stays empty here. */
    data::ItemExtra extra;
    std::function<QString(const l10n::S &)> name;

    /** The line with its name in the language of `s`. */
    data::ItemExtra named(const l10n::S &s) const;
};

/** The lines with their names in the language of `s`, in the same order. */
std::vector<data::ItemExtra> named(const std::vector<PricedExtra> &lines, const l10n::S &s);

/** A position priced in no language: what `PositionPricer::price` gives. */
struct PositionPrice
{
    /** One piece: the engine's lines, then one line per extra line with its name left empty, and the
     *  total and cost with the extras. The engine's own price itself when there are no extras. */
    engine::Quote1 quote;
    /** Shutter lines, extension lines, then the selected add-ons. */
    std::vector<PricedExtra> extras;

    /** The extra lines named in the language of `s`. */
    std::vector<data::ItemExtra> namedExtras(const l10n::S &s) const;
    /** The piece with its extra lines named in the language of `s`. */
    engine::Quote1 namedQuote(const l10n::S &s) const;
};

/** Prices one configured position as a whole: the engine's price of one unit plus the lines of
 *  its roller shutter and drive, its extension profiles and the add-ons the user ticked. A value
 *  without state: every call computes afresh and returns what the caller then owns. Line amounts
 *  are euro rounded to cents (halves away from zero); a cost the catalogue does not give counts 0
 *  in the extra lines. No price depends on a language: the words of a line are written later, in
 *  the language of whoever shows or prints it. */
class PositionPricer
{
public:
    /** `kind` is the position kind ("window", "door", …), carried for the callers; no price
     *  depends on it. `extraIds` are the ids of the selected add-on articles. */
    PositionPricer(std::shared_ptr<const Catalog> catalog, engine::Design design, engine::SystemRef system,
                   engine::GlassRef glass, engine::ColorRef colorIn, engine::ColorRef colorOut, QString kind,
                   int qty, std::set<std::string> extraIds = {});

    const Catalog &catalog() const { return *m_catalog; }
    const engine::Design &design() const { return m_design; }
    const QString &kind() const { return m_kind; }
    int qty() const { return m_qty; }

    /** The engine's price of one unit, with the catalogue's panel and the system's norm rules. */
    engine::Quote1 base() const;
    /** The shutter's own article when the catalogue has it as a shutter, else its first shutter
     *  article; null without a shutter or without shutter articles. */
    const CatalogArticle *shutterArticle() const;
    /** The quantity of an add-on for this design, to two decimals: the frame area for "m2", the
     *  width in metres for "m" (100 mm more for a sill), 1 otherwise. */
    double extraQty(const CatalogArticle &article) const;
    /** The shutter line and the drive line, or nothing without a shutter. */
    std::vector<PricedExtra> shutterExtras() const;
    /** The extension lines of the bottom, top, left and right sides, in that order. */
    std::vector<PricedExtra> extensionExtras() const;
    /** The priced position (one piece) with its extra lines. */
    PositionPrice price() const;

private:
    std::shared_ptr<const Catalog> m_catalog;
    engine::Design m_design;
    engine::SystemRef m_system;
    engine::GlassRef m_glass;
    engine::ColorRef m_colorIn;
    engine::ColorRef m_colorOut;
    QString m_kind;
    int m_qty;
    std::set<std::string> m_extraIds;
};

} // namespace mirovel::catalog
