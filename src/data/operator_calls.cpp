#include "data/operator_calls.h"

#include "client/client.h"

namespace mirovel::data {

QCoro::Task<Json> OperatorCalls::call(QString procedure, Json params)
{
    Json answer = co_await m_client.rpc(std::move(procedure), std::move(params));
    co_return answer;
}

} // namespace mirovel::data
