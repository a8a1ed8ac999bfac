/*
 * Turns JSON rows of the catalogue's tables into the structures of the catalogue, and an article
 * back into columns. The row functions are built on small typed readers, which fetch a column
 * through rowField() and throw BadRow when its type is wrong. A missing column and a null one are
 * treated alike: a required text throws, while other columns fall back to none, an empty text, 0
 * or false. CatalogRepo::build() catches the error row by row, so a throw here costs one row and
 * not the catalogue.
 */
#include "catalog/catalog_rows.h"

#include <climits>

namespace mirovel::catalog {

// Returns a reference into the row, so the row must outlive it; do not pass a temporary. What is
// not found, or not an object at all, gives a static null that stays valid.
const Json &rowField(const Json &row, const char *name)
{
    static const Json none;
    if (!row.is_object())
        return none;
    const auto found = row.find(name);
    return found == row.end() ? none : *found;
}

namespace {

const Json &field(const Json &row, const char *name)
{
    return rowField(row, name);
}

// For required columns: missing and null throw as well as a wrong type. An empty text is accepted.
std::string text(const Json &row, const char *name)
{
    const Json &value = field(row, name);
    if (!value.is_string())
        throw BadRow(std::string(name) + " is not a text");
    return value.get<std::string>();
}

// Only missing or null counts as none; a value of another type throws instead of being ignored.
std::optional<std::string> optionalText(const Json &row, const char *name)
{
    const Json &value = field(row, name);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw BadRow(std::string(name) + " is not a text");
    return value.get<std::string>();
}

// Whole and fractional numbers are both accepted. A number sent as text, such as "7.8", is
// refused.
std::optional<double> optionalNumber(const Json &row, const char *name)
{
    const Json &value = field(row, name);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number())
        throw BadRow(std::string(name) + " is not a number");
    return value.get<double>();
}

// A missing or null price thus reads as 0, but a wrong type still throws.
double number(const Json &row, const char *name)
{
    return optionalNumber(row, name).value_or(0);
}

std::optional<int> optionalInteger(const Json &row, const char *name)
{
    const Json &value = field(row, name);
    if (value.is_null())
        return std::nullopt;
    // The range is checked as long long before narrowing, since get<int>() would cut a larger
    // value without an error. So 6500 passes, while 3000000000 and the fractional form 6500.0
    // throw.
    if (value.is_number_integer() && value.get<long long>() >= INT_MIN && value.get<long long>() <= INT_MAX)
        return value.get<int>();
    throw BadRow(std::string(name) + " is not a whole number");
}

// Only true and false are accepted; 0, 1 or the text "true" throw.
bool flag(const Json &row, const char *name)
{
    const Json &value = field(row, name);
    if (value.is_null())
        return false;
    if (!value.is_boolean())
        throw BadRow(std::string(name) + " is not true or false");
    return value.get<bool>();
}

// Writes none as an explicit null, so the column is still present in the result of
// articleColumns().
template <typename T> Json orNull(const std::optional<T> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

} // namespace

// Id, code, name, kind and unit are required; without one of them the row is refused.
CatalogArticle articleFromRow(const Json &row)
{
    CatalogArticle article;
    article.id = text(row, "id");
    article.code = text(row, "code");
    article.name = text(row, "name");
    article.kind = text(row, "kind");
    article.unit = text(row, "unit");
    article.systemId = optionalText(row, "system_id");
    article.sellPrice = number(row, "sell_price");
    article.wastePct = number(row, "waste_pct");
    article.barLengthMm = optionalInteger(row, "bar_length_mm");
    article.colorDependent = flag(row, "color_dependent");
    article.minStock = optionalNumber(row, "min_stock");
    article.weightPerUnit = optionalNumber(row, "weight_per_unit");
    article.uValue = optionalNumber(row, "u_value");
    article.widthMm = optionalNumber(row, "width_mm");
    return article;
}

// The counterpart of articleFromRow(): a new column has to be added to both, under the same name
// and with the same type, or a stored value will not be read back.
Json articleColumns(const CatalogArticle &article)
{
    return Json{{"code", article.code},
                {"name", article.name},
                {"kind", article.kind},
                {"unit", article.unit},
                {"system_id", orNull(article.systemId)},
                {"sell_price", article.sellPrice},
                {"waste_pct", article.wastePct},
                {"bar_length_mm", orNull(article.barLengthMm)},
                {"color_dependent", article.colorDependent},
                {"min_stock", orNull(article.minStock)},
                {"weight_per_unit", orNull(article.weightPerUnit)},
                {"u_value", orNull(article.uValue)},
                {"width_mm", orNull(article.widthMm)}};
}

std::pair<std::string, double> articleCostFromRow(const Json &row)
{
    return {text(row, "article_id"), number(row, "cost_price")};
}

CatalogSystem systemFromRow(const Json &row)
{
    CatalogSystem system;
    system.id = text(row, "id");
    system.name = text(row, "name");
    system.material = text(row, "material");
    system.brand = optionalText(row, "brand").value_or("");
    const Json &geometry = field(row, "geometry");
    // Null is let through, so fromJson() also has to deal with a system that has no geometry.
    if (!geometry.is_null() && !geometry.is_object())
        throw BadRow("geometry is not an object");
    system.geometry = engine::SystemGeometry::fromJson(geometry);
    system.uf = optionalNumber(row, "uf");
    return system;
}

engine::GlassRef glassFromRow(const Json &row)
{
    engine::GlassRef ref;
    // Unlike flag(), this comparison does not throw: anything but true, a wrong type included,
    // just means not a favourite.
    ref.favourite = field(row, "is_favorite") == true;
    ref.ug = optionalNumber(row, "ug");
    ref.id = text(row, "id");
    ref.name = text(row, "name");
    ref.priceM2 = number(row, "price_m2");
    ref.minArea = number(row, "min_area_m2");
    ref.code = optionalText(row, "code").value_or("");
    return ref;
}

std::pair<std::string, double> glassCostFromRow(const Json &row)
{
    return {text(row, "glass_id"), number(row, "cost_m2")};
}

// The colour is filled by position (id, name, surcharge, code), as in Catalog::demo(), so the
// order of these members matters. The screen colour must be a text, but its form is judged only
// later by CatalogRepo::colorValue().
std::pair<engine::ColorRef, std::string> colorFromRow(const Json &row)
{
    return {engine::ColorRef{text(row, "id"), text(row, "name"), number(row, "surcharge_pct"),
                             optionalText(row, "code").value_or("")},
            text(row, "hex")};
}

// The formula only has to be a text; whether it can be evaluated is not checked here.
CatalogNorm normFromRow(const Json &row)
{
    CatalogNorm norm;
    norm.id = text(row, "id");
    norm.articleId = text(row, "article_id");
    norm.qtyFormula = text(row, "qty_formula");
    norm.systemId = optionalText(row, "system_id");
    norm.opening = optionalText(row, "opening");
    norm.condition = optionalText(row, "condition");
    return norm;
}

} // namespace mirovel::catalog
