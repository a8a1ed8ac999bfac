/*
 * Checks how PositionPricer turns a design into extra price lines and how those lines join the
 * engine's own quote. Apart from the one on the demonstration catalogue, the tests build a small
 * catalogue with shop() and wrap it in a pricer. They then ask for one group of extras through
 * shutterExtras() or extensionExtras(), or take the whole position through price(). Prices are
 * made without words, and named(), namedExtras() and namedQuote() add the words of a language
 * afterwards. Where the engine's part matters, base() gives it for comparison.
 */
#include "catalog/catalog_texts.h"
#include "catalog/position_pricer.h"
#include "catalog_builders.h"
#include "l10n/strings.h"

#include <gtest/gtest.h>

namespace mirovel::catalog::test {
namespace {

using engine::Design;
using engine::Shutter;
using engine::ShutterDrive;
using engine::ShutterMount;

const l10n::S en(l10n::Lang::en);

// The pricer helper passes White first and Anthracite second. A shutter without a colour of its
// own is expected to be named Anthracite, so a name with White shows that the shutter's own colour
// was used.
const std::vector<engine::ColorRef> kColors{{"white", "White", 0}, {"anth", "Anthracite", 18}};

/** A company catalogue with one system and, as asked, shutter, drive, add-on and extension articles. */
std::shared_ptr<const Catalog> shop(std::vector<CatalogArticle> extra, bool withCosts = true)
{
    // An absent cost is not a cost of zero: with withCosts off, the base quote has to come out
    // without any cost, which a zero could not express.
    auto cost = [withCosts](double value) { return withCosts ? std::optional<double>(value) : std::nullopt; };
    std::vector<CatalogArticle> articles{article("fr", "P-R", "frame", "m", 8, "sys", cost(5)),
                                         article("sa", "P-K", "sash", "m", 9, "sys", cost(6)),
                                         article("be", "P-L", "glazing_bead", "m", 1, "sys", cost(0.5))};
    // The extras arrive with the costs their test gave them, so the switch has to clear those too.
    // The list is taken by value, which lets its articles be changed and moved from here.
    for (CatalogArticle &a : extra) {
        if (!withCosts)
            a.cost.reset();
        // Extras follow the three profiles in the order given. That is the catalogue order in
        // which the add-on test expects its lines.
        articles.push_back(std::move(a));
    }
    return catalogOf(std::move(articles), {system("sys")}, {}, kColors);
}

// The glass has its own cost switch, separate from the one of shop(). A test of a unit without
// costs has to pass false to both shop() and pricer().
engine::GlassRef glass(bool withCosts = true)
{
    engine::GlassRef g;
    g.id = "g";
    g.name = "4mm Float / 16 / 4mm Float";
    g.priceM2 = 30;
    if (withCosts)
        g.costM2 = 18;
    return g;
}

// Takes the first system of the catalogue, so the catalogue must have at least one. The ids in
// extraIds are the add-ons chosen for the position; by default there are none.
PositionPricer pricer(const std::shared_ptr<const Catalog> &catalog, const Design &design,
                      std::set<std::string> extraIds = {}, bool withCosts = true)
{
    return PositionPricer(catalog, design, catalog->systems().front(), glass(withCosts), kColors[0],
                          kColors[1], QStringLiteral("window"), 1, std::move(extraIds));
}

// copyWith changes only the fields it is given, so a caller can add extensions to the returned
// design and still keep the shutter.
Design withShutter(double w, double h, Shutter shutter)
{
    return Design::single(w, h).copyWith({.shutter = shutter});
}

TEST(PositionPricerTest, ShutterPricedByTheCoveredAreaOrByThePiece)
{
    const Shutter shutter(false, "right", ShutterMount::top, 220, ShutterDrive::motor, std::string("rm2"),
                          std::string("white"));
    const Design design = withShutter(1200, 1400, shutter);

    // Same shutter article id in both catalogues of this test, but a different unit: here it is
    // sold by the square metre, below by the piece.
    const auto perM2 = shop({article("rm2", "ROL-1", "shutter", "m2", 50, std::nullopt, 30.0),
                             article("mot", "ROL-MOT", "accessory", "pcs", 85, std::nullopt, 55.0)});
    const auto lines = named(pricer(perM2, design).shutterExtras(), en);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].kind, "shutter");
    EXPECT_EQ(lines[0].name, "Name of ROL-1 · White");
    // The 220 of the shutter is added to the unit's height, 1400 + 220 = 1620 mm. The area of
    // 1.944 m² is rounded to two decimals.
    EXPECT_DOUBLE_EQ(lines[0].qty, 1.94); // 1200 × 1620 mm
    EXPECT_EQ(lines[0].unit, "m²");
    // The price is taken from the rounded quantity: 1.94 × 50 = 97.00, whereas 1.944 × 50 would be
    // 97.20. The cost follows the same way, 1.94 × 30 = 58.20.
    EXPECT_DOUBLE_EQ(lines[0].price, 97.00);
    EXPECT_DOUBLE_EQ(lines[0].cost, 58.20);
    EXPECT_EQ(lines[0].articleId, "rm2");
    EXPECT_EQ(lines[1].kind, "shutter_drive");
    // The drive keeps the general words for its type and side even though the motor article
    // supplies the price, the cost and the id.
    EXPECT_EQ(lines[1].name, "Motor with wall switch · right");
    EXPECT_EQ(lines[1].qty, 1);
    EXPECT_EQ(lines[1].unit, "pcs");
    EXPECT_DOUBLE_EQ(lines[1].price, 85);
    EXPECT_DOUBLE_EQ(lines[1].cost, 55);
    EXPECT_EQ(lines[1].articleId, "mot");

