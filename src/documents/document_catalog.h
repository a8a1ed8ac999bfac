#pragma once

#include "engine/pricing.h"

#include <QString>
#include <map>
#include <stdexcept>
#include <string>

namespace mirovel::catalog {
class Catalog;
}

namespace mirovel::documents {

/** A document that cannot be built from what it was given; its message says why. */
class DocumentError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** The catalogue entries printed documents name, looked up by the ids stored with a position.
 *  Holds a reference to the catalogue snapshot the document prints with, never the installed one,
 *  so that a document can be built off the UI thread. Reads no cost. */
class DocumentCatalog
{
public:
    explicit DocumentCatalog(const catalog::Catalog &catalog);

    const catalog::Catalog &catalog() const { return m_catalog; }

    /** The system of that id, else the catalogue's first. Throws DocumentError when the catalogue
     *  has no system at all: a window cannot be built without one. */
    const engine::SystemRef &system(const QString &id) const;
    bool hasSystems() const;
    /** The glass type or colour of that id, or null. */
    const engine::GlassRef *glass(const QString &id) const;
    const engine::ColorRef *color(const QString &id) const;
    /** Every glass type by id, for the weight and insulation of leaves with a glass of their own. */
    const std::map<std::string, engine::GlassRef> &glassById() const { return m_glassById; }

private:
    const catalog::Catalog &m_catalog;
    std::map<std::string, engine::GlassRef> m_glassById;
};

} // namespace mirovel::documents
