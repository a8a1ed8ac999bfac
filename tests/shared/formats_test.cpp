/*
 * Checks how euro and qtyText turn doubles into text with a decimal comma. Ordinary values run
 * through tables of inputs and expected strings, with the input traced so that a failure names its
 * row. The two functions round alike but differ in minus sign, grouping and the treatment of whole
 * numbers, so a row of one table does not simply carry over to the other.
 */
#include "../support/qt_printers.h"
#include "shared/formats.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace mirovel::shared {
namespace {

using mirovel::test::str;

TEST(Euro, GroupsThousandsAndRoundsTheStoredValue)
{
    struct Row
    {
        double value;
        int decimals;
        const char *expected;
    };
    // A negative number of decimals counts as zero, as in the last row, where 12.34 with -1 gives
    // 12 €.
    const std::vector<Row> rows = {
        {0, 2, "0,00 €"},
        {999, 2, "999,00 €"},
        {1000, 2, "1.000,00 €"},
        {1234.5, 2, "1.234,50 €"},
        {-1234.5, 2, "\u22121.234,50 €"},
        {1234567.891, 0, "1.234.568 €"},
        {0.125, 2, "0,13 €"},        // an exact tie goes away from zero
        {-0.125, 2, "\u22120,13 €"}, // on both sides of zero
        {1.005, 2, "1,00 €"},        // stored just below the tie
        {2.675, 2, "2,67 €"},        // stored just below the tie
        {999.995, 2, "1.000,00 €"},  // stored just above the tie; grouping follows the rounding
        {-0.004, 2, "0,00 €"},       // the sign follows the rounded figure: no minus before zero
        {-0.005, 2, "\u22120,01 €"},
        {-0.0, 2, "0,00 €"},
        {0.5, 0, "1 €"},
        {-2.5, 0, "\u22123 €"},
        {100, 0, "100 €"},
        {123456.789, 2, "123.456,79 €"},
        {1234567.5, 1, "1.234.567,5 €"},
        {1000000, 2, "1.000.000,00 €"},
        {0.1, 3, "0,100 €"},
        {12.34, -1, "12 €"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(str(euro(row.value, row.decimals)), row.expected);
    }
    EXPECT_EQ(str(euro(1234.5)), "1.234,50 €");
}

TEST(Euro, UsesTheMinusSignAndNeverGroupsTheFraction)
{
    const QString text = euro(-1234.123456, 6);
    EXPECT_EQ(str(text), "\u22121.234,123456 €");
    EXPECT_EQ(text.at(0), QChar(0x2212));
    EXPECT_FALSE(text.contains(QLatin1Char('-')));
}

TEST(Euro, NotFiniteValuesGiveADash)
{
    EXPECT_EQ(str(euro(std::numeric_limits<double>::quiet_NaN())), "—");
    EXPECT_EQ(str(euro(std::numeric_limits<double>::infinity())), "—");
    // 1e21 is finite, so it gets digits and not the dash. It lies far beyond a 64-bit integer
    // (about 9.2e18), so the digits cannot come from a cast to one.
    EXPECT_EQ(str(euro(1e21, 0)), "1.000.000.000.000.000.000.000 €");
}

TEST(QtyText, WholeOrTwoDecimals)
{
    struct Row
    {
        double x;
        const char *expected;
    };
    // Whether decimals show depends on the value before rounding: 2.999 is not whole and gives
    // 3,00, while 3 gives 3. In the same way -0.0 is whole and gives 0, but -0.004 gives 0,00,
    // without a sign. The minus here is the plain hyphen, and thousands are not grouped.
    const std::vector<Row> rows = {
        {3, "3"},
        {1200, "1200"},
        {-2, "-2"},
        {1.5, "1,50"},
        {0.333, "0,33"},
        {2.999, "3,00"},
        {-0.25, "-0,25"},
        {19.96, "19,96"},
        {0.04, "0,04"},
        {0.000000001, "0,00"},
        {2.0000000001, "2,00"},
        {1.2, "1,20"},
        {0.125, "0,13"},
        {-0.0, "0"},
        {1234567, "1234567"},
        {-0.004, "0,00"},
        {-0.005, "-0,01"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.x);
        EXPECT_EQ(str(qtyText(row.x)), row.expected);
    }
    EXPECT_EQ(str(qtyText(std::numeric_limits<double>::quiet_NaN())), "—");
}

} // namespace
} // namespace mirovel::shared
