/*
 * Checks how glass areas, lengths and prices are calculated and printed. Areas are computed
 * unrounded, and rounding happens only when the text is made.
 */
#include "../support/qt_printers.h"
#include "l10n/glass_texts.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace mirovel::l10n {
namespace {

using mirovel::test::str;

TEST(GlassTexts, AreasLengthsAndPrices)
{
    struct Row
    {
        const char *name;
        QString text;
        const char *expected;
    };
    // trimmedDecimal takes the most decimals and then the fewest to keep: it rounds to the first
    // and drops closing zeros down to the second, so 12.5 with 3 and 1 gives "12,5". Lengths come
    // in millimetres and print in centimetres: 1234 is "123,4".
    const std::vector<Row> rows = {
        {"area 1.5", glassM2(1.5), "1,50"},
        {"area rounded to four", glassM2(0.123456), "0,1235"},
        {"whole area", glassM2(2), "2,00"},
        {"area of three 333 mm panes", glassM2(glassAreaOf(333, 333, 3)), "0,3327"},
        {"area that rounds up a digit", glassM2(0.99999), "1,00"},
        {"whole centimetres", glassCm(1230), "123"},
        {"a millimetre", glassCm(1234), "123,4"},
        {"half a millimetre rounds away", glassCm(1234.5), "123,5"},
        {"size", glassSize(1234, 567), "123,4 × 56,7 cm"},
        {"no thousands separator", trimmedDecimal(1234.5, 2, 2), "1234,50"},
        {"nothing kept", trimmedDecimal(12.0, 3, 0), "12"},
        {"some kept", trimmedDecimal(12.5, 3, 1), "12,5"},
        {"price", glassPriceM2(45.5), "45,50"},
        {"large price", glassPriceM2(12345.678), "12345,68"},
        {"below zero", trimmedDecimal(-1.25, 2, 0), "-1,25"},
        {"rounds to zero", trimmedDecimal(-0.00001, 4, 2), "0,00"},
        {"not a number", glassM2(std::numeric_limits<double>::quiet_NaN()), "—"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(str(row.text), row.expected) << row.name;
}

TEST(GlassTexts, AreaIsPanesTimesPiecesUnrounded)
{
    EXPECT_DOUBLE_EQ(glassAreaOf(1000, 500, 3), 1.5);
    // 333 * 333 * 3 is 332667 square millimetres, or 0.332667 m²; only glassM2 shortens it to
    // 0,3327.
    EXPECT_DOUBLE_EQ(glassAreaOf(333, 333, 3), 0.332667);
    EXPECT_DOUBLE_EQ(glassAreaOf(1000, 500, 0), 0);
}

} // namespace
} // namespace mirovel::l10n
