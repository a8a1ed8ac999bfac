#include "server/server_settings.h"
#include "settings_file.h"
#include "test_certificate.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirovel::server;
using mirovel::test::TestCertificate;

namespace {

using mirovel::test::ownerOnly;

QString writeFile(const QTemporaryDir &dir, const QByteArray &text, QFileDevice::Permissions permissions)
{
    return mirovel::test::writeSettingsFile(dir.filePath(QStringLiteral("mirovel-server.ini")), text,
                                            permissions);
}

/** Settings with tls_cert and tls_key (none when empty) from the environment, relative names read
 *  from the test certificate's folder. */
class ServerSettingsTlsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_certificate.made()); }

    ServerSettings load(const QString &cert, const QString &key, const QString &listen = {}) const
    {
        QProcessEnvironment environment;
        if (!cert.isEmpty())
            environment.insert(QStringLiteral("MIROVEL_TLS_CERT"), cert);
        if (!key.isEmpty())
            environment.insert(QStringLiteral("MIROVEL_TLS_KEY"), key);
        if (!listen.isEmpty())
            environment.insert(QStringLiteral("MIROVEL_LISTEN"), listen);
        return loadServerSettings(QString(), environment, m_certificate.path(QString()));
    }

    QByteArray contentOf(const QString &name) const
    {
        QFile file(m_certificate.path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }

    void write(const QString &name, const QByteArray &content,
               QFileDevice::Permissions permissions = ownerOnly) const
    {
        QFile file(m_certificate.path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        file.setPermissions(permissions);
    }

    TestCertificate m_certificate;
};

} // namespace

TEST(ServerSettingsTest, DefaultsComeFromTheWorkingFolder)
{
    const ServerSettings s = loadServerSettings(QString(), QProcessEnvironment(), QStringLiteral("/srv/m"));
    EXPECT_EQ(s.address, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(s.port, 8420);
    EXPECT_EQ(s.service.db, "sqlite:/srv/m/mirovel.db");
    EXPECT_EQ(s.service.mailTransport, "drop");
    EXPECT_EQ(s.service.mailDropDir, "/srv/m/mail");
    EXPECT_EQ(s.workers, defaultWorkers()) << "readers of a SQLite file run side by side";
    // A company holds at most half of the threads: on any machine it keeps six requests in flight,
    // so its rate is not that of one or two requests' round trips to the store.
    EXPECT_GE(defaultWorkers(), 12);
    EXPECT_TRUE(s.warnings.isEmpty());
}

TEST(ServerSettingsTest, FileThenEnvironmentWithTheEnvironmentWinning)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir,
                                   "# team server\n[server]\nlisten = 127.0.0.1:9000\n"
                                   "db = postgresql://mirovel@127.0.0.1:5432/mirovel\n"
                                   "publishable_key = \"pk_file\"\noperators = a@x.com, b@y.com\n"
                                   "smtp_host = mail.example.com\nmax_body_mb = 4\nautoconfirm = yes\n"
                                   "user_requests_per_minute = 600\n",
                                   ownerOnly);
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("MIROVEL_PUBLISHABLE_KEY"), QStringLiteral("pk_env"));
    environment.insert(QStringLiteral("MIROVEL_DATA_DIR"), QStringLiteral("/var/lib/mirovel"));
    const ServerSettings s = loadServerSettings(path, environment, QStringLiteral("/work"));
    EXPECT_EQ(s.port, 9000);
    EXPECT_EQ(s.service.db, "postgresql://mirovel@127.0.0.1:5432/mirovel");
    EXPECT_EQ(s.service.publishableKey, "pk_env");
    EXPECT_EQ(s.service.operators, "a@x.com, b@y.com");
    EXPECT_EQ(s.service.mailTransport, "smtp");
    EXPECT_EQ(s.service.maxBodyBytes(), 4 * 1024 * 1024);
    EXPECT_TRUE(s.service.autoconfirm);
    EXPECT_EQ(s.service.mailDropDir, "/var/lib/mirovel/mail");
    EXPECT_EQ(s.workers, defaultWorkers());
    EXPECT_EQ(s.userRequestsPerMinute, 600);
    EXPECT_TRUE(s.warnings.isEmpty());

    environment.insert(QStringLiteral("MIROVEL_USER_REQUESTS_PER_MINUTE"), QStringLiteral("50000"));
    EXPECT_EQ(loadServerSettings(path, environment, QStringLiteral("/work")).userRequestsPerMinute, 50000);
    EXPECT_EQ(
        loadServerSettings(QString(), QProcessEnvironment(), QStringLiteral("/work")).userRequestsPerMinute,
        10000)
        << "the default";
}

