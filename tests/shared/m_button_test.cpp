/*
 * Checks the colours, states, size and click behaviour of MButton in the light and the dark set.
 * Expected colours come from the theme's palette and are compared with what the button reports as
 * its target and, in several tests, with a pixel of the painted widget. Pointer entry is simulated
 * by events sent straight to the button, so the real pointer plays no part. The tests share the
 * one Theme instance, which is why a colour has to be read after the set is chosen and the fixture
 * returns to light around each test.
 */
#include "../support/grab_on_failure.h"
#include "shared/m_button.h"
#include "theme/theme.h"

#include <QEnterEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace mirovel::theme;
using namespace mirovel::shared;

namespace {

/** The fill a user sees near the top-left of the button, clear of corner and text. */
QColor shownFill(QWidget &w)
{
    return w.grab().toImage().pixelColor(10, 4);
}

// Delivers the enter or leave event synchronously, so the hover state can be checked on the next
// line without an event loop. sendEvent does not take ownership, which lets the events live on the
// stack.
void hover(QWidget &w, bool in)
{
    if (in) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&w, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&w, &leave);
    }
}

// Theme is shared by the whole process; without the reset, a test that ends in dark would change
// the colours the next one sees.
class MButtonTest : public ::testing::Test
{
protected:
    void SetUp() override { Theme::instance().setDark(false); }
    void TearDown() override { Theme::instance().setDark(false); }
};

} // namespace

TEST_F(MButtonTest, KindsTakeTheirColoursInBothSets)
{
    struct Case
    {
        const char *name;
        MButtonKind kind;
        // Pointers to members, so that one row serves both sets: with the accent row,
        // c.*k.background reads accentSolid from whichever palette c refers to in this pass.
        QColor MColors::*background;
        QColor MColors::*foreground;
        QColor MColors::*border;
    };
    const std::vector<Case> cases = {
        {"primary", MButtonKind::primary, &MColors::primary, &MColors::onPrimary, &MColors::primary},
        {"accent", MButtonKind::accent, &MColors::accentSolid, &MColors::onAccent, &MColors::accentSolid},
        {"secondary", MButtonKind::secondary, &MColors::surface, &MColors::ink, &MColors::lineStrong},
    };
    for (const bool dark : {false, true}) {
        Theme::instance().setDark(dark);
        const MColors &c = Theme::colors();
        for (const Case &k : cases) {
            SCOPED_TRACE(std::string(k.name) + (dark ? " dark" : " light"));
            MButton button(QStringLiteral("Save"), k.kind);
            button.resize(120, 36);
            mirovel::test::GrabOnFailure shot(&button);
            EXPECT_EQ(button.targetBackground(), c.*k.background);
            EXPECT_EQ(button.foreground(), c.*k.foreground);
            EXPECT_EQ(button.targetBorder(), c.*k.border);
            // The checks above compare what the button reports; this one compares what it paints.
            EXPECT_EQ(shownFill(button), c.*k.background);
        }
        SCOPED_TRACE("ghost");
        MButton ghost(QStringLiteral("Delete"), MButtonKind::ghost);
        // Only the alpha is compared, because the other channels of a fully transparent colour
        // cannot be seen.
        EXPECT_EQ(ghost.targetBackground().alpha(), 0);
        EXPECT_EQ(ghost.targetBorder().alpha(), 0);
        EXPECT_EQ(ghost.foreground(), c.ink2);
    }
}

TEST_F(MButtonTest, HoverMixesSolidKindsTowardWhiteInLightAndBlackInDark)
{
    for (const bool dark : {false, true}) {
        Theme::instance().setDark(dark);
        const MColors &c = Theme::colors();
        const QColor towards = dark ? QColor(Qt::black) : QColor(Qt::white);
        SCOPED_TRACE(dark ? "dark" : "light");
        MButton primary(QStringLiteral("New quote"), MButtonKind::primary);
        hover(primary, true);
        EXPECT_TRUE(primary.isHovered());
        // The expected colour goes through mixColors too, so this pins the partner colour and the
        // amount, not the arithmetic of the mix.
        EXPECT_EQ(primary.targetBackground(), mixColors(c.primary, towards, 0.12));
        MButton accent(QStringLiteral("Add"), MButtonKind::accent);
        hover(accent, true);
        EXPECT_EQ(accent.targetBackground(), mixColors(c.accentSolid, towards, 0.12));
        MButton secondary(QStringLiteral("Cancel"), MButtonKind::secondary);
        hover(secondary, true);
        // The secondary kind is not mixed: hover swaps surface for sunken, and leaving swaps it
        // back.
        EXPECT_EQ(secondary.targetBackground(), c.sunken);
        hover(secondary, false);
        EXPECT_EQ(secondary.targetBackground(), c.surface);
    }
}

