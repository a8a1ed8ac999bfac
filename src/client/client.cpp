/*
 * Keeps the user's session and sends requests to the service with it. Sign-in, code and user calls
 * go through authSend, which tries once; data calls go through send, which renews an expired token
 * and waits out overload within one time limit. A new session passes through setSession, which
 * stores it, arms the renewal timer and informs the realtime hub before announcing it; endSession
 * undoes the session. Renewals share one flight, so simultaneous callers cause one request.
 * Coroutines may resume after a sign-out or another sign-in, hence the token comparisons after a
 * wait.
 */
#include "client/client.h"

#include "client/errors.h"
#include "client/realtime_channel.h"
#include "client/realtime_hub.h"
#include "client/transport.h"
#include "client/wire.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QPointer>
#include <QScopeGuard>
#include <algorithm>

namespace mirovel::client {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A background renewal that could not reach the service tries again after this pause.
constexpr auto renewRetryPause = 10s;

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

std::string text(const QString &value)
{
    return value.toStdString();
}

// A refused renewal means the refresh token is gone (used, revoked, session ended); a rate
// limit or an outage leaves the session as it is.
bool endsSession(const BackendError &error)
{
    // A request timeout (408) is treated like an outage: 400 or 401 ends the session, while 408,
    // 429 and 500 keep it.
    return error.status() >= 400 && error.status() < 500 && error.status() != 408 && error.status() != 429;
}

} // namespace

/** Outcome of one renewal, shared with the callers that waited for it. */
struct Client::RefreshFlight
{
    // Both fields can be set, when the renewal succeeded but its session was replaced meanwhile.
    // Readers must therefore test error first; without an error there is a session.
    std::optional<Session> session;
    std::exception_ptr error;
};

Client::Client(Transport &transport, AuthStorage *storage, ClientOptions options, QObject *parent)
    : QObject(parent), m_transport(transport), m_storage(storage), m_options(std::move(options))
{
    // Fires once per arming. A successful renewal arms it again through setSession and
    // scheduleRenewal.
    m_renewTimer.setSingleShot(true);
    // The returned task is dropped, so nobody would receive its exceptions; renewInBackground
    // handles them itself.
    connect(&m_renewTimer, &QTimer::timeout, this, [this] { renewInBackground(); });
    m_realtime = std::make_unique<RealtimeHub>(*this);
}

Client::~Client() = default;

// --- auth --------------------------------------------------------------------------------

void Client::restoreSession()
{
    if (m_storage) {
        if (const auto stored = m_storage->load()) {
            // Parsing runs with exceptions off, so damaged text gives a discarded value instead of
            // a throw, and ends in the clear below.
            const Json value = Json::parse(stored->toStdString(), nullptr, false);
            m_session = Session::fromJson(value, nowSeconds());
            if (!m_session)
                m_storage->clear(); // unreadable: nothing to take up, and nothing to keep
        }
    }
    // Sent with or without a stored session, so listeners learn in both cases that the start state
    // is settled.
    emit authStateChanged(AuthEvent::InitialSession);
    // A stored session that has already expired gets a delay of 0 and is renewed as soon as the
    // event loop runs.
    scheduleRenewal();
}

Json Client::currentUser() const
{
    return m_session ? m_session->user : Json();
}

// Arguments are taken by value, as in the other coroutines here, because a reference could dangle
// once the caller has gone on and the coroutine is suspended.
QCoro::Task<SignUpResult> Client::signUp(QString email, QString password, Json data, QString redirectTo)
{
    QList<std::pair<QString, QString>> query;
    if (!redirectTo.isEmpty())
        query.append({QStringLiteral("redirect_to"), redirectTo});
    Json body{{"email", text(email)}, {"password", text(password)}, {"data", data}};
    const Json answer = co_await authCall(QByteArray("POST"), QStringLiteral("/auth/v1/signup"), query, body);
    keepSignupTicket(email, answer);
    SignUpResult result;
    // The answer has two forms. With an access token it is a full session and the user is signed
    // in; otherwise it is the user itself, and result.session stays unset.
    if (answer.is_object() && answer.contains("access_token")) {
        Session session = takeSession(answer);
        result.user = session.user;
        result.session = session;
        setSession(std::move(session), AuthEvent::SignedIn);
    } else {
        result.user = answer;
    }
    co_return result;
}

