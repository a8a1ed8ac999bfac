#pragma once

#include <QString>
#include <set>
#include <string>

namespace mirovel::catalog {
struct CatalogNorm;
}

namespace mirovel::features::catalog {

/** The quantity a norm rule gives for the fixed sample window (two tilt-turn sashes side by side,
 *  1300 × 1400 mm, the default profile geometry, quantity 1), as a quantity text ("7,40", "2"), or
 *  "!" when its formula does not parse or evaluate. N is 2 for a tilt-turn rule (the sample's two
 *  sashes), 1 for any other family (the quantity per sash) and 0 for a rule of every product.
 *  The sample is built once per run; each formula text is parsed once per run. */
QString normExample(const mirovel::catalog::CatalogNorm &rule);

/** The names a norm formula may use: the sample construction's variables and N. */
const std::set<std::string, std::less<>> &normVariableNames();

} // namespace mirovel::features::catalog
