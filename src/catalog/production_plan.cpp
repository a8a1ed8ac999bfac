#include "catalog/production_plan.h"

#include "catalog/catalog.h"
#include "engine/divider_names.h"
#include "engine/rounding.h"

#include <algorithm>
#include <unordered_map>

namespace mirovel::catalog {

namespace {

/** Where a role's article plan stands: adapters first, then the order the workshop cuts in. */
int roleRank(engine::PieceRole role)
{
    using engine::PieceRole;
    switch (role) {
    case PieceRole::adapter:
        return 0;
    case PieceRole::frame:
        return 1;
    case PieceRole::sash:
        return 2;
    case PieceRole::mullion:
        return 3;
    case PieceRole::transom:
        return 4;
    case PieceRole::threshold:
        return 5;
    case PieceRole::bead:
        return 6;
    case PieceRole::reinforcement:
        return 7;
    }
    return 0;
}

/** The pieces of one article, gathered over every position before the bars are laid out. */
struct Group
{
    engine::ArticleRef article;
    engine::PieceRole role;
    std::vector<engine::CutRequest> requests;
};

} // namespace

int ArticlePlan::barLength() const
{
    return article.barLength.value_or(kDefaultBarLength);
}

double ArticlePlan::yieldPercent() const
{
    return plan.yieldRate() * 100.0;
}

double GlassLine::area() const
{
    return width * height / 1'000'000.0 * qty;
}

bool ProductionPlan::hasCuts() const
{
    return std::any_of(articles.begin(), articles.end(),
                       [](const ArticlePlan &a) { return !a.plan.bars.empty() || !a.plan.unplaced.empty(); });
}

ProductionPlan ProductionPlan::of(const std::vector<data::OrderItem> &items, const Catalog &catalog)
{
    ProductionPlan result;
    // Without a profile system no window can be built: its pieces and panes stay unplanned.
    result.planned = !catalog.systems().empty();
    std::unordered_map<std::string, const engine::GlassRef *> glassById;
    for (const engine::GlassRef &glass : catalog.glass())
        glassById.emplace(glass.id, &glass);

    // Keyed by article, in the order first met: two roles or systems sharing an article share its bars.
    std::vector<Group> groups;
    std::unordered_map<std::string, std::size_t> groupOf;
    for (const data::OrderItem &item : items) {
        if (item.design.glassOnly()) {
            // Glass bought alone has no frame to cut: one pane of the position's size, named by the
            // catalogue's glass or, when the catalogue has no such type, by the position's own name.
            const auto glass = glassById.find(item.meta.glass.toStdString());
            std::optional<QString> name;
            if (glass != glassById.end())
                name = QString::fromStdString(glass->second->name);
            else if (!item.name.trimmed().isEmpty())
                name = item.name;
            result.glass.push_back(GlassLine{item.position, QStringLiteral("A1"), name,
                                             engine::roundMm(item.design.width()),
                                             engine::roundMm(item.design.height()), item.qty});
            continue;
        }
        if (!result.planned)
            continue;
        const engine::SystemRef &system = *catalog.system(item.meta.system.toStdString());
        const engine::Construction construction = engine::Construction::of(item.design, system.geometry);
        // The cutter matches a piece to the drawing by these names, not by the ids editing gave.
        const engine::DividerNames names(item.design);
        std::vector<std::string> labels;
        labels.reserve(construction.pieces().size());
        for (const engine::Piece &piece : construction.pieces())
            labels.push_back(names.label(piece.label));
        for (int unit = 1; unit <= item.qty; ++unit) {
            const std::string prefix =
                (item.qty >= 2 ? item.position + QLatin1Char('/') + QString::number(unit) : item.position)
                    .toStdString() +
                " · ";
            for (std::size_t i = 0; i < construction.pieces().size(); ++i) {
                const engine::Piece &piece = construction.pieces()[i];
                const auto article = system.roleArticles.find(piece.role);
                if (article == system.roleArticles.end())
                    continue;
                auto [found, added] = groupOf.try_emplace(article->second.id, groups.size());
                if (added)
                    groups.push_back(Group{article->second, piece.role, {}});
                groups[found->second].requests.push_back(engine::CutRequest{
                    engine::roundMm(piece.length), prefix + labels[i], piece.angle1, piece.angle2});
            }
        }
        const std::string positionGlass = item.meta.glass.toStdString();
        for (const engine::GlassPane &pane : construction.panes()) {
            std::optional<QString> name;
            if (pane.panel) {
                name = QString::fromStdString(catalog.panel().name);
            } else {
                // A leaf with a glass of its own (frosted in a bathroom sash) is glazed with it.
                const bool ownGlass = pane.glassId && !pane.glassId->empty();
                const auto glass = glassById.find(ownGlass ? *pane.glassId : positionGlass);
                if (glass != glassById.end())
                    name = QString::fromStdString(glass->second->name);
            }
            result.glass.push_back(GlassLine{item.position, QString::fromStdString(pane.leafId), name,
                                             engine::roundMm(pane.width), engine::roundMm(pane.height),
                                             item.qty, pane.panel});
        }
    }

    for (Group &group : groups) {
        ArticlePlan plan{group.article, group.role, {}};
        plan.plan = engine::optimiseCuts(group.requests, plan.barLength());
        result.articles.push_back(std::move(plan));
    }
    std::stable_sort(
        result.articles.begin(), result.articles.end(),
        [](const ArticlePlan &a, const ArticlePlan &b) { return roleRank(a.role) < roleRank(b.role); });
    return result;
}

} // namespace mirovel::catalog
