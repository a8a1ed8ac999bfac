#include "updates/update_check.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace mirovel::updates {

namespace {

/** The download site's address of `path`: the location without a trailing "/", then the path. */
QUrl siteUrl(const QString &location, const QString &pathAndQuery)
{
    QString base = location.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + pathAndQuery);
}

/** A manager per request, deleted after the event at hand: deleting it at once could take a reply
 *  down inside its own signal. Its connections close with it. */
struct Network
{
    QNetworkAccessManager *manager = new QNetworkAccessManager;
    ~Network() { manager->deleteLater(); }
};

int statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

bool UpdateSettings::isEnabled() const
{
    const QUrl url(location.trimmed(), QUrl::StrictMode);
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty() && url.query().isEmpty() &&
           (url.path().isEmpty() || url.path() == u"/") && publicKey.size() == updatePublicKeyBytes;
}

UpdateSettings UpdateSettings::of(const QString &location, const QString &publicKeyHex)
{
    UpdateSettings settings;
    settings.location = location;
    settings.publicKey = updatePublicKeyFromHex(publicKeyHex);
    settings.startDetached = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    settings.quit = [] { QCoreApplication::exit(0); };
    return settings;
}

Updater::Updater(UpdateSettings settings, QObject *parent) : QObject(parent), m_settings(std::move(settings))
{}

QCoro::Task<std::optional<QString>> Updater::latestBuild()
{
    if (!m_settings.isEnabled())
        co_return std::nullopt;
    // The time in the address keeps every cache on the way from answering with an older manifest.
    QNetworkRequest request(
        siteUrl(m_settings.location, QStringLiteral("/download/windows.json?t=") +
                                         QString::number(QDateTime::currentMSecsSinceEpoch())));
    request.setTransferTimeout(int(std::chrono::milliseconds(manifestLimit).count()));
    const QPointer<Updater> self(this);
    Network network;
    QNetworkReply *reply = network.manager->get(request);
    co_await reply;
    if (!self || reply->error() != QNetworkReply::NoError || statusOf(reply) != 200)
        co_return std::nullopt;
    std::optional<UpdateManifest> manifest = readUpdateManifest(reply->readAll(), m_settings.publicKey);
    if (!manifest)
        co_return std::nullopt;
    m_manifest = manifest;
    co_return manifest->build;
}

QCoro::Task<bool> Updater::installUpdate(std::function<void(double)> onProgress)
{
    if (!m_manifest)
        co_return false;
    const UpdateManifest manifest = *m_manifest;
    // A folder of its own, readable by this user only, so no one else can swap the installer between
    // its check and its start; it outlives the program, which ends while the installer runs.
    const QString root = m_settings.tempRoot.isEmpty() ? QDir::tempPath() : m_settings.tempRoot;
    QTemporaryDir folder(QDir(root).filePath(QStringLiteral("mirovel-update-XXXXXX")));
    if (!folder.isValid())
        co_return false;
    const QString path =
        folder.filePath(QStringLiteral("MirovelSetup-") + manifest.build + QStringLiteral(".exe"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return false; // the folder goes with `folder`

    QNetworkRequest request(
        siteUrl(m_settings.location, QStringLiteral("/download/MirovelSetup.exe?v=") + manifest.build));
    // A download may take long, but not stall: without new data for this long it is given up.
    request.setTransferTimeout(int(std::chrono::milliseconds(downloadIdleLimit).count()));
    const QPointer<Updater> self(this);
    Network network;
    QNetworkReply *reply = network.manager->get(request);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    qint64 received = 0;
    bool failed = false;
    const auto consume = [&] {
        if (failed)
            return;
        if (statusOf(reply) != 200) {
            failed = true; // nothing of an error page is written
            if (reply->error() == QNetworkReply::NoError)
                reply->abort(); // an error status has ended the transfer already
            return;
        }
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        if (file.write(chunk) != chunk.size()) {
            failed = true;
            reply->abort();
            return;
        }
        digest.addData(chunk);
        received += chunk.size();
        const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (declared > 0 && onProgress)
            onProgress(double(received) / double(declared));
    };
    const QMetaObject::Connection reading = connect(reply, &QNetworkReply::readyRead, reply, consume);
    co_await reply;
    disconnect(reading);
    if (!failed && reply->error() == QNetworkReply::NoError)
        consume(); // what came with the end
    file.close();
    const bool complete =
        !failed && reply->error() == QNetworkReply::NoError && file.error() == QFile::NoError;
    if (!self || !complete || digest.result().toHex() != manifest.sha256.toLatin1())
        co_return false; // the download and its folder are removed with `folder`

    // Started directly with its one argument: no shell reads the path.
    if (!m_settings.startDetached ||
        !m_settings.startDetached(QDir::toNativeSeparators(path), {QStringLiteral("/SILENT")}))
        co_return false;
    folder.setAutoRemove(false);
    co_await QCoro::sleepFor(m_settings.quitDelay);
    if (m_settings.quit)
        m_settings.quit();
    co_return true;
}

} // namespace mirovel::updates
