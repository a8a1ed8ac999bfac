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

QList<AccountCompany> companiesOfAccount(Store &store, const QString &userId)
{
    const QVariant yes = sqlBool(store, true);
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

} // namespace mirovel::backend
