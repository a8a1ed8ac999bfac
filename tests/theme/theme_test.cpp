/*
 * Checks the theme at two levels: the data buildTheme derives from a colour set, and what the
 * shared Theme object does to the running application when it switches. The first group builds its
 * data directly and leaves the application's theme alone. The second works on the one Theme
 * instance, the application's palette, style and style sheet, which later tests in the same run
 * share, so the tests that switch choose their starting set and end on light.
 */
#include "theme/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace mirovel::theme;

TEST(BuildThemeTest, SchemeFollowsTheSet)
{
    // The family check at the end of the loop asks for the matched font, so the faces have to be
    // loaded first.
    ASSERT_TRUE(Theme::loadFonts());
    for (const MColors *set : {&lightPalette(), &darkPalette()}) {
        SCOPED_TRACE(set->dark ? "dark" : "light");
        const ThemeData t = buildTheme(*set);
        // Compares addresses: the theme data points to the set itself, so a copy with equal
        // colours would fail.
        EXPECT_EQ(t.colors, set); // the very set that was passed in
        EXPECT_EQ(t.scheme.dark, set->dark);
        EXPECT_EQ(t.scheme.primary, set->primary);
        // The secondary colour comes from accentSolid, not accent; the two differ in the light
        // set.
        EXPECT_EQ(t.scheme.secondary, set->accentSolid);
        EXPECT_EQ(t.scheme.onSecondary, set->onAccent);
        EXPECT_EQ(t.scheme.error, set->danger);
        EXPECT_EQ(t.scheme.surfaceContainerHighest, set->sunken);
        EXPECT_EQ(t.scheme.outline, set->lineStrong);
        EXPECT_EQ(t.scheme.outlineVariant, set->line);
        EXPECT_EQ(t.palette.color(QPalette::Window), set->bg);
        EXPECT_EQ(t.palette.color(QPalette::Text), set->ink);
        EXPECT_EQ(t.palette.color(QPalette::Highlight), set->accentSoft);
        EXPECT_EQ(t.highlight, withOpacity(set->sunken, 0.6));
        EXPECT_EQ(t.hover, withOpacity(set->sunken, 0.7));
        EXPECT_EQ(t.tooltipDelayMs, 400);
        EXPECT_EQ(QFontInfo(t.font).family(), QString::fromLatin1(kSansFamily));
    }
}

TEST(BuildThemeTest, OnErrorIsDarkBackgroundOrWhite)
{
    // The same value as the dark set's bg.
    EXPECT_EQ(buildTheme(darkPalette()).scheme.onError.rgba(), 0xFF0F1011u);
    EXPECT_EQ(buildTheme(lightPalette()).scheme.onError, QColor(Qt::white));
}

// In light, the tooltip swaps ink and background; in dark it takes the surface colour with normal
// ink.
TEST(BuildThemeTest, TooltipIsInverseInLightAndRaisedInDark)
{
    const ThemeData light = buildTheme(lightPalette());
    EXPECT_EQ(light.tooltipFill, lightPalette().ink);
    EXPECT_EQ(light.tooltipText, lightPalette().bg);
    const ThemeData dark = buildTheme(darkPalette());
    EXPECT_EQ(dark.tooltipFill, darkPalette().surface);
    EXPECT_EQ(dark.tooltipText, darkPalette().ink);
    EXPECT_TRUE(light.styleSheet.contains(QStringLiteral("QToolTip")));
}

TEST(ThemeTest, SwitchAppliesTheOtherSetAndSignalsOnce)
{
    Theme &theme = Theme::instance();
    // Set before the spy exists, so a switch away from whatever an earlier test left is not
    // counted.
    theme.setDark(false);
    QSignalSpy spy(&theme, &Theme::changed);

    theme.setDark(true);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(Theme::colors().dark);
    EXPECT_EQ(&Theme::colors(), &darkPalette());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), darkPalette().bg);
    // name() gives the colour as #rrggbb, so the application's style sheet has to spell the dark
    // surface in that form, #1e2023.
    EXPECT_TRUE(qApp->styleSheet().contains(darkPalette().surface.name()));

    theme.setDark(true); // same set: nothing to announce
    EXPECT_EQ(spy.count(), 1);

    theme.setDark(false);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), lightPalette().bg);
}

TEST(ThemeTest, ToolTipsWaitFourHundredMilliseconds)
{
    // The result is dropped: the call makes sure the theme exists before the application's style
    // is asked, also when this test runs alone.
    Theme::instance();
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 400);
}

TEST(ThemeTest, DropDownsShowTheirArrowInBothThemes)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Theme::instance().setDark(dark);
        QComboBox combo;
        combo.addItem(QStringLiteral("Profilet"));
        combo.setCurrentIndex(-1); // nothing chosen yet: only the arrow tells it from a text field
        combo.resize(220, 42);
        combo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
        const QImage image = combo.grab().toImage();
        const QColor ground = Theme::colors().surface;
        int strokes = 0;
        // The drop-down's 24 pixels at the right end, inside the border: ink on the field's ground.
        for (int y = 4; y < image.height() - 4; ++y) {
            // For a box 220 wide and 42 high at a pixel ratio of 1, the loops cover columns 198 to
            // 215 and rows 4 to 37.
            for (int x = image.width() - 22; x < image.width() - 4; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Sums the differences of the three channels. The light set's ink on its surface
                // scores 692, while faint edge pixels of 60 or less are left out.
                if (std::abs(pixel.red() - ground.red()) + std::abs(pixel.green() - ground.green()) +
                        std::abs(pixel.blue() - ground.blue()) >
                    60)
                    ++strokes;
            }
        }
        EXPECT_GT(strokes, 8) << "an arrow is drawn";
    }
    // The theme is shared by the whole run, so light is put back for the tests that follow.
    Theme::instance().setDark(false);
}
