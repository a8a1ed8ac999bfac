#pragma once

#include "backend/request.h"
#include "client/query.h"
#include "client/session.h"
#include "engine/json.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace mirovel::client {

class RealtimeChannel;
class RealtimeHub;
class Transport;

/** Settings of a Client; the defaults are those of the app. */
struct ClientOptions
{
    QString publishableKey; // sent as apikey; empty: none sent
    QString userAgent = QStringLiteral("Mirovel");
    std::chrono::milliseconds defaultLimit{30000}; // calls whose caller names no limit
    /** Pauses before the retries of a 429 or 503 answer; their number is the number of retries. */
    std::vector<std::chrono::milliseconds> retryPauses{std::chrono::seconds(1), std::chrono::seconds(2),
                                                       std::chrono::seconds(5)};
    std::chrono::seconds refreshMargin{60};     // renew this long before the token expires
    std::chrono::milliseconds heartbeat{25000}; // realtime heartbeat interval
    /** Realtime reconnect pauses; the last one repeats. */
    std::vector<std::chrono::milliseconds> reconnectPauses{std::chrono::seconds(1), std::chrono::seconds(2),
                                                           std::chrono::seconds(5), std::chrono::seconds(10),
                                                           std::chrono::seconds(30)};
};

/** The app's one client of the service: auth and session, table queries, remote procedures,
 *  functions and realtime channels, over one Transport. Lives on the thread that uses it. */
class Client : public QObject
{
    Q_OBJECT

public:
    /** transport and storage (may be null: the session lives for the run only) must outlive the client. */
    Client(Transport &transport, AuthStorage *storage, ClientOptions options = {}, QObject *parent = nullptr);
    ~Client() override;

    const ClientOptions &options() const { return m_options; }
    Transport &transport() { return m_transport; }

    // --- auth ---------------------------------------------------------------------------

    /** Takes up the stored session (if any), announces InitialSession and, when its access token
     *  is due, renews it in the background; never waits for the network. */
    void restoreSession();
    const std::optional<Session> &session() const { return m_session; }
    /** The signed-in user object, or null. */
    Json currentUser() const;

    /** Creates an account with user metadata (full_name, locale). redirectTo, when given, is the
     *  web app's address for the confirmation mail. Signs in when the answer carries a session. */
    /** A sign-up that waits for its code leaves its ticket with this client, by address: the
     *  service takes a sign-up code only together with the ticket of the sign-up it was mailed for. */
    QCoro::Task<SignUpResult> signUp(QString email, QString password, Json data = Json::object(),
                                     QString redirectTo = {});
    /** A password of a sign-up still waiting for its code fails with email_not_confirmed and leaves
     *  that sign-up's ticket with this client. */
    QCoro::Task<Session> signInWithPassword(QString email, QString password);
    /** Checks an e-mailed code; a right one signs in (PasswordRecovery for recovery codes). A sign-up
     *  code goes with the ticket this client keeps for the address. */
    QCoro::Task<Session> verifyOtp(OtpType type, QString email, QString token);
    /** Sends the sign-up code again, for the sign-up whose ticket this client keeps. */
    QCoro::Task<void> resend(QString email, QString redirectTo = {});
    /** Sends a recovery code when the address has an account. */
    QCoro::Task<void> recover(QString email);
    /** The signed-in user as the service knows it now. */
    QCoro::Task<Json> fetchUser();
    /** Changes metadata ({"data":{…}}) or the password ({"password"}); announces UserUpdated. */
    QCoro::Task<Json> updateUser(Json attributes);
    /** Ends the session on the service and here. The local session ends even when the service
     *  cannot be told (it ended there already, or is unreachable), so this never throws. */
    QCoro::Task<void> signOut();
    /** Renews the tokens. Single flight: while one renewal runs, every other caller waits for it
     *  and gets its outcome. A refused renewal (401) ends the session (SignedOut) and throws. */
    QCoro::Task<Session> refreshSession();

