/*
 * Answers the back office's requests about companies and leads. Each procedure calls
 * requireOperator before it reads parameters or touches the store, and reports bad input by
 * throwing ApiError or the result of wrongKind. The company detail is put together from several
 * separate reads, with listOf turning plain SELECTs into JSON rows. The lead list is matched to
 * companies by business number in memory, while the two writing procedures change rows and answer
 * null.
 */
#include "backend/activity.h"
#include "backend/api_error.h"
#include "backend/bound_lists.h"
#include "backend/json_text.h"
#include "backend/procedure_params.h"
#include "backend/procedures.h"
#include "backend/rows.h"
#include "backend/store.h"
#include "backend/stored_values.h"
#include "engine/rounding.h"

#include <QHash>

namespace mirovel::backend {

namespace {

/** The rows of a statement, each column under its name, times and texts in their wire form. */
Json listOf(Store &store, const QString &sql, const QVariantList &binds, const QStringList &names,
            const QSet<QString> &times)
{
    Json rows = Json::array();
    StoreQuery query = store.exec(sql, binds);
    while (query.next()) {
        // Names pair with the selected columns by position, not by the column's own name, so a
        // SELECT and its name list must change together. This is also how o.version goes out as
        // app_version.
        Json row = Json::object();
        for (int i = 0; i < names.size(); ++i) {
            const QVariant value = query.value(i);
            // The time check comes first, so even a null time goes through storedTime; the
            // remaining columns are converted by the type the driver delivered, and any type not
            // listed goes out as text.
            if (times.contains(names[i]))
                row[names[i].toStdString()] = storedTime(store, value);
            else if (value.isNull())
                row[names[i].toStdString()] = nullptr;
            else if (value.typeId() == QMetaType::Double)
                row[names[i].toStdString()] = value.toDouble();
            else if (value.typeId() == QMetaType::Bool)
                row[names[i].toStdString()] = value.toBool();
            else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
                row[names[i].toStdString()] = value.toLongLong();
            else
                row[names[i].toStdString()] = value.toString().toStdString();
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

Json Procedures::adminCompanyDetail(Context &context)
{
    requireOperator(context);
    const QString companyId = requiredText(context.params, "p_company");
    // Without this check an unknown id would come back as a detail with empty lists instead of an
    // error.
    if (!selectRow(m_store, QStringLiteral("companies"), QStringLiteral("id = ?"), {companyId}))
        throw ApiError::notFound(QStringLiteral("Company not found"));
    const QSet<QString> times{QStringLiteral("created_at"), QStringLiteral("updated_at"),
                              QStringLiteral("last_open"), QStringLiteral("last_sign_in_at"),
                              QStringLiteral("joined")};

    // The members with their openings and model costs in this company, counted in two grouped reads.
    QHash<QString, std::pair<qint64, QVariant>> opens;
    {
        // The block ends the query's lifetime before the next statement starts. The latest opening
        // stays a raw value here and is converted when the member's row is built.
        StoreQuery rows =
            m_store.exec(QStringLiteral("SELECT user_id, COUNT(*), MAX(created_at) FROM app_opens "
                                        "WHERE company_id = ? GROUP BY user_id"),
                         {companyId});
        while (rows.next())
            opens.insert(rows.value(0).toString(), {rows.value(1).toLongLong(), rows.value(2)});
    }
    QHash<QString, double> aiCost;
    {
        StoreQuery rows = m_store.exec(
            QStringLiteral(
                "SELECT user_id, SUM(cost_usd) FROM ai_usage WHERE company_id = ? GROUP BY user_id"),
            {companyId});
        while (rows.next())
            aiCost.insert(rows.value(0).toString(), rows.value(1).toDouble());
    }
    // Starts as an array so that a company without members yields an empty list rather than null.
    Json members = Json::array();
    // The left join keeps members who have no profile row, with a null name. Members who joined
    // last come first, and user_id settles equal times.
    StoreQuery rows = m_store.exec(
        QStringLiteral(
            "SELECT m.user_id, p.full_name, u.email, m.role, m.is_active, u.last_sign_in_at, m.created_at "
            "FROM memberships m JOIN auth_users u ON u.id = m.user_id LEFT JOIN profiles p ON p.id = "
            "m.user_id "
            "WHERE m.company_id = ? ORDER BY m.created_at DESC, m.user_id"),
        {companyId});
    while (rows.next()) {
        const QString user = rows.value(0).toString();
        // A member who never opened the app is missing from the hash and gets the default pair: 0
        // openings and a null time. The cost lookup below falls back to 0 in the same way.
        const auto opened = opens.value(user);
        members.push_back(
            Json{{"name", storedText(rows.value(1))},
                 {"email", storedText(rows.value(2))},
                 {"role", storedText(rows.value(3))},
                 {"is_active", m_store.fromSql(Column{.kind = ColumnKind::Bool}, rows.value(4))},
                 {"opens", opened.first},
                 {"last_open", storedTime(m_store, opened.second)},
                 {"ai_cost", engine::round4(aiCost.value(user))},
                 {"last_sign_in_at", storedTime(m_store, rows.value(5))},
                 {"joined", storedTime(m_store, rows.value(6))}});
    }
    const QVariantList company{companyId};
    // The order of the binds follows the placeholders in the sessions query: company, then active
    // flag. Sessions are found through active memberships, so a user active in two companies has
    // the same session listed under both.
    const QVariantList live{companyId, sqlBool(m_store, true)};
    // The lists are cut to the newest rows, 100 each and 50 for sessions, with id as the
    // tie-breaker. A session that was never refreshed shows its creation time as updated_at. The
    // left joins keep openings and model calls whose user no longer has an account row, with a
    // null email.
    return Json{
        {"members", std::move(members)},
        {"opens", listOf(m_store,
                         QStringLiteral("SELECT o.platform, o.user_agent, u.email, o.version, o.created_at "
                                        "FROM app_opens o LEFT JOIN auth_users u ON u.id = o.user_id "
                                        "WHERE o.company_id = ? ORDER BY o.created_at DESC, o.id LIMIT 100"),
                         company, {"platform", "user_agent", "email", "app_version", "created_at"}, times)},
        {"sessions",
         listOf(
             m_store,
             QStringLiteral(
                 "SELECT s.user_agent, u.email, s.ip, s.created_at, COALESCE(s.refreshed_at, s.created_at) "
                 "FROM auth_sessions s JOIN auth_users u ON u.id = s.user_id "
                 "WHERE s.revoked_at IS NULL AND s.user_id IN (SELECT user_id FROM memberships "
                 "WHERE company_id = ? AND is_active = ?) "
                 "ORDER BY s.created_at DESC, s.id LIMIT 50"),
             live, {"user_agent", "email", "ip", "created_at", "updated_at"}, times)},
        {"ai",
         listOf(m_store,
                QStringLiteral(
                    "SELECT u.email, a.cost_usd, a.feature, a.model, a.input_tokens, a.output_tokens, "
                    "a.created_at FROM ai_usage a LEFT JOIN auth_users u ON u.id = a.user_id "
                    "WHERE a.company_id = ? ORDER BY a.created_at DESC, a.id LIMIT 100"),
                company,
                {"email", "cost_usd", "feature", "model", "input_tokens", "output_tokens", "created_at"},
                times)},
        {"activity", listOf(m_store,
                            QStringLiteral("SELECT entity, action, email, created_at FROM activity_log "
                                           "WHERE company_id = ? ORDER BY created_at DESC, id LIMIT 100"),
                            company, {"entity", "action", "email", "created_at"}, times)},
    };
}

Json Procedures::adminUpdateCompany(Context &context)
{
    requireOperator(context);
    const QString companyId = requiredText(context.params, "p_company");
    const QString status = textParam(context.params, "p_status");
    // Checked before anything is written and reported under a constraint name, in the form of a
    // failed table check.
    if (status != QLatin1String("active") && status != QLatin1String("suspended"))
        throw ApiError::checkViolation(QStringLiteral("companies"), QStringLiteral("companies_status_check"));
    Json change{{"status", status.toStdString()}};
    // A missing p_trade and an explicit null are treated alike: the stored trade stays as it is
    // and only the status changes.
    const Json trade = context.params.value("p_trade", Json());
    if (!trade.is_null()) {
        if (!trade.is_string())
            throw wrongKind("p_trade", "text");
        if (trade != "windows" && trade != "glass")
            throw ApiError::checkViolation(QStringLiteral("companies"),
                                           QStringLiteral("companies_trade_check"));
        change["trade"] = trade;
    }
    // The update doubles as the existence check: zero matched rows means there is no such company,
    // and the throw keeps the activity entry below from being written.
    if (updateRows(m_store, QStringLiteral("companies"), change, QStringLiteral("id = ?"), {companyId}) == 0)
        throw ApiError::notFound(QStringLiteral("Company not found"));
    logActivity(context.caller, companyId, "company", "updated", companyId);
    return nullptr;
}

Json Procedures::adminLeads(Context &context)
{
    requireOperator(context);
    // Maps a business number to the name of the company registered with it.
    QHash<QString, QString> companyOf;
    {
        StoreQuery rows = m_store.exec(QStringLiteral(
            "SELECT business_no, name FROM companies WHERE business_no IS NOT NULL ORDER BY created_at"));
        // Rows arrive oldest first and a number already present is skipped, so when two companies
        // share a number the one created first gives the name.
        while (rows.next())
            if (!companyOf.contains(rows.value(0).toString()))
                companyOf.insert(rows.value(0).toString(), rows.value(1).toString());
    }
    QList<Json> leads = selectRows(m_store, QStringLiteral("leads"), {}, {}, QStringLiteral("name, uin"));
    // Leads are split by whether a company matched, each half keeping the name order. With leads
    // A, B and C where only B matched, the answer is B, A, C.
    Json with = Json::array();
    Json without = Json::array();
    for (Json &lead : leads) {
        const auto company = companyOf.constFind(textOf(lead, "uin"));
        lead["company"] = company == companyOf.constEnd() ? Json() : Json(company->toStdString());
        // A missing or null list becomes an empty array, so the reader can loop over all three
        // without checking.
        for (const char *list : {"owners", "reps", "other_emails"})
            if (!lead[list].is_array())
                lead[list] = Json::array();
        (lead["company"].is_null() ? without : with).push_back(std::move(lead));
    }
    for (Json &lead : without)
        with.push_back(std::move(lead));
    return with;
}

Json Procedures::adminLeadsMark(Context &context)
{
    requireOperator(context);
    const Json &list = context.params["p_uins"];
    if (!list.is_array())
        throw wrongKind("p_uins", "list");
    QStringList uins;
    // Every entry is checked before the update starts, so one that is not text fails the request
    // with no lead marked.
    for (const Json &uin : list) {
        if (!uin.is_string())
            throw wrongKind("p_uins", "list of texts");
        uins << textOf(uin);
    }
    // The time is taken once and shared by all chunks, so leads marked together carry the same
    // emailed_at. Marking a lead again replaces its earlier time, and a uin that matches no lead
    // is passed over without an error.
    forEachChunk(m_store, QStringLiteral("UPDATE leads SET emailed_at = ? WHERE uin IN (%1)"), uins,
                 {Store::timestampText(m_store.now())});
    return nullptr;
}

} // namespace mirovel::backend
