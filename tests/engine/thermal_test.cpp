/*
 * Checks the weight read from a glass name and the transmittance and weight that thermalOf works
 * out for a whole window. Designs are built with the default geometry and passed on with a system,
 * the position's glass, glasses by id and a panel. Uw weighs glass and frame by area, adds 0.04
 * per metre of glass edge and divides by the outer area. Weight comes from panes, profiles per
 * metre and 2 kg for the sash, and is still given where Uw cannot be.
 */
#include "engine/thermal.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace mirovel::engine;

namespace {

SystemRef systemWith(std::optional<double> uf)
{
    return SystemRef{uf, "sys", "System", SystemGeometry{}, PriceMode::costPlus, {}};
}

GlassRef glassWithUg(std::string id, std::string name, std::optional<double> ug)
{
    GlassRef g;
    g.id = std::move(id);
    g.name = std::move(name);
    g.ug = ug;
    return g;
}

const GlassRef kPanel = glassWithUg("panel", "Panel", 0.8);
const std::string kDoubleGlazing = "4mm Float / 16 / 4mm Low-E (CG Premium)"; // 8 mm of glass, 20 kg/m²

Construction build(const Design &design)
{
    return Construction::of(design, SystemGeometry{});
}

} // namespace

TEST(GlassWeight, ReadsPaneThicknessesFromTheName)
{
    struct Case
    {
        std::string name;
        double kgPerM2;
    };
    // Glass weighs 2.5 kg per m² and millimetre, and the gaps between panes do not count. "33.1"
    // is laminated glass taken as 6.4 mm, so 6.4 + 4 + 6.4 = 16.8 mm gives 42. Where no usable
    // thickness is found, or the sum passes 40 mm as 6 × 8 = 48 does, the result is 20.
    const std::vector<Case> cases = {
        {kDoubleGlazing, 20.0},
        {"33.1 Solar / 14 / 4mm Float / 14 / 33.1 Low-E", 42.0},
        {"4mm Float / 16 / 4mm Float / 16 / 4mm Low-E", 30.0},
        {"44.2 / 16 / 55.1", (8.8 + 10.8) * 2.5},
        {"4,5 / 16 / 4", 8.5 * 2.5}, // a decimal comma
        {"6 mm 90% Argon", 15.0},    // a share is not a thickness
        {"6 mm 90 % Argon", 15.0},
        {"Float", 20.0}, // no numbers
        {"", 20.0},
        {"8 / 8 / 8 / 8 / 8 / 8", 20.0}, // over 40 mm
        {"0 / 16 / 0", 20.0},
        {"10 / 4", 10.0}, // 10 is not a pane thickness
        {"4.5.6", (4.5 + 6) * 2.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(glassWeightM2(c.name), c.kgPerM2, 1e-9);
    }
}

TEST(ThermalOf, FixedLightUwAndWeight)
{
    const GlassRef glass = glassWithUg("g1", kDoubleGlazing, 1.1);
    const Thermal t =
        thermalOf(build(Design::single(1000, 1200, Opening::fixed)), systemWith(1.3), &glass, {}, kPanel);
    // The area for Uw is the opening inside the beads, 872 × 1072 mm, while the weight uses the
    // smaller pane of 848 × 1048 mm.
    const double a = 0.872 * 1.072;
    ASSERT_TRUE(t.uw.has_value());
    EXPECT_NEAR(*t.uw, (a * 1.1 + (1.2 - a) * 1.3 + 3.888 * 0.04) / 1.2, 1e-12);
    EXPECT_NEAR(*t.uw, 1.2738, 1e-4);
    EXPECT_EQ(t.uf, 1.3);
    EXPECT_EQ(t.ug, 1.1);
    EXPECT_FALSE(t.up.has_value());
    // 17.774 kg of glass, 5.53 of frame, 0.855 of beads and 6.3 for the last term make 30.459.
    EXPECT_NEAR(t.weight, 0.888704 * 20 + 4.424 * 1.25 + 3.888 * 0.22 + 4.2 * 1.5, 1e-9);
    EXPECT_NEAR(t.weight, 30.459, 1e-3);
}

TEST(ThermalOf, ArticleWeightsReplaceTheDefaults)
{
    SystemRef system = systemWith(1.3);
    ArticleRef frame;
    frame.id = "f";
    frame.weightPerUnit = 2.0;
    ArticleRef bead;
    bead.id = "b"; // no weight: the default applies
    system.roleArticles = {{PieceRole::frame, frame}, {PieceRole::bead, bead}};
    const GlassRef glass = glassWithUg("g1", kDoubleGlazing, 1.1);
    const Thermal t =
        thermalOf(build(Design::single(1000, 1200, Opening::fixed)), system, &glass, {}, kPanel);
    EXPECT_NEAR(t.weight, 0.888704 * 20 + 4.424 * 2.0 + 3.888 * 0.22 + 4.2 * 1.5, 1e-9);
}

TEST(ThermalOf, EachSashAddsItsHardware)
{
    SystemRef system = systemWith(1.3);
    ArticleRef weightless;
    // Zero is a real weight, not a missing one. With each listed role set to it, what remains is
    // the pane and the sash's 2 kg: 0.649344 × 10 + 2.0 = 8.49344.
    weightless.weightPerUnit = 0.0;
    for (PieceRole role : {PieceRole::frame, PieceRole::threshold, PieceRole::mullion, PieceRole::transom,
                           PieceRole::sash, PieceRole::bead, PieceRole::reinforcement, PieceRole::adapter})
        system.roleArticles[role] = weightless;
    const GlassRef glass = glassWithUg("g1", "4mm", 1.1); // 10 kg/m²
    const Thermal t =
        thermalOf(build(Design::single(1000, 1200, Opening::turnLeft)), system, &glass, {}, kPanel);
    EXPECT_NEAR(t.weight, 0.712 * 0.912 * 10 + 2.0, 1e-9);
}

TEST(ThermalOf, NoFrameValueMeansNoTransmittance)
{
    const GlassRef glass = glassWithUg("g1", kDoubleGlazing, 1.1);
    for (std::optional<double> uf :
         {std::optional<double>(), std::optional<double>(0.0), std::optional<double>(-1.0)}) {
        // Marks the absent value with -99, since -1 is a case of its own.
        SCOPED_TRACE(uf.value_or(-99));
        const Thermal t =
            thermalOf(build(Design::single(1000, 1200, Opening::fixed)), systemWith(uf), &glass, {}, kPanel);
        EXPECT_FALSE(t.uw.has_value());
        EXPECT_FALSE(t.ug.has_value());
        EXPECT_FALSE(t.up.has_value());
        EXPECT_EQ(t.uf, uf); // reported as given
        EXPECT_NEAR(t.weight, 30.459, 1e-3);
    }
}

TEST(ThermalOf, ALeafWithoutUgMakesUwAbsent)
{
    const GlassRef glass = glassWithUg("g1", kDoubleGlazing, std::nullopt);
    const Thermal t =
        thermalOf(build(Design::single(1000, 1200, Opening::fixed)), systemWith(1.3), &glass, {}, kPanel);
    EXPECT_FALSE(t.uw.has_value());
    EXPECT_FALSE(t.ug.has_value());
    // Without any position glass there is no Ug either.
    const Thermal none =
        thermalOf(build(Design::single(1000, 1200, Opening::fixed)), systemWith(1.3), nullptr, {}, kPanel);
    // With no glass at all the weight still assumes 20 kg/m², the same as the double glazing used
    // above.
    EXPECT_FALSE(none.uw.has_value());
    EXPECT_NEAR(none.weight, 0.888704 * 20 + 4.424 * 1.25 + 3.888 * 0.22 + 4.2 * 1.5, 1e-9);
}

TEST(ThermalOf, UsesTheLeafsOwnGlass)
{
    const auto own = std::make_shared<Leaf>("A1", Opening::fixed, Fill::glass, std::nullopt, "g2");
    const GlassRef glass = glassWithUg("g1", kDoubleGlazing, 1.1);
    // Three panes of 4 mm make 12 mm, so this glass weighs 30 kg/m². Its Ug of 0.6 replaces the
    // position's 1.1 in both ug and Uw.
    const std::map<std::string, GlassRef> byId = {{"g2", glassWithUg("g2", "4 / 12 / 4 / 12 / 4", 0.6)}};
    const Thermal t = thermalOf(build(Design(1000, 1200, own)), systemWith(1.3), &glass, byId, kPanel);
    const double a = 0.872 * 1.072;
    EXPECT_EQ(t.ug, 0.6);
    EXPECT_NEAR(*t.uw, (a * 0.6 + (1.2 - a) * 1.3 + 3.888 * 0.04) / 1.2, 1e-12);
    EXPECT_NEAR(t.weight, 0.888704 * 30 + 4.424 * 1.25 + 3.888 * 0.22 + 4.2 * 1.5, 1e-9);
}

TEST(ThermalOf, AllPanelDoorUsesThePanelValue)
{
    const auto panelLeaf = std::make_shared<Leaf>("A1", Opening::doorInLeft, Fill::panel);
    const Design door(900, 2100, panelLeaf, true);
    const GlassRef glass = glassWithUg("g1", kDoubleGlazing, 1.1);
    const Construction c = build(door);
    const Thermal t = thermalOf(c, systemWith(1.3), &glass, {}, kPanel);
    ASSERT_EQ(c.leaves().size(), 1u);
    const double w = c.leaves()[0].glassBox.w;
    const double h = c.leaves()[0].glassBox.h;
    const double a = w * h / 1e6;
    const double aw = 0.9 * 2.1;
    EXPECT_EQ(t.up, 0.8);
    EXPECT_FALSE(t.ug.has_value());
    ASSERT_TRUE(t.uw.has_value());
    // The panel's own Ug of 0.8 is reported as up and takes the place of the glass value.
    EXPECT_NEAR(*t.uw, (a * 0.8 + (aw - a) * 1.3) / aw, 1e-12); // no glass edge
}

TEST(ThermalOf, ShutterOnlyDesignWeighsNothing)
{
    const GlassRef glass = glassWithUg("g1", kDoubleGlazing, 1.1);
    const Thermal t =
        thermalOf(build(Design::shutterAlone(Shutter(), 1000, 1400)), systemWith(1.3), &glass, {}, kPanel);
    EXPECT_EQ(t.weight, 0.0);
    EXPECT_FALSE(t.uw.has_value());
    // The system's 1.3 is not passed on here: without a window there is no frame for it to
    // describe.
    EXPECT_FALSE(t.uf.has_value());
    EXPECT_FALSE(t.ug.has_value());
    EXPECT_FALSE(t.up.has_value());
}
