#include "app/backend_settings.h"

#include "backend/settings_keys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QUrl>
#include <stdexcept>

namespace mirovel::app {

namespace {

const QString kBackendUrl = QStringLiteral("backend_url");
const QString kDataDir = QStringLiteral("data_dir");

/** Keys of the service that the embedded one cannot use, with what the user is told instead. A
 *  listening address or TLS files in the app's settings mean a server's settings were copied in. */
const QMap<QString, QString> &refusedKeys()
{
    static const QString serverOnly =
        QStringLiteral("only mirovel-server uses it; the app reaches a server through backend_url");
    static const QMap<QString, QString> keys{
        {QStringLiteral("listen"), serverOnly},
        {QStringLiteral("tls_cert"), serverOnly},
        {QStringLiteral("tls_key"), serverOnly},
        {QStringLiteral("allow_plain_http"), serverOnly},
        {QStringLiteral("trust_proxy"), serverOnly},
        {QStringLiteral("db_password"),
         QStringLiteral("the embedded service takes a PostgreSQL password from PGPASSWORD or ~/.pgpass")},
    };
    return keys;
}

/** Key → text value of the file. Keys under a [section] count by their own name, as in
 *  mirovel-server's file. QSettings splits an unquoted value at its commas; joined again it would
 *  no longer be what was written (a password with ", " in it), so such a value is refused. */
QMap<QString, QString> readFile(const QString &path, QStringList &warnings)
{
    QMap<QString, QString> values;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return values;
    if (!info.isFile())
        throw std::runtime_error(
            QStringLiteral("the settings file %1 is not a file").arg(path).toStdString());
    QSettings file(path, QSettings::IniFormat);
    if (file.status() == QSettings::AccessError)
        throw std::runtime_error(QStringLiteral("cannot read the settings file %1").arg(path).toStdString());
    if (file.status() == QSettings::FormatError)
        throw std::runtime_error(QStringLiteral("the settings file %1 is not in INI form (key = value lines)")
                                     .arg(path)
                                     .toStdString());
    bool holdsSecrets = false;
    for (const QString &name : file.allKeys()) {
        const QString key = name.section(QLatin1Char('/'), -1).toLower();
        const QVariant value = file.value(name);
        if (value.userType() == QMetaType::QStringList)
            throw backend::settingError(key, QStringLiteral("a value with a comma must be in double quotes"));
        values.insert(key, value.toString());
        holdsSecrets = holdsSecrets || backend::isSecretSetting(key);
    }
    if (holdsSecrets)
        backend::warnWhenOthersCanRead(path, QStringLiteral("the settings file"), warnings);
    return values;
}

} // namespace

QString defaultBackendSettingsPath()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                     QCoreApplication::applicationName())
        .fileName();
}

BackendSettings loadBackendSettings(const QString &path, const QProcessEnvironment &environment)
{
    BackendSettings settings;
    QMap<QString, QString> values = readFile(path, settings.warnings);
    QStringList keys = backend::settingKeys();
    keys.append(kBackendUrl);
    for (const QString &key : keys) {
        const QString variable = backend::settingVariable(key);
        if (environment.contains(variable))
            values.insert(key, environment.value(variable));
    }
    for (auto it = refusedKeys().begin(); it != refusedKeys().end(); ++it) {
        if (values.contains(it.key()))
            throw backend::settingError(it.key(), it.value());
    }

    settings.backendUrl = values.take(kBackendUrl).trimmed();
    const QString dataDir = values.take(kDataDir);
    settings.embedded = dataDir.isEmpty()
                            ? backend::Settings::embedded()
                            : backend::Settings::embeddedIn(QDir::current().absoluteFilePath(dataDir));
    const backend::Settings defaults = settings.embedded;
    for (auto it = values.begin(); it != values.end(); ++it)
        backend::applySetting(settings.embedded, it.key(), it.value());
    // An empty value asks for the default, as it does on the server.
    backend::Settings &s = settings.embedded;
    if (s.db.isEmpty())
        s.db = defaults.db;
    if (s.mailDropDir.isEmpty())
        s.mailDropDir = defaults.mailDropDir;
    if (s.mailTransport.isEmpty())
        s.mailTransport = defaults.mailTransport;
    settings.publishableKey = s.publishableKey;
    return settings;
}

QString backendLocation(const BackendSettings &settings)
{
    if (!settings.backendUrl.isEmpty())
        return QStringLiteral("backend server: ") + QUrl(settings.backendUrl).toString(QUrl::RemovePassword);
    const QString &db = settings.embedded.db;
    if (db == QLatin1String("sqlite::memory:"))
        return QStringLiteral("embedded database: in memory, gone when the app ends");
    if (db.startsWith(QLatin1String("sqlite:")))
        return QStringLiteral("embedded database: ") +
               QDir::toNativeSeparators(QFileInfo(db.mid(int(qstrlen("sqlite:")))).absoluteFilePath());
    return QStringLiteral("embedded database: ") + QUrl(db).toString(QUrl::RemovePassword);
}

} // namespace mirovel::app
