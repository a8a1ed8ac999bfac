#include "backend/activity.h"

#include "backend/caller.h"
#include "backend/json_text.h"
#include "backend/rows.h"

namespace mirovel::backend {

void logActivity(Store &store, const Caller &caller, const QString &companyId, const char *entity,
                 const char *action, const QString &entityId)
{
    insertRow(store, QStringLiteral("activity_log"),
              Json{{"company_id", textOrNull(companyId)},
                   {"user_id", textOrNull(caller.userId)},
                   {"email", textOrNull(caller.email)},
                   {"entity", entity},
                   {"action", action},
                   {"entity_id", textOrNull(entityId)}});
}

} // namespace mirovel::backend
