// The drawing's tools: which entries the field and divider menus offer where, what each choice does to
// the design, the refusals the user is told about, and the dimension dialog's sizes, through the page.

#include "drawing/window_geometry.h"
#include "engine/design_ops.h"
#include "features/configurator/design_menus.h"
#include "page_test_support.h"

#include <QLineEdit>

namespace {

using namespace mirovel;
using engine::Design;
using engine::DesignOps;
using engine::Division;
using engine::Leaf;
using engine::Opening;
using engine::Part;
using engine::SplitAxis;
using features::configurator::ConfiguratorPageOptions;
using features::configurator::dividerMenuOf;
using features::configurator::fieldMenuOf;
using features::configurator::MenuItem;
using features::configurator::test::PageWindow;

// The menu builders take the language as an argument, so the expected headers and titles below are
// in English. The page gets no language from these tests.
const l10n::S en(l10n::Lang::en);

// Keeps the order of the entries, so comparing with a list checks their sequence as well as their
// presence.
QStringList values(const std::vector<MenuItem> &items)
{
    QStringList out;
    for (const MenuItem &item : items)
        out << item.value;
    return out;
}

// With the default width two openings give columns of 650 mm and three give 433.33 mm. The
// dimension cases below build on these numbers.
Design columns(std::vector<Opening> openings, double width = 1300, double height = 1400)
{
    return Design::columns(std::move(openings), width, height);
}

/** A page opened on `design`, the kind a window. */
ConfiguratorPageOptions on(const Design &design)
{
    // Just the design is set; everything else about the page keeps its default.
    ConfiguratorPageOptions options;
    options.input.design = design;
    return options;
}

/** Opens the field menu of a leaf through the page and taps its entry `value`. */
void chooseField(const PageWindow &w, const std::string &leafId, const char *value)
{
    w.page().fieldMenu(leafId, w.window()->mapToGlobal(QPoint(100, 100)));
    // A failed ASSERT in a helper leaves the helper alone, not the calling test, which then goes
    // on and compares a design that no choice has changed.
    ASSERT_NE(w.page().openMenu(), nullptr);
    // A button is found by its object name, "menu_" followed by the value of the entry. Openings
    // carry a prefix, so the fixed one is "menu_o:fixed".
    auto *entry = w.page().openMenu()->findChild<QAbstractButton *>(QStringLiteral("menu_") + value);
    ASSERT_NE(entry, nullptr) << value;
    QTest::mouseClick(entry, Qt::LeftButton);
    // Work the click has queued must run before the caller reads the state or opens the next menu.
    QCoreApplication::processEvents();
}

/** Answers the dimension dialog with `value` and taps the segment. */
void setDimension(const PageWindow &w, const drawing::DimHit &segment, double value)
{
    // The answer has to be queued before the dialog is asked for, because the seam hands it out in
    // place of a user's input.
    shared::DialogSeam::answerNext(value);
    w.page().editDimension(segment);
    QCoreApplication::processEvents();
    // An answer still waiting means that the dialog never asked. It would also be handed to the
    // next dialog, perhaps in another test.
    ASSERT_FALSE(shared::DialogSeam::hasAnswers());
}

// Checks the menu builder directly, without a page: the same call over a table of designs, then
// the header, the number of openings per kind, and the ids that give no menu.
TEST(FieldMenu, OffersWhatTheFieldAllows)
{
    const auto withFixed = columns({Opening::tiltTurnLeft, Opening::fixed});
    const auto rows =
        DesignOps::split(Design::single(1300, 1400, Opening::tiltTurnLeft), "A1", SplitAxis::horizontal, 2);
    // Gives the last row a sash explicitly. The case then differs from two sashes side by side in
    // the direction of the split alone, which shows that the direction is what takes the adapter
    // entries away.
    const auto rowsBoth = DesignOps::setLeaf(rows, rows.leaves().back()->id(), [](const Leaf &leaf) {
        return leaf.copyWith({.opening = Opening::tiltTurnRight});
    });
    // The root id is read from a second design built from the same openings, so this relies on
    // equal builds giving equal ids.
    const auto pair =
        DesignOps::adapterPair(columns({Opening::tiltTurnLeft, Opening::tiltTurnRight}),
                               columns({Opening::tiltTurnLeft, Opening::tiltTurnRight}).root()->id(), 0, 1);
    struct Case
    {
        const char *name;
        Design design;
        std::string leaf;
        QStringList items;
    };
    // An adapter is offered towards a neighbouring sash: "adR" for the left leaf, "adL" for the
    // right one, neither when one of the two is a fixed light. Inside an existing pair "noAd"
    // takes their place. "merge" needs a neighbour, so the only leaf goes without it.
    const std::vector<Case> cases = {
        {"only leaf", Design::single(1300, 1400, Opening::tiltTurnLeft), "A1", {"panel", "cols", "rows"}},
        {"left of two sashes",
         columns({Opening::tiltTurnLeft, Opening::tiltTurnRight}),
         "A1",
         {"panel", "cols", "rows", "adR", "merge"}},
        {"right of two sashes",
         columns({Opening::tiltTurnLeft, Opening::tiltTurnRight}),
         "A2",
         {"panel", "cols", "rows", "adL", "merge"}},
        {"beside a fixed light", withFixed, "A1", {"panel", "cols", "rows", "merge"}},
        {"a fixed light", withFixed, "A2", {"panel", "cols", "rows", "merge"}},
        {"in rows", rowsBoth, rowsBoth.leaves().front()->id(), {"panel", "cols", "rows", "merge"}},
        {"in an adapter pair", pair, "A1", {"panel", "cols", "rows", "noAd", "merge"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto menu = fieldMenuOf(c.design, c.leaf, QStringLiteral("window"), en);
        ASSERT_TRUE(menu.has_value());
        EXPECT_EQ(values(menu->items), c.items);
        // The choice of openings does not depend on the neighbours: a window leaf has seven in
        // each of these cases, while the door below has five.
        EXPECT_EQ(menu->openings.size(), 7);
    }
    EXPECT_EQ(fieldMenuOf(columns({Opening::tiltTurnLeft, Opening::tiltTurnRight}), "A1",
                          QStringLiteral("window"), en)
                  ->header,
              QStringLiteral("FIELD A1 · OPENING"));
    EXPECT_EQ(fieldMenuOf(Design::single(1000, 2100, Opening::doorInLeft), "A1", QStringLiteral("door"), en)
                  ->openings.size(),
              5);
    // A shutter alone and an id that is no leaf open nothing.
    const auto shutter = Design::shutterAlone(
        engine::Shutter(false, "right", engine::ShutterMount::top, 220, engine::ShutterDrive::motor), 1200,
        1400);
    // This id does belong to a leaf, so the missing menu is due to the shutter. The next check
    // covers the other reason, an id that names the division.
    EXPECT_FALSE(fieldMenuOf(shutter, shutter.leaves().front()->id(), QStringLiteral("shutter"), en));
    const Design two = columns({Opening::tiltTurnLeft, Opening::tiltTurnRight});
    EXPECT_FALSE(fieldMenuOf(two, two.root()->id(), QStringLiteral("window"), en));
}

// The four choices run on one page and build on each other: the pair made first is still there
// when A2 becomes fixed and A1 a panel, and the merge then reduces the whole to one leaf. Their
// order therefore matters.
TEST(FieldMenu, ChoicesChangeTheDesignThroughTheHistory)
{
    const PageWindow w(on(columns({Opening::tiltTurnLeft, Opening::tiltTurnRight})));
    chooseField(w, "A1", "adR");
    const auto root = std::dynamic_pointer_cast<const Division>(w.page().state().design().root());
    // The cast gives null when the root is no division, so this must stop the test before the
    // pointer is used.
    ASSERT_TRUE(root && root->isAdapter());
    EXPECT_EQ(root->passive(), 1); // the right neighbour has no handle
    EXPECT_EQ(w.page().state().undoCount(), 1u);

    chooseField(w, "A2", "o:fixed");
    EXPECT_EQ(w.page().state().design().leaves().back()->opening(), Opening::fixed);
    chooseField(w, "A1", "panel");
    EXPECT_EQ(w.page().state().design().leaves().front()->fill(), engine::Fill::panel);
    chooseField(w, "A1", "merge");
    EXPECT_EQ(w.page().state().design().leaves().size(), 1u);
    // One undo step per choice: adapter, opening, panel and merge make four.
    EXPECT_EQ(w.page().state().undoCount(), 4u);
    EXPECT_EQ(w.title(), QStringLiteral("Window"));
}

// The split is offered in both cases, since the helper has to find the entry to click it. The
// refusal comes after the choice, as a message.
TEST(FieldMenu, RefusedSplitsSayWhy)
{
    struct Case
    {
        const char *name;
        Design design;
        QString message;
    };
    const std::vector<Case> cases = {
        {"a 400 mm leaf into columns", Design::single(400, 1400, Opening::tiltTurnLeft),
         QStringLiteral("The field is too small to split.")},
        // Too large already: the split is not what is wrong.
        {"a design that is too large", Design::single(7000, 1400, Opening::fixed),
         QStringLiteral("The window already has a problem (see the line above the drawing). Solve it before "
                        "splitting.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PageWindow w(on(c.design));
        chooseField(w, "A1", "cols");
        EXPECT_EQ(w.toast(), c.message);
        // A refusal must leave both the design and the history as they were; an undo step that
        // changes nothing would confuse the user.
        EXPECT_EQ(w.page().state().design(), c.design);
        EXPECT_EQ(w.page().state().undoCount(), 0u);
    }
}

TEST(DividerMenu, OffersAdaptersOnlyBetweenTwoSashes)
{
    const Design sashes = columns({Opening::tiltTurnLeft, Opening::tiltTurnRight});
    // This id is used for the designs derived from `sashes` too, so it relies on setting an
    // adapter keeping the id of the division.
    const std::string row = sashes.root()->id();
    EXPECT_EQ(values(*dividerMenuOf(sashes, row, en)), (QStringList{"adapter0", "adapter1", "remove"}));
    const Design withFixed = columns({Opening::fixed, Opening::tiltTurnRight});
    EXPECT_EQ(values(*dividerMenuOf(withFixed, withFixed.root()->id(), en)), (QStringList{"remove"}));
    // The digit in "adapter0" and "adapter1" is the index of the passive part. The state already
    // in force is left out: with part 0 passive the menu offers "adapter1" and "fixed", but not
    // "adapter0".
    const Design pair = DesignOps::setAdapter(sashes, row, true, 0);
    EXPECT_EQ(values(*dividerMenuOf(pair, row, en)), (QStringList{"adapter1", "fixed", "remove"}));
    EXPECT_EQ(values(*dividerMenuOf(DesignOps::setAdapter(sashes, row, true, 1), row, en)),
              (QStringList{"adapter0", "fixed", "remove"}));
    EXPECT_FALSE(dividerMenuOf(sashes, "A1", en));

    // Swapping through the page, and back to a fixed mullion; the tapped part's leaf is selected.
    const PageWindow w(on(pair));
    const QPoint at = w.window()->mapToGlobal(QPoint(50, 50));
    w.page().dividerMenu(row, 0, at);
    // Opening the menu is enough to select the leaf; no entry has been chosen yet.
    EXPECT_EQ(w.page().state().selected(), std::optional<std::string>("A1"));
    QTest::mouseClick(w.page().openMenu()->findChild<QAbstractButton *>(QStringLiteral("menu_adapter1")),
                      Qt::LeftButton);
    QCoreApplication::processEvents();
    auto division = std::dynamic_pointer_cast<const Division>(w.page().state().design().root());
    EXPECT_EQ(division->passive(), 1);
    w.page().dividerMenu(row, 0, at);
    QTest::mouseClick(w.page().openMenu()->findChild<QAbstractButton *>(QStringLiteral("menu_fixed")),
                      Qt::LeftButton);
    QCoreApplication::processEvents();
    // The root has to be fetched again after a choice. The pointer from before still holds the old
    // division, in which part 1 is passive.
    division = std::dynamic_pointer_cast<const Division>(w.page().state().design().root());
    EXPECT_FALSE(division->adapter());
}

TEST(DividerMenu, RemovingTheFirstMullionOfThreeColumnsKeepsTheFirstLeaf)
{
    const Design three = columns({Opening::tiltTurnLeft, Opening::fixed, Opening::tiltTurnRight}, 2400);
    const PageWindow w(on(three));
    w.page().dividerMenu(three.root()->id(), 0, w.window()->mapToGlobal(QPoint(50, 50)));
    QTest::mouseClick(w.page().openMenu()->findChild<QAbstractButton *>(QStringLiteral("menu_remove")),
                      Qt::LeftButton);
    QCoreApplication::processEvents();
    // One leaf remains, not two: removing a single mullion folds the whole row of three into its
    // first leaf.
    ASSERT_EQ(w.page().state().design().leaves().size(), 1u);
    EXPECT_EQ(w.page().state().design().leaves().front()->id(), "A1");
}

TEST(DimensionDialog, SetsSizesOrSaysWhyNot)
{
    // The extensions add 50 mm on either side, so the overall width runs from -50 to 1350, which
    // is 1400 mm around a 1300 mm frame.
    const Design extended = columns({Opening::tiltTurnLeft, Opening::tiltTurnRight}, 1300, 1400)
                                .copyWith({.extLeft = 50, .extRight = 50});
    const Design three = columns({Opening::fixed, Opening::fixed, Opening::fixed}, 1300);
    // Works just for a design whose root is a division. A single leaf would make the cast null, so
    // the loop below calls it only for cases that list part sizes.
    const auto sizes = [](const Design &design) {
        std::vector<double> out;
        for (const Part &part : std::dynamic_pointer_cast<const Division>(design.root())->parts())
            out.push_back(part.size());
        return out;
    };
    // 1300 in three parts: 433.33 … shown as 433.
    const double third = sizes(three)[0];
    struct Case
    {
        const char *name;
        Design design;
        // First whether the segment measures a width, then its two ends in millimetres, last
        // whether it is the overall size and not that of one field.
        drawing::DimHit segment;
        double value;
        std::optional<double> frameWidth; // the frame's width after, when it changed
        std::vector<double> parts;        // the root's part sizes after, when they matter
        QString toast;
        std::size_t history;
    };
    // An overall width includes the extensions: 399 - 100 leaves 299 and is refused, 400 - 100
    // leaves 300 and is taken. A part trades with one neighbour: 500 for the first third leaves
    // 866.67 - 500 = 366.67 for the second and the last stays at 433.33. Of 1300 mm, a part of
    // 1150 leaves 150 for the other, below the 200 mm minimum. Confirming the shown 433 for 433.33
    // counts as no change, so it adds no undo step.
    const std::vector<Case> cases = {
        {"overall width leaving a 299 mm frame", extended, {true, -50, 1350, true}, 399, {}, {}, {}, 0},
        {"overall width leaving a 300 mm frame", extended, {true, -50, 1350, true}, 400, 300, {}, {}, 1},
        {"a part of 150 mm",
         columns({Opening::fixed, Opening::fixed}),
         {true, 0, 650, false},
         150,
         {},
         {},
         QStringLiteral("This size leaves no room for the next field (min. 200 mm)."),
         0},
        {"a part leaving its neighbour 150 mm",
         columns({Opening::fixed, Opening::fixed}),
         {true, 0, 650, false},
         1150,
         {},
         {},
         QStringLiteral("This size leaves no room for the next field (min. 200 mm)."),
         0},
        {"the last of three parts",
         three,
         {true, 1300 - sizes(three)[2], 1300, false},
         500,
         {},
         {sizes(three)[0], 1300 - sizes(three)[0] - 500, 500},
         {},
         1},
        {"the first of three parts",
         three,
         {true, 0, third, false},
         500,
         {},
         {500, sizes(three)[1] + third - 500, sizes(three)[2]},
         {},
         1},
        {"the shown value of a 433.33 mm span",
         Design::single(1300, 1400, Opening::fixed),
         {true, 0, 1300.0 / 3, false},
         433,
         {},
         {},
         {},
         0},
        {"the shown value of a 433.33 mm part",
         three,
         {true, 0, third, false},
         std::round(third),
         {},
         {},
         {},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PageWindow w(on(c.design));
        setDimension(w, c.segment, c.value);
        const Design &after = w.page().state().design();
        EXPECT_EQ(w.page().state().undoCount(), c.history);
        // Without an expected width the frame must have kept the one it started with, also when a
        // part was resized.
        EXPECT_EQ(after.width(), c.frameWidth.value_or(c.design.width()));
        if (!c.parts.empty()) {
            const std::vector<double> parts = sizes(after);
            ASSERT_EQ(parts.size(), c.parts.size());
            // Thirds of 1300 have no exact binary value, hence the small tolerance.
            for (std::size_t i = 0; i < parts.size(); ++i)
                EXPECT_NEAR(parts[i], c.parts[i], 1e-6) << "part " << i;
        }
        EXPECT_EQ(w.toast(), c.toast);
    }
    // The dialog's title names what is measured.
    EXPECT_EQ(features::configurator::dimensionTitle({true, 0, 10, true}, en), QStringLiteral("Width"));
    EXPECT_EQ(features::configurator::dimensionTitle({false, 0, 10, false}, en),
              QStringLiteral("Field height"));
}

// Uses the real dialog: no answer is queued, so the keys go through the input field itself.
TEST(DimensionDialog, TypedDigitsAreSavedWithEnter)
{
    const Design two = columns({Opening::fixed, Opening::fixed});
    const PageWindow w(on(two));
    w.page().editDimension({true, 0, 650, false});
    QLineEdit *input = nullptr;
    // The dialog is a window of its own, so the field is looked for under the top-level widgets.
    // Waiting for focus matters because the selection checked next and the typing both depend on
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *found = top->findChild<QLineEdit *>(QStringLiteral("mmInput"));
                found && found->isVisible())
                input = found;
        return input && input->hasFocus();
    }));
    EXPECT_EQ(input->selectedText(), QStringLiteral("650"));
    // Letters do not get in; the digits replace the selected text.
    QTest::keyClicks(input, QStringLiteral("7x0,0"));
    EXPECT_EQ(input->text(), QStringLiteral("700"));
    QTest::keyClick(input, Qt::Key_Return);
    // The change may arrive after the key press has returned, so the test waits for the undo step
    // before reading the sizes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.page().state().undoCount() == 1; }));
    const auto root = std::dynamic_pointer_cast<const Division>(w.page().state().design().root());
    EXPECT_EQ(root->parts()[0].size(), 700);
    // The neighbour gives up what the first part gains: 1300 - 700 = 600.
    EXPECT_EQ(root->parts()[1].size(), 600);
}

} // namespace
