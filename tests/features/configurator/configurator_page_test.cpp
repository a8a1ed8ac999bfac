// The configurator page as the user meets it: what a new position opens as, the history through the
// keyboard and the top bar, kind switches, the two layouts, the 2D/3D switch, the problem line, and a
// pointer moving over the drawing that repaints without pricing again.

#include "engine/design_ops.h"
#include "features/configurator/canvas.h"
#include "features/configurator/price_card.h"
#include "features/configurator/window_3d.h"
#include "page_test_support.h"
#include "shared/m_label.h"
#include "shared/m_segmented.h"

#include <QRegularExpression>

namespace {

using namespace mirovel;
using engine::Design;
using engine::DesignOps;
using engine::Opening;
using features::configurator::ConfiguratorPage;
using features::configurator::ConfiguratorPageOptions;
using features::configurator::IconBtn;
using features::configurator::test::PageWindow;

TEST(ConfiguratorPage, OpensWithoutADesignOnTwoTiltTurnColumns)
{
    const PageWindow w;
    const auto &state = w.page().state();
    const auto catalog = catalog::Catalog::demo();
    // The expected system and colours are read from the demo catalogue, not written out, so the
    // test holds when that data changes. The glass is checked only by its "low-e" name.
    EXPECT_EQ(state.design(), Design::columns({Opening::tiltTurnLeft, Opening::tiltTurnRight}, 1300, 1400));
    EXPECT_EQ(state.selected(), std::optional<std::string>("A2"));
    EXPECT_EQ(state.system().id, catalog->systems().front().id);
    EXPECT_TRUE(QString::fromStdString(state.glass().name).toLower().contains(QLatin1String("low-e")));
    EXPECT_EQ(state.colorIn().id, catalog->colors().front().id);
    EXPECT_EQ(state.colorOut().id, catalog->colors().front().id);

    EXPECT_EQ(w.title(), QStringLiteral("Window · 2 fields"));
    // The system's name is escaped because it may hold characters with a meaning in a pattern. The
    // heat value has a decimal comma and two places, and the weight is a whole number.
    const QRegularExpression subtitle(
        QStringLiteral("^1300 × 1400 mm · ") +
        QRegularExpression::escape(QString::fromStdString(state.system().name)) +
        QStringLiteral(" · Uw \\d,\\d\\d · ≈ \\d+ kg$"));
    EXPECT_TRUE(subtitle.match(w.subtitle()).hasMatch()) << w.subtitle().toStdString();
    EXPECT_FALSE(w.shows("problemLine"));
    EXPECT_TRUE(w.shows("configuratorCanvas"));
    EXPECT_FALSE(w.shows("window3d"));
    // Without an add callback there is no add button and no renaming; the page has the focus.
    EXPECT_EQ(w.find("addButton"), nullptr);
    // The focus may be on the page or on a widget inside it; in both cases key presses can reach
    // the page's shortcuts.
    EXPECT_TRUE(w.page().hasFocus() || w.page().isAncestorOf(QApplication::focusWidget()));
}

TEST(ConfiguratorPage, KeysUndoAndRedoAndTheHistoryKeepsAHundredDesigns)
{
    const PageWindow w;
    ConfiguratorPage &page = w.page();
    // Each edit starts from this design, so the widths run from 1301 to 1401. That makes 101 steps
    // for a history of 100, and the step back to 1300 is the one that drops out.
    const Design first = page.state().design();
    for (int i = 1; i <= 101; ++i)
        page.apply(DesignOps::resize(first, 1300 + i, std::nullopt));
    EXPECT_EQ(page.state().undoCount(), 100u);
    EXPECT_TRUE(w.find<IconBtn>("undoButton")->isActive());
    EXPECT_FALSE(w.find<IconBtn>("redoButton")->isActive());

    struct Case
    {
        const char *name;
        Qt::KeyboardModifiers keys;
        double width;
    };
    // The cases run on one page and build on each other: from 1401 two undos go to 1400 and 1399,
    // then two redos return to 1400 and 1401. Another order would need other widths.
    const std::vector<Case> cases = {
        {"Ctrl+Z", Qt::ControlModifier, 1400},
        {"Meta+Z", Qt::MetaModifier, 1399},
        {"Ctrl+Shift+Z", Qt::ControlModifier | Qt::ShiftModifier, 1400},
        {"Meta+Shift+Z", Qt::MetaModifier | Qt::ShiftModifier, 1401},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        w.key(c.keys);
        EXPECT_EQ(page.state().design().width(), c.width);
        EXPECT_TRUE(w.subtitle().startsWith(QString::number(c.width) + QStringLiteral(" × 1400 mm")));
    }
    // The oldest design is gone: a hundred undos reach the second one, and no further.
    for (int i = 0; i < 105; ++i)
        w.key(Qt::ControlModifier);
    // A hundred undos from 1401 end at 1301, and the remaining five presses find an empty list and
    // change nothing.
    EXPECT_EQ(page.state().design().width(), 1301);
    EXPECT_FALSE(w.find<IconBtn>("undoButton")->isActive());
    EXPECT_TRUE(w.find<IconBtn>("redoButton")->isActive());
}

TEST(ConfiguratorPage, UndoAndRedoShowTheKindTheDrawingWasDrawnAs)
{
    ConfiguratorPageOptions options;
    std::optional<catalog::ConfiguredItem> stored;
    // The callback is what brings the add button into the page, and it keeps the item for the
    // checks below.
    options.onDone = [&](const catalog::ConfiguredItem &item) { stored = item; };
    const PageWindow w(options);
    QTest::mouseClick(w.find("kind_door"), Qt::LeftButton);
    EXPECT_EQ(w.title(), QStringLiteral("Door"));
    EXPECT_TRUE(w.subtitle().startsWith(QStringLiteral("1000 × 2150 mm")));
    // One undo must bring back both the drawing and the kind. With the drawing alone, the two tilt
    // and turn fields would still be called a door.
    w.key(Qt::ControlModifier);
    EXPECT_EQ(w.page().state().kind(), QStringLiteral("window"));
    EXPECT_EQ(w.page().state().design().width(), 1300);
    EXPECT_EQ(w.title(), QStringLiteral("Window · 2 fields"));

    // Redo and a second undo leave the page on the window again, so the item added next shows
    // whether the kind it carries follows the history.
    w.key(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.title(), QStringLiteral("Door"));
    w.key(Qt::ControlModifier);
    // What is added to the quote is the product its drawing shows.
    QTest::mouseClick(w.find("addButton"), Qt::LeftButton);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->kind, QStringLiteral("window"));
    EXPECT_EQ(stored->name, QStringLiteral("Window · 2 fields"));

