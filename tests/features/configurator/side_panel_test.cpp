// The configurator's side panel in its stand-in host, as the salesperson meets it: which rows a kind
// shows, what the shutter, extension, structure and field controls do to the design, and edits the
// engine refuses.

#include "engine/design_ops.h"
#include "features/configurator/field_block.h"
#include "features/configurator/panel_model_picker.h"
#include "features/configurator/panel_texts.h"
#include "features/configurator/top_bar.h"
#include "l10n/strings_scope.h"
#include "panel_test_support.h"
#include "shared/dialog_seam.h"
#include "shared/form.h"
#include "shared/formats.h"
#include "shared/m_label.h"
#include "shared/m_segmented.h"
#include "shared/overline.h"

namespace mirovel::features::configurator::test {
namespace {

using engine::Design;
using engine::DesignOps;
using engine::Opening;

// Fixture for tests that drive the panel through its widgets and then read the result back from
// the host's design. The strings scope and the dialog seam are process-wide, so a setting or a
// queued answer would outlive the test that made it unless both hooks put them back.
class SidePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Widget texts are compared literally, so the language has to be fixed before a panel is
        // built.
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
        shared::DialogSeam::reset();
    }
    void TearDown() override
    {
        // Runs even after a failed ASSERT has left a test early, so a dialog answer that was
        // queued but not consumed cannot reach the next test.
        shared::DialogSeam::reset();
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
    }

    // Builds the panel on the demo catalogue and hands ownership to the test. Tests that need
    // another catalogue construct HostWindow themselves.
    std::unique_ptr<HostWindow> open(Design design, const QString &kind = QStringLiteral("window"),
                                     std::optional<std::string> select = std::nullopt)
    {
        auto window = std::make_unique<HostWindow>(catalog::Catalog::demo(), std::move(design), kind);
        // Selection is opt-in because several tests check the state in which no field is selected,
        // such as the hint in the field block and the inactive split tools.
        if (select)
            window->host().select(*select);
        return window;
    }

    // The default width splits evenly, so each sash is 650 mm wide; the part size tests count on
    // that figure.
    static Design twoSashes(double width = 1300, double height = 1400)
    {
        return Design::columns({Opening::tiltTurnLeft, Opening::tiltTurnRight}, width, height);
    }
};

