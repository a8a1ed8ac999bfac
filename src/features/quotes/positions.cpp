/*
 * Translates a position between the configurator's result, the input for saving it and the input
 * for opening the configurator again, and derives the colour and size text shown for it.
 * positionInput and the configuratorInput overload for a stored item are counterparts: a field
 * added to one usually needs its match in the other, or it is lost when a position is reopened.
 * Empty ids stand for "nothing chosen" in saved data and become nullopt on the way back.
 */
#include "features/quotes/positions.h"

#include "catalog/catalog.h"
#include "engine/pricing.h"
#include "engine/rounding.h"

#include <cmath>

namespace mirovel::features::quotes {

namespace {

std::optional<std::string> idOrNone(const QString &id)
{
    if (id.isEmpty())
        return std::nullopt;
    return id.toStdString();
}

std::optional<std::string> idOrNone(const std::string &id)
{
    if (id.empty())
        return std::nullopt;
    return id;
}

/** Relative luminance of an sRGB colour, 0 (black) to 1 (white). */
double luminance(const QColor &color)
{
    // Undoes the sRGB gamma for a channel between 0 and 1; 0.5 becomes about 0.214. The weights
    // below add up to 1, so white yields 1.
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

} // namespace

Json billOfMaterials(const engine::Quote1 &unit)
{
    Json bom = Json::array();
    for (const engine::PriceLine &line : unit.lines) {
        // Lines without an article id cannot be tied to the catalogue and are left out. Lines
        // sharing an article stay separate entries.
        if (!line.articleId || line.articleId->empty())
            continue;
        // Quantities keep three decimals, so 1.23456 is stored as 1.235. They are not multiplied
        // by the position's quantity.
        bom.push_back({{"article_id", *line.articleId},
                       {"qty", std::round(line.qty * 1000) / 1000},
                       {"unit", engine::toName(line.unit)},
                       {"label", line.name}});
    }
    return bom;
}

data::Repo::ItemInput positionInput(const catalog::ConfiguredItem &configured, const QString &quoteId,
                                    const std::optional<QString> &existingId, bool seesCosts)
{
    data::ItemMeta meta;
    meta.system = QString::fromStdString(configured.systemId);
    meta.glass = QString::fromStdString(configured.glassId);
    meta.colorIn = QString::fromStdString(configured.colorInId);
    meta.colorOut = QString::fromStdString(configured.colorOutId);
    meta.kind = configured.kind.isEmpty() ? QStringLiteral("window") : configured.kind;
    data::Repo::ItemInput input{.design = configured.design, .meta = meta};
    input.name = configured.name;
    input.qty = configured.qty;
    input.quoteId = quoteId;
    // A typed price wins over the calculated total, even a typed 0, because only its presence
    // counts. The `manual` flag set below records which of the two was stored.
    input.unitPrice = configured.manualPrice.value_or(configured.quote.total);
    input.itemId = existingId;
    input.manual = configured.manualPrice.has_value();
    // Without sight of costs, unitCost keeps its default from ItemInput.
    if (seesCosts)
        input.unitCost = configured.quote.cost;
    input.extras = configured.extras;
    input.bom = billOfMaterials(configured.quote);
    return input;
}

catalog::ConfiguratorInput configuratorInput(const data::QuoteItem &item, bool resetPrice)
{
    catalog::ConfiguratorInput input;
    input.design = item.design;
    input.qty = item.qty;
    // A calculated price is not passed on as a typed one; `resetPrice` drops a typed price too.
    if (item.manualPrice && !resetPrice)
        input.manualPrice = item.unitPrice;
    input.name = item.name;
    for (const data::ItemExtra &extra : item.extras) {
        // Only catalogue ids are carried over, so an extra without one is skipped.
        if (extra.articleId && !extra.articleId->isEmpty())
            input.extraIds.push_back(extra.articleId->toStdString());
    }
    input.systemId = idOrNone(item.meta.system);
    input.glassId = idOrNone(item.meta.glass);
    input.colorInId = idOrNone(item.meta.colorIn);
    input.colorOutId = idOrNone(item.meta.colorOut);
    input.kind = item.meta.kind;
    input.stored = true;
    return input;
}

// Reopens a result that has not come from storage: the typed price is copied as it is and `stored`
// keeps its default.
catalog::ConfiguratorInput configuratorInput(const catalog::ConfiguredItem &configured)
{
    catalog::ConfiguratorInput input;
    input.design = configured.design;
    input.qty = configured.qty;
    input.manualPrice = configured.manualPrice;
    input.name = configured.name;
    for (const data::ItemExtra &extra : configured.extras) {
        if (extra.articleId && !extra.articleId->isEmpty())
            input.extraIds.push_back(extra.articleId->toStdString());
    }
    input.systemId = idOrNone(configured.systemId);
    input.glassId = idOrNone(configured.glassId);
    input.colorInId = idOrNone(configured.colorInId);
    input.colorOutId = idOrNone(configured.colorOutId);
    input.kind = configured.kind;
    return input;
}

std::optional<QColor> tone(const catalog::Catalog &catalog, const QString &colorId)
{
    const auto found = catalog.colorValues().find(colorId.toStdString());
    if (found == catalog.colorValues().end())
        return std::nullopt;
    const QColor color = QColor::fromRgba(found->second);
    // Very light colours count as no tone, just like unknown ids: white (1) is dropped, a mid grey
    // (about 0.21) is kept.
    if (luminance(color) > 0.8)
        return std::nullopt;
    return color;
}

QString outerSize(const engine::Design &design, bool unit)
{
    // The side extensions are added before rounding, so their fractions count towards the sum.
    const qint64 width = qint64(engine::roundMm(design.width() + design.extLeft() + design.extRight()));
    const qint64 height = qint64(engine::roundMm(design.totalHeight()));
    QString text = QString::number(width) + QStringLiteral(" × ") + QString::number(height);
    if (unit)
        text += QStringLiteral(" mm");
    return text;
}

} // namespace mirovel::features::quotes
