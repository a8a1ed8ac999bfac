#include "engine/pricing.h"

#include "engine/design_ops.h"
#include "engine/formula.h"
#include "engine/rounding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace mirovel::engine {

namespace {

constexpr std::array<std::pair<Unit, const char *>, 8> kUnitNames = {{
    {Unit::m, "m"},
    {Unit::bar, "bar"},
    {Unit::pcs, "pcs"},
    {Unit::m2, "m2"},
    {Unit::kg, "kg"},
    {Unit::set, "set"},
    {Unit::l, "l"},
    {Unit::pack, "pack"},
}};

/** Whole millimetres for line names, written without decimals. Written from the rounded real
 *  itself, so that a size beyond any integer type still gives its digits; adding 0 turns a
 *  negative zero into "0". */
std::string wholeMm(double millimetres)
{
    char text[400];
    const auto result =
        std::to_chars(text, text + sizeof text, roundMm(millimetres) + 0.0, std::chars_format::fixed, 0);
    return std::string(text, result.ptr);
}

/** Accumulates lines with their amounts and tracks whether every line has a cost. */
class LineBook
{
public:
    void add(std::string name, double qty, Unit unit, double price, std::string articleId,
             std::optional<double> cost)
    {
        if (!cost)
            m_costComplete = false;
        m_lines.push_back(PriceLine{std::move(name), qty, unit, price, std::move(articleId), cost});
    }

    std::vector<PriceLine> &lines() { return m_lines; }

    double priceSum() const
    {
        double sum = 0.0;
        for (const auto &line : m_lines)
            sum += line.price;
        return sum;
    }

    /** The summed cost, or nullopt when any line had none: a partial cost would read as a
     *  wrong one. */
    std::optional<double> costSum() const
    {
        if (!m_costComplete)
            return std::nullopt;
        double sum = 0.0;
        for (const auto &line : m_lines)
            sum += line.cost.value_or(0.0);
        return sum;
    }

private:
    std::vector<PriceLine> m_lines;
    bool m_costComplete = true;
};

std::optional<double> times(const std::optional<double> &perUnit, double qty)
{
    if (!perUnit)
        return std::nullopt;
    return *perUnit * qty;
}

void priceProfiles(const PricingInput &input, const Construction &construction, double surchargePct,
                   LineBook &book)
{
    // Total length per role, roles in the order they first appear among the pieces.
    std::vector<std::pair<PieceRole, double>> lengths;
    for (const Piece &piece : construction.pieces()) {
        auto it = std::find_if(lengths.begin(), lengths.end(),
                               [&](const auto &entry) { return entry.first == piece.role; });
        if (it == lengths.end())
            lengths.emplace_back(piece.role, piece.length);
        else
            it->second += piece.length;
    }
    for (const auto &[role, length] : lengths) {
        const auto found = input.system.roleArticles.find(role);
        if (found == input.system.roleArticles.end())
            continue;
        const ArticleRef &article = found->second;
        double qty = length / 1000.0 * (1.0 + article.wastePct / 100.0); // metres with waste
        const bool inBars = article.unit == Unit::bar;
        if (inBars && article.barLength && *article.barLength > 0)
            qty = qty * 1000.0 / *article.barLength; // a fractional number of bars
        const double factor = article.colorDependent ? 1.0 + surchargePct / 100.0 : 1.0;
        book.add(article.name, qty, inBars ? Unit::bar : Unit::m, article.sellPrice * factor * qty,
                 article.id, times(article.cost, qty));
    }
}

void pricePanes(const PricingInput &input, const Construction &construction, LineBook &book)
{
    for (const GlassPane &pane : construction.panes()) {
        const GlassRef *glass =
            pane.panel ? &input.panel : leafGlass(pane.glassId, &input.glass, input.glassById);
        const double area = std::max(pane.width * pane.height / 1'000'000.0, glass->minArea);
        // No colour surcharge on glass or panels.
        book.add(glass->name + " · " + wholeMm(pane.width) + "×" + wholeMm(pane.height), area, Unit::m2,
                 glass->priceM2 * area, glass->id, times(glass->costM2, area));
    }
}

void priceNorms(const PricingInput &input, const Construction &construction, double surchargePct,
                LineBook &book, std::vector<std::string> &warnings)
{
    const FormulaVariables vars = construction.variables(input.qty);
    // N exists only for rules that name an opening family; one working copy serves them all.
    FormulaVariables withCount = vars;
    for (const NormRule &rule : input.norms) {
        const ArticleRef &article = rule.article;
        try {
            // The construction has one layout per leaf of the design, so this counts its leaves.
            const int count = rule.opening ? construction.openingCount(*rule.opening) : 0;
            if (rule.opening && count == 0)
                continue;
            if (rule.condition && !Formula::isBlank(*rule.condition) &&
                Formula::parse(*rule.condition).eval(vars) == 0.0)
                continue;
            const FormulaVariables *ruleVars = &vars;
            if (rule.opening) {
                withCount.set("N", count);
                ruleVars = &withCount;
            }
            const double q = Formula::parse(rule.qtyFormula).eval(*ruleVars);
            if (q > 0.0) {
                const double qty = q * (1.0 + article.wastePct / 100.0);
                const double factor = article.colorDependent ? 1.0 + surchargePct / 100.0 : 1.0;
                book.add(article.name, qty, article.unit, article.sellPrice * factor * qty, article.id,
                         times(article.cost, qty));
            }
        } catch (const FormulaError &error) {
            warnings.push_back("norm:" + article.code + ":" + error.message());
        }
    }
}

} // namespace

std::string toName(Unit unit)
{
    for (const auto &[value, name] : kUnitNames)
        if (value == unit)
            return name;
    return {};
}

std::optional<Unit> parseUnit(std::string_view name)
{
    for (const auto &[value, unitName] : kUnitNames)
        if (name == unitName)
            return value;
    return std::nullopt;
}

std::string toName(PriceMode mode)
{
    switch (mode) {
    case PriceMode::costPlus:
        return "costPlus";
    case PriceMode::perArea:
        return "perArea";
    case PriceMode::flat:
        return "flat";
    }
    return {};
}

const GlassRef *leafGlass(const std::optional<std::string> &glassId, const GlassRef *positionGlass,
                          const std::map<std::string, GlassRef> &glassById)
{
    if (glassId) {
        if (const auto it = glassById.find(*glassId); it != glassById.end())
            return &it->second;
    }
    return positionGlass;
}

Quote1 priceProduct(const PricingInput &input)
{
    Construction construction = Construction::of(input.design, input.system.geometry);
    std::vector<std::string> warnings = validateDesign(input.design);
    if (input.design.shutterOnly())
        return Quote1{{}, 0.0, 0.0, std::move(construction), std::move(warnings)};

    // Negative surcharges count as none.
    const double surchargePct =
        std::max(0.0, input.colorIn.surchargePct) + std::max(0.0, input.colorOut.surchargePct);
    LineBook book;
    priceProfiles(input, construction, surchargePct, book);
    pricePanes(input, construction, book);
    priceNorms(input, construction, surchargePct, book, warnings);

    // costPlus and the two reserved modes alike: the total is the sum of the lines.
    const double total = round2(book.priceSum());
    std::optional<double> cost = book.costSum();
    if (cost)
        cost = round2(*cost);
    return Quote1{std::move(book.lines()), total, cost, std::move(construction), std::move(warnings)};
}

} // namespace mirovel::engine
