/*
 * Recomputes a quote's money from the bottom up: each position gets a rounded line total, rounded
 * service amounts join the sum, and that sum runs through discount and VAT to the total. Each step
 * rounds to cents before the next one reads it, so regrouping the arithmetic can shift a result by
 * a cent. Values of the wrong kind stop the run with an exception.
 */
#include "engine/quote_totals.h"

#include "engine/rounding.h"

#include <string>

namespace mirovel::engine {
namespace {

// A missing or null value reads as 0 and an integer counts as a real; any other
// kind is a malformed row, never silently 0.
double number(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return 0.0;
    if (!it->is_number())
        throw QuoteTotalsError(std::string("not a number: ") + key);
    return it->get<double>();
}

const Json &object(const Json &value, const char *what)
{
    if (!value.is_object())
        throw QuoteTotalsError(std::string("not an object: ") + what);
    return value;
}

} // namespace

bool isGlassOnly(const Json &item)
{
    const auto design = item.find("design");
    if (design == item.end() || !design->is_object())
        return false;
    const auto flag = design->find("glass_only");
    // Only a real boolean true counts; a stored 1 or "true" leaves the row priced by its own
    // unit_price.
    return flag != design->end() && flag->is_boolean() && flag->get<bool>();
}

Json recalcQuoteTotals(const Json &quote, Json &items)
{
    object(quote, "quote");
    if (!items.is_array())
        throw QuoteTotalsError("positions are not a list");

    // Work on a copy so that a failure half way leaves the caller's rows as they were.
    Json rows = items;
    double sum = 0.0;
    for (Json &row : rows) {
        object(row, "position");
        const auto qtyIt = row.find("qty");
        if (qtyIt == row.end() || qtyIt->is_null())
            throw QuoteTotalsError("position without qty");
        const double qty = number(row, "qty");

        double value = 0.0;
        if (isGlassOnly(row)) {
            const Json &design = row["design"];
            // Sizes are in millimetres, hence the division: 500 x 500 gives 0.25 m². At 10.25 per
            // m² and qty 4 the line is 10.25, while the shown unit price is 2.56, which times 4
            // would give 10.24.
            const double area = number(design, "width") * number(design, "height") / 1000000.0;
            const double m2Price = number(design, "m2_price");
            // The line comes from the unrounded area price; only the shown
            // unit price is rounded.
            value = area * qty * m2Price;
            row["unit_price"] = round2(area * m2Price);
        } else {
            value = number(row, "unit_price") * qty;
        }
        const double lineTotal = round2(value * (1.0 - number(row, "discount_pct") / 100.0));
        row["line_total"] = lineTotal;
        sum += lineTotal;
    }

    const auto services = quote.find("services");
    if (services != quote.end() && !services->is_null()) {
        if (!services->is_array())
            throw QuoteTotalsError("services are not a list");
        for (const Json &service : *services) {
            object(service, "service");
            const auto qtyIt = service.find("qty");
            // Unlike a position, a service without qty counts once; an explicit 0 adds nothing.
            const double qty = (qtyIt == service.end() || qtyIt->is_null()) ? 1.0 : number(service, "qty");
            sum += round2(qty * number(service, "price"));
        }
    }

    const double subtotal = round2(sum);
    // VAT is taken on the discounted amount. With subtotal 99.99, 10 % discount and 20 % VAT:
    // discount 10.00, VAT 18.00 on 89.99, total 107.99.
    const double discount = round2(number(quote, "discount_pct") * subtotal / 100.0);
    const double vat = round2(number(quote, "vat_rate") * (subtotal - discount) / 100.0);
    const double total = round2(subtotal - discount + vat);

    Json result = quote;
    result["subtotal"] = subtotal;
    result["discount"] = discount;
    result["vat"] = vat;
    result["total"] = total;
    // Comes last, so the caller's rows change only after every check has passed.
    items = std::move(rows);
    return result;
}

} // namespace mirovel::engine