    // --- data ---------------------------------------------------------------------------

    Query from(const QString &table);
    /** Calls a remote procedure with its p_ parameters; the answer is any JSON value. */
    QCoro::Task<Json> rpc(QString name, Json params = Json::object(),
                          std::optional<std::chrono::milliseconds> limit = std::nullopt);
    /** As rpc(), with the parameters already written as the text of a JSON object (wire::bodyText):
     *  parameters of megabytes (a PDF in base64) are made and written off the caller's thread. */
    QCoro::Task<Json> rpcText(QString name, QByteArray params,
                              std::optional<std::chrono::milliseconds> limit = std::nullopt);
    /** Calls a function with a JSON object body. */
    QCoro::Task<Json> invoke(QString function, Json body = Json::object(),
                             std::optional<std::chrono::milliseconds> limit = std::nullopt);

    /** Sends a table, procedure or function request with the session's headers. Renews a session
     *  that expired (401 session_expired) and retries once; pauses and retries after 429 and 503
     *  while the limit allows. A 429 or 503 that outlasts the retries is a NetworkError: the
     *  service is there but cannot serve, which callers treat like an outage (nothing is dropped).
     *  limit covers the whole call, pauses and retries included. */
    QCoro::Task<backend::Response> send(backend::Request request, std::chrono::milliseconds limit);
    /** No request is waiting for its answer. Whoever tears down the client, its storage and the
     *  offline store under it while the event loop still runs waits for this first: a late answer
     *  resumes its caller, which may still write to them. */
    bool idle() const { return m_inFlight == 0; }

    // --- realtime -----------------------------------------------------------------------

    /** The channel of this topic, created on first use and owned by the client. */
    RealtimeChannel *channel(const QString &topic);
    /** Leaves the channel and deletes it. */
    void removeChannel(RealtimeChannel *channel);

signals:
    void authStateChanged(mirovel::client::AuthEvent event);
    /** A table, procedure or function request was refused for good (a non-2xx answer after the
     *  renewal and the pauses send() takes), with the service's status and code. Whoever follows
     *  the caller's standing (a role changed, a company suspended) listens here. */
    void refused(int status, QString code);
    /** Internal: a renewal ended; the waiters of the single flight read its outcome. */
    void refreshFinished();

private:
    QCoro::Task<Json> authCall(QByteArray method, QString path, QList<std::pair<QString, QString>> query,
                               std::optional<Json> body);
    /** The same request, answered as it came. */
    QCoro::Task<backend::Response> authSend(QByteArray method, QString path,
                                            QList<std::pair<QString, QString>> query,
                                            std::optional<Json> body);
    /** Keeps the ticket of a waiting sign-up that an answer carries (at the top or in its details). */
    void keepSignupTicket(const QString &email, const Json &holder);
    /** The ticket kept for the address, or nothing. */
    std::optional<std::string> signupTicket(const QString &email) const;
    /** A procedure or function call: the text of a JSON object as its body, a JSON answer. */
    QCoro::Task<Json> post(QString path, QByteArray body, std::chrono::milliseconds limit);
    void addHeaders(backend::Request &request) const;
    void setSession(Session session, AuthEvent event);
    void endSession();
    void scheduleRenewal();
    QCoro::Task<void> renewInBackground();
    Session takeSession(const Json &answer) const;

    Transport &m_transport;
    AuthStorage *m_storage;
    ClientOptions m_options;
    std::optional<Session> m_session;
    struct RefreshFlight;
    std::shared_ptr<RefreshFlight> m_refresh; // the renewal under way, if any
    QTimer m_renewTimer;
    std::unique_ptr<RealtimeHub> m_realtime;
    // Tickets of sign-ups waiting for their code, by trimmed lower-case address; for this run only,
    // since a sign-in with the password hands the ticket back.
    QHash<QString, std::string> m_signupTickets;
    int m_inFlight = 0; // requests in send() waiting for their answer
};

} // namespace mirovel::client
