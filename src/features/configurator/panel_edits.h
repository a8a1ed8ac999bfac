#pragma once

#include "engine/design.h"

#include <QList>
#include <QString>
#include <optional>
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

// The design edits of the side panel and the texts it derives from a design and the catalogue. Every
// edit is computed from the design the panel was built with and returns a new design; lengths are mm.

/** The least size of a window's own width or height that the shutter and extension edits keep. */
inline constexpr double kMinWindowMm = 300;
/** The box of a shutter switched on, and the least box the box field allows. */
inline constexpr double kDefaultBoxMm = 220;
inline constexpr double kMinBoxMm = 120;

/** Centimetres of a length: whole when the length is a multiple of 10 mm ("3" for 30), else with one
 *  decimal after a point ("1.5" for 15). */
QString cm(double mm);
/** The size in mm of an extension-profile article: the number after the first four characters of its
 *  code ("EXT-30" gives 30), or 0 when that is not a number. */
double extMm(const catalog::CatalogArticle &article);

/** The openings the selected-field block offers for a product kind, in their order. */
QList<engine::Opening> openingsFor(const QString &kind);

/** Whether the threshold toggle is shown for this kind and design. */
bool showsThreshold(const QString &kind, const engine::Design &design);

/** Outer width (extensions included) → the window's own width. */
engine::Design withOuterWidth(const engine::Design &design, double outerWidth);
/** Outer height (box, top and bottom extension included) → the window's own height. */
engine::Design withOuterHeight(const engine::Design &design, double outerHeight);

/** A shutter switched on: 220 mm taken from the window when it keeps 300 mm, else added above it; the
 *  catalogue's first shutter article, motor, top box, right side. Switched off: the box goes back to
 *  the window. */
engine::Design withShutterToggled(const engine::Design &design, bool on, const catalog::Catalog &catalog);
/** A new box height, clamped so the window keeps 300 mm; window + box stays the same. */
engine::Design withBox(const engine::Design &design, double box);
/** The shutter article chosen; its box height (`widthMm`) replaces the box when it has one. */
engine::Design withShutterArticle(const engine::Design &design, const catalog::CatalogArticle &article);
/** One of the shutter's own choices replaced. */
engine::Design withShutter(const engine::Design &design, const engine::Shutter::Changes &changes);

enum class ExtSide { bottom, top, left, right };

double extensionOf(const engine::Design &design, ExtSide side);
/** The extension of one side set to `width` with the outer size kept; none when the window would be
 *  left under 300 mm across that side. */
std::optional<engine::Design> withExtension(const engine::Design &design, ExtSide side, double width);
/** The widths a side offers: none, 10, 30, 50, 100, 150 mm, and the current one last when it is
 *  another. */
std::vector<double> extensionChoices(double current);
/** How a width reads in its select: "None", or "Extension 23 cm (15 + 5 + 3) · 21,50 €/m" with the
 *  catalogue's pieces and their summed price per metre. */
QString extensionItemText(const l10n::S &s, const catalog::Catalog &catalog, double width);
/** A typed "Other size" rounded to whole mm, or none outside 0 … 1000 mm. */
std::optional<double> otherExtensionSize(double typed);

/** The leaf's opening set; a leaf of an adapter pair made fixed also ends the pair, since a fixed leaf
 *  cannot hang on the adapter. */
engine::Design withOpening(const engine::Design &design, const std::string &leafId, engine::Opening opening);

/** "1,82 m² · 43,68 €": the add-on quantity, its unit and its amount. */
QString addOnQuantityText(const catalog::CatalogArticle &article, double qty);

} // namespace mirovel::features::configurator
