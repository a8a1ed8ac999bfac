#pragma once

#include "backend/settings.h"
#include "backend/user_rate_limit.h"

#include <QHostAddress>
#include <QProcessEnvironment>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <optional>

namespace mirovel::server {

/** The server's settings: the service's keys plus where to listen and how many service threads to run. */
struct ServerSettings
{
    backend::Settings service;
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8420;
    int workers = 1;                      // service threads; a private in-memory store always gets one
    std::optional<QSslConfiguration> tls; // set: every connection is TLS (HTTPS and WSS), none is plain
    // Authenticated requests per user and minute across every server on the database: the limit
    // stops runaway clients; tests lower it, a benchmark of many reads raises it.
    int userRequestsPerMinute = backend::UserRateLimit::defaultPerMinute;
    QStringList warnings; // said at start (a settings file others can read, …)
};

/** Reads the settings file (INI "key = value" lines; empty path: none) and then the MIROVEL_<KEY>
 *  environment overrides, and fills the server's defaults from the data folder.
 *  Throws std::runtime_error naming the key for a value that cannot be used. */
ServerSettings loadServerSettings(const QString &configPath, const QProcessEnvironment &environment,
                                  const QString &workingFolder);

/** Service threads when the settings name none: twice the machine's cores, at least 12 and at most 32. */
int defaultWorkers();

/** The server's side of TLS from PEM files: the certificate (with any intermediates after it) and
 *  its private key, which must belong together and must not need a passphrase. Throws
 *  std::runtime_error naming tls_cert or tls_key when a file cannot be read or used; the message
 *  never quotes the key. */
QSslConfiguration loadTlsConfiguration(const QString &certPath, const QString &keyPath);

/** "host:port" or "[v6]:port" as an address and port; throws std::runtime_error for anything else. */
std::pair<QHostAddress, quint16> parseListen(const QString &listen);

} // namespace mirovel::server
