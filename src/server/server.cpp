#include "server/server.h"

#include "server/http_server.h"
#include "server/realtime_front.h"
#include "server/service_pool.h"

namespace mirovel::server {

Server::Server(const ServerSettings &settings, const AccessLog &log, QObject *parent)
    : QObject(parent), m_pool(std::make_unique<ServicePool>(
                           settings.service, settings.workers,
                           std::make_shared<backend::UserRateLimit>(settings.userRequestsPerMinute))),
      m_realtime(std::make_unique<RealtimeFront>(*m_pool, settings.service.publishableKey)),
      m_http(std::make_unique<HttpServer>(settings, *m_pool, log))
{
    m_http->setUpgradeHandler(
        [this](QTcpSocket *socket, const QString &) { m_realtime->takeUpgrade(socket); });
    connect(m_http.get(), &HttpServer::drained, this, &Server::stopped);
}

// The fronts go before the services they hand work to.
Server::~Server()
{
    m_http.reset();
    m_realtime.reset();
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
