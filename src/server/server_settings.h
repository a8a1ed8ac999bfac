#pragma once

#include "backend/settings.h"

#include <QHostAddress>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace mirovel::server {

/** The server's settings: the service's keys plus where to listen and how many service threads to run. */
struct ServerSettings {
    backend::Settings service;
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8420;
    int workers = 1;        // service threads; a private in-memory store always gets one
    QStringList warnings;   // said at start (a settings file others can read, …)
};

/** Reads the settings file (INI "key = value" lines; empty path: none) and then the MIROVEL_<KEY>
 *  environment overrides, and fills the server's defaults from the data folder.
 *  Throws std::runtime_error naming the key for a value that cannot be used. */
ServerSettings loadServerSettings(const QString &configPath, const QProcessEnvironment &environment,
                                  const QString &workingFolder);

/** Service threads when the settings name none: the machine's cores, at least 4 and at most 16. */
int defaultWorkers();

/** "host:port" or "[v6]:port" as an address and port; throws std::runtime_error for anything else. */
std::pair<QHostAddress, quint16> parseListen(const QString &listen);

} // namespace mirovel::server
