// The configurator's state without its widgets: what a new position starts as, the edit history, the
// kind presets, the automatic name, and a price that is computed again only when something it depends
// on changed.

#include "catalog/catalog.h"
#include "engine/design_ops.h"
#include "features/configurator/configurator_state.h"
#include "l10n/strings.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace mirovel;
using catalog::Catalog;
using catalog::CatalogArticle;
using engine::Design;
using engine::DesignOps;
using engine::Opening;
using engine::SplitAxis;
using features::configurator::ConfiguratorInput;
using features::configurator::ConfiguratorState;

// One set of English texts for all tests. The state takes its language as an argument on each
// call, so other languages can be asked for side by side.
const l10n::S en(l10n::Lang::en);

// Builds an article with just the fields these tests use. The name is made from the code, as in
// "Name of ROL-1", so the order of the two assignments matters: the code is moved in first and
// read afterwards.
CatalogArticle article(std::string id, std::string code, std::string kind, std::string unit = "pcs",
                       double sell = 10)
{
    CatalogArticle a;
    a.id = std::move(id);
    a.code = std::move(code);
    a.name = "Name of " + a.code;
    a.kind = std::move(kind);
    a.unit = std::move(unit);
    a.sellPrice = sell;
    return a;
}

// The heat value and price are the same for every glass, so tests can tell glasses apart only by
// id and name, which is what the choice of a default depends on.
engine::GlassRef glass(std::string id, std::string name)
{
    engine::GlassRef g;
    g.id = std::move(id);
    g.name = std::move(name);
    g.ug = 1.1;
    g.priceM2 = 20;
    return g;
}

// Everything but the glass is fixed: two colours, one system, and no articles or norms. A test
// that varies the list therefore sees only the effect of the glass.
std::shared_ptr<const Catalog> catalogWithGlass(std::vector<engine::GlassRef> glassTypes)
{
    catalog::CatalogSystem system;
    system.id = "sys-1";
    system.name = "System one";
    system.material = "pvc";
    return std::make_shared<const Catalog>(
        std::vector<CatalogArticle>{}, Catalog::ColorValues{},
        std::vector<engine::ColorRef>{{"c1", "White", 0}, {"c2", "Oak", 10}}, std::move(glassTypes),
        std::vector<catalog::CatalogNorm>{}, std::vector<catalog::CatalogSystem>{system});
}

// Ids in the order in which the design lists its leaves. Comparing the whole list checks their
// number and order as well as the names.
std::vector<std::string> leafIds(const Design &design)
{
    std::vector<std::string> ids;
    for (const engine::LeafPtr &leaf : design.leaves())
        ids.push_back(leaf->id());
    return ids;
}

std::vector<Opening> openings(const Design &design)
{
    std::vector<Opening> list;
    for (const engine::LeafPtr &leaf : design.leaves())
        list.push_back(leaf->opening());
    return list;
}

class ConfiguratorStateTest : public ::testing::Test
{
protected:
    std::shared_ptr<const Catalog> m_demo = Catalog::demo();
};

