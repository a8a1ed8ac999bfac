/*
 * Computes the side panel's edits as pure functions: each takes a design and gives back a changed
 * copy, leaving its argument as it was. Size edits go through `DesignOps::resize`, which works on
 * the window's own size, so outer sizes, the shutter box and extensions are first converted into
 * that. Edits of a missing shutter return the design unchanged, while a refused extension or typed
 * size comes back as `nullopt`. The rest derives choices and labels from the design and the
 * catalogue.
 */
#include "features/configurator/panel_edits.h"

#include "catalog/catalog.h"
#include "engine/design_ops.h"
#include "features/configurator/panel_texts.h"
#include "shared/formats.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace mirovel::features::configurator {

using engine::Design;
using engine::DesignOps;
using engine::Opening;

QString cm(double mm)
{
    if (std::fmod(mm, 10.0) == 0.0)
        return QString::number(std::llround(mm / 10.0));
    return QString::number(mm / 10.0, 'f', 1);
}

double extMm(const catalog::CatalogArticle &article)
{
    // The length check comes before `substr(4)`, which throws on a code shorter than four
    // characters.
    if (article.code.size() <= 4)
        return 0;
    bool ok = false;
    const double size = QString::fromStdString(article.code.substr(4)).toDouble(&ok);
    return ok && std::isfinite(size) ? size : 0;
}

QList<Opening> openingsFor(const QString &kind)
{
    if (kind == QLatin1String("door"))
        return {Opening::doorInLeft, Opening::doorInRight, Opening::doorOutLeft, Opening::doorOutRight,
                Opening::fixed};
    if (kind == QLatin1String("sliding"))
        return {Opening::fixed, Opening::slideLeft, Opening::slideRight};
    return {Opening::fixed,     Opening::tiltTurnLeft, Opening::tiltTurnRight, Opening::turnLeft,
            Opening::turnRight, Opening::tilt,         Opening::topHung};
}

bool showsThreshold(const QString &kind, const Design &design)
{
    if (kind == QLatin1String("door") || kind == QLatin1String("balcony_door") ||
        kind == QLatin1String("sliding"))
        return true;
    // A window that already has a threshold keeps the toggle below 1900 mm too, so the threshold
    // can still be switched off.
    return kind == QLatin1String("window") && (design.threshold() || design.height() >= 1900);
}

Design withOuterWidth(const Design &design, double outerWidth)
{
    // With 50 mm extensions left and right, an outer width of 1100 becomes a window width of 1000.
    return DesignOps::resize(design, outerWidth - design.extLeft() - design.extRight(), std::nullopt);
}

Design withOuterHeight(const Design &design, double outerHeight)
{
    return DesignOps::resize(design, std::nullopt, outerHeight - design.above() - design.extBottom());
}

Design withShutterToggled(const Design &design, bool on, const catalog::Catalog &catalog)
{
    if (!on) {
        // Without a shutter the box counts as 0, so switching off twice does not make the window
        // grow. With a 220 box, a window height of 1180 returns to 1400.
        const double box = design.shutter() ? design.shutter()->box() : 0;
        return DesignOps::resize(design, std::nullopt, design.height() + box)
            .copyWith({.clearShutter = true});
    }
    // Switching on a shutter that is already there keeps its box, article and other choices
    // instead of resetting them to the defaults.
    if (design.shutter())
        return design;
    const auto shutters = catalog.shutters();
    // Stays empty when the catalogue lists no shutters; the shutter is then added without an
    // article.
    std::optional<std::string> articleId;
    if (!shutters.empty())
        articleId = shutters.front()->id;
    const engine::Shutter shutter(false, "right", engine::ShutterMount::top, kDefaultBoxMm,
                                  engine::ShutterDrive::motor, articleId);
    // The box comes out of the window while the window keeps its least height; otherwise the unit grows.
    const Design sized = design.height() - kDefaultBoxMm >= kMinWindowMm
                             ? DesignOps::resize(design, std::nullopt, design.height() - kDefaultBoxMm)
                             : design;
    // A window of 1400 shrinks to 1180 under the new box. One of 519 would drop to 299, so it
    // stays at 519 and the unit becomes 220 taller.
    return sized.copyWith({.shutter = shutter});
}

Design withBox(const Design &design, double box)
{
    if (!design.shutter())
        return design;
    const double old = design.shutter()->box();
    // The tallest box that still leaves 300 mm of window. A height of 1180 with an old box of 220
    // gives 1100; asking for 50 then yields a box of 120 and a window of 1280.
    const double upper = design.height() + old - kMinWindowMm;
    // Below the least box the window's 300 mm win: a box set by an article may sit under 120 mm.
    const double clamped = std::min(std::max(box, kMinBoxMm), upper);
    // Reached when window and old box together are 300 mm or less, so no positive box would fit.
    if (clamped <= 0)
        return design;
    return DesignOps::resize(design, std::nullopt, design.height() + old - clamped)
        .copyWith({.shutter = design.shutter()->copyWith({.box = clamped})});
}

