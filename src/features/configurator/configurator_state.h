#pragma once

#include "catalog/configured_item.h"
#include "catalog/position_pricer.h"
#include "engine/thermal.h"

#include <QColor>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mirovel::catalog {
class Catalog;
struct CatalogArticle;
} // namespace mirovel::catalog

namespace mirovel::l10n {
class S;
}

namespace mirovel::features::configurator {

using catalog::ConfiguratorInput;

/** What the page shows of one priced state that needs no words: computed together, once per design
 *  and choices, and kept through a language switch. */
struct PositionFigures
{
    /** One piece with the extra lines (`PositionPricer::price`). */
    catalog::PositionPrice price;
    /** The unit as built, shared with the canvas and the 3D view. */
    std::shared_ptr<const engine::Construction> construction;
    /** Uw and weight; empty for a shutter-only design. */
    engine::Thermal thermal;
    /** Leaf id → glass tint. */
    std::map<std::string, std::uint32_t> paneLooks;
    /** "1300 × 1400 mm · <system> · Uw 1,23 · ≈ 45 kg". */
    QString subtitle;
    /** A warning other than a norm formula's forbids adding the position. */
    bool blocked = false;
};

/** Everything the page shows of one priced state: its figures and their words in one language. */
struct PricedPosition
{
    std::shared_ptr<const PositionFigures> figures;
    /** The figures' piece with its extra lines named. */
    engine::Quote1 quote;
    std::vector<data::ItemExtra> extras;
    /** The warnings' messages, each once in first-seen order, joined by "  ·  "; empty without
     *  warnings. */
    QString problemLine;
};

/** The colours the drawings give a position: catalogue display values, opaque white for an id without
 *  one. The shutter's own colour, else the outside colour, when the design has a shutter. */
struct PositionColors
{
    QColor inside = Qt::white;
    QColor outside = Qt::white;
    std::optional<QColor> shutter;
};

/** The shown colour of a catalogue colour id; white for an id the catalogue does not know. */
QColor colorValue(const catalog::Catalog &catalog, const std::string &id);

/** True when a warning does not come from a norm formula: the design itself is faulty. */
bool blocksAdding(const std::vector<std::string> &warnings);

/** The design a kind starts from: a door 1000 × 2150 with a panel, a balcony door 800 × 2200, two
 *  sliding columns 2400 × 2200, a fixed light 1000 × 1200, a motorised roller shutter alone
 *  1200 × 1400 with the catalogue's first shutter article, and for anything else two tilt-turn
 *  columns 1300 × 1400. */
engine::Design presetDesign(const QString &kind, const catalog::Catalog &catalog);

/** The configurator page's state without its widgets: the design under edit with its history, the
 *  selected leaf, the kind and the catalogue choices, quantity, manual price and name, and the price of
 *  all of it. The catalogue is the one given at the start; a later current catalogue does not reach
 *  it. The price is computed only when the design or a choice changed since the last one (a hover or a
 *  repaint reads the kept one). */
class ConfiguratorState
{
public:
    /** At most this many earlier designs are kept for undo; undo and redo together never hold more. */
    static constexpr std::size_t kHistory = 100;

    /** `s` is the language the stored name is compared in. The catalogue needs a system, a glass and a
     *  colour to price anything; without them the position is priced with empty ones. */
    ConfiguratorState(std::shared_ptr<const catalog::Catalog> catalog, ConfiguratorInput input,
                      const l10n::S &s);

    const catalog::Catalog &catalog() const { return *m_catalog; }
    const std::shared_ptr<const catalog::Catalog> &catalogPtr() const { return m_catalog; }

    // The design and its history

    const engine::Design &design() const { return m_design; }
    /** Makes `design` current with history: the current one, with the kind it was drawn as, goes to the
     *  undo list (the oldest beyond kHistory is dropped) and the redo list is emptied; `select` becomes
     *  the selected leaf. A design equal to the current one (an edit the engine refused) changes
     *  nothing, not even the redo list. Gives whether the design changed. */
    bool apply(const engine::Design &design, const std::optional<std::string> &select = std::nullopt);
    /** Back to the previous design and the kind it was drawn as; false when there is none. The
     *  history holds the drawing and its kind alone: system, glass, colours, add-ons, quantity, manual
     *  price and name stay as they are. */
    bool undo();
    /** Forward to the design last undone, with its kind; false when there is none. */
    bool redo();
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    std::size_t undoCount() const { return m_undo.size(); }
    std::size_t redoCount() const { return m_redo.size(); }

    /** The selected leaf; after undo it names a leaf of the design (the first when its leaf is gone),
     *  after redo it is kept as it was. */
    const std::optional<std::string> &selected() const { return m_selected; }
    void select(const std::optional<std::string> &leafId) { m_selected = leafId; }

