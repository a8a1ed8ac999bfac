// The panel's small controls and the door-panel picker: centimetre texts, extension sizes, tools without
// action, the kind chips and the picker's families, marks and buttons.

#include "../../support/grab_on_failure.h"
#include "../../support/outside_text.h"
#include "catalog/catalog.h"
#include "features/configurator/panel_controls.h"
#include "features/configurator/panel_edits.h"
#include "features/configurator/panel_model_picker.h"
#include "l10n/strings_scope.h"
#include "shared/m_tabs.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace mirovel::features::configurator {
namespace {

// Exercises the side panel's building blocks on their own: first the plain functions that turn
// lengths and profile codes into texts and sizes, then widgets driven by simulated clicks. The
// widget cases share a fixture that fixes the language, because expected texts are compared
// literally. Callbacks record what a control reports, and the tests compare that record with the
// control's own state: a select reports the tapped item while its owner decides the value shown.
// The last cases follow a door-panel model from a grid cell through the picker's answer to the
// button that opens the picker in a dialog.
TEST(PanelLengthsTest, CentimetresOfALength)
{
    // Whole centimetres carry no decimal (150 gives "15", not "15.0"), others carry one. 12.5 mm
    // is 1.25 cm, a value a double holds exactly, so it is a true tie and must go up to 1.3, not
    // to the even 1.2.
    const std::vector<std::pair<double, const char *>> cases{
        {150, "15"}, {15, "1.5"}, {5, "0.5"}, {0, "0"}, {30, "3"}, {230, "23"}, {1000, "100"}, {12.5, "1.3"}};
    for (const auto &[mm, text] : cases) {
        SCOPED_TRACE(mm);
        EXPECT_EQ(cm(mm), QString::fromLatin1(text));
    }
}

TEST(PanelLengthsTest, SizeOfAnExtensionProfileFromItsCode)
{
    // The size is the number after the dash, whatever stands before it: "XYZ-12.5" gives 12.5. No
    // dash, nothing after it, or letters there all give 0 instead of an error, the same value that
    // stands for no extension in the item texts.
    const std::vector<std::pair<const char *, double>> cases{{"EXT-30", 30},    {"EXT-150", 150}, {"EXT-", 0},
                                                             {"EXT-ab", 0},     {"EXT", 0},       {"", 0},
                                                             {"XYZ-12.5", 12.5}};
    for (const auto &[code, mm] : cases) {
        SCOPED_TRACE(code);
        catalog::CatalogArticle article;
        article.code = code;
        EXPECT_EQ(extMm(article), mm);
    }
}

TEST(PanelLengthsTest, ExtensionItemsWithoutProfilesInTheCatalogue)
{
    // With no profiles to combine, an item's text falls back to the bare size, without the pieces
    // or the price per metre that a stocked catalogue adds.
    const catalog::Catalog bare({}, {}, {}, {}, {}, {});
    const l10n::S en(l10n::Lang::en);
    EXPECT_EQ(extensionItemText(en, bare, 15), QStringLiteral("Extension 1.5 cm"));
    EXPECT_EQ(extensionItemText(en, bare, 0), QStringLiteral("None"));
    // The language comes from the strings object passed in, not from the shared scope: Albanian
    // and English texts are produced side by side here without touching the scope.
    EXPECT_EQ(extensionItemText(l10n::S(l10n::Lang::sq), bare, 230), QStringLiteral("Shtesë 23 cm"));
    // The six standard sizes are offered in each case. A current size that is already among them,
    // such as 50, isn't listed twice, while an odd one such as 230 is added so that the select can
    // still show it.
    EXPECT_EQ(extensionChoices(0), (std::vector<double>{0, 10, 30, 50, 100, 150}));
    EXPECT_EQ(extensionChoices(50), (std::vector<double>{0, 10, 30, 50, 100, 150}));
    EXPECT_EQ(extensionChoices(230), (std::vector<double>{0, 10, 30, 50, 100, 150, 230}));
}

// The strings scope is one object for the whole process, so each test starts by setting English
// and ends by setting Albanian, whichever language was active before. TearDown also runs after a
// failed assertion, so English doesn't leak into later tests, and a test may switch the language
// itself.
class PanelControlsTest : public ::testing::Test
{
protected:
    void SetUp() override { l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en)); }
    void TearDown() override { l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq)); }
};