TEST(ServerSettingsTest, WarnsWhenOthersCanReadTheFile)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "smtp_password = hunter2-xyz\n", ownerOnly | QFileDevice::ReadOther);
    const ServerSettings s = loadServerSettings(path, QProcessEnvironment(), dir.path());
    ASSERT_EQ(s.warnings.size(), 1);
    EXPECT_TRUE(s.warnings.first().contains(QStringLiteral("other users")));
    EXPECT_FALSE(s.warnings.first().contains(QStringLiteral("hunter2")));
}

TEST(ServerSettingsTest, RefusesValuesItCannotUse)
{
    struct Case
    {
        const char *name;
        const char *variable;
        const char *value;
    };
    const std::vector<Case> cases{
        {"unknown port", "MIROVEL_LISTEN", "127.0.0.1:99999"},
        {"host name", "MIROVEL_LISTEN", "example.com:80"},
        {"open to the network over plain HTTP", "MIROVEL_LISTEN", "0.0.0.0:8420"},
        {"unknown database", "MIROVEL_DB", "mysql://x"},
        {"word for a number", "MIROVEL_MAX_BODY_MB", "lots"},
        {"no requests at all", "MIROVEL_USER_REQUESTS_PER_MINUTE", "0"},
        {"word for a flag", "MIROVEL_AUTOCONFIRM", "maybe"},
        {"unknown transport", "MIROVEL_MAIL_TRANSPORT", "pigeon"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment;
        environment.insert(QString::fromLatin1(c.variable), QString::fromLatin1(c.value));
        EXPECT_THROW(loadServerSettings(QString(), environment, QStringLiteral("/w")), std::runtime_error);
    }
}

TEST(ServerSettingsTest, PlainHttpBeyondLoopbackWhenAskedFor)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("MIROVEL_LISTEN"), QStringLiteral("0.0.0.0:8420"));
    environment.insert(QStringLiteral("MIROVEL_ALLOW_PLAIN_HTTP"), QStringLiteral("true"));
    const ServerSettings s = loadServerSettings(QString(), environment, QStringLiteral("/w"));
    EXPECT_EQ(s.address, QHostAddress(QHostAddress::AnyIPv4));
}

TEST(ServerSettingsTest, UnknownKeyInTheFileIsNamed)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "lisen = 127.0.0.1:1\n", ownerOnly);
    try {
        loadServerSettings(path, QProcessEnvironment(), dir.path());
        FAIL() << "a misspelt key was taken";
    } catch (const std::runtime_error &error) {
        EXPECT_NE(std::string(error.what()).find("lisen"), std::string::npos);
    }
}

