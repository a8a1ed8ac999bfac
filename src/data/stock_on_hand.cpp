/*
 * Adds up stock quantities per article. Both coroutines fetch their rows through Repo and hand
 * them to onHandByArticle(), so one article and the whole list follow the same rule.
 */
#include "data/stock_on_hand.h"

#include "data/repo.h"

namespace mirovel::data {

namespace {

Repo::RowsQuery levelsQuery()
{
    Repo::RowsQuery query;
    query.select = QStringLiteral("article_id, on_hand");
    query.order = QStringLiteral("article_id");
    query.ascending = true;
    return query;
}

} // namespace

std::map<std::string, double> onHandByArticle(const Json &levels)
{
    std::map<std::string, double> onHand;
    if (!levels.is_array())
        return onHand;
    for (const Json &row : levels) {
        const auto article = row.find("article_id");
        if (article == row.end() || !article->is_string())
            continue;
        const auto qty = row.find("on_hand");
        // A new article starts at 0, so rows of 5 and 2.5 give 7.5, and an article whose only
        // quantity is null still gets an entry of 0.
        onHand[article->get<std::string>()] +=
            qty != row.end() && qty->is_number() ? qty->get<double>() : 0.0;
    }
    return onHand;
}

QCoro::Task<std::map<std::string, double>> readOnHand(Repo &repo)
{
    const QString table = QStringLiteral("stock_levels");
    const Json levels = co_await repo.everyRow(table, levelsQuery());
    co_return onHandByArticle(levels);
}

// `articleId` is taken by value so that the coroutine's frame still owns it after the wait.
QCoro::Task<double> readOnHandOf(Repo &repo, std::string articleId)
{
    const QString table = QStringLiteral("stock_levels");
    Repo::RowsQuery query = levelsQuery();
    query.eq["article_id"] = articleId;
    const Json levels = co_await repo.everyRow(table, query);
    const std::map<std::string, double> onHand = onHandByArticle(levels);
    const auto found = onHand.find(articleId);
    co_return found == onHand.end() ? 0.0 : found->second;
}

} // namespace mirovel::data
