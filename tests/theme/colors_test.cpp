/*
 * Pins the light and dark colour sets to one table of expected values, then checks named fields
 * against the role lookup and tries the two helpers that derive a colour from another. The table
 * is the reference for both sets, so changing a colour in the theme means changing its row here
 * too. The palettes are read through lightPalette() and darkPalette(), and nothing here switches
 * the running theme.
 */
#include "theme/colors.h"

#include <gtest/gtest.h>
#include <vector>

using namespace mirovel::theme;

namespace {

struct RoleCase
{
    const char *name;
    ColorRole role;
    QRgb light;
    QRgb dark;
};

// Values are written as QRgb, 0xAARRGGBB. The loop below walks these rows, not the enum, so a new
// role stays unchecked until it gets a row.
const std::vector<RoleCase> kRoles = {
    {"bg", ColorRole::bg, 0xFFF4F2ED, 0xFF0F1011},
    {"panel", ColorRole::panel, 0xFFFBFAF7, 0xFF17181B},
    {"surface", ColorRole::surface, 0xFFFFFFFF, 0xFF1E2023},
    {"sunken", ColorRole::sunken, 0xFFECE9E2, 0xFF0A0B0C},
    {"line", ColorRole::line, 0xFFE0DCD3, 0xFF2A2C30},
    {"lineStrong", ColorRole::lineStrong, 0xFFC9C4B8, 0xFF3A3D42},
    {"ink", ColorRole::ink, 0xFF17181A, 0xFFECEAE4},
    {"ink2", ColorRole::ink2, 0xFF54565B, 0xFFA3A29C},
    {"ink3", ColorRole::ink3, 0xFF6B6D72, 0xFF83827D},
    {"accent", ColorRole::accent, 0xFFE4521B, 0xFFFF6B35},
    {"accentSolid", ColorRole::accentSolid, 0xFFC2410C, 0xFFFF6B35},
    {"onAccent", ColorRole::onAccent, 0xFFFFFFFF, 0xFF0F1011},
    {"accentInk", ColorRole::accentInk, 0xFFB83E0E, 0xFFFF8A5C},
    {"accentSoft", ColorRole::accentSoft, 0xFFFBE6DC, 0xFF2B1810},
    {"primary", ColorRole::primary, 0xFF17181A, 0xFFECEAE4},
    {"onPrimary", ColorRole::onPrimary, 0xFFFFFFFF, 0xFF0F1011},
    {"danger", ColorRole::danger, 0xFFB42318, 0xFFF27A86},
    {"dangerSoft", ColorRole::dangerSoft, 0xFFFBE4E1, 0xFF2A1416},
    {"warn", ColorRole::warn, 0xFF8A5A00, 0xFFE3A93B},
    {"warnSoft", ColorRole::warnSoft, 0xFFF7EDD5, 0xFF29210F},
    {"success", ColorRole::success, 0xFF1F6B45, 0xFF4FBF86},
    {"successSoft", ColorRole::successSoft, 0xFFE1F0E7, 0xFF10261B},
    {"info", ColorRole::info, 0xFF2E5C8A, 0xFF7FA8D6},
    {"infoSoft", ColorRole::infoSoft, 0xFFE3EBF4, 0xFF121D29},
    {"stroke", ColorRole::stroke, 0xFF17181A, 0xFFECEAE4},
    {"strokeSoft", ColorRole::strokeSoft, 0xFF8B8D91, 0xFF6E6F72},
    {"glass", ColorRole::glass, 0xFFE6ECEC, 0xFF1A2224},
};

} // namespace

TEST(MColorsTest, BothSetsHoldEveryRoleExactly)
{
    for (const RoleCase &c : kRoles) {
        SCOPED_TRACE(c.name);
        // rgba() includes the alpha byte, so a role that became translucent fails as well as one
        // with another hue.
        EXPECT_EQ(lightPalette().role(c.role).rgba(), c.light);
        EXPECT_EQ(darkPalette().role(c.role).rgba(), c.dark);
    }
    EXPECT_FALSE(lightPalette().dark);
    EXPECT_TRUE(darkPalette().dark);
}

TEST(MColorsTest, FieldsAndRolesAgree)
{
    // A role switch that returns the wrong field would pass the table above
    // only by accident; check the named fields too.
    EXPECT_EQ(lightPalette().accentSolid, lightPalette().role(ColorRole::accentSolid));
    EXPECT_EQ(darkPalette().glass, darkPalette().role(ColorRole::glass));
    EXPECT_EQ(darkPalette().strokeSoft, darkPalette().role(ColorRole::strokeSoft));
}

TEST(MColorsTest, MixMovesTowardTargetAndKeepsAlpha)
{
    const QColor black(0, 0, 0);
    // Each channel moves 12% of the way from 0 to 255: 30.6, which must round to 31 and not be cut
    // to 30.
    EXPECT_EQ(mixColors(black, Qt::white, 0.12), QColor(31, 31, 31));
    EXPECT_EQ(mixColors(QColor(200, 100, 0), Qt::black, 0.5), QColor(100, 50, 0));
    // An amount of 0 leaves the first colour as it is, and the alpha of 128 must come from it, not
    // from white's 255.
    EXPECT_EQ(mixColors(QColor(10, 20, 30, 128), Qt::white, 0.0).alpha(), 128);
    // 0.6 of 255 is 153.
    EXPECT_EQ(withOpacity(Qt::red, 0.6).alpha(), 153);
}