    // Sold by the piece, the same design counts as one whatever its area. The drive line does not
    // vanish when no motor article exists; it stays with a zero price and no id.
    const auto perPiece = shop({article("rm2", "ROL-1", "shutter", "pcs", 50, std::nullopt, 30.0)});
    const auto piece = named(pricer(perPiece, design).shutterExtras(), en);
    EXPECT_EQ(piece[0].qty, 1);
    EXPECT_EQ(piece[0].unit, "pcs");
    EXPECT_DOUBLE_EQ(piece[0].price, 50);
    EXPECT_EQ(piece[1].articleId, std::nullopt) << "no motor article in this catalogue";
    EXPECT_EQ(piece[1].price, 0);
}

TEST(PositionPricerTest, ShutterNamesAndTheirFallbacks)
{
    const auto catalog =
        shop({article("r1", "ROL-1", "shutter", "m2", 50), article("r2", "ROL-2", "shutter", "m2", 70)});
    struct Case
    {
        // Printed through SCOPED_TRACE, so that a failed check in the loop tells which case it
        // belongs to.
        const char *title;
        Shutter shutter;
        // Held per case because the last one needs a catalogue without any shutter article.
        std::shared_ptr<const Catalog> catalog;
        QString shutterName;
        QString driveName;
        std::optional<QString> articleId;
    };
    // The name follows the article only for the roller shutter; a raff store keeps its general
    // name although r2 is found. No catalogue here has an article for a drive, hence the zero
    // drive price expected in the loop.
    const std::vector<Case> cases{
        {"raff store with an article",
         Shutter(true, "left", ShutterMount::top, 200, ShutterDrive::strap, std::string("r2")), catalog,
         "Raff store · Anthracite", "Strap or cord (manual) · left", QString("r2")},
        {"unknown article: the first shutter",
         Shutter(false, "right", ShutterMount::top, 200, ShutterDrive::strap, std::string("gone"),
                 std::string("white")),
         catalog, "Name of ROL-1 · White", "Strap or cord (manual) · right", QString("r1")},
        {"no shutter articles", Shutter(false, "right", ShutterMount::top, 200, ShutterDrive::crank),
         shop({}), "Roller shutter · Anthracite", "Crank rod (manual) · right", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const auto lines = named(pricer(c.catalog, withShutter(1000, 1000, c.shutter)).shutterExtras(), en);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].name, c.shutterName);
        // The id is that of the article really used, not the one the shutter asked for: "gone"
        // ends up as r1.
        EXPECT_EQ(lines[0].articleId, c.articleId);
        EXPECT_EQ(lines[1].name, c.driveName);
        EXPECT_EQ(lines[1].price, 0);
    }
}

