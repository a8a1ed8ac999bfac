#include "app/app_backend.h"

#include "app/backend_settings.h"
#include "app/push.h"
#include "backend/settings_keys.h"
#include "client/client.h"
#include "client/errors.h"
#include "client/http_transport.h"
#include "data/offline.h"
#include "data/outbox_sender.h"

namespace mirovel::app {

namespace {

std::unique_ptr<client::Transport> transportFor(const BackendSettings &settings)
{
    try {
        return client::makeTransport(settings.backendUrl, settings.publishableKey, settings.embedded);
    } catch (const client::ClientError &error) {
        throw backend::settingError(QStringLiteral("backend_url"), QString::fromUtf8(error.what()));
    }
}

client::ClientOptions clientOptions(const BackendSettings &settings)
{
    client::ClientOptions options;
    options.publishableKey = settings.publishableKey;
    return options;
}

} // namespace

AppBackend::AppBackend(const BackendSettings &settings, data::KeyValueStore &store, data::Offline &offline,
                       Push &push, QObject *parent)
    : QObject(parent), m_transport(transportFor(settings)), m_authStorage(store),
      m_client(std::make_unique<client::Client>(*m_transport, &m_authStorage, clientOptions(settings))),
      m_offline(offline), m_push(push)
{
    // The session first, so that a sync the outbox starts at once already goes as the user.
    m_client->restoreSession();
    m_offline.setBatchSender(data::outboxSender(*m_client));
    // Any answer of the service, a refusal included, says the connection is back.
    m_offline.setProbe([client = m_client.get()]() -> QCoro::Task<void> {
        co_await client->rpc(QStringLiteral("is_platform_admin"));
    });
    m_offline.init();
    m_push.setClient(m_client.get());
}

AppBackend::~AppBackend()
{
    m_push.setClient(nullptr);
    m_offline.setSender({});
    m_offline.setProbe({});
}

} // namespace mirovel::app
