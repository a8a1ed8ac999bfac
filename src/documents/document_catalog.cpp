/*
 * Answers id lookups for documents from one catalogue snapshot, which must outlive this object
 * because only a reference is kept. Systems and colours are searched in the snapshot itself, while
 * glass types are copied into a map once in the constructor and read from there.
 */
#include "documents/document_catalog.h"

#include "catalog/catalog.h"

namespace mirovel::documents {

DocumentCatalog::DocumentCatalog(const catalog::Catalog &catalog) : m_catalog(catalog)
{
    // emplace keeps the first entry, so of two glass types with the same id the later one is
    // ignored.
    for (const engine::GlassRef &glass : catalog.glass())
        m_glassById.emplace(glass.id, glass);
}

const engine::SystemRef &DocumentCatalog::system(const QString &id) const
{
    const std::vector<engine::SystemRef> &systems = m_catalog.systems();
    if (systems.empty())
        throw DocumentError("The catalogue has no profile system to build a window or door with.");
    const std::string wanted = id.toStdString();
    for (const engine::SystemRef &system : systems) {
        if (system.id == wanted)
            return system;
    }
    return systems.front();
}

bool DocumentCatalog::hasSystems() const
{
    return !m_catalog.systems().empty();
}

const engine::GlassRef *DocumentCatalog::glass(const QString &id) const
{
    const auto found = m_glassById.find(id.toStdString());
    return found == m_glassById.end() ? nullptr : &found->second;
}

// The pointer leads into the snapshot, unlike that of glass(), which leads into this object's own
// map.
const engine::ColorRef *DocumentCatalog::color(const QString &id) const
{
    const std::string wanted = id.toStdString();
    for (const engine::ColorRef &color : m_catalog.colors()) {
        if (color.id == wanted)
            return &color;
    }
    return nullptr;
}

} // namespace mirovel::documents
