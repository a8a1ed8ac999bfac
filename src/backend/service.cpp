#include "backend/service.h"

#include "backend/api_error.h"
#include "backend/auth.h"
#include "backend/caller.h"
#include "backend/crypto.h"
#include "backend/json_input.h"
#include "backend/mail.h"
#include "backend/mail_queue.h"
#include "backend/permissions.h"
#include "backend/presence.h"
#include "backend/procedures.h"
#include "backend/push_gateway.h"
#include "backend/realtime.h"
#include "backend/request_deadline.h"
#include "backend/rest.h"
#include "backend/rows.h"
#include "backend/search_index.h"
#include "backend/session_cache.h"
#include "backend/sketch_reader.h"
#include "backend/social_publisher.h"
#include "backend/store.h"
#include "backend/user_rate_limit.h"
#include "backend/write_gate.h"

#include <QLoggingCategory>
#include <utility>

namespace mirovel::backend {

Q_LOGGING_CATEGORY(lcService, "mirovel.backend.service")

namespace {

const QString restPrefix = QStringLiteral("/rest/v1/");
const QString rpcPrefix = QStringLiteral("/rest/v1/rpc/");
const QString authPrefix = QStringLiteral("/auth/v1/");
const QString functionsPrefix = QStringLiteral("/functions/v1/");

/** Leaves the store's connection ready for the next request after a failed one. A request cut off at
 *  its time may leave the end of a statement still running on a PostgreSQL connection (its last rows,
 *  or the server's own cancellation of it); unread, that end would fail whichever request comes next.
 *  One statement reads it off and leaves no transaction open. */
void settleConnection(Store &store)
{
    if (store.dialect().kind() != SqlDialect::Kind::Postgres || store.inTransaction())
        return;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            store.exec(QStringLiteral("ROLLBACK"));
            return;
        } catch (const std::exception &) {
            // The end it read was a failure: the next round finds the connection clear.
        }
    }
}

} // namespace

Service::Service(Settings settings, std::shared_ptr<UserRateLimit> requestLimit)
    : m_settings(std::move(settings)), m_store(Store::open(m_settings.db)),
      m_rest(std::make_unique<Rest>(*m_store, m_settings)), m_requestLimit(std::move(requestLimit)),
      m_requestTimeLimit(RequestDeadline::limit)
{
    m_store->migrate(migrations());
    checkSearchIndexes(*m_store);
    m_presence = std::make_unique<Presence>(m_settings.timeZone);
    m_mail = makeMailTransport(m_settings);
    m_realtime =
        std::make_unique<Realtime>([this](const QString &token) { return m_auth->realtimeGrant(token); },
                                   [this] { return m_store->now(); });
    m_auth = std::make_unique<Auth>(*m_store, m_settings, *m_mail, m_realtime.get());
    m_procedures = std::make_unique<Procedures>(*m_store, m_settings, *m_mail, *m_auth, m_realtime.get());
    m_push = std::make_unique<PushGateway>(m_settings);
    m_realtime->setOutsideDelivery([this](const QList<Json> &rows) { m_push->send(rows); });
    m_rest->setNotificationSink([this](const QList<Json> &rows) { m_realtime->notifyCommitted(rows); });
    shareNotifications();
    // Offers whose validity ended while no service ran are expired before anyone reads them.
    try {
        m_procedures->expireQuotes();
    } catch (const std::exception &error) {
        qCWarning(lcService) << "cannot expire past quotes:" << error.what();
    }
}

Json Service::portal(const QString &procedure, const Json &params, const QString &peer)
{
    const RequestDeadline deadline(m_requestTimeLimit);
    const WriteGate::Writer byAddress(QStringLiteral("address ") + peer);
    try {
        return m_procedures->callPortal(procedure, params, peer);
    } catch (const ApiError &) {
        throw;
    } catch (const PortalLimited &) {
        throw;
    } catch (...) {
        settleConnection(*m_store);
        throw;
    }
}

