#include "app/backend_settings.h"
#include "settings_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

using namespace mirovel;
using app::BackendSettings;
using app::loadBackendSettings;

namespace {

using mirovel::test::ownerOnly;

/** Settings files in a temporary folder of their own. */
class BackendSettingsTest : public ::testing::Test
{
protected:
    /** A new file each time: QSettings keeps what it read of a file while its size and time of
     *  change stay the same, and a rewrite within the same second may keep both. */
    QString write(const QByteArray &text, QFileDevice::Permissions permissions = ownerOnly)
    {
        return mirovel::test::writeSettingsFile(
            m_dir.filePath(QStringLiteral("Mirovel-%1.ini").arg(++m_files)), text, permissions);
    }

    static QProcessEnvironment environment(const std::vector<std::pair<const char *, QString>> &variables)
    {
        QProcessEnvironment result;
        for (const auto &[name, value] : variables)
            result.insert(QString::fromLatin1(name), value);
        return result;
    }

    QTemporaryDir m_dir;
    int m_files = 0;
};

} // namespace

TEST_F(BackendSettingsTest, WithoutSettingsTheEmbeddedServiceRunsOnItsDefaults)
{
    const backend::Settings defaults = backend::Settings::embedded();
    for (const QString &path : {QString(), m_dir.filePath(QStringLiteral("none.ini"))}) {
        SCOPED_TRACE(path.toStdString());
        const BackendSettings s = loadBackendSettings(path, QProcessEnvironment());
        EXPECT_TRUE(s.backendUrl.isEmpty());
        EXPECT_TRUE(s.publishableKey.isEmpty());
        EXPECT_EQ(s.embedded.db, defaults.db);
        EXPECT_EQ(s.embedded.mailDropDir, defaults.mailDropDir);
        EXPECT_EQ(s.embedded.mailTransport, "drop");
        EXPECT_FALSE(s.embedded.autoconfirm);
        EXPECT_TRUE(s.warnings.isEmpty());
    }
}

TEST_F(BackendSettingsTest, FileThenEnvironmentWithTheEnvironmentWinning)
{
    const QString path = write("# this machine\n"
                               "; another comment\n"
                               "backend_url = http://files.example:8420\n"
                               "publishable_key = pk_file\n"
                               "db = sqlite:/srv/file.db\n"
                               "mail_drop_dir = /srv/mail\n"
                               "smtp_host = mail.example.com\n"
                               "smtp_port = 2525\n"
                               "operators = \"a@x.com, b@y.com\"\n"
                               "[later]\n"
                               "Autoconfirm = yes\n");
    const BackendSettings s = loadBackendSettings(
        path, environment({{"MIROVEL_BACKEND_URL", QStringLiteral(" https://team.example:8443 ")},
                           {"MIROVEL_DB", QStringLiteral("sqlite:/env/mirovel.db")},
                           {"MIROVEL_SMTP_PORT", QStringLiteral("465")},
                           {"MIROVEL_SOURCE_DIR", QStringLiteral("/not/a/setting")}}));
    EXPECT_EQ(s.backendUrl, "https://team.example:8443");
    EXPECT_EQ(s.publishableKey, "pk_file");
    EXPECT_EQ(s.embedded.publishableKey, "pk_file") << "the embedded service checks the key the client sends";
    EXPECT_EQ(s.embedded.db, "sqlite:/env/mirovel.db");
    EXPECT_EQ(s.embedded.mailDropDir, "/srv/mail");
    EXPECT_EQ(s.embedded.smtpHost, "mail.example.com");
    EXPECT_EQ(s.embedded.smtpPort, 465);
    EXPECT_EQ(s.embedded.operators, "a@x.com, b@y.com");
    EXPECT_TRUE(s.embedded.autoconfirm) << "keys under a section count by their own name";
    EXPECT_EQ(s.embedded.mailTransport, "drop") << "the embedded service drops mail unless told to send it";
    EXPECT_EQ(s.embedded.timeZone, backend::Settings().timeZone);
    EXPECT_TRUE(s.warnings.isEmpty());
}

TEST_F(BackendSettingsTest, TheEnvironmentAloneIsEnough)
{
    const BackendSettings s =
        loadBackendSettings(QString(), environment({{"MIROVEL_PUBLISHABLE_KEY", QStringLiteral("pk_env")},
                                                    {"MIROVEL_MAIL_TRANSPORT", QStringLiteral("smtp")},
                                                    {"MIROVEL_MAX_ROWS", QStringLiteral("500")}}));
    EXPECT_EQ(s.publishableKey, "pk_env");
    EXPECT_EQ(s.embedded.mailTransport, "smtp");
    EXPECT_EQ(s.embedded.maxRows, 500);
}