TEST_F(PanelControlsTest, ToolWithoutActionKeepsItsTooltipAndIgnoresTaps)
{
    Tool tool(ToolIcon::merge);
    // Declared after the widget, so it is destroyed first, while the widget it points to still
    // exists.
    mirovel::test::GrabOnFailure grab(&tool);
    tool.setToolTip(QStringLiteral("Merge field"));
    tool.show();
    int taps = 0;
    // No action is set yet, so this click must neither fail nor be remembered: the count of 1
    // below comes from the second click alone.
    QTest::mouseClick(&tool, Qt::LeftButton);
    EXPECT_FALSE(tool.isActive());
    EXPECT_TRUE(tool.isEnabled()) << "it still shows its tooltip";
    tool.setAction([&taps] { ++taps; });
    QTest::mouseClick(&tool, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(tool.size(), QSize(52, 44));
}

TEST_F(PanelControlsTest, SelectOpensItsMenuAndReportsTheTappedItem)
{
    QWidget window;
    mirovel::test::GrabOnFailure grab(&window);
    window.resize(400, 600);
    // The window is its Qt parent and deletes it, so there is no delete here.
    auto *select = new Select<int>(false, &window);
    select->setGeometry(20, 20, 300, 52);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The second function colours an item's swatch; an invalid QColor means that the item has
    // none.
    select->setItems(
        {1, 2, 3}, [](int v) { return QStringLiteral("Item %1").arg(v); },
        [](int v) { return v == 2 ? QColor(Qt::red) : QColor(); });
    // The value is given as a test on the items, not as an index, so the owner needn't know where
    // the item stands in the list.
    select->setValue([](int v) { return v == 2; });
    EXPECT_EQ(select->currentText(), QStringLiteral("Item 2"));
    EXPECT_EQ(select->swatch(1), QColor(Qt::red));
    EXPECT_FALSE(select->swatch(0).isValid());
    std::vector<int> chosen;
    // The owner answers a choice with new items while the menu's tap is still under way.
    select->setOnChosen([&chosen, select](int v) {
        chosen.push_back(v);
        select->setItems({1, 2, 3, 4}, [](int v) { return QStringLiteral("Item %1").arg(v); });
        select->setValue([](int v) { return v == 2; });
    });

    QTest::mouseClick(select, Qt::LeftButton);
    QWidget *menu = select->popup();
    ASSERT_NE(menu, nullptr);
    auto *list = menu->findChild<QListWidget *>(QStringLiteral("selectMenuList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), 1) << "the menu opens on the value";
    EXPECT_EQ(list->sizeHintForRow(0), 48);
    // The menu's geometry is in screen coordinates, so the select's lower edge has to be mapped to
    // them before the two can be compared.
    EXPECT_GE(menu->geometry().top(), select->mapToGlobal(QPoint(0, select->height())).y());
    // A list widget receives mouse events on its viewport, and visualItemRect is in viewport
    // coordinates. Row 2 is the third item, with the value 3.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    // Exactly one report: the setItems and setValue calls made inside the callback must not count
    // as choices, or the callback would call itself again.
    EXPECT_EQ(chosen, std::vector<int>{3});
    EXPECT_TRUE(QTest::qWaitFor([select] { return select->popup() == nullptr; }));
    EXPECT_EQ(select->currentText(), QStringLiteral("Item 2")) << "the owner sets the value, not the tap";
    EXPECT_EQ(select->count(), 4);
    // Opening again must build the list from the owner's new items, so it has four rows where the
    // first menu had three.
    select->showPopup();
    EXPECT_EQ(select->popup()->findChild<QListWidget *>(QStringLiteral("selectMenuList"))->count(), 4);
    select->popup()->close();

    // An empty list alone disables the select; nothing else about it changes before the next
    // check.
    select->setItems({}, [](int v) { return QString::number(v); });
    EXPECT_FALSE(select->isEnabled());
    QTest::mouseClick(select, Qt::LeftButton);
    EXPECT_EQ(select->popup(), nullptr) << "nothing to choose, no menu";
}

TEST_F(PanelControlsTest, LongItemsWrapInTheirMenu)
{
    QWidget window;
    window.resize(400, 600);
    auto *select = new Select<QString>(true, &window);
    select->setGeometry(20, 20, 300, 52);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString longText =
        QStringLiteral("4mm Float / 16 Argon / 4mm Low-E / 16 Argon / 4mm Float, warm edge spacer, "
                       "Ug 0.6, laminated safety glass on the inside");
    select->setItems({QStringLiteral("Float"), longText}, [](const QString &t) { return t; });
    select->showPopup();
    auto *list = select->popup()->findChild<QListWidget *>(QStringLiteral("selectMenuList"));
    EXPECT_GT(list->sizeHintForRow(1), list->sizeHintForRow(0)) << "a long item takes more lines";
    // The bound is 4 * 20 + 12 = 92 pixels, so a text needing more lines is cut instead of growing
    // its row further.
    EXPECT_LE(list->sizeHintForRow(1), 4 * 20 + 12) << "at most four lines";
    select->popup()->close();
}

TEST_F(PanelControlsTest, AnEntryCutInTheOpenMenuShowsWholeUnderThePointer)
{
    // A glass or a colour named as long as the catalogue takes it, beside a short one.
    const QString longName = QStringLiteral("Xham Float 4-16-4 Low-E Argon Dritare e Dyer Alumini ")
                                 .repeated(5)
                                 .left(254)
                                 .trimmed();
    // Both modes have to cut the name: even where items wrap, a row stops at four lines, too few
    // for this text in a 300 pixel wide select.
    for (const bool longItems : {true, false}) {
        SCOPED_TRACE(longItems ? "the glass's long entries" : "the colours' entries");
        QWidget window;
        mirovel::test::GrabOnFailure grab(&window);
        window.resize(400, 600);
        auto *select = new Select<QString>(longItems, &window);
        select->setGeometry(20, 20, 300, 52);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        select->setItems(
            {QStringLiteral("Float"), longName}, [](const QString &t) { return t; },
            [](const QString &) { return QColor(Qt::white); });
        select->showPopup();
        auto *list = select->popup()->findChild<QListWidget *>(QStringLiteral("selectMenuList"));
        ASSERT_TRUE(list);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        // repaint draws at once instead of at the next turn of the event loop, so the entries have
        // been painted before their tooltips are asked for.
        list->viewport()->repaint();
        const QPoint shortEntry = list->visualItemRect(list->item(0)).center();
        const QPoint longEntry = list->visualItemRect(list->item(1)).center();
        // The tooltip must hold the complete name: five repeats of 53 characters make 265, cut to
        // 254.
        EXPECT_EQ(mirovel::test::toolTipAt(list->viewport(), longEntry), longName);
        EXPECT_EQ(mirovel::test::toolTipAt(list->viewport(), shortEntry), QString())
            << "a whole entry has none";
        select->popup()->close();
    }
}

TEST_F(PanelControlsTest, KindPickerReportsEveryTapAndShowsTheBalconyDoorOnlyAsTheKind)
{
    KindPicker picker;
    picker.resize(340, 100);
    picker.show();
    QStringList chosen;
    picker.setOnChosen([&chosen](const QString &kind) { chosen << kind; });
    auto *balcony = picker.findChild<QAbstractButton *>(QStringLiteral("kind_balcony_door"));
    // isVisibleTo asks whether the button would show inside the picker, so the answer doesn't
    // depend on the picker being on screen.
    EXPECT_FALSE(balcony->isVisibleTo(&picker));
    picker.setKind(QStringLiteral("balcony_door"));
    EXPECT_TRUE(balcony->isVisibleTo(&picker));
    QTest::mouseClick(picker.findChild<QAbstractButton *>(QStringLiteral("kind_window")), Qt::LeftButton);
    // The test plays the owner and hands the tapped kind back, so the next click lands on the kind
    // already set.
    picker.setKind(QStringLiteral("window"));
    QTest::mouseClick(picker.findChild<QAbstractButton *>(QStringLiteral("kind_window")), Qt::LeftButton);
    EXPECT_EQ(chosen, QStringList({QStringLiteral("window"), QStringLiteral("window")}))
        << "the current kind too";
    EXPECT_FALSE(balcony->isVisibleTo(&picker));
    // Only the shared scope changes here; the picker is alive and must take over the new language
    // by itself.
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
    EXPECT_EQ(picker.findChild<QAbstractButton *>(QStringLiteral("kind_shutter"))->text(),
              QStringLiteral("Roletë"));
}

TEST_F(PanelControlsTest, PickerFamiliesHoldTheirModels)
{
    struct Case
    {
        int tab;
        int cells;
        const char *first;
        const char *last;
    };
    // The first family ends at AN-64 but has 63 cells because the number 6 is left out, so a
    // cell's index can't be derived from its code there. The numbers of BA are padded to two
    // digits, those of AN and KL aren't.
    const std::vector<Case> cases{
        {0, 63, "AN-1", "AN-64"}, {1, 64, "BA-01", "BA-64"}, {2, 18, "KL-1", "KL-18"}};
    PanelModelPicker picker(std::nullopt);
    picker.resize(760, 620);
    picker.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tab);
        picker.setTab(c.tab);
        EXPECT_EQ(picker.grid()->cellCount(), c.cells);
        EXPECT_EQ(picker.grid()->models().first(), QString::fromLatin1(c.first));
        EXPECT_EQ(picker.grid()->models().last(), QString::fromLatin1(c.last));
        EXPECT_FALSE(picker.grid()->markedCode());
    }
    EXPECT_FALSE(panelFamily(0).contains(QStringLiteral("AN-6")));
    EXPECT_EQ(
        picker.findChild<shared::MTabs *>(QStringLiteral("panelModelTabs"))->labels(),
        QStringList({QStringLiteral("Anthracite"), QStringLiteral("White"), QStringLiteral("Classic")}));
    EXPECT_FALSE(picker.findChild<QWidget *>(QStringLiteral("plainPanelButton"))->isVisibleTo(&picker))
        << "a plain panel has no way back to itself";
    const QRect cell = picker.grid()->cellRect(0);
    // At a ratio of 0.48, a cell of the full 97 pixels is about 202 high. The tolerance leaves
    // room for sizes in whole pixels.
    EXPECT_LE(cell.width(), 97);
    EXPECT_NEAR(double(cell.width()) / cell.height(), 0.48, 0.02);
}

TEST_F(PanelControlsTest, PickerOpensOnTheModelsFamilyAndMarksIt)
{
    struct Case
    {
        std::optional<QString> model;
        int tab;
        std::optional<QString> marked;
        bool plain;
    };
    // "XX-1" belongs to no family: the picker falls back to the first tab and marks nothing, yet
    // it still offers the plain panel, since that button depends on a model being set and not on
    // its being known.
    const std::vector<Case> cases{{QStringLiteral("BA-07"), 1, QStringLiteral("BA-07"), true},
                                  {QStringLiteral("KL-18"), 2, QStringLiteral("KL-18"), true},
                                  {QStringLiteral("AN-12"), 0, QStringLiteral("AN-12"), true},
                                  {QStringLiteral("XX-1"), 0, std::nullopt, true},
                                  {std::nullopt, 0, std::nullopt, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model.value_or(QStringLiteral("none")).toStdString());
        PanelModelPicker picker(c.model);
        picker.resize(760, 620);
        picker.show();
        EXPECT_EQ(picker.tab(), c.tab);
        EXPECT_EQ(picker.grid()->markedCode(), c.marked);
        EXPECT_EQ(picker.findChild<QWidget *>(QStringLiteral("plainPanelButton"))->isVisibleTo(&picker),
                  c.plain);
    }
}

TEST_F(PanelControlsTest, PickerAnswersTheTappedCellPlainPanelOrNothing)
{
    PanelModelPicker picker(QStringLiteral("BA-07"));
    mirovel::test::GrabOnFailure grab(&picker);
    picker.resize(760, 620);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    // An answer has three forms: a code for a model, an empty string for the plain panel and no
    // value for a cancelled choice. Code that treats the last two alike would remove a model on
    // cancel.
    std::vector<std::optional<QString>> answers;
    QObject::connect(&picker, &PanelModelPicker::finished,
                     [&answers](const std::optional<QString> &answer) { answers.push_back(answer); });
    PanelModelGrid *grid = picker.grid();
    // Cells count from 0 and BA has no gap in its numbers, so index 6 is BA-07.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(6).center());
    QTest::mouseClick(picker.findChild<QAbstractButton *>(QStringLiteral("plainPanelButton")),
                      Qt::LeftButton);
    QTest::mouseClick(picker.findChild<QAbstractButton *>(QStringLiteral("panelPickerCancel")),
                      Qt::LeftButton);
    // Three clicks on one picker give three answers, so it doesn't fall silent after the first.
    // This must stop the test on failure, as the lines below index the vector.
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], std::optional<QString>(QStringLiteral("BA-07")));
    EXPECT_EQ(answers[1], std::optional<QString>(QString()));
    EXPECT_FALSE(answers[2]);
}