QCoro::Task<Session> Client::signInWithPassword(QString email, QString password)
{
    Json body{{"email", text(email)}, {"password", text(password)}};
    const QList<std::pair<QString, QString>> query{
        {QStringLiteral("grant_type"), QStringLiteral("password")}};
    // Uses authSend rather than authCall because the body of a refusal has to be read here before
    // bodyOf deals with the response.
    const backend::Response response =
        co_await authSend(QByteArray("POST"), QStringLiteral("/auth/v1/token"), query, body);
    if (response.status == 400) {
        const Json refusal = response.bodyJson();
        // The password step can also hand out a sign-up ticket, inside "details". Keeping it lets
        // verifyOtp and resend work after a sign-in attempt, even when the sign-up happened in an
        // earlier run.
        if (refusal.is_object() && refusal.value("code", "") == "email_not_confirmed")
            keepSignupTicket(email, refusal.value("details", Json()));
    }
    Session session = takeSession(wire::bodyOf(response));
    setSession(session, AuthEvent::SignedIn);
    co_return session;
}

QCoro::Task<Session> Client::verifyOtp(OtpType type, QString email, QString token)
{
    const bool recovery = type == OtpType::Recovery;
    Json body{{"type", std::string(recovery ? "recovery" : "signup")},
              {"email", text(email)},
              {"token", text(token)}};
    // The ticket belongs to the sign-up code only; a recovery code is sent without it. Without a
    // ticket the request still goes out.
    if (const auto ticket = signupTicket(email); ticket && !recovery)
        body["ticket"] = *ticket;
    // If this throws, the ticket is kept, so the user can try another code.
    const Json answer = co_await authCall(QByteArray("POST"), QStringLiteral("/auth/v1/verify"), {}, body);
    // The address is confirmed now (by either kind of code): no sign-up of it waits any more.
    m_signupTickets.remove(email.trimmed().toLower());
    Session session = takeSession(answer);
    setSession(session, recovery ? AuthEvent::PasswordRecovery : AuthEvent::SignedIn);
    co_return session;
}

QCoro::Task<void> Client::resend(QString email, QString redirectTo)
{
    QList<std::pair<QString, QString>> query;
    if (!redirectTo.isEmpty())
        query.append({QStringLiteral("redirect_to"), redirectTo});
    Json body{{"type", "signup"}, {"email", text(email)}};
    if (const auto ticket = signupTicket(email))
        body["ticket"] = *ticket;
    co_await authCall(QByteArray("POST"), QStringLiteral("/auth/v1/resend"), query, body);
}

QCoro::Task<void> Client::recover(QString email)
{
    Json body{{"email", text(email)}};
    co_await authCall(QByteArray("POST"), QStringLiteral("/auth/v1/recover"), {}, body);
}

QCoro::Task<Json> Client::fetchUser()
{
    // Remembered so that the answer is applied only if the session is still the one that asked.
    // After another sign-in it would put one user's data into another's session.
    const QString token = m_session ? m_session->accessToken : QString();
    Json user = co_await authCall(QByteArray("GET"), QStringLiteral("/auth/v1/user"), {}, std::nullopt);
    if (m_session && m_session->accessToken == token && user.is_object()) {
        // Updates and stores the user quietly: no event and no new timer, unlike updateUser, which
        // goes through setSession.
        m_session->user = user;
        if (m_storage)
            m_storage->save(QString::fromStdString(m_session->toJson().dump()));
    }
    co_return user;
}

QCoro::Task<Json> Client::updateUser(Json attributes)
{
    const QString token = m_session ? m_session->accessToken : QString();
    Json user = co_await authCall(QByteArray("PUT"), QStringLiteral("/auth/v1/user"), {}, attributes);
    if (m_session && m_session->accessToken == token && user.is_object()) {
        // The copy keeps its access token, so setSession stores it and emits UserUpdated but does
        // not report a new token to the realtime hub.
        Session session = *m_session;
        session.user = user;
        setSession(std::move(session), AuthEvent::UserUpdated);
    }
    co_return user;
}

