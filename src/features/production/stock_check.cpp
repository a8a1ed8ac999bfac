/*
 * Turns an order's bills of materials into what production takes from stock and what is missing
 * for it. orderNeed sums the demand per article; its result feeds both shortagesOf, which compares
 * it with the stock on hand, and consumeMoves, which turns it into negative stock moves.
 * bannerText then words the list of shortages and shortageQuantity their numbers. No state is kept
 * between calls.
 */
#include "features/production/stock_check.h"

#include "catalog/catalog.h"
#include "features/production/production_texts.h"
#include "l10n/formats.h"
#include "l10n/strings.h"

#include <QStringList>
#include <cmath>
#include <unordered_map>

namespace mirovel::features::production {

Need orderNeed(const std::vector<data::OrderItem> &items, const catalog::Catalog &catalog)
{
    Need need;
    std::unordered_map<std::string, std::size_t> index;
    for (const data::OrderItem &item : items) {
        for (const data::OrderItem::BomLine &line : item.bom) {
            const std::string id = line.articleId.toStdString();
            if (!catalog.article(id))
                continue;
            // need.size() is the slot a new article is about to take; a known id keeps its first
            // slot. Lines A 2, B 1, A 3 in a position of quantity 1 give A 5, then B 1.
            const auto [at, added] = index.try_emplace(id, need.size());
            if (added)
                need.emplace_back(line.articleId, 0.0);
            need[at->second].second += line.qty * item.qty;
        }
    }
    return need;
}

std::vector<Shortage> shortagesOf(const Need &need, const std::map<std::string, double> &onHand,
                                  const catalog::Catalog &catalog)
{
    std::vector<Shortage> shortages;
    for (const auto &[articleId, quantity] : need) {
        const std::string id = articleId.toStdString();
        const auto stocked = onHand.find(id);
        const double have = stocked == onHand.end() ? 0.0 : stocked->second;
        // 2.004 needed with 2 on hand is skipped, 2.01 is kept.
        if (quantity - have <= 0.005)
            continue;
        const catalog::CatalogArticle *article = catalog.article(id);
        if (!article || article->kind == "other")
            continue;
        shortages.push_back(Shortage{have, QString::fromStdString(article->name), quantity,
                                     QString::fromStdString(article->unit)});
    }
    return shortages;
}

Json consumeMoves(const Need &need)
{
    // Starts as an array so that an empty need gives [] and not null.
    Json moves = Json::array();
    for (const auto &[articleId, quantity] : need)
        moves.push_back(
            Json{{"article_id", articleId.toStdString()}, {"qty", -std::round(quantity * 1000.0) / 1000.0}});
    return moves;
}

QString bannerText(const l10n::S &s, const std::vector<Shortage> &shortages)
{
    QStringList names;
    for (std::size_t i = 0; i < shortages.size() && i < 3; ++i)
        names << shortages[i].name;
    QString text = names.join(QStringLiteral(", "));
    if (shortages.size() > 3)
        text += QStringLiteral("…");
    return texts::shortBanner(s, int(shortages.size()), text);
}

QString shortageQuantity(double value, const l10n::S &s)
{
    return l10n::quantityText(std::round(value * 100.0) / 100.0, s.lang(), l10n::Minus::hyphen);
}

} // namespace mirovel::features::production
