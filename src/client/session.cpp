/*
 * Converts sessions between the service's JSON and the struct, and judges when a token is due for
 * renewal. Expiry is held as an absolute time, so a saved session still reads correctly later.
 */
#include "client/session.h"

#include "backend/json_text.h"

namespace mirovel::client {

QString Session::userId() const
{
    return backend::textOf(user, "id");
}

QString Session::email() const
{
    return backend::textOf(user, "email");
}

bool Session::expiresWithin(qint64 marginSeconds, qint64 nowSeconds) const
{
    // An expired token counts too: the difference is then negative. With expiresAt 1000 and a
    // margin of 60, this turns true at 940.
    return expiresAt - nowSeconds <= marginSeconds;
}

std::optional<Session> Session::fromJson(const Json &value, qint64 nowSeconds)
{
    if (!value.is_object())
        return std::nullopt;
    Session session;
    session.accessToken = backend::textOf(value, "access_token");
    session.refreshToken = backend::textOf(value, "refresh_token");
    if (auto it = value.find("user"); it != value.end() && it->is_object())
        session.user = *it;
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty() || session.userId().isEmpty())
        return std::nullopt;
    // An absolute time wins over a lifetime. With only expires_in 3600 and nowSeconds 1000, the
    // result is 4600.
    if (auto it = value.find("expires_at"); it != value.end() && it->is_number())
        session.expiresAt = it->get<qint64>();
    else if (auto life = value.find("expires_in"); life != value.end() && life->is_number())
        session.expiresAt = nowSeconds + life->get<qint64>();
    else
        session.expiresAt = nowSeconds; // unknown lifetime: renew at the first chance
    return session;
}

Json Session::toJson() const
{
    return Json{{"access_token", accessToken.toStdString()},
                {"token_type", "bearer"},
                {"expires_at", expiresAt},
                {"refresh_token", refreshToken.toStdString()},
                {"user", user}};
}

} // namespace mirovel::client
