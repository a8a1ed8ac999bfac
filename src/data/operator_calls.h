#pragma once

#include "engine/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace mirovel::client {
class Client;
}

namespace mirovel::data {

/** The back office's way to the service: the operator's procedures, which belong to no company and
 *  so go past Repo. Whether the caller is the operator is the service's decision on every call. */
class OperatorCalls
{
public:
    explicit OperatorCalls(client::Client &client) : m_client(client) {}

    /** Calls one of the operator's procedures with its p_ parameters; its answer. */
    QCoro::Task<Json> call(QString procedure, Json params = Json::object());

private:
    client::Client &m_client;
};

} // namespace mirovel::data