TEST_F(ConfiguratorStateTest, ANewPositionIsTwoTiltTurnColumnsWithTheRightOneSelected)
{
    // An empty input stands for a position that was never configured, so every value checked below
    // is a default.
    const ConfiguratorState state(m_demo, {}, en);
    EXPECT_EQ(state.design().width(), 1300);
    EXPECT_EQ(state.design().height(), 1400);
    EXPECT_EQ(openings(state.design()),
              (std::vector<Opening>{Opening::tiltTurnLeft, Opening::tiltTurnRight}));
    EXPECT_EQ(state.selected(), std::optional<std::string>("A2"));
    EXPECT_EQ(state.kind(), QStringLiteral("window"));
    EXPECT_EQ(state.qty(), 1);
    EXPECT_EQ(state.system().id, m_demo->systems().front().id);
    EXPECT_EQ(state.colorIn().id, m_demo->colors().front().id);
    EXPECT_EQ(state.colorOut().id, m_demo->colors().front().id);
    // Setting up the first design is no edit, so there is nothing to go back to.
    EXPECT_FALSE(state.canUndo());
    EXPECT_EQ(state.autoName(en), QStringLiteral("Window · 2 fields"));

    const auto priced = state.priced(en);
    // The name of the system is put in escaped, since it may hold characters with a meaning in a
    // pattern. The figures are only checked for their form, as they depend on the demo catalogue.
    const QRegularExpression subtitle(
        QStringLiteral("^1300 × 1400 mm · %1 · Uw \\d,\\d\\d · ≈ \\d+ kg$")
            .arg(QRegularExpression::escape(QString::fromStdString(state.system().name))));
    EXPECT_TRUE(subtitle.match(priced->figures->subtitle).hasMatch())
        << priced->figures->subtitle.toStdString();
    EXPECT_TRUE(priced->problemLine.isEmpty());
    EXPECT_FALSE(priced->figures->blocked);
}

