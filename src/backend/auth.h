#pragma once

#include "backend/caller.h"
#include "backend/realtime.h"
#include "backend/request.h"
#include "backend/session_cache.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace mirovel::backend {

class MailTransport;
class Notifier;
class Store;
struct Settings;

/** Accounts and sessions: the /auth/v1/ endpoints and the resolution of every request's
 *  bearer token into its caller. */
class Auth
{
public:
    Auth(Store &store, const Settings &settings, MailTransport &mail, Realtime *realtime = nullptr);

    /** Answers one request under /auth/v1/; refusals are thrown as ApiError. */
    Response handle(const Request &request);

    /** The caller of a request: anonymous without a bearer or with the
     *  publishable key; 401 session_expired for an unknown, expired or revoked token. */
    Caller resolveCaller(const Request &request);

    /** What realtime needs of an access token (see RealtimeTokenCheck). */
    std::optional<RealtimeGrant> realtimeGrant(const QString &accessToken);

    /** True for the requests that hash a password (sign-up, sign-in with a password, a password
     *  change): a server runs them apart from data requests, so that a burst of them never holds
     *  the threads that serve reads and writes. */
    static bool hashesPassword(const Request &request);

    /** Whose a request is, as far as this process can tell without the store: "user <id>" for a
     *  token it has resolved before (however long ago), "token <hash>" for another bearer, else
     *  "address <client address>". For sharing the service threads out between callers; never for
     *  access, which resolveCaller decides. Keeps the bearer's hash in the request's
     *  bearerTokenHash for resolveCaller. */
    static QString requestOwner(Request &request, const QString &databaseKey, const QString &publishableKey);
    /** The companies whose share of the service threads the requests of `owner` (as requestOwner()
     *  names it) count against, as far as this process knows without the store: those its user was
     *  last seen a member of; none for a client address; nothing known for a token never resolved or
     *  a user never seen (Service::requestCompanies reads them). For sharing threads out, never for
     *  access. */
    static std::optional<QStringList> requestCompanies(const QString &owner, const QString &databaseKey);

    /** True when the address is listed as an operator of the service. */
    bool isOperatorAddress(const QString &email) const;

    /** Confirms an account inside the caller's transaction: sets the
     *  confirmation time and takes the pending invitations of its address. */
    void confirmAccount(Notifier &notifier, const QString &userId, const QString &email);

    /** The operator's confirmation of an account without its code, inside the caller's
     *  transaction: with `newEmail` (normalised) different from the account's address the account
     *  and its profile move to it first (422 email_address_bad, 422 user_already_exists when
     *  another account has it). The account's one waiting sign-up gives it its password, as its
     *  code would; several waiting ones answer 409 several_signups, since nobody can tell which of
     *  them holds the mailbox. Open codes of both addresses are voided. An operator's account or
     *  address answers 409 operator_account. Returns the address the account has now. */
    QString confirmWithoutCode(Notifier &notifier, const QString &userId, const QString &newEmail);

    /** Deletes an account that belongs to no company, with its sign-ups, profile, sessions and codes,
     *  inside the caller's transaction (409 has_company, 409 operator_account, 404). Returns the
     *  sessions that ended, for realtime once the transaction has committed. */
    QStringList deleteSignup(const QString &userId);

    static constexpr int kAccessSeconds = 3600;
    static constexpr int kCodeSeconds = 3600;
    static constexpr int kCodeTries = 5;
    /** Waiting sign-ups of one address whose password a sign-in tries, newest first. */
    static constexpr int kSignupsChecked = 6;
    static constexpr int kRecoveryPasswordSeconds = 3600;
    static constexpr qint64 kIdleSessionDays = 90;

private:
    Response signUp(const Request &request);
    Response token(const Request &request);
    Response passwordGrant(const Json &body, const Request &request);
    Response refreshGrant(const Json &body);
    Response verify(const Request &request);
    /** Confirms the account with the sign-up that `ticket` names when `code` is that sign-up's;
     *  nothing (a wrong try counted) otherwise. Inside the caller's transaction. */
    std::optional<Json> verifySignup(Notifier &notifier, const QString &email, const QString &code,
                                     const QString &ticket, const Request &request);
    /** Ends every sign-up of the address still waiting. */
    void voidSignups(const QString &email);
    /** Makes a sign-up's password and metadata the account's (and the profile's). */
    void takeSignup(const QString &userId, const QString &passwordHash, const Json &metadata);
    /** The ticket of the waiting sign-up whose password this is, if any. */
    std::optional<QString> pendingTicket(const QString &email, const QString &password);
    Response resend(const Request &request);
    /** Mails a recovery code when the address has an account, after the answer
     *  (Response::afterAnswer); 200 {} either way. */
    Response recover(const Request &request);
    Response getUser(const Request &request);
    Response putUser(const Request &request);
    Response logout(const Request &request);

    /** A new session with its first token pair, as the session object of the wire. */
    Json createSession(const QString &userId, bool recovery, const Request &request);
    Json sessionObject(const QString &userId, const QString &accessToken, const QString &refreshToken,
                       const QDateTime &expiresAt);
    /** Stores an access token of the session (by its hash) and notes whose it is, so that the
     *  server lines its first request up by its user. */
    void issueAccessToken(const QString &sessionId, const QString &userId, const QString &accessToken,
                          const QDateTime &expiresAt);
    Json userObject(const QString &userId);
    /** Voids earlier codes of the purpose, stores a new one; returns it in clear for the mail. */
    QString issueCode(const QString &email, const QString &purpose);
    void checkCodeMailRate(const QString &email);
    /** Counts one try of the code in the row `id` of `table` while `liveSql` holds for it; its tries
     *  so far, or nothing when the code is spent. */
    std::optional<int> countTry(const QString &table, const QString &id, const QString &liveSql);
    void sendCodeMail(const QString &email, const QString &purpose, const QString &code,
                      const QString &locale);
    void checkIpRate(const Request &request);
    void revokeSession(const QString &sessionId);
    /** The live (not revoked) session of an access token's hash, expired or not, with its user's
     *  active memberships, in one statement; nothing when unknown. */
    std::optional<std::pair<SessionCache::Session, SessionCache::Memberships>>
    readSession(const QString &tokenHash);

    Store &m_store;
    const Settings &m_settings;
    MailTransport &m_mail;
    Realtime *m_realtime;
};

} // namespace mirovel::backend
