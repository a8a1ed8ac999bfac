/*
 * Feeds hand-written JSON rows to CatalogRepo::build and checks the Catalog that comes out, with
 * no service, database or cache involved. The system rows go in as one array, the rows of the
 * other tables as a second array packed by results(), and a flag says whether costs were loaded.
 * The cases follow the data from colour text and column defaults, through rows that cannot be
 * read, to input that has the wrong shape altogether.
 */
#include "catalog/catalog.h"
#include "catalog/catalog_repo.h"

#include <gtest/gtest.h>

namespace mirovel::catalog {
namespace {

// Packs the tables by position: articles, glass, colours, norms, article costs, glass costs. The
// inner arrays carry no names, so a swapped pair would be read as the wrong table. The cost arrays
// default to empty ones, which keeps the length at six.
Json results(Json articles, Json glass, Json colors, Json norms, Json articleCosts = Json::array(),
             Json glassCosts = Json::array())
{
    return Json::array({articles, glass, colors, norms, articleCosts, glassCosts});
}

// Six hex digits, with or without "#" and in either case, become an opaque value: "3b4045" gives
// 0xFF followed by 3B4045. Other text falls back to opaque white instead of failing, whether its
// length is wrong ("#FFF", "#12345678") or just one digit is ("#12345G").
TEST(CatalogBuildTest, ColourTextsToDisplayValues)
{
    struct Case
    {
        const char *hex;
        std::uint32_t value;
    };
    const std::vector<Case> cases{
        {"#3B4045", 0xFF3B4045}, {"3B4045", 0xFF3B4045}, {"#3b4045", 0xFF3B4045},   {"zz", 0xFFFFFFFF},
        {"", 0xFFFFFFFF},        {"#FFF", 0xFFFFFFFF},   {"#12345678", 0xFFFFFFFF}, {"#12345G", 0xFFFFFFFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(CatalogRepo::colorValue(c.hex), c.value);
    }
}

TEST(CatalogBuildTest, RowsBecomeTheCatalogueWithCostsOnlyWhenLoaded)
{
    // The row has no brand, names a single geometry key and carries a column the catalogue does
    // not know; none of this may cost the system its place.
    const Json systems = Json::array({{{"id", "s1"},
                                       {"name", "PVC"},
                                       {"material", "pvc"},
                                       {"geometry", {{"frame_face", 70}}},
                                       {"uf", 1},
                                       {"extra_column", "kept out"}}});
    // Article a2 stops at the unit column, so its zero price and its missing system show what
    // build fills in.
    const Json articles =
        Json::array({{{"id", "a1"},
                      {"code", "P-R"},
                      {"name", "Frame"},
                      {"kind", "frame"},
                      {"unit", "m"},
                      {"system_id", "s1"},
                      {"sell_price", 8},
                      {"bar_length_mm", 6500},
                      {"color_dependent", true}},
                     {{"id", "a2"}, {"code", "X"}, {"name", "Other"}, {"kind", "other"}, {"unit", "pcs"}}});
    const Json glass =
        Json::array({{{"id", "g1"}, {"name", "Float"}, {"price_m2", 27.42}, {"is_favorite", nullptr}},
                     {{"id", "g2"}, {"name", "Low-E"}, {"is_favorite", true}, {"ug", 1.1}}});
    const Json colors =
        Json::array({{{"id", "c1"}, {"name", "White"}, {"hex", "#FFFFFF"}, {"surcharge_pct", 0}},
                     {{"id", "c2"}, {"name", "Anthracite"}, {"hex", "3B4045"}, {"surcharge_pct", 18.5}}});
    const Json norms =
        Json::array({{{"id", "n1"}, {"article_id", "a2"}, {"qty_formula", "1"}, {"opening", "door"}}});
    // Two rows for the same article: 4.9 is read first and 5 replaces it.
    const Json costs =
        Json::array({{{"article_id", "a1"}, {"cost_price", 4.9}}, {{"article_id", "a1"}, {"cost_price", 5}}});
    // A cost row without an amount: g1 ends at 0, just as g2 does with no row at all.
    const Json glassCosts = Json::array({{{"glass_id", "g1"}}});

    const auto withCosts =
        CatalogRepo::build(systems, results(articles, glass, colors, norms, costs, glassCosts), true);
    ASSERT_EQ(withCosts->catalogSystems().size(), 1u);
    EXPECT_EQ(withCosts->catalogSystems()[0].geometry.frameFace, 70);
    EXPECT_EQ(withCosts->catalogSystems()[0].geometry.mullionFace, 84) << "a missing key takes its default";
    EXPECT_EQ(withCosts->catalogSystems()[0].brand, "");
    EXPECT_EQ(withCosts->article("a1")->cost, 5.0) << "the later cost row counts";
    EXPECT_EQ(withCosts->article("a2")->cost, 0.0) << "no cost row: 0 when costs were loaded";
    EXPECT_EQ(withCosts->article("a1")->barLengthMm, 6500);
    EXPECT_EQ(withCosts->article("a2")->sellPrice, 0);
    EXPECT_FALSE(withCosts->glass()[0].favourite);
    EXPECT_EQ(withCosts->glass()[0].costM2, 0.0);
    EXPECT_TRUE(withCosts->glass()[1].favourite);
    EXPECT_EQ(withCosts->glass()[1].costM2, 0.0);
    EXPECT_EQ(withCosts->colorValues().at("c2"), 0xFF3B4045u);
    EXPECT_EQ(withCosts->color("c2").surchargePct, 18.5);
    // The norm names no system, so it is found for s1 as well.
    EXPECT_EQ(withCosts->normsFor("s1").size(), 1u);
    EXPECT_FALSE(withCosts->isDemo());

    // The cost rows are handed over again, but the flag is off, so the costs stay empty optionals.
    // Empty means "not loaded", which callers must keep apart from a loaded cost of 0.
    const auto without =
        CatalogRepo::build(systems, results(articles, glass, colors, norms, costs, glassCosts), false);
    EXPECT_FALSE(without->article("a1")->cost);
    EXPECT_FALSE(without->glass()[0].costM2);
}

TEST(CatalogBuildTest, AMalformedRowIsLeftOutAndTheRestStays)
{
    // Only s1 is readable: s2 has text where the geometry object belongs, s3 lacks a name, and the
    // last entry is no object.
    const Json systems =
        Json::array({{{"id", "s1"}, {"name", "PVC"}, {"material", "pvc"}},
                     {{"id", "s2"}, {"name", "Bad geometry"}, {"material", "pvc"}, {"geometry", "wide"}},
                     {{"id", "s3"}, {"material", "pvc"}},
                     "not a row"});
    // Articles a2 to a4 each break one rule: no code, a price given as text, a bar length that is
    // not a whole number.
    const Json articles = Json::array(
        {{{"id", "a1"}, {"code", "A"}, {"name", "A"}, {"kind", "frame"}, {"unit", "m"}},
         {{"id", "a2"}, {"name", "No code"}, {"kind", "frame"}, {"unit", "m"}},
         {{"id", "a3"}, {"code", "C"}, {"name", "C"}, {"kind", "frame"}, {"unit", "m"}, {"sell_price", "12"}},
         {{"id", "a4"},
          {"code", "D"},
          {"name", "D"},
          {"kind", "bar"},
          {"unit", "m"},
          {"bar_length_mm", 6500.5}}});
    // The id 7 is a number, not text, so the second glass row is dropped.
    const Json glass = Json::array({{{"id", "g1"}, {"name", "Float"}}, {{"id", 7}, {"name", "Numbered"}}});
    const Json colors = Json::array({{{"id", "c1"}, {"name", "No hex"}}});
    // The article exists, but the norm has no quantity formula, so it is left out.
    const Json norms = Json::array({{{"id", "n1"}, {"article_id", "a1"}}});
    const auto catalog = CatalogRepo::build(systems, results(articles, glass, colors, norms), false);
    ASSERT_EQ(catalog->catalogSystems().size(), 1u);
    EXPECT_EQ(catalog->catalogSystems()[0].id, "s1");
    ASSERT_EQ(catalog->articles().size(), 1u);
    EXPECT_EQ(catalog->articles()[0].id, "a1");
    EXPECT_EQ(catalog->glass().size(), 1u);
    EXPECT_TRUE(catalog->colors().empty());
    EXPECT_TRUE(catalog->norms().empty());
    EXPECT_EQ(catalog->color("c1").id, "") << "no colour at all never fails a lookup";
}

TEST(CatalogBuildTest, ACacheEntryOfTheWrongShapeGivesAnEmptyCatalogue)
{
    // Neither argument is the array build expects. It must not throw, and panel() still answers
    // with its built-in fallback.
    const auto catalog = CatalogRepo::build(Json::object(), Json("results"), true);
    EXPECT_TRUE(catalog->systems().empty());
    EXPECT_TRUE(catalog->articles().empty());
    EXPECT_EQ(catalog->panel().id, "demo-pn");
}

} // namespace
} // namespace mirovel::catalog
