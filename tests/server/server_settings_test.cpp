#include "server/server_settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirovel::server;

namespace {

QString writeFile(const QTemporaryDir &dir, const QByteArray &text, QFileDevice::Permissions permissions)
{
    const QString path = dir.filePath(QStringLiteral("mirovel-server.ini"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    file.setPermissions(permissions);
    return path;
}

const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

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
    EXPECT_TRUE(s.warnings.isEmpty());
}

TEST(ServerSettingsTest, FileThenEnvironmentWithTheEnvironmentWinning)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir,
                                   "# team server\n[server]\nlisten = 127.0.0.1:9000\n"
                                   "db = postgresql://mirovel@127.0.0.1:5432/mirovel\n"
                                   "publishable_key = \"pk_file\"\noperators = a@x.com, b@y.com\n"
                                   "smtp_host = mail.example.com\nmax_body_mb = 4\nautoconfirm = yes\n",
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
    EXPECT_TRUE(s.warnings.isEmpty());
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
    struct Case {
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
