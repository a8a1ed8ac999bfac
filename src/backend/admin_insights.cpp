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

} // namespace

/** The rows are read since the first of the 30 days (or of the month, when earlier) and put into
 *  days by their date in the service's time zone, so "today" is the operator's today wherever the
 *  store runs. */
Json Procedures::insightTotals()
{
    const QTimeZone zone(m_settings.timeZone.toUtf8());
    const QTimeZone local = zone.isValid() ? zone : QTimeZone::utc();
    const QDate today = this->today();
    const QDate first = today.addDays(-(kDays - 1));
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate from = std::min(first, monthStart);
    const QString since = Store::timestampText(QDateTime(from, QTime(0, 0), local).toUTC());
    // Where each day from `from` to today begins in the service's zone, as the wire text of that
    // instant: times are read in that text, whose order is their order, so a row's day is found by
    // comparing texts, without converting thousands of times into a named zone one by one.
    QStringList dayStarts;
    for (QDate day = from; day <= today.addDays(1); day = day.addDays(1))
        dayStarts << Store::timestampText(QDateTime(day, QTime(0, 0), local));
    auto dayOf = [&](const QVariant &value) {
        const auto next = std::upper_bound(dayStarts.cbegin(), dayStarts.cend(), value.toString());
        if (value.isNull() || next == dayStarts.cbegin() || next == dayStarts.cend())
            return QDate();
        return from.addDays(next - dayStarts.cbegin() - 1);
    };
    const QString createdAt = wireTimeSql(m_store, QStringLiteral("created_at"));

    // The latest openings with who made them and in which company.
    Json opens = Json::array();
    {
        StoreQuery rows = m_store.exec(
            QStringLiteral(
                "SELECT u.email, c.name, o.platform, o.user_agent, o.created_at FROM app_opens o "
                "LEFT JOIN auth_users u ON u.id = o.user_id LEFT JOIN companies c ON c.id = o.company_id "
                "ORDER BY o.created_at DESC, o.id LIMIT %1")
                .arg(kOpens));
        while (rows.next())
            opens.push_back(Json{{"email", storedText(rows.value(0))},
                                 {"company", storedText(rows.value(1))},
                                 {"platform", storedText(rows.value(2))},
                                 {"user_agent", storedText(rows.value(3))},
                                 {"created_at", storedTime(m_store, rows.value(4))}});
    }

    QHash<QDate, qint64> signups;
    {
        StoreQuery rows = m_store.exec(QStringLiteral("SELECT ") + createdAt +
                                           QStringLiteral(" FROM auth_users WHERE created_at >= ?"),
                                       {since});
        while (rows.next())
            ++signups[dayOf(rows.value(0))];
    }
    QHash<QDate, qint64> active;
    {
        StoreQuery rows =
            m_store.exec(QStringLiteral("SELECT day, COUNT(*) FROM user_days WHERE day >= ? GROUP BY day"),
                         {first.toString(Qt::ISODate)});
        while (rows.next())
            active.insert(rows.value(0).typeId() == QMetaType::QDate
                              ? rows.value(0).toDate()
                              : QDate::fromString(rows.value(0).toString(), Qt::ISODate),
                          rows.value(1).toLongLong());
    }
    QHash<QDate, double> aiByDay;
    {
        StoreQuery rows = m_store.exec(QStringLiteral("SELECT ") + createdAt +
                                           QStringLiteral(", cost_usd FROM ai_usage WHERE created_at >= ?"),
                                       {since});
        while (rows.next())
            aiByDay[dayOf(rows.value(0))] += rows.value(1).toDouble();
    }
    Json days = Json::array();
    double month = 0;
    for (auto day = aiByDay.constBegin(); day != aiByDay.constEnd(); ++day)
        if (day.key() >= monthStart)
            month += day.value();
    for (QDate day = first; day <= today; day = day.addDays(1))
        days.push_back(Json{{"day", day.toString(Qt::ISODate).toStdString()},
                            {"users", signups.value(day)},
                            {"active", active.value(day)},
                            {"ai", engine::round4(aiByDay.value(day))}});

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
        StoreQuery rows = m_store.exec(
            QStringLiteral("SELECT c.name, COUNT(*), SUM(a.cost_usd), MAX(a.created_at) FROM ai_usage a "
                           "JOIN companies c ON c.id = a.company_id GROUP BY a.company_id, c.name "
                           "ORDER BY SUM(a.cost_usd) DESC, c.name"));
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