Design withShutterArticle(const Design &design, const catalog::CatalogArticle &article)
{
    if (!design.shutter())
        return design;
    engine::Shutter::Changes changes{.articleId = article.id};
    // Only the box changes here: the window height is not resized and the limits of `withBox` do
    // not apply. An article without a positive width keeps the present box.
    if (article.widthMm && *article.widthMm > 0)
        changes.box = *article.widthMm;
    return design.copyWith({.shutter = design.shutter()->copyWith(changes)});
}

Design withShutter(const Design &design, const engine::Shutter::Changes &changes)
{
    if (!design.shutter())
        return design;
    // The changes are taken as given, with no clamping and no resize, so a new box height belongs
    // in `withBox`.
    return design.copyWith({.shutter = design.shutter()->copyWith(changes)});
}

double extensionOf(const Design &design, ExtSide side)
{
    switch (side) {
    case ExtSide::bottom:
        return design.extBottom();
    case ExtSide::top:
        return design.extTop();
    case ExtSide::left:
        return design.extLeft();
    case ExtSide::right:
        return design.extRight();
    }
    return 0;
}

std::optional<Design> withExtension(const Design &design, ExtSide side, double width)
{
    const bool across = side == ExtSide::left || side == ExtSide::right;
    // The old extension is given back before the new one is taken. A window 1000 wide with 100 on
    // the left becomes 1070 when that side is set to 30. Exactly 300 is still accepted below.
    const double size = (across ? design.width() : design.height()) + extensionOf(design, side) - width;
    if (size < kMinWindowMm)
        return std::nullopt;
    Design::Changes changes;
    switch (side) {
    case ExtSide::bottom:
        changes.extBottom = width;
        break;
    case ExtSide::top:
        changes.extTop = width;
        break;
    case ExtSide::left:
        changes.extLeft = width;
        break;
    case ExtSide::right:
        changes.extRight = width;
        break;
    }
    const Design extended = design.copyWith(changes);
    return across ? DesignOps::resize(extended, size, std::nullopt)
                  : DesignOps::resize(extended, std::nullopt, size);
}

std::vector<double> extensionChoices(double current)
{
    std::vector<double> choices{0, 10, 30, 50, 100, 150};
    // The match is exact, so 30.5 is added as a choice of its own. Zero is already in the list and
    // a negative width is not offered.
    if (current > 0 && std::find(choices.begin(), choices.end(), current) == choices.end())
        choices.push_back(current);
    return choices;
}

QString extensionItemText(const l10n::S &s, const catalog::Catalog &catalog, double width)
{
    if (width == 0)
        return texts::noExtension(s);
    QString text = texts::extensionItem(s, cm(width));
    const auto stack = catalog.extensionStack(width);
    // A single piece would only repeat the width in brackets, so the breakdown starts at two.
    if (stack.size() >= 2) {
        QStringList pieces;
        for (const catalog::CatalogArticle *piece : stack)
            pieces << cm(extMm(*piece));
        text += QStringLiteral(" (") + pieces.join(QStringLiteral(" + ")) + QLatin1Char(')');
    }
    double price = 0;
    for (const catalog::CatalogArticle *piece : stack)
        price += piece->sellPrice;
    // A sum of zero, as with an empty stack, leaves the price out instead of showing a free
    // extension.
    if (price != 0)
        text += QStringLiteral(" · ") + shared::euro(price) + QStringLiteral("/m");
    return text;
}

std::optional<double> otherExtensionSize(double typed)
{
    const double mm = std::round(typed);
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(mm >= 0 && mm <= catalog::Catalog::kMaxExtensionMm))
        return std::nullopt;
    // Rounding -0.4 gives -0.0, which passes the range check; adding 0.0 turns it into plain zero.
    return mm + 0.0; // no negative zero
}

Design withOpening(const Design &design, const std::string &leafId, Opening opening)
{
    const Design changed = DesignOps::setLeaf(
        design, leafId, [opening](const engine::Leaf &leaf) { return leaf.copyWith({.opening = opening}); });
    // The parent is looked up in the changed design, so `isAdapter` is asked with the new opening
    // in place. If `adapter()` is still set while `isAdapter()` says no, the setting is switched
    // off.
    const auto parent = DesignOps::parentOf(changed, leafId);
    if (parent && parent->division->adapter() && !parent->division->isAdapter())
        return DesignOps::setAdapter(changed, parent->division->id(), false);
    return changed;
}

QString addOnQuantityText(const catalog::CatalogArticle &article, double qty)
{
    return shared::qtyText(qty) + QLatin1Char(' ') + shared::unitText(article.unit) + QStringLiteral(" · ") +
           shared::euro(qty * article.sellPrice);
}

} // namespace mirovel::features::configurator