QCoro::Task<void> Client::signOut()
{
    if (!m_session)
        co_return;
    const QString token = m_session->accessToken;
    QPointer<Client> self(this);
    try {
        co_await authCall(QByteArray("POST"), QStringLiteral("/auth/v1/logout"), {}, std::nullopt);
    } catch (const ClientError &error) {
        qWarning("Sign-out was not confirmed by the service: %s", error.what());
    }
    // A sign-in that finished meanwhile is a new session, not the one asked to end.
    if (self && m_session && m_session->accessToken == token)
        endSession();
}

QCoro::Task<Session> Client::refreshSession()
{
    // Joins a renewal already under way. A second request would send the same refresh token again,
    // and a used token is refused, which would end the session.
    if (m_refresh) {
        // This copy keeps the outcome alive after the first caller has reset m_refresh.
        const auto flight = m_refresh;
        co_await qCoro(this, &Client::refreshFinished);
        if (flight->error)
            std::rethrow_exception(flight->error);
        co_return *flight->session;
    }
    if (!m_session)
        throw BackendError(401, QStringLiteral("session_expired"), QStringLiteral("Session expired"));

    const auto flight = std::make_shared<RefreshFlight>();
    // Set before the first suspension, so a call that arrives while the request runs finds the
    // flight.
    m_refresh = flight;
    const QString refreshToken = m_session->refreshToken;
    QPointer<Client> self(this);
    try {
        Json body{{"refresh_token", text(refreshToken)}};
        const QList<std::pair<QString, QString>> query{
            {QStringLiteral("grant_type"), QStringLiteral("refresh_token")}};
        const Json answer =
            co_await authCall(QByteArray("POST"), QStringLiteral("/auth/v1/token"), query, body);
        flight->session = takeSession(answer);
    } catch (...) {
        // Kept rather than thrown at once, because the waiting callers need the same error and
        // must still be woken.
        flight->error = std::current_exception();
    }
    // From here on members are used, which is possible only while the client exists.
    if (!self)
        throw NetworkError(QStringLiteral("The client was closed"));
    // Cleared before any signal goes out. A listener that asks for a renewal then starts a new one
    // instead of waiting for a signal that has already fired.
    m_refresh.reset();
    // A sign-out or another sign-in while the renewal ran wins over its outcome.
    const bool sameSession = m_session && m_session->refreshToken == refreshToken;
    if (flight->session && sameSession) {
        setSession(*flight->session, AuthEvent::TokenRefreshed);
    } else if (flight->session) {
        // The renewed session belongs to a user who signed out or was replaced, so it is dropped,
        // and every caller of this flight gets session_expired.
        flight->error = std::make_exception_ptr(
            BackendError(401, QStringLiteral("session_expired"), QStringLiteral("Session expired")));
    } else if (sameSession) {
        try {
            // Rethrown only to learn its type. A BackendError may end the session; any other
            // failure leaves it in place, and the stored error still reaches the callers below.
            std::rethrow_exception(flight->error);
        } catch (const BackendError &error) {
            if (endsSession(error))
                endSession();
        } catch (...) {
        }
    }
    // Emitted on failure too, otherwise the joined callers would wait forever.
    emit refreshFinished();
    if (flight->error)
        std::rethrow_exception(flight->error);
    co_return *flight->session;
}

void Client::keepSignupTicket(const QString &email, const Json &holder)
{
    // An answer without a usable ticket changes nothing, so a ticket kept earlier for the address
    // stays.
    if (!holder.is_object())
        return;
    const auto ticket = holder.find("signup_ticket");
    if (ticket != holder.end() && ticket->is_string() && !ticket->get<std::string>().empty())
        m_signupTickets.insert(email.trimmed().toLower(), ticket->get<std::string>());
}

std::optional<std::string> Client::signupTicket(const QString &email) const
{
    // Must normalise the address just as keepSignupTicket does, so that case and outer spaces
    // typed differently still find the ticket.
    const auto found = m_signupTickets.constFind(email.trimmed().toLower());
    if (found == m_signupTickets.constEnd())
        return std::nullopt;
    return *found;
}

QCoro::Task<Json> Client::authCall(QByteArray method, QString path, QList<std::pair<QString, QString>> query,
                                   std::optional<Json> body)
{
    const backend::Response response =
        co_await authSend(std::move(method), std::move(path), std::move(query), std::move(body));
    co_return wire::bodyOf(response);
}