QStringList Service::requestCompanies(const Request &request)
{
    try {
        const RequestDeadline deadline(m_requestTimeLimit, request.receivedAt);
        const Caller caller = m_auth->resolveCaller(request);
        if (caller.anonymous())
            return {};
        QStringList companies = Permissions(*m_store, caller).companiesWith(roles::ALL);
        SessionCache::of(m_store->databaseKey()).noteCompanies(caller.userId, companies);
        return companies;
    } catch (const std::exception &) {
        // The request itself meets the same failure and answers it.
        settleConnection(*m_store);
        return {};
    }
}

void Service::shareNotifications()
{
    // Services on one PostgreSQL database (threads of a server, several servers) tell each other the
    // id of every committed notification; each reads the row and serves its own subscribers.
    static const QString channel = QStringLiteral("mirovel_notifications");
    const bool listening = m_store->listen(channel, [this](const QString &id) {
        try {
            const Json row = selectRowBy(*m_store, QStringLiteral("notifications"), QStringLiteral("id"),
                                         id.toStdString());
            if (!row.is_null())
                m_realtime->deliverForwarded(row);
        } catch (const std::exception &error) {
            qCWarning(lcService) << "cannot read a shared notification:" << error.what();
        }
    });
    if (!listening)
        return;
    // Sign-outs, revoked sessions and changes of members or companies made through other servers:
    // what this process keeps of them is dropped at once.
    m_store->listen(Store::accessChannel(), [](const QString &) { Store::accessChangedElsewhere(); });
    m_realtime->setForwarder([this](const Json &row) {
        try {
            m_store->notify(channel, QString::fromStdString(row.value("id", std::string())));
        } catch (const std::exception &error) {
            // The row is stored and this server's subscribers have it; the others reload after a rejoin.
            qCWarning(lcService) << "cannot share a notification:" << error.what();
        }
    });
}

Service::~Service() = default;

int Service::deliverQueuedMail()
{
    try {
        return MailQueue::deliverDue(*m_store, *m_mail).claimed();
    } catch (const std::exception &error) {
        qCWarning(lcService) << "cannot deliver queued mail:" << error.what();
        settleConnection(*m_store);
        return 0;
    }
}

bool Service::publishesSocialPosts() const
{
    return SocialPublisher::isConfigured(m_settings);
}

void Service::runSocialRound()
{
    try {
        SocialPublisher(*m_store, m_settings).runRound();
    } catch (const std::exception &error) {
        qCWarning(lcService) << "cannot run the social publisher:" << error.what();
        settleConnection(*m_store);
    }
}

Store &Service::store()
{
    return *m_store;
}

const Settings &Service::settings() const
{
    return m_settings;
}

Realtime &Service::realtime()
{
    return *m_realtime;
}

Auth &Service::auth()
{
    return *m_auth;
}

Procedures &Service::procedures()
{
    return *m_procedures;
}

PushGateway &Service::pushGateway()
{
    return *m_push;
}

Response Service::handle(const Request &request)
{
    Response response = begin(request);
    while (const auto outside = std::exchange(response.outside, {}))
        response = complete(outside());
    return response;
}

Response Service::complete(const std::function<Response()> &finish)
{
    // The outside step of an answer is not counted: it holds no store connection.
    return answer(QByteArrayLiteral("POST"), QStringLiteral("(completion)"), std::nullopt, finish);
}

Response Service::begin(const Request &request)
{
    return answer(request.method, request.path, request.receivedAt,
                  [this, &request] { return route(request); });
}

