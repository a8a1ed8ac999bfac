#pragma once

#include "server/server_settings.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace mirovel::test {

/** A self-signed certificate for 127.0.0.1 and localhost with its key (EC P-256), made by the openssl
 *  program in a folder of its own; while trusted, this process's TLS clients accept it. */
class TestCertificate
{
public:
    TestCertificate()
    {
        m_made = openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                          QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                          QStringLiteral("-keyout"), keyPath(), QStringLiteral("-out"), certPath(),
                          QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                          QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                          QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
    }

    ~TestCertificate()
    {
        if (m_before)
            QSslConfiguration::setDefaultConfiguration(*m_before);
    }

    TestCertificate(const TestCertificate &) = delete;
    TestCertificate &operator=(const TestCertificate &) = delete;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString certPath() const { return path(QStringLiteral("cert.pem")); }
    QString keyPath() const { return path(QStringLiteral("key.pem")); }

    /** Runs openssl in the folder with the arguments; false, with a test failure, when it fails. */
    bool openssl(const QStringList &arguments) const
    {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("openssl"), arguments);
        const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
                        process.exitCode() == 0;
        if (!ok)
            ADD_FAILURE() << "openssl " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                          << process.readAll().toStdString() << process.errorString().toStdString();
        return ok;
    }

    /** The server's side, read as the settings read it. */
    QSslConfiguration serverSide() const { return server::loadTlsConfiguration(certPath(), keyPath()); }

    /** Adds the certificate to the default configuration's authorities until this object goes. */
    void trust()
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        if (!m_before)
            m_before = configuration;
        configuration.addCaCertificates(QSslCertificate::fromPath(certPath()));
        QSslConfiguration::setDefaultConfiguration(configuration);
    }

    /** Whether the certificate and key were made. */
    bool made() const { return m_made; }

private:
    bool m_made = false;
    QTemporaryDir m_dir;
    std::optional<QSslConfiguration> m_before;
};

} // namespace mirovel::test
