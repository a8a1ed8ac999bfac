/*
 * Sends the market leads' requests to the operator's procedures as named calls with JSON
 * parameters.
 */
#include "features/back_office/leads_backend.h"

namespace mirovel::features::back_office {

QCoro::Task<Json> ServiceLeads::leads()
{
    Json reply = co_await m_calls.call(QStringLiteral("admin_leads"));
    // A reply that is not a list, null for instance, becomes an empty list, so the result is an
    // array in both cases.
    co_return reply.is_array() ? reply : Json::array();
}

QCoro::Task<> ServiceLeads::mark(QStringList uins)
{
    Json list = Json::array();
    for (const QString &uin : uins)
        list.push_back(uin.toStdString());
    Json params = Json::object();
    params["p_uins"] = std::move(list);
    co_await m_calls.call(QStringLiteral("admin_leads_mark"), std::move(params));
}

QCoro::Task<Json> ServiceLeads::sendEmail(Json params)
{
    co_return co_await m_calls.call(QStringLiteral("admin_send_email"), std::move(params));
}

} // namespace mirovel::features::back_office
