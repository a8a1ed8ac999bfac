/*
 * Checks how a colour set is turned into theme data, and how the shared theme puts that data on
 * the running application. The first tests only compare the result of buildTheme with its input
 * set. The later ones change the application's palette, style sheet and style through one instance
 * that keeps its state between tests, so they need a QApplication and a known starting set.
 */
#include "core/theme.h"

#include <QApplication>
#include <QFontInfo>
#include <QSignalSpy>
#include <QStyle>
#include <gtest/gtest.h>

using namespace mirovel::core;

TEST(BuildThemeTest, SchemeFollowsTheSet)
{
    // Needed for the family check below, since QFontInfo reports the font really found, not the
    // one asked for.
    ASSERT_TRUE(Theme::loadFonts());
    for (const MColors *set : {&lightPalette(), &darkPalette()}) {
        SCOPED_TRACE(set->dark ? "dark" : "light");
        const ThemeData t = buildTheme(*set);
        // Compares addresses, so an equal copy of the set would fail.
        EXPECT_EQ(t.colors, set); // the very set that was passed in
        EXPECT_EQ(t.scheme.dark, set->dark);
        EXPECT_EQ(t.scheme.primary, set->primary);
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
    // The value reads as alpha, red, green, blue: FF is fully opaque, then 0F, 10, 11.
    EXPECT_EQ(buildTheme(darkPalette()).scheme.onError.rgba(), 0xFF0F1011u);
    EXPECT_EQ(buildTheme(lightPalette()).scheme.onError, QColor(Qt::white));
}

// In light mode the tooltip swaps the page's ink and background; in dark mode it keeps the ink for
// text and lies on the surface colour.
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
    // Sets a known start before the spy listens, so a signal from this call isn't counted.
    theme.setDark(false);
    QSignalSpy spy(&theme, &Theme::changed);

    theme.setDark(true);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(Theme::colors().dark);
    EXPECT_EQ(&Theme::colors(), &darkPalette());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), darkPalette().bg);
    // The style sheet must be rebuilt on a switch as well, not just the palette.
    EXPECT_TRUE(qApp->styleSheet().contains(darkPalette().surface.name()));

    theme.setDark(true); // same set: nothing to announce
    EXPECT_EQ(spy.count(), 1);

    // Gives the second signal and leaves the shared instance light for later tests.
    theme.setDark(false);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), lightPalette().bg);
}

TEST(ThemeTest, ToolTipsWaitFourHundredMilliseconds)
{
    // Makes sure the theme exists before the style is asked, even when this test runs alone.
    Theme::instance();
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 400);
}
