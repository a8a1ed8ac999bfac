// The configurator's top bar as the user meets it: which buttons there are, what a tap on a dimmed one
// does, and titles that never wrap.

#include "features/configurator/top_bar.h"
#include "grab_on_failure.h"
#include "l10n/strings_scope.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using mirovel::features::configurator::ElidedText;
using mirovel::features::configurator::IconBtn;
using mirovel::features::configurator::TopBar;
using mirovel::features::configurator::TopBarState;

class TopBarTest : public ::testing::Test
{
protected:
    // m_bar is declared before m_grab, so it exists when m_grab takes its raw pointer and is
    // destroyed after it. Reversing the two members would hand m_grab a pointer from an unset
    // unique_ptr.
    TopBarTest() : m_bar(new TopBar), m_grab(m_bar.get())
    {
        m_bar->resize(600, 56);
        m_bar->show();
    }

    template <typename T> T *find(const char *name) const
    {
        return m_bar->findChild<T *>(QString::fromLatin1(name));
    }

    // Gives a state with every action wired; tests then take single parts away. The callbacks
    // capture the fixture and append to m_calls, so a test reads both which actions ran and in
    // what order.
    TopBarState full()
    {
        TopBarState state;
        state.onClose = [this] { m_calls.push_back("close"); };
        state.onRename = [this] { m_calls.push_back("rename"); };
        state.title = QStringLiteral("P1 · Dritare");
        state.subtitle = QStringLiteral("1300 × 1400 mm");
        state.onUndo = [this] { m_calls.push_back("undo"); };
        state.onRedo = [this] { m_calls.push_back("redo"); };
        return state;
    }

    std::unique_ptr<TopBar> m_bar;
    mirovel::test::GrabOnFailure m_grab;
    std::vector<std::string> m_calls;
};

TEST_F(TopBarTest, WithoutACloseActionThereIsNoCloseButtonNorItsGap)
{
    TopBarState state = full();
    m_bar->setState(state);
    // Pending layout work has to run before geometry is read, here and after the second setState.
    QApplication::processEvents();
    EXPECT_TRUE(find<IconBtn>("closeButton")->isVisible());
    const int titleWithClose = find<QWidget>("titleButton")->geometry().left();
    // 20 px margin, 34 px button and 12 px gap put the title at 66. Without the button it must
    // fall back to 20, so a hidden button that kept its gap would fail below.
    EXPECT_EQ(titleWithClose, 20 + 34 + 12);

    state.onClose = {};
    m_bar->setState(state);
    QApplication::processEvents();
    EXPECT_FALSE(find<IconBtn>("closeButton")->isVisible());
    EXPECT_EQ(find<QWidget>("titleButton")->geometry().left(), 20);
}

TEST_F(TopBarTest, UndoAndRedoAreDimmedAndDoNothingWhileTheirListsAreEmpty)
{
    TopBarState state = full();
    state.canUndo = false;
    state.canRedo = true;
    m_bar->setState(state);
    auto *undo = find<IconBtn>("undoButton");
    auto *redo = find<IconBtn>("redoButton");
    QTest::mouseClick(undo, Qt::LeftButton);
    QTest::mouseClick(redo, Qt::LeftButton);
    // Undo is clicked first, so had it run, the list would be undo, redo. One equality thus covers
    // both buttons.
    EXPECT_EQ(m_calls, std::vector<std::string>{"redo"});
    EXPECT_FALSE(undo->isActive());
    const auto &s = mirovel::l10n::StringsScope::instance().s();
    EXPECT_EQ(undo->toolTip(), s.undo() + QStringLiteral("  ⌘Z")) << "the tooltip still shows";
    EXPECT_EQ(redo->toolTip(), s.redo() + QStringLiteral("  ⇧⌘Z"));
}

TEST_F(TopBarTest, TitleRenamesOnlyWithARenameAction)
{
    TopBarState state = full();
    m_bar->setState(state);
    QTest::mouseClick(find<QWidget>("titleButton"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(m_calls, std::vector<std::string>{"rename"});

    state.onRename = {};
    m_bar->setState(state);
    // Drops the "rename" recorded by the first click, so anything found afterwards comes from the
    // second.
    m_calls.clear();
    QTest::mouseClick(find<QWidget>("titleButton"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(m_calls.empty());
}

TEST_F(TopBarTest, LongTitleAndSummaryAreCutWithAnEllipsis)
{
    TopBarState state = full();
    // 200 wide letters cannot fit a 600 px bar, so both texts are forced to shorten.
    state.title = QString(200, QLatin1Char('W'));
    state.subtitle = QString(200, QLatin1Char('9'));
    m_bar->setState(state);
    QApplication::processEvents();
    for (const char *name : {"positionTitle", "positionSubtitle"}) {
        SCOPED_TRACE(name);
        const auto *text = find<ElidedText>(name);
        // 0x2026 is the single ellipsis character, not three dots.
        EXPECT_TRUE(text->shownText().endsWith(QChar(0x2026)));
        EXPECT_LE(text->geometry().right(), m_bar->width());
        // A wrapped text would stand taller than its one-line hint.
        EXPECT_EQ(text->height(), text->sizeHint().height()) << "one line";
    }
    EXPECT_LE(find<QWidget>("titleButton")->geometry().right(),
              find<QWidget>("undoButton")->geometry().left());
}

} // namespace
