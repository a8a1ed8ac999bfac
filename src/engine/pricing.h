#pragma once

#include "engine/construction.h"
#include "engine/design.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirovel::engine {

/** Units of measure of catalogue articles; catalogue units are matched by these names. */
enum class Unit { m, bar, pcs, m2, kg, set, l, pack };

std::string toName(Unit unit);
/** The unit of exactly that name, or nullopt for a name that is none of them. */
std::optional<Unit> parseUnit(std::string_view name);

/** How a system's unit total is formed. Every catalogue system carries `costPlus`, the sum of the
 *  priced lines. `perArea` and `flat` are reserved for systems priced by their frame area or at a
 *  flat amount; no catalogue supplies that amount yet, so they are priced like `costPlus`. */
enum class PriceMode { costPlus, perArea, flat };

std::string toName(PriceMode mode);

/** An article as pricing reads it. Prices and costs are per unit, in the company's currency. */
struct ArticleRef
{
    std::optional<double> weightPerUnit; // kg per unit; per metre for profiles
    std::string id;
    std::string code;
    std::string name;
    Unit unit = Unit::pcs;
    double sellPrice = 0.0;
    std::optional<double> cost;
    double wastePct = 0.0;        // waste allowance in %
    std::optional<int> barLength; // stock bar length in mm
    bool colorDependent = false;  // the colour surcharge applies
};

/** A profile system as pricing reads it. */
struct SystemRef
{
    std::optional<double> uf; // frame transmittance, W/(m²·K)
    std::string id;
    std::string name;
    SystemGeometry geometry;
    PriceMode mode = PriceMode::costPlus;
    /** The profile article of each role; a role without one is not priced. */
    std::map<PieceRole, ArticleRef> roleArticles;
};

/** A glass type, or the catalogue's panel. */
struct GlassRef
{
    bool favourite = false;
    std::optional<double> ug; // W/(m²·K); for the panel its U value
    std::string id;
    std::string name;
    double priceM2 = 0.0;
    std::optional<double> costM2;
    double minArea = 0.0; // least billed area per pane, m²
    /** The catalogue's code, "" when it has none; it tells apart glass types of like names. */
    std::string code = {};
};

struct ColorRef
{
    std::string id;
    std::string name;
    double surchargePct = 0.0;
    /** The catalogue's code (such as a RAL number), "" when it has none. */
    std::string code = {};
};

/** One consumption rule of a system: how much of an article one unit uses. */
struct NormRule
{
    ArticleRef article;
    std::string qtyFormula;
    std::optional<std::string> condition;
    std::optional<std::string> opening; // an opening family, e.g. "door"
};

/** Everything one pricing run needs. */
struct PricingInput
{
    Design design;
    SystemRef system;
    int qty = 1; // units of the position; formulas only see it as Q
    GlassRef glass;
    GlassRef panel;
    ColorRef colorIn;
    ColorRef colorOut;
    std::vector<NormRule> norms; // in catalogue order
    /** Per-leaf glass; empty prices every glass pane with `glass`. */
    std::map<std::string, GlassRef> glassById;
};

/** One priced line; `price` is the line's amount, not rounded. */
struct PriceLine
{
    std::string name;
    double qty = 0.0;
    Unit unit = Unit::pcs;
    double price = 0.0;
    std::optional<std::string> articleId;
    std::optional<double> cost;
};

/** One priced unit. */
struct Quote1
{
    std::vector<PriceLine> lines; // profiles, then panes, then norm rules
    double total = 0.0;           // rounded to cents
    std::optional<double> cost;   // rounded to cents; absent when any line lacks a cost
    Construction construction;
    std::vector<std::string> warnings; // validation codes, then "norm:<code>:<message>"
};

/** The leaf's own glass type when `glassById` knows its id, else the position's glass (may be null). */
const GlassRef *leafGlass(const std::optional<std::string> &glassId, const GlassRef *positionGlass,
                          const std::map<std::string, GlassRef> &glassById);

/** Prices one unit of a design. Never fails because of a formula: each bad norm rule becomes a
 *  warning and adds no line, and the other rules and the total are unaffected. */
Quote1 priceProduct(const PricingInput &input);

} // namespace mirovel::engine
