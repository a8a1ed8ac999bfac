#include "../support/wait_for.h"
#include "app/app_backend.h"
#include "app/backend_settings.h"
#include "app/push.h"
#include "backend/settings.h"
#include "client/client.h"
#include "client/http_transport.h"
#include "client/in_process_transport.h"
#include "data/key_value_store.h"
#include "data/offline.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace mirovel;
using app::AppBackend;
using app::BackendSettings;

namespace {

/** The app's start on a key-value store, offline store and notifications of its own in a temporary
 *  folder; the embedded service on a private in-memory database unless a test names another. */
class AppBackendTest : public ::testing::Test
{
protected:
    static BackendSettings embedded()
    {
        BackendSettings settings;
        settings.embedded = backend::Settings::forTests();
        return settings;
    }

    std::unique_ptr<AppBackend> start(const BackendSettings &settings)
    {
        return std::make_unique<AppBackend>(settings, *m_store, m_offline, m_push);
    }

    /** A new account, signed in, owning a new company; the company's id. */
    static QString companyOf(client::Client &client, const QString &email)
    {
        const client::SignUpResult result =
            test::waitFor(client.signUp(email, QStringLiteral("secret-pass-1")));
        EXPECT_TRUE(result.session.has_value()) << "accounts are confirmed at once here";
        const Json id = test::waitFor(
            client.rpc(QStringLiteral("create_company"),
                       Json{{"p_name", "Dritare"}, {"p_city", "Tirana"}, {"p_phone", nullptr}}));
        return QString::fromStdString(id.get<std::string>());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<data::KeyValueStore> m_store =
        data::KeyValueStore::open(m_dir.filePath(QStringLiteral("store.sqlite")));
    data::Offline m_offline{*m_store};
    app::Push m_push;
};

} // namespace

TEST_F(AppBackendTest, TheAddressChoosesTheTransport)
{
    struct Case
    {
        const char *name;
        const char *backendUrl;
        bool overHttp;
    };
    const std::vector<Case> cases{
        {"no address: the embedded service", "", false},
        {"a server over HTTP", "http://127.0.0.1:8420", true},
        {"a server over HTTPS", "https://team.example:8443/", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BackendSettings settings = embedded();
        settings.backendUrl = QString::fromLatin1(c.backendUrl);
        settings.publishableKey = QStringLiteral("pk_team");
        const auto backend = start(settings);
        EXPECT_EQ(dynamic_cast<client::HttpTransport *>(&backend->transport()) != nullptr, c.overHttp);
        EXPECT_EQ(dynamic_cast<client::InProcessTransport *>(&backend->transport()) != nullptr, !c.overHttp);
        EXPECT_EQ(backend->client().options().publishableKey, "pk_team");
    }
}

TEST_F(AppBackendTest, AnAddressItCannotUseIsASettingError)
{
    for (const char *address : {"ftp://files.example", "team.example:8420", "http://", "not an address"}) {
        SCOPED_TRACE(address);
        BackendSettings settings = embedded();
        settings.backendUrl = QString::fromLatin1(address);
        try {
            start(settings);
            ADD_FAILURE() << "a backend was built";
        } catch (const std::runtime_error &error) {
            EXPECT_EQ(std::string(error.what()).rfind("setting backend_url: ", 0), 0u) << error.what();
        }
    }
}

TEST_F(AppBackendTest, TheDatabaseOfTheSettingsIsTheOneTheServiceWrites)
{
    const QString database = m_dir.filePath(QStringLiteral("company/mirovel.db"));
    const QString settingsPath = m_dir.filePath(QStringLiteral("Mirovel.ini"));
    {
        QFile file(settingsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("db = sqlite:" + database.toUtf8() + "\nmail_drop_dir = " +
                   m_dir.filePath(QStringLiteral("mail")).toUtf8() + "\nautoconfirm = true\n");
    }
    const BackendSettings settings = app::loadBackendSettings(settingsPath, QProcessEnvironment());
    QString userId;
    {
        const auto backend = start(settings);
        companyOf(backend->client(), QStringLiteral("ana@example.com"));
        userId = backend->client().session()->userId();
        EXPECT_TRUE(m_store->value(app::KeyValueAuthStorage::kKey).has_value())
            << "the session is kept for the next start";
    }
    {
        const auto backend = start(settings);
        ASSERT_TRUE(backend->client().session().has_value()) << "the next start takes the session up";
        EXPECT_EQ(backend->client().session()->userId(), userId);
    }

    ASSERT_TRUE(QFile::exists(database));
    const QString connection = QStringLiteral("app-backend-test");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(database);
        ASSERT_TRUE(db.open());
        QSqlQuery query(QStringLiteral("SELECT name FROM companies"), db);
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), "Dritare");
        EXPECT_FALSE(query.next());
    }
    QSqlDatabase::removeDatabase(connection);
}

TEST_F(AppBackendTest, OfflineAndNotificationsWorkThroughTheClientWhileItLives)
{
    auto backend = start(embedded());
    const QString companyId = companyOf(backend->client(), QStringLiteral("ana@example.com"));
    const QString userId = backend->client().session()->userId();
    test::waitFor(m_push.start(userId));
    EXPECT_EQ(m_push.userId(), userId);
    test::waitFor(m_push.stop());

    const QString quoteId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_offline.enqueue(Json{{"op", "create_quote"},
                           {"quote", quoteId.toStdString()},
                           {"company", companyId.toStdString()},
                           {"customer", nullptr},
                           {"title", "Dritare e kuzhinës"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_offline.pendingCount() == 0 && !m_offline.busy(); }, 10000));
    EXPECT_TRUE(m_offline.failed().empty());
    client::Query query = backend->client().from(QStringLiteral("quotes"));
    query.select(QStringLiteral("title")).eq(QStringLiteral("id"), Json(quoteId.toStdString()));
    const Json quote = test::waitFor(query.single());
    EXPECT_EQ(quote["title"], "Dritare e kuzhinës");

    // Without the client the outbox waits and the notifications refuse to start.
    backend.reset();
    m_offline.enqueue(Json{{"op", "create_quote"},
                           {"quote", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                           {"company", companyId.toStdString()},
                           {"customer", nullptr},
                           {"title", "Dera"}});
    test::waitFor(m_offline.sync());
    EXPECT_EQ(m_offline.pendingCount(), 1);
    EXPECT_THROW(test::waitFor(m_push.start(userId)), std::logic_error);
}
