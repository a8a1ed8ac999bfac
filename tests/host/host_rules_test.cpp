// The host's rules without a window system. The same program runs natively and, cross-built for
// Windows, under wine, so both hosts are held to one table.

#include "host/host_rules.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

using namespace mirovel::host;

namespace mirovel::host {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of Rect. With it a failed comparison reads "1440×900 at 40,40" instead of a dump of bytes.
void PrintTo(const Rect &rect, std::ostream *out)
{
    *out << rect.width << "×" << rect.height << " at " << rect.x << "," << rect.y;
}
} // namespace mirovel::host

namespace {

struct ScaleCase
{
    // Each expected value is the 96 dpi value times dpi / 96. At 120 that gives 40 → 50, 1440 →
    // 1800 and 900 → 1125.
    int dpi;
    Rect expected;
};

} // namespace

TEST(HostRules, ScalesTheWindowForTheScreensDpiCuttingTowardZero)
{
    const ScaleCase cases[] = {
        {96, {40, 40, 1440, 900}},   {120, {50, 50, 1800, 1125}},
        {144, {60, 60, 2160, 1350}}, {128, {53, 53, 1920, 1200}}, // 53.33 cut, not rounded
        {192, {80, 80, 2880, 1800}},
    };
    for (const ScaleCase &row : cases) {
        SCOPED_TRACE(row.dpi);
        // The fields are compared one by one below, so a failure names the coordinate that is off
        // and the trace names the dpi.
        const Rect rect = scaleRect(kWindowOrigin, kWindowSize, row.dpi);
        EXPECT_EQ(rect.x, row.expected.x);
        EXPECT_EQ(rect.y, row.expected.y);
        EXPECT_EQ(rect.width, row.expected.width);
        EXPECT_EQ(rect.height, row.expected.height);
    }
    // Negative positions (a monitor left of the main one) cut toward zero as well.
    EXPECT_EQ(scaleRect({-40, -1}, {1, 1}, 128), (Rect{-53, -1, 1, 1}));
}

TEST(HostRules, TheOpeningWindowFitsTheFreePartOfItsScreen)
{
    struct FitCase
    {
        const char *screen;
        Rect area;
        Rect expected;
    };
    // The unscaled window covers 40 to 1480 across and 40 to 940 down. That is why an area of 1480
    // by 940 is the smallest from 0,0 that leaves it untouched.
    const Rect opening{kWindowOrigin.x, kWindowOrigin.y, kWindowSize.width, kWindowSize.height};
    // A side that is too long is cut to the area, and the window then moves only as far as it
    // must. Under the panel, y goes from 40 to 60 and the height stays, as 60 + 900 = 960 ends
    // above 1080. On the low screen the height drops to 700, which leaves only y = 0, while x
    // keeps its 40. An empty area changes nothing.
    const FitCase cases[] = {
        {"room to spare", {0, 0, 1920, 1040}, opening},
        {"just room", {0, 0, 1480, 940}, opening},
        {"as large as the window", {0, 0, 1440, 900}, {0, 0, 1440, 900}},
        {"a laptop's, below a task bar", {0, 0, 1366, 728}, {0, 0, 1366, 728}},
        {"a panel on top", {0, 60, 1920, 1020}, {40, 60, 1440, 900}},
        {"wide but low", {0, 0, 2560, 700}, {40, 0, 1440, 700}},
        {"a monitor left of the main one", {-1280, 0, 1280, 1024}, {-1280, 40, 1280, 900}},
        {"no free part known", {0, 0, 0, 0}, opening},
    };
    for (const FitCase &row : cases) {
        SCOPED_TRACE(row.screen);
        EXPECT_EQ(fitInside(opening, row.area), row.expected);
        EXPECT_EQ(fitInside(opening, row.area, kWindowMinimumWidth), row.expected)
            << "the least width plays no part on these screens";
    }
    // A screen narrower than the window's least width: the window keeps it, from the left edge.
    const FitCase narrow[] = {
        {"a narrow screen", {0, 0, 480, 1000}, {0, 40, kWindowMinimumWidth, 900}},
        {"a narrow screen right of the main one", {1920, 0, 480, 800}, {1920, 0, kWindowMinimumWidth, 800}},
        {"just the least width", {0, 0, kWindowMinimumWidth, 800}, {0, 0, kWindowMinimumWidth, 800}},
    };
    for (const FitCase &row : narrow) {
        SCOPED_TRACE(row.screen);
        // The least width wins over the area, so the window may reach past the right edge. Height
        // has no such limit: on the second screen 900 is cut to 800 and y moves to 0.
        EXPECT_EQ(fitInside(opening, row.area, kWindowMinimumWidth), row.expected);
    }
}

