#pragma once

// The app's codecs of the catalogue's tables: each column of a row is named here once, for the
// reader that builds the catalogue and for the writers that store what a form changed.

#include "catalog/catalog.h"
#include "engine/json.h"

#include <stdexcept>

namespace mirovel::catalog {

/** A row the catalogue cannot use: a required column is missing or a value has the wrong type. */
class BadRow : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** The value of a row's column; null when the row has none. */
const Json &rowField(const Json &row, const char *name);

/** An `articles` row as an article; its cost is left unset (it lives in `article_costs`). Throws
 *  BadRow. */
CatalogArticle articleFromRow(const Json &row);
/** The columns of an `articles` row that an article gives: every stored column but the id, the
 *  company and the activity flag. */
Json articleColumns(const CatalogArticle &article);
/** The article id and cost of an `article_costs` row. Throws BadRow. */
std::pair<std::string, double> articleCostFromRow(const Json &row);

/** A `systems` row as a system. Throws BadRow. */
CatalogSystem systemFromRow(const Json &row);
/** A `glass_types` row as a glass type, its cost unset. Throws BadRow. */
engine::GlassRef glassFromRow(const Json &row);
/** The glass id and cost per m² of a `glass_costs` row. Throws BadRow. */
std::pair<std::string, double> glassCostFromRow(const Json &row);
/** A `colors` row as a colour and its "#RRGGBB" screen colour text. Throws BadRow. */
std::pair<engine::ColorRef, std::string> colorFromRow(const Json &row);
/** A `norms` row as a norm rule. Throws BadRow. */
CatalogNorm normFromRow(const Json &row);

} // namespace mirovel::catalog
