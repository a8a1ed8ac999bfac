#include "backend/admin_people.h"

#include "backend/api_error.h"
#include "backend/bound_lists.h"
#include "backend/ilike.h"
#include "backend/procedure_params.h"
#include "backend/procedures.h"
#include "backend/rows.h"
#include "backend/schema.h"
#include "backend/search_index.h"
#include "backend/settings.h"
#include "backend/store.h"
#include "backend/stored_values.h"
#include "engine/rounding.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>
#include <array>
#include <unordered_map>

namespace mirovel::backend {

namespace {

constexpr qint64 kDayMs = qint64(24) * 3600 * 1000;
constexpr qint64 kDefaultPage = 100;
constexpr qint64 kLongestPage = 500;
// No address or name is longer: a longer search text finds no one.
constexpr qsizetype kLongestSearched = 254;

const Json &paramOf(const Json &params, const char *name)
{
    static const Json none;
    const auto found = params.find(name);
    return found == params.end() ? none : *found;
}

/** A text parameter that may be left out: empty then. */
QString optionalText(const Json &params, const char *name)
{
    const Json &value = paramOf(params, name);
    if (value.is_null())
        return {};
    if (!value.is_string())
        throw wrongKind(name, "text");
    return QString::fromStdString(value.get<std::string>());
}

/** A moment given as ISO 8601 text with its offset (the operator's clock); `fallback` when left out. */
QDateTime momentParam(const Json &params, const char *name, const QDateTime &fallback)
{
    const Json &value = paramOf(params, name);
    if (value.is_null())
        return fallback;
    if (!value.is_string())
        throw wrongKind(name, "time");
    const QString text = QString::fromStdString(value.get<std::string>());
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    // A time without its offset would be read in the service's own zone, not the operator's.
    if (!moment.isValid() || moment.timeSpec() == Qt::LocalTime)
        throw wrongKind(name, "time with its offset");
    return moment;
}

/** The first active membership of each account (by when it began, then by company), with the
 *  company's name and the role. */
struct FirstCompany
{
    QString companyId;
    QString name;
    QString role;
    QString since;
};

std::unordered_map<QString, FirstCompany> firstCompanies(Store &store, const QStringList &people)
{
    std::unordered_map<QString, FirstCompany> first;
    forEachChunk(store,
                 QStringLiteral("SELECT m.user_id, m.company_id, c.name, m.role, ") +
                     wireTimeSql(store, QStringLiteral("m.created_at")) +
                     QStringLiteral(" FROM memberships m JOIN companies c ON c.id = m.company_id "
                                    "WHERE m.is_active = ? AND m.user_id IN (%1)"),
                 people, {sqlBool(store, true)}, [&](StoreQuery &row) {
                     FirstCompany company{row.value(1).toString(), row.value(2).toString(),
                                          row.value(3).toString(), row.value(4).toString()};
                     const auto [at, added] = first.try_emplace(row.value(0).toString(), company);
                     if (!added && std::pair(company.since, company.companyId) <
                                       std::pair(at->second.since, at->second.companyId))
                         at->second = std::move(company);
                 });
    return first;
}

/** A search text as an ilike pattern that finds it anywhere in a text, its wildcards taken literally. */
IlikePattern containing(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('%');
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('*'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    escaped += QLatin1Char('%');
    return IlikePattern(escaped);
}

/** The condition (with its binds) that narrows a searched table's rows to those its index finds for
 *  the terms; empty when the index cannot narrow them and every row is read. */
QString indexedCandidates(Store &store, const char *tableName, const IlikeTerms &terms, QVariantList &binds)
{
    const Table &table = *Schema::instance().find(QLatin1String(tableName));
    if (store.dialect().kind() == SqlDialect::Kind::Postgres)
        return searchCandidateSql(store, table, terms, binds);
    // The operator searches every company's rows: the whole index is asked, not one company's range.
    const std::optional<QString> query = trigramQuery(terms);
    if (!query)
        return {};
    const SearchIndex *index = searchIndexOf(table);
    StoreQuery hits = store.exec(QStringLiteral("SELECT json_group_array(rowid) FROM %1 WHERE %1 MATCH ?")
                                     .arg(store.dialect().quote(index->name())),
                                 {*query});
    binds.append(hits.next() ? hits.value(0).toString() : QStringLiteral("[]"));
    return candidateConditionSql(store, *index);
}

/** The accounts whose address, name or first active company's name holds the text, whatever the
 *  case: the search indexes of the profiles and the companies give the rows that may match, and the
 *  service's matcher decides. */
QSet<QString> searchPeople(Store &store, const QString &text)
{
    QSet<QString> found;
    if (characterCount(text) > kLongestSearched)
        return found;
    const IlikePattern pattern = containing(text);
    const auto matches = [&pattern](const QVariant &value) {
        return pattern.matches(foldForIlike(value.toString()));
    };

    const Table &profiles = *Schema::instance().find(QStringLiteral("profiles"));
    QVariantList binds;
    const QString byProfile = indexedCandidates(store, "profiles",
                                                {{profiles.column(QStringLiteral("full_name")), pattern},
                                                 {profiles.column(QStringLiteral("email")), pattern}},
                                                binds);
    StoreQuery people =
        store.exec(QStringLiteral("SELECT u.id, u.email, profiles.full_name FROM auth_users u "
                                  "LEFT JOIN profiles ON profiles.id = u.id") +
                       (byProfile.isEmpty() ? QString() : QStringLiteral(" WHERE ") + byProfile),
                   binds);
    while (people.next())
        if (matches(people.value(1)) || matches(people.value(2)))
            found.insert(people.value(0).toString());

    const Table &companies = *Schema::instance().find(QStringLiteral("companies"));
    binds.clear();
    const QString byName =
        indexedCandidates(store, "companies", {{companies.column(QStringLiteral("name")), pattern}}, binds);
    StoreQuery named = store.exec(QStringLiteral("SELECT id, name FROM companies") +
                                      (byName.isEmpty() ? QString() : QStringLiteral(" WHERE ") + byName),
                                  binds);
    QSet<QString> matchedCompanies;
    while (named.next())
        if (matches(named.value(1)))
            matchedCompanies.insert(named.value(0).toString());
    if (matchedCompanies.isEmpty())
        return found;
    // A person counts under the name of the first company only, as the list shows it.
    QStringList members;
    forEachChunk(
        store,
        QStringLiteral("SELECT DISTINCT user_id FROM memberships WHERE is_active = ? AND company_id IN (%1)"),
        QStringList(matchedCompanies.cbegin(), matchedCompanies.cend()), {sqlBool(store, true)},
        [&](StoreQuery &row) { members.append(row.value(0).toString()); });
    for (const auto &[person, company] : firstCompanies(store, members))
        if (matchedCompanies.contains(company.companyId))
            found.insert(person);
    return found;
}

/** The rows of `u` (auth_users), `profiles` and `hm` (the accounts with an active membership) that a
 *  filter passes, as a condition with its binds; empty for everyone. */
QString filterSql(const QString &name, const PeopleClock &clock, QVariantList &binds)
{
    if (name == u"activeToday") {
        binds << clock.today << clock.tomorrow;
        return QStringLiteral("profiles.last_seen >= ? AND profiles.last_seen < ?");
    }
    if (name == u"active7") {
        binds << clock.weekAgo;
        return QStringLiteral("profiles.last_seen > ?");
    }
    if (name == u"quiet") {
        binds << clock.fortnightAgo;
        return QStringLiteral("(profiles.last_seen IS NULL OR profiles.last_seen <= ?)");
    }
    if (name == u"newToday") {
        binds << clock.today << clock.tomorrow;
        return QStringLiteral("u.created_at >= ? AND u.created_at < ?");
    }
    if (name == u"new7") {
        binds << clock.weekAgo;
        return QStringLiteral("u.created_at > ?");
    }
    if (name == u"noCompany")
        return QStringLiteral("hm.member IS NULL");
    if (name == u"unconfirmed")
        return QStringLiteral("u.email_confirmed_at IS NULL");
    if (name.isEmpty() || name == u"all")
        return {};
    throw ApiError::validationFailed(QStringLiteral("Unknown filter of people"));
}

/** The accounts with an active membership in a company that exists, joined as `hm`. */
QString membersJoinSql()
{
    return QStringLiteral(
        " LEFT JOIN (SELECT DISTINCT m.user_id AS member FROM memberships m "
        "JOIN companies c ON c.id = m.company_id WHERE m.is_active = ?) hm ON hm.member = u.id");
}

/** The people a call asks for: a filter, a search and the operator's clock, as a FROM clause with
 *  its conditions and binds. */
struct PeopleSelection
{
    QString joins;
    QVariantList joinBinds;
    QStringList conditions;
    QVariantList binds;
    bool none = false; // the search finds no one

    QString fromSql() const
    {
        return QStringLiteral(" FROM auth_users u LEFT JOIN profiles ON profiles.id = u.id") + joins +
               (conditions.isEmpty() ? QString()
                                     : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")));
    }
    QVariantList allBinds() const { return joinBinds + binds; }
};

PeopleSelection selectionOf(Store &store, const Json &params, const PeopleClock &clock)
{
    PeopleSelection selection;
    const QString filter = optionalText(params, "p_filter");
    const QString condition = filterSql(filter, clock, selection.binds);
    if (filter == u"noCompany") {
        selection.joins = membersJoinSql();
        selection.joinBinds << sqlBool(store, true);
    }
    if (!condition.isEmpty())
        selection.conditions << condition;
    const QString search = optionalText(params, "p_search").trimmed();
    if (!search.isEmpty()) {
        const QSet<QString> found = searchPeople(store, search);
        if (found.isEmpty()) {
            selection.none = true;
            return selection;
        }
        Json ids = Json::array();
        for (const QString &id : found)
            ids.push_back(id.toStdString());
        selection.conditions << (store.dialect().kind() == SqlDialect::Kind::Postgres
                                     ? QStringLiteral("u.id IN (SELECT jsonb_array_elements_text(?::jsonb))")
                                     : QStringLiteral("u.id IN (SELECT value FROM json_each(?))"));
        selection.binds << QString::fromStdString(ids.dump());
    }
    return selection;
}

/** What a list may be ordered by: the expression, and the joins it needs. */
struct PeopleOrder
{
    QString expression;
    QString joins;
};

PeopleOrder orderOf(const QString &key)
{
    if (key == u"created_at")
        return {QStringLiteral("u.created_at"), {}};
    if (key == u"last_seen")
        return {QStringLiteral("profiles.last_seen"), {}};
    if (key == u"emailed_at")
        return {QStringLiteral("profiles.emailed_at"), {}};
    if (key == u"name")
        return {QStringLiteral("lower(COALESCE(NULLIF(TRIM(profiles.full_name), ''), u.email))"), {}};
    if (key == u"company")
        return {QStringLiteral("lower((SELECT c.name || ' ' || m.role FROM memberships m JOIN companies c "
                               "ON c.id = m.company_id WHERE m.user_id = u.id AND m.is_active = ? "
                               "ORDER BY m.created_at, m.company_id LIMIT 1))"),
                {}};
    if (key == u"opens")
        return {
            QStringLiteral("COALESCE(ho.n, 0)"),
            QStringLiteral(" LEFT JOIN (SELECT user_id, COUNT(*) AS n FROM app_opens WHERE user_id IS NOT "
                           "NULL GROUP BY user_id) ho ON ho.user_id = u.id")};
    if (key == u"ai_cost")
        return {
            QStringLiteral("COALESCE(ha.cost, 0)"),
            QStringLiteral(" LEFT JOIN (SELECT user_id, SUM(cost_usd) AS cost FROM ai_usage WHERE user_id "
                           "IS NOT NULL GROUP BY user_id) ha ON ha.user_id = u.id")};
    throw ApiError::validationFailed(QStringLiteral("Unknown order of people"));
}

qint64 boundedInteger(const Json &params, const char *name, qint64 fallback, qint64 low, qint64 high)
{
    if (paramOf(params, name).is_null())
        return fallback;
    const qint64 value = integerParam(params, name);
    if (value < low || value > high)
        throw ApiError::validationFailed(
            QStringLiteral("%1 must lie from %2 to %3").arg(QLatin1String(name)).arg(low).arg(high));
    return value;
}

} // namespace

PeopleClock peopleClock(const Json &params, const QDateTime &now, const QString &timeZone)
{
    const QTimeZone zone(timeZone.toUtf8());
    const QDateTime local = now.toTimeZone(zone.isValid() ? zone : QTimeZone::utc());
    const QDateTime dayStart(local.date(), QTime(0, 0), local.timeZone());
    const QDateTime moment = momentParam(params, "p_now", now);
    const QDateTime today = momentParam(params, "p_today", dayStart);
    const QDateTime tomorrow = momentParam(params, "p_tomorrow", today.addDays(1));
    PeopleClock clock;
    clock.today = Store::timestampText(today);
    clock.tomorrow = Store::timestampText(tomorrow);
    // n days: fewer than n whole days before the moment, a time after it included.
    clock.weekAgo = Store::timestampText(moment.addMSecs(-7 * kDayMs));
    clock.fortnightAgo = Store::timestampText(moment.addMSecs(-14 * kDayMs));
    return clock;
}

Json peopleCounts(Store &store, const PeopleClock &clock)
{
    // Each filter counted in a statement of its own over the rows it passes, read from the indexes
    // of the times, of the unconfirmed accounts and of the people without an active membership, not
    // from every account; "quiet", which passes most accounts, as all the accounts but those it
    // leaves out. One statement, so every count sees the same rows.
    QVariantList binds;
    const auto seen = [&](const char *filter) {
        return QStringLiteral(
                   "(SELECT COUNT(*) FROM profiles JOIN auth_users u ON u.id = profiles.id WHERE %1)")
            .arg(filterSql(QLatin1String(filter), clock, binds));
    };
    const auto made = [&](const char *filter) {
        return QStringLiteral("(SELECT COUNT(*) FROM auth_users u WHERE %1)")
            .arg(filterSql(QLatin1String(filter), clock, binds));
    };
    QStringList counts{QStringLiteral("(SELECT COUNT(*) FROM auth_users)"), seen("activeToday"),
                       seen("active7")};
    // Seen in the last 14 days: the accounts "quiet" leaves out.
    counts << QStringLiteral("(SELECT COUNT(*) FROM profiles JOIN auth_users u ON u.id = profiles.id WHERE "
                             "profiles.last_seen > ?)");
    binds << clock.fortnightAgo;
    counts << made("newToday") << made("new7");
    // Without an active membership, from the index of the rows the store keeps per person.
    counts << QStringLiteral("(SELECT COUNT(*) FROM person_memberships WHERE accounts > 0 AND active = 0)");
    counts << made("unconfirmed");
    StoreQuery row = store.exec(QStringLiteral("SELECT ") + counts.join(QStringLiteral(", ")), binds);
    std::array<qint64, 8> n{};
    if (row.next())
        for (int i = 0; i < int(n.size()); ++i)
            n[i] = row.value(i).toLongLong();
    const qint64 all = n[0];
    return Json{{"all", all},       {"activeToday", n[1]}, {"active7", n[2]},   {"quiet", all - n[3]},
                {"newToday", n[4]}, {"new7", n[5]},        {"noCompany", n[6]}, {"unconfirmed", n[7]}};
}

Json aiPeople(Store &store)
{
    // Each reader's calls and cost, the costliest first (among equals the newer account first), with
    // the first active company of each found by the index of memberships by person: the company that
    // became theirs first, the first by id among those of one moment.
    StoreQuery rows = store.exec(
        QStringLiteral("SELECT u.id, profiles.full_name, u.email, a.calls, a.cost, (SELECT c.name FROM "
                       "memberships m JOIN companies c ON c.id = m.company_id WHERE m.user_id = u.id AND "
                       "m.is_active = ? ORDER BY ") +
            wireTimeSql(store, QStringLiteral("m.created_at")) + QStringLiteral(", ") +
            store.dialect().byteOrder(QStringLiteral("m.company_id"), ColumnKind::Text) +
            QStringLiteral(" LIMIT 1) FROM (SELECT user_id, COUNT(*) AS calls, SUM(cost_usd) AS "
                           "cost FROM ai_usage WHERE user_id IS NOT NULL GROUP BY user_id) a "
                           "JOIN auth_users u ON u.id = a.user_id LEFT JOIN profiles ON profiles.id = u.id "
                           "ORDER BY a.cost DESC, u.created_at DESC, u.id"),
        {sqlBool(store, true)});
    Json people = Json::array();
    while (rows.next()) {
        const QString name = rows.value(1).toString().trimmed();
        people.push_back(Json{{"id", rows.value(0).toString().toStdString()},
                              {"name", name.isEmpty() ? Json() : Json(name.toStdString())},
                              {"email", rows.value(2).toString().toStdString()},
                              {"ai_calls", rows.value(3).toLongLong()},
                              {"ai_cost", engine::round4(rows.value(4).toDouble())},
                              {"company", storedText(rows.value(5))}});
    }
    return people;
}

Json Procedures::adminPeople(Context &context)
{
    requireOperator(context);
    const Json &params = context.params;
    const PeopleClock clock = peopleClock(params, m_store.now(), m_settings.timeZone);
    const qint64 limit = boundedInteger(params, "p_limit", kDefaultPage, 1, kLongestPage);
    const qint64 offset = boundedInteger(params, "p_offset", 0, 0, std::numeric_limits<int>::max());
    // Newest account first unless another order is asked for.
    const QString orderKey = optionalText(params, "p_order");
    const PeopleOrder order = orderOf(orderKey.isEmpty() ? QStringLiteral("created_at") : orderKey);
    const bool descending = orderKey.isEmpty() || paramOf(params, "p_descending") == Json(true);
    const PeopleSelection selection = selectionOf(m_store, params, clock);
    if (selection.none)
        return Json{{"total", 0}, {"people", Json::array()}};

    StoreQuery counted =
        m_store.exec(QStringLiteral("SELECT COUNT(*)") + selection.fromSql(), selection.allBinds());
    const qint64 total = counted.next() ? counted.value(0).toLongLong() : 0;

    // The page's accounts, in the asked order; the newest account first among equals, and the
    // accounts without the ordered value last either way.
    const QString joined =
        QStringLiteral(" FROM auth_users u LEFT JOIN profiles ON profiles.id = u.id") + order.joins +
        selection.joins +
        (selection.conditions.isEmpty()
             ? QString()
             : QStringLiteral(" WHERE ") + selection.conditions.join(QStringLiteral(" AND ")));
    // The order's own binds stand twice in the ORDER BY, after those of the joins and conditions.
    QVariantList binds = selection.allBinds();
    if (order.expression.contains(u'?'))
        binds << sqlBool(m_store, true) << sqlBool(m_store, true);
    binds << limit << offset;
    const QString direction = descending ? QStringLiteral(" DESC") : QString();
    StoreQuery page = m_store.exec(
        QStringLiteral("SELECT u.id, profiles.full_name, u.email, ") +
            wireTimeSql(m_store, QStringLiteral("u.created_at")) +
            QStringLiteral(", u.email_confirmed_at, profiles.emails, ") +
            wireTimeSql(m_store, QStringLiteral("profiles.emailed_at")) + QStringLiteral(", ") +
            wireTimeSql(m_store, QStringLiteral("profiles.last_seen")) + joined +
            QStringLiteral(" ORDER BY CASE WHEN %1 IS NULL THEN 1 ELSE 0 END, %1%2, u.created_at DESC, u.id "
                           "LIMIT ? OFFSET ?")
                .arg(order.expression, direction),
        binds);
    struct Row
    {
        QString id;
        QString name;
        QString email;
        QVariant created;
        bool confirmed;
        qint64 emails;
        QVariant emailed;
        QVariant seen;
    };
    QList<Row> rows;
    QStringList ids;
    while (page.next()) {
        rows.append({page.value(0).toString(), page.value(1).toString().trimmed(), page.value(2).toString(),
                     page.value(3), !page.value(4).isNull(), page.value(5).toLongLong(), page.value(6),
                     page.value(7)});
        ids << rows.last().id;
    }
    const auto companies = firstCompanies(m_store, ids);
    QHash<QString, qint64> opens;
    forEachChunk(
        m_store,
        QStringLiteral("SELECT user_id, COUNT(*) FROM app_opens WHERE user_id IN (%1) GROUP BY user_id"), ids,
        {}, [&](StoreQuery &row) { opens.insert(row.value(0).toString(), row.value(1).toLongLong()); });
    QHash<QString, std::pair<qint64, double>> ai;
    forEachChunk(m_store,
                 QStringLiteral("SELECT user_id, COUNT(*), SUM(cost_usd) FROM ai_usage WHERE user_id IN (%1) "
                                "GROUP BY user_id"),
                 ids, {}, [&](StoreQuery &row) {
                     ai.insert(row.value(0).toString(), {row.value(1).toLongLong(), row.value(2).toDouble()});
                 });

    Json people = Json::array();
    for (const Row &row : rows) {
        const auto company = companies.find(row.id);
        const bool member = company != companies.end();
        const auto usage = ai.constFind(row.id);
        const bool used = usage != ai.constEnd();
        people.push_back(Json{{"id", row.id.toStdString()},
                              {"name", row.name.isEmpty() ? Json() : Json(row.name.toStdString())},
                              {"email", row.email.toStdString()},
                              {"company", member ? Json(company->second.name.toStdString()) : Json()},
                              {"role", member ? Json(company->second.role.toStdString()) : Json()},
                              {"opens", opens.value(row.id)},
                              {"ai_cost", used ? engine::round4(usage->second) : 0.0},
                              {"ai_calls", used ? usage->first : 0},
                              {"emails", row.emails},
                              {"emailed_at", storedText(row.emailed)},
                              {"created_at", storedText(row.created)},
                              {"last_seen", storedText(row.seen)},
                              {"confirmed", row.confirmed}});
    }
    return Json{{"total", total}, {"people", std::move(people)}};
}

Json Procedures::adminPeopleEmails(Context &context)
{
    requireOperator(context);
    const PeopleClock clock = peopleClock(context.params, m_store.now(), m_settings.timeZone);
    const PeopleSelection selection = selectionOf(m_store, context.params, clock);
    Json addresses = Json::array();
    if (selection.none)
        return addresses;
    StoreQuery rows = m_store.exec(QStringLiteral("SELECT u.email") + selection.fromSql() +
                                       QStringLiteral(" ORDER BY u.created_at DESC, u.id"),
                                   selection.allBinds());
    while (rows.next())
        addresses.push_back(rows.value(0).toString().toStdString());
    return addresses;
}

} // namespace mirovel::backend