    /** Switches the kind and applies its preset design with history, its last leaf selected: one step
     *  of the history, so undo brings the earlier design back with its own kind and a position is
     *  never stored as a product its drawing is not. */
    void preset(const QString &kind);
    const QString &kind() const { return m_kind; }

    // Choices

    const engine::SystemRef &system() const { return m_system; }
    const engine::GlassRef &glass() const { return m_glass; }
    const engine::ColorRef &colorIn() const { return m_colorIn; }
    const engine::ColorRef &colorOut() const { return m_colorOut; }
    /** Each takes the catalogue entry of that id; an unknown id changes nothing. */
    void setSystem(const std::string &id);
    void setGlass(const std::string &id);
    void setColorIn(const std::string &id);
    void setColorOut(const std::string &id);

    /** The selected add-on article ids. */
    const std::set<std::string> &extraIds() const { return m_extraIds; }
    void setExtra(const std::string &articleId, bool on);
    /** The quantity of an add-on for the current design. */
    double extraQty(const catalog::CatalogArticle &article) const;

    int qty() const { return m_qty; }
    /** Values below 1 are taken as 1. */
    void setQty(int qty);
    const std::optional<double> &manualPrice() const { return m_manualPrice; }
    void setManualPrice(std::optional<double> price) { m_manualPrice = price; }

    int breakdownTab() const { return m_breakdownTab; }
    void setBreakdownTab(int tab) { m_breakdownTab = tab; }
    bool breakdownOpen() const { return m_breakdownOpen; }
    void setBreakdownOpen(bool open) { m_breakdownOpen = open; }

    // Name

    QString autoName(const l10n::S &s) const;
    /** The user's own name, else the automatic one. */
    QString itemName(const l10n::S &s) const;
    const std::optional<QString> &customName() const { return m_customName; }
    /** A renaming: an empty (or blank) answer goes back to the automatic name. */
    void rename(const QString &name);

    // Price

    /** A pricer of the current design and choices. */
    catalog::PositionPricer pricer() const;
    /** The price of the current state, in no language; kept until the design or a choice changes. */
    std::shared_ptr<const PositionFigures> figures() const;
    /** The price of the current state with its words in the language of `s`; the figures are kept
     *  until the design or a choice changes, the words until the figures or the language change. */
    std::shared_ptr<const PricedPosition> priced(const l10n::S &s) const;
    /** How many times the position was priced so far (writing its words in another language is no
     *  pricing). */
    int pricings() const { return m_pricings; }

    PositionColors colors() const;

    /** The position as the page hands it back, priced as shown. */
    catalog::ConfiguredItem item(const l10n::S &s) const;

private:
    /** One step of the history: a drawing and the kind it was drawn as, which go back together. */
    struct DrawnKind
    {
        engine::Design design;
        QString kind;
    };

    /** Makes `design` under `kind` current with history; see apply. */
    bool record(const engine::Design &design, const QString &kind, const std::optional<std::string> &select);
    /** Moves the current step onto `to` and makes the last of `from` current. */
    void step(std::vector<DrawnKind> &from, std::vector<DrawnKind> &to);
    /** The design or a choice changed: the kept price no longer holds. */
    void changed() { ++m_revision; }
    void keepSelectionValid();

    std::shared_ptr<const catalog::Catalog> m_catalog;
    std::map<std::string, engine::GlassRef> m_glassById;
    std::vector<DrawnKind> m_undo; // oldest first
    std::vector<DrawnKind> m_redo; // next to redo last
    engine::Design m_design;
    std::optional<std::string> m_selected;
    int m_qty;
    std::optional<double> m_manualPrice;
    QString m_kind;
    std::optional<QString> m_customName;
    engine::SystemRef m_system;
    engine::GlassRef m_glass;
    engine::ColorRef m_colorIn;
    engine::ColorRef m_colorOut;
    int m_breakdownTab = 0;
    bool m_breakdownOpen = false;
    std::set<std::string> m_extraIds;

    std::uint64_t m_revision = 0;
    mutable std::uint64_t m_figuresRevision = 0;
    mutable std::shared_ptr<const PositionFigures> m_figures;
    mutable int m_pricedLang = -1;
    mutable std::shared_ptr<const PricedPosition> m_priced;
    mutable int m_pricings = 0;
};

/** Prices one state from scratch: construction, price with extras, Uw and weight, pane looks, subtitle
 *  and whether adding is blocked. */
PositionFigures priceFigures(const catalog::PositionPricer &pricer, const engine::SystemRef &system,
                             const engine::GlassRef &glass,
                             const std::map<std::string, engine::GlassRef> &glassById);
/** The words of priced figures in the language of `s`: the named lines and the problem line. */
PricedPosition nameFigures(std::shared_ptr<const PositionFigures> figures, const l10n::S &s);

} // namespace mirovel::features::configurator
