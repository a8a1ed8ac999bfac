#pragma once

#include "app/company.h"
#include "engine/json.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

namespace mirovel::data {
class Repo;
}

namespace mirovel::features::finance {

/** The summary's periods: This month, Last month, This year, All time. */
enum class SummaryRange { thisMonth = 0, lastMonth = 1, thisYear = 2, allTime = 3 };

/** A range's half-open period [from, to) around `today`. */
struct Period
{
    QDate from;
    QDate to;
};
Period summaryPeriod(SummaryRange range, const QDate &today);

/** A chart month's label: its month in two digits, a point and the year's last two digits without
 *  a leading zero (03.26, 01.5 for January 2005). */
QString chartMonthLabel(const QDate &month);

/** Six months of collections, painted: each month's value without decimals over its bar (nothing
 *  for 0), the bar value × 90 ÷ scale + 4 high (the scale the largest value, at least 1; a month
 *  below zero gets no bar rather than a negative one), the month under it; the last month's bar in
 *  the accent colour. */
class MonthChart : public QWidget
{
    Q_OBJECT
public:
    struct Month
    {
        QDate month;
        double collected = 0;
    };

    explicit MonthChart(QWidget *parent = nullptr);

    void setMonths(QList<Month> months);
    const QList<Month> &months() const { return m_months; }
    /** The bar's height in logical pixels. */
    double barHeight(int index) const;
    /** The text over the bar; empty for a month of 0. */
    QString valueText(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Month> m_months;
};

/** The Summary tab: the range selector, the figure tiles (Collected, Invoiced, Outstanding with the
 *  count of open invoices, and Expenses and Collected − expenses for members who see costs), six
 *  months of collections and the overdue invoices, all counted by the service (finance_summary)
 *  over every row. A tapped overdue invoice is handed to `open`; a chosen range to `setRange`.
 *
 *  Object names: summaryRange, summaryLoader, summaryCollected, summaryInvoiced,
 *  summaryOutstanding, summaryExpenses, summaryNet (each with …Value and …Foot), summaryChart,
 *  summaryOverdue (the table), summaryNoOverdue. */
class SummaryTab : public QWidget
{
    Q_OBJECT
public:
    SummaryTab(data::Repo &repo, const app::Company &company, SummaryRange range, const QDateTime &now,
               std::function<void(SummaryRange)> setRange, std::function<void(const QString &)> open,
               QWidget *parent = nullptr);
};

} // namespace mirovel::features::finance