    QTest::mouseClick(w.find("kind_shutter"), Qt::LeftButton);
    // A shutter alone has no system, heat value or weight to show, so the whole text is compared
    // and not just its start.
    EXPECT_EQ(w.subtitle(), QStringLiteral("1200 × 1400 mm"));
}

TEST(ConfiguratorPage, AStoredAutomaticNameFollowsTheDesign)
{
    ConfiguratorPageOptions options;
    // This equals the name the page would give its starting design, so it must count as automatic
    // and not as the user's choice.
    options.input.name = QStringLiteral("Window · 2 fields");
    options.onDone = [](const catalog::ConfiguredItem &) {};
    const PageWindow w(options);
    // Splitting A2 in two leaves A1 and two new fields, three in all, and the title has to count
    // them again.
    const Design split = DesignOps::split(w.page().state().design(), "A2", engine::SplitAxis::horizontal, 2);
    w.page().apply(split);
    EXPECT_EQ(w.title(), QStringLiteral("Window · 3 fields"));
    EXPECT_EQ(w.page().state().item(l10n::S(l10n::Lang::en)).name, QStringLiteral("Window · 3 fields"));
}

TEST(ConfiguratorPage, RenamingGivesTheTitleAndAnEmptyAnswerGoesBackToTheAutomaticName)
{
    ConfiguratorPageOptions options;
    options.onDone = [](const catalog::ConfiguredItem &) {};
    const PageWindow w(options);
    struct Case
    {
        const char *name;
        std::optional<QString> answer; // none: cancelled
        QString title;
    };
    // The cases depend on their order, as they share one page: cancelling is expected to keep the
    // name given by the case before it. The blanks around that name are trimmed, and an empty
    // answer removes it.
    const std::vector<Case> cases = {
        {"named", QStringLiteral("  Kitchen window "), QStringLiteral("Kitchen window")},
        {"cancelled", std::nullopt, QStringLiteral("Kitchen window")},
        {"emptied", QString(), QStringLiteral("Window · 2 fields")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.answer)
            shared::DialogSeam::answerNext(*c.answer);
        else
            shared::DialogSeam::dismissNext();
        QTest::mouseClick(w.find<QAbstractButton>("titleButton"), Qt::LeftButton);
        // Waits until the dialog has taken the prepared answer. The events run afterwards let the
        // page act on it before the title is read.
        QTRY_VERIFY(!shared::DialogSeam::hasAnswers());
        QCoreApplication::processEvents();
        EXPECT_EQ(w.title(), c.title);
    }
}