TEST(HostRules, TitleBarIsDarkOnlyWhenAppsUseTheDarkTheme)
{
    // Zero alone means dark. Every other number tried, up to the largest 32-bit one, gives light.
    EXPECT_EQ(darkTitleBar(0u), std::optional<bool>(true));
    EXPECT_EQ(darkTitleBar(1u), std::optional<bool>(false));
    EXPECT_EQ(darkTitleBar(2u), std::optional<bool>(false));
    EXPECT_EQ(darkTitleBar(0xFFFFFFFFu), std::optional<bool>(false));
    // Without a value there is no answer at all, which callers can tell apart from an answer of
    // light.
    EXPECT_EQ(darkTitleBar(std::nullopt), std::nullopt);
}

TEST(HostRules, ArgumentsThatAreNotUtf8BecomeEmptyAtTheirPlace)
{
    struct Row
    {
        const char *name;
        // No row may hold a zero byte, because the text travels through c_str() and would end
        // there.
        std::string argument;
        bool valid;
    };
    // The valid rows go up to U+10FFFF, and the bad one after it is the next code point. The
    // overlong rows spell a slash in two, three and four bytes. The surrogate rows are the two
    // ends of the range, U+D800 and U+DFFF.
    const Row rows[] = {
        {"plain", "a", true},
        {"with a space", "b c", true},
        {"two-byte letter", "Prishtin\xc3\xab", true},
        {"three-byte sign", "\xe2\x82\xac", true},
        {"four-byte character", "\xf0\x9f\x98\x80", true},
        {"highest code point", "\xf4\x8f\xbf\xbf", true},
        {"empty", "", true},
        {"stray byte", "\xff", false},
        {"overlong slash", "\xc0\xaf", false},
        {"overlong three-byte", "\xe0\x80\xaf", false},
        {"overlong four-byte", "\xf0\x80\x80\xaf", false},
        {"encoded high surrogate", "\xed\xa0\x80", false},
        {"encoded low surrogate", "\xed\xbf\xbf", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"lone continuation", "ok\x80", false},
        {"cut sequence", "Prishtin\xc3", false},
        {"cut in the middle", "\xe2\x82z", false},
    };
    // The program's name takes place 0, so row i is argument i + 1 and comes back as decoded[i].
    std::vector<std::string> storage{"mirovel"};
    for (const Row &row : rows)
        storage.push_back(row.argument);
    // Pointers are taken only once storage is complete. A later push_back could move the strings
    // and leave earlier pointers dangling.
    std::vector<const char *> argv;
    for (const std::string &text : storage)
        argv.push_back(text.c_str());

    const std::vector<std::string> decoded = decodeArguments(int(argv.size()), argv.data());
    ASSERT_EQ(decoded.size(), std::size(rows)); // the program's name is not among them
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(isValidUtf8(rows[i].argument), rows[i].valid);
        // A bad argument and an empty one both decode to an empty string. Only the validity check
        // above tells these two apart.
        EXPECT_EQ(decoded[i], rows[i].valid ? rows[i].argument : std::string());
    }
}

TEST(HostRules, NoArgumentsBeyondTheProgramsName)
{
    const char *argv[] = {"mirovel", nullptr};
    EXPECT_TRUE(decodeArguments(1, argv).empty());
    // With a count of zero the array must not be read, since it may be null.
    EXPECT_TRUE(decodeArguments(0, nullptr).empty());

    const std::vector<std::string> arguments{"a", "b c"};
    const std::vector<const char *> pointers = argumentPointers(arguments);
    // Two arguments give exactly two pointers, with no closing null, so a receiver has to go by
    // the count.
    ASSERT_EQ(pointers.size(), 2u);
    EXPECT_STREQ(pointers[0], "a");
    EXPECT_STREQ(pointers[1], "b c");
}

TEST(HostRules, OnlyShotsWithAFolderStartTheShotsLibrary)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> arguments;
        bool shots;
    };
    // The word must match exactly and may stand at any place, but something has to follow it.
    const std::vector<Case> cases{
        {"none", {}, false},
        {"a folder after it", {"--shots", "pictures"}, true},
        {"among others", {"-x", "--shots", "pictures", "y"}, true},
        {"no folder after it", {"--shots"}, false},
        {"another word", {"--shot", "pictures"}, false},
        {"the folder alone", {"pictures"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(asksForShots(c.arguments), c.shots);
    }
}
