#include "server/server_settings.h"

#include "backend/settings_keys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QThread>
#include <algorithm>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace mirovel::server {

namespace {

using backend::warnWhenOthersCanRead;

std::runtime_error badValue(const QString &key, const QString &why)
{
    return backend::settingError(key, why);
}

const QString workersKey = QStringLiteral("workers");
const QString userRequestsKey = QStringLiteral("user_requests_per_minute");

/** "key = value" lines; '#' and ';' start comments; section headers are ignored; a value may be
 *  double-quoted to keep blanks at its ends. */
QMap<QString, QString> readIni(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(QStringLiteral("cannot read the settings file %1").arg(path).toStdString());
    QMap<QString, QString> values;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('[')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            throw std::runtime_error(
                QStringLiteral("%1:%2: \"key = value\" expected").arg(path).arg(number).toStdString());
        const QString key = line.left(equals).trimmed().toLower();
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        values.insert(key, value);
    }
    return values;
}

void apply(ServerSettings &settings, const QString &key, const QString &value)
{
    if (key == workersKey) {
        settings.workers = backend::wholeNumberSetting(key, value, 1);
        return;
    }
    if (key == userRequestsKey) {
        settings.userRequestsPerMinute = backend::wholeNumberSetting(key, value, 1);
        return;
    }
    backend::applySetting(settings.service, key, value);
}

bool isLoopback(const QHostAddress &address)
{
    return address.isLoopback();
}

const QString tlsCertKey = QStringLiteral("tls_cert");
const QString tlsKeyKey = QStringLiteral("tls_key");

QByteArray readFileOfSetting(const QString &key, const QString &path)
{
    if (QFileInfo(path).isDir())
        throw badValue(key, QStringLiteral("%1 is a folder, not a file").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw badValue(key, QStringLiteral("cannot read %1 (%2)").arg(path, file.errorString()));
    return file.readAll();
}

/** QSslKey needs the algorithm up front; a PEM key file does not always say it in its header. */
QSslKey privateKeyOf(const QByteArray &pem)
{
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        const QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            return key;
    }
    return {};
}

/** Whether the TLS library takes the certificate and key as a pair. Qt builds its TLS context only
 *  when a socket starts encrypting, so one starts here on a local socket pair that never carries a
 *  byte: a key that belongs to another certificate fails at once instead of at every handshake. */
bool tlsLibraryTakes(const QSslConfiguration &configuration)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw badValue(tlsKeyKey, QStringLiteral("cannot be checked against tls_cert (no socket pair)"));
    QSslSocket socket;
    socket.setSslConfiguration(configuration);
    bool taken = false;
    if (socket.setSocketDescriptor(ends[0])) {
        socket.startServerEncryption();
        taken = socket.error() == QAbstractSocket::UnknownSocketError;
        socket.abort();
    } else {
        ::close(ends[0]);
    }
    ::close(ends[1]);
    return taken;
}

} // namespace

QSslConfiguration loadTlsConfiguration(const QString &certPath, const QString &keyPath)
{
    if (!QSslSocket::supportsSsl())
        throw badValue(tlsCertKey,
                       QStringLiteral("this machine has no TLS library for Qt (its OpenSSL plug-in)"));
    const QList<QSslCertificate> chain =
        QSslCertificate::fromData(readFileOfSetting(tlsCertKey, certPath), QSsl::Pem);
    if (chain.isEmpty() || chain.first().isNull())
        throw badValue(tlsCertKey, QStringLiteral("%1 holds no PEM certificate").arg(certPath));
    const QSslKey key = privateKeyOf(readFileOfSetting(tlsKeyKey, keyPath));
    if (key.isNull())
        throw badValue(tlsKeyKey, QStringLiteral("%1 holds no PEM private key that can be used "
                                                 "(RSA, EC or DSA, without a passphrase)")
                                      .arg(keyPath));

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    // Clients prove who they are with their session tokens, not with certificates.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    if (!tlsLibraryTakes(configuration))
        throw badValue(tlsKeyKey, QStringLiteral("the key in %1 does not match the certificate in %2 "
                                                 "(or is too weak for the TLS library)")
                                      .arg(keyPath, certPath));
    return configuration;
}