TEST(ConfiguratorPage, AddHandsBackThePositionAsShown)
{
    std::optional<catalog::ConfiguredItem> done;
    ConfiguratorPageOptions options;
    options.onDone = [&done](const catalog::ConfiguredItem &item) { done = item; };
    const PageWindow w(options);
    auto *add = w.find<QAbstractButton>("addButton");
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->design, w.page().state().design());
    EXPECT_EQ(done->name, QStringLiteral("Window · 2 fields"));
    // The total handed back must be the one the page itself works out for the shown design, so
    // both come from the same state.
    EXPECT_EQ(done->quote.total, w.page().state().priced(l10n::S(l10n::Lang::en))->quote.total);
}

TEST(ConfiguratorPage, APositionTheQuoteHoldsIsSavedNotAdded)
{
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored" : "new");
        std::optional<catalog::ConfiguredItem> done;
        ConfiguratorPageOptions options;
        // The flag changes the button's label, while a click hands the item to the same callback
        // in both cases.
        options.input.stored = stored;
        options.onDone = [&done](const catalog::ConfiguredItem &item) { done = item; };
        const PageWindow w(options);
        auto *add = w.find<QAbstractButton>("addButton");
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add->text(), stored ? QStringLiteral("Save position") : QStringLiteral("Add to quote"));
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_TRUE(done.has_value());
    }
}

TEST(ConfiguratorPage, TheSideColumnNeedsNineHundredEightyPixels)
{
    struct Case
    {
        int width;
        bool column;
    };
    // 979 and 980 are the two sides of the limit. Each width gets a page of its own, so this loop
    // checks the layout chosen on opening, and the resizing below checks the change while open.
    for (const Case c : std::vector<Case>{{979, false}, {980, true}, {1400, true}, {600, false}}) {
        SCOPED_TRACE(c.width);
        const PageWindow w({}, QSize(c.width, 900));
        QCoreApplication::processEvents();
        EXPECT_EQ(w.page().isWide(), c.column);
        EXPECT_EQ(w.shows("sideColumn"), c.column);
        EXPECT_EQ(w.shows("narrowScroll"), !c.column);
        EXPECT_TRUE(w.find("priceCard")->isVisibleTo(w.window()));
        if (c.column) {
            EXPECT_EQ(w.find("sideColumn")->width(), 380);
            EXPECT_TRUE(w.find("sideScroll")->isAncestorOf(w.find("kind_door")));
        } else {
            // One list: the drawing at 48 % of the window's height (at least 360 px), the panel, the card.
            EXPECT_EQ(w.find("viewArea")->height(), 432);
            EXPECT_TRUE(w.find("narrowScroll")->isAncestorOf(w.find("kind_door")));
            EXPECT_TRUE(w.find("narrowScroll")->isAncestorOf(w.find("priceCard")));
            EXPECT_TRUE(w.find("narrowScroll")->isAncestorOf(w.find("viewArea")));
        }
    }
    // Crossing the line while open moves the parts.
    const PageWindow w({}, QSize(1200, 900));
    // The page opened in the wide layout at 1200, so this step goes to the narrow one and the next
    // step goes back.
    w.window()->resize(979, 900);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.shows("narrowScroll"));
    w.window()->resize(980, 900);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.shows("sideColumn"));
}

TEST(ConfiguratorPage, TheSwitchShowsTheThreeDimensionalView)
{
    const PageWindow w;
    EXPECT_FALSE(w.shows("sashButton"));
    EXPECT_FALSE(w.shows("dragHint"));
    auto *toggle = w.find<shared::MSegmented>("viewSwitch");
    // The switch is one widget, so the click has to aim at the middle of its second segment, in
    // the switch's own coordinates.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->segmentRect(1).center().toPoint());
    EXPECT_TRUE(w.page().shows3d());
    EXPECT_TRUE(w.shows("window3d"));
    EXPECT_FALSE(w.shows("configuratorCanvas"));
    EXPECT_TRUE(w.shows("dragHint"));
    EXPECT_EQ(w.find<shared::MLabel>("dragHint")->text(), QStringLiteral("DRAG TO ROTATE"));
    auto *sashes = w.find<QAbstractButton>("sashButton");
    ASSERT_TRUE(w.shows("sashButton"));
    EXPECT_EQ(sashes->text(), QStringLiteral("Open sashes"));
    QTest::mouseClick(sashes, Qt::LeftButton);
    EXPECT_EQ(sashes->text(), QStringLiteral("Close sashes"));
    // The sashes open in an animation, so the label changes at once but the full value of 1.0 is
    // only reached after a while.
    QTRY_COMPARE_WITH_TIMEOUT(w.page().view3d()->open(), 1.0, 3000);

    // A shutter alone has no sashes to open; the design survives the switch back.
    QTest::mouseClick(w.find("kind_shutter"), Qt::LeftButton);
    EXPECT_FALSE(w.shows("sashButton"));
    // The kind was changed while the 3D view was shown. Going back to the drawing must keep that
    // change.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->segmentRect(0).center().toPoint());
    EXPECT_TRUE(w.shows("configuratorCanvas"));
    EXPECT_TRUE(w.page().state().design().shutterOnly());
}

