#pragma once

#include "backend/request.h"

#include <QList>
#include <functional>

namespace mirovel::backend {

class Store;
struct Caller;
struct Settings;

/** The table endpoint /rest/v1/<table>: reads and writes of rows under the access rules of the caller. */
class Rest
{
public:
    Rest(Store &store, const Settings &settings);

    /** Answers one table request for an authenticated caller; refusals are thrown as ApiError.
     *  Each request runs in one transaction: a refusal half-way leaves nothing written. */
    Response handle(const Request &request, const Caller &caller);

    /** Receives the notification rows a write created, together, after its transaction committed. */
    void setNotificationSink(std::function<void(const QList<Json> &)> sink)
    {
        m_notificationSink = std::move(sink);
    }

private:
    Store &m_store;
    const Settings &m_settings;
    std::function<void(const QList<Json> &)> m_notificationSink;
};

} // namespace mirovel::backend
