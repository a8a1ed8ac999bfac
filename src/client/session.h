#pragma once

#include "engine/json.h"

#include <QMetaType>
#include <QString>
#include <optional>

namespace mirovel::client {

/** A signed-in session as the auth endpoints return it. */
struct Session
{
    QString accessToken;
    QString refreshToken;
    qint64 expiresAt = 0; // Unix seconds at which the access token stops working
    Json user = Json::object();

    QString userId() const;
    QString email() const;
    /** True when the access token expires within marginSeconds of nowSeconds. */
    bool expiresWithin(qint64 marginSeconds, qint64 nowSeconds) const;

    /** Reads a session object; nullopt when it lacks a token or a user id. expiresAt falls back
     *  to nowSeconds + expires_in when the answer carries only the lifetime. */
    static std::optional<Session> fromJson(const Json &value, qint64 nowSeconds);
    Json toJson() const;
};

/** What changed in the client's auth state; every sign-in, sign-out, refresh and user update
 *  produces exactly one event after the current session was updated. */
enum class AuthEvent {
    InitialSession,
    SignedIn,
    SignedOut,
    TokenRefreshed,
    UserUpdated,
    PasswordRecovery,
};

/** Kinds of e-mailed codes. */
enum class OtpType {
    Signup,
    Recovery,
};

/** Where the client keeps its session between runs; the app backs it with its key-value store.
 *  Errors of the store are the implementation's to swallow: the session then lives for the run only. */
class AuthStorage
{
public:
    virtual ~AuthStorage() = default;
    virtual std::optional<QString> load() = 0;
    virtual void save(const QString &value) = 0;
    virtual void clear() = 0;
};

/** Answer of sign-up: the user object, and a session when the account needed no confirmation. */
struct SignUpResult
{
    Json user = Json::object();
    std::optional<Session> session;
};

} // namespace mirovel::client

Q_DECLARE_METATYPE(mirovel::client::AuthEvent)
