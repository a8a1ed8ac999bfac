/*
 * Keeps one position being configured: its design, kind, catalog choices, extras, quantity and
 * name. Design edits and presets pass through record(), which feeds the undo stack; undo() and
 * redo() move entries between the two stacks with step(). System, glass, colours, extras and
 * quantity are set directly and stay outside that history. Results are worked out on demand in two
 * cached layers: figures() prices the position once per revision, and priced() puts those figures
 * into words for one language. item() finally combines the worded result with the manual price and
 * the name.
 */
#include "features/configurator/configurator_state.h"

#include "catalog/catalog.h"
#include "catalog/glass_look.h"
#include "engine/design_ops.h"
#include "l10n/printed_names.h"
#include "l10n/strings.h"
#include "shared/formats.h"

#include <cmath>

namespace mirovel::features::configurator {

namespace {

using engine::Design;
using engine::Opening;

const QString kDot = QStringLiteral(" · ");

// Gives the initial selection in the constructor and after a preset; a design without leaves
// yields no selection.
std::optional<std::string> lastLeafId(const Design &design)
{
    const std::vector<engine::LeafPtr> leaves = design.leaves();
    if (leaves.empty())
        return std::nullopt;
    return leaves.back()->id();
}

// The fallback for keepSelectionValid() when the selected leaf no longer exists.
std::optional<std::string> firstLeafId(const Design &design)
{
    const std::vector<engine::LeafPtr> leaves = design.leaves();
    if (leaves.empty())
        return std::nullopt;
    return leaves.front()->id();
}

/** Box 220 mm, motor, on top of the window, drive on the right, no raff. */
engine::Shutter motorShutter(std::optional<std::string> articleId)
{
    return engine::Shutter(false, "right", engine::ShutterMount::top, 220, engine::ShutterDrive::motor,
                           std::move(articleId));
}

// An id that is absent or not in the catalog falls back to the first system, and an empty catalog
// gives a default-constructed one, so the caller has no error to handle.
engine::SystemRef chooseSystem(const catalog::Catalog &catalog, const std::optional<std::string> &id)
{
    const std::vector<engine::SystemRef> &systems = catalog.systems();
    if (id)
        for (const engine::SystemRef &system : systems)
            if (system.id == *id)
                return system;
    return systems.empty() ? engine::SystemRef{} : systems.front();
}

// Tries the stored id, then the first glass with "low-e" in its name, then the first glass at all.
// The name is lowercased for the test, so "4-16-4 Low-E" matches too.
engine::GlassRef chooseGlass(const catalog::Catalog &catalog, const std::optional<std::string> &id)
{
    const std::vector<engine::GlassRef> &glass = catalog.glass();
    if (id)
        for (const engine::GlassRef &entry : glass)
            if (entry.id == *id)
                return entry;
    for (const engine::GlassRef &entry : glass)
        if (QString::fromStdString(entry.name).toLower().contains(QLatin1String("low-e")))
            return entry;
    return glass.empty() ? engine::GlassRef{} : glass.front();
}

engine::ColorRef chooseColor(const catalog::Catalog &catalog, const std::optional<std::string> &id)
{
    if (id)
        for (const engine::ColorRef &color : catalog.colors())
            if (color.id == *id)
                return color;
    return catalog.colors().empty() ? engine::ColorRef{} : catalog.colors().front();
}

/** The kept add-ons of a stored position: known articles that are neither the shutter nor its motor,
 *  which the design itself carries. */
std::set<std::string> keptExtras(const catalog::Catalog &catalog, const std::vector<std::string> &ids)
{
    // Ids the catalog does not know are dropped here, and the set merges repeated ones.
    std::set<std::string> kept;
    for (const std::string &id : ids) {
        const catalog::CatalogArticle *article = catalog.article(id);
        if (article && article->kind != "shutter" && article->code != "ROL-MOT" &&
            article->code != "ROL-MOT-RC")
            kept.insert(id);
    }
    return kept;
}

// The size includes the extensions: a 1300 mm wide design with 30 mm on each side reads 1360. Each
// sum is rounded once, after adding, so fractions of the parts are not rounded separately.
QString subtitleOf(const Design &design, const engine::SystemRef &system, const engine::Thermal &thermal)
{
    QString text = QString::number(std::llround(design.width() + design.extLeft() + design.extRight())) +
                   QStringLiteral(" × ") +
                   QString::number(std::llround(design.height() + design.above() + design.extBottom())) +
                   QStringLiteral(" mm");
    // A shutter alone shows its size only; priceFigures() computes no thermal values for it
    // either.
    if (design.shutterOnly())
        return text;
    text += kDot + QString::fromStdString(system.name);
    if (thermal.uw)
        text += kDot + QStringLiteral("Uw ") + shared::fixedText(*thermal.uw, 2);
    if (thermal.weight > 0)
        text += kDot + QStringLiteral("≈ ") + QString::number(std::llround(thermal.weight)) +
                QStringLiteral(" kg");
    return text;
}

QString problemLineOf(const std::vector<std::string> &warnings, const l10n::S &s)
{
    QStringList messages;
    for (const std::string &warning : warnings) {
        const QString message = s.problem(QString::fromStdString(warning));
        // Compares the translated text, not the warning code, so different codes that read the
        // same in this language appear once.
        if (!messages.contains(message))
            messages << message;
    }
    return messages.join(QStringLiteral("  ·  "));
}

} // namespace

// An id without a colour value is painted white.
QColor colorValue(const catalog::Catalog &catalog, const std::string &id)
{
    const auto found = catalog.colorValues().find(id);
    return found == catalog.colorValues().end() ? QColor(Qt::white) : QColor::fromRgba(found->second);
}

// Warnings starting with "norm" are only shown; a single one of another sort blocks the position.
bool blocksAdding(const std::vector<std::string> &warnings)
{
    for (const std::string &warning : warnings)
        if (!warning.starts_with("norm"))
            return true;
    return false;
}

// A kind not listed here, "window" among them, gets the two-sash window of 1300 × 1400 that the
// constructor also starts with when no design is given.
Design presetDesign(const QString &kind, const catalog::Catalog &catalog)
{
    using engine::Leaf;
    if (kind == QLatin1String("door"))
        return Design(1000, 2150,
                      std::make_shared<const Leaf>("A1", Opening::doorInRight, engine::Fill::panel), true);
    if (kind == QLatin1String("balcony_door"))
        return Design(800, 2200,
                      std::make_shared<const Leaf>("A1", Opening::tiltTurnRight, engine::Fill::glass), true);
    if (kind == QLatin1String("sliding"))
        return Design::columns({Opening::fixed, Opening::slideLeft}, 2400, 2200)
            .copyWith({.threshold = true});
    if (kind == QLatin1String("fixed"))
        return Design::single(1000, 1200, Opening::fixed);
    // With no shutter in the catalog the design is still built, just without an article id.
    if (kind == QLatin1String("shutter")) {
        const std::vector<const catalog::CatalogArticle *> shutters = catalog.shutters();
        std::optional<std::string> articleId;
        if (!shutters.empty())
            articleId = shutters.front()->id;
        return Design::shutterAlone(motorShutter(articleId), 1200, 1400);
    }
    return Design::columns({Opening::tiltTurnLeft, Opening::tiltTurnRight}, 1300, 1400);
}

PositionFigures priceFigures(const catalog::PositionPricer &pricer, const engine::SystemRef &system,
                             const engine::GlassRef &glass,
                             const std::map<std::string, engine::GlassRef> &glassById)
{
    PositionFigures figures{pricer.price(), nullptr, {}, {}, {}, false};
    const engine::Quote1 &quote = figures.price.quote;
    // The thermal values, the pane looks and the returned figures all use this one construction,
    // taken from the quote, so they describe the same unit that was priced.
    figures.construction = std::make_shared<const engine::Construction>(quote.construction);
    const Design &design = pricer.design();
    if (!design.shutterOnly())
        figures.thermal =
            engine::thermalOf(*figures.construction, system, &glass, glassById, pricer.catalog().panel());
    figures.paneLooks = catalog::paneLooks(*figures.construction, pricer.catalog(), glass.id);
    figures.subtitle = subtitleOf(design, system, figures.thermal);
    figures.blocked = blocksAdding(quote.warnings);
    return figures;
}

PricedPosition nameFigures(std::shared_ptr<const PositionFigures> figures, const l10n::S &s)
{
    // The braces are evaluated left to right, so the figures pointer starts as null and is moved
    // in only after the names and warnings have been read through it. Moving it in the first place
    // would leave the later reads with a null pointer.
    PricedPosition priced{nullptr, figures->price.namedQuote(s), figures->price.namedExtras(s),
                          problemLineOf(figures->price.quote.warnings, s)};
    priced.figures = std::move(figures);
    return priced;
}

// The initialisers read m_catalog because the parameter has already been moved from. Members are
// initialised in the order the class declares them, so m_catalog must stay declared before the
// chosen system, glass and colours, and m_design before m_selected. A quantity below 1 becomes 1.
ConfiguratorState::ConfiguratorState(std::shared_ptr<const catalog::Catalog> catalog, ConfiguratorInput input,
                                     const l10n::S &s)
    : m_catalog(std::move(catalog)),
      m_design(input.design ? *input.design
                            : Design::columns({Opening::tiltTurnLeft, Opening::tiltTurnRight}, 1300, 1400)),
      m_selected(lastLeafId(m_design)), m_qty(std::max(1, input.qty)), m_manualPrice(input.manualPrice),
      m_kind(input.kind.value_or(QStringLiteral("window"))),
      m_system(chooseSystem(*m_catalog, input.systemId)), m_glass(chooseGlass(*m_catalog, input.glassId)),
      m_colorIn(chooseColor(*m_catalog, input.colorInId)),
      m_colorOut(chooseColor(*m_catalog, input.colorOutId)),
      m_extraIds(keptExtras(*m_catalog, input.extraIds))
{
    for (const engine::GlassRef &glass : m_catalog->glass())
        m_glassById.emplace(glass.id, glass);
    // A stored position priced with a shutter article but drawn without a shutter gets the shutter
    // back; this is where the position starts, not an edit.
    if (!m_design.shutter()) {
        // Reads the ids as they came in, since m_extraIds has already lost the shutter articles.
        // The first shutter found wins.
        for (const std::string &id : input.extraIds) {
            const catalog::CatalogArticle *article = m_catalog->article(id);
            if (article && article->kind == "shutter") {
                m_design = m_design.copyWith({.shutter = motorShutter(id)});
                break;
            }
        }
    }
    if (input.name) {
        // Compared after the shutter is restored, because the automatic name depends on the
        // design. Both names are brought into the language of `s` first; if they agree, or the
        // stored one is blank, no custom name is kept.
        const QString name = input.name->trimmed();
        // An automatic name, in whichever language it was made, keeps following the design.
        const auto shown = [&](const QString &stored) { return l10n::itemName(stored, m_kind, m_design, s); };
        if (!name.isEmpty() && shown(name) != shown(autoName(s)))
            m_customName = name;
    }
}

// An edit to the design keeps the kind; only a preset changes it.
bool ConfiguratorState::apply(const Design &design, const std::optional<std::string> &select)
{
    return record(design, m_kind, select);
}

bool ConfiguratorState::record(const Design &design, const QString &kind,
                               const std::optional<std::string> &select)
{
    // An unchanged design leaves both history stacks alone, and `select` is ignored as well.
    if (design == m_design && kind == m_kind)
        return false;
    // The old design can be moved because it is replaced just below, but m_kind has to be copied:
    // apply() passes m_kind itself as `kind`, and moving it would empty the argument.
    m_undo.push_back({std::move(m_design), m_kind});
    // The oldest entry goes once the stack exceeds kHistory, so the most recent edits remain
    // undoable.
    if (m_undo.size() > kHistory)
        m_undo.erase(m_undo.begin());
    // A new edit starts from the current design, so the steps undone before it no longer follow
    // on.
    m_redo.clear();
    m_design = design;
    m_kind = kind;
    if (select)
        m_selected = select;
    keepSelectionValid();
    changed();
    return true;
}

// Moves the current design and kind onto `to` and takes the newest entry of `from` in their place.
// `from` must not be empty; undo() and redo() check that first.
void ConfiguratorState::step(std::vector<DrawnKind> &from, std::vector<DrawnKind> &to)
{
    to.push_back({std::move(m_design), m_kind});
    m_design = std::move(from.back().design);
    m_kind = std::move(from.back().kind);
    from.pop_back();
    changed();
}

bool ConfiguratorState::undo()
{
    if (m_undo.empty())
        return false;
    step(m_undo, m_redo);
    // The edit just undone may have added the selected leaf, which the earlier design does not
    // have.
    keepSelectionValid();
    return true;
}

bool ConfiguratorState::redo()
{
    if (m_redo.empty())
        return false;
    step(m_redo, m_undo);
    return true;
}

// A position with nothing selected stays that way; only an id missing from the design is replaced.
void ConfiguratorState::keepSelectionValid()
{
    if (m_selected && !engine::DesignOps::find(m_design.root(), *m_selected))
        m_selected = firstLeafId(m_design);
}

// The kind is recorded with the design, so one undo brings back both. Choosing the same preset
// again on an untouched design adds no step.
void ConfiguratorState::preset(const QString &kind)
{
    const Design design = presetDesign(kind, *m_catalog);
    record(design, kind, lastLeafId(design));
}

// An unknown id changes nothing. The choice is not recorded, so undo leaves it in place.
void ConfiguratorState::setSystem(const std::string &id)
{
    for (const engine::SystemRef &system : m_catalog->systems()) {
        if (system.id == id) {
            m_system = system;
            changed();
            return;
        }
    }
}

void ConfiguratorState::setGlass(const std::string &id)
{
    for (const engine::GlassRef &glass : m_catalog->glass()) {
        if (glass.id == id) {
            m_glass = glass;
            changed();
            return;
        }
    }
}

void ConfiguratorState::setColorIn(const std::string &id)
{
    for (const engine::ColorRef &color : m_catalog->colors()) {
        if (color.id == id) {
            m_colorIn = color;
            changed();
            return;
        }
    }
}

void ConfiguratorState::setColorOut(const std::string &id)
{
    for (const engine::ColorRef &color : m_catalog->colors()) {
        if (color.id == id) {
            m_colorOut = color;
            changed();
            return;
        }
    }
}

// Setting an extra to the state it already has does not count as a change and causes no new
// pricing.
void ConfiguratorState::setExtra(const std::string &articleId, bool on)
{
    const bool had = m_extraIds.contains(articleId);
    if (on == had)
        return;
    if (on)
        m_extraIds.insert(articleId);
    else
        m_extraIds.erase(articleId);
    changed();
}

// Builds a pricer from the current state on each call; the cached figures are not involved.
double ConfiguratorState::extraQty(const catalog::CatalogArticle &article) const
{
    return pricer().extraQty(article);
}

void ConfiguratorState::setQty(int qty)
{
    // Clamped before the comparison, so asking for 0 when the quantity is already 1 changes
    // nothing.
    qty = std::max(1, qty);
    if (qty == m_qty)
        return;
    m_qty = qty;
    changed(); // norm formulas may read the quantity
}

QString ConfiguratorState::autoName(const l10n::S &s) const
{
    return catalog::autoPositionName(s, m_kind, m_design);
}

// The automatic name is made anew on each call and so follows the design and the language; a
// custom name is returned as typed, apart from trimming.
QString ConfiguratorState::itemName(const l10n::S &s) const
{
    return m_customName ? *m_customName : autoName(s);
}

// A blank name returns to the automatic one. changed() is not called because the pricer does not
// take the name.
void ConfiguratorState::rename(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        m_customName.reset();
    else
        m_customName = trimmed;
}

// The manual price is not handed over, so the figures hold the calculated price; item() carries
// the manual one beside it.
catalog::PositionPricer ConfiguratorState::pricer() const
{
    return catalog::PositionPricer(m_catalog, m_design, m_system, m_glass, m_colorIn, m_colorOut, m_kind,
                                   m_qty, m_extraIds);
}

std::shared_ptr<const PositionFigures> ConfiguratorState::figures() const
{
    // While the revision stands still, callers get the same object, which priced() relies on when
    // it compares pointers. A caller holding older figures keeps them intact, as a new pricing
    // makes a new object.
    if (m_figures && m_figuresRevision == m_revision)
        return m_figures;
    m_figures =
        std::make_shared<const PositionFigures>(priceFigures(pricer(), m_system, m_glass, m_glassById));
    m_figuresRevision = m_revision;
    ++m_pricings;
    return m_figures;
}

std::shared_ptr<const PricedPosition> ConfiguratorState::priced(const l10n::S &s) const
{
    const std::shared_ptr<const PositionFigures> current = figures();
    const int lang = s.lang().index();
    // Switching the language only words the figures again, without pricing. Comparing pointers is
    // enough: m_priced keeps its figures alive, so new figures cannot turn up at the same address.
    if (m_priced && m_priced->figures == current && m_pricedLang == lang)
        return m_priced;
    m_priced = std::make_shared<const PricedPosition>(nameFigures(current, s));
    m_pricedLang = lang;
    return m_priced;
}

PositionColors ConfiguratorState::colors() const
{
    PositionColors colors;
    colors.inside = colorValue(*m_catalog, m_colorIn.id);
    colors.outside = colorValue(*m_catalog, m_colorOut.id);
    // A shutter without a colour of its own takes the outside colour; without a shutter that field
    // keeps its default.
    if (m_design.shutter())
        colors.shutter = colorValue(*m_catalog, m_design.shutter()->colorId().value_or(m_colorOut.id));
    return colors;
}

catalog::ConfiguredItem ConfiguratorState::item(const l10n::S &s) const
{
    // Extras and quote come from the same priced object, so they match each other and the language
    // of `s`, which also words the name.
    const std::shared_ptr<const PricedPosition> shown = priced(s);
    return catalog::ConfiguredItem{m_manualPrice, shown->extras, m_design,   m_qty,
                                   shown->quote,  m_system.id,   m_glass.id, m_colorIn.id,
                                   m_colorOut.id, m_kind,        itemName(s)};
}

} // namespace mirovel::features::configurator
