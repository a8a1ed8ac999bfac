#include "backend/team.h"

#include "backend/notifier.h"
#include "backend/rows.h"
#include "backend/store.h"
#include "engine/visit.h"

#include <QSqlQuery>
#include <algorithm>

namespace mirovel::backend {

bool addMember(Store &store, Notifier &notifier, const QString &companyId, const QString &userId,
               const QString &role)
{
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
    const QList<Json> invitations = selectRows(store, QStringLiteral("invitations"),
                                               QStringLiteral("lower(email) = ? AND accepted_at IS NULL"),
                                               {email.toLower()}, QStringLiteral("created_at"));
    for (const Json &invitation : invitations) {
        addMember(store, notifier, QString::fromStdString(invitation["company_id"].get<std::string>()),
                  userId, QString::fromStdString(invitation["role"].get<std::string>()));
        updateRows(store, QStringLiteral("invitations"),
                   Json{{"accepted_at", Store::timestampText(store.now()).toStdString()}},
                   QStringLiteral("id = ?"), {QString::fromStdString(invitation["id"].get<std::string>())});
    }
}

void releaseVisits(Store &store, const QString &companyId, const QString &userId)
{
    QVariantList binds{companyId};
    QStringList open;
    for (const engine::VisitStatus status : engine::kOpenVisitStatuses) {
        open << QStringLiteral("?");
        binds << QString::fromLatin1(engine::name(status).data(), qsizetype(engine::name(status).size()));
    }
    // Looked through here rather than in SQL: a list written by a client need not be an array, and
    // PostgreSQL refuses to take another JSON value apart as one.
    const QList<Json> visits = selectColumns(
        store, QStringLiteral("visits"), {QStringLiteral("id"), QStringLiteral("assignees")},
        QStringLiteral("company_id = ? AND status IN (") + open.join(QStringLiteral(", ")) + QLatin1Char(')'),
        binds);
    const Json leaving = userId.toStdString();
    for (const Json &visit : visits) {
        const Json &assignees = visit["assignees"];
        if (!assignees.is_array() ||
            std::find(assignees.begin(), assignees.end(), leaving) == assignees.end())
            continue;
        Json kept = Json::array();
        for (const Json &id : assignees)
            if (id != leaving)
                kept.push_back(id);
        updateRows(store, QStringLiteral("visits"), Json{{"assignees", kept}}, QStringLiteral("id = ?"),
                   {QString::fromStdString(visit["id"].get<std::string>())});
    }
}

} // namespace mirovel::backend
