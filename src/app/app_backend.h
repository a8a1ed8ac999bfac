#pragma once

#include "app/auth_storage.h"

#include <QObject>
#include <memory>

namespace mirovel::client {
class Client;
class Transport;
} // namespace mirovel::client
namespace mirovel::data {
class KeyValueStore;
class Offline;
} // namespace mirovel::data

namespace mirovel::app {

class Push;
struct BackendSettings;

/** The process's one way to its backend service, built at start from the settings and kept for the
 *  run: the transport they choose, the client on it with its session kept in the key-value store,
 *  and the offline store and the notifications working through that client. */
class AppBackend : public QObject
{
    Q_OBJECT
public:
    /** Takes up the stored session, then gives the client to `offline` (its outbox sender, then
     *  init) and to `push`. `store`, `offline` and `push` are not owned and must outlive this
     *  object. Throws std::runtime_error naming backend_url when the address cannot be used. */
    AppBackend(const BackendSettings &settings, data::KeyValueStore &store, data::Offline &offline,
               Push &push, QObject *parent = nullptr);
    /** Takes the client back from `offline` and `push`: their outbox waits and they send nothing. */
    ~AppBackend() override;

    client::Transport &transport() { return *m_transport; }
    client::Client &client() { return *m_client; }
    data::Offline &offline() { return m_offline; }
    Push &push() { return m_push; }

private:
    std::unique_ptr<client::Transport> m_transport;
    KeyValueAuthStorage m_authStorage;
    std::unique_ptr<client::Client> m_client;
    data::Offline &m_offline;
    Push &m_push;
};

} // namespace mirovel::app
