/*
 * Pins down the demonstration catalogue that Catalog::demo() builds without any stored rows. The
 * cases read it through the same lookups as a loaded catalogue: profiles by role, norms by system,
 * shutters, extensions, glass, colours and the panel. Exact ids, prices and counts are expected,
 * so a change to the demonstration data has to be matched here.
 */
#include "catalog_builders.h"

#include <gtest/gtest.h>

namespace mirovel::catalog::test {
namespace {

using engine::PieceRole;
using Codes = std::vector<std::string>;

TEST(CatalogDemoTest, TwoSystemsWithTheirProfilesAndTransomsFromMullions)
{
    const auto demo = Catalog::demo();
    EXPECT_TRUE(demo->isDemo());
    ASSERT_EQ(demo->systems().size(), 2u);
    const engine::SystemRef &pvc = demo->systems()[0];
    const engine::SystemRef &alu = demo->systems()[1];
    EXPECT_EQ(pvc.id, "demo-pvc70");
    EXPECT_EQ(pvc.name, "PVC 70 · 5 dhoma (demo)");
    // Doubles are compared exactly, which holds as long as the catalogue passes its literals on
    // without calculating.
    EXPECT_EQ(pvc.uf, 1.3);
    EXPECT_EQ(alu.id, "demo-alu65");
    EXPECT_FALSE(alu.uf);
    EXPECT_EQ(demo->catalogSystems()[1].material, "pvc");
    EXPECT_EQ(alu.geometry.frameFace, 54);
    EXPECT_FALSE(alu.geometry.welded);

    // A profile's id joins the system's id and the article's own: "demo-pvc70" and "demo-pf" give
    // "demo-pvc70-demo-pf". This keeps the profiles of the two systems apart.
    EXPECT_EQ(pvc.roleArticles.at(PieceRole::frame).id, "demo-pvc70-demo-pf");
    EXPECT_EQ(alu.roleArticles.at(PieceRole::frame).id, "demo-alu65-demo-af");
    EXPECT_EQ(pvc.roleArticles.at(PieceRole::transom).id, "demo-pvc70-demo-pm");
    EXPECT_EQ(alu.roleArticles.at(PieceRole::transom).id, "demo-alu65-demo-am");
    EXPECT_EQ(pvc.roleArticles.at(PieceRole::bead).code, "D-PVC70-L");
    EXPECT_EQ(pvc.roleArticles.at(PieceRole::reinforcement).code, "D-ARM-15");
    // A role without an article is missing from the map, so at() would throw here; callers have to
    // ask contains() first.
    EXPECT_FALSE(alu.roleArticles.contains(PieceRole::reinforcement));
    EXPECT_EQ(alu.roleArticles.at(PieceRole::threshold).id, "demo-alu65-demo-th");

    const engine::ArticleRef &frame = pvc.roleArticles.at(PieceRole::frame);
    EXPECT_EQ(frame.sellPrice, 7.8);
    EXPECT_EQ(frame.cost, 4.9);
    EXPECT_EQ(frame.wastePct, 6);
    EXPECT_EQ(frame.barLength, 6500);
    EXPECT_TRUE(frame.colorDependent);
    EXPECT_EQ(frame.unit, engine::Unit::m);
    const engine::ArticleRef &threshold = pvc.roleArticles.at(PieceRole::threshold);
    EXPECT_FALSE(threshold.barLength);
    EXPECT_FALSE(threshold.colorDependent);
}

TEST(CatalogDemoTest, SevenRulesForEverySystemAndShuttersWithoutAddOns)
{
    const auto demo = Catalog::demo();
    // The rules are read while demo holds the catalogue, so the reference stays valid through the
    // test.
    const auto &rules = demo->normsFor("demo-alu65");
    ASSERT_EQ(rules.size(), 7u);
    EXPECT_EQ(rules[0].article.code, "D-DOR");
    EXPECT_EQ(rules[0].qtyFormula, "HN");
    // An empty opening means the rule is not tied to one kind of opening.
    EXPECT_FALSE(rules[0].opening);
    EXPECT_EQ(rules[1].opening, "tilt_turn");
    EXPECT_EQ(rules[3].opening, "door");
    EXPECT_EQ(rules[6].qtyFormula, "1 + S*0.5 + M*0.3");
    EXPECT_EQ(demo->normsFor("demo-pvc70").size(), 7u);
    // A system the catalogue does not know has no rules, and asking for them is no error.
    EXPECT_TRUE(demo->normsFor("demo-other").empty());
    EXPECT_EQ(demo->article("demo-tt")->kind, "hardware");

    EXPECT_EQ(demo->shutterDrive(engine::ShutterDrive::motor)->id, "demo-ROL-MOT");
    EXPECT_EQ(demo->shutterDrive(engine::ShutterDrive::remote)->sellPrice, 125.0);
    // No article stands for the strap drive, so the lookup returns null; the result needs a check
    // before it is dereferenced, unlike the two drives above.
    EXPECT_EQ(demo->shutterDrive(engine::ShutterDrive::strap), nullptr);
    // The stack for 60 is made of the larger piece first: 50, then 10 for the rest.
    EXPECT_EQ(ids(demo->extensionStack(60)), (Codes{"demo-EXT-50", "demo-EXT-10"}));
    EXPECT_EQ(ids(demo->shutters()), (Codes{"demo-ROL-PVC", "demo-ROL-ALU"}));
    EXPECT_TRUE(demo->addOns().empty());
    EXPECT_EQ(demo->article("demo-EXT-100")->kind, "accessory");
    // 28 articles in all, written as a sum of groups.
    EXPECT_EQ(demo->articles().size(), 6u + 5u + 10u + 7u);
}

TEST(CatalogDemoTest, TheStarterGlassAndColoursWithCostsEverywhere)
{
    const auto demo = Catalog::demo();
    ASSERT_EQ(demo->glass().size(), 37u);
    EXPECT_EQ(demo->glass()[0].id, "demo-XH-01");
    EXPECT_EQ(demo->glass()[0].name, "4mm Float / 16 / 4mm Float");
    EXPECT_EQ(demo->glass()[0].costM2, 16.45);
    EXPECT_EQ(demo->glass()[0].ug, 2.6);
    EXPECT_EQ(demo->glass()[0].minArea, 0.4);
    // Positions count from zero, so XH-28 stands at 27. It has a cost but no ug value: a missing
    // ug must stay empty and not turn into 0.
    const engine::GlassRef &xh28 = demo->glass()[27];
    EXPECT_EQ(xh28.id, "demo-XH-28");
    EXPECT_FALSE(xh28.ug);
    EXPECT_EQ(xh28.costM2, 42.06);
    for (const engine::GlassRef &glass : demo->glass()) {
        EXPECT_FALSE(glass.favourite) << glass.id;
        // This tests that the optional holds a value, so a cost of 0 would pass too; the same goes
        // for the articles below.
        EXPECT_TRUE(glass.costM2) << glass.id;
    }
    for (const CatalogArticle &article : demo->articles())
        EXPECT_TRUE(article.cost) << article.id;

    ASSERT_EQ(demo->colors().size(), 4u);
    EXPECT_EQ(demo->colors()[1].id, "demo-c-anth");
    EXPECT_EQ(demo->colors()[1].name, "Antracit RAL 7016");
    EXPECT_EQ(demo->colors()[1].surchargePct, 18.0);
    // Display values are looked up by colour id and carry full opacity in the top byte.
    EXPECT_EQ(demo->colorValues().at("demo-c-anth"), 0xFF3B4045u);
    EXPECT_EQ(demo->colorValues().at("demo-c-white"), 0xFFFFFFFFu);

    const engine::GlassRef &panel = demo->panel();
    EXPECT_EQ(panel.id, "demo-pn");
    EXPECT_EQ(panel.priceM2, 45.0);
    EXPECT_EQ(panel.costM2, 26.0);
    EXPECT_EQ(panel.minArea, 0.3);
}

// Both pointers are held at the same time, so the second catalogue cannot reuse the address of the
// first and the comparison means something.
TEST(CatalogDemoTest, EveryCallBuildsItsOwnCatalogue)
{
    const auto a = Catalog::demo();
    const auto b = Catalog::demo();
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->articles().size(), b->articles().size());
}

} // namespace
} // namespace mirovel::catalog::test