Response Service::answer(const QByteArray &method, const QString &path,
                         std::optional<std::chrono::steady_clock::time_point> since,
                         const std::function<Response()> &work)
{
    Response response;
    try {
        const RequestDeadline deadline(m_requestTimeLimit, since);
        // A request that waited its whole time for a thread is not started at all.
        RequestDeadline::check();
        response = work();
    } catch (const ApiError &error) {
        response = error.response();
    } catch (const crypto::HashingBusy &) {
        // Sign-ins and sign-ups past what the hashing slots take now: the client tries again shortly.
        response = ApiError::unavailable().response();
        response.headers.append({QByteArrayLiteral("Retry-After"), QByteArrayLiteral("1")});
    } catch (const std::exception &error) {
        // The reason may carry values of the request; it stays in the log, never in the answer.
        qCWarning(lcService) << "unexpected failure on" << method << path << error.what();
        response = ApiError::internal().response();
    } catch (...) {
        qCWarning(lcService) << "unexpected failure on" << method << path;
        response = ApiError::internal().response();
    }
    if (response.status >= 500)
        settleConnection(*m_store);
    return response;
}

Response Service::route(const Request &request)
{
    if (request.body.size() > m_settings.maxBodyBytes())
        throw ApiError::payloadTooLarge();
    if (request.path == QLatin1String("/health") && request.method == "GET") {
        Json body{{"ok", true}, {"version", MIROVEL_VERSION}};
        return Response::json(200, body);
    }
    if (!m_settings.publishableKey.isEmpty() &&
        request.header("apikey") != m_settings.publishableKey.toUtf8())
        throw ApiError::badApiKey();
    const bool known = request.path.startsWith(authPrefix) || request.path.startsWith(restPrefix) ||
                       request.path.startsWith(functionsPrefix);
    if (!known)
        throw ApiError::notFound();
    // Writers take turns on a SQLite file by caller: by client address until the caller is known.
    const WriteGate::Writer byAddress(QStringLiteral("address ") + request.peerAddress);
    // Auth reads its own bearer where it needs one: a refresh must work with an expired access token.
    if (request.path.startsWith(authPrefix))
        return m_auth->handle(request);
    const Caller caller = m_auth->resolveCaller(request);
    if (caller.anonymous())
        throw ApiError::notAuthenticated();
    const WriteGate::Writer byUser(QStringLiteral("user ") + caller.userId);
    if (m_requestLimit)
        m_requestLimit->admit(*m_store, caller.userId);
    try {
        m_presence->seen(*m_store, caller.userId);
    } catch (const std::exception &error) {
        // Presence is bookkeeping: the request goes on without it.
        qCWarning(lcService) << "cannot note presence:" << error.what();
    }
    if (request.path.startsWith(rpcPrefix))
        return callProcedure(request, caller);
    if (request.path.startsWith(functionsPrefix))
        return callFunction(request, caller);
    return m_rest->handle(request, caller);
}

Response Service::callFunction(const Request &request, const Caller &caller)
{
    const QString name = request.path.mid(functionsPrefix.size());
    if (request.method == "POST" && name == QLatin1String("read-sketch"))
        return SketchReader(*m_store, m_settings).read(request, caller);
    if (request.method == "POST" && name == QLatin1String("social"))
        return SocialPublisher(*m_store, m_settings).call(request, caller);
    throw ApiError::notFound(QStringLiteral("Unknown function"));
}

Response Service::callProcedure(const Request &request, const Caller &caller)
{
    const QString name = request.path.mid(rpcPrefix.size());
    // The offer bundle holds the company's signature and stamp: it never leaves the server's page.
    if (Procedures::isPortalProcedure(name))
        throw ApiError::notAuthenticated();
    if (request.method != "POST" || !m_procedures->has(name))
        throw ApiError::notFound(QStringLiteral("Unknown procedure"));
    Json params = Json::object();
    if (!request.body.trimmed().isEmpty()) {
        params = parseJsonInput(request.body);
        if (!params.is_object())
            throw ApiError::badRequest(QStringLiteral("bad_parameters"),
                                       QStringLiteral("Parameters must be a JSON object"));
    }
    return Response::json(200, m_procedures->call(name, std::move(params), caller, request));
}

} // namespace mirovel::backend