TEST_F(SidePanelTest, EachKindShowsItsRows)
{
    // Both lists are needed: the first catches a row that went missing, the second a row that
    // leaked in from another kind. Widgets named in neither list are not checked for that kind.
    struct Case
    {
        const char *kind;
        std::vector<const char *> shown;
        std::vector<const char *> hidden;
    };
    const std::vector<Case> cases{
        {"shutter",
         {"kindPicker", "outerWidth", "outerHeight", "shutterHeading", "shutterBlock"},
         {"systemSelect", "colorInSelect", "colorOutSelect", "glassSelect", "extrasHeading", "shutterToggle",
          "extensionBlock", "thresholdToggle", "structureHeading", "tool_top", "fieldHeading", "demoNote"}},
        {"door",
         {"kindPicker", "systemSelect", "glassSelect", "extrasHeading", "extensionBlock", "thresholdToggle",
          "structureHeading", "fieldHeading", "demoNote"},
         {"shutterHeading", "shutterToggle", "shutterBlock"}},
        {"window",
         {"systemSelect", "shutterHeading", "shutterToggle", "extensionBlock", "structureHeading",
          "fieldHeading"},
         {"shutterBlock", "thresholdToggle"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        auto window = open(twoSashes());
        // The panel is built as a window first and switched afterwards, so the case covers rows
        // appearing and disappearing in a live panel, not just the first layout.
        window->host().preset(QString::fromLatin1(c.kind));
        // Lets queued work from the switch run before visibility is read.
        QApplication::processEvents();
        for (const char *name : c.shown)
            EXPECT_TRUE(window->shows(name)) << name;
        for (const char *name : c.hidden)
            EXPECT_FALSE(window->shows(name)) << name;
    }
}

// For a window the toggle depends on height or on the threshold already being set: 1899 mm hides
// it, 1900 mm shows it, and 1200 mm shows it when the threshold is on, so it can still be switched
// off there. The fixed light hides it even at 2400 mm, while the sliding element and the balcony
// door show it at 1200 mm.
TEST_F(SidePanelTest, ThresholdToggleOfAWindowFromNineteenHundredMillimetresOrWhileOn)
{
    struct Case
    {
        const char *name;
        Design design;
        const char *kind;
        bool shown;
        // Compared only when the toggle is expected to show; in the hidden cases it merely fills
        // the field.
        QString label;
    };
    const QString window = QStringLiteral("Aluminium threshold (balcony door)");
    const QString door = QStringLiteral("Low threshold (door)");
    const std::vector<Case> cases{
        {"1899 mm, no threshold", Design::single(1000, 1899), "window", false, window},
        {"1900 mm", Design::single(1000, 1900), "window", true, window},
        {"low but with a threshold", Design::single(1000, 1200).copyWith({.threshold = true}), "window", true,
         window},
        {"a fixed light never", Design::single(1000, 2400, Opening::fixed), "fixed", false, window},
        {"a sliding element always", Design::single(1000, 1200), "sliding", true, door},
        {"a balcony door always", Design::single(800, 1200), "balcony_door", true, door},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto host = open(c.design, QString::fromLatin1(c.kind));
        EXPECT_EQ(host->shows("thresholdToggle"), c.shown);
        if (c.shown)
            EXPECT_EQ(host->find<Toggle>("thresholdToggle")->label(), c.label);
    }

    auto host = open(Design::single(1000, 2000));
    host->flip("thresholdToggle");
    // Checks the design and the widget separately, because a toggle could change its own look
    // without the edit reaching the design, or the other way round.
    EXPECT_TRUE(host->host().design().threshold());
    EXPECT_TRUE(host->find<Toggle>("thresholdToggle")->value());
}

TEST_F(SidePanelTest, ShutterToggleTakesTheBoxFromTheWindowWhileItKeepsThreeHundredMillimetres)
{
    {
        // The smallest height that can give up the box: 520 - 220 leaves exactly 300 mm for the
        // window, so the limit itself is still allowed.
        auto host = open(Design::single(1000, 520));
        host->flip("shutterToggle");
        const Design &design = host->host().design();
        // Fatal on failure, because the lines below dereference the optional shutter.
        ASSERT_TRUE(design.shutter());
        EXPECT_EQ(design.height(), 300);
        EXPECT_EQ(design.shutter()->box(), 220);
        EXPECT_EQ(design.shutter()->drive(), engine::ShutterDrive::motor);
        EXPECT_EQ(design.shutter()->mount(), engine::ShutterMount::top);
        EXPECT_EQ(design.shutter()->side(), "right");
        // A new shutter takes the first shutter article of the catalogue, so reordering the demo
        // articles changes the expected id along with it.
        EXPECT_EQ(design.shutter()->articleId(), catalog::Catalog::demo()->shutters().front()->id);
        EXPECT_TRUE(host->shows("shutterBlock"));
        EXPECT_EQ(host->find<shared::MLabel>("shutterNote")->text(),
                  QStringLiteral("Box 220 mm + window 300 mm = 520 mm"));
        EXPECT_EQ(host->find<shared::MmField>("outerHeight")->value(), 520) << "the outer height stays";
    }
    // One millimetre less and 519 - 220 would leave 299 mm, below the limit. The window therefore
    // keeps its 519 mm and the box is added on top, giving 519 + 220 = 739 mm.
    auto host = open(Design::single(1000, 519));
    host->flip("shutterToggle");
    EXPECT_EQ(host->host().design().height(), 519);
    EXPECT_EQ(host->find<shared::MmField>("outerHeight")->value(), 739) << "the unit grows by the box";
    host->flip("shutterToggle");
    EXPECT_FALSE(host->host().design().shutter());
    // Switching off keeps the outer height, not the earlier window height. On and off again is
    // therefore no round trip here: the window started at 519 mm and ends at 739 mm.
    EXPECT_EQ(host->host().design().height(), 739) << "the box goes back to the window";
    EXPECT_FALSE(host->shows("shutterBlock"));
}

TEST_F(SidePanelTest, ShutterAloneNoteAndTextsFollowTheLanguage)
{
    auto host = open(twoSashes());
    host->host().preset(QStringLiteral("shutter"));
    // The pointer is kept across the language change on purpose: the same label must receive the
    // new text, so a panel that rebuilt its widgets on a language switch would break this test.
    auto *note = host->find<shared::MLabel>("shutterNote");
    // With the shutter alone there is no window under the box. The 1400 mm are the whole unit, and
    // the curtain is what the box leaves: 1400 - 220 = 1180 mm.
    EXPECT_EQ(note->text(),
              QStringLiteral("Box 220 mm + curtain 1180 mm = 1400 mm. The price covers the whole area."));
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sr));
    EXPECT_EQ(note->text(),
              QStringLiteral("Kutija 220 mm + zastor 1180 mm = 1400 mm. Cena se računa za celu površinu."));
    EXPECT_EQ(host->find<QAbstractButton>("kind_shutter")->text(), QStringLiteral("Roletna"));
    EXPECT_EQ(host->find<shared::MmField>("outerWidth")->label(), QStringLiteral("Širina"));
    // The items of a select must be retranslated too, not just labels and captions, and they keep
    // their order.
    EXPECT_EQ(host->find<SelectBox>("shutterKind")->entries(),
              QStringList({QStringLiteral("Obična roletna"), QStringLiteral("Raff store")}));
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
    EXPECT_EQ(host->find<shared::Overline>("shutterHeading")->text(), QStringLiteral("Roleta"));
    EXPECT_EQ(host->find<SelectBox>("shutterSide")->entries(),
              QStringList({QStringLiteral("Majtas"), QStringLiteral("Djathtas")}));
}

