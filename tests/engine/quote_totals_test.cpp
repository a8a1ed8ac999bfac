/*
 * Checks how recalcQuoteTotals works out a quote's money fields. It returns the quote with
 * subtotal, discount, VAT and total filled in, and writes line_total, and for glass also
 * unit_price, into the positions passed by reference. The table covers the arithmetic and the
 * order of rounding, and the other tests cover what must survive: foreign keys, key order and, on
 * malformed input, the positions themselves.
 */
#include "engine/quote_totals.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using mirovel::Json;
using mirovel::engine::QuoteTotalsError;
using mirovel::engine::recalcQuoteTotals;

namespace {

struct TotalsCase
{
    std::string name;
    Json quote;
    Json items;
    double subtotal, discount, vat, total;
    std::vector<double> lineTotals;
    std::vector<double> unitPrices; // after the recalculation, per position
};

// A position sold as glass by area. Its unit_price starts at 0 because the recalculation derives
// it from width and height in millimetres and the price per m².
Json glass(double width, double height, double m2Price, int qty)
{
    return Json{
        {"qty", qty},
        {"unit_price", 0},
        {"design", {{"glass_only", true}, {"width", width}, {"height", height}, {"m2_price", m2Price}}}};
}

std::vector<TotalsCase> totalsCases()
{
    // In the example quote, 2 × 100 and a service of 50 make 250; 10 % off leaves 225, and 18 %
    // VAT on that is 40.50, so the total is 265.50. Each step is rounded before the next: 7.5 % of
    // 33.33 is 2.49975, so 2.50; 18 % of 30.83 is 5.5494, so 5.55. The 333 × 333 mm glass costs
    // 5.0454495 apiece, and three make 15.14; multiplying the rounded 5.05 would give 15.15.
    return {
        {"example quote",
         Json{{"discount_pct", 10},
              {"vat_rate", 18},
              {"services", Json::array({{{"qty", 1}, {"price", 50}}})}},
         Json::array({{{"qty", 2}, {"unit_price", 100}}}),
         250.00,
         25.00,
         40.50,
         265.50,
         {200.00},
         {100}},
        {"half cent rounds away from zero",
         Json{{"vat_rate", 0}},
         Json::array({{{"qty", 1}, {"unit_price", 10.125}}}),
         10.13,
         0,
         0,
         10.13,
         {10.13},
         {10.125}},
        {"glass line from the unrounded area price",
         Json::object(),
         Json::array({glass(333, 333, 45.5, 3)}),
         15.14,
         0,
         0,
         15.14,
         {15.14},
         {5.05}},
        {"glass with an exact area price",
         Json::object(),
         Json::array({glass(1000, 500, 40, 3)}),
         60.00,
         0,
         0,
         60.00,
         {60.00},
         {20.00}},
        {"service without qty counts once",
         Json{{"services", Json::array({{{"price", 12.5}}, {{"qty", nullptr}, {"price", 1}}})}},
         Json::array(),
         13.50,
         0,
         0,
         13.50,
         {},
         {}},
        {"quote without services has only position lines",
         Json{{"vat_rate", 20}},
         Json::array({{{"qty", 3}, {"unit_price", 10}}}),
         30.00,
         0,
         6.00,
         36.00,
         {30.00},
         {10}},
        {"position discount halves its value",
         Json::object(),
         Json::array({{{"qty", 2}, {"unit_price", 40}, {"discount_pct", 50}}}),
         40.00,
         0,
         0,
         40.00,
         {40.00},
         {40}},
        {"no discount nor VAT rate: total is the subtotal",
         Json{{"discount_pct", nullptr}},
         Json::array({{{"qty", 1}, {"unit_price", 99.99}}, {{"qty", 4}, {"unit_price", 0.25}}}),
         100.99,
         0,
         0,
         100.99,
         {99.99, 1.00},
         {99.99, 0.25}},
        {"empty quote", Json{{"discount_pct", 5}, {"vat_rate", 18}}, Json::array(), 0, 0, 0, 0, {}, {}},
        {"design that is not an object is an ordinary position",
         Json::object(),
         Json::array({{{"qty", 2}, {"unit_price", 7}, {"design", "glass_only"}}}),
         14.00,
         0,
         0,
         14.00,
         {14.00},
         {7}},
        {"glass_only must be true, not truthy",
         Json::object(),
         Json::array({{{"qty", 1}, {"unit_price", 3}, {"design", {{"glass_only", 1}, {"m2_price", 100}}}}}),
         3.00,
         0,
         0,
         3.00,
         {3.00},
         {3}},
        {"discount and VAT each rounded in order",
         Json{{"discount_pct", 7.5}, {"vat_rate", 18}},
         Json::array({{{"qty", 1}, {"unit_price", 33.33}}}),
         33.33,
         2.50,
         5.55,
         36.38,
         {33.33},
         {33.33}},
    };
}

} // namespace

