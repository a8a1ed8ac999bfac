/*
 * Judges stock against an article's minimum and turns a user's stock movement into the row that
 * books it. The functions keep no state: the caller supplies the levels by article id, and an id
 * without an entry counts as 0 on hand. The tiles, the figures and the order suggestions share one
 * test for "low", so they agree on it.
 */
#include "features/stock/stock_levels.h"

#include "catalog/catalog.h"
#include "shared/formats.h"

#include <cmath>

namespace mirovel::features::stock {

bool isLow(const catalog::CatalogArticle &article, double onHand)
{
    // Strictly less: with a minimum of 5, an article with 5 on hand is not low and one with 4.9
    // is.
    return article.minStock && onHand < *article.minStock;
}

StockState stockState(const catalog::CatalogArticle &article, double onHand)
{
    // Comes before the test for low, so an article at 0 is out even when it also lies below its
    // minimum.
    if (onHand <= 0)
        return StockState::out;
    return isLow(article, onHand) ? StockState::low : StockState::ok;
}

std::vector<StockLine> stockLines(const catalog::Catalog &catalog,
                                  const std::map<std::string, double> &onHand)
{
    std::vector<StockLine> lines;
    for (const catalog::CatalogArticle &article : catalog.articles()) {
        if (article.kind == "other")
            continue;
        const auto found = onHand.find(article.id);
        // The line points into the catalogue, so it must not be used after the catalogue is gone.
        lines.push_back({&article, found == onHand.end() ? 0.0 : found->second});
    }
    return lines;
}

StockFigures stockFigures(const std::vector<StockLine> &lines)
{
    StockFigures figures;
    for (const StockLine &line : lines) {
        ++figures.articles;
        // Uses isLow and not stockState, so an article that is out counts as low too, provided it
        // has a minimum.
        figures.low += isLow(*line.article, line.onHand) ? 1 : 0;
        figures.value += line.onHand * line.article->cost.value_or(0);
    }
    return figures;
}

std::optional<Json> movementRow(Movement movement, double qty, double onHand, const std::string &articleId,
                                const QString &note)
{
    // The sign carries the direction: taking out 3 books -3, and counting 7 against 10 on hand
    // books -3 as an adjustment.
    double signedQty = qty;
    const char *kind = "purchase";
    if (movement == Movement::out) {
        kind = "consume";
        signedQty = -qty;
    } else if (movement == Movement::count) {
        kind = "adjust";
        signedQty = qty - onHand;
    }
    if (signedQty == 0)
        return std::nullopt;
    return Json{{"article_id", articleId},
                {"kind", kind},
                {"qty", signedQty},
                {"note", note.trimmed().isEmpty() ? Json() : Json(note.toStdString())}};
}

// A minimum of 2.5 with 1.2 on hand leaves 3.8 and orders 4. Negative stock raises the order: a
// minimum of 5 with -1 on hand orders 11.
double reorderQty(double minimum, double onHand)
{
    // A hair below the whole number first, so a difference of decimals that lands a binary
    // remainder above it does not order one more.
    return std::ceil(2 * minimum - onHand - 1e-9);
}

} // namespace mirovel::features::stock
