#pragma once

#include <QString>

namespace mirovel::backend {

class Store;
struct Caller;

/** Writes one activity_log entry for the back office: who (id and address at that time), what, which row. */
void logActivity(Store &store, const Caller &caller, const QString &companyId, const char *entity,
                 const char *action, const QString &entityId);

} // namespace mirovel::backend
