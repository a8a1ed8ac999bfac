/*
 * Checks what a catalogue answers once it is built from plain lists of articles, systems, norm
 * rules and colours. The tests hand such lists to catalogOf, ask the finished catalogue, and
 * compare the answers through codes or ids, or field by field. List order is part of the input: of
 * two extension profiles of one size the first counts, of two frame articles the later. A lookup
 * that misses gives null, an empty list, the first entry or a built-in value, depending on the
 * method.
 */
#include "catalog_builders.h"

#include <gtest/gtest.h>
#include <limits>
#include <utility>

namespace mirovel::catalog::test {
namespace {

using engine::PieceRole;
using Codes = std::vector<std::string>;

/** The five profiles of a company's catalogue, in the loader's order (by code). */
std::vector<CatalogArticle> extensionProfiles()
{
    return {article("e10", "EXT-10"), article("e100", "EXT-100"), article("e150", "EXT-150"),
            article("e30", "EXT-30"), article("e50", "EXT-50")};
}

TEST(ExtensionStackTest, FewestPiecesThatReachTheWidthLargestFirst)
{
    const auto catalog = catalogOf(extensionProfiles());
    struct Case
    {
        double width;
        Codes expected;
    };
    // The nearest total comes first, then the fewest pieces, then the larger piece. For 60 a
    // single EXT-100 would be fewer pieces, yet the exact total wins; 50 + 10 and 30 + 30 both
    // take two, and the larger first piece decides. The same goes for 200, where 100 + 100 loses
    // to 150 + 50.
    const std::vector<Case> cases{
        {60, {"EXT-50", "EXT-10"}},
        {45, {"EXT-50"}}, // the nearest total at or above the width
        {200, {"EXT-150", "EXT-50"}},
        {30, {"EXT-30"}},
        {150, {"EXT-150"}},
        {0, {}},
        {-5, {}},
        {0.4, {}}, // rounds to 0
        {std::numeric_limits<double>::quiet_NaN(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(codes(catalog->extensionStack(c.width)), c.expected);
    }
}

TEST(ExtensionStackTest, HalfAMillimetreRoundsUpAndAnArticleStandsOncePerPiece)
{
    const auto catalog = catalogOf({article("e10", "EXT-10")});
    // 24.5 becomes 25 and 20.5 becomes 21, both more than two pieces of 10 mm cover, so a third is
    // added. 20.5 also rules out rounding half to even, which would give 20 and two pieces.
    EXPECT_EQ(codes(catalog->extensionStack(24.5)), (Codes{"EXT-10", "EXT-10", "EXT-10"}));
    EXPECT_EQ(codes(catalog->extensionStack(20.5)), (Codes{"EXT-10", "EXT-10", "EXT-10"}));
    EXPECT_EQ(codes(catalog->extensionStack(20.4)), (Codes{"EXT-10", "EXT-10"}));
}

// EXT-0 is all digits, yet a size of zero is turned away: such pieces would never add up to a
// width.
TEST(ExtensionStackTest, OnlyUpperCaseCodesOfDigitsAreProfiles)
{
    // Were any of the look-alikes a 30 mm profile, 30 mm would take one piece.
    const auto catalog = catalogOf({article("a", "EXT-30a"), article("b", "ext-30"), article("c", "EXT-"),
                                    article("d", "EXT-0"), article("e", "EXT- 30"), article("f", "XEXT-30"),
                                    article("e10", "EXT-10")});
    EXPECT_EQ(codes(catalog->extensionStack(30)), (Codes{"EXT-10", "EXT-10", "EXT-10"}));
    EXPECT_TRUE(catalogOf({article("a", "EXT-30a"), article("b", "ext-30")})->extensionStack(30).empty());
}

TEST(ExtensionStackTest, TheFirstArticleOfASizeCounts)
{
    const auto catalog =
        catalogOf({article("first", "EXT-30"), article("second", "EXT-30"), article("padded", "EXT-030")});
    // Two of the codes are equal, so ids are compared: codes could not tell which article was
    // taken.
    EXPECT_EQ(ids(catalog->extensionStack(30)), (Codes{"first"}));
}

TEST(ExtensionStackTest, AnAbsurdWidthIsStackedForTheLargestOfferedOne)
{
    const auto catalog = catalogOf(extensionProfiles());
    // The stack for 1000 serves as the yardstick, whatever profiles it consists of. An empty
    // result is ruled out first, since two empty lists would match and prove nothing.
    const auto capped = catalog->extensionStack(1000);
    ASSERT_FALSE(capped.empty());
    EXPECT_EQ(ids(catalog->extensionStack(1e15)), ids(capped));
    EXPECT_EQ(ids(catalog->extensionStack(std::numeric_limits<double>::infinity())), ids(capped));
}

TEST(ExtensionStackTest, AProfileLongerThanAnyWidthIsUsedAloneWithoutWork)
{
    // A stored code with absurd digits must not size the search after it.
    const auto catalog = catalogOf({article("huge", "EXT-99999999999999999999999")});
    // The size in the code is too large for a 64-bit integer, so a table with an entry for each
    // millimetre could not be built. One piece still covers 50 mm, and there is no smaller article
    // to prefer.
    EXPECT_EQ(ids(catalog->extensionStack(50)), (Codes{"huge"}));
}

TEST(CatalogRolesTest, TheMullionServesTransomsUnlessTheSystemHasItsOwnTransom)
{
    const auto catalog = catalogOf(
        {article("f1", "A-F1", "frame", "m", 1, "s1"), article("f2", "A-F2", "frame", "m", 2, "s1"),
         article("m1", "A-M", "mullion", "m", 3, "s1"), article("b1", "A-L", "glazing_bead", "m", 1, "s1"),
         article("m2", "B-M", "mullion", "m", 3, "s2"), article("t2", "B-T", "transom", "m", 4, "s2"),
         article("x", "X", "handle", "pcs", 9, "s1")},
        {system("s1"), system("s2"), system("empty")});
    ASSERT_EQ(catalog->systems().size(), 3u);
    const auto &s1 = catalog->systems()[0].roleArticles;
    EXPECT_EQ(s1.at(PieceRole::frame).id, "f2") << "the later frame article wins";
    EXPECT_EQ(s1.at(PieceRole::mullion).id, "m1");
    // The mullion's article is entered a second time, because s1 has no transom of its own; this
    // makes up the fourth entry of the size check below.
    EXPECT_EQ(s1.at(PieceRole::transom).id, "m1");
    EXPECT_EQ(s1.at(PieceRole::bead).id, "b1");
    EXPECT_EQ(s1.size(), 4u) << "a handle fills no role";
    const auto &s2 = catalog->systems()[1].roleArticles;
    EXPECT_EQ(s2.at(PieceRole::transom).id, "t2");
    EXPECT_EQ(catalog->systems()[2].id, "empty");
    EXPECT_TRUE(catalog->systems()[2].roleArticles.empty());
    EXPECT_EQ(catalog->systems()[0].mode, engine::PriceMode::costPlus);
}

TEST(CatalogRolesTest, NormRulesReachTheirSystemsThroughActiveArticles)
{
    auto norm = [](std::string id, std::string articleId, std::optional<std::string> systemId) {
        CatalogNorm n;
        n.id = std::move(id);
        n.articleId = std::move(articleId);
        n.qtyFormula = "1";
        n.systemId = std::move(systemId);
        return n;
    };
    // Each rule takes another path: n0 names no system and goes to both, n1 goes to s1 alone, n2
    // names an article and n3 a system that the catalogue does not hold, so both are left out. s1
    // therefore gets H from n0, then G from n1.
    const auto catalog = catalogOf({article("h", "H", "handle", "pcs"), article("g", "G", "gasket")},
                                   {system("s1"), system("s2")},
                                   {norm("n0", "h", std::nullopt), norm("n1", "g", "s1"),
                                    norm("n2", "inactive", std::nullopt), norm("n3", "g", "gone")});
    auto articlesOf = [](const std::vector<engine::NormRule> &rules) {
        Codes list;
        for (const auto &rule : rules)
            list.push_back(rule.article.code);
        return list;
    };
    EXPECT_EQ(articlesOf(catalog->normsFor("s1")), (Codes{"H", "G"}));
    EXPECT_EQ(articlesOf(catalog->normsFor("s2")), (Codes{"H"}));
    // A rule without a system goes only to systems in the catalogue, so an unknown id gets
    // nothing, not even n0.
    EXPECT_TRUE(catalog->normsFor("unknown").empty());
}

TEST(CatalogLookupTest, ColoursArticlesAndAnEmptyColourList)
{
    const std::vector<engine::ColorRef> colors{{"white", "White", 0}, {"anth", "Anthracite", 18}};
    const auto catalog = catalogOf({article("a", "A")}, {}, {}, colors);
    EXPECT_EQ(catalog->color("anth").name, "Anthracite");
    EXPECT_EQ(catalog->color("nope").id, "white") << "an unknown colour is the first one";
    EXPECT_EQ(catalog->article("a")->code, "A");
    EXPECT_EQ(catalog->article("nope"), nullptr);

    const auto bare = catalogOf({});
    const engine::ColorRef none = bare->color("anything");
    EXPECT_EQ(none.id, "");
    EXPECT_EQ(none.surchargePct, 0);
}

TEST(CatalogLookupTest, ASystemByItsIdElseTheFirstAndNoneWithoutSystems)
{
    const auto catalog = catalogOf({}, {system("s1"), system("s2")});
    // Both lookups share one fallback: an unknown or empty id gives the first system, s1. Null
    // comes back when the catalogue has no systems, as the end of the test shows.
    for (const auto &[id, expected] : std::vector<std::pair<std::string, std::string>>{
             {"s1", "s1"}, {"s2", "s2"}, {"gone", "s1"}, {"", "s1"}}) {
        SCOPED_TRACE(id);
        ASSERT_NE(catalog->catalogSystem(id), nullptr);
        EXPECT_EQ(catalog->catalogSystem(id)->id, expected);
        ASSERT_NE(catalog->system(id), nullptr);
        EXPECT_EQ(catalog->system(id)->id, expected) << "the engine system is the same one";
    }
    const auto bare = catalogOf({});
    EXPECT_EQ(bare->catalogSystem("s1"), nullptr);
    EXPECT_EQ(bare->system("s1"), nullptr);
}

TEST(CatalogLookupTest, ShutterDrivesByExactCode)
{
    const auto catalog = catalogOf({article("shk", "ROL-SHK"), article("mot", "ROL-MOT", "shutter")});
    EXPECT_EQ(catalog->shutterDrive(engine::ShutterDrive::strap), nullptr);
    EXPECT_EQ(catalog->shutterDrive(engine::ShutterDrive::crank)->id, "shk");
    EXPECT_EQ(catalog->shutterDrive(engine::ShutterDrive::motor)->id, "mot") << "whatever its kind";
    // The motor article does not serve the remote drive: a drive needs the article of its own
    // code, and a missing one gives null.
    EXPECT_EQ(catalog->shutterDrive(engine::ShutterDrive::remote), nullptr);
}

TEST(CatalogLookupTest, ShuttersExtrasAndAddOnsKeepCatalogueOrder)
{
    const auto catalog = catalogOf({article("1", "B1", "blind"), article("2", "S1", "shutter"),
                                    article("3", "N1", "mosquito_net"), article("4", "X1", "accessory"),
                                    article("5", "L1", "sill"), article("6", "S2", "shutter")});
    EXPECT_EQ(codes(catalog->shutters()), (Codes{"S1", "S2"}));
    // An accessory is no extra. Shutters are extras but no add-ons, so addOns is this list without
    // S1 and S2, still in the order of the articles rather than grouped by kind.
    EXPECT_EQ(codes(catalog->extras()), (Codes{"B1", "S1", "N1", "L1", "S2"}));
    EXPECT_EQ(codes(catalog->addOns()), (Codes{"B1", "N1", "L1"}));
}

TEST(CatalogLookupTest, UnitsAreMatchedExactly)
{
    struct Case
    {
        const char *unit;
        engine::Unit expected;
    };
    // Case counts: M2 is not m2. A unit that does not match, the empty one included, becomes pcs
    // instead of an error.
    for (const Case &c : std::vector<Case>{{"m", engine::Unit::m},
                                           {"m2", engine::Unit::m2},
                                           {"pack", engine::Unit::pack},
                                           {"M2", engine::Unit::pcs},
                                           {"metre", engine::Unit::pcs},
                                           {"", engine::Unit::pcs}}) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(article("a", "A", "other", c.unit).ref().unit, c.expected);
    }
}

TEST(CatalogLookupTest, ThePanelIsTheFirstPanelArticleOrTheBuiltInOne)
{
    CatalogArticle panel = article("p1", "PANEL-24", "panel", "m2", 45, std::nullopt, 26.0);
    panel.uValue = 0.9;
    const auto withPanel =
        catalogOf({article("x", "X"), panel, article("p2", "PANEL-32", "panel", "m2", 60)});
    EXPECT_EQ(withPanel->panel().id, "p1");
    EXPECT_EQ(withPanel->panel().ug, 0.9);
    EXPECT_EQ(withPanel->panel().priceM2, 45);
    EXPECT_EQ(withPanel->panel().costM2, 26.0);
    EXPECT_EQ(withPanel->panel().minArea, 0.3);

    // Held by value, so the panel does not depend on the temporary catalogue pointer, which is
    // gone at the end of the statement.
    const engine::GlassRef builtIn = catalogOf({})->panel();
    EXPECT_EQ(builtIn.id, "demo-pn");
    EXPECT_EQ(builtIn.name, "Panel PVC 24 mm");
    EXPECT_EQ(builtIn.priceM2, 45.0);
    EXPECT_EQ(builtIn.costM2, 26.0);
    EXPECT_EQ(builtIn.minArea, 0.3);
    EXPECT_FALSE(builtIn.ug);
    EXPECT_FALSE(builtIn.favourite);
}

} // namespace
} // namespace mirovel::catalog::test