// Makes one attempt, with no renewal and no pauses. refreshSession depends on this: going through
// send, a 401 on the renewal itself could wait for the very flight it belongs to.
QCoro::Task<backend::Response> Client::authSend(QByteArray method, QString path,
                                                QList<std::pair<QString, QString>> query,
                                                std::optional<Json> body)
{
    backend::Request request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.query = std::move(query);
    if (body) {
        request.headers.insert("content-type", "application/json");
        request.body = wire::bodyText(*body);
    }
    // Only the user and logout endpoints act on the session; sign-in and the code flows must not
    // fail because an old token rides along.
    const bool ofSession =
        request.path == QLatin1String("/auth/v1/user") || request.path == QLatin1String("/auth/v1/logout");
    addHeaders(request);
    // Has to follow addHeaders, which adds the token whenever there is a session.
    if (!ofSession)
        request.headers.remove("authorization");
    co_return co_await m_transport.send(std::move(request), m_options.defaultLimit);
}

void Client::addHeaders(backend::Request &request) const
{
    if (!m_options.publishableKey.isEmpty())
        request.headers.insert("apikey", m_options.publishableKey.toUtf8());
    if (m_session)
        request.headers.insert("authorization", "Bearer " + m_session->accessToken.toUtf8());
    else
        request.headers.remove("authorization");
    request.headers.insert("user-agent", m_options.userAgent.toUtf8());
}

Session Client::takeSession(const Json &answer) const
{
    // An answer lacking part of a session throws here, before setSession could replace the current
    // one.
    auto session = Session::fromJson(answer, nowSeconds());
    if (!session)
        throw ClientError(QStringLiteral("The service answered without a complete session"));
    return *session;
}

void Client::setSession(Session session, AuthEvent event)
{
    // Compared before the assignment below, which overwrites the old token.
    const bool newToken = !m_session || m_session->accessToken != session.accessToken;
    m_session = std::move(session);
    if (m_storage)
        m_storage->save(QString::fromStdString(m_session->toJson().dump()));
    scheduleRenewal();
    if (newToken)
        m_realtime->tokenChanged();
    // Comes last, so listeners find the session stored, the timer armed and the hub informed.
    emit authStateChanged(event);
}

void Client::endSession()
{
    // Everything is cleared before the event, so a listener that asks for the current user gets
    // null.
    m_session.reset();
    m_renewTimer.stop();
    if (m_storage)
        m_storage->clear();
    emit authStateChanged(AuthEvent::SignedOut);
}

void Client::scheduleRenewal()
{
    if (!m_session) {
        m_renewTimer.stop();
        return;
    }
    // A token that expires in 3600 s with a margin of 60 s is due in 3540 s. A negative result,
    // for one already inside the margin, is raised to 0.
    const qint64 dueIn = m_session->expiresAt - m_options.refreshMargin.count() - nowSeconds();
    // QTimer takes an int of milliseconds; a day is far beyond any token's life.
    const qint64 seconds = std::clamp<qint64>(dueIn, 0, 24 * 3600);
    m_renewTimer.start(std::chrono::milliseconds(seconds * 1000));
}

QCoro::Task<void> Client::renewInBackground()
{
    QPointer<Client> self(this);
    try {
        co_await refreshSession();
    } catch (const NetworkError &) {
        // Retries only while a session remains, since a sign-out during the renewal leaves nothing
        // to renew.
        if (self && m_session)
            m_renewTimer.start(renewRetryPause);
    } catch (const std::exception &) {
        // A refused renewal has ended the session and announced it; nothing else to do.
    }
}

// --- data --------------------------------------------------------------------------------

Query Client::from(const QString &table)
{
    return Query(*this, table);
}

QCoro::Task<Json> Client::rpc(QString name, Json params, std::optional<std::chrono::milliseconds> limit)
{
    return rpcText(std::move(name), wire::callBody(params), limit);
}

// Takes the parameters as finished JSON text and sends them unchanged; rpc serialises its own
// first.
QCoro::Task<Json> Client::rpcText(QString name, QByteArray params,
                                  std::optional<std::chrono::milliseconds> limit)
{
    return post(QStringLiteral("/rest/v1/rpc/") + name, std::move(params),
                limit.value_or(m_options.defaultLimit));
}

