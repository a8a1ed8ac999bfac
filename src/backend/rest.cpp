#include "backend/rest.h"

#include "backend/api_error.h"
#include "backend/caller.h"
#include "backend/schema.h"
#include "backend/settings.h"
#include "backend/store.h"

namespace mirovel::backend {

Rest::Rest(Store &store, const Settings &settings) : m_store(store), m_settings(settings) {}

Response Rest::handle(const Request &request, const Caller &caller)
{
    Q_UNUSED(caller);
    const QString name = request.path.section(QLatin1Char('/'), 3);
    const Table *table = Schema::instance().find(name);
    if (!table || table->access.scope == Scope::Internal)
        throw ApiError::unknownTable(name);
    throw ApiError::notFound();
}

} // namespace mirovel::backend
