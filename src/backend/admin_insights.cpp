#include "backend/procedures.h"
#include "backend/settings.h"
#include "backend/store.h"
#include "backend/stored_values.h"
#include "engine/rounding.h"

#include <QHash>
#include <QTimeZone>
#include <algorithm>

namespace mirovel::backend {

namespace {

constexpr int kDays = 30;
constexpr int kOpens = 200;

/** Per day of `dayStarts` (where each day begins, and after the last one where the day after it
 *  begins, in the stored form of times), the count of a table's rows whose time falls that day and
 *  the sum of `value` over them, each day counted by the store from an index range of the times
 *  instead of every row being read and put into its day here. */
QList<std::pair<qint64, double>> countsPerDay(Store &store, const QString &table, const QString &value,
                                              const QStringList &dayStarts)
{
    QStringList days;
    QVariantList binds;
    for (qsizetype i = 0; i + 1 < dayStarts.size(); ++i) {
        days << QStringLiteral(
                    "SELECT %1, COUNT(*), SUM(%2) FROM %3 WHERE created_at >= ? AND created_at < ?")
                    .arg(i)
                    .arg(value, table);
        binds << dayStarts[i] << dayStarts[i + 1];
    }
    QList<std::pair<qint64, double>> counts(days.size());
    StoreQuery rows = store.exec(days.join(QStringLiteral(" UNION ALL ")), binds);
    while (rows.next())
        counts[rows.value(0).toInt()] = {rows.value(1).toLongLong(), rows.value(2).toDouble()};
    return counts;
}

} // namespace

/** The days are those of the service's time zone, so "today" is the operator's today wherever the
 *  store runs; the rows of each are counted from the first of the 30 days (or of the month, when
 *  earlier). */
Json Procedures::insightTotals()
{
    const QTimeZone zone(m_settings.timeZone.toUtf8());
    const QTimeZone local = zone.isValid() ? zone : QTimeZone::utc();
    const QDate today = this->today();
    const QDate first = today.addDays(-(kDays - 1));
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate from = std::min(first, monthStart);
    // Where each day from `from` to today begins in the service's zone, and where tomorrow begins.
    QStringList dayStarts;
    for (QDate day = from; day <= today.addDays(1); day = day.addDays(1))
        dayStarts << Store::timestampText(QDateTime(day, QTime(0, 0), local));

    // The latest openings with who made them and in which company. A deleted account's openings
    // still count in the figures, by id, but name nobody: they are not listed.
    Json opens = Json::array();
    {
        StoreQuery rows = m_store.exec(
            QStringLiteral(
                "SELECT u.email, c.name, o.platform, o.user_agent, o.created_at FROM app_opens o "
                "JOIN auth_users u ON u.id = o.user_id LEFT JOIN companies c ON c.id = o.company_id "
                "ORDER BY o.created_at DESC, o.id LIMIT %1")
                .arg(kOpens));
        while (rows.next())
            opens.push_back(Json{{"email", storedText(rows.value(0))},
                                 {"company", storedText(rows.value(1))},
                                 {"platform", storedText(rows.value(2))},
                                 {"user_agent", storedText(rows.value(3))},
                                 {"created_at", storedTime(m_store, rows.value(4))}});
    }

    const QList<std::pair<qint64, double>> signups =
        countsPerDay(m_store, QStringLiteral("auth_users"), QStringLiteral("0"), dayStarts);
    // Who was active each day, as the store counts it while the days are written.
    QHash<QDate, qint64> active;
    {
        StoreQuery rows = m_store.exec(QStringLiteral("SELECT day, people FROM active_days WHERE day >= ?"),
                                       {first.toString(Qt::ISODate)});
        while (rows.next())
            active.insert(rows.value(0).typeId() == QMetaType::QDate
                              ? rows.value(0).toDate()
                              : QDate::fromString(rows.value(0).toString(), Qt::ISODate),
                          rows.value(1).toLongLong());
    }
    const QList<std::pair<qint64, double>> aiByDay =
        countsPerDay(m_store, QStringLiteral("ai_usage"), QStringLiteral("cost_usd"), dayStarts);
    Json days = Json::array();
    double month = 0;
    for (qsizetype i = 0; i < aiByDay.size(); ++i)
        if (from.addDays(i) >= monthStart)
            month += aiByDay[i].second;
    for (QDate day = first; day <= today; day = day.addDays(1)) {
        const qsizetype i = from.daysTo(day);
        days.push_back(Json{{"day", day.toString(Qt::ISODate).toStdString()},
                            {"users", signups[i].first},
                            {"active", active.value(day)},
                            {"ai", engine::round4(aiByDay[i].second)}});
    }

    Json total{{"calls", 0}, {"cost", 0.0}, {"input", 0}, {"output", 0}};
    {
        StoreQuery rows = m_store.exec(QStringLiteral(
            "SELECT COUNT(*), SUM(cost_usd), SUM(input_tokens), SUM(output_tokens) FROM ai_usage"));
        if (rows.next())
            total = Json{{"calls", rows.value(0).toLongLong()},
                         {"cost", engine::round4(rows.value(1).toDouble())},
                         {"input", rows.value(2).toLongLong()},
                         {"output", rows.value(3).toLongLong()}};
    }
    Json byCompany = Json::array();
    {
        // Grouped by company before the names are joined: one look-up per company, not per reading.
        // The latest reading as its wire text, so that no time is converted per company.
        StoreQuery rows = m_store.exec(
            QStringLiteral("SELECT c.name, a.calls, a.cost, ") +
            wireTimeSql(m_store, QStringLiteral("a.last")) +
            QStringLiteral(
                " FROM (SELECT company_id, COUNT(*) AS calls, SUM(cost_usd) AS cost, MAX(created_at) "
                "AS last FROM ai_usage GROUP BY company_id) a JOIN companies c ON c.id = a.company_id "
                "ORDER BY a.cost DESC, c.name"));
        while (rows.next())
            byCompany.push_back(Json{{"name", storedText(rows.value(0))},
                                     {"calls", rows.value(1).toLongLong()},
                                     {"cost", engine::round4(rows.value(2).toDouble())},
                                     {"last", storedTime(m_store, rows.value(3))}});
    }
    return Json{{"opens", std::move(opens)},
                {"signups", std::move(days)},
                {"ai_month", engine::round4(month)},
                {"ai_total", std::move(total)},
                {"ai_by_company", std::move(byCompany)}};
}

} // namespace mirovel::backend
