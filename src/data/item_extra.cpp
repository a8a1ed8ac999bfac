#include "data/item_extra.h"

#include "data/row_reading.h"

#include <cmath>

namespace mirovel::data {

ItemExtra ItemExtra::fromJson(const Json &extra)
{
    ItemExtra result;
    result.kind = textOr(extra, "kind", QStringLiteral("other"));
    result.name = textOr(extra, "name", QString());
    result.qty = realOr(extra, "qty");
    result.unit = textOr(extra, "unit", QStringLiteral("pcs"));
    result.price = realOr(extra, "price");
    result.cost = realOr(extra, "cost");
    result.articleId = optionalText(extra, "article_id");
    return result;
}

Json ItemExtra::toJson() const
{
    Json json = {{"kind", str(kind)}, {"name", str(name)}, {"qty", qty},
                 {"unit", str(unit)}, {"price", price},    {"cost", cost}};
    if (articleId)
        json["article_id"] = str(*articleId);
    return json;
}

QString ItemExtra::label() const
{
    if (qty == 1 && unit == QLatin1String("pcs"))
        return name;
    // Written from the real itself: a quantity beyond any integer type is still a number, and
    // adding 0 turns a negative zero into "0".
    const QString amount = QString::number(qty + 0.0, 'f', qty == std::trunc(qty) ? 0 : 2);
    return name + QStringLiteral(" · ") + amount + QLatin1Char(' ') + unit;
}

} // namespace mirovel::data
