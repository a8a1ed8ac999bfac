#include "backend/service.h"

#include "backend/api_error.h"
#include "backend/caller.h"
#include "backend/rest.h"
#include "backend/store.h"

#include <QLoggingCategory>

namespace mirovel::backend {

Q_LOGGING_CATEGORY(lcService, "mirovel.backend.service")

namespace {

const QString restPrefix = QStringLiteral("/rest/v1/");
const QString rpcPrefix = QStringLiteral("/rest/v1/rpc/");
const QString authPrefix = QStringLiteral("/auth/v1/");
const QString functionsPrefix = QStringLiteral("/functions/v1/");

} // namespace

Service::Service(Settings settings)
    : m_settings(std::move(settings)), m_store(Store::open(m_settings.db)),
      m_rest(std::make_unique<Rest>(*m_store, m_settings))
{
    m_store->migrate(migrations());
}

Service::~Service() = default;

Store &Service::store()
{
    return *m_store;
}

const Settings &Service::settings() const
{
    return m_settings;
}

Response Service::handle(const Request &request)
{
    try {
        return route(request);
    } catch (const ApiError &error) {
        return error.response();
    } catch (const std::exception &error) {
        // The reason may carry values of the request; it stays in the log, never in the answer.
        qCWarning(lcService) << "unexpected failure on" << request.method << request.path << error.what();
        return ApiError::internal().response();
    } catch (...) {
        qCWarning(lcService) << "unexpected failure on" << request.method << request.path;
        return ApiError::internal().response();
    }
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
    const Caller caller = resolveCaller(request);
    if (request.path.startsWith(authPrefix))
        throw ApiError::notFound();
    if (caller.anonymous())
        throw ApiError::notAuthenticated();
    if (request.path.startsWith(rpcPrefix) || request.path.startsWith(functionsPrefix))
        throw ApiError::notFound();
    return m_rest->handle(request, caller);
}

Caller Service::resolveCaller(const Request &request)
{
    const QByteArray authorization = request.header("authorization");
    static const QByteArray bearer = QByteArrayLiteral("Bearer ");
    if (authorization.isEmpty())
        return {};
    if (!authorization.startsWith(bearer))
        throw ApiError::sessionExpired();
    const QByteArray token = authorization.mid(bearer.size()).trimmed();
    if (!m_settings.publishableKey.isEmpty() && token == m_settings.publishableKey.toUtf8())
        return {};
    // Sessions are not issued yet: every token is unknown.
    throw ApiError::sessionExpired();
}

} // namespace mirovel::backend
