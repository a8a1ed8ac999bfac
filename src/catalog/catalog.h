#pragma once

#include "engine/design.h"
#include "engine/pricing.h"
#include "engine/system_geometry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace mirovel::catalog {

/** One profile system of a company. */
struct CatalogSystem
{
    std::string id;
    std::string name;
    std::string brand;    // "" when none
    std::string material; // as stored, e.g. "pvc", "aluminium"
    engine::SystemGeometry geometry;
    std::optional<double> uf; // W/(m²·K)
};

/** One active article with its selling price and, for users who may see them, its cost. */
struct CatalogArticle
{
    std::string id;
    std::string code;
    std::string name;
    std::string kind; // frame, sash, mullion, …, shutter, sill, accessory, hardware, panel, other
    std::string unit; // matched exactly against the engine's unit names
    std::optional<std::string> systemId; // none: the article belongs to no particular system
    double sellPrice = 0;
    /** None when costs were not loaded; 0 for an article without a cost row otherwise. */
    std::optional<double> cost;
    double wastePct = 0;
    std::optional<int> barLengthMm;
    bool colorDependent = false;
    std::optional<double> minStock;
    std::optional<double> weightPerUnit; // kg per unit (per metre for profiles)
    std::optional<double> uValue;        // for a panel article
    std::optional<double> widthMm;       // for a shutter article its box height

    /** The article as pricing reads it; a unit text that is not exactly a unit name (any other
     *  letter case included) prices as pieces. */
    engine::ArticleRef ref() const;
};

/** One norm-rule row; its meaning in pricing is the engine's NormRule. */
struct CatalogNorm
{
    std::string id;
    std::string articleId;
    std::string qtyFormula;
    std::optional<std::string> systemId; // none: every system
    std::optional<std::string> opening;  // an opening family; none: every leaf
    std::optional<std::string> condition;
};

/** The catalogue of one company: what pricing and drawing read, built once and never changed.
 *  Screens hold it through a shared pointer; installing another catalogue in the company's
 *  services leaves every held catalogue as it was. Used on the UI thread. */
class Catalog
{
public:
    /** Colour id → display value as 0xAARRGGBB. */
    using ColorValues = std::map<std::string, std::uint32_t>;

    Catalog(std::vector<CatalogArticle> articles, ColorValues colorValues,
            std::vector<engine::ColorRef> colors, std::vector<engine::GlassRef> glass,
            std::vector<CatalogNorm> norms, std::vector<CatalogSystem> catalogSystems, bool isDemo = false);

    /** The fixed demonstration catalogue: built anew on every call, without the service. */
    static std::shared_ptr<const Catalog> demo();

    /** Extensions above this width (mm) are stacked for this width: the largest size the
     *  configurator offers, and a bound on the work a stored design can ask for. */
    static constexpr int kMaxExtensionMm = 1000;

    const std::vector<CatalogSystem> &catalogSystems() const { return m_catalogSystems; }
    const std::vector<CatalogArticle> &articles() const { return m_articles; }
    const std::vector<engine::GlassRef> &glass() const { return m_glass; }
    const std::vector<engine::ColorRef> &colors() const { return m_colors; }
    const ColorValues &colorValues() const { return m_colorValues; }
    const std::vector<CatalogNorm> &norms() const { return m_norms; }
    bool isDemo() const { return m_isDemo; }

    /** One engine system per catalogue system, in the same order, with its role articles (a
     *  system without a transom article uses its mullion article for transoms). */
    const std::vector<engine::SystemRef> &systems() const { return m_systems; }
    /** The first article of kind "panel" as the opaque infill, or the built-in panel. */
    const engine::GlassRef &panel() const { return m_panel; }

    /** The colour of that id, else the first colour; a catalogue without colours answers a
     *  colour with an empty id and name and no surcharge. */
    engine::ColorRef color(const std::string &id) const;
    /** The first article of that id, or null. */
    const CatalogArticle *article(const std::string &id) const;
    /** The system of that id, else the first one (a position whose system left the catalogue); null
     *  in a catalogue without systems. */
    const CatalogSystem *catalogSystem(const std::string &id) const;
    /** The engine system of that id, chosen as catalogSystem() chooses. */
    const engine::SystemRef *system(const std::string &id) const;
    /** Articles of kind "shutter", in catalogue order. */
    std::vector<const CatalogArticle *> shutters() const;
    /** Articles of kind "shutter", "blind", "mosquito_net" or "sill", in catalogue order. */
    std::vector<const CatalogArticle *> extras() const;
    /** extras() without the shutters: the optional add-ons of a position. */
    std::vector<const CatalogArticle *> addOns() const;
    /** The article coded "ROL-SHK" (crank), "ROL-MOT" (motor) or "ROL-MOT-RC" (remote); null for
     *  the strap and when the code is missing. */
    const CatalogArticle *shutterDrive(engine::ShutterDrive drive) const;
    /** The norm rules of that system (an empty list for an unknown id). */
    const std::vector<engine::NormRule> &normsFor(const std::string &systemId) const;
    /** The fewest extension profiles ("EXT-<mm>") whose sizes reach at least the width, largest
     *  first; an article stands once per piece. Empty for a width that rounds to 0 or less and
     *  when the catalogue has no extension profile. */
    std::vector<const CatalogArticle *> extensionStack(double widthMm) const;

    /** The size in mm of an extension-profile code ("EXT-" and ASCII digits, exactly), or none. */
    static std::optional<long long> extensionSize(const std::string &code);

private:
    /** The index of the system of that id, else 0. */
    std::size_t systemIndex(const std::string &id) const;

    std::vector<CatalogArticle> m_articles;
    ColorValues m_colorValues;
    std::vector<engine::ColorRef> m_colors;
    std::vector<engine::GlassRef> m_glass;
    std::vector<CatalogNorm> m_norms;
    std::vector<CatalogSystem> m_catalogSystems;
    bool m_isDemo;

    std::unordered_map<std::string, std::size_t> m_articleIndex; // first article of each id
    std::vector<engine::SystemRef> m_systems;
    engine::GlassRef m_panel;
    std::unordered_map<std::string, std::vector<engine::NormRule>> m_normsBySystem;
};

} // namespace mirovel::catalog
