/*
 * Pins down the exact text that amounts, plain numbers and dates turn into, mostly through tables
 * of an input and its expected text. The number tests share a few rules: a decimal comma, rounding
 * from the stored binary value with ties away from zero, and no minus once the rounded result is
 * zero. Money groups its thousands with dots, quantities and percentages do not.
 */
#include "../support/qt_printers.h"
#include "l10n/formats.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace mirovel::l10n {
namespace {

using mirovel::test::str;

TEST(PdfMoney, HyphenOnlyBeforeANonZeroRoundedAmount)
{
    struct Row
    {
        double amount;
        const char *expected;
    };
    // The sign is decided after rounding, so -0.004 loses its hyphen and -0.005 keeps it. Rounding
    // may also add a digit and a group: 999.995 becomes 1.000,00.
    const std::vector<Row> rows = {
        {-1234.5, "-1.234,50 €"},
        {0, "0,00 €"},
        {-0.0, "0,00 €"},
        {1234567.891, "1.234.567,89 €"},
        {0.125, "0,13 €"}, // an exact tie goes away from zero
        {2.675, "2,67 €"}, // stored just below the tie
        {-0.004, "0,00 €"},
        {-0.005, "-0,01 €"}, // stored just above the tie
        {999.995, "1.000,00 €"},
        {-999999.999, "-1.000.000,00 €"},
        {std::numeric_limits<double>::quiet_NaN(), "—"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.amount);
        for (Lang lang : Lang::all())
            EXPECT_EQ(str(pdfMoney(row.amount, lang)), row.expected) << str(lang.code());
    }
}

TEST(MoneyText, TheMinusIsTheCallersChoice)
{
    // The last argument is the number of decimals, two when left out. With none, -2.5 rounds away
    // from zero to -3, and -0.4 becomes a zero without its minus.
    EXPECT_EQ(str(moneyText(-1234.5, Lang::en, Minus::trueMinus)), "\u22121.234,50 €");
    EXPECT_EQ(str(moneyText(-1234.5, Lang::de, Minus::hyphen)), "-1.234,50 €");
    EXPECT_EQ(str(moneyText(-0.004, Lang::sq, Minus::trueMinus)), "0,00 €");
    EXPECT_EQ(str(moneyText(-0.4, Lang::sq, Minus::trueMinus, 0)), "0 €");
    EXPECT_EQ(str(moneyText(-2.5, Lang::sq, Minus::hyphen, 0)), "-3 €");
    EXPECT_EQ(str(moneyText(1234567.5, Lang::fr, Minus::hyphen, 1)), "1.234.567,5 €");
}

TEST(NumberTexts, WholeOrDecimalsWithoutGrouping)
{
    struct Row
    {
        double x;
        const char *quantity;
        const char *percent;
    };
    // Whether decimals appear depends on the value before rounding: 3 prints as "3", but 2.999 as
    // "3,00" and "3,0". A quantity then has two decimals and a percentage one.
    const std::vector<Row> rows = {
        {3, "3", "3"},          {1200, "1200", "1200"},  {-2, "-2", "-2"},         {1.5, "1,50", "1,5"},
        {0.333, "0,33", "0,3"}, {2.999, "3,00", "3,0"},  {-0.25, "-0,25", "-0,3"}, {19.96, "19,96", "20,0"},
        {0.04, "0,04", "0,0"},  {-0.04, "-0,04", "0,0"}, {8.1, "8,10", "8,1"},     {0.05, "0,05", "0,1"},
        {-0.0, "0", "0"},       {0.125, "0,13", "0,1"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.x);
        EXPECT_EQ(str(quantityText(row.x, Lang::sq, Minus::hyphen)), row.quantity);
        EXPECT_EQ(str(percentText(row.x, Lang::en, Minus::hyphen)), row.percent);
    }
    EXPECT_EQ(str(quantityText(-2.5, Lang::sq, Minus::trueMinus)), "\u22122,50");
    EXPECT_EQ(str(percentText(std::numeric_limits<double>::infinity(), Lang::sq, Minus::hyphen)), "—");

    // Unlike the two above, decimalText prints as many decimals as it is asked for.
    EXPECT_EQ(str(decimalText(1.2, 2, Lang::sq, Minus::hyphen)), "1,20");
    EXPECT_EQ(str(decimalText(1234.56, 1, Lang::sq, Minus::hyphen)), "1234,6");
    EXPECT_EQ(str(decimalText(-3, 0, Lang::sq, Minus::trueMinus)), "\u22123");
    EXPECT_EQ(str(decimalText(-0.04, 1, Lang::sq, Minus::hyphen)), "0,0");
}

TEST(DateTexts, DayMonthYearAndTheServiceForm)
{
    // Day and month are padded to two digits, the year is not. An invalid date gives an empty
    // text.
    EXPECT_EQ(str(dateText(QDate(2025, 3, 5), Lang::sq)), "05.03.2025");
    EXPECT_EQ(str(dateText(QDate(2025, 12, 31), Lang::de)), "31.12.2025");
    EXPECT_EQ(str(dateText(QDate(987, 1, 9), Lang::en)), "09.01.987");
    EXPECT_EQ(str(dateText(QDate(), Lang::en)), "");

    EXPECT_EQ(str(dateParam(QDate(2026, 3, 7))), "2026-03-07");
    EXPECT_EQ(str(dateParam(QDate(999, 1, 2))), "999-01-02");
    EXPECT_EQ(str(dateParam(QDate(2026, 12, 31))), "2026-12-31");

    // Just after local midnight it is still the previous day in UTC; the time's own day counts.
    const QTimeZone plusOneHour(3600);
    // 00:05 at one hour ahead is 23:05 on 6 March in UTC, so one instant gives two dates.
    const QDateTime justAfterMidnight(QDate(2026, 3, 7), QTime(0, 5), plusOneHour);
    EXPECT_EQ(str(dateParam(justAfterMidnight)), "2026-03-07");
    EXPECT_EQ(str(dateParam(justAfterMidnight.toUTC())), "2026-03-06");
    EXPECT_EQ(str(dateText(justAfterMidnight, Lang::sq)), "07.03.2026");
    EXPECT_EQ(str(dateText(justAfterMidnight.toUTC(), Lang::sq)), "06.03.2026");
}

} // namespace
} // namespace mirovel::l10n
