#pragma once

#include "backend/settings.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace mirovel::app {

/** Where the app's backend service is: a mirovel-server's address, or the embedded service in this
 *  process with its own settings. */
struct BackendSettings
{
    QString backendUrl;         // "http(s)://host:port"; empty: the embedded service
    QString publishableKey;     // sent as apikey; the embedded service checks the same one
    backend::Settings embedded; // unused while backendUrl is set, but checked all the same
    QStringList warnings;       // said at start (a settings file with secrets that others can read)
};

/** The app's settings file: its QSettings INI file for this user, on Linux
 *  ~/.config/<organisation>/<application>.ini. */
QString defaultBackendSettingsPath();

/** Reads the settings file (none when the path is empty or no file is there) and then the
 *  MIROVEL_<KEY> environment overrides, as mirovel-server does. The keys are backend_url and the
 *  service's keys, which start from the embedded defaults; data_dir moves the default database
 *  and mail folder. mirovel-server's own keys (listen, tls_cert, tls_key, allow_plain_http,
 *  trust_proxy) and db_password are refused: the embedded service has no use for them.
 *  Throws std::runtime_error naming the key for a value that cannot be used; a value that holds
 *  a comma must be double-quoted in the file. */
BackendSettings loadBackendSettings(const QString &path, const QProcessEnvironment &environment);

/** One line saying where the data is: the server's address or the embedded database, never with
 *  a password. */
QString backendLocation(const BackendSettings &settings);

} // namespace mirovel::app