TEST(PositionPricerTest, ExtensionLinesPerSideAndStackedArticle)
{
    const auto withProfiles = shop({article("e30", "EXT-30", "accessory", "m", 3.5, std::nullopt, 2.1),
                                    article("e50", "EXT-50", "accessory", "m", 5, std::nullopt, 3.0)});
    // The 30 and 50 mm sides each match one profile. No profile has 80 mm, so the left side has to
    // be stacked from both.
    const Design design = Design::single(1000, 1400).copyWith({.extBottom = 30, .extTop = 50, .extLeft = 80});
    const auto lines = named(pricer(withProfiles, design).extensionExtras(), en);
    ASSERT_EQ(lines.size(), 4u); // bottom, top, then left as 50 + 30
    EXPECT_EQ(lines[0].name, "Name of EXT-30 · below");
    // The profile below runs along the unit's own width of 1000 mm; the 80 mm on the left does not
    // lengthen it.
    EXPECT_DOUBLE_EQ(lines[0].qty, 1.00);
    EXPECT_EQ(lines[0].unit, "m");
    EXPECT_DOUBLE_EQ(lines[0].price, 3.50);
    EXPECT_DOUBLE_EQ(lines[0].cost, 2.10);
    EXPECT_EQ(lines[1].name, "Name of EXT-50 · above");
    EXPECT_EQ(lines[2].name, "Name of EXT-50 · left");
    EXPECT_EQ(lines[3].name, "Name of EXT-30 · left");
    // Upright profiles also span the extensions above and below, so the left side is longer than
    // the unit. At 5 per metre, 1.48 m cost 7.40.
    EXPECT_DOUBLE_EQ(lines[2].qty, 1.48); // 1400 + 50 + 30 mm
    EXPECT_DOUBLE_EQ(lines[2].price, 7.40);
    EXPECT_EQ(lines[3].articleId, "e30");
    for (const auto &line : lines)
        EXPECT_EQ(line.kind, "extension");
}

TEST(PositionPricerTest, AnExtensionWithoutProfilesIsOneZeroPricedLine)
{
    const Design design = Design::single(1000, 1400).copyWith({.extBottom = 30});
    // With no profile to choose, the extension still gets its line with size and length, so the
    // need for it stays visible in the quote while adding nothing to the total.
    const auto lines = named(pricer(shop({}), design).extensionExtras(), en);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].name, "Extension profile 30 mm · below");
    EXPECT_DOUBLE_EQ(lines[0].qty, 1.00);
    EXPECT_EQ(lines[0].price, 0);
    EXPECT_EQ(lines[0].cost, 0);
    EXPECT_EQ(lines[0].articleId, std::nullopt);
    // The size and side are worded in the language asked for, since no article name is there to be
    // used instead.
    const auto sq = named(pricer(shop({}), design).extensionExtras(), l10n::S(l10n::Lang::sq));
    EXPECT_EQ(sq[0].name, "Profil shtesë 30 mm · poshtë");
}

TEST(PositionPricerTest, AddOnQuantitiesFollowTheirUnits)
{
    const auto catalog = shop({article("sill", "PRG-B", "sill", "m", 15, std::nullopt, 8.5),
                               article("edge", "PRG-X", "blind", "m", 10),
                               article("net", "RRJ", "mosquito_net", "m2", 24, std::nullopt, 13.0),
                               article("set", "BL-1", "blind", "pcs", 40)});
    // The selection leaves out "edge" on purpose and contains an id the catalogue does not have;
    // neither may produce a line.
    const PositionPricer p = pricer(catalog, Design::single(1300, 1400), {"sill", "net", "set", "unknown"});
    // A sill gets 100 mm more than the unit, 1300 + 100 = 1400 mm, while another article sold by
    // the metre takes the plain width. The net takes the area, 1.3 × 1.4 = 1.82 m². extraQty()
    // does not look at the selection, as "edge" shows.
    EXPECT_DOUBLE_EQ(p.extraQty(*catalog->article("sill")), 1.40);
    EXPECT_DOUBLE_EQ(p.extraQty(*catalog->article("edge")), 1.30);
    EXPECT_DOUBLE_EQ(p.extraQty(*catalog->article("net")), 1.82);
    EXPECT_DOUBLE_EQ(p.extraQty(*catalog->article("set")), 1);

    const auto lines = p.price().namedExtras(en);
    ASSERT_EQ(lines.size(), 3u) << "only selected add-ons, in catalogue order";
    EXPECT_EQ(lines[0].kind, "sill");
    // 1.40 m at 15 give 21.00, and at a cost of 8.5 give 11.90. The net below comes to 1.82 × 24 =
    // 43.68.
    EXPECT_DOUBLE_EQ(lines[0].price, 21.00);
    EXPECT_DOUBLE_EQ(lines[0].cost, 11.90);
    EXPECT_EQ(lines[1].kind, "mosquito_net");
    EXPECT_EQ(lines[1].unit, "m²");
    EXPECT_DOUBLE_EQ(lines[1].price, 43.68);
    EXPECT_EQ(lines[2].unit, "pcs");
}

