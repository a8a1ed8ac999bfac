#pragma once

#include "backend/procedures.h"
#include "backend/rows.h"
#include "backend/service.h"
#include "backend/store.h"
#include "backend/user_rate_limit.h"
#include "mail_folder.h"

#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

namespace mirovel::backend::test {

/** A signed-in test user: ids and the current token pair. */
struct TestUser
{
    QString id;
    QString email;
    QString accessToken;
    QString refreshToken;
};

/** A service on a private in-memory store with a clock the test moves and
 *  mails dropped into a temporary folder; without a request limit, as in the app. */
class ServiceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_now = QDateTime(QDate(2026, 3, 7), QTime(9, 0), Qt::UTC);
        Settings settings = Settings::forTests();
        settings.autoconfirm = false;
        settings.mailDropDir = mailFolder();
        settings.operators = QStringLiteral("boss@mirovel.test, Other@Mirovel.test");
        adjust(settings);
        m_settings = settings;
        m_service = openService(m_requestLimit);
    }

    /** Lets a suite change the settings (and set m_requestLimit) before the service starts. */
    virtual void adjust(Settings &) {}

    /** Another service on the test's database and clock, as another thread of a server or another
     *  server would be; the database must be one that several services can open (Settings::forTests). */
    std::unique_ptr<Service> openService(std::shared_ptr<UserRateLimit> requestLimit)
    {
        auto service = std::make_unique<Service>(m_settings, std::move(requestLimit));
        service->store().setClock([this] { return m_now; });
        return service;
    }

    QString mailFolder() const { return m_dir.filePath(QStringLiteral("mail")); }
    void advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }
    Service &service() { return *m_service; }

    Response call(const QByteArray &method, const QString &path, const Json &body = Json(),
                  const QString &token = {}, const QList<std::pair<QString, QString>> &query = {})
    {
        return callOn(*m_service, method, path, body, token, query);
    }

    static Response callOn(Service &service, const QByteArray &method, const QString &path,
                           const Json &body = Json(), const QString &token = {},
                           const QList<std::pair<QString, QString>> &query = {})
    {
        Request request;
        request.method = method;
        request.path = path;
        request.query = query;
        if (!body.is_null())
            request.body = QByteArray::fromStdString(body.dump());
        if (!token.isEmpty())
            request.headers.insert("authorization", "Bearer " + token.toUtf8());
        request.headers.insert("user-agent", "backend-test");
        Response response = service.handle(request);
        if (const auto afterAnswer = std::exchange(response.afterAnswer, {}))
            afterAnswer();
        return response;
    }

    static void expectError(const Response &response, int status, const char *code,
                            const char *messagePart = "")
    {
        EXPECT_EQ(response.status, status) << response.body.toStdString();
        const Json body = response.bodyJson();
        EXPECT_EQ(body.value("code", ""), code) << response.body.toStdString();
        EXPECT_NE(body.value("message", "").find(messagePart), std::string::npos)
            << response.body.toStdString();
    }

    /** Makes the same call from `count` services of the test's database at once, each on a thread of
     *  its own, as the threads of a server would: each waits at the named step of its procedure until
     *  all have reached it (at most `waitMs`; a store that lets one writer in at a time keeps the
     *  others out of the step meanwhile). The answers in the order they came. */
    std::vector<Response> callTogether(int count, const QString &path, const Json &body, const QString &token,
                                       const QString &step, int waitMs = 5000)
    {
        std::atomic<int> arrived = 0;
        std::mutex lock;
        std::vector<Response> answers;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < count; ++t) {
            threads.emplace_back(QThread::create([&] {
                const std::unique_ptr<Service> own = openService(nullptr);
                own->procedures().setStepHook([&](const QString &reached) {
                    if (reached != step)
                        return;
                    ++arrived;
                    for (int waited = 0; arrived.load() < count && waited < waitMs; waited += 5)
                        QThread::msleep(5);
                });
                Response answer = callOn(*own, "POST", path, body, token);
                const std::lock_guard guard(lock);
                answers.push_back(std::move(answer));
            }));
            threads.back()->start();
        }
        for (const auto &thread : threads)
            thread->wait();
        return answers;
    }

    Response rpc(const QString &name, const Json &params, const TestUser &user)
    {
        return call("POST", QStringLiteral("/rest/v1/rpc/") + name, params, user.accessToken);
    }

    Response signIn(const QString &email, const QString &password)
    {
        return call("POST", QStringLiteral("/auth/v1/token"),
                    Json{{"email", email.toStdString()}, {"password", password.toStdString()}}, {},
                    {{QStringLiteral("grant_type"), QStringLiteral("password")}});
    }

    Response refresh(const QString &refreshToken)
    {
        return call("POST", QStringLiteral("/auth/v1/token"),
                    Json{{"refresh_token", refreshToken.toStdString()}}, {},
                    {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")}});
    }

    static TestUser fromSession(const Json &session)
    {
        TestUser user;
        user.id = QString::fromStdString(session["user"]["id"].get<std::string>());
        user.email = QString::fromStdString(session["user"]["email"].get<std::string>());
        user.accessToken = QString::fromStdString(session["access_token"].get<std::string>());
        user.refreshToken = QString::fromStdString(session["refresh_token"].get<std::string>());
        return user;
    }

    /** Signs up, reads the code from the mail folder and verifies it. */
    TestUser confirmedUser(const QString &email, const QString &name = QStringLiteral("Test User"),
                           const QString &locale = QStringLiteral("en"))
    {
        const Response up =
            call("POST", QStringLiteral("/auth/v1/signup"),
                 Json{{"email", email.toStdString()},
                      {"password", "password-123"},
                      {"data", {{"full_name", name.toStdString()}, {"locale", locale.toStdString()}}}});
        EXPECT_EQ(up.status, 200) << up.body.toStdString();
        const QString code = takeCode(mailFolder(), email);
        EXPECT_EQ(code.size(), 6);
        const Response verified = call("POST", QStringLiteral("/auth/v1/verify"),
                                       Json{{"type", "signup"},
                                            {"email", email.toStdString()},
                                            {"token", code.toStdString()},
                                            {"ticket", up.bodyJson().value("signup_ticket", "")}});
        EXPECT_EQ(verified.status, 200) << verified.body.toStdString();
        advance(61); // past the one-mail-a-minute limit for whatever the test sends next
        return fromSession(verified.bodyJson());
    }

    /** A company owned by `owner`; its id. */
    QString companyOf(const TestUser &owner, const QString &name = QStringLiteral("Dritare"))
    {
        const Response created =
            rpc(QStringLiteral("create_company"),
                Json{{"p_name", name.toStdString()}, {"p_city", "Tiranë"}, {"p_phone", nullptr}}, owner);
        EXPECT_EQ(created.status, 200) << created.body.toStdString();
        return QString::fromStdString(created.bodyJson().get<std::string>());
    }

    /** A new signed-in user with an active (or inactive) membership of `role` in `companyId`. */
    TestUser memberIn(const QString &companyId, const QString &email, const QString &role, bool active = true)
    {
        const TestUser user = confirmedUser(email);
        insertRow(service().store(), QStringLiteral("memberships"),
                  Json{{"company_id", companyId.toStdString()},
                       {"user_id", user.id.toStdString()},
                       {"role", role.toStdString()},
                       {"is_active", active}});
        return user;
    }

    QTemporaryDir m_dir;
    QDateTime m_now;
    Settings m_settings;
    std::shared_ptr<UserRateLimit> m_requestLimit; // none unless the suite sets one in adjust()
    std::unique_ptr<Service> m_service;
};

} // namespace mirovel::backend::test
