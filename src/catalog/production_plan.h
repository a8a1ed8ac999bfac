#pragma once

#include "data/order_item.h"
#include "engine/construction.h"
#include "engine/cutting.h"
#include "engine/pricing.h"

#include <QString>
#include <optional>
#include <vector>

namespace mirovel::catalog {

class Catalog;

/** The stock bar length (mm) of an article without one of its own. */
inline constexpr int kDefaultBarLength = 6500;

/** The pieces of one profile article laid out on new stock bars. */
struct ArticlePlan
{
    engine::ArticleRef article;
    /** The role of the first piece that brought the article into the plan. */
    engine::PieceRole role = engine::PieceRole::frame;
    /** Its bars, and the pieces longer than a bar in `unplaced`. */
    engine::CutPlan plan;

    /** The article's bar length, or kDefaultBarLength. */
    int barLength() const;
    /** The cut length over the stock length × 100; 100 without stock. */
    double yieldPercent() const;
};

/** One glass pane or panel of a position. */
struct GlassLine
{
    /** The position label, "P1". */
    QString position;
    /** The leaf's id in the design, "A1". */
    QString pane;
    /** The glass type's or panel's name; none for a glass the catalogue lacks. */
    std::optional<QString> name;
    /** Whole millimetres. */
    double width = 0;
    double height = 0;
    /** The position's quantity: each pane of a position is listed once. */
    int qty = 0;
    /** A panel rather than glass: named by the catalogue's panel, and never counted as glass. */
    bool panel = false;

    /** Width × height / 1,000,000 × qty, in m². */
    double area() const;
};

/** What the workshop cuts and glazes for an order: the pieces of every produced unit on stock bars per
 *  profile article, and one line per glass pane or panel. Worked out from the order's positions and a
 *  catalogue snapshot, never stored; a value, so it can be built off the UI thread. */
struct ProductionPlan
{
    /** Ordered by role: adapters, frame, sash, mullion, transom, threshold, bead, reinforcement. */
    std::vector<ArticlePlan> articles;
    /** In the order of the positions and, within one, of its panes. */
    std::vector<GlassLine> glass;
    /** False when the catalogue has no profile system: no window's pieces or panes could be planned
     *  (glass-only positions still have their lines). */
    bool planned = true;

    /** The plan of `items` on `catalog`. A position's system is the catalogue's system of its meta
     *  id, else the first; a piece whose role has no article is left out. Every bar is a new bar:
     *  stored offcuts are not offered. A pane's glass is the leaf's own, else the position's; a glass
     *  id the catalogue lacks gives a line without a name. A glass-only position is one pane of its
     *  own size and nothing to cut. */
    static ProductionPlan of(const std::vector<data::OrderItem> &items, const Catalog &catalog);

    /** Whether the plan has anything to print: a bar or a piece too long for one. */
    bool hasCuts() const;
};

} // namespace mirovel::catalog