TEST(PositionPricerTest, AShutterAloneGetsExactlyItsShutterAndDriveLines)
{
    const auto catalog = shop({article("r1", "ROL-1", "shutter", "m2", 50, std::nullopt, 30.0),
                               article("net", "RRJ", "mosquito_net", "m2", 24),
                               article("e30", "EXT-30", "accessory", "m", 3.5)});
    const Shutter shutter(false, "right", ShutterMount::top, 200, ShutterDrive::strap, std::string("r1"));
    // Extensions and a net are asked for here only to show that they are ignored when there is no
    // window to attach them to.
    const Design design =
        Design::shutterAlone(shutter, 1000, 1200).copyWith({.extBottom = 30, .extLeft = 30});
    const PositionPricer p = pricer(catalog, design, {"net"});
    const auto lines = p.price().namedExtras(en);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].kind, "shutter");
    EXPECT_EQ(lines[1].kind, "shutter_drive");

    const engine::Quote1 quote = p.price().namedQuote(en);
    ASSERT_EQ(quote.lines.size(), 2u);
    // The engine adds no lines of its own for a shutter alone, so the total is just the sum of the
    // two extras.
    EXPECT_DOUBLE_EQ(quote.total, lines[0].price + lines[1].price);
    EXPECT_EQ(quote.cost, lines[0].cost + lines[1].cost);
    EXPECT_EQ(quote.lines[0].unit, engine::Unit::m2);
    EXPECT_EQ(quote.lines[1].unit, engine::Unit::pcs) << "the strap drive has no article";
}

TEST(PositionPricerTest, WithoutExtrasTheResultIsTheEnginesOwn)
{
    const auto catalog = shop({article("net", "RRJ", "mosquito_net", "m2", 24)});
    const PositionPricer p = pricer(catalog, Design::single(1200, 1400));
    EXPECT_TRUE(p.price().namedExtras(en).empty());
    const engine::Quote1 base = p.base();
    const engine::Quote1 result = p.price().namedQuote(en);
    ASSERT_FALSE(base.lines.empty());
    EXPECT_EQ(result.lines.size(), base.lines.size());
    // Compared exactly and not with a tolerance: without extras the totals must be the engine's
    // values unchanged.
    EXPECT_EQ(result.total, base.total);
    EXPECT_EQ(result.cost, base.cost);
}

TEST(PositionPricerTest, ExtrasAddToTheUnitWithTheirCatalogueUnits)
{
    const auto catalog = shop({article("r1", "ROL-1", "shutter", "m2", 50, std::nullopt, 30.0),
                               article("sill", "PRG-B", "sill", "m", 15, std::nullopt, 8.5)});
    const Shutter shutter(false, "right", ShutterMount::top, 220, ShutterDrive::strap, std::string("r1"));
    const PositionPricer p =
        pricer(catalog, withShutter(1200, 1400, shutter).copyWith({.extBottom = 30}), {"sill"});
    // base() is the unit before extras, the reference for both the number of lines and the sums
    // below.
    const engine::Quote1 base = p.base();
    const auto lines = p.price().namedExtras(en);
    ASSERT_EQ(lines.size(), 4u); // shutter, drive, extension without profile, sill
    const engine::Quote1 result = p.price().namedQuote(en);
    ASSERT_EQ(result.lines.size(), base.lines.size() + 4);
    double sum = 0;
    double costs = 0;
    for (const auto &line : lines) {
        sum += line.price;
        costs += line.cost;
    }
    EXPECT_DOUBLE_EQ(result.total, base.total + sum);
    EXPECT_DOUBLE_EQ(*result.cost, *base.cost + costs);
    // The extras stand after the engine's lines, so the last four are theirs in the order shutter,
    // drive, extension, sill. Binding the temporary vector to a const reference keeps it alive to
    // the end of the test.
    const auto &added = std::vector<engine::PriceLine>(result.lines.end() - 4, result.lines.end());
    EXPECT_EQ(added[0].unit, engine::Unit::m2);
    EXPECT_EQ(added[0].articleId, "r1");
    EXPECT_EQ(added[2].unit, engine::Unit::pcs) << "an extension without profile has no article";
    EXPECT_EQ(added[3].unit, engine::Unit::m);
    EXPECT_EQ(added[3].name, "Name of PRG-B");
}