// Typing a box height moves the line between box and window inside a fixed outer height of 350 +
// 220 = 570 mm. Typing 400 is cut to 270 because the window must keep 300; 250 fits and leaves
// 320; 50 is raised to the smallest box of 120 and leaves 450.
TEST_F(SidePanelTest, BoxFieldKeepsWindowAndBoxTogetherAndTheWindowAtThreeHundred)
{
    const engine::Shutter shutter(false, "right", engine::ShutterMount::top, 220,
                                  engine::ShutterDrive::motor);
    struct Case
    {
        const char *typed;
        double box;
        double window;
    };
    const std::vector<Case> cases{{"400", 270, 300}, {"250", 250, 320}, {"50", 120, 450}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh host for each case, since the box and window left by one entry would be the
        // starting point of the next.
        auto host = open(Design::single(1000, 350).copyWith({.shutter = shutter}));
        host->type("shutterBox", QString::fromLatin1(c.typed));
        EXPECT_EQ(host->host().design().shutter()->box(), c.box);
        EXPECT_EQ(host->host().design().height(), c.window);
    }
}

TEST_F(SidePanelTest, ShutterChoicesEditTheShutter)
{
    const auto demo = catalog::Catalog::demo();
    auto host = open(Design::single(1200, 1400));
    host->flip("shutterToggle");
    host->choose("shutterKind", QStringLiteral("Raff store"));
    EXPECT_TRUE(host->host().design().shutter()->raff());
    host->choose("shutterSide", QStringLiteral("Left"));
    EXPECT_EQ(host->host().design().shutter()->side(), "left");
    // Mount and drive are chosen by position, so this test also pins the item order: wall is the
    // third mount and strap the first drive.
    host->chooseIndex("shutterMount", 2);
    EXPECT_EQ(host->host().design().shutter()->mount(), engine::ShutterMount::wall);
    host->chooseIndex("shutterDrive", 0);
    EXPECT_EQ(host->host().design().shutter()->drive(), engine::ShutterDrive::strap);
    const auto &colors = demo->colors();
    // Guards the index below; the second colour is used so that the pick differs from the first
    // entry of the list.
    ASSERT_GE(colors.size(), 2u);
    host->choose("shutterColor", QString::fromStdString(colors[1].name));
    EXPECT_EQ(host->host().design().shutter()->colorId(), colors[1].id);
    EXPECT_EQ(host->find<SelectBox>("shutterColor")->currentText(), QString::fromStdString(colors[1].name));

    // The drive items carry the drive article's price; the strap has none.
    const QStringList drives = host->find<SelectBox>("shutterDrive")->entries();
    // Fatal on failure, because the items are indexed below.
    ASSERT_EQ(drives.size(), 4);
    EXPECT_FALSE(drives[0].contains(QStringLiteral("+")));
    const catalog::CatalogArticle *motor = demo->shutterDrive(engine::ShutterDrive::motor);
    ASSERT_NE(motor, nullptr);
    // The motor is the third drive item. Its expected price text is built from the catalogue
    // article with the shared euro format, so a new demo price does not break the test.
    EXPECT_TRUE(drives[2].endsWith(QStringLiteral(" · +") + shared::euro(motor->sellPrice)))
        << drives[2].toStdString();
    EXPECT_EQ(host->find<SelectBox>("shutterKind")->label(), QStringLiteral("Shutter type"));
    EXPECT_EQ(host->find<SelectBox>("shutterArticle")->label(), QStringLiteral("Shutter type"));
    // The demo catalogue has shutter articles, so the hint that replaces the article select must
    // stay away.
    EXPECT_FALSE(host->shows("shutterArticleHint"));
}

