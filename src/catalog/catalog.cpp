/*
 * Turns the flat rows of a company's catalogue into the structures that pricing looks up. The
 * constructor does the derivation once: it indexes articles by id, gives each system its role
 * articles and norm rules, and chooses the infill for panels. The lookups then read these results
 * or scan the stored vectors in order, and those that answer with pointers or references into the
 * catalogue rely on it staying alive. extensionStack() computes its answer on each call, searching
 * for the fewest profiles that cover a width.
 */
#include "catalog/catalog.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace mirovel::catalog {

namespace {

using engine::PieceRole;

/** Article kinds that fill a system's piece roles, in the order their roles are looked up. */
const std::pair<const char *, PieceRole> kRoleKinds[] = {
    {"frame", PieceRole::frame},         {"sash", PieceRole::sash},
    {"mullion", PieceRole::mullion},     {"transom", PieceRole::transom},
    {"glazing_bead", PieceRole::bead},   {"reinforcement", PieceRole::reinforcement},
    {"threshold", PieceRole::threshold}, {"adapter", PieceRole::adapter},
};

// Kinds outside the table, such as "shutter" or "sill", fill no role and give none.
std::optional<PieceRole> roleOfKind(const std::string &kind)
{
    for (const auto &[name, role] : kRoleKinds)
        if (kind == name)
            return role;
    return std::nullopt;
}

/** The infill the engine prices a panel leaf with when the catalogue has no panel article. */
engine::GlassRef builtInPanel()
{
    engine::GlassRef panel;
    panel.id = "demo-pn";
    panel.name = "Panel PVC 24 mm";
    panel.priceM2 = 45.0;
    panel.costM2 = 26.0;
    panel.minArea = 0.3;
    return panel;
}

// normsFor() returns a reference, so its empty answer needs a list that outlives the call; a local
// one would dangle.
const std::vector<engine::NormRule> &noRules()
{
    static const std::vector<engine::NormRule> s_none;
    return s_none;
}

} // namespace

engine::ArticleRef CatalogArticle::ref() const
{
    engine::ArticleRef ref;
    ref.weightPerUnit = weightPerUnit;
    ref.id = id;
    ref.code = code;
    ref.name = name;
    // The fallback to pieces means an unknown unit text raises no error here, so a misspelt unit
    // shows up only in the price.
    ref.unit = engine::parseUnit(unit).value_or(engine::Unit::pcs);
    ref.sellPrice = sellPrice;
    ref.cost = cost;
    ref.wastePct = wastePct;
    ref.barLength = barLengthMm;
    ref.colorDependent = colorDependent;
    return ref;
}