TEST_F(ConfiguratorStateTest, TheGlassIsTheGivenOneElseTheFirstLowEElseTheFirst)
{
    struct Case
    {
        const char *name;
        std::vector<engine::GlassRef> glass;
        std::optional<std::string> glassId;
        std::string expected;
    };
    // In the first case two glasses match and the earlier one wins, although a plain glass stands
    // before both. The third case shows that a given id beats a low-e glass. In the last, an
    // unknown id leads to the usual search and its result g2, not simply to the first glass.
    const std::vector<Case> cases = {
        {"low-e in any letter case",
         {glass("g1", "4mm Float / 16 / 4mm Float"), glass("g2", "4/16/4 LOW-E"),
          glass("g3", "4/16/4 low-e")},
         std::nullopt,
         "g2"},
        {"no low-e: the first", {glass("g1", "Float"), glass("g2", "Satin")}, std::nullopt, "g1"},
        {"the given id wins", {glass("g1", "Float"), glass("g2", "Low-E")}, "g1", "g1"},
        {"an unknown id falls back", {glass("g1", "Float"), glass("g2", "Low-E")}, "gone", "g2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConfiguratorInput input;
        input.glassId = c.glassId;
        const ConfiguratorState state(catalogWithGlass(c.glass), input, en);
        EXPECT_EQ(state.glass().id, c.expected);
    }
}

TEST_F(ConfiguratorStateTest, ACatalogueWithoutGlassOrColoursStillPrices)
{
    // Nothing at all is in this catalogue, not even a system, so the state has to find stand-by
    // values for each choice instead of reading the front of an empty list.
    const auto empty = std::make_shared<const Catalog>(
        std::vector<CatalogArticle>{}, Catalog::ColorValues{}, std::vector<engine::ColorRef>{},
        std::vector<engine::GlassRef>{}, std::vector<catalog::CatalogNorm>{},
        std::vector<catalog::CatalogSystem>{});
    const ConfiguratorState state(empty, {}, en);
    const auto priced = state.priced(en);
    EXPECT_TRUE(priced->figures->subtitle.startsWith(QStringLiteral("1300 × 1400 mm")));
    // With no colour to look up, the drawing falls back to white.
    EXPECT_EQ(state.colors().inside, QColor(Qt::white));
}

TEST_F(ConfiguratorStateTest, TheUndoListKeepsTheLast100Designs)
{
    ConfiguratorState state(m_demo, {}, en);
    const Design first = state.design();
    // Each edit starts from the current design and makes it 1 mm wider than the last, so every
    // apply is a real change and must return true. The widths run from 1301 to 1401.
    for (int i = 1; i <= 101; ++i)
        ASSERT_TRUE(state.apply(DesignOps::resize(state.design(), 1300 + i, std::nullopt)));
    EXPECT_EQ(state.undoCount(), 100u);
    int steps = 0;
    // undo returns false once its list is empty, which ends the loop and makes the count of steps
    // exact.
    while (state.undo())
        ++steps;
    EXPECT_EQ(steps, 100);
    // 1401 less 100 steps is 1301. The design of 1300 was pushed out when the 101st edit came in.
    EXPECT_EQ(state.design().width(), 1301) << "the first design is out of reach";
    EXPECT_FALSE(state.design() == first);
    EXPECT_EQ(state.redoCount(), 100u);
    // Undoing moves entries from one list to the other, so here the sum is 0 + 100, the whole
    // allowed length.
    EXPECT_EQ(state.undoCount() + state.redoCount(), ConfiguratorState::kHistory);
}

TEST_F(ConfiguratorStateTest, AnEditTheEngineRefusedAddsNoEntryAndKeepsRedo)
{
    ConfiguratorState state(m_demo, {}, en);
    ASSERT_TRUE(state.apply(DesignOps::split(state.design(), "A2", SplitAxis::horizontal, 2)));
    ASSERT_TRUE(state.undo());
    ASSERT_EQ(state.redoCount(), 1u);
    // Prices the current design first. Without this the later call would have to price in any
    // case, and the count could not show that the refused edit changed nothing.
    state.priced(en);
    const int pricings = state.pricings();

    // A part of 150 mm is under the least the engine allows; it gives the design back unchanged.
    const Design refused = DesignOps::setPartSize(state.design(), "S1", 0, 150);
    // apply compares the designs and returns false when they are equal. Treating the refusal as an
    // edit would add an empty undo step and lose the redo entry.
    EXPECT_FALSE(state.apply(refused));
    EXPECT_EQ(state.undoCount(), 0u);
    EXPECT_EQ(state.redoCount(), 1u);
    state.priced(en);
    EXPECT_EQ(state.pricings(), pricings) << "nothing to price again";

    // The redo entry belonged to the design before this edit, so it can no longer be applied on
    // top of it.
    EXPECT_TRUE(state.apply(DesignOps::resize(state.design(), 1500, std::nullopt)));
    EXPECT_EQ(state.redoCount(), 0u) << "a real edit after an undo empties the redo list";
}

TEST_F(ConfiguratorStateTest, UndoSelectsTheFirstLeafWhenTheSelectedOneIsGoneAndRedoKeepsTheId)
{
    ConfiguratorState state(m_demo, {}, en);
    // The split design is numbered anew, so that its leaves are A1 to A3 in order and the id used
    // below is known.
    const Design split =
        DesignOps::renumber(DesignOps::split(state.design(), "A2", SplitAxis::horizontal, 2));
    ASSERT_EQ(leafIds(split), (std::vector<std::string>{"A1", "A2", "A3"}));
    // The second argument is the leaf to select after the edit. A3 exists only in the split
    // design, which is what the undo below needs.
    ASSERT_TRUE(state.apply(split, "A3"));
    EXPECT_EQ(state.selected(), std::optional<std::string>("A3"));

    ASSERT_TRUE(state.undo());
    // The earlier design has A1 and A2 but no A3. The selection goes to the first leaf, not to the
    // nearest one or to the A2 selected at the start.
    EXPECT_EQ(state.selected(), std::optional<std::string>("A1"));

    state.select("A3"); // a stale id, as the page may hold one
    ASSERT_TRUE(state.redo());
    EXPECT_EQ(state.selected(), std::optional<std::string>("A3"));
    ASSERT_TRUE(state.undo());
    // No design here has an A9. Undo replaces such an id, but redo does not check it, so whoever
    // reads the selection after a redo must be ready for an id without a leaf.
    state.select("A9");
    ASSERT_TRUE(state.redo());
    EXPECT_EQ(state.selected(), std::optional<std::string>("A9")) << "redo leaves the selection alone";
}

TEST_F(ConfiguratorStateTest, UndoAndRedoBringTheKindBackWithItsDrawing)
{
    ConfiguratorState state(m_demo, {}, en);
    const std::vector<Opening> window{Opening::tiltTurnLeft, Opening::tiltTurnRight};
    // A preset replaces the drawing and the kind in one step, and the history keeps both together.
    state.preset(QStringLiteral("door"));
    EXPECT_EQ(state.autoName(en), QStringLiteral("Door"));
    EXPECT_EQ(state.selected(), std::optional<std::string>("A1"));
    // A choice outside the history (an add-on) between the switch and the undo changes nothing of it.
    state.setExtra(m_demo->addOns().front()->id, true);
    // The add-on chosen in between is no step of its own, so this undo takes back the door and not
    // the add-on.
    ASSERT_TRUE(state.undo());
    EXPECT_EQ(state.kind(), QStringLiteral("window"));
    EXPECT_EQ(openings(state.design()), window);
    EXPECT_EQ(state.autoName(en), QStringLiteral("Window · 2 fields"));
    EXPECT_EQ(state.item(en).kind, QStringLiteral("window"));
    EXPECT_EQ(state.extraIds().size(), 1u) << "add-ons are not in the history";

    ASSERT_TRUE(state.redo());
    EXPECT_EQ(state.kind(), QStringLiteral("door"));
    EXPECT_EQ(openings(state.design()), (std::vector<Opening>{Opening::doorInRight}));
    EXPECT_EQ(state.item(en).kind, QStringLiteral("door"));

    // A switch back to the kind's own preset drawing is a step of its own, undone as one.
    state.preset(QStringLiteral("window"));
    // The steps are now window, door, window, fixed. The third has the same drawing as the first
    // and still counts, so three undos give window, door and window, and after them the list is
    // empty.
    state.preset(QStringLiteral("fixed"));
    ASSERT_TRUE(state.undo());
    EXPECT_EQ(state.kind(), QStringLiteral("window"));
    EXPECT_EQ(openings(state.design()), window);
    ASSERT_TRUE(state.undo());
    EXPECT_EQ(state.kind(), QStringLiteral("door"));
    ASSERT_TRUE(state.undo());
    EXPECT_EQ(state.kind(), QStringLiteral("window"));
    EXPECT_FALSE(state.canUndo());
}

TEST_F(ConfiguratorStateTest, PresetsOfEveryKind)
{
    struct Case
    {
        const char *kind;
        double width;
        double totalHeight;
        std::vector<Opening> openings;
        bool threshold;
        bool shutterOnly;
        QString subtitle; // its start
    };
    // The last entry is a kind that does not exist and must give the same design as "window". The
    // height is compared as the total height, the figure the subtitle shows.
    const std::vector<Case> cases = {
        {"door", 1000, 2150, {Opening::doorInRight}, true, false, QStringLiteral("1000 × 2150 mm · ")},
        {"balcony_door",
         800,
         2200,
         {Opening::tiltTurnRight},
         true,
         false,
         QStringLiteral("800 × 2200 mm · ")},
        {"sliding",
         2400,
         2200,
         {Opening::fixed, Opening::slideLeft},
         true,
         false,
         QStringLiteral("2400 × 2200 mm · ")},
        {"fixed", 1000, 1200, {Opening::fixed}, false, false, QStringLiteral("1000 × 1200 mm · ")},
        {"shutter", 1200, 1400, {Opening::fixed}, false, true, QStringLiteral("1200 × 1400 mm")},
        {"window",
         1300,
         1400,
         {Opening::tiltTurnLeft, Opening::tiltTurnRight},
         false,
         false,
         QStringLiteral("1300 × 1400 mm · ")},
        {"anything",
         1300,
         1400,
         {Opening::tiltTurnLeft, Opening::tiltTurnRight},
         false,
         false,
         QStringLiteral("1300 × 1400 mm · ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        ConfiguratorState state(m_demo, {}, en);
        // Set before the preset, so that the check below can show that the preset replaces the
        // design and leaves the quantity alone.
        state.setQty(3);
        state.preset(QString::fromLatin1(c.kind));
        const Design &design = state.design();
        EXPECT_EQ(design.width(), c.width);
        EXPECT_EQ(design.totalHeight(), c.totalHeight);
        EXPECT_EQ(openings(design), c.openings);
        EXPECT_EQ(design.threshold(), c.threshold);
        EXPECT_EQ(design.shutterOnly(), c.shutterOnly);
        EXPECT_EQ(state.qty(), 3) << "choices stay";
        const QString subtitle = state.priced(en)->figures->subtitle;
        // For a shutter alone the text is compared whole, because nothing may follow the size. For
        // the others only the start is fixed, as the rest depends on the system and glass of the
        // demo catalogue.
        if (c.shutterOnly)
            EXPECT_EQ(subtitle, c.subtitle) << "no system, Uw or weight for a shutter alone";
        else
            EXPECT_TRUE(subtitle.startsWith(c.subtitle)) << subtitle.toStdString();
    }
}

TEST_F(ConfiguratorStateTest, TheShutterPresetIsMotorisedWithTheFirstShutterArticle)
{
    ConfiguratorState state(m_demo, {}, en);
    state.preset(QStringLiteral("shutter"));
    const std::optional<engine::Shutter> &shutter = state.design().shutter();
    // The checks below read through the optional, so the test has to stop here if the preset gave
    // no shutter.
    ASSERT_TRUE(shutter);
    EXPECT_EQ(shutter->box(), 220);
    EXPECT_EQ(shutter->drive(), engine::ShutterDrive::motor);
    EXPECT_EQ(shutter->mount(), engine::ShutterMount::top);
    EXPECT_EQ(shutter->side(), "right");
    EXPECT_FALSE(shutter->raff());
    // Reading the front of an empty list is undefined, so the demo catalogue must be known to hold
    // a shutter article first.
    ASSERT_FALSE(m_demo->shutters().empty());
    EXPECT_EQ(shutter->articleId(), std::optional<std::string>(m_demo->shutters().front()->id));
    EXPECT_EQ(state.autoName(en), QStringLiteral("Roller shutter"));
}

TEST_F(ConfiguratorStateTest, AStoredNameEqualToTheAutomaticOneFollowsTheDesign)
{
    struct Case
    {
        const char *name;
        QString stored;
        QString afterSplit;
    };
    // A stored name is trimmed and compared with the automatic name in more than the current
    // language: the Serbian and Albanian forms count as automatic too, and come back in English.
    // "Prozor 2 krila" has no such form and stays as it is, although it also names a window with
    // two parts.
    const std::vector<Case> cases = {
        {"automatic", QStringLiteral("Window · 2 fields"), QStringLiteral("Window · 3 fields")},
        {"automatic with blanks", QStringLiteral("  Window · 2 fields "),
         QStringLiteral("Window · 3 fields")},
        {"blank", QStringLiteral("   "), QStringLiteral("Window · 3 fields")},
        {"the user's own", QStringLiteral("Kitchen"), QStringLiteral("Kitchen")},
        {"automatic, made on a Serbian screen", QStringLiteral("Prozor · 2 polja"),
         QStringLiteral("Window · 3 fields")},
        {"automatic, made on an Albanian screen", QStringLiteral("Dritare · 2 fusha"),
         QStringLiteral("Window · 3 fields")},
        {"a measured opening's name is the user's", QStringLiteral("Prozor 2 krila"),
         QStringLiteral("Prozor 2 krila")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConfiguratorInput input;
        input.name = c.stored;
        // The name is judged here, against the starting design with its two fields. The split
        // comes after, so an automatic name must have been dropped by then and not kept as text.
        ConfiguratorState state(m_demo, input, en);
        ASSERT_TRUE(state.apply(DesignOps::split(state.design(), "A2", SplitAxis::vertical, 2)));
        EXPECT_EQ(state.itemName(en), c.afterSplit);
    }
}

TEST_F(ConfiguratorStateTest, RenamingToNothingGoesBackToTheAutomaticName)
{
    ConfiguratorState state(m_demo, {}, en);
    // The blanks around a name are removed before it is stored. A name of blanks only is therefore
    // empty and clears the user's name.
    state.rename(QStringLiteral(" Kitchen "));
    EXPECT_EQ(state.itemName(en), QStringLiteral("Kitchen"));
    state.rename(QStringLiteral("  "));
    EXPECT_FALSE(state.customName());
    EXPECT_EQ(state.itemName(en), QStringLiteral("Window · 2 fields"));
}

TEST_F(ConfiguratorStateTest, AStoredShutterArticleGivesTheDesignItsShutterOutsideTheHistory)
{
    // Two shutters and three drive articles, of which "crank" is the one without a motor. The net
    // has nothing to do with shutters and serves as an ordinary add-on.
    const std::vector<CatalogArticle> articles = {
        article("crank", "ROL-SHK", "accessory"),     article("motor", "ROL-MOT", "accessory"),
        article("remote", "ROL-MOT-RC", "accessory"), article("sh1", "ROL-1", "shutter", "m2", 50),
        article("sh2", "ROL-2", "shutter", "m2", 60), article("net", "NET", "mosquito_net", "m2", 30),
    };
    const auto cat = std::make_shared<const Catalog>(
        articles, Catalog::ColorValues{}, std::vector<engine::ColorRef>{{"c1", "White", 0}},
        std::vector<engine::GlassRef>{glass("g1", "Float")}, std::vector<catalog::CatalogNorm>{},
        std::vector<catalog::CatalogSystem>{});
    ConfiguratorInput input;
    // The order is deliberate: sh2 stands before sh1 here but after it in the catalogue, so the
    // expected sh2 shows that the order of the stored ids decides. "gone" is in no catalogue.
    input.extraIds = {"gone", "motor", "net", "sh2", "remote", "sh1", "crank"};
    const ConfiguratorState state(cat, input, en);
    const std::optional<engine::Shutter> &shutter = state.design().shutter();
    ASSERT_TRUE(shutter);
    EXPECT_EQ(shutter->articleId(), std::optional<std::string>("sh2"));
    EXPECT_EQ(shutter->box(), 220);
    EXPECT_EQ(shutter->drive(), engine::ShutterDrive::motor);
    EXPECT_EQ(shutter->side(), "right");
    // The shutter is added while the state is being set up, so the user cannot undo it.
    EXPECT_FALSE(state.canUndo());
    // Of seven ids two are left. Both shutters go, also sh1, which was not used, and both motors
    // go because the shutter now carries the drive itself.
    EXPECT_EQ(state.extraIds(), (std::set<std::string>{"crank", "net"}))
        << "neither the shutter nor the motors are add-ons; unknown ids are dropped";

    ConfiguratorInput withShutter = input;
    // The same ids again, but with a design that has a shutter of another type, so a replacement
    // by sh2 would be seen.
    withShutter.design =
        Design::columns({Opening::fixed}, 1000, 1000).copyWith({.shutter = engine::Shutter(true, "left")});
    const ConfiguratorState kept(cat, withShutter, en);
    EXPECT_TRUE(kept.design().shutter()->raff()) << "a design's own shutter stays";
}

TEST_F(ConfiguratorStateTest, ThePriceIsComputedOnlyWhenTheDesignOrAChoiceChanged)
{
    ConfiguratorState state(m_demo, {}, en);
    // The first call always has to price. From here on the count rises only when something the
    // price depends on has changed.
    const auto first = state.priced(en);
    EXPECT_EQ(state.pricings(), 1);

    struct Step
    {
        const char *name;
        std::function<void()> change;
        bool prices;
    };
    // The last entries are taken as the other choices, which works only if they differ from the
    // current glass and colour: setting the same value again would price nothing.
    const std::string otherGlass = m_demo->glass().back().id;
    const std::string otherColor = m_demo->colors().back().id;
    // The steps run in this order on one state and lean on each other. The same quantity is the
    // starting 1, undo and redo need the edit before them, and the last step repeats the add-on
    // just set. A manual price needs no new pricing, as it is kept beside the calculated one.
    const std::vector<Step> steps = {
        {"a repaint", [] {}, false},
        {"a selection", [&] { state.select("A1"); }, false},
        {"a manual price", [&] { state.setManualPrice(120.0); }, false},
        {"the breakdown", [&] { state.setBreakdownOpen(true), state.setBreakdownTab(2); }, false},
        {"a rename", [&] { state.rename(QStringLiteral("Kitchen")); }, false},
        {"the same quantity", [&] { state.setQty(1); }, false},
        {"an unknown glass", [&] { state.setGlass("no such glass"); }, false},
        {"another quantity", [&] { state.setQty(2); }, true},
        {"an edit", [&] { state.apply(DesignOps::resize(state.design(), 1400, std::nullopt)); }, true},
        {"undo", [&] { state.undo(); }, true},
        {"redo", [&] { state.redo(); }, true},
        {"glass", [&] { state.setGlass(otherGlass); }, true},
        {"inside colour", [&] { state.setColorIn(otherColor); }, true},
        {"an add-on", [&] { state.setExtra(m_demo->addOns().front()->id, true); }, true},
        {"the same add-on again", [&] { state.setExtra(m_demo->addOns().front()->id, true); }, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const int before = state.pricings();
        step.change();
        // Asked twice on purpose: the first call may price, the second must be answered from what
        // was kept, so a change costs one pricing and not two.
        state.priced(en);
        state.priced(en);
        EXPECT_EQ(state.pricings(), before + (step.prices ? 1 : 0));
    }
}

TEST_F(ConfiguratorStateTest, ALanguageSwitchWritesTheWordsAgainWithoutPricing)
{
    ConfiguratorInput input;
    // The shutter and the 30 mm extension below each add lines to the extras, so there are words
    // to translate both in the middle and at the end of the list.
    input.design = Design::columns({Opening::fixed}, 1200, 1400)
                       .copyWith({.shutter = engine::Shutter(false, "left"), .extBottom = 30});
    const ConfiguratorState state(m_demo, input, en);
    const auto english = state.priced(en);
    const int pricings = state.pricings();
    // The English result is still held and is compared further down, so asking for another
    // language must not alter what was handed out before.
    const auto albanian = state.priced(l10n::S(l10n::Lang::sq));
    EXPECT_EQ(state.pricings(), pricings) << "the price needs no language";
    EXPECT_EQ(albanian->figures, english->figures) << "the very same figures, only new words";
    EXPECT_EQ(albanian, state.priced(l10n::S(l10n::Lang::sq))) << "the words are kept while nothing changes";

    // The loop below uses one index for both languages, so the test stops here if the lists differ
    // in length.
    ASSERT_EQ(albanian->extras.size(), english->extras.size());
    ASSERT_EQ(albanian->quote.lines.size(), english->quote.lines.size());
    EXPECT_EQ(albanian->quote.total, english->quote.total);
    EXPECT_EQ(albanian->quote.cost, english->quote.cost);
    const std::size_t firstExtra = english->quote.lines.size() - english->extras.size();
    for (std::size_t i = 0; i < english->extras.size(); ++i) {
        SCOPED_TRACE(english->extras[i].name.toStdString());
        EXPECT_EQ(albanian->extras[i].price, english->extras[i].price);
        EXPECT_EQ(english->quote.lines[firstExtra + i].name, english->extras[i].name.toStdString());
        EXPECT_EQ(albanian->quote.lines[firstExtra + i].name, albanian->extras[i].name.toStdString());
    }
    // The drive line is in the words of the language; the extension line keeps the catalogue article's
    // own name and only its side word changes.
    EXPECT_NE(albanian->extras[1].name, english->extras[1].name);
    EXPECT_EQ(english->extras.back().name, QStringLiteral("Profil shtesë 30 mm · below"));
    EXPECT_EQ(albanian->extras.back().name, QStringLiteral("Profil shtesë 30 mm · poshtë"));
}

TEST_F(ConfiguratorStateTest, EqualMessagesShowOnceAndOnlyDesignProblemsBlock)
{
    ConfiguratorInput input;
    // Each of the three columns is 200 mm wide, under the least 250, so the same problem comes up
    // three times and must be written once.
    input.design = Design::columns({Opening::fixed, Opening::fixed, Opening::fixed}, 600, 1000);
    const ConfiguratorState state(m_demo, input, en);
    const auto priced = state.priced(en);
    EXPECT_EQ(priced->problemLine, QStringLiteral("A field is narrower than 250 mm."));
    EXPECT_TRUE(priced->figures->blocked);

    struct Case
    {
        std::vector<std::string> warnings;
        bool blocks;
    };
    // Warnings about a norm alone never block here, however many there are. One about the design
    // is enough to block, also when it stands behind a norm's.
    const std::vector<Case> cases = {
        {{}, false},
        {{"norm:N1:bad formula", "norm:N2:bad"}, false},
        {{"norm:N1:bad formula", "too_large"}, true},
        {{"field_too_small:S1"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.warnings.size());
        EXPECT_EQ(features::configurator::blocksAdding(c.warnings), c.blocks);
    }
}

TEST_F(ConfiguratorStateTest, TheFinishedItemCarriesWhatThePageShows)
{
    ConfiguratorInput input;
    // Given with the input and not set later, so the preset below also has to leave the quantity
    // and the manual price alone.
    input.qty = 3;
    input.manualPrice = 250.0;
    ConfiguratorState state(m_demo, input, en);
    state.preset(QStringLiteral("door"));
    // Comes after the preset, and the name must win over the automatic "Door" in the finished
    // item.
    state.rename(QStringLiteral("Front door"));
    const catalog::ConfiguredItem item = state.item(en);
    EXPECT_EQ(item.kind, QStringLiteral("door"));
    EXPECT_EQ(item.name, QStringLiteral("Front door"));
    EXPECT_EQ(item.qty, 3);
    EXPECT_EQ(item.manualPrice, std::optional<double>(250.0));
    EXPECT_TRUE(item.design == state.design());
    EXPECT_EQ(item.systemId, state.system().id);
    EXPECT_EQ(item.glassId, state.glass().id);
    EXPECT_EQ(item.colorInId, state.colorIn().id);
    EXPECT_EQ(item.colorOutId, state.colorOut().id);
    // The item carries the calculated quote next to the manual price of 250, which has a field of
    // its own.
    EXPECT_EQ(item.quote.total, state.priced(en)->quote.total);
    EXPECT_GT(item.quote.total, 0);
}

TEST_F(ConfiguratorStateTest, TheShutterTakesItsOwnColourElseTheOutsideOne)
{
    ConfiguratorInput input;
    // The last colour is chosen for the outside so that it can be told apart from the first one,
    // which is the default on both sides.
    input.colorOutId = m_demo->colors().back().id;
    ConfiguratorState state(m_demo, input, en);
    // Without a shutter there is no shutter colour at all, not even the outside one.
    EXPECT_FALSE(state.colors().shutter);
    const QColor outside = QColor::fromRgba(m_demo->colorValues().at(m_demo->colors().back().id));
    EXPECT_EQ(state.colors().outside, outside);
    // A shutter that names no colour takes the outside one.
    state.apply(state.design().copyWith({.shutter = engine::Shutter()}));
    EXPECT_EQ(state.colors().shutter, std::optional<QColor>(outside));
    const std::string first = m_demo->colors().front().id;
    state.apply(state.design().copyWith({.shutter = engine::Shutter().copyWith({.colorId = first})}));
    EXPECT_EQ(state.colors().shutter,
              std::optional<QColor>(QColor::fromRgba(m_demo->colorValues().at(first))));
    // An id the catalogue does not know counts as a choice of its own: the result is white and not
    // the outside colour.
    state.apply(state.design().copyWith({.shutter = engine::Shutter().copyWith({.colorId = "unknown"})}));
    EXPECT_EQ(state.colors().shutter, std::optional<QColor>(QColor(Qt::white)));
}

} // namespace