TEST_F(SidePanelTest, ShutterArticleSetsTheBoxOnlyWhenItHasAWidth)
{
    // Makes shutter articles that differ in id and width alone, so a change of the box can come
    // from nothing but the width.
    auto article = [](const char *id, std::optional<double> width) {
        catalog::CatalogArticle a;
        a.id = id;
        a.code = std::string("ROL-") + id;
        a.name = std::string("Shutter ") + id;
        a.kind = "shutter";
        a.unit = "m2";
        a.sellPrice = 40;
        a.widthMm = width;
        return a;
    };
    // The three articles cover the cases of the width: absent, zero and a real 180 mm. The order
    // matters, because the test picks them by index.
    const auto shop = std::make_shared<const catalog::Catalog>(
        std::vector<catalog::CatalogArticle>{article("a", std::nullopt), article("b", 0.0),
                                             article("c", 180.0)},
        catalog::Catalog::ColorValues{}, std::vector<engine::ColorRef>{{"w", "White", 0}},
        std::vector<engine::GlassRef>{}, std::vector<catalog::CatalogNorm>{},
        std::vector<catalog::CatalogSystem>{});
    HostWindow host(shop, Design::single(1000, 1400), QStringLiteral("window"));
    host.flip("shutterToggle");
    // Each item joins the article's name with its price and unit, with a decimal comma and the
    // unit m2 written as m².
    EXPECT_EQ(host.find<SelectBox>("shutterArticle")->entries(),
              QStringList({QStringLiteral("Shutter a · 40,00 €/m²"), QStringLiteral("Shutter b · 40,00 €/m²"),
                           QStringLiteral("Shutter c · 40,00 €/m²")}));
    host.chooseIndex("shutterArticle", 1);
    EXPECT_EQ(host.host().design().shutter()->articleId(), "b");
    EXPECT_EQ(host.host().design().shutter()->box(), 220) << "a width of 0 keeps the box";
    host.chooseIndex("shutterArticle", 2);
    // Unlike typing a box height, picking an article keeps the window. Switching on left 1400 -
    // 220 = 1180 mm for it, so with the 180 mm box the outer height drops from 1400 to 1360 mm.
    EXPECT_EQ(host.host().design().shutter()->box(), 180);
    EXPECT_EQ(host.host().design().height(), 1180) << "the window keeps its height; the outer height follows";
    // Going back to the article without a width comes after the 180 mm one, which shows that the
    // box keeps its last value and does not return to the 220 mm it started with.
    host.chooseIndex("shutterArticle", 0);
    EXPECT_EQ(host.host().design().shutter()->articleId(), "a");
    EXPECT_EQ(host.host().design().shutter()->box(), 180) << "an article without a width keeps the box";
}

TEST_F(SidePanelTest, WithoutShutterArticlesTheHintStandsInTheArticlesPlace)
{
    // A catalogue with nothing in it: a shutter must still be possible, just without an article
    // and so without a price.
    const auto bare = std::make_shared<const catalog::Catalog>(
        std::vector<catalog::CatalogArticle>{}, catalog::Catalog::ColorValues{},
        std::vector<engine::ColorRef>{}, std::vector<engine::GlassRef>{}, std::vector<catalog::CatalogNorm>{},
        std::vector<catalog::CatalogSystem>{});
    HostWindow host(bare, Design::single(1000, 1400), QStringLiteral("window"));
    host.flip("shutterToggle");
    ASSERT_TRUE(host.host().design().shutter());
    // The id stays unset when there is no article to take as the default, where the demo catalogue
    // would supply its first one.
    EXPECT_FALSE(host.host().design().shutter()->articleId());
    EXPECT_FALSE(host.shows("shutterArticle"));
    EXPECT_TRUE(host.shows("shutterArticleHint"));
    EXPECT_EQ(host.find<shared::MLabel>("shutterArticleHint")->text(),
              QStringLiteral(
                  "Add an article of kind \"Shutter\" in Catalogue → Articles so the shutter has a price."));
    host.choose("shutterKind", QStringLiteral("Raff store"));
    EXPECT_TRUE(host.host().design().shutter()->raff()) << "the rest of the block still works";

    // Nothing to choose: the selects of colours, glass and system cannot open onto an empty list.
    for (const char *name :
         {"systemSelect", "colorInSelect", "colorOutSelect", "glassSelect", "shutterColor"}) {
        SCOPED_TRACE(name);
        auto *select = host.find<SelectBox>(name);
        EXPECT_EQ(select->count(), 0);
        EXPECT_FALSE(select->isEnabled());
    }
    EXPECT_TRUE(host.shows("addOnHint"));
    EXPECT_EQ(host.find<shared::MLabel>("addOnHint")->text(),
              QStringLiteral("Add nets or sills in Catalogue → Articles."));
}

TEST_F(SidePanelTest, ExtensionThatWouldLeaveLessThanThreeHundredIsDropped)
{
    auto host = open(Design::single(400, 1400));
    // 400 - 150 would leave 250 mm, below the 300 mm the window must keep, so the whole choice is
    // dropped and not cut down to the largest size that fits.
    host->chooseIndex("ext_left", 5); // 150 mm
    EXPECT_EQ(host->host().design().extLeft(), 0);
    EXPECT_EQ(host->host().design().width(), 400);
    EXPECT_EQ(host->host().undoCount(), 0u) << "nothing happened";
    EXPECT_FALSE(host->shows("extensionNote"));

    // 400 - 100 leaves exactly 300 mm, which is allowed. The extension is taken out of the window,
    // so the opening in the wall keeps its 400 mm.
    host->chooseIndex("ext_left", 4); // 100 mm
    EXPECT_EQ(host->host().design().extLeft(), 100);
    EXPECT_EQ(host->host().design().width(), 300);
    EXPECT_EQ(host->find<shared::MmField>("outerWidth")->value(), 400) << "the opening stays";
    EXPECT_TRUE(host->shows("extensionNote"));
    EXPECT_EQ(host->find<shared::MLabel>("extensionNote")->text(),
              QStringLiteral("The window itself: 300 × 1400 mm. The opening stays 400 × 1400 mm."));

    // The vertical direction follows the same rule: 1400 - 50 = 1350 mm for the window while the
    // outer height stays.
    host->chooseIndex("ext_bottom", 3); // 50 mm below
    EXPECT_EQ(host->host().design().height(), 1350);
    EXPECT_EQ(host->find<shared::MmField>("outerHeight")->value(), 1400);
}