TEST_F(PanelControlsTest, PanelModelButtonOpensTheDialogAndTakesAPick)
{
    QWidget window;
    window.resize(1000, 800);
    auto *button = new PanelModelButton(&window);
    button->setGeometry(20, 20, 300, 72);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::vector<std::optional<QString>> picks;
    button->setOnPicked([&picks](const std::optional<QString> &model) { picks.push_back(model); });
    button->setModel(QStringLiteral("KL-2"));

    button->click();
    PanelModelPicker *picker = nullptr;
    // The dialog is a window of its own, so it is sought among the top-level widgets. The
    // condition also assigns the picker for use below, and qWaitFor runs the event loop between
    // tries so that the dialog can appear.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && (picker = top->findChild<PanelModelPicker *>()))
                return true;
        return false;
    }));
    EXPECT_EQ(picker->window()->size(), QSize(760, 620));
    EXPECT_EQ(picker->tab(), 2);
    QTest::mouseClick(picker->grid(), Qt::LeftButton, {}, picker->grid()->cellRect(1).center());
    // From here on the picker isn't touched, as its dialog may be gone once the pick is reported.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picks.empty(); }));
    EXPECT_EQ(picks.front(), std::optional<QString>(QStringLiteral("KL-2")))
        << "picking the model already set reports it again";
}

} // namespace
} // namespace mirovel::features::configurator
