#pragma once

#include "engine/json.h"

#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mirovel::catalog {
class Catalog;
struct CatalogArticle;
} // namespace mirovel::catalog

namespace mirovel::features::stock {

enum class StockState { out, low, ok };

/** Low: the article has a minimum and less than it on hand. An article without a minimum never is. */
bool isLow(const catalog::CatalogArticle &article, double onHand);
/** Out at 0 or less, else low below the minimum, else OK. */
StockState stockState(const catalog::CatalogArticle &article, double onHand);

/** One stocked article with what is on hand. */
struct StockLine
{
    const catalog::CatalogArticle *article = nullptr;
    double onHand = 0;
};

/** Every article that is stocked (any kind but "other") in catalogue order, with its stock. */
std::vector<StockLine> stockLines(const catalog::Catalog &catalog,
                                  const std::map<std::string, double> &onHand);

/** The figures over the tiles: stocked articles, how many are low, and the stock's worth at cost
 *  (negative stock lowers it; an article without a cost counts as 0). */
struct StockFigures
{
    int articles = 0;
    int low = 0;
    double value = 0;
};
StockFigures stockFigures(const std::vector<StockLine> &lines);

/** The kinds of the movement form. */
enum class Movement { in, out, count };

/** The stock move that books `qty` of `movement` against `onHand` (a count books the difference to
 *  it); none when it would move nothing. The service fills in who booked it. */
std::optional<Json> movementRow(Movement movement, double qty, double onHand, const std::string &articleId,
                                const QString &note);

/** What "Add what is low" orders of a low article: twice its minimum less what is on hand, rounded up. */
double reorderQty(double minimum, double onHand);

} // namespace mirovel::features::stock