// Runs in dependent steps: the id indexes come first because the norm rules need them, and the
// articles are grouped by system before the roles are filled. The indexes hold positions in the
// vectors, so reordering or removing articles afterwards would make them point at the wrong ones.
Catalog::Catalog(std::vector<CatalogArticle> articles, ColorValues colorValues,
                 std::vector<engine::ColorRef> colors, std::vector<engine::GlassRef> glass,
                 std::vector<CatalogNorm> norms, std::vector<CatalogSystem> catalogSystems, bool isDemo)
    : m_articles(std::move(articles)), m_colorValues(std::move(colorValues)), m_colors(std::move(colors)),
      m_glass(std::move(glass)), m_norms(std::move(norms)), m_catalogSystems(std::move(catalogSystems)),
      m_isDemo(isDemo)
{
    // Norm rules reach an article through the last one of its id; lookups answer the first.
    std::unordered_map<std::string, std::size_t> lastOfId;
    m_articleIndex.reserve(m_articles.size());
    lastOfId.reserve(m_articles.size());
    for (std::size_t i = 0; i < m_articles.size(); ++i) {
        // emplace keeps an id's first position while insert_or_assign overwrites it. With the ids
        // a, b, a, the index answers 0 for a and lastOfId answers 2.
        m_articleIndex.emplace(m_articles[i].id, i);
        lastOfId.insert_or_assign(m_articles[i].id, i);
    }

    // Each system's role articles: the last article of a role wins (with articles ordered by
    // code, the highest code); without a transom article the mullion article serves transoms.
    std::unordered_map<std::string, std::vector<std::size_t>> articlesOfSystem;
    for (std::size_t i = 0; i < m_articles.size(); ++i)
        if (m_articles[i].systemId)
            articlesOfSystem[*m_articles[i].systemId].push_back(i);
    m_systems.reserve(m_catalogSystems.size());
    for (const CatalogSystem &system : m_catalogSystems) {
        engine::SystemRef ref;
        ref.uf = system.uf;
        ref.id = system.id;
        ref.name = system.name;
        ref.geometry = system.geometry;
        ref.mode = engine::PriceMode::costPlus;
        bool hasTransom = false;
        // A system without articles gets an empty list here, and so an engine system with no role
        // articles.
        const std::vector<std::size_t> &own = articlesOfSystem[system.id];
        for (std::size_t i : own) {
            const CatalogArticle &article = m_articles[i];
            if (const std::optional<PieceRole> role = roleOfKind(article.kind)) {
                ref.roleArticles.insert_or_assign(*role, article.ref());
                hasTransom = hasTransom || *role == PieceRole::transom;
            }
        }
        // Runs only when no transom article was found, so it cannot replace a real one. As above,
        // the last of several mullion articles wins.
        if (!hasTransom)
            for (std::size_t i : own)
                if (m_articles[i].kind == "mullion")
                    ref.roleArticles.insert_or_assign(PieceRole::transom, m_articles[i].ref());
        // Exactly one entry is added per catalogue system, in the same order, because
        // systemIndex() gives one position that is used for both vectors.
        m_systems.push_back(std::move(ref));
    }

    // Rules of every system; a rule tied to an absent system, or whose article is missing or
    // inactive, reaches none.
    std::vector<std::pair<const CatalogNorm *, engine::NormRule>> rules;
    rules.reserve(m_norms.size());
    for (const CatalogNorm &norm : m_norms) {
        const auto found = lastOfId.find(norm.articleId);
        if (found == lastOfId.end())
            continue;
        // The rule carries its own copy of the article's pricing data. The pointer beside it is
        // needed only below, to read which system the norm is tied to.
        rules.push_back({&norm, engine::NormRule{m_articles[found->second].ref(), norm.qtyFormula,
                                                 norm.condition, norm.opening}});
    }
    for (const CatalogSystem &system : m_catalogSystems) {
        // The entry is created even if no rule matches. Matching rules keep the order of the norm
        // rows, with general and system-specific ones mixed as they come.
        std::vector<engine::NormRule> &list = m_normsBySystem[system.id];
        for (const auto &[norm, rule] : rules)
            if (!norm->systemId || *norm->systemId == system.id)
                list.push_back(rule);
    }

    m_panel = builtInPanel();
    for (const CatalogArticle &article : m_articles) {
        if (article.kind != "panel")
            continue;
        // Starts from an empty value so that nothing of the built-in panel, such as its id or
        // prices, is left in a field not set below.
        m_panel = engine::GlassRef{};
        m_panel.ug = article.uValue;
        m_panel.id = article.id;
        m_panel.name = article.name;
        m_panel.priceM2 = article.sellPrice;
        m_panel.costM2 = article.cost;
        m_panel.minArea = 0.3;
        break;
    }
}

engine::ColorRef Catalog::color(const std::string &id) const
{
    for (const engine::ColorRef &color : m_colors)
        if (color.id == id)
            return color;
    return m_colors.empty() ? engine::ColorRef{} : m_colors.front();
}

const CatalogArticle *Catalog::article(const std::string &id) const
{
    const auto found = m_articleIndex.find(id);
    return found == m_articleIndex.end() ? nullptr : &m_articles[found->second];
}

std::size_t Catalog::systemIndex(const std::string &id) const
{
    // A linear search in which the first system of an id wins. The result 0 also stands for "not
    // found" and for an empty catalogue, so callers must check that there are systems before using
    // it as an index.
    for (std::size_t index = 0; index < m_catalogSystems.size(); ++index)
        if (m_catalogSystems[index].id == id)
            return index;
    return 0;
}

const CatalogSystem *Catalog::catalogSystem(const std::string &id) const
{
    return m_catalogSystems.empty() ? nullptr : &m_catalogSystems[systemIndex(id)];
}

const engine::SystemRef *Catalog::system(const std::string &id) const
{
    return m_systems.empty() ? nullptr : &m_systems[systemIndex(id)];
}

std::vector<const CatalogArticle *> Catalog::shutters() const
{
    std::vector<const CatalogArticle *> list;
    for (const CatalogArticle &article : m_articles)
        if (article.kind == "shutter")
            list.push_back(&article);
    return list;
}

std::vector<const CatalogArticle *> Catalog::extras() const
{
    std::vector<const CatalogArticle *> list;
    for (const CatalogArticle &article : m_articles)
        if (article.kind == "shutter" || article.kind == "blind" || article.kind == "mosquito_net" ||
            article.kind == "sill")
            list.push_back(&article);
    return list;
}

std::vector<const CatalogArticle *> Catalog::addOns() const
{
    // Filters extras() instead of naming the kinds again, so a kind added there becomes an add-on
    // here as well.
    std::vector<const CatalogArticle *> list = extras();
    std::erase_if(list, [](const CatalogArticle *article) { return article->kind == "shutter"; });
    return list;
}

