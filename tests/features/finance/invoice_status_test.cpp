/*
 * Pins how an invoice row in JSON is read as a state, when a due day counts as overdue, and how
 * open invoices are folded into one debt per customer. Due days are written relative to one fixed
 * moment, and that same moment is passed in wherever a clock is needed, so the outcome does not
 * depend on the day the tests run. The overlapping rows check which state wins when several would
 * fit.
 */
#include "features/finance/invoice_status.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace mirovel::features::finance {
namespace {

// The hour matters as well as the day: at 10:00 a due day of 13 March is 34 hours past its own
// midnight and overdue, while one of 14 March is 10 hours past it and is not.
const QDateTime kNow(QDate(2026, 3, 14), QTime(10, 0), Qt::LocalTime);

// Gives the ISO text that the rows carry: day(-3) is "2026-03-11" and day(1) is "2026-03-15".
std::string day(int offset)
{
    return kNow.date().addDays(offset).toString(Qt::ISODate).toStdString();
}

TEST(InvoiceStatus, TheFirstStateThatHoldsIsShown)
{
    struct Case
    {
        const char *name;
        Json invoice;
        InvoiceState state;
    };
    // Cancelled wins over overdue, and paid wins over overdue. A payment of 99.996 is 0.004 short
    // of 100, less than half a cent, and still counts as full. A null paid beside a total of 100
    // leaves the invoice unpaid, but a row with neither figure owes nothing and is paid.
    const std::vector<Case> cases = {
        {"cancelled, unpaid and past due",
         Json{{"status", "cancelled"}, {"total", 100}, {"paid", 0}, {"due_date", day(-30)}},
         InvoiceState::cancelled},
        {"paid in full past its due day", Json{{"total", 100}, {"paid", 100}, {"due_date", day(-30)}},
         InvoiceState::paid},
        {"paid 100.004 of 100", Json{{"total", 100}, {"paid", 100.004}}, InvoiceState::paid},
        {"overpaid", Json{{"total", 100}, {"paid", 120}}, InvoiceState::paid},
        {"paid 99.996 of 100", Json{{"total", 100}, {"paid", 99.996}}, InvoiceState::paid},
        {"paid 50 of 100, due 3 days ago", Json{{"total", 100}, {"paid", 50}, {"due_date", day(-3)}},
         InvoiceState::overdue},
        {"paid 50 of 100, due tomorrow", Json{{"total", 100}, {"paid", 50}, {"due_date", day(1)}},
         InvoiceState::partlyPaid},
        {"unpaid, due today", Json{{"total", 100}, {"paid", 0}, {"due_date", day(0)}}, InvoiceState::unpaid},
        {"unpaid, due yesterday: its day ended at midnight",
         Json{{"total", 100}, {"paid", 0}, {"due_date", day(-1)}}, InvoiceState::overdue},
        {"unpaid, due two days ago", Json{{"total", 100}, {"paid", 0}, {"due_date", day(-2)}},
         InvoiceState::overdue},
        {"unpaid without due day", Json{{"total", 100}, {"paid", nullptr}}, InvoiceState::unpaid},
        {"figures missing", Json{{"status", "open"}}, InvoiceState::paid},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(invoiceState(c.invoice, kNow), c.state);
    }
}

TEST(InvoiceStatus, ADueDayIsOverdueOnceMoreThanADayHasPassedSinceItsMidnight)
{
    // One full day after the midnight of 13 March is 14 March 00:00:00. At that very second the
    // invoice is not yet overdue, one second later it is, so the comparison is strict.
    const QDate due(2026, 3, 13);
    EXPECT_FALSE(isOverdue(due, QDateTime(QDate(2026, 3, 14), QTime(0, 0), Qt::LocalTime)));
    EXPECT_TRUE(isOverdue(due, QDateTime(QDate(2026, 3, 14), QTime(0, 0, 1), Qt::LocalTime)));
    EXPECT_FALSE(isOverdue(QDate(2026, 3, 14), kNow));
}

TEST(InvoiceStatus, DebtsAreGroupedByCustomerIdWithTheirCountOldestDueAndSum)
{
    const Json arben{{"name", "Arben"}, {"phone", "044 1"}};
    const Json otherArben{{"name", "Arben"}, {"phone", "049 2"}};
    const Json invoices = Json::array({
        Json{{"id", "i1"},
             {"customer_id", "c1"},
             {"customers", arben},
             {"total", 100},
             {"paid", 0},
             {"due_date", day(5)}},
        Json{{"id", "i2"}, {"customer_id", "c2"}, {"customers", otherArben}, {"total", 50}, {"paid", 0}},
        Json{{"id", "i3"}, {"customer_id", "c1"}, {"customers", arben}, {"total", 300}, {"paid", 100}},
        Json{{"id", "i4"},
             {"customer_id", "c1"},
             {"customers", arben},
             {"total", 40},
             {"paid", 0},
             {"due_date", day(-9)}},
        Json{{"id", "i5"}, {"customer_id", "c1"}, {"customers", arben}, {"total", 40}, {"paid", 40}},
        Json{{"id", "i6"},
             {"customer_id", "c1"},
             {"customers", arben},
             {"status", "cancelled"},
             {"total", 40}},
        Json{{"id", "i7"}, {"customer_id", nullptr}, {"customers", nullptr}, {"total", 70}, {"paid", 0}},
        Json{{"id", "i8"}, {"customer_id", nullptr}, {"customers", nullptr}, {"total", 10}, {"paid", 0}},
    });
    const std::vector<Debt> debts = debtsOf(invoices);
    // The groups come as 340, 80 and 50, the larger debt first. By order of appearance c2 would
    // stand second, since i2 precedes i7.
    ASSERT_EQ(debts.size(), 3u);
    EXPECT_EQ(debts[0].customerId, QStringLiteral("c1"));
    // i1 owes 100, i3 owes 300 − 100 = 200 and i4 owes 40, which makes 340. The paid i5 and the
    // cancelled i6 add neither to the sum nor to the count.
    EXPECT_EQ(debts[0].count, 3);
    EXPECT_DOUBLE_EQ(debts[0].owed, 340);
    // The oldest due day is that of i4 and the missing one of i3 is passed over, while
    // firstInvoiceId follows the order of the array and stays i1.
    EXPECT_EQ(debts[0].oldestDue, kNow.date().addDays(-9));
    EXPECT_EQ(debts[0].firstInvoiceId, QStringLiteral("i1"));
    EXPECT_EQ(debts[0].phone, QStringLiteral("044 1"));
    // Nobody's invoices are one group named "–".
    EXPECT_EQ(debts[1].name, QStringLiteral("–"));
    EXPECT_EQ(debts[1].count, 2);
    EXPECT_DOUBLE_EQ(debts[1].owed, 80);
    EXPECT_FALSE(debts[1].oldestDue.has_value());
    // Another customer of the same name is a row of its own, with its own phone.
    EXPECT_EQ(debts[2].name, QStringLiteral("Arben"));
    EXPECT_EQ(debts[2].phone, QStringLiteral("049 2"));
    EXPECT_EQ(debts[2].count, 1);
    EXPECT_TRUE(debtsOf(Json::array()).empty());
    // A null value is accepted like an empty array and gives no groups.
    EXPECT_TRUE(debtsOf(Json()).empty());
}

} // namespace
} // namespace mirovel::features::finance