QCoro::Task<Json> Client::invoke(QString function, Json body, std::optional<std::chrono::milliseconds> limit)
{
    return post(QStringLiteral("/functions/v1/") + function, wire::callBody(body),
                limit.value_or(m_options.defaultLimit));
}

// Shared by rpc and invoke. send returns refused responses as they are, and bodyOf turns the final
// one into the result.
QCoro::Task<Json> Client::post(QString path, QByteArray body, std::chrono::milliseconds limit)
{
    backend::Request request;
    request.method = "POST";
    request.path = std::move(path);
    request.headers.insert("content-type", "application/json");
    request.body = std::move(body);
    const backend::Response response = co_await send(std::move(request), limit);
    co_return wire::bodyOf(response);
}

QCoro::Task<backend::Response> Client::send(backend::Request request, std::chrono::milliseconds limit)
{
    // One deadline covers all attempts, pauses and renewals, so each attempt gets only what is
    // left. The renewal request itself runs under the default limit.
    const auto deadline = Clock::now() + limit;
    QPointer<Client> self(this);
    ++m_inFlight;
    // Lowers the counter on every way out, exceptions included, and goes through the pointer
    // because the client may be gone by then.
    const auto answered = qScopeGuard([self] {
        if (self)
            --self->m_inFlight;
    });
    size_t pausesTaken = 0;
    bool renewed = false;
    for (;;) {
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (remaining <= 0ms)
            throw TimeoutError(limit);
        // Noted before sending, so that a 401 can be told apart from one caused by a token that
        // has been replaced since.
        const QString usedToken = m_session ? m_session->accessToken : QString();
        // Inside the loop so that a repeat carries the renewed token. The request is passed on
        // without a move because a repeat needs it whole.
        addHeaders(request);
        backend::Response response;
        try {
            response = co_await m_transport.send(request, remaining);
        } catch (const TimeoutError &) {
            // The transport knows only the rest of the time; the caller set the whole limit.
            throw TimeoutError(limit);
        }
        // A client deleted meanwhile also ends here: the response is handed back, whatever its
        // status, without touching a member.
        if (!self || wire::isSuccess(response.status))
            co_return response;

        if (response.status == 401) {
            const BackendError error = wire::errorOf(response);
            // Only an expired session is worth a repeat, and only once. Another code, a second
            // expiry or a missing session is announced and returned to the caller.
            if (error.code() != QLatin1String("session_expired") || renewed || !m_session) {
                emit refused(response.status, error.code());
                co_return response;
            }
            // Counts even when another call did the renewing, so a service that keeps answering
            // session_expired cannot hold the call in a loop.
            renewed = true;
            // Another call may have renewed the token while this one was under way.
            if (m_session->accessToken == usedToken)
                co_await refreshSession();
            if (!self)
                throw NetworkError(QStringLiteral("The client was closed"));
            continue;
        }

        if (response.status == 429 || response.status == 503) {
            const BackendError error = wire::errorOf(response);
            // Each pause is used once, in order: with two configured, a third overload answer
            // fails the call. A repeat after a renewal uses none of them.
            if (pausesTaken >= m_options.retryPauses.size())
                throw NetworkError(QString::fromUtf8(error.what()));
            const auto pause = m_options.retryPauses[pausesTaken++];
            // A pause that would reach the deadline is not started. With 2 s left and a pause of 5
            // s, the caller gets the error now rather than after a useless wait.
            if (Clock::now() + pause >= deadline)
                throw NetworkError(QString::fromUtf8(error.what()));
            co_await QCoro::sleepFor(pause);
            if (!self)
                throw NetworkError(QStringLiteral("The client was closed"));
            continue;
        }
        // Other refusals are not repeated. The signal tells listeners, and the response still goes
        // to the caller.
        emit refused(response.status, wire::errorOf(response).code());
        co_return response;
    }
}

// --- realtime ------------------------------------------------------------------------------

RealtimeChannel *Client::channel(const QString &topic)
{
    return m_realtime->channel(topic);
}

void Client::removeChannel(RealtimeChannel *channel)
{
    m_realtime->remove(channel);
}

} // namespace mirovel::client
