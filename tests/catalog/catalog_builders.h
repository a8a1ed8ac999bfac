/*
 * Builds articles, systems and whole catalogues in memory, so that a test names just the values it
 * is about. The pieces from article() and system() go into catalogOf(), and the lists of pointers
 * a Catalog returns are turned into plain strings by codes() and ids() for comparison.
 */
#pragma once

// Small catalogues for the model's suites: an article or a catalogue in one line each.

#include "catalog/catalog.h"

#include <memory>
#include <string>
#include <vector>

namespace mirovel::catalog::test {

// The name is derived from the code: "X" gives "Name of X". An omitted cost stays an empty
// optional, which differs from a cost of 0.
inline CatalogArticle article(std::string id, std::string code, std::string kind = "accessory",
                              std::string unit = "m", double sell = 0,
                              std::optional<std::string> systemId = std::nullopt,
                              std::optional<double> cost = std::nullopt)
{
    CatalogArticle a;
    a.id = std::move(id);
    a.code = std::move(code);
    // Reads a.code because the parameter has already been moved from.
    a.name = "Name of " + a.code;
    a.kind = std::move(kind);
    a.unit = std::move(unit);
    a.sellPrice = sell;
    a.systemId = std::move(systemId);
    a.cost = cost;
    return a;
}

// The id is copied, not moved, since the name needs it too.
inline CatalogSystem system(std::string id)
{
    CatalogSystem s;
    s.id = id;
    s.name = "System " + id;
    s.material = "pvc";
    return s;
}

// The display values of colours stay empty, so a colour passed here has no entry in colorValues().
// The parameters are ordered by how often they need naming, not as the constructor takes them.
inline std::shared_ptr<const Catalog> catalogOf(std::vector<CatalogArticle> articles,
                                                std::vector<CatalogSystem> systems = {},
                                                std::vector<CatalogNorm> norms = {},
                                                std::vector<engine::ColorRef> colors = {},
                                                std::vector<engine::GlassRef> glass = {})
{
    return std::make_shared<const Catalog>(std::move(articles), Catalog::ColorValues{}, std::move(colors),
                                           std::move(glass), std::move(norms), std::move(systems));
}

/** The codes of a list of articles, in order. */
inline std::vector<std::string> codes(const std::vector<const CatalogArticle *> &articles)
{
    std::vector<std::string> list;
    for (const CatalogArticle *a : articles)
        list.push_back(a->code);
    return list;
}

// The pointers must not be null, and the catalogue they came from has to be alive still; the
// strings returned are copies.
inline std::vector<std::string> ids(const std::vector<const CatalogArticle *> &articles)
{
    std::vector<std::string> list;
    for (const CatalogArticle *a : articles)
        list.push_back(a->id);
    return list;
}

} // namespace mirovel::catalog::test