TEST(PositionPricerTest, WithoutCostsTheExtrasCarryNoCostIntoTheResult)
{
    const auto catalog = shop({article("r1", "ROL-1", "shutter", "m2", 50, std::nullopt, 30.0)}, false);
    const Shutter shutter(false, "right", ShutterMount::top, 220, ShutterDrive::strap, std::string("r1"));
    const PositionPricer p = pricer(catalog, withShutter(1200, 1400, shutter), {}, false);
    // A base without cost is the precondition of this test; otherwise the checks below would prove
    // nothing about the extras.
    ASSERT_FALSE(p.base().cost);
    const auto lines = p.price().namedExtras(en);
    // An extra line has a plain number for its cost, so a missing one reads as 0. In the quote the
    // cost is optional and must stay empty rather than become that 0.
    EXPECT_EQ(lines[0].cost, 0);
    const engine::Quote1 result = p.price().namedQuote(en);
    EXPECT_FALSE(result.cost);
    for (const auto &line : result.lines)
        EXPECT_FALSE(line.cost) << line.name;
}

TEST(PositionPricerTest, TheDemonstrationCataloguePricesAShutterWithMotor)
{
    const auto demo = Catalog::demo();
    const Shutter shutter(false, "left", ShutterMount::top, 220, ShutterDrive::remote,
                          std::string("demo-ROL-ALU"), std::string("demo-c-anth"));
    // The last argument is 2 where the helper passes 1, yet the shutter line is still priced for a
    // single unit. Both colours passed are the first of the catalogue, so Anthracite can only come
    // from the shutter itself.
    const PositionPricer p(demo, withShutter(1200, 1400, shutter).copyWith({.extBottom = 60}),
                           demo->systems()[0], demo->glass()[0], demo->colors()[0], demo->colors()[0],
                           QStringLiteral("window"), 2);
    const PositionPrice price = p.price();
    const auto lines = price.namedExtras(l10n::S(l10n::Lang::sq));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].name, "Roletë e jashtme alumini · Antracit RAL 7016");
    EXPECT_DOUBLE_EQ(lines[0].price, 184.30); // 1.94 m² at 95
    EXPECT_EQ(lines[1].name, "Motor me telekomandë · majtas");
    EXPECT_DOUBLE_EQ(lines[1].price, 125);
    // The 60 mm extension is stacked from the demonstration catalogue's 50 and 10 mm profiles, the
    // larger one first.
    EXPECT_EQ(lines[2].name, "Profil shtesë 50 mm · poshtë");
    EXPECT_EQ(lines[3].name, "Profil shtesë 10 mm · poshtë");

    // The same price named again in another language: the same lines with the other words.
    ASSERT_EQ(price.quote.lines.size(), p.base().lines.size() + 4);
    // The extras begin right after the engine's lines, which are not looked at here.
    for (std::size_t i = p.base().lines.size(); i < price.quote.lines.size(); ++i)
        EXPECT_EQ(price.quote.lines[i].name, "") << "no words before a language is given";
    const auto english = price.namedExtras(en);
    const engine::Quote1 quote = price.namedQuote(en);
    EXPECT_EQ(english[1].name, "Motor with remote control · left");
    EXPECT_EQ(english[2].name, "Profil shtesë 50 mm · below") << "the catalogue's own name stays";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(english[i].price, lines[i].price);
        EXPECT_EQ(english[i].articleId, lines[i].articleId);
        // namedQuote() and namedExtras() must agree line by line; the offset skips the engine's
        // lines.
        EXPECT_EQ(quote.lines[p.base().lines.size() + i].name, english[i].name.toStdString());
    }
}

} // namespace
} // namespace mirovel::catalog::test
