/*
 * Converts the description of a position between its JSON object and ItemMeta, using the same five
 * keys in both directions.
 */
#include "data/item_meta.h"

#include "data/row_reading.h"

namespace mirovel::data {

ItemMeta ItemMeta::fromJson(const Json &meta)
{
    ItemMeta result;
    // Returning here keeps the defaults declared in the struct, among them "window" as the kind.
    if (meta.is_null())
        return result;
    result.system = textOr(meta, "system", QString());
    result.glass = textOr(meta, "glass", QString());
    result.colorIn = textOr(meta, "color_in", QString());
    result.colorOut = textOr(meta, "color_out", QString());
    result.kind = textOr(meta, "kind", QStringLiteral("window"));
    return result;
}

Json ItemMeta::toJson() const
{
    return Json{{"system", str(system)},
                {"glass", str(glass)},
                {"color_in", str(colorIn)},
                {"color_out", str(colorOut)},
                {"kind", str(kind)}};
}

} // namespace mirovel::data
