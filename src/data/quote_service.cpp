/*
 * Converts a quote's service line from and to its JSON element and makes altered copies of it.
 */
#include "data/quote_service.h"

#include "data/row_reading.h"

namespace mirovel::data {

QuoteService QuoteService::fromJson(const Json &service)
{
    QuoteService result;
    result.kind = textOr(service, "kind", QStringLiteral("other"));
    result.name = textOr(service, "name", QString());
    // A line without "qty" counts as one unit, so a price of 50 alone reads as 1 × 50.
    result.qty = realOr(service, "qty", 1);
    result.unit = textOr(service, "unit", QStringLiteral("paushall"));
    result.price = realOr(service, "price");
    return result;
}

Json QuoteService::toJson() const
{
    return Json{
        {"kind", str(kind)}, {"name", str(name)}, {"qty", qty}, {"unit", str(unit)}, {"price", price}};
}

QuoteService QuoteService::copyWith(std::optional<QString> newName, std::optional<double> newQty,
                                    std::optional<QString> newUnit, std::optional<double> newPrice) const
{
    // Starting from the whole line keeps what is not given; an empty text or 0 is a given value
    // and does overwrite.
    QuoteService copy = *this;
    if (newName)
        copy.name = *newName;
    if (newQty)
        copy.qty = *newQty;
    if (newUnit)
        copy.unit = *newUnit;
    if (newPrice)
        copy.price = *newPrice;
    return copy;
}

} // namespace mirovel::data
