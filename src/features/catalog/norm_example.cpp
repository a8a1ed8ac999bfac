/*
 * Works out what a norm rule yields for one fixed window, so that a table row can show a tangible
 * quantity, and lists the variable names a formula may use. Both functions start from the same
 * cached sample variables and add N themselves, so the names accepted in a formula are the ones
 * its example is evaluated with.
 */
#include "features/catalog/norm_example.h"

#include "catalog/catalog.h"
#include "engine/construction.h"
#include "engine/design.h"
#include "engine/formula.h"
#include "engine/system_geometry.h"
#include "shared/formats.h"

#include <cmath>

namespace mirovel::features::catalog {

namespace {

/** The sample's variables, quantity 1; its construction is made once, at first use. */
const engine::FormulaVariables &sampleVariables()
{
    static const engine::FormulaVariables variables = [] {
        const engine::Design design = engine::Design::columns(
            {engine::Opening::tiltTurnLeft, engine::Opening::tiltTurnRight}, 1300, 1400);
        return engine::Construction::of(design, engine::SystemGeometry{}).variables(1);
    }();
    return variables;
}

} // namespace

QString normExample(const mirovel::catalog::CatalogNorm &rule)
{
    // A copy, since N differs from rule to rule while the sample is shared and const.
    engine::FormulaVariables variables = sampleVariables();
    const bool everyProduct = !rule.opening || rule.opening->empty();
    // The formula N*3 thus shows 6 for tilt_turn, 3 for turn and 0 without a family.
    variables.set("N", everyProduct ? 0 : *rule.opening == "tilt_turn" ? 2 : 1);
    // Parsing and evaluating a stored formula: one that does not hold shows "!" in its row.
    try {
        const double value = engine::Formula::parse(rule.qtyFormula).eval(variables);
        // An infinite or NaN result is a value, not an exception, so the catch below would miss
        // it.
        if (!std::isfinite(value))
            return QStringLiteral("!");
        return shared::qtyText(value);
    } catch (...) {
        return QStringLiteral("!");
    }
}

const std::set<std::string, std::less<>> &normVariableNames()
{
    static const std::set<std::string, std::less<>> names = [] {
        std::set<std::string, std::less<>> set;
        for (const auto &[name, value] : sampleVariables())
            set.insert(name);
        set.insert("N");
        return set;
    }();
    return names;
}

} // namespace mirovel::features::catalog
