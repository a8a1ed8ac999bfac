/*
 * Checks the colour pair that quoteChipColors gives for a stored status text, one table row at a
 * time.
 */
#include "domain_widgets/quote_chip.h"

#include <QString>
#include <gtest/gtest.h>
#include <vector>

using namespace mirovel::theme;
using namespace mirovel::domain_widgets;

TEST(QuoteChipTest, QuoteChipColoursByStatusAndMutedForAnyOtherText)
{
    struct Case
    {
        const char *stored;
        ColorRole color;
        ColorRole background;
    };
    // The last two rows pin the fallback: "Sent" differs from "sent" only in its capital, yet gets
    // the same muted pair as an empty text, so the match is case-sensitive. A draft shares that
    // pair, so its row alone can't tell a match from the fallback.
    const std::vector<Case> cases = {
        {"draft", ColorRole::ink2, ColorRole::sunken},
        {"sent", ColorRole::info, ColorRole::infoSoft},
        {"viewed", ColorRole::info, ColorRole::infoSoft},
        {"accepted", ColorRole::success, ColorRole::successSoft},
        {"converted", ColorRole::accentInk, ColorRole::accentSoft},
        {"rejected", ColorRole::danger, ColorRole::dangerSoft},
        {"expired", ColorRole::danger, ColorRole::dangerSoft},
        {"Sent", ColorRole::ink2, ColorRole::sunken},
        {"", ColorRole::ink2, ColorRole::sunken},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        const ChipColors colors = quoteChipColors(QString::fromLatin1(c.stored));
        EXPECT_EQ(colors.color, c.color);
        EXPECT_EQ(colors.background, c.background);
    }
}
