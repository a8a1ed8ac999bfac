/*
 * Checks the text styles in two stages: first the numbers a style carries (size, line, weight,
 * tracking, features), then the fonts Qt really picks for them. The second stage needs the theme's
 * fonts loaded, so that test loads them itself. Line height is held as a multiple of the size and
 * tracking as finished letter spacing, which is why the expected values are computed from the
 * size.
 */
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QFontInfo>
#include <gtest/gtest.h>
#include <vector>

using namespace mirovel::theme;

// The class is the weight rounded to hundreds and held within 100 to 900: 450 is 4.5 hundreds and
// goes up to 500, 449 goes down to 400, 40 would round to 0 and is raised to 100, and 1000 is
// lowered to 900.
TEST(MTextTest, WeightClassRoundsHalfAwayAndClamps)
{
    struct Case
    {
        double weight;
        int weightClass;
    };
    for (const Case &c : std::vector<Case>{
             {450, 500}, {449, 400}, {40, 100}, {1000, 900}, {400, 400}, {550, 600}, {0, 100}, {949, 900}}) {
        SCOPED_TRACE(c.weight);
        const MTextStyle s = MText::make(14, 20, c.weight, 0);
        EXPECT_EQ(s.weightClass, c.weightClass);
        // The axis keeps the exact weight asked for: 450 stays 450 there although its class is
        // 500.
        EXPECT_DOUBLE_EQ(s.weightAxis, c.weight);
    }
}

TEST(MTextTest, HeightAndSpacingFollowSizeLineAndTracking)
{
    EXPECT_DOUBLE_EQ(MText::body().height, 22.0 / 14.0);
    EXPECT_DOUBLE_EQ(MText::body().letterSpacing, 0.0);
    // Tracking is a fraction of the size: 44 times -0.03 gives -1.32.
    EXPECT_NEAR(MText::displayL().letterSpacing, -1.32, 1e-12);
    EXPECT_DOUBLE_EQ(MText::body().lineHeight(), 22.0);
    EXPECT_DOUBLE_EQ(MText::dimension().lineHeight(), 12.0);
}

TEST(MTextTest, EveryStyleMatchesItsRow)
{
    struct Row
    {
        const char *name;
        // A reference, so the style it is bound to has to outlive the table.
        const MTextStyle &style;
        double size, line;
        int weight;
        double tracking;
        bool mono;
    };
    const std::vector<Row> rows = {
        {"displayL", MText::displayL(), 44, 48, 400, -0.03, false},
        {"headingL", MText::headingL(), 28, 34, 500, -0.02, false},
        {"headingM", MText::headingM(), 20, 28, 500, -0.01, false},
        {"headingS", MText::headingS(), 16, 24, 600, -0.005, false},
        {"bodyL", MText::bodyL(), 17, 28, 400, -0.005, false},
        {"body", MText::body(), 14, 22, 400, 0, false},
        {"bodyS", MText::bodyS(), 13, 20, 400, 0, false},
        {"label", MText::label(), 12, 16, 500, 0.01, false},
        {"overline", MText::overline(), 11, 16, 500, 0.08, true},
        {"num", MText::num(), 14, 22, 400, -0.01, true},
        {"numS", MText::numS(), 12, 16, 400, 0, true},
        {"numM", MText::numM(), 20, 26, 400, -0.02, true},
        {"numL", MText::numL(), 32, 36, 400, -0.03, true},
        {"dimension", MText::dimension(), 11, 12, 500, 0.02, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_DOUBLE_EQ(r.style.size, r.size);
        EXPECT_NEAR(r.style.lineHeight(), r.line, 1e-9);
        EXPECT_EQ(r.style.weightClass, r.weight);
        // The row gives tracking relative to the size; for overline 0.08 times 11 makes 0.88.
        EXPECT_NEAR(r.style.letterSpacing, r.tracking * r.size, 1e-12);
        EXPECT_EQ(r.style.mono, r.mono);
        // Tabular figures everywhere, slashed zeros on the mono face only.
        EXPECT_TRUE(r.style.features.contains(QStringLiteral("tnum")));
        EXPECT_EQ(r.style.features.contains(QStringLiteral("zero")), r.mono);
        EXPECT_EQ(r.style.family(), QString::fromLatin1(r.mono ? kMonoFamily : kSansFamily));
    }
}

TEST(MTextTest, WeightCopyKeepsFaceAndFeatures)
{
    const MTextStyle s = MText::weight(MText::num(), 600);
    EXPECT_TRUE(s.mono);
    EXPECT_EQ(s.weightClass, 600);
    EXPECT_DOUBLE_EQ(s.weightAxis, 600);
    EXPECT_TRUE(s.features.contains(QStringLiteral("zero")));
    EXPECT_DOUBLE_EQ(s.size, MText::num().size);
    EXPECT_DOUBLE_EQ(s.letterSpacing, MText::num().letterSpacing);
}

TEST(MTextTest, FontsResolveToTheShippedFaces)
{
    // Without the loaded faces Qt would put another family in their place and the checks below
    // would say nothing about the styles.
    ASSERT_TRUE(Theme::loadFonts());
    struct Case
    {
        // Held by value, so a style made on the spot by MText::weight lives as long as its case.
        const MTextStyle style;
        const char *family;
        const char *styleName;
    };
    const std::vector<Case> cases = {
        {MText::body(), kSansFamily, "Regular"},
        {MText::label(), kSansFamily, "Medium"},
        {MText::headingS(), kSansFamily, "SemiBold"},
        {MText::num(), kMonoFamily, "Regular"},
        {MText::weight(MText::num(), 600), kMonoFamily, "SemiBold"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.styleName);
        // QFontInfo tells which font was matched, not which was requested, so a silent substitute
        // shows up here.
        const QFontInfo info(c.style.font());
        EXPECT_EQ(info.family(), QString::fromLatin1(c.family));
        EXPECT_EQ(info.styleName(), QString::fromLatin1(c.styleName));
        EXPECT_EQ(info.pixelSize(), qRound(c.style.size));
    }
}

TEST(MTextTest, FractionalSizeKeepsItsPixelSize)
{
    const QFont f = MText::overline().withSize(10.5).font();
    // Points times 96/72 gives pixels at 96 dpi. The tolerance of 0.6 lets a font engine round
    // 10.5 to 10 or 11.
    EXPECT_NEAR(QFontInfo(f).pointSizeF() * 96.0 / 72.0, 10.5, 0.6);
    // A copy in another size keeps the spacing it had: 0.88 from size 11, not 0.84 worked out anew
    // for 10.5.
    EXPECT_DOUBLE_EQ(MText::overline().withSize(10.5).letterSpacing, MText::overline().letterSpacing);
}