const CatalogArticle *Catalog::shutterDrive(engine::ShutterDrive drive) const
{
    const char *code = nullptr;
    // A strap has no article of its own and returns before the search; the other drives each set
    // the code that the loop compares exactly, the first match winning.
    switch (drive) {
    case engine::ShutterDrive::strap:
        return nullptr;
    case engine::ShutterDrive::crank:
        code = "ROL-SHK";
        break;
    case engine::ShutterDrive::motor:
        code = "ROL-MOT";
        break;
    case engine::ShutterDrive::remote:
        code = "ROL-MOT-RC";
        break;
    }
    for (const CatalogArticle &article : m_articles)
        if (article.code == code)
            return &article;
    return nullptr;
}

const std::vector<engine::NormRule> &Catalog::normsFor(const std::string &systemId) const
{
    const auto found = m_normsBySystem.find(systemId);
    return found == m_normsBySystem.end() ? noRules() : found->second;
}

std::optional<long long> Catalog::extensionSize(const std::string &code)
{
    static constexpr std::string_view prefix = "EXT-";
    // A bare "EXT-" is refused too, since at least one digit must follow the prefix.
    if (code.size() <= prefix.size() || code.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    // Digits beyond any real profile saturate: such a size is only ever used alone.
    constexpr long long cap = 1'000'000'000'000LL;
    long long size = 0;
    for (std::size_t i = prefix.size(); i < code.size(); ++i) {
        const char c = code[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        // Capping at each digit keeps the next multiplication far below the limit of long long,
        // however long the code is. Leading zeros do not matter: "EXT-050" and "EXT-50" both give
        // 50.
        size = std::min(cap, size * 10 + (c - '0'));
    }
    return size;
}

// Solves a coin-change problem by dynamic programming: it finds the fewest pieces for each total,
// takes the first reachable total at or above the target, and walks back through the pieces that
// made it. With sizes 20 and 50 and a width of 65, totals up to 85 are tried; 65 cannot be
// reached, 70 can, and the stack is 50 and 20.
std::vector<const CatalogArticle *> Catalog::extensionStack(double widthMm) const
{
    if (!(widthMm > 0)) // NaN included
        return {};
    // The width is limited before rounding because llround has no defined result for values beyond
    // long long, infinity included. A width such as 0.4 rounds to 0 and ends in the empty answer
    // below.
    const long long target = std::min<long long>(std::llround(std::min(widthMm, 1e9)), kMaxExtensionMm);
    if (target <= 0)
        return {};

    std::map<long long, const CatalogArticle *> bySize; // ascending sizes, first article of each
    for (const CatalogArticle &article : m_articles)
        if (const std::optional<long long> size = extensionSize(article.code); size && *size > 0)
            bySize.emplace(*size, &article);
    if (bySize.empty())
        return {};

    // Some multiple of the smallest size lies in [target, target + smallest), so no total above
    // that can be the nearest one reached; one piece of a size that reaches the target alone is
    // the answer when the smallest size does.
    const long long smallest = bySize.begin()->first;
    if (smallest >= target)
        return {bySize.begin()->second};
    // The smallest size is below the target here and the target is at most kMaxExtensionMm, so the
    // tables hold at most 2000 entries.
    const long long limit = target + smallest;

    // Fewest pieces for every total up to the limit; among equally short stacks, the one whose
    // last piece is the smaller size.
    constexpr int unset = std::numeric_limits<int>::max();
    std::vector<int> count(std::size_t(limit + 1), unset);
    std::vector<long long> last(std::size_t(limit + 1), 0);
    count[0] = 0;
    for (long long t = 1; t <= limit; ++t) {
        for (const auto &[size, article] : bySize) {
            if (size > t)
                break;
            const int before = count[std::size_t(t - size)];
            // Unset is the largest int, so it must be tested before adding 1, which would
            // overflow. The strict comparison keeps the earlier, smaller size on a tie: for 70
            // from 20 and 50, the last piece stays 20.
            if (before != unset && before + 1 < count[std::size_t(t)]) {
                count[std::size_t(t)] = before + 1;
                last[std::size_t(t)] = size;
            }
        }
    }
    long long total = target;
    while (total <= limit && count[std::size_t(total)] == unset)
        ++total;
    if (total > limit)
        return {};

    std::vector<long long> pieces;
    // Each reached total has a last piece above 0, so the walk strictly falls and ends at 0. For
    // 70 it takes 20, then 50, which the sort below puts largest first.
    for (long long t = total; t > 0; t -= last[std::size_t(t)])
        pieces.push_back(last[std::size_t(t)]);
    std::sort(pieces.begin(), pieces.end(), std::greater<>());
    std::vector<const CatalogArticle *> stack;
    stack.reserve(pieces.size());
    // Every piece is a key of the map, so at() finds it; a size used twice puts the same article
    // pointer in the stack twice.
    for (long long size : pieces)
        stack.push_back(bySize.at(size));
    return stack;
}

} // namespace mirovel::catalog
