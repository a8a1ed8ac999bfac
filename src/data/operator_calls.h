#pragma once

#include "engine/json.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace mirovel::client {
class Client;
}

namespace mirovel::data {

/** The back office's way to the service: the operator's procedures, tables and functions, which
 *  belong to no company and so go past Repo. Whether the caller is the operator is the service's decision on
 * every call. */
class OperatorCalls
{
public:
    explicit OperatorCalls(client::Client &client) : m_client(client) {}

    /** Calls one of the operator's procedures with its p_ parameters; its answer. */
    QCoro::Task<Json> call(QString procedure, Json params = Json::object());
    /** Every row of one of the operator's tables, ordered by these columns ascending (empties last). */
    QCoro::Task<Json> rows(QString table, QStringList order = {});
    /** Writes these columns of the rows of an operator's table whose `column` equals `value`. */
    QCoro::Task<> update(QString table, QString column, Json value, Json values);
    /** Calls one of the service's functions with a JSON body; its reply. A function that waits on an
     *  outside service names how long its answer may take (`limit`); others take the client's own. */
    QCoro::Task<Json> invoke(QString function, Json body,
                             std::optional<std::chrono::milliseconds> limit = std::nullopt);

private:
    client::Client &m_client;
};

} // namespace mirovel::data