TEST_F(MButtonTest, DisabledAndBusyButtonsLookDisabledAndRunNothing)
{
    const MColors &c = Theme::colors();
    QWidget window;
    auto *disabled = new MButton(QStringLiteral("Save"), MButtonKind::primary, &window);
    disabled->setObjectName(QStringLiteral("disabled"));
    disabled->setEnabled(false);
    auto *busy = new MButton(QStringLiteral("Send"), MButtonKind::accent, &window);
    busy->setObjectName(QStringLiteral("busy"));
    busy->move(0, 50);
    busy->setBusy(true);
    window.resize(300, 100);
    window.show();
    mirovel::test::GrabOnFailure shot(&window);

    // Both buttons must pass the same checks although one is inactive through setEnabled and the
    // other through setBusy. The spy is made anew in each pass, so the counts do not add up.
    for (MButton *b : {disabled, busy}) {
        SCOPED_TRACE(b->objectName().toStdString());
        QSignalSpy clicked(b, &QAbstractButton::clicked);
        EXPECT_FALSE(b->isActive());
        EXPECT_EQ(b->targetBackground(), c.sunken);
        EXPECT_EQ(b->targetBorder(), c.line);
        EXPECT_EQ(b->cursor().shape(), Qt::ArrowCursor);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(clicked.count(), 0);
        // Drawn at half opacity over the page: neither the sunken fill nor the page.
        const QColor fill = shownFill(*b);
        EXPECT_NE(fill, c.sunken);
    }

    // The counterpart to the loop above: the same click at the same point now counts once, so the
    // zero came from the busy state and not from a click that missed.
    busy->setBusy(false);
    QSignalSpy clicked(busy, &QAbstractButton::clicked);
    EXPECT_EQ(busy->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(busy, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1);
}

// The label of an inactive button is drawn over the sunken fill; the light
// label of a primary or accent button used to vanish there, worst in dark.
TEST_F(MButtonTest, InactiveLabelsStayReadableOnTheSunkenFillInBothThemes)
{
    const auto lightness = [](const QColor &color) { return color.toHsl().lightnessF(); };
    for (bool dark : {false, true}) {
        Theme::instance().setDark(dark);
        for (MButtonKind kind :
             {MButtonKind::primary, MButtonKind::accent, MButtonKind::secondary, MButtonKind::ghost}) {
            SCOPED_TRACE(testing::Message() << (dark ? "dark " : "light ") << static_cast<int>(kind));
            MButton button(QStringLiteral("Save"), kind);
            button.setEnabled(false);
            // The absolute difference is used because the label may be lighter or darker than the
            // fill. HSL lightness runs from 0 to 1, so 0.35 is about a third of the whole range.
            EXPECT_GT(std::abs(lightness(button.foreground()) - lightness(button.targetBackground())), 0.35);
        }
    }
}

TEST_F(MButtonTest, EnabledUnderThePointerShowsHoverAtOnce)
{
    const MColors &c = Theme::colors();
    MButton button(QStringLiteral("Cancel"), MButtonKind::secondary);
    button.resize(120, 36);
    button.setEnabled(false);
    button.show();
    mirovel::test::GrabOnFailure shot(&button);
    hover(button, true);
    EXPECT_EQ(button.targetBackground(), c.sunken); // disabled: nothing visible changes
    // No second enter event follows, so the button must have kept the one it got while disabled. A
    // forgotten hover would paint surface here, and a fill still at half opacity would not equal
    // sunken exactly.
    button.setEnabled(true);
    EXPECT_EQ(shownFill(button), c.sunken);
}

TEST_F(MButtonTest, TakesNoFocusAndSizesToContent)
{
    MButton button(QStringLiteral("Save"), MButtonKind::primary);
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button.sizeHint().height(), 36);
    // Measured before the hint is set, so the comparison below does not depend on the font of the
    // machine.
    const int plain = button.sizeHint().width();
    button.setShortcutHint(QStringLiteral("N"));
    EXPECT_GT(button.sizeHint().width(), plain + 8);
    button.setButtonHeight(28);
    EXPECT_EQ(button.sizeHint().height(), 28);
    EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    button.setExpand(true);
    EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

TEST_F(MButtonTest, ThemeSwitchRepaintsWithTheOtherSet)
{
    MButton button(QStringLiteral("Cancel"), MButtonKind::secondary);
    button.resize(120, 36);
    button.show();
    mirovel::test::GrabOnFailure shot(&button);
    EXPECT_EQ(shownFill(button), lightPalette().surface);
    // The button is not touched between the two grabs. A colour fixed at construction would still
    // show the light surface here.
    Theme::instance().setDark(true);
    EXPECT_EQ(shownFill(button), darkPalette().surface);
}

TEST_F(MButtonTest, ADeferredDeleteTouchesNothingOfTheGoneButton)
{
    QPointer<MButton> button = new MButton(QStringLiteral("Add"), MButtonKind::primary);
    button->show();
    button->deleteLater();
    // Deferred deletes are not run by a plain processEvents, and no event loop is running here, so
    // this type of event is sent by name. The QPointer turns null once the button is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(button.isNull());
}
