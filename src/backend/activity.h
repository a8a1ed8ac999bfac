#pragma once

#include <QString>
#include <QStringList>

namespace mirovel::backend {

class Store;
struct Caller;

/** Writes one activity_log entry for the back office: who (id and address at that time), what, which row. */
void logActivity(Store &store, const Caller &caller, const QString &companyId, const char *entity,
                 const char *action, const QString &entityId);

/** The same entry for each of many rows of one company at once (rows written by one request), in as few
 *  statements as the store takes. */
void logActivities(Store &store, const Caller &caller, const QString &companyId, const char *entity,
                   const char *action, const QStringList &entityIds);

} // namespace mirovel::backend