int defaultWorkers()
{
    // Service threads spend much of a request waiting on the store (a round trip to PostgreSQL for
    // each statement), so twice the cores keep the cores busy meanwhile. One company holds at most
    // half of the threads: at 12 it keeps 6 requests in flight on a small machine, where with 2 its
    // rate was two requests' round trips and swung with the system's scheduling of each hop. Past 32
    // the store's own locks are what they would wait on.
    return std::clamp(2 * QThread::idealThreadCount(), 12, 32);
}

std::pair<QHostAddress, quint16> parseListen(const QString &listen)
{
    const qsizetype colon = listen.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        throw badValue(QStringLiteral("listen"), QStringLiteral("\"host:port\" expected"));
    QString host = listen.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    QHostAddress address;
    if (host == QLatin1String("localhost"))
        address = QHostAddress::LocalHost;
    else if (!address.setAddress(host))
        throw badValue(QStringLiteral("listen"), QStringLiteral("an IP address or localhost expected"));
    bool ok = false;
    const uint port = listen.mid(colon + 1).toUInt(&ok);
    if (!ok || port > 65535)
        throw badValue(QStringLiteral("listen"), QStringLiteral("a port from 0 to 65535 expected"));
    return {address, quint16(port)};
}

ServerSettings loadServerSettings(const QString &configPath, const QProcessEnvironment &environment,
                                  const QString &workingFolder)
{
    ServerSettings settings;
    settings.service.db.clear();
    settings.service.mailTransport.clear();
    bool workersGiven = false;
    if (!configPath.isEmpty()) {
        warnWhenOthersCanRead(configPath, QStringLiteral("the settings file"), settings.warnings);
        const QMap<QString, QString> values = readIni(configPath);
        for (auto it = values.begin(); it != values.end(); ++it) {
            apply(settings, it.key(), it.value());
            workersGiven = workersGiven || it.key() == workersKey;
        }
    }
    QStringList keys = backend::settingKeys();
    keys.append({workersKey, userRequestsKey});
    for (const QString &key : keys) {
        const QString variable = backend::settingVariable(key);
        if (environment.contains(variable)) {
            apply(settings, key, environment.value(variable));
            workersGiven = workersGiven || key == workersKey;
        }
    }

    backend::Settings &s = settings.service;
    if (s.dataDir.isEmpty())
        s.dataDir = workingFolder;
    s.dataDir = QDir(workingFolder).absoluteFilePath(s.dataDir);
    if (s.db.isEmpty())
        s.db = QStringLiteral("sqlite:") + QDir(s.dataDir).filePath(QStringLiteral("mirovel.db"));
    if (s.mailDropDir.isEmpty())
        s.mailDropDir = QDir(s.dataDir).filePath(QStringLiteral("mail"));
    if (s.mailTransport.isEmpty())
        s.mailTransport = s.smtpHost.isEmpty() ? QStringLiteral("drop") : QStringLiteral("smtp");

    const auto [address, port] = parseListen(s.listen);
    settings.address = address;
    settings.port = port;
    if (s.tlsCert.isEmpty() != s.tlsKey.isEmpty())
        throw badValue(s.tlsCert.isEmpty() ? tlsCertKey : tlsKeyKey,
                       QStringLiteral("missing; serving TLS needs both tls_cert and tls_key"));
    if (!s.tlsCert.isEmpty()) {
        s.tlsCert = QDir(workingFolder).absoluteFilePath(s.tlsCert);
        s.tlsKey = QDir(workingFolder).absoluteFilePath(s.tlsKey);
        settings.tls = loadTlsConfiguration(s.tlsCert, s.tlsKey);
        warnWhenOthersCanRead(s.tlsKey, QStringLiteral("the TLS key file"), settings.warnings);
    }
    if (!isLoopback(address) && !s.allowPlainHttp && !settings.tls)
        throw badValue(
            QStringLiteral("listen"),
            QStringLiteral("listening beyond loopback sends passwords and tokens over the network; "
                           "set tls_cert and tls_key, or put a TLS proxy in front and set "
                           "allow_plain_http = true"));

    if (!workersGiven)
        settings.workers = defaultWorkers();
    return settings;
}

} // namespace mirovel::server