TEST_F(BackendSettingsTest, TheDataFolderMovesWhatIsNotNamedItself)
{
    struct Case
    {
        const char *name;
        QByteArray file;
        QString db;
        QString mailDropDir;
    };
    const QString folder = m_dir.filePath(QStringLiteral("data"));
    const std::vector<Case> cases{
        {"the database and the mail folder", "data_dir = " + folder.toUtf8() + "\n",
         QStringLiteral("sqlite:") + folder + QStringLiteral("/mirovel.db"),
         folder + QStringLiteral("/mail")},
        {"the mail folder only", "data_dir = " + folder.toUtf8() + "\ndb = sqlite:/srv/own.db\n",
         QStringLiteral("sqlite:/srv/own.db"), folder + QStringLiteral("/mail")},
        {"empty values ask for the defaults",
         "data_dir = " + folder.toUtf8() + "\ndb =\nmail_drop_dir = \"\"\n",
         QStringLiteral("sqlite:") + folder + QStringLiteral("/mirovel.db"),
         folder + QStringLiteral("/mail")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BackendSettings s = loadBackendSettings(write(c.file), QProcessEnvironment());
        EXPECT_EQ(s.embedded.dataDir, folder);
        EXPECT_EQ(s.embedded.db, c.db);
        EXPECT_EQ(s.embedded.mailDropDir, c.mailDropDir);
    }
    const BackendSettings relative =
        loadBackendSettings(QString(), environment({{"MIROVEL_DATA_DIR", QStringLiteral("here")}}));
    EXPECT_EQ(relative.embedded.dataDir, QDir::current().absoluteFilePath(QStringLiteral("here")));
}

TEST_F(BackendSettingsTest, RefusesWhatItCannotUseNamingTheKey)
{
    struct Case
    {
        const char *name;
        QByteArray file;
        std::vector<std::pair<const char *, QString>> variables;
        const char *key;
        const char *secret; // must not show up in the message
    };
    const std::vector<Case> cases{
        {"server's address", "listen = 0.0.0.0:8420\n", {}, "listen", ""},
        {"server's certificate", "", {{"MIROVEL_TLS_CERT", QStringLiteral("/etc/cert.pem")}}, "tls_cert", ""},
        {"server's key file", "tls_key = /etc/key.pem\n", {}, "tls_key", ""},
        {"plain HTTP of a server", "allow_plain_http = true\n", {}, "allow_plain_http", ""},
        {"proxy of a server", "", {{"MIROVEL_TRUST_PROXY", QStringLiteral("true")}}, "trust_proxy", ""},
        {"database password", "db_password = pg-pass-4711\n", {}, "db_password", "pg-pass-4711"},
        {"server's thread count", "workers = 4\n", {}, "workers", ""},
        {"misspelt key", "backend_uri = http://x:1\n", {}, "backend_uri", ""},
        {"unknown database", "", {{"MIROVEL_DB", QStringLiteral("mysql://x/db")}}, "db", ""},
        {"word for a number", "smtp_port = submission\n", {}, "smtp_port", ""},
        {"unknown mail transport", "mail_transport = pigeon\n", {}, "mail_transport", ""},
        {"unquoted comma", "smtp_password = open, sesame-99\n", {}, "smtp_password", "sesame-99"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            loadBackendSettings(write(c.file), environment(c.variables));
            ADD_FAILURE() << "taken";
        } catch (const std::runtime_error &error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind(std::string("setting ") + c.key + ": ", 0), 0u) << message;
            if (*c.secret) {
                EXPECT_EQ(message.find(c.secret), std::string::npos) << message;
            }
        }
    }
}

TEST_F(BackendSettingsTest, AFolderInPlaceOfTheFileIsNamed)
{
    const QString path = m_dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkpath(path));
    try {
        loadBackendSettings(path, QProcessEnvironment());
        FAIL() << "a folder was read as settings";
    } catch (const std::runtime_error &error) {
        EXPECT_NE(std::string(error.what()).find(path.toStdString()), std::string::npos) << error.what();
    }
}

TEST_F(BackendSettingsTest, WarnsWhenOthersCanReadSecrets)
{
    struct Case
    {
        const char *name;
        QByteArray file;
        QFileDevice::Permissions permissions;
        bool warned;
    };
    const std::vector<Case> cases{
        {"secret others can read", "smtp_password = hunter2-xyz\n", ownerOnly | QFileDevice::ReadOther, true},
        {"secret the group can read", "model_key = \"hunter2-xyz\"\n", ownerOnly | QFileDevice::ReadGroup,
         true},
        {"secret for the owner alone", "push_key = hunter2-xyz\n", ownerOnly, false},
        {"no secret", "backend_url = http://team:8420\npublishable_key = pk\n",
         ownerOnly | QFileDevice::ReadOther, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.file, c.permissions);
        const BackendSettings s = loadBackendSettings(path, QProcessEnvironment());
        ASSERT_EQ(s.warnings.size(), c.warned ? 1 : 0);
        if (c.warned) {
            EXPECT_TRUE(s.warnings.first().contains(path));
            EXPECT_FALSE(s.warnings.first().contains(QStringLiteral("hunter2")));
        }
    }
}

TEST_F(BackendSettingsTest, SaysWhereTheDataIsWithoutPasswords)
{
    struct Case
    {
        const char *name;
        QString backendUrl;
        QString db;
        QString expected;
    };
    const std::vector<Case> cases{
        {"server", QStringLiteral("https://team.example:8443"), QString(),
         QStringLiteral("backend server: https://team.example:8443")},
        {"server address with a password", QStringLiteral("http://ana:pw-4711@team.example:8420"), QString(),
         QStringLiteral("backend server: http://ana@team.example:8420")},
        {"database file", QString(), QStringLiteral("sqlite:/srv/m/mirovel.db"),
         QStringLiteral("embedded database: /srv/m/mirovel.db")},
        {"database file named from the working folder", QString(), QStringLiteral("sqlite:m.db"),
         QStringLiteral("embedded database: ") + QDir::current().absoluteFilePath(QStringLiteral("m.db"))},
        {"private database", QString(), QStringLiteral("sqlite::memory:"),
         QStringLiteral("embedded database: in memory, gone when the app ends")},
        {"PostgreSQL with a password", QString(),
         QStringLiteral("postgresql://m:pw-4711@db.example:5432/mirovel"),
         QStringLiteral("embedded database: postgresql://m@db.example:5432/mirovel")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BackendSettings settings;
        settings.backendUrl = c.backendUrl;
        settings.embedded.db = c.db;
        EXPECT_EQ(app::backendLocation(settings), c.expected);
    }
}
