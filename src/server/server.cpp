#include "server/server.h"

#include "backend/procedures.h"
#include "backend/service.h"
#include "backend/social_publisher.h"
#include "backend/user_rate_limit.h"
#include "server/http_server.h"
#include "server/realtime_front.h"
#include "server/service_pool.h"

#include <atomic>
#include <memory>

namespace mirovel::server {

namespace {

std::unique_ptr<ServicePool> authPoolFor(const ServerSettings &settings,
                                         const std::shared_ptr<backend::UserRateLimit> &requestLimit)
{
    if (settings.service.db == QLatin1String("sqlite::memory:"))
        return nullptr;
    return std::make_unique<ServicePool>(settings.service, Server::authWorkers, requestLimit, nullptr,
                                         QStringLiteral("auth"));
}

void sweepExpiredQuotes(backend::Service &service)
{
    try {
        service.procedures().expireQuotes();
    } catch (const std::exception &error) {
        qWarning("cannot expire past quotes: %s", error.what());
    }
}

} // namespace

Server::Server(const ServerSettings &settings, const AccessLog &log, QObject *parent) : QObject(parent)
{
    const auto requestLimit = std::make_shared<backend::UserRateLimit>(settings.userRequestsPerMinute);
    m_pool = std::make_unique<ServicePool>(settings.service, settings.workers, requestLimit);
    m_authPool = authPoolFor(settings, requestLimit);
    if (m_authPool)
        m_authPool->forwardNotificationsTo(*m_pool);
    m_realtime = std::make_unique<RealtimeFront>(*m_pool, settings.service.publishableKey);
    m_http = std::make_unique<HttpServer>(settings, *m_pool, log, m_authPool.get());
    m_http->setUpgradeHandler(
        [this](QTcpSocket *socket, const QString &) { m_realtime->takeUpgrade(socket); });
    connect(m_http.get(), &HttpServer::drained, this, &Server::stopped);
    // Offers past their validity turn expired every hour (and whenever the page touches one).
    m_expiry = new QTimer(this);
    m_expiry->setInterval(std::chrono::hours(1));
    connect(m_expiry, &QTimer::timeout, this,
            [this] { m_pool->run([](backend::Service &service) { sweepExpiredQuotes(service); }); });
    m_expiry->start();
    // The operators' queued mail goes out from one service thread at a time. Other servers on the
    // database claim their own rows.
    m_mailSender = everyInterval(std::chrono::seconds(3),
                                 [](backend::Service &service) { service.deliverQueuedMail(); });
    // The social publisher's round: other servers on the database run theirs too; the claim of each
    // post keeps them from publishing it twice.
    if (backend::SocialPublisher::isConfigured(settings.service))
        m_social = everyInterval(std::chrono::seconds(60),
                                 [](backend::Service &service) { service.runSocialRound(); });
}

QTimer *Server::everyInterval(std::chrono::seconds interval, std::function<void(backend::Service &)> work)
{
    auto *timer = new QTimer(this);
    timer->setInterval(interval);
    auto running = std::make_shared<std::atomic_bool>(false);
    connect(timer, &QTimer::timeout, this, [this, running, work = std::move(work)] {
        if (running->exchange(true))
            return;
        m_pool->run([running, work](backend::Service &service) {
            work(service);
            *running = false;
        });
    });
    timer->start();
    return timer;
}

// The fronts go before the services they hand work to, and the auth pool, which hands notifications
// to the other, before it.
Server::~Server()
{
    // Requests still waiting for a thread are not started: the fronts below wait for the threads.
    m_pool->stopTurns();
    if (m_authPool)
        m_authPool->stopTurns();
    m_http.reset();
    m_realtime.reset();
    m_authPool.reset();
    m_pool.reset();
}

bool Server::listen()
{
    return m_http->listen();
}

quint16 Server::port() const
{
    return m_http->port();
}

QString Server::errorString() const
{
    return m_http->errorString();
}

void Server::stop()
{
    m_realtime->closeAll();
    m_http->stopAccepting();
}

} // namespace mirovel::server
