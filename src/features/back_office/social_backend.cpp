#include "features/back_office/social_backend.h"

#include "engine/social_publishing.h"

namespace mirovel::features::back_office {

QCoro::Task<Json> ServiceSocial::posts()
{
    const QStringList order{QStringLiteral("due_at"), QStringLiteral("id")};
    Json rows = co_await m_calls.rows(QStringLiteral("social_posts"), order);
    co_return rows.is_array() ? rows : Json::array();
}

QCoro::Task<Json> ServiceSocial::account()
{
    const Json rows = co_await m_calls.rows(QStringLiteral("social_account"));
    Json row = rows.is_array() && !rows.empty() && rows[0].is_object() ? rows[0] : Json::object();
    co_return row;
}

QCoro::Task<Json> ServiceSocial::call(Json body)
{
    // The function waits on the graph API: the call waits for as long as the service may take, so
    // that whatever the service answers (and stores) is what the screen shows.
    Json reply =
        co_await m_calls.invoke(QStringLiteral("social"), std::move(body), engine::social::kAnswerLimit);
    co_return reply;
}

QCoro::Task<> ServiceSocial::updatePost(QString id, Json values)
{
    co_await m_calls.update(QStringLiteral("social_posts"), QStringLiteral("id"), Json(id.toStdString()),
                            std::move(values));
}

QCoro::Task<> ServiceSocial::setAuto(bool on)
{
    Json values = Json::object();
    values["auto_publish"] = on;
    co_await m_calls.update(QStringLiteral("social_account"), QStringLiteral("id"), Json(true),
                            std::move(values));
}

} // namespace mirovel::features::back_office
