#include "backend/team.h"

#include "backend/notifier.h"
#include "backend/rows.h"
#include "backend/store.h"

#include <QSqlQuery>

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

} // namespace mirovel::backend