TEST(QuoteTotals, Cases)
{
    for (const TotalsCase &c : totalsCases()) {
        SCOPED_TRACE(c.name);
        // The recalculation writes into the positions, so it gets a copy and the case stays as
        // written.
        Json items = c.items;
        const Json result = recalcQuoteTotals(c.quote, items);
        EXPECT_DOUBLE_EQ(result["subtotal"].get<double>(), c.subtotal);
        EXPECT_DOUBLE_EQ(result["discount"].get<double>(), c.discount);
        EXPECT_DOUBLE_EQ(result["vat"].get<double>(), c.vat);
        EXPECT_DOUBLE_EQ(result["total"].get<double>(), c.total);
        // The loop below indexes the expected lists by position, so the sizes must agree first.
        ASSERT_EQ(items.size(), c.lineTotals.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_DOUBLE_EQ(items[i]["line_total"].get<double>(), c.lineTotals[i]) << "position " << i;
            EXPECT_DOUBLE_EQ(items[i]["unit_price"].get<double>(), c.unitPrices[i]) << "position " << i;
        }
    }
}

TEST(QuoteTotals, KeepsOtherKeysInTheirOrder)
{
    // The old total is overwritten with 5 but keeps its second place, so a recalculated quote does
    // not reshuffle its keys.
    const Json quote = Json{{"id", "q1"}, {"total", 1}, {"title", "Kitchen"}, {"vat_rate", 0}};
    Json items = Json::array({{{"id", "i1"}, {"qty", 1}, {"unit_price", 5}, {"name", "W1"}}});
    const Json result = recalcQuoteTotals(quote, items);
    EXPECT_EQ(result["id"], "q1");
    EXPECT_EQ(result["title"], "Kitchen");
    EXPECT_EQ(result.begin().key(), "id");
    EXPECT_EQ(std::next(result.begin()).key(), "total");
    EXPECT_EQ(items[0]["name"], "W1");
    EXPECT_EQ(items[0]["id"], "i1");
}

TEST(QuoteTotals, MalformedRowsFailAndLeaveRowsUntouched)
{
    struct Bad
    {
        std::string name;
        Json quote;
        Json items;
    };
    // A position must have a numeric qty, unlike a service, where a missing or null qty counts as
    // 1. Numbers given as text or bool are refused, not converted.
    const std::vector<Bad> cases = {
        {"position without qty", Json::object(), Json::array({{{"unit_price", 1}}, {{"qty", 1}}})},
        {"position with null qty", Json::object(), Json::array({{{"qty", nullptr}, {"unit_price", 1}}})},
        {"qty as text", Json::object(), Json::array({{{"qty", "2"}, {"unit_price", 1}}})},
        {"unit price as text", Json::object(), Json::array({{{"qty", 1}, {"unit_price", "10"}}})},
        {"glass width as text", Json::object(),
         Json::array({{{"qty", 1}, {"design", {{"glass_only", true}, {"width", "1000"}}}}})},
        {"services not a list", Json{{"services", Json::object()}}, Json::array()},
        {"service price as text", Json{{"services", Json::array({{{"price", "5"}}})}}, Json::array()},
        {"vat rate as bool", Json{{"vat_rate", true}}, Json::array()},
        {"positions not a list", Json::object(), Json::object()},
        {"position not an object", Json::object(), Json::array({1})},
    };
    for (const Bad &c : cases) {
        SCOPED_TRACE(c.name);
        Json items = c.items;
        EXPECT_THROW(recalcQuoteTotals(c.quote, items), QuoteTotalsError);
        // A failure must not leave some positions recalculated and others not, so the caller's
        // rows have to equal the input after the throw.
        EXPECT_EQ(items, c.items);
    }
}
