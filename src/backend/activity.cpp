/*
 * Builds activity_log rows through one helper, so an entry written alone and entries written in
 * bulk carry the same columns. Both writers insert through the store they are given and return
 * nothing to the caller.
 */
#include "backend/activity.h"

#include "backend/caller.h"
#include "backend/json_text.h"
#include "backend/rows.h"

namespace mirovel::backend {

namespace {

// The address is stored beside the user id, so the entry keeps the one the caller had when acting.
Json entry(const Caller &caller, const QString &companyId, const char *entity, const char *action,
           const QString &entityId)
{
    return Json{{"company_id", textOrNull(companyId)},
                {"user_id", textOrNull(caller.userId)},
                {"email", textOrNull(caller.email)},
                {"entity", entity},
                {"action", action},
                {"entity_id", textOrNull(entityId)}};
}

} // namespace

void logActivity(Store &store, const Caller &caller, const QString &companyId, const char *entity,
                 const char *action, const QString &entityId)
{
    insertRow(store, QStringLiteral("activity_log"), entry(caller, companyId, entity, action, entityId));
}

void logActivities(Store &store, const Caller &caller, const QString &companyId, const char *entity,
                   const char *action, const QStringList &entityIds)
{
    QList<Json> entries;
    entries.reserve(entityIds.size());
    // Only entity_id differs between the entries; caller, company, entity and action are shared.
    for (const QString &id : entityIds)
        entries.append(entry(caller, companyId, entity, action, id));
    insertRows(store, QStringLiteral("activity_log"), entries);
}

} // namespace mirovel::backend
