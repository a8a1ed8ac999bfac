#pragma once

#include "updates/update_manifest.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

namespace mirovel::updates {

/** Where updates come from and what to do with a verified installer; fixed for the run. */
struct UpdateSettings
{
    /** The download site's HTTPS base address (no path); empty: no update is ever looked for. */
    QString location;
    /** The public half of the release key (updatePublicKeyBytes); a manifest it did not sign is ignored. */
    QByteArray publicKey;
    /** Where the private download folders are made; empty: the system's temporary folder. */
    QString tempRoot;
    /** Starts a program without waiting for it, with its arguments passed as they are (no shell). */
    std::function<bool(const QString &program, const QStringList &arguments)> startDetached;
    /** Ends the program with exit code 0 once the installer runs. */
    std::function<void()> quit;
    /** The time the installer is given to start before the program ends. */
    std::chrono::milliseconds quitDelay{1500};

    /** Whether updates can be looked for at all: an https location and a public key of the right size. */
    bool isEnabled() const;
    /** The settings of a build: QProcess::startDetached and QCoreApplication::exit(0). */
    static UpdateSettings of(const QString &location, const QString &publicKeyHex);
};

/** Looks for a newer build on the download site and installs it: the manifest is taken only with a
 *  valid release signature, the installer only when its SHA-256 digest equals the manifest's, and
 *  it is kept in a folder of its own that only this user can read. */
class Updater : public QObject
{
    Q_OBJECT
public:
    explicit Updater(UpdateSettings settings, QObject *parent = nullptr);

    const UpdateSettings &settings() const { return m_settings; }

    /** The published build id, remembering its manifest for installUpdate; nothing on any failure
     *  (no location, no connection, 20 s without an answer, not 200, a bad manifest or signature). */
    QCoro::Task<std::optional<QString>> latestBuild();

    /** Downloads the remembered build's installer and starts it silently, then ends the program
     *  (true). False when nothing was started: no manifest, a failed download, a digest that differs
     *  or an installer that would not start; the download is deleted then. `onProgress` gets the
     *  fraction received while the server declares a length. */
    QCoro::Task<bool> installUpdate(std::function<void(double)> onProgress);

    /** The manifest latestBuild accepted last; it stays for the run. */
    const std::optional<UpdateManifest> &manifest() const { return m_manifest; }

    /** Seconds without an answer or new data after which a request is given up. */
    static constexpr std::chrono::seconds manifestLimit{20};
    static constexpr std::chrono::seconds downloadIdleLimit{15};

private:
    UpdateSettings m_settings;
    std::optional<UpdateManifest> m_manifest;
};

} // namespace mirovel::updates
