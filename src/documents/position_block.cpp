/*
 * Turns one quote item into the layout block that prints it, either a framed card or a table row,
 * as the quote's style decides. positionFacts comes first: it builds the construction from the
 * item's design and its system's geometry, and derives the labelled detail rows from both.
 * positionBlock then passes the rows to detailBlock and the construction to drawingBox, and sets
 * the results beside name, size and prices. The small text functions below feed both the detail
 * rows and the one-line summary, so a glass, panel or opening reads the same in either. Everything
 * is worked out anew from the item and catalog on each call.
 */
#include "documents/position_block.h"

#include "catalog/catalog.h"
#include "catalog/catalog_texts.h"
#include "catalog/glass_look.h"
#include "data/quote_item.h"
#include "documents/design_drawing.h"
#include "documents/document_catalog.h"
#include "engine/construction.h"
#include "engine/thermal.h"
#include "l10n/formats.h"
#include "l10n/piece_names.h"
#include "l10n/printed_names.h"
#include "l10n/strings.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <set>

namespace mirovel::documents {

// Halves round away from zero, so 2.5 gives "3" and -2.5 gives "-3". Going through an integer
// keeps large values free of an exponent.
QString wholeNumber(double x)
{
    return QString::number(static_cast<long long>(std::round(x)));
}

namespace {

/** The least share of its own fit a position's drawing keeps under the quote's common scale. */
constexpr double kPositionDrawingFloor = 0.7;

QString twoDecimals(double x, const l10n::S &s)
{
    return l10n::decimalText(x, 2, s.lang(), l10n::Minus::hyphen);
}

// Drops the " (demo)" marker wherever it stands in the name, so the printed document shows the
// plain system name.
QString systemName(const engine::SystemRef &system)
{
    return QString::fromStdString(system.name).remove(QStringLiteral(" (demo)"));
}

// Lists the article code of each profile role the construction really uses, in the fixed order of
// the loop below rather than the order of the pieces. Returns an empty text when no listed role
// has a code, and positionFacts then leaves the row out.
QString profilesText(const engine::Construction &construction, const engine::SystemRef &system,
                     const l10n::S &s)
{
    using engine::PieceRole;
    // A role occurs on many pieces; the set reduces them to one entry each.
    std::set<PieceRole> present;
    for (const engine::Piece &piece : construction.pieces())
        present.insert(piece.role);
    // Yields no value for a role without an article, which keeps "no article" apart from a blank
    // code. In the transom test below, a mullion without an article therefore equals no transom
    // code, and the transom is still named.
    const auto code = [&](PieceRole role) -> std::optional<QString> {
        const auto found = system.roleArticles.find(role);
        if (found == system.roleArticles.end())
            return std::nullopt;
        return QString::fromStdString(found->second.code);
    };
    QStringList entries;
    for (PieceRole role : {PieceRole::frame, PieceRole::sash, PieceRole::mullion, PieceRole::transom,
                           PieceRole::adapter, PieceRole::bead, PieceRole::threshold}) {
        if (!present.contains(role))
            continue;
        const std::optional<QString> own = code(role);
        if (!own || own->trimmed().isEmpty())
            continue;
        // A transom cut from the mullion's profile is named once, as the mullion.
        if (role == PieceRole::transom && present.contains(PieceRole::mullion) &&
            own == code(PieceRole::mullion))
            continue;
        entries << l10n::pieceRoleName(role, s) + QLatin1Char(' ') + *own;
    }
    return entries.join(kDot);
}

} // namespace

// One glass leaf is enough: a door with one glass and one panel leaf counts as holding glass, and
// a design without leaves does not.
bool holdsGlass(const engine::Design &design)
{
    const std::vector<engine::LeafPtr> leaves = design.leaves();
    return std::any_of(leaves.begin(), leaves.end(),
                       [](const engine::LeafPtr &leaf) { return leaf->fill() == engine::Fill::glass; });
}

QString panelCaption(const l10n::S &s)
{
    return s.t("Paneli", "Panel", "Panel", "Füllung");
}

// Names each distinct panel once, in leaf order; a panel leaf without a model goes under the plain
// panel name. Leaves with models A, none and A give A followed by the plain name. Empty when no
// leaf is a panel, which callers use to skip the entry.
QString panelsText(const engine::Design &design, const l10n::S &s)
{
    const QString plain = l10n::plainPanelName(s);
    QStringList panels;
    for (const engine::LeafPtr &leaf : design.leaves()) {
        if (leaf->fill() != engine::Fill::panel)
            continue;
        const QString entry = leaf->panelModel() ? QString::fromStdString(*leaf->panelModel()) : plain;
        if (!panels.contains(entry))
            panels << entry;
    }
    return panels.join(QStringLiteral(", "));
}

// Requires thermal.uw to hold a value, since it is read unchecked; positionFacts tests it first.
// The other three values are optional and are added only when present.
QString insulationText(const engine::Thermal &thermal, const l10n::S &s)
{
    QString text = QStringLiteral("Uw ") + twoDecimals(*thermal.uw, s) + QStringLiteral(" W/m²K");
    if (thermal.uf)
        text += kDot + QStringLiteral("Uf ") + twoDecimals(*thermal.uf, s);
    if (thermal.ug)
        text += kDot + QStringLiteral("Ug ") + twoDecimals(*thermal.ug, s);
    if (thermal.up)
        text += kDot + QStringLiteral("Up ") + twoDecimals(*thermal.up, s);
    return text;
}

// The sign marks the figure as rounded to whole kilograms: 42.5 prints as "≈ 43 kg".
QString weightText(double kg)
{
    return QStringLiteral("≈ ") + wholeNumber(kg) + QStringLiteral(" kg");
}

namespace {

// An unknown kind falls through to the general label, so a new kind still prints with a heading.
QString extraKindLabel(const QString &kind, const l10n::S &s)
{
    if (kind == QLatin1String("shutter"))
        return s.t("Roleta", "Shutter", "Roletna", "Rollladen");
    if (kind == QLatin1String("shutter_drive"))
        return s.t("Komandimi", "Operation", "Upravljanje", "Antrieb");
    if (kind == QLatin1String("extension"))
        return s.t("Profili shtesë", "Extension profile", "Proširni profil", "Verbreiterung");
    return s.t("Shtesë", "Extra", "Dodatak", "Zubehör");
}

/** Everything a block prints, worked out once. */
struct PositionFacts
{
    // Optional so that the struct can exist before its construction does. positionFacts fills it
    // on every path, which is why positionBlock dereferences it without a test.
    std::optional<engine::Construction> construction;
    std::vector<DetailRow> details;
};

// Collects the rows in print order. A design that is only a shutter skips everything about system,
// glass, colours, opening and heat, and keeps its extras, area and notes. The construction is
// built even then, because the drawing needs it.
PositionFacts positionFacts(const data::QuoteItem &item, const l10n::S &s, const DocumentCatalog &catalog)
{
    const engine::Design &design = item.design;
    const engine::SystemRef &system = catalog.system(item.meta.system);
    PositionFacts facts;
    facts.construction.emplace(engine::Construction::of(design, system.geometry));
    // Refers into `facts`, so it must not be kept beyond this function.
    const engine::Construction &construction = *facts.construction;
    std::vector<DetailRow> &rows = facts.details;
    if (!design.shutterOnly()) {
        // Glass and colours are pointers that can be null, so each is tested before its name is
        // read; thermalOf is handed the glass pointer as it is.
        const engine::GlassRef *glass = catalog.glass(item.meta.glass);
        const engine::ColorRef *colorIn = catalog.color(item.meta.colorIn);
        const engine::ColorRef *colorOut = catalog.color(item.meta.colorOut);
        rows.push_back({s.system(), systemName(system)});
        const QString profiles = profilesText(construction, system, s);
        if (!profiles.isEmpty())
            rows.push_back({s.t("Profilet", "Profiles", "Profili", "Profile"), profiles});
        // The item may carry a glass although its leaves are all panels; the design decides
        // whether glass is named.
        if (glass && holdsGlass(design)) {
            rows.push_back({s.glass(), QString::fromStdString(glass->name)});
        }
        if (const QString panels = panelsText(design, s); !panels.isEmpty())
            rows.push_back({panelCaption(s), panels});
        if (colorIn) {
            rows.push_back({s.colorIn(), QString::fromStdString(colorIn->name)});
        }
        // The outside colour gets a row only when it differs from the inside one by id, or when no
        // inside colour was found. A position with one colour on both sides thus shows a single
        // colour row.
        if (colorOut && (!colorIn || colorOut->id != colorIn->id))
            rows.push_back({s.colorOut(), QString::fromStdString(colorOut->name)});
        rows.push_back({s.opening(), openingText(item, s)});
        const engine::Thermal thermal =
            engine::thermalOf(construction, system, glass, catalog.glassById(), catalog.catalog().panel());
        if (thermal.uw)
            rows.push_back(
                {s.t("Izolimi", "Insulation", "Izolacija", "Wärmeschutz"), insulationText(thermal, s)});
        if (thermal.weight > 0)
            rows.push_back({s.t("Pesha", "Weight", "Težina", "Gewicht"), weightText(thermal.weight)});
    }
    for (const data::ItemExtra &extra : item.extras)
        rows.push_back({extraKindLabel(extra.kind, s), extraLabel(item, extra, s)});
    // A shutter alone is measured by its overall height, any other design by its own height. Sizes
    // are in millimetres, so dividing by 1e6 gives square metres: 1200 by 1400 is 1.68.
    const double h = design.shutterOnly() ? overallHeight(design) : design.height();
    rows.push_back(
        {QStringLiteral("m²"), QString::fromStdString(l10n::fixedMagnitude(design.width() * h / 1e6, 2))});
    if (item.notes && !item.notes->isEmpty())
        rows.push_back({s.t("Shënime", "Notes", "Beleške", "Anmerkungen"), *item.notes});
    return facts;
}

// Labels share a fixed 54 point column so that the values line up, and a long value wraps in the
// width left. As a column it can split between rows when a card runs over a page.
BlockPtr detailBlock(const std::vector<DetailRow> &rows)
{
    std::vector<BlockPtr> lines;
    for (const DetailRow &row : rows) {
        lines.push_back(gap(1.5));
        lines.push_back(documents::row(
            {fixedCell(54, text(row.label, TextStyle{Face::sans, 7, inkColor(Ink::muted)})),
             flexibleCell(text(row.value, TextStyle{Face::sans, 7.5, inkColor(Ink::secondary)}))}));
    }
    return column(std::move(lines));
}

// Draws the construction into a white box of the style's drawing size. The fixed width also keeps
// the box from stretching to its cell.
BlockPtr drawingBox(const data::QuoteItem &item, const engine::Construction &construction,
                    const PositionContext &context)
{
    const QuoteStyle &style = context.style;
    DrawingOptions options;
    options.labels = positionDrawingLabels(style);
    options.lineColor = style.accent;
    options.panelImages = context.panelImages;
    options.commonScale = context.commonScale;
    // A small window beside a large door still reads: it keeps most of its own size.
    options.commonFloor = kPositionDrawingFloor;
    options.room = positionDrawingRoom(style);
    // An empty glass id is passed on as no value rather than as an id to look up.
    options.paneLooks = catalog::paneLooks(
        construction, context.catalog.catalog(),
        item.meta.glass.isEmpty() ? std::nullopt : std::optional(item.meta.glass.toStdString()));
    options.box = QSizeF(style.drawingW, style.drawingH);
    // Layers paint in order, so the drawing has to come first and the caption lies over it.
    std::vector<Layer> layers{{designDrawing(construction, options), QRectF(QPointF(0, 0), options.box)}};
    if (style.cards) {
        BlockPtr caption = text(captionText(context.s.viewFromInside(), context.s),
                                TextStyle{Face::mono, 5.5, inkColor(Ink::muted)});
        // The caption starts at 2 and is 10 high, so it ends at 12: the top room
        // positionDrawingRoom reserves for cards. Change the two together, or the drawing runs
        // into the caption.
        layers.push_back({caption, QRectF(3, 2, style.drawingW - 6, 10)});
    }
    BoxStyle white;
    white.fill = Qt::white;
    white.width = style.drawingW;
    white.height = style.drawingH;
    return box(stack(options.box, std::move(layers)), white);
}

// Works on its own copy, so a shared style such as `mono9` stays left aligned for the cells that
// use it directly.
TextStyle right(TextStyle style)
{
    style.align = Qt::AlignRight;
    return style;
}

} // namespace

// Both the drawing and positionDrawingRoom take their label style from here, so the margin left
// for dimensions matches the labels really printed.
TextStyle positionDrawingLabels(const QuoteStyle &style)
{
    return TextStyle{Face::mono, style.cards ? 7.0 : 5.5, style.accent2};
}

// For cards the computed top margin is replaced, not enlarged; the other three sides keep the room
// the dimension labels need.
QMarginsF positionDrawingRoom(const QuoteStyle &style)
{
    QMarginsF room = dimensionRoom(positionDrawingLabels(style));
    // A card's caption stands in the box's top left corner.
    if (style.cards)
        room.setTop(12);
    return room;
}

// Upper-cases by the rules of the document's language, not those of the machine's locale.
QString captionText(const QString &text, const l10n::S &s)
{
    return QLocale(s.lang().code()).toUpper(text);
}

QString sizeText(const data::QuoteItem &item)
{
    return wholeNumber(overallWidth(item.design)) + QStringLiteral(" × ") +
           wholeNumber(overallHeight(item.design)) + QStringLiteral(" mm");
}

// Leaves that open the same way are named once, in leaf order, so two equal sashes give one name.
// A design with adapters gets the note on the passive sash at the end.
QString openingText(const data::QuoteItem &item, const l10n::S &s)
{
    QStringList names;
    for (const engine::LeafPtr &leaf : item.design.leaves()) {
        const QString name = s.openingName(leaf->opening());
        if (!names.contains(name))
            names << name;
    }
    QString text = names.join(QStringLiteral(", "));
    if (!item.design.adapters().empty())
        text += kDot + s.t("me adapter (krahu pasiv pa dorezë)", "with adapter (passive sash, no handle)",
                           "sa adapterom (pasivno krilo bez ručke)", "mit Stulp (Standflügel ohne Griff)");
    return text;
}

// Does the full work of positionFacts, construction included, and keeps only the rows.
// positionBlock calls positionFacts itself because it needs the construction as well.
std::vector<DetailRow> positionDetails(const data::QuoteItem &item, const l10n::S &s,
                                       const DocumentCatalog &catalog)
{
    return positionFacts(item, s, catalog).details;
}

// The short form of the details: values without labels, and without profiles, outside colour,
// insulation, weight, area or notes. A design that is only a shutter yields just its extras, so
// the list can be empty.
QStringList positionSummary(const data::QuoteItem &item, const l10n::S &s, const DocumentCatalog &catalog)
{
    QStringList summary;
    const engine::Design &design = item.design;
    if (!design.shutterOnly()) {
        if (catalog.hasSystems())
            summary << systemName(catalog.system(item.meta.system));
        // A door of panels alone names no glass, whatever glass its position was priced with.
        const engine::GlassRef *glass = catalog.glass(item.meta.glass);
        if (glass && holdsGlass(design))
            summary << QString::fromStdString(glass->name);
        if (const QString panels = panelsText(design, s); !panels.isEmpty())
            summary << panels;
        if (const engine::ColorRef *colorIn = catalog.color(item.meta.colorIn))
            summary << QString::fromStdString(colorIn->name);
        summary << openingText(item, s);
    }
    for (const data::ItemExtra &extra : item.extras)
        summary << extraLabel(item, extra, s);
    return summary;
}

// With cards the result is a bordered box holding drawing and details; otherwise it is a table
// row, with or without a drawing. The prices are printed as the item holds them; nothing is
// multiplied here.
BlockPtr positionBlock(const data::QuoteItem &item, const PositionContext &context)
{
    const l10n::S &s = context.s;
    const QuoteStyle &style = context.style;
    const PositionFacts facts = positionFacts(item, s, context.catalog);
    const QString name = l10n::itemName(item.name, item.kind, item.design, s);
    const QString size = sizeText(item);
    const QString unitPrice = l10n::pdfMoney(item.unitPrice, s.lang());
    const QString lineTotal = l10n::pdfMoney(item.lineTotal, s.lang());
    const QColor secondary = inkColor(Ink::secondary);

    if (style.cards) {
        // Only the top side has a width, so an empty box in this style draws a single line across
        // the card above the prices.
        BoxStyle rule;
        rule.border = QMarginsF(0, 0.5, 0, 0);
        BlockPtr details = column({
            row({naturalCell(text(item.position, TextStyle{Face::mono, 10, style.accent2})),
                 fixedCell(8, nullptr), flexibleCell(text(name, TextStyle{Face::sans, 12}))},
                Qt::AlignVCenter),
            text(size, TextStyle{Face::mono, 9, secondary}),
            gap(6),
            detailBlock(facts.details),
            gap(10),
            box(nullptr, rule),
            gap(6),
            row({naturalCell(text(QString::number(item.qty) + QStringLiteral(" × ") + unitPrice,
                                  TextStyle{Face::mono, 8.5, secondary})),
                 spacerCell(),
                 naturalCell(text(lineTotal, right(TextStyle{Face::mono, 12})), Qt::AlignRight)},
                Qt::AlignVCenter),
        });
        // A card taller than a page (long notes and names) goes on over the next, open where it breaks.
        BoxStyle frame;
        frame.border = QMarginsF(0.6, 0.6, 0.6, 0.6);
        frame.padding = QMarginsF(10, 10, 10, 10);
        // Both nested boxes need this flag: the outer one splits its content, and a frame that
        // could not split would stay whole inside it. The row between them is top aligned, as a
        // row must be to split, and the drawing stays whole in the first part.
        frame.splitsWhenTallerThanAPage = true;
        // Holds the 10 point distance to the next card outside the frame, where the border does
        // not enclose it.
        BoxStyle below;
        below.padding = QMarginsF(0, 0, 0, 10);
        below.splitsWhenTallerThanAPage = true;
        return box(box(row({fixedCell(style.drawingW, drawingBox(item, *facts.construction, context)),
                            fixedCell(14, nullptr), flexibleCell(details)}),
                       frame),
                   below);
    }

    const TextStyle mono9{Face::mono, 9};
    // Every column but the details has a fixed width, so the numbers line up from row to row.
    // Without a drawing and with side padding of 6, the details get the table width less 186
    // points (12 + 30 + 70 + 74) and the quantity column.
    std::vector<Cell> cells{fixedCell(30, text(item.position, mono9))};
    BlockPtr details;
    if (style.showDrawing) {
        cells.push_back(fixedCell(style.drawingW, drawingBox(item, *facts.construction, context)));
        cells.push_back(fixedCell(8, nullptr));
        details =
            column({text(name, TextStyle{Face::sans, 9.5}), text(size, TextStyle{Face::mono, 8.5, secondary}),
                    gap(4), detailBlock(facts.details)});
    } else {
        // Without a drawing the row stays compact: name and size share one text, and the summary
        // replaces the labelled rows.
        const QString summary = positionSummary(item, s, context.catalog).join(kDot);
        details = column({text(name + kDot + size, TextStyle{Face::sans, 9}),
                          text(summary, TextStyle{Face::sans, 7, inkColor(Ink::muted)})});
    }
    cells.push_back(flexibleCell(details));
    cells.push_back(fixedCell(kQuantityColumnWidth, text(QString::number(item.qty), right(mono9))));
    cells.push_back(fixedCell(70, text(unitPrice, right(mono9))));
    cells.push_back(fixedCell(74, text(lineTotal, right(mono9))));
    // The sides are padded only when the style sets a header colour; an invalid colour means none,
    // and the text then starts at the table's edge.
    const double side = style.tableHeader.isValid() ? 6 : 0;
    const double vertical = style.showDrawing ? 10 : 6;
    return tableRow(std::move(cells), QMarginsF(side, vertical, side, vertical));
}

// The weight of one piece, unrounded; the item's quantity is not applied. It returns 0 for designs
// of glass or shutter alone and when the catalog has no systems, so a sum can include every item.
// A total may differ from the printed weights added up: two pieces of 42.4 make 84.8, though each
// prints as 42.
double positionWeight(const data::QuoteItem &item, const DocumentCatalog &catalog)
{
    const engine::Design &design = item.design;
    if (design.glassOnly() || design.shutterOnly() || !catalog.hasSystems())
        return 0;
    const engine::SystemRef &system = catalog.system(item.meta.system);
    const engine::Construction construction = engine::Construction::of(design, system.geometry);
    return engine::thermalOf(construction, system, catalog.glass(item.meta.glass), catalog.glassById(),
                             catalog.catalog().panel())
        .weight;
}

// Shutter extras take their drive or mount from the design's shutter, and fall back to the extra's
// own label when the design has none. German extension labels are rebuilt from the parts found in
// the stored name.
QString extraLabel(const data::QuoteItem &item, const data::ItemExtra &extra, const l10n::S &s)
{
    const std::optional<engine::Shutter> &shutter = item.design.shutter();
    if (extra.kind == QLatin1String("shutter_drive") && shutter)
        return catalog::shutterDriveName(s, shutter->drive());
    if (extra.kind == QLatin1String("shutter") && shutter)
        return extra.label() + kDot + catalog::shutterMountName(s, shutter->mount());
    if (extra.kind == QLatin1String("extension") && s.lang() == l10n::Lang::de) {
        std::optional<QString> side;
        for (const char *candidate : {"bottom", "top", "left", "right"}) {
            const QString key = QString::fromLatin1(candidate);
            // The stored name may end in the side's word in any of the languages, so all are
            // tried. What is kept is the neutral key, which is then printed in the document's
            // language.
            for (l10n::Lang lang : l10n::Lang::all()) {
                if (extra.name.endsWith(catalog::extensionSide(l10n::S(lang), key))) {
                    side = key;
                    break;
                }
            }
            if (side)
                break;
        }
        // Without a recognised side the label is printed as stored. With a side but no size, the
        // text simply omits the millimetres.
        if (side) {
            // Static, so the pattern is compiled once and reused. It takes the first digits that
            // stand before "mm", with or without a space: "45 mm" and "45mm" both give 45.
            static const QRegularExpression sizePattern(QStringLiteral("(\\d+)\\s*mm"));
            const QRegularExpressionMatch size = sizePattern.match(extra.name);
            QString text = QStringLiteral("Verbreiterung");
            if (size.hasMatch())
                text += QLatin1Char(' ') + size.captured(1) + QStringLiteral(" mm");
            return text + kDot + catalog::extensionSide(s, *side) + kDot +
                   l10n::quantityText(extra.qty, s.lang(), l10n::Minus::hyphen) + QStringLiteral(" m");
        }
    }
    return extra.label();
}

} // namespace mirovel::documents
