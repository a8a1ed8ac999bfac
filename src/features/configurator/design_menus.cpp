/*
 * Builds the menus for a field and for a divider, and turns the picked value or a typed dimension
 * into a new design. The string keys are the contract: what `fieldMenuOf` and `dividerMenuOf` put
 * in an item, `fieldChoice` and `dividerChoice` compare literally, so a key has to change on both
 * sides at once. Designs come in as const and go out as new values, and no state is kept between
 * calls. An outcome carries a changed design, a message explaining a refusal, or nothing when
 * there is nothing to apply.
 */
#include "features/configurator/design_menus.h"

#include "drawing/window_geometry.h"
#include "engine/design_ops.h"
#include "features/configurator/panel_edits.h"
#include "l10n/strings.h"

#include <cmath>

namespace mirovel::features::configurator {

namespace {

using engine::Design;
using engine::DesignOps;
using engine::Division;
using engine::FieldPtr;
using engine::Leaf;
using engine::Opening;

/** The least overall frame width or height a dimension may set. */
constexpr double kMinFrameMm = 300;

QString tooSmallToSplit(const l10n::S &s)
{
    return s.t(QStringLiteral("Fusha është shumë e vogël për t'u ndarë."),
               QStringLiteral("The field is too small to split."),
               QStringLiteral("Polje je premalo za podelu."));
}

// Used in place of `tooSmallToSplit` when the design fails validation even before the split, since
// the field's size may then not be the cause.
QString alreadyInvalid(const l10n::S &s)
{
    return s.t(
        QStringLiteral("Masa ka tashmë një problem (shih rreshtin mbi vizatim). Zgjidheni para se ta ndani."),
        QStringLiteral("The window already has a problem (see the line above the drawing). Solve it "
                       "before splitting."),
        QStringLiteral("Prozor već ima problem (vidi red iznad crteža). Rešite ga pre podele."));
}

QString adapterNeedsSashes(const l10n::S &s)
{
    return s.t(QStringLiteral("Adapteri kërkon dy krahë që hapen. Zgjidhni hapjen e të dy fushave."),
               QStringLiteral("An adapter needs two opening sashes. Set the opening of both fields."),
               QStringLiteral("Adapter traži dva krila koja se otvaraju."));
}

// The 200 mm is plain text in each language and is not read from the engine, which decides on the
// size in `setPartSize`.
QString noRoomForNext(const l10n::S &s)
{
    return s.t(QStringLiteral("Kjo masë nuk lë vend për fushën tjetër (min. 200 mm)."),
               QStringLiteral("This size leaves no room for the next field (min. 200 mm)."),
               QStringLiteral("Ova mera ne ostavlja mesta za susedno polje (min. 200 mm)."));
}

// Null for a division and for a null field, so the result of a lookup can be passed in directly.
std::shared_ptr<const Leaf> leafOf(const FieldPtr &field)
{
    return std::dynamic_pointer_cast<const Leaf>(field);
}

// Null also when the id names a leaf instead of a division.
std::shared_ptr<const Division> divisionOf(const Design &design, const std::string &id)
{
    return std::dynamic_pointer_cast<const Division>(DesignOps::find(design.root(), id));
}

/** Whether part `i` of the division is a leaf that opens. */
bool sashAt(const Division &division, int i)
{
    // An index outside the parts counts as no sash, which lets `fieldMenuOf` ask about the
    // neighbours i - 1 and i + 1 without its own bounds check.
    if (i < 0 || i >= int(division.parts().size()))
        return false;
    // A part that holds a nested division gives no leaf here, so it is not a sash even if leaves
    // inside it open.
    const auto leaf = leafOf(division.parts()[std::size_t(i)].field());
    return leaf && leaf->opening() != Opening::fixed;
}

/** Two side-by-side parts that both hold opening sashes. */
bool adapterPossible(const Division &division)
{
    // Stricter than the field menu, which can pair two neighbouring sashes out of a row of three
    // or more columns.
    return division.axis() == engine::SplitAxis::vertical && division.parts().size() == 2 &&
           sashAt(division, 0) && sashAt(division, 1);
}

// Follows the first part of each nested division down to a leaf. Needed because `merge` is
// addressed by a leaf id, while a divider only knows its division. A division without parts gives
// an empty string.
std::string firstLeafId(const FieldPtr &field)
{
    if (const auto leaf = leafOf(field))
        return leaf->id();
    const auto division = std::dynamic_pointer_cast<const Division>(field);
    return division && !division->parts().empty() ? firstLeafId(division->parts().front().field())
                                                  : std::string();
}

MenuOutcome changedTo(const Design &before, const Design &after)
{
    // An operation that left the design as it was becomes an empty outcome, so the caller is not
    // handed a change that is none.
    if (after == before)
        return {};
    return {after, {}};
}

/** A division part whose span along the segment's direction is the segment's: (division, index). */
struct PartMatch
{
    std::string divisionId;
    int index = 0;
};

// Walks the field tree depth first, passing each field's left and top edge and its size down,
// because parts store only their size and not their position. The first part whose two ends match
// the segment wins, and a part is tested before its own content. Example: columns of 650 and 650
// and a segment from 650 to 1300: the first part spans 0 to 650 and fails, then start becomes 650
// and the second matches with index 1.
std::optional<PartMatch> findPart(const FieldPtr &field, double x, double y, double w, double h,
                                  const drawing::DimHit &segment)
{
    const auto division = std::dynamic_pointer_cast<const Division>(field);
    if (!division)
        return std::nullopt;
    const bool columns = division->axis() == engine::SplitAxis::vertical;
    // A horizontal segment measures widths, which only columns divide; a vertical one measures
    // heights, which only rows divide. Other divisions are still searched for nested matches.
    const bool along = columns == segment.horizontal;
    double start = columns ? x : y;
    for (std::size_t i = 0; i < division->parts().size(); ++i) {
        const engine::Part &part = division->parts()[i];
        // Both ends are compared with half a millimetre of tolerance, as the positions are sums of
        // floating-point sizes.
        if (along && std::abs(start - segment.from) < 0.5 && std::abs(start + part.size() - segment.to) < 0.5)
            return PartMatch{division->id(), int(i)};
        // A column keeps the full height and its own width, a row the full width and its own
        // height; the running start replaces only the coordinate along the split.
        const auto inner = columns ? findPart(part.field(), start, y, part.size(), h, segment)
                                   : findPart(part.field(), x, start, w, part.size(), segment);
        if (inner)
            return inner;
        start += part.size();
    }
    return std::nullopt;
}

} // namespace

// Gives no menu when the id does not name a leaf or the design is a shutter alone. The openings
// offered depend on the kind, the other items on the leaf and the division around it.
std::optional<FieldMenu> fieldMenuOf(const Design &design, const std::string &leafId, const QString &kind,
                                     const l10n::S &s)
{
    const auto leaf = leafOf(DesignOps::find(design.root(), leafId));
    if (!leaf || design.shutterOnly())
        return std::nullopt;
    FieldMenu menu;
    menu.header =
        (s.field() + QLatin1Char(' ') + QString::fromStdString(leafId) + QStringLiteral(" · ") + s.opening())
            .toUpper();
    menu.openings = openingsFor(kind);
    menu.current = leaf->opening();
    // Only the fill the leaf does not have is offered; any fill other than glass leads to the
    // glass item.
    if (leaf->fill() == engine::Fill::glass)
        menu.items.push_back(
            {QStringLiteral("panel"), s.t(QStringLiteral("Bëje panel"), QStringLiteral("Make it a panel"),
                                          QStringLiteral("Postavi panel"))});
    else
        menu.items.push_back(
            {QStringLiteral("glass"), s.t(QStringLiteral("Bëje xham"), QStringLiteral("Make it glass"),
                                          QStringLiteral("Postavi staklo"))});
    // Both splits are offered without checking the room; `fieldChoice` tries the split and answers
    // with a message if it does not fit.
    menu.items.push_back({QStringLiteral("cols"),
                          s.t(QStringLiteral("Ndaj në 2 kolona"), QStringLiteral("Split into 2 columns"),
                              QStringLiteral("Podeli u 2 kolone"))});
    menu.items.push_back(
        {QStringLiteral("rows"), s.t(QStringLiteral("Ndaj në 2 rreshta"), QStringLiteral("Split into 2 rows"),
                                     QStringLiteral("Podeli u 2 reda"))});
    // A leaf that is the whole design has no division around it, so there is nothing to pair or
    // remove.
    const auto parent = DesignOps::parentOf(design, leafId);
    if (parent) {
        const Division &division = *parent->division;
        const bool vertical = division.axis() == engine::SplitAxis::vertical;
        const bool pair = division.isAdapter();
        const int i = parent->index;
        // For the first column i - 1 is -1, which `sashAt` answers with false, so no left adapter
        // is offered there; the last column loses the right one the same way.
        if (vertical && !pair && sashAt(division, i) && sashAt(division, i - 1))
            menu.items.push_back(
                {QStringLiteral("adL"), s.t(QStringLiteral("Adapter me fushën majtas"),
                                            QStringLiteral("Adapter with the field on the left"),
                                            QStringLiteral("Adapter sa levim poljem"))});
        if (vertical && !pair && sashAt(division, i) && sashAt(division, i + 1))
            menu.items.push_back(
                {QStringLiteral("adR"), s.t(QStringLiteral("Adapter me fushën djathtas"),
                                            QStringLiteral("Adapter with the field on the right"),
                                            QStringLiteral("Adapter sa desnim poljem"))});
        if (pair)
            menu.items.push_back(
                {QStringLiteral("noAd"), s.t(QStringLiteral("Ndarje me shtyllë (pa adapter)"),
                                             QStringLiteral("Fixed mullion (no adapter)"),
                                             QStringLiteral("Fiksna prečka (bez adaptera)"))});
        menu.items.push_back({QStringLiteral("merge"),
                              s.t(QStringLiteral("Fshi ndarjen"), QStringLiteral("Remove the division"),
                                  QStringLiteral("Ukloni podelu")),
                              true});
    }
    return menu;
}

// Values are tested in order, first those that need only the leaf, then those that need its parent
// division. An unknown value or an id that names no leaf gives an empty outcome.
MenuOutcome fieldChoice(const Design &design, const std::string &leafId, const QString &value,
                        const l10n::S &s)
{
    if (!leafOf(DesignOps::find(design.root(), leafId)))
        return {};
    // The prefix keeps opening names apart from the plain action keys; `mid(2)` drops its two
    // characters before parsing.
    if (value.startsWith(QLatin1String("o:")))
        return changedTo(design,
                         withOpening(design, leafId, engine::parseOpening(value.mid(2).toStdString())));
    if (value == QLatin1String("panel") || value == QLatin1String("glass")) {
        const engine::Fill fill = value == QLatin1String("panel") ? engine::Fill::panel : engine::Fill::glass;
        return changedTo(design, DesignOps::setLeaf(design, leafId, [fill](const Leaf &leaf) {
                             return leaf.copyWith({.fill = fill});
                         }));
    }
    if (value == QLatin1String("cols") || value == QLatin1String("rows")) {
        const auto axis =
            value == QLatin1String("cols") ? engine::SplitAxis::vertical : engine::SplitAxis::horizontal;
        // The split is made on a copy and then validated as a whole; if it has any warning it is
        // discarded and the current design stays.
        const Design split = DesignOps::split(design, leafId, axis, 2);
        // Validating the unsplit design as well tells the two causes apart: no warnings before
        // means the split caused them, otherwise the problem was already there.
        if (!validateDesign(split).empty())
            return {std::nullopt, validateDesign(design).empty() ? tooSmallToSplit(s) : alreadyInvalid(s)};
        return changedTo(design, split);
    }
    if (value == QLatin1String("merge"))
        return changedTo(design, DesignOps::merge(design, leafId));
    const auto parent = DesignOps::parentOf(design, leafId);
    if (!parent)
        return {};
    const std::string &divisionId = parent->division->id();
    // The pair is addressed by its left part, and the last argument is the neighbour's place
    // within it. For a leaf at index 1, the right adapter passes 1 and 1, the left one 0 and 0.
    if (value == QLatin1String("adR"))
        return changedTo(design, DesignOps::adapterPair(design, divisionId, parent->index, 1));
    if (value == QLatin1String("adL"))
        return changedTo(design, DesignOps::adapterPair(design, divisionId, parent->index - 1, 0));
    if (value == QLatin1String("noAd"))
        return changedTo(design, DesignOps::setAdapter(design, divisionId, false));
    return {};
}

// An empty optional means the id names no division. For an existing one the list is never empty,
// as removal is added in every case.
std::optional<std::vector<MenuItem>> dividerMenuOf(const Design &design, const std::string &divisionId,
                                                   const l10n::S &s)
{
    const auto division = divisionOf(design, divisionId);
    if (!division)
        return std::nullopt;
    std::vector<MenuItem> items;
    if (adapterPossible(*division) && !division->adapter()) {
        items.push_back({QStringLiteral("adapter0"), s.t(QStringLiteral("Adapter · krahu majtas pa dorezë"),
                                                         QStringLiteral("Adapter · left sash without handle"),
                                                         QStringLiteral("Adapter · levo krilo bez ručke"))});
        items.push_back(
            {QStringLiteral("adapter1"), s.t(QStringLiteral("Adapter · krahu djathtas pa dorezë"),
                                             QStringLiteral("Adapter · right sash without handle"),
                                             QStringLiteral("Adapter · desno krilo bez ručke"))});
    }
    if (division->adapter()) {
        // The swap reuses the keys for setting an adapter, with the side that is not passive now:
        // passive 0 offers `adapter1`, any other value offers `adapter0`.
        items.push_back(
            {division->passive() != 0 ? QStringLiteral("adapter0") : QStringLiteral("adapter1"),
             s.t(QStringLiteral("Ndërro krahun pa dorezë"), QStringLiteral("Swap the sash without handle"),
                 QStringLiteral("Zameni krilo bez ručke"))});
        items.push_back({QStringLiteral("fixed"), s.t(QStringLiteral("Kthe në shtyllë fikse"),
                                                      QStringLiteral("Back to a fixed mullion"),
                                                      QStringLiteral("Vrati u fiksnu prečku"))});
    }
    items.push_back({QStringLiteral("remove"),
                     s.t(QStringLiteral("Fshi ndarjen (bashko fushat)"),
                         QStringLiteral("Remove the division (merge the fields)"),
                         QStringLiteral("Ukloni podelu (spoji polja)")),
                     true});
    return items;
}

// `index` matters only for removal, where it picks the part whose first leaf is handed to `merge`.
MenuOutcome dividerChoice(const Design &design, const std::string &divisionId, int index,
                          const QString &value, const l10n::S &s)
{
    const auto division = divisionOf(design, divisionId);
    if (!division)
        return {};
    if (value == QLatin1String("adapter0") || value == QLatin1String("adapter1")) {
        // Tested here again because the swap item is offered for an existing adapter without this
        // check.
        if (!adapterPossible(*division))
            return {std::nullopt, adapterNeedsSashes(s)};
        return changedTo(design, DesignOps::setAdapter(design, divisionId, true,
                                                       value == QLatin1String("adapter0") ? 0 : 1));
    }
    if (value == QLatin1String("fixed"))
        return changedTo(design, DesignOps::setAdapter(design, divisionId, false));
    // An index outside the parts falls through to the empty outcome.
    if (value == QLatin1String("remove") && index >= 0 && index < int(division->parts().size()))
        return changedTo(
            design, DesignOps::merge(design, firstLeafId(division->parts()[std::size_t(index)].field())));
    return {};
}

QString dimensionTitle(const drawing::DimHit &segment, const l10n::S &s)
{
    if (segment.overall)
        return segment.horizontal ? s.width() : s.height();
    return segment.horizontal ? s.t(QStringLiteral("Gjerësia e fushës"), QStringLiteral("Field width"),
                                    QStringLiteral("Širina polja"))
                              : s.t(QStringLiteral("Lartësia e fushës"), QStringLiteral("Field height"),
                                    QStringLiteral("Visina polja"));
}

// An overall segment resizes the frame, any other one the division part it measures. `value` is
// the new length in millimetres.
MenuOutcome dimensionChoice(const Design &design, const drawing::DimHit &segment, double value,
                            const l10n::S &s)
{
    // Less than half a millimetre from the shown length is no edit: 1300.4 typed on a segment of
    // 1300 changes nothing.
    if (std::abs(value - (segment.to - segment.from)) < 0.5)
        return {};
    if (segment.overall) {
        if (segment.horizontal) {
            // The overall dimension includes the extensions, so they come off before the frame is
            // resized: 1400 with 50 on each side gives a frame of 1300. A typed 380 would leave
            // 280, under the minimum of 300, and is dropped without a message.
            const double width = value - design.extLeft() - design.extRight();
            return width < kMinFrameMm ? MenuOutcome{}
                                       : changedTo(design, DesignOps::resize(design, width, {}));
        }
        // Height works the same way, less everything above the frame and the bottom extension.
        const double height = value - design.above() - design.extBottom();
        return height < kMinFrameMm ? MenuOutcome{}
                                    : changedTo(design, DesignOps::resize(design, {}, height));
    }
    // The search starts at 0, 0 with the frame's own size, so the segment's ends have to be
    // measured from the frame's corner, without extensions.
    const auto match = findPart(design.root(), 0, 0, design.width(), design.height(), segment);
    if (!match)
        return {};
    const Design sized = DesignOps::setPartSize(design, match->divisionId, match->index, value);
    // A value close to the current length has already returned above, so an unchanged design here
    // is taken as a refused size and explained.
    if (sized == design)
        return {std::nullopt, noRoomForNext(s)};
    return {sized, {}};
}

} // namespace mirovel::features::configurator