TEST_F(ServerSettingsTlsTest, UsableCertificatesAndKeysAreServed)
{
    ASSERT_TRUE(m_certificate.openssl({QStringLiteral("ec"), QStringLiteral("-in"), QStringLiteral("key.pem"),
                                       QStringLiteral("-out"), QStringLiteral("ec-sec1.key")}));
    ASSERT_TRUE(
        m_certificate.openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                               QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                               QStringLiteral("-keyout"), QStringLiteral("rsa.key"), QStringLiteral("-out"),
                               QStringLiteral("rsa.crt"), QStringLiteral("-days"), QStringLiteral("2"),
                               QStringLiteral("-subj"), QStringLiteral("/CN=localhost")}));
    ASSERT_TRUE(m_certificate.openssl({QStringLiteral("rsa"), QStringLiteral("-in"),
                                       QStringLiteral("rsa.key"), QStringLiteral("-traditional"),
                                       QStringLiteral("-out"), QStringLiteral("rsa-pkcs1.key")}));
    // The server's certificate first, then an intermediate it sends along.
    write(QStringLiteral("chain.pem"),
          contentOf(QStringLiteral("cert.pem")) + contentOf(QStringLiteral("rsa.crt")),
          ownerOnly | QFileDevice::ReadOther);
    for (const QString &key :
         {QStringLiteral("ec-sec1.key"), QStringLiteral("rsa.key"), QStringLiteral("rsa-pkcs1.key")})
        QFile::setPermissions(m_certificate.path(key), ownerOnly);

    struct Case
    {
        const char *name;
        const char *cert;
        const char *key;
        qsizetype chainLength;
    };
    const std::vector<Case> cases{
        {"EC key as PKCS#8", "cert.pem", "key.pem", 1},
        {"EC key as SEC 1", "cert.pem", "ec-sec1.key", 1},
        {"RSA key as PKCS#8", "rsa.crt", "rsa.key", 1},
        {"RSA key as PKCS#1", "rsa.crt", "rsa-pkcs1.key", 1},
        {"certificate with an intermediate", "chain.pem", "key.pem", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ServerSettings s = load(QString::fromLatin1(c.cert), QString::fromLatin1(c.key));
        ASSERT_TRUE(s.tls.has_value());
        EXPECT_EQ(s.tls->localCertificate(),
                  QSslCertificate::fromData(contentOf(QString::fromLatin1(c.cert))).value(0));
        EXPECT_EQ(s.tls->localCertificateChain().size(), c.chainLength);
        EXPECT_FALSE(s.tls->privateKey().isNull());
        EXPECT_EQ(s.service.tlsKey, m_certificate.path(QString::fromLatin1(c.key)))
            << "read from the working folder";
        EXPECT_TRUE(s.warnings.isEmpty()) << s.warnings.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ServerSettingsTlsTest, RefusesToStartWithTlsFilesItCannotServe)
{
    ASSERT_TRUE(
        m_certificate.openssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("EC"),
                               QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"),
                               QStringLiteral("-out"), QStringLiteral("other.key")}));
    ASSERT_TRUE(m_certificate.openssl({QStringLiteral("pkey"), QStringLiteral("-in"),
                                       QStringLiteral("key.pem"), QStringLiteral("-aes128"),
                                       QStringLiteral("-passout"), QStringLiteral("pass:letmein"),
                                       QStringLiteral("-out"), QStringLiteral("encrypted.key")}));
    ASSERT_TRUE(m_certificate.openssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                                       QStringLiteral("ed25519"), QStringLiteral("-out"),
                                       QStringLiteral("ed25519.key")}));
    write(QStringLiteral("garbage.pem"),
          "-----BEGIN PRIVATE KEY-----\nnot base64 at all\n-----END PRIVATE KEY-----\n");
    ASSERT_TRUE(QDir(m_certificate.path(QString())).mkdir(QStringLiteral("folder")));

    struct Case
    {
        const char *name;
        const char *cert;
        const char *key;
        const char *named; // the setting the message names
    };
    const std::vector<Case> cases{
        {"certificate without its key", "cert.pem", "", "tls_key"},
        {"key without its certificate", "", "key.pem", "tls_cert"},
        {"certificate file missing", "missing.pem", "key.pem", "tls_cert"},
        {"key file missing", "cert.pem", "missing.pem", "tls_key"},
        {"certificate path is a folder", "folder", "key.pem", "tls_cert"},
        {"no certificate in the file", "key.pem", "key.pem", "tls_cert"},
        {"certificate that does not parse", "garbage.pem", "key.pem", "tls_cert"},
        {"key of another certificate", "cert.pem", "other.key", "tls_key"},
        {"certificate for a key", "cert.pem", "cert.pem", "tls_key"},
        {"key that does not parse", "cert.pem", "garbage.pem", "tls_key"},
        {"key behind a passphrase", "cert.pem", "encrypted.key", "tls_key"},
        {"key of an algorithm not served", "cert.pem", "ed25519.key", "tls_key"},
    };
    // A line from inside each key: none may show up in a message.
    QByteArrayList keyLines;
    for (const char *key : {"key.pem", "other.key", "encrypted.key", "ed25519.key"})
        keyLines.append(contentOf(QString::fromLatin1(key)).split('\n').value(1));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            load(QString::fromLatin1(c.cert), QString::fromLatin1(c.key));
            ADD_FAILURE() << "the server would start";
        } catch (const std::runtime_error &error) {
            const QByteArray message(error.what());
            EXPECT_TRUE(message.startsWith(QByteArray("setting ") + c.named + ':')) << message.toStdString();
            EXPECT_FALSE(message.contains("PRIVATE KEY")) << message.toStdString();
            for (const QByteArray &line : keyLines)
                EXPECT_FALSE(message.contains(line)) << message.toStdString();
        }
    }
}

TEST_F(ServerSettingsTlsTest, ListensBeyondLoopbackWithTls)
{
    const ServerSettings s =
        load(QStringLiteral("cert.pem"), QStringLiteral("key.pem"), QStringLiteral("0.0.0.0:8443"));
    EXPECT_EQ(s.address, QHostAddress(QHostAddress::AnyIPv4));
    EXPECT_TRUE(s.tls.has_value());
    EXPECT_FALSE(s.service.allowPlainHttp);
}

TEST_F(ServerSettingsTlsTest, WarnsWhenOthersCanReadTheKey)
{
    const QByteArray key = contentOf(QStringLiteral("key.pem"));
    write(QStringLiteral("shared.key"), key, ownerOnly | QFileDevice::ReadGroup);
    const ServerSettings s = load(QStringLiteral("cert.pem"), QStringLiteral("shared.key"));
    ASSERT_EQ(s.warnings.size(), 1);
    EXPECT_TRUE(s.warnings.first().contains(QStringLiteral("other users")));
    EXPECT_TRUE(s.warnings.first().contains(m_certificate.path(QStringLiteral("shared.key"))));
    EXPECT_FALSE(s.warnings.first().toUtf8().contains(key.split('\n').value(1)));
}
