#pragma once

#include "backend/store.h"

#include <QDate>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mirovel::backend::test {

/** A stored amount as a recount of the rows counts it: null as 0, within the bound of any amount (a
 *  value that is no number at the bound). */
inline double recountedAmount(const QVariant &value)
{
    const double amount = value.isNull() ? 0.0 : value.toDouble();
    return std::isnan(amount) ? 1e9 : std::clamp(amount, -1e9, 1e9);
}

/** An amount as the kept figures of money take it apart: its whole cents and what it holds below
 *  them in ten-thousandths of a cent, each rounded half away from zero. */
inline std::pair<qint64, qint64> centsAndSubcents(double amount)
{
    const qint64 cents = std::llround(amount * 100.0);
    return {cents, std::llround(amount * 1'000'000.0) - cents * 10'000};
}

/** Kept integers by key (a company, or a company and a month): counts, cents and ten-thousandths of a
 *  cent. */
using CentsByKey = std::map<std::string, std::vector<qint64>>;

/** The figures of one kept table and of the recount of its rows agree cent for cent; a key on one
 *  side only counts zero on the other. */
inline void expectSameCents(const char *table, const CentsByKey &kept, const CentsByKey &recounted,
                            size_t figures)
{
    CentsByKey keys = kept;
    keys.insert(recounted.begin(), recounted.end());
    const std::vector<qint64> zeros(figures, 0);
    for (const auto &entry : keys) {
        SCOPED_TRACE(std::string(table) + " " + entry.first);
        const auto held = kept.find(entry.first);
        const auto counted = recounted.find(entry.first);
        EXPECT_EQ(held == kept.end() ? zeros : held->second,
                  counted == recounted.end() ? zeros : counted->second);
    }
}

/** The month "YYYY-MM" of a stored day (a date on PostgreSQL, its text on SQLite); empty for none. */
inline std::string monthOf(const QVariant &day)
{
    const QDate date =
        day.typeId() == QMetaType::QDate ? day.toDate() : QDate::fromString(day.toString(), Qt::ISODate);
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM")).toStdString() : std::string();
}

/** Every kept sum of money against a recount of its rows, in the integers it is kept in: each
 *  company's months (collected, invoiced, expenses), its open invoices (count and what they owe), its
 *  quotes (count and total) and its payments (the back office's revenue), and each job's linked
 *  expenses. */
inline void expectKeptMoneyIsRecount(Store &store)
{
    const auto keptOf = [&store](const QString &sql, int figures) {
        CentsByKey kept;
        StoreQuery rows = store.exec(sql);
        while (rows.next()) {
            std::vector<qint64> &values = kept[rows.value(0).toString().toStdString()];
            for (int i = 1; i <= figures; ++i)
                values.push_back(rows.value(i).toLongLong());
        }
        return kept;
    };
    // Adds `amount` to the figure at `index` of `key` (its cents there, what is below them next).
    const auto add = [](CentsByKey &sums, const std::string &key, size_t index, size_t figures,
                        double amount) {
        std::vector<qint64> &values = sums[key];
        values.resize(figures, 0);
        const auto [cents, subcents] = centsAndSubcents(amount);
        values[index] += cents;
        values[index + 1] += subcents;
    };
    const auto count = [](CentsByKey &sums, const std::string &key, size_t figures) {
        std::vector<qint64> &values = sums[key];
        values.resize(figures, 0);
        ++values[0];
    };

    CentsByKey months, open, quoted, revenue;
    StoreQuery payments =
        store.exec(QStringLiteral("SELECT company_id, paid_at, kind, amount FROM payments"));
    while (payments.next()) {
        const std::string company = payments.value(0).toString().toStdString();
        const double amount = recountedAmount(payments.value(3));
        const double collected =
            payments.value(2).toString() == QLatin1String("refund") ? -std::abs(amount) : amount;
        add(revenue, company, 0, 2, collected);
        if (!monthOf(payments.value(1)).empty())
            add(months, company + " " + monthOf(payments.value(1)), 0, 6, collected);
    }
    StoreQuery invoices =
        store.exec(QStringLiteral("SELECT company_id, issue_date, status, total, paid FROM invoices"));
    while (invoices.next()) {
        const std::string company = invoices.value(0).toString().toStdString();
        if (invoices.value(2).toString() == QLatin1String("cancelled"))
            continue;
        const double total = recountedAmount(invoices.value(3));
        if (!monthOf(invoices.value(1)).empty())
            add(months, company + " " + monthOf(invoices.value(1)), 2, 6, total);
        // Open: more than half a cent still owed, as the rule compares the stored amounts.
        if (invoices.value(3).toDouble() - invoices.value(4).toDouble() > 0.005) {
            count(open, company, 3);
            add(open, company, 1, 3, total);
            const auto [cents, subcents] = centsAndSubcents(recountedAmount(invoices.value(4)));
            open[company][1] -= cents;
            open[company][2] -= subcents;
        }
    }
    StoreQuery expenses = store.exec(QStringLiteral("SELECT company_id, spent_at, amount FROM expenses"));
    while (expenses.next())
        if (!monthOf(expenses.value(1)).empty())
            add(months, expenses.value(0).toString().toStdString() + " " + monthOf(expenses.value(1)), 4, 6,
                recountedAmount(expenses.value(2)));
    StoreQuery quotes = store.exec(QStringLiteral("SELECT company_id, total FROM quotes"));
    while (quotes.next()) {
        count(quoted, quotes.value(0).toString().toStdString(), 3);
        add(quoted, quotes.value(0).toString().toStdString(), 1, 3, recountedAmount(quotes.value(1)));
    }

    expectSameCents("finance_months",
                    keptOf(QStringLiteral("SELECT company_id || ' ' || month, collected_cents, "
                                          "collected_subcents, invoiced_cents, invoiced_subcents, "
                                          "expenses_cents, expenses_subcents FROM finance_months"),
                           6),
                    months, 6);
    expectSameCents("company_open_invoices",
                    keptOf(QStringLiteral("SELECT company_id, invoices, owed_cents, owed_subcents FROM "
                                          "company_open_invoices"),
                           3),
                    open, 3);
    expectSameCents(
        "company_quotes",
        keptOf(QStringLiteral("SELECT company_id, quotes, quoted_cents, quoted_subcents FROM company_quotes"),
               3),
        quoted, 3);
    expectSameCents(
        "company_counts",
        keptOf(QStringLiteral("SELECT company_id, revenue_cents, revenue_subcents FROM company_counts"), 2),
        revenue, 2);

    // Each order's linked expenses: null without any, else the real of their cents and what is below
    // them, as exactly as the store counts it.
    CentsByKey linked;
    StoreQuery spent = store.exec(
        QStringLiteral("SELECT e.order_id, e.amount FROM expenses e JOIN orders o ON o.id = e.order_id "
                       "AND o.company_id = e.company_id"));
    while (spent.next())
        add(linked, spent.value(0).toString().toStdString(), 0, 2, recountedAmount(spent.value(1)));
    StoreQuery orders = store.exec(QStringLiteral("SELECT id, linked_expenses FROM orders"));
    while (orders.next()) {
        const std::string id = orders.value(0).toString().toStdString();
        SCOPED_TRACE("order " + id);
        const auto sum = linked.find(id);
        ASSERT_EQ(orders.value(1).isNull(), sum == linked.end());
        if (sum != linked.end())
            EXPECT_EQ(orders.value(1).toDouble(),
                      (double(sum->second[0]) + double(sum->second[1]) / 10'000) / 100);
    }
}

} // namespace mirovel::backend::test
