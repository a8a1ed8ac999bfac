#pragma once

#include "documents/pdf_layout.h"
#include "documents/quote_style.h"

#include <QByteArray>
#include <QMap>
#include <QMarginsF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace mirovel::data {
struct ItemExtra;
struct QuoteItem;
} // namespace mirovel::data

namespace mirovel::engine {
class Design;
struct Thermal;
} // namespace mirovel::engine

namespace mirovel::l10n {
class S;
}

namespace mirovel::documents {

class DocumentCatalog;

// The block of one window, door or shutter position on a quote: label, printed name, overall size,
// drawing, detail rows, quantity, unit price and line total, as a framed card or as a table
// row by the quote's design. Glass-only positions print as glass rows instead.

/** The width of the quantity column of the quote table: its caption ("QUANTITY", "KOLIČINA") stands
 *  on one line. */
constexpr double kQuantityColumnWidth = 40;

/** One detail row: its label and its value. */
struct DetailRow
{
    QString label;
    QString value;

    bool operator==(const DetailRow &) const = default;
};

/** The dimension texts of a position's drawing in `style`. */
TextStyle positionDrawingLabels(const QuoteStyle &style);
/** What a position's drawing keeps free around the design in `style`: the room its dimensions
 *  take, so that the design has the rest of the box. The document's common scale is worked out
 *  with it too. */
QMarginsF positionDrawingRoom(const QuoteStyle &style);

/** What every position block of one document shares. */
struct PositionContext
{
    const l10n::S &s;
    const DocumentCatalog &catalog;
    const QuoteStyle &style;
    /** Door-panel model code → encoded picture. */
    const QMap<QString, QByteArray> &panelImages;
    std::optional<double> commonScale;
};

/** The detail rows of a position that is not glass-only, in print order: system, profiles,
 *  glass, panel, colours, opening, insulation and weight (none of them for a shutter alone), one
 *  row per extra, the area in m² and the notes. Throws DocumentError when the catalogue has no
 *  system. */
std::vector<DetailRow> positionDetails(const data::QuoteItem &item, const l10n::S &s,
                                       const DocumentCatalog &catalog);

/** A position that is not glass-only in one line's parts, as the quote's table prints it under the
 *  name and the quote editor shows it: system, glass (only where a leaf holds glass), panels,
 *  inside colour and opening (none of them for a shutter alone), then each extra as printed. The
 *  system is left out when the catalogue has none. */
QStringList positionSummary(const data::QuoteItem &item, const l10n::S &s, const DocumentCatalog &catalog);

/** Whether any leaf of `design` holds glass: a door of panels alone prints no glass, whatever glass
 *  its position was priced with. */
bool holdsGlass(const engine::Design &design);

/** The caption of a position's panels, and the word a panel's field is marked with on the order sheet. */
QString panelCaption(const l10n::S &s);

/** The panels of `design` as printed: each panel leaf's model code, or "Plain panel" for one without
 *  a model, each once in leaf order, joined by ", "; empty when no leaf is a panel. */
QString panelsText(const engine::Design &design, const l10n::S &s);

/** The distinct opening names of the leaves in tree order, joined by ", ", with " · " and the
 *  adapter note when the design has an adapter pair. */
QString openingText(const data::QuoteItem &item, const l10n::S &s);

/** The block of `item` in the context's design. Throws DocumentError when the catalogue has no
 *  system. */
BlockPtr positionBlock(const data::QuoteItem &item, const PositionContext &context);

/** The weight of one unit in kg; 0 for a glass-only or shutter-only position and when the
 *  catalogue has no system. */
double positionWeight(const data::QuoteItem &item, const DocumentCatalog &catalog);

/** The printed text of an extra: a drive by its name, a shutter with its mount, an extension
 *  profile in a German document as "Verbreiterung 60 mm · unten · 1,20 m", anything else as
 *  stored with its quantity. */
QString extraLabel(const data::QuoteItem &item, const data::ItemExtra &extra, const l10n::S &s);

/** "Uw 1,23 W/m²K · Uf 1,30 · Ug 1,10", with " · Up …" for a panel; needs a Uw. */
QString insulationText(const engine::Thermal &thermal, const l10n::S &s);

/** "≈ 39 kg": a weight rounded to whole kilograms, halves away from zero. */
QString weightText(double kg);

/** The separator between the parts of a document's detail texts. */
inline const QString kDot = QStringLiteral(" · ");

/** `x` rounded to a whole number, halves away from zero, as plain digits. */
QString wholeNumber(double x);

/** `text` upper-cased by the rules of the language of `s`, for captions. */
QString captionText(const QString &text, const l10n::S &s);

/** The overall size "1200 × 1400 mm", shutter box and extensions included. */
QString sizeText(const data::QuoteItem &item);

} // namespace mirovel::documents
