#pragma once

#include "data/order_item.h"
#include "engine/json.h"

#include <QString>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mirovel::catalog {
class Catalog;
}

namespace mirovel::l10n {
class S;
}

namespace mirovel::features::production {

/** How much of each catalogue article an order needs, in the article's unit, in the order the
 *  articles are first met in the positions' bills of materials. */
using Need = std::vector<std::pair<QString, double>>;

/** An article the order needs more of than there is in stock. */
struct Shortage
{
    double have = 0;
    QString name;
    double need = 0;
    QString unit;
};

/** The need of `items`: each bill line's quantity × its position's quantity, summed per article;
 *  lines naming an article the catalogue lacks are left out. */
Need orderNeed(const std::vector<data::OrderItem> &items, const catalog::Catalog &catalog);

/** The articles short in stock: need − on hand above 0.005 (less is rounding), articles of kind
 *  "other" never. `onHand` is per article id (data::onHandByArticle); an article without an entry
 *  has nothing on hand. */
std::vector<Shortage> shortagesOf(const Need &need, const std::map<std::string, double> &onHand,
                                  const catalog::Catalog &catalog);

/** The moves of an order's need as consume_order takes them, one {article_id, qty} per article, all
 *  sent in one call: the quantity is minus the need rounded to three decimals. */
Json consumeMoves(const Need &need);

/** The shortage banner: the count and the names of the first three, "…" after them when more. */
QString bannerText(const l10n::S &s, const std::vector<Shortage> &shortages);

/** A quantity of the shortage dialog: rounded to two decimals, then whole without decimals, else
 *  with two and a decimal comma. */
QString shortageQuantity(double value, const l10n::S &s);

} // namespace mirovel::features::production
