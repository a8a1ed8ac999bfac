/*
 * Checks how the look of a pane is derived from the name of its glass. The first test feeds names
 * to glassLook, which gives a colour value or nothing. The second builds a design of three panes
 * and asks paneLooks, which finds their glass in the catalogue and returns a map from pane id to
 * look. Panes without a look are left out of that map.
 */
#include "catalog/glass_look.h"
#include "catalog_builders.h"
#include "engine/construction.h"

#include <gtest/gtest.h>

namespace mirovel::catalog::test {
namespace {

constexpr std::uint32_t frosted = 0xFFF6F7F5;
constexpr std::uint32_t grey = 0xFFAEB3B8;
constexpr std::uint32_t bronze = 0xFFCDB091;
constexpr std::uint32_t green = 0xFFC3DDBE;

TEST(GlassLookTest, ReadFromWordsInTheName)
{
    struct Case
    {
        std::optional<std::string> name;
        std::optional<std::uint32_t> look;
    };
    const std::vector<Case> cases{
        {"4mm Solar / 16 / 4mm MATT (Qumeshte)", frosted},
        {"4mm Parsoll GREY / 16 / 4mm Float / 16 / 4mm Low-E", grey}, // "parsol" inside "Parsoll"
        {"4mm Stopsoll (Kaft, Kalter, Gjelbert) / 16 / 4mm Low-E", green},
        {"4mm Float / 16 / 4mm Low-E (CG Premium)", std::nullopt},
        {"Xham QUMËSHT", frosted}, // lower-cased beyond ASCII
        {"Ornamentglas", frosted},
        {"SATINATO", frosted},
        {"4mm matt / grey", frosted}, // frosted is tested first
        {"Bronz 6mm", bronze},
        {"Gray tint", grey},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.value_or("(none)"));
        EXPECT_EQ(glassLook(c.name), c.look);
    }
}

TEST(GlassLookTest, PaneLooksByTheLeafsOwnGlassElseTheDefault)
{
    std::vector<engine::GlassRef> glass(3);
    glass[0].id = "clear";
    glass[0].name = "4mm Float / 16 / 4mm Float";
    glass[1].id = "frosted";
    glass[1].name = "4mm MATT (Qumeshte) / 16 / 4mm Float";
    glass[2].id = "grey";
    glass[2].name = "4mm GRIZ (Qorr) / 16 / 4mm Float";
    const auto catalog = catalogOf({}, {}, {}, {}, glass);

    // Three columns: A1 with its own grey glass, A2 with an unknown own glass, A3 without one.
    engine::Design design = engine::Design::columns(
        {engine::Opening::fixed, engine::Opening::fixed, engine::Opening::fixed}, 1800, 1200);
    // The cast is unchecked and relies on columns making a division at the root. parts is read
    // only before design is replaced below, since it may refer into the old tree.
    const auto &parts = std::static_pointer_cast<const engine::Division>(design.root())->parts();
    std::vector<engine::Part> withGlass;
    const char *own[] = {"grey", "unknown", nullptr};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto leaf = std::static_pointer_cast<const engine::Leaf>(parts[i].field());
        // The leaf is built anew with its id kept, because the expected maps name panes by id. A
        // null entry of own becomes nullopt, as a std::string must not be made from a null
        // pointer.
        withGlass.emplace_back(
            parts[i].size(),
            std::make_shared<engine::Leaf>(leaf->id(), leaf->opening(), leaf->fill(), std::nullopt,
                                           own[i] ? std::optional<std::string>(own[i]) : std::nullopt));
    }
    design = design.copyWith(
        {.root = std::make_shared<engine::Division>("S1", engine::SplitAxis::vertical, withGlass)});
    const engine::Construction construction = engine::Construction::of(design, engine::SystemGeometry{});

    using Looks = std::map<std::string, std::uint32_t>;
    // A2 is missing although a default is given: an own glass that the catalogue does not hold is
    // not replaced by the default.
    EXPECT_EQ(paneLooks(construction, *catalog, std::string("frosted")),
              (Looks{{"A1", grey}, {"A3", frosted}}));
    EXPECT_EQ(paneLooks(construction, *catalog, std::nullopt), (Looks{{"A1", grey}}));
    // A3 takes the clear glass, whose name gives no look, so it has no entry either.
    EXPECT_EQ(paneLooks(construction, *catalog, std::string("clear")), (Looks{{"A1", grey}}));
}

} // namespace
} // namespace mirovel::catalog::test
