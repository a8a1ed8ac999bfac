#pragma once

#include "backend/request.h"

namespace mirovel::backend {

class Store;
struct Caller;
struct Settings;

/** The table endpoint /rest/v1/<table>: reads and writes of rows under the access rules of the caller. */
class Rest {
public:
    Rest(Store &store, const Settings &settings);

    /** Answers one table request for an authenticated caller; refusals are thrown as ApiError. */
    Response handle(const Request &request, const Caller &caller);

private:
    Store &m_store;
    const Settings &m_settings;
};

} // namespace mirovel::backend