TEST_F(SidePanelTest, OtherSizeIsRoundedAndRefusedBeyondAThousand)
{
    struct Case
    {
        const char *name;
        std::optional<double> typed; // none: the form is cancelled
        double expected;
    };
    // Rounding comes before the limit: 1000.4 becomes 1000 and passes, 1000.6 becomes 1001 and is
    // refused. A refused or cancelled entry leaves the extension at 0 and is not clamped to 1000.
    const std::vector<Case> cases{{"230", 230.0, 230},
                                  {"1000.4 is taken as 1000", 1000.4, 1000},
                                  {"1000.6 is refused", 1000.6, 0},
                                  {"a negative size is refused", -5.0, 0},
                                  {"cancelled", std::nullopt, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Tall enough that even the 1000 mm extension leaves the window 1500 mm, so the 300 mm
        // limit cannot be what refuses a case.
        auto host = open(Design::single(1000, 2500));
        if (c.typed) {
            shared::FormValues values;
            // The key has to match the name under which the form hands over its number.
            values.insert(QStringLiteral("mm"), *c.typed);
            // The answer is queued before the click, so it is already there when the dialog asks
            // for it.
            shared::DialogSeam::answerNext(values);
        } else {
            shared::DialogSeam::dismissNext();
        }
        host->find<IconBtn>("extOther_bottom")->click();
        // The answer is taken asynchronously. An empty queue only says that the dialog was
        // answered; the processEvents below lets the edit that follows reach the design.
        EXPECT_TRUE(QTest::qWaitFor([] { return !shared::DialogSeam::hasAnswers(); }));
        QApplication::processEvents();
        EXPECT_EQ(host->host().design().extBottom(), c.expected);
        EXPECT_EQ(shared::DialogSeam::asked(), QStringList{QStringLiteral("Extension below")});
        // The check above expects exactly one title, so the record of asked dialogs has to be
        // emptied between cases.
        shared::DialogSeam::reset();
    }
}

TEST_F(SidePanelTest, OuterSizeFieldsMoveTheWindowAndKeepExtensionsAndBox)
{
    const engine::Shutter shutter(false, "right", engine::ShutterMount::top, 200,
                                  engine::ShutterDrive::strap);
    // The four extensions and the box all differ, so a sum that mixes up sides or leaves one out
    // gives a wrong figure. The designators must keep the order in which the struct declares its
    // members, as C++20 demands.
    const Design design =
        Design::single(1000, 1200)
            .copyWith({.shutter = shutter, .extBottom = 30, .extTop = 20, .extLeft = 10, .extRight = 40});
    auto host = open(design);
    // Outer sizes add everything around the window: 1000 + 10 + 40 = 1050 wide and 1200 + 30 + 20
    // + 200 = 1450 high.
    EXPECT_EQ(host->find<shared::MmField>("outerWidth")->value(), 1050);
    EXPECT_EQ(host->find<shared::MmField>("outerHeight")->value(), 1450);
    // The minimum is the 300 mm window plus its surroundings: 300 + 50 = 350 wide and 300 + 250 =
    // 550 high.
    EXPECT_EQ(host->find<shared::MmField>("outerWidth")->minimum(), 350);
    EXPECT_EQ(host->find<shared::MmField>("outerHeight")->minimum(), 550);
    host->type("outerWidth", QStringLiteral("1250"));
    // The field shows the outer width, so the surroundings come off before the design is written:
    // 1250 - 50 = 1200, and below 1500 - 250 = 1250 for the height.
    EXPECT_EQ(host->host().design().width(), 1200);
    host->type("outerHeight", QStringLiteral("1500"));
    EXPECT_EQ(host->host().design().height(), 1250);
    EXPECT_EQ(host->host().design().shutter()->box(), 200);
    EXPECT_EQ(host->host().design().extTop(), 20);
}

TEST_F(SidePanelTest, OuterWidthFieldStartsAfreshWhenAnExtensionChanges)
{
    auto host = open(Design::single(1000, 1400));
    // Kept for its identity alone. Once the left extension has changed, the old field may be gone,
    // so this pointer must not be dereferenced after that.
    auto *before = host->find<shared::MmField>("outerWidth");
    host->chooseIndex("ext_top", 1);
    EXPECT_EQ(host->find<shared::MmField>("outerWidth"), before) << "the top extension is not the width's";
    host->chooseIndex("ext_left", 1);
    QApplication::processEvents();
    auto *after = host->find<shared::MmField>("outerWidth");
    EXPECT_NE(after, before);
    // The new field shows the outer width, which stays 1000 mm because the left extension was
    // taken out of the window.
    EXPECT_EQ(after->text(), QStringLiteral("1000"));
}

TEST_F(SidePanelTest, StructureToolsAndWhenTheyAct)
{
    auto host = open(Design::single(1000, 1400));
    for (const char *name : {"tool_cols2", "tool_cols3", "tool_rows2", "tool_merge"})
        EXPECT_FALSE(host->find<Tool>(name)->isActive()) << name << ": nothing selected";
    // Works without a selection, unlike the tools above, because it adds a part to the design as a
    // whole.
    EXPECT_TRUE(host->find<Tool>("tool_top")->isActive());
    EXPECT_EQ(host->find<Tool>("tool_cols3")->toolTip(), QStringLiteral("Split into columns · 3"));
    EXPECT_EQ(host->find<Tool>("tool_merge")->toolTip(), QStringLiteral("Merge field"));
    host->tap("tool_cols2");
    EXPECT_EQ(host->host().undoCount(), 0u) << "a tool without action ignores the tap";

    host->host().select("A1");
    EXPECT_TRUE(host->find<Tool>("tool_cols2")->isActive());
    EXPECT_FALSE(host->find<Tool>("tool_merge")->isActive()) << "a design of one leaf";
    // The split leaves a field selected, which is why merge becomes active without another select
    // call.
    host->tap("tool_cols3");
    EXPECT_EQ(host->host().design().leaves().size(), 3u);
    EXPECT_TRUE(host->find<Tool>("tool_merge")->isActive());
    host->tap("tool_merge");
    // A single tap removes the whole split: all three columns become one field again, not two.
    EXPECT_EQ(host->host().design().leaves().size(), 1u);
    host->tap("tool_top");
    const auto top = std::dynamic_pointer_cast<const engine::Division>(host->host().design().root());
    // The cast yields null if the root is still a single leaf, so this also proves that the tool
    // made a division.
    ASSERT_TRUE(top);
    EXPECT_EQ(top->parts().front().size(), 308) << "22 % of 1400 mm";
}

TEST_F(SidePanelTest, SelectedFieldShowsItsOpeningFillAndPartSize)
{
    auto host = open(Design::columns({Opening::tiltTurnLeft, Opening::fixed}, 1300, 1400));
    EXPECT_TRUE(host->shows("selectFieldHint"));
    EXPECT_EQ(host->find<shared::Overline>("fieldHeading")->text(), QStringLiteral("Field"));
    host->host().select("A1");
    EXPECT_FALSE(host->shows("selectFieldHint"));
    EXPECT_EQ(host->find<shared::Overline>("fieldHeading")->text(), QStringLiteral("Field A1"));
    EXPECT_TRUE(host->find<OpeningButton>("opening_tiltTurnLeft")->isSelected());
    EXPECT_EQ(host->find<OpeningButton>("opening_tiltTurnLeft")->toolTip(), QStringLiteral("Tilt-turn left"));
    EXPECT_EQ(host->find<shared::MLabel>("openingName")->text(), QStringLiteral("Tilt-turn left"));
    EXPECT_EQ(host->find<shared::MLabel>("partSizeCaption")->text(), QStringLiteral("Width"));
    EXPECT_EQ(host->find<shared::MmField>("partSize")->value(), 650);

    host->tap("opening_topHung");
    EXPECT_EQ(
        std::dynamic_pointer_cast<const engine::Leaf>(DesignOps::find(host->host().design().root(), "A1"))
            ->opening(),
        Opening::topHung);
    EXPECT_EQ(host->find<shared::MLabel>("openingName")->text(), QStringLiteral("Top hung"));

    auto *fill = host->find<shared::MSegmented>("fillSegmented");
    // Emits the control's signal directly, so this covers the panel's reaction to a choice and not
    // the click itself. The value passed is the enum's number.
    emit fill->changed(int(engine::Fill::panel));
    EXPECT_EQ(host->host().design().leaves().front()->fill(), engine::Fill::panel);
    EXPECT_TRUE(host->shows("panelModelButton"));

    host->type("partSize", QStringLiteral("500"));
    const auto root = std::dynamic_pointer_cast<const engine::Division>(host->host().design().root());
    // The neighbour absorbs the difference, so the parts still add up to 1300 mm: 500 + 800.
    EXPECT_EQ(root->parts()[0].size(), 500);
    EXPECT_EQ(root->parts()[1].size(), 800);

    // Rows of a horizontal division name the height; the door offers door openings only.
    auto rows = open(DesignOps::split(Design::single(1000, 2100, Opening::doorInLeft), "A1",
                                      engine::SplitAxis::horizontal, 2),
                     QStringLiteral("door"), "A2");
    EXPECT_EQ(rows->find<shared::MLabel>("partSizeCaption")->text(), QStringLiteral("Height"));
    // A button for an opening the kind lacks is not built at all, so find gives null; it is not
    // merely hidden.
    EXPECT_FALSE(rows->find<OpeningButton>("opening_tilt"));
    EXPECT_TRUE(rows->find<OpeningButton>("opening_doorOutRight"));
    // The second row made by splitting the door starts as a fixed light and does not inherit the
    // door opening.
    EXPECT_TRUE(rows->find<OpeningButton>("opening_fixed")->isSelected());

    // A leaf whose opening the kind does not offer shows no button selected.
    auto sliding = open(twoSashes(), QStringLiteral("sliding"), "A1");
    const auto buttons = sliding->window()->findChildren<OpeningButton *>();
    // Counts the buttons first, since the loop below would pass on an empty list.
    ASSERT_EQ(buttons.size(), 3);
    for (OpeningButton *button : buttons)
        EXPECT_FALSE(button->isSelected());
}

TEST_F(SidePanelTest, RefusedPartSizeLeavesUndoAndRedoAsTheyWere)
{
    auto host = open(twoSashes(), QStringLiteral("window"), "A1");
    host->tap("tool_top");
    // Undoing the split leaves one redo step, which is what a refused edit could wrongly wipe out.
    host->host().undo();
    // Selecting is no edit, so the counts asserted next are still those left by the undo.
    host->host().select("A1");
    ASSERT_EQ(host->host().undoCount(), 0u);
    ASSERT_EQ(host->host().redoCount(), 1u);
    host->type("partSize", QStringLiteral("1200")); // the neighbour would keep 100 mm
    EXPECT_EQ(host->host().undoCount(), 0u);
    EXPECT_EQ(host->host().redoCount(), 1u) << "the redo list survives a refused edit";
    // The field must fall back to the design's value and not go on showing the refused 1200.
    EXPECT_EQ(host->find<shared::MmField>("partSize")->value(), 650);

    // 700 leaves the neighbour 600 mm, so this edit is accepted. It proves that the counts above
    // stayed put because of the refusal and not because the field does nothing.
    host->type("partSize", QStringLiteral("700"));
    EXPECT_EQ(host->host().undoCount(), 1u);
    EXPECT_EQ(host->host().redoCount(), 0u) << "an edit that took clears it";
}

TEST_F(SidePanelTest, AdapterPairEndsWhenOneOfItsLeavesIsMadeFixed)
{
    auto host = open(twoSashes(), QStringLiteral("window"), "A1");
    ASSERT_TRUE(host->shows("adapterToggle"));
    EXPECT_EQ(host->find<Toggle>("adapterToggle")->label(),
              QStringLiteral("Adapter division (no fixed mullion)"));
    EXPECT_FALSE(host->shows("passiveSegmented"));
    host->flip("adapterToggle");
    // Fetches the root again on each call, because an edit puts a new tree into the design and a
    // stored pointer would go on showing the old one.
    const auto division = [&] {
        return std::dynamic_pointer_cast<const engine::Division>(host->host().design().root());
    };
    EXPECT_TRUE(division()->adapter());
    EXPECT_TRUE(host->shows("passiveSegmented"));
    EXPECT_EQ(host->find<shared::MLabel>("adapterCaption")->text(),
              QStringLiteral("Sash with the adapter (no handle)"));
    // Names the second leaf as the one without the handle; the division must stay an adapter pair
    // while this changes.
    emit host->find<shared::MSegmented>("passiveSegmented")->changed(1);
    EXPECT_EQ(division()->passive(), 1);
    EXPECT_TRUE(division()->adapter());

    host->tap("opening_fixed");
    EXPECT_FALSE(division()->adapter()) << "a fixed leaf cannot hang on the adapter";
    EXPECT_FALSE(host->shows("adapterToggle"));
    // Each problem text starts with its code, so the search is tied to position 0: npos means the
    // text does not begin with this one. Other problems are tolerated here.
    for (const std::string &problem : engine::validateDesign(host->host().design()))
        EXPECT_EQ(problem.rfind("adapter_needs_two_sashes", 0), std::string::npos) << problem;
    // Making the leaf fixed and ending the pair happen together, so a single undo has to bring
    // back both.
    host->host().undo();
    EXPECT_TRUE(division()->adapter()) << "one edit, one undo step";
}

TEST_F(SidePanelTest, KindChipsAndTheBalconyDoorChip)
{
    auto host = open(twoSashes());
    // The balcony door has no chip in the normal choice. It shows up while that is the current
    // kind and goes away again once another kind is picked.
    EXPECT_FALSE(host->shows("kind_balcony_door"));
    host->tap("kind_door");
    EXPECT_EQ(host->host().kind(), QStringLiteral("door"));
    // Picking a kind brings its own starting design, so the 1300 mm of the two sashes gives way to
    // 1000 mm, with the field A1 already selected.
    EXPECT_EQ(host->host().design().width(), 1000);
    EXPECT_EQ(host->host().selectedId(), std::optional<std::string>("A1"));
    EXPECT_TRUE(host->shows("panelModelButton")) << "the door's leaf is a panel";
    host->host().preset(QStringLiteral("balcony_door"));
    EXPECT_TRUE(host->shows("kind_balcony_door"));
    EXPECT_EQ(host->find<QAbstractButton>("kind_balcony_door")->text(), QStringLiteral("Balcony door"));
    host->tap("kind_window");
    EXPECT_FALSE(host->shows("kind_balcony_door"));
    EXPECT_EQ(host->find<QAbstractButton>("kind_shutter")->text(), QStringLiteral("Roller shutter"));
}

TEST_F(SidePanelTest, PageChoicesGoToTheHostAndNeverTouchTheDesign)
{
    const auto demo = catalog::Catalog::demo();
    auto host = open(twoSashes());
    // Fatal on failure, because the second system is read by index below.
    ASSERT_GE(demo->systems().size(), 2u);
    host->chooseIndex("systemSelect", 1);
    EXPECT_EQ(host->host().system().id, demo->systems()[1].id);
    // The catalogue is read at the same index, so the select has to list its entries in catalogue
    // order.
    host->chooseIndex("glassSelect", 2);
    EXPECT_EQ(host->host().glass().id, demo->glass()[2].id);
    host->chooseIndex("colorOutSelect", 1);
    EXPECT_EQ(host->host().colorOut().id, demo->colors()[1].id);
    EXPECT_EQ(host->find<SelectBox>("colorOutSelect")->currentIndex(), 1);
    EXPECT_TRUE(host->find<SelectBox>("colorOutSelect")->swatch(1).isValid());
    // System, glass and colours belong to the host and not to the design, so choosing them must
    // not create undo steps.
    EXPECT_EQ(host->host().undoCount(), 0u);
    EXPECT_TRUE(host->shows("demoNote"));
    for (int i = 0; i < int(demo->glass().size()); ++i)
        if (demo->glass()[std::size_t(i)].favourite)
            EXPECT_TRUE(host->find<SelectBox>("glassSelect")->entries()[i].startsWith(QStringLiteral("★ ")));
}

TEST_F(SidePanelTest, DoorPanelButtonWritesThePickIntoTheLeaf)
{
    auto host = open(Design::single(1000, 2100, Opening::doorInRight), QStringLiteral("door"), "A1");
    emit host->find<shared::MSegmented>("fillSegmented")->changed(int(engine::Fill::panel));
    auto *button = host->find<PanelModelButton>("panelModelButton");
    ASSERT_TRUE(button && button->isVisible());
    EXPECT_EQ(button->shownText(), QStringLiteral("Plain panel"));
    // Reads the leaf afresh on each call, since every accepted pick replaces the design's content.
    const auto model = [&] { return host->host().design().leaves().front()->panelModel(); };

    shared::DialogSeam::answerNext(QStringLiteral("KL-3"));
    button->click();
    // The picker answers asynchronously, so the test waits for the model to appear before
    // comparing it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model().has_value(); }));
    EXPECT_EQ(model(), std::optional<std::string>("KL-3"));
    EXPECT_EQ(button->shownText(), QStringLiteral("KL-3"));

    shared::DialogSeam::dismissNext();
    button->click();
    // When nothing is meant to change there is no condition to wait for, so a short fixed wait
    // gives a wrong edit time to show itself.
    QTest::qWait(20);
    EXPECT_EQ(model(), std::optional<std::string>("KL-3")) << "a dismissed picker changes nothing";

    // Taken after the first pick, so it already contains the fill change and that pick; what
    // matters is that it does not grow.
    const std::size_t before = host->host().undoCount();
    shared::DialogSeam::answerNext(QStringLiteral("KL-3"));
    button->click();
    QTest::qWait(20);
    EXPECT_EQ(host->host().undoCount(), before) << "the same model again is no edit";

    shared::DialogSeam::answerNext(QString());
    button->click();
    // This answer takes the model away, in contrast to the dismissed dialog above, which left KL-3
    // in place. The fill is a separate value and has to survive it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model().has_value(); }));
    EXPECT_EQ(host->host().design().leaves().front()->fill(), engine::Fill::panel)
        << "the leaf stays a panel";
    // The seam has not been reset since the first click, so the list holds the titles of all
    // pickers opened in this test.
    EXPECT_EQ(shared::DialogSeam::asked().first(), QStringLiteral("Panel design"));
}

} // namespace
} // namespace mirovel::features::configurator::test
