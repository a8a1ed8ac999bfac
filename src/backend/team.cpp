/*
 * Changes who belongs to a company and keeps the assignee lists of visits in step with the
 * memberships table. People come in through one membership insert, which accepting invitations
 * reuses. When they go, the open visits are read, their JSON lists filtered in C++ and only
 * changed lists written back. A separate filter works on a visit row before it is stored, and two
 * queries report whether a company would be left without an active owner. Nothing is cached
 * between calls: each one reads the store anew.
 */
#include "backend/team.h"

#include "backend/json_text.h"
#include "backend/notifier.h"
#include "backend/rows.h"
#include "backend/store.h"
#include "engine/visit.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <functional>

namespace mirovel::backend {

bool addMember(Store &store, Notifier &notifier, const QString &companyId, const QString &userId,
               const QString &role)
{
    // The lookup ignores `is_active`, so an inactive membership also counts as existing: it is
    // neither reactivated nor given the new role.
    StoreQuery existing =
        store.exec(QStringLiteral("SELECT 1 FROM memberships WHERE company_id = ? AND user_id = ?"),
                   {companyId, userId});
    if (existing.next())
        return false;
    insertRow(store, QStringLiteral("memberships"),
              Json{{"company_id", companyId.toStdString()},
                   {"user_id", userId.toStdString()},
                   {"role", role.toStdString()},
                   {"is_active", true}});
    notifier.memberJoined(companyId, userId, role);
    return true;
}

void acceptInvitations(Store &store, Notifier &notifier, const QString &userId, const QString &email)
{
    // Both sides are lowercased, so the spelling of the address in the invitation does not matter.
    // With two pending invitations to one company, the first one handled decides the role, because
    // addMember then finds that membership and returns false for the second.
    const QList<Json> invitations = selectRows(store, QStringLiteral("invitations"),
                                               QStringLiteral("lower(email) = ? AND accepted_at IS NULL"),
                                               {email.toLower()}, QStringLiteral("created_at"));
    for (const Json &invitation : invitations) {
        addMember(store, notifier, QString::fromStdString(invitation["company_id"].get<std::string>()),
                  userId, QString::fromStdString(invitation["role"].get<std::string>()));
        // Set even when addMember returned false; otherwise the invitation would stay pending and
        // be picked up again on the next run.
        updateRows(store, QStringLiteral("invitations"),
                   Json{{"accepted_at", Store::timestampText(store.now()).toStdString()}},
                   QStringLiteral("id = ?"), {QString::fromStdString(invitation["id"].get<std::string>())});
    }
}

namespace {

/** The visits still to be done that match `whereSql` (with `binds`), with their id, company and
 *  assignees. */
QList<Json> openVisits(Store &store, const QString &whereSql, QVariantList binds)
{
    // One placeholder per open status, its values appended after the caller's binds. So `whereSql`
    // comes first in the text and must be empty or end in AND.
    QStringList open;
    for (const engine::VisitStatus status : engine::kOpenVisitStatuses) {
        open << QStringLiteral("?");
        binds << QString::fromLatin1(engine::name(status).data(), qsizetype(engine::name(status).size()));
    }
    return selectColumns(store, QStringLiteral("visits"),
                         {QStringLiteral("id"), QStringLiteral("company_id"), QStringLiteral("assignees")},
                         whereSql + QStringLiteral(" status IN (") + open.join(QStringLiteral(", ")) +
                             QLatin1Char(')'),
                         binds);
}

/** Keeps of a visit's assignees those `stays` keeps, and stores the list when that left anyone out.
 *  A list written by a client need not be an array; it is left as it is. */
void keepAssignees(Store &store, const Json &visit, const std::function<bool(const Json &)> &stays)
{
    const Json &assignees = visit["assignees"];
    if (!assignees.is_array())
        return;
    Json kept = Json::array();
    for (const Json &id : assignees)
        if (stays(id))
            kept.push_back(id);
    // `kept` is only ever a filtered copy, so equal sizes mean nothing was dropped and the write
    // can be skipped.
    if (kept.size() != assignees.size())
        updateRows(store, QStringLiteral("visits"), Json{{"assignees", kept}}, QStringLiteral("id = ?"),
                   {QString::fromStdString(visit["id"].get<std::string>())});
}

} // namespace

void releaseVisits(Store &store, const QString &companyId, const QString &userId)
{
    // Looked through here rather than in SQL: PostgreSQL refuses to take apart a JSON value that is
    // no array, and a client may have written one.
    const Json leaving = userId.toStdString();
    // Compared as JSON values, so an entry that is not a string never equals the id and stays in
    // the list.
    for (const Json &visit : openVisits(store, QStringLiteral("company_id = ? AND"), {companyId}))
        keepAssignees(store, visit, [&leaving](const Json &id) { return id != leaving; });
}

void releaseVisitsOfFormerMembers(Store &store)
{
    // All memberships are read once, not once per visit. The newline in the key keeps pairs apart:
    // without it "a" + "bc" and "ab" + "c" would be the same entry.
    QSet<QString> members;
    StoreQuery rows = store.exec(QStringLiteral("SELECT company_id, user_id FROM memberships"));
    while (rows.next())
        members.insert(rows.value(0).toString() + QLatin1Char('\n') + rows.value(1).toString());
    for (const Json &visit : openVisits(store, QString(), {})) {
        const QString company = QString::fromStdString(visit["company_id"].get<std::string>());
        keepAssignees(store, visit, [&](const Json &id) {
            return !id.is_string() || members.contains(company + QLatin1Char('\n') +
                                                       QString::fromStdString(id.get<std::string>()));
        });
    }
}

QList<AccountCompany> companiesOfAccount(Store &store, const QString &userId)
{
    const QVariant yes = sqlBool(store, true);
    // The first subquery counts all other members, active or not; the second only other active
    // owners. The binds follow the order of the placeholders, with the user id at both subqueries
    // and again at the outer WHERE.
    StoreQuery rows = store.exec(
        QStringLiteral(
            "SELECT m.company_id, c.name, m.role, m.is_active, "
            "(SELECT COUNT(*) FROM memberships o WHERE o.company_id = m.company_id AND o.user_id <> ?), "
            "(SELECT COUNT(*) FROM memberships o WHERE o.company_id = m.company_id AND o.user_id <> ? "
            "AND o.role = 'owner' AND o.is_active = ?) "
            "FROM memberships m JOIN companies c ON c.id = m.company_id WHERE m.user_id = ? "
            "ORDER BY m.created_at, m.company_id"),
        {userId, userId, yes, userId});
    QList<AccountCompany> companies;
    while (rows.next()) {
        // An active owner with two others, neither an active owner, gives `blocks`; with no others
        // it gives `soleMember` instead. An inactive owner or another role never blocks.
        const bool activeOwner = rows.value(2).toString() == QLatin1String("owner") && rows.value(3).toBool();
        const qint64 others = rows.value(4).toLongLong();
        const qint64 otherOwners = rows.value(5).toLongLong();
        companies.append({.id = rows.value(0).toString(),
                          .name = rows.value(1).toString(),
                          .soleMember = others == 0,
                          .blocks = activeOwner && otherOwners == 0 && others > 0});
    }
    return companies;
}

bool hasOtherActiveOwner(Store &store, const QString &companyId, const QString &userId)
{
    StoreQuery owner = store.exec(QStringLiteral("SELECT 1 FROM memberships WHERE company_id = ? AND "
                                                 "user_id <> ? AND role = 'owner' AND is_active = ?"),
                                  {companyId, userId, sqlBool(store, true)});
    return owner.next();
}

void keepMembersAssigned(Store &store, const Json &old, Json &row)
{
    if (!row.contains("assignees") || !row["assignees"].is_array())
        return;
    // The status being written wins over the stored one, so a visit closed by this very write
    // already counts as closed. With neither present it is taken as planned, and an unknown name
    // counts as not closed.
    const Json status = row.value("status", old.is_object() ? old.value("status", Json()) : Json());
    const auto known =
        engine::visitStatusFromName(status.is_string() ? status.get<std::string>() : "planned");
    const bool closed = known && std::ranges::find(engine::kClosedVisitStatuses, *known) !=
                                     engine::kClosedVisitStatuses.end();
    const Json &before = old.is_object() && old.contains("assignees") ? old["assignees"] : Json();
    // Only names already stored are exempt. If a closed visit holds [a, b], a has left and c was
    // never a member, writing [a, c] stores [a].
    auto kept = [&](const Json &id) {
        return closed && before.is_array() && std::ranges::find(before, id) != before.end();
    };
    QSet<QString> members;
    // The company is taken from `row`, not `old`, so a partial row must have its `company_id`
    // filled in before this call.
    StoreQuery rows = store.exec(QStringLiteral("SELECT user_id FROM memberships WHERE company_id = ?"),
                                 {textOf(row, "company_id")});
    while (rows.next())
        members.insert(rows.value(0).toString());
    Json assigned = Json::array();
    // Order and duplicates survive. Unlike in the release functions, an entry that is not a string
    // is dropped here unless `kept` holds it.
    for (const Json &id : row["assignees"])
        if (kept(id) || (id.is_string() && members.contains(QString::fromStdString(id.get<std::string>()))))
            assigned.push_back(id);
    row["assignees"] = std::move(assigned);
}

} // namespace mirovel::backend