TEST(ConfiguratorPage, TheProblemLineShowsEachMessageOnce)
{
    ConfiguratorPageOptions options;
    options.onDone = [](const catalog::ConfiguredItem &) {};
    const PageWindow w(options);
    // Too large, with two fields each under the least width.
    const Design wide = Design::columns({Opening::fixed, Opening::fixed, Opening::fixed}, 7000, 1400);
    const std::string row = wide.root()->id();
    // Parts of 200 mm are accepted by the edit but lie under the 250 mm a field needs, so two
    // fields raise the same message next to the one about the size. Both changes are made before
    // the single apply and so form one history step.
    w.page().apply(DesignOps::setPartSize(DesignOps::setPartSize(wide, row, 0, 200), row, 1, 200));
    ASSERT_TRUE(w.shows("problemLine"));
    const QString text = w.find<shared::MLabel>("problemText")->text();
    const QStringList messages = text.split(QStringLiteral("  ·  "));
    // A set drops repeated texts, so the two sizes agree only if no message stands twice in the
    // line.
    EXPECT_EQ(messages.size(), QSet<QString>(messages.begin(), messages.end()).size()) << text.toStdString();
    EXPECT_FALSE(w.find<QAbstractButton>("addButton")->isEnabled());
    // One undo goes back to the starting design, which has no problems.
    w.key(Qt::ControlModifier);
    EXPECT_FALSE(w.shows("problemLine"));
}

TEST(ConfiguratorPage, HoverRepaintsWithoutPricingAgain)
{
    const PageWindow w;
    QWidget *drawing = w.find("drawingArea");
    ASSERT_NE(drawing, nullptr);
    // Opening the page has already priced the design, so only the difference from this count
    // matters.
    const int pricings = w.page().state().pricings();
    for (int x = 0; x < drawing->width(); x += 7)
        QTest::mouseMove(drawing, QPoint(x, drawing->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.page().state().pricings(), pricings);
    // A real change prices once.
    w.page().apply(DesignOps::resize(w.page().state().design(), 1500, std::nullopt));
    // Exactly one more: the title, the card and the drawing must share a result and not each ask
    // for their own.
    EXPECT_EQ(w.page().state().pricings(), pricings + 1);
}

TEST(ConfiguratorPage, ALanguageSwitchWritesTheTextsAgainWithoutPricing)
{
    ConfiguratorPageOptions options;
    // Three columns in 600 mm are 200 mm each, which gives a problem text to translate. The
    // shutter adds lines among the extras whose names can be compared.
    options.input.design = Design::columns({Opening::fixed, Opening::fixed, Opening::fixed}, 600, 1000)
                               .copyWith({.shutter = engine::Shutter(false, "left")});
    const PageWindow w(options);
    const auto &state = w.page().state();
    const int pricings = state.pricings();
    // Taken before the switch together with the texts, so that what must stay and what must change
    // can be told apart afterwards.
    const auto figures = state.figures();
    const QString title = w.title();
    const QString subtitle = w.subtitle();
    const QString problem = w.find<shared::MLabel>("problemText")->text();
    EXPECT_EQ(problem, QStringLiteral("A field is narrower than 250 mm."));

    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
    QCoreApplication::processEvents();
    const l10n::S sq(l10n::Lang::sq);
    EXPECT_EQ(state.pricings(), pricings) << "a language switch prices nothing";
    EXPECT_EQ(state.figures(), figures);
    EXPECT_NE(w.title(), title);
    EXPECT_EQ(w.title(), state.itemName(sq));
    EXPECT_EQ(w.subtitle(), subtitle) << "sizes, system, Uw and weight need no words";
    EXPECT_EQ(w.find<shared::MLabel>("problemText")->text(), state.priced(sq)->problemLine);
    EXPECT_NE(w.find<shared::MLabel>("problemText")->text(), problem);
    EXPECT_NE(state.priced(sq)->extras[1].name, state.priced(l10n::S(l10n::Lang::en))->extras[1].name);
    // Counted once more because the lines above asked for the prices in two languages, and neither
    // request may price again.
    EXPECT_EQ(state.pricings(), pricings);
}

} // namespace
