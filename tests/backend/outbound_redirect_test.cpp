#include "backend/push_gateway.h"
#include "backend/rows.h"
#include "fake_model.h"
#include "log_capture.h"
#include "service_fixture.h"

#include <functional>

namespace mirovel::backend::test {
namespace {

const QByteArray kRedirectedPushKey = "push-key-31c7a0";
const QByteArray kRedirectedModelKey = "sk-model-key-94be2d";
const QByteArray kRedirectedPageToken = "EAAG-page-token-7d2e11";
// What the redirecting answer carries besides its Location: it must reach no reply and no log line.
const QByteArray kRedirectBody = R"({"error":{"message":"moved-away-note"}})";

/** The service with every outbound caller (push gateway, language model, the social network's graph
 *  API) set to one server on loopback that answers each call with a redirect, and a second server on
 *  loopback, the redirect's target, that would answer every call as a willing service does. */
class OutboundRedirectTest : public ServiceFixture
{
protected:
    void adjust(Settings &settings) override
    {
        settings.pushUrl = m_named.origin() + QStringLiteral("/v1/push");
        settings.pushKey = QString::fromLatin1(kRedirectedPushKey);
        settings.modelUrl = m_named.origin() + QStringLiteral("/v1/chat/completions");
        settings.modelName = QStringLiteral("reader-1");
        settings.modelKey = QString::fromLatin1(kRedirectedModelKey);
        settings.modelTimeoutS = 5;
        settings.socialGraphUrl = m_named.origin() + QStringLiteral("/v19.0");
        settings.socialPageId = QStringLiteral("page-1");
        settings.socialIgUserId = QStringLiteral("ig-1");
        settings.socialPageToken = QString::fromLatin1(kRedirectedPageToken);
    }

    void SetUp() override
    {
        // Whatever it is asked, the target answers as the real service would, so a call that went
        // there would succeed.
        m_elsewhere.setResponder([](const FakeHttpServer::Seen &seen) {
            if (seen.path().endsWith("/chat/completions"))
                return FakeHttpServer::Reply{200, FakeModel::completion(R"({"positions":[]})")};
            return FakeHttpServer::Reply{200, R"({"id":"page-1","name":"Elsewhere","username":"x",)"
                                              R"("data":{"is_valid":true,"expires_at":0}})"};
        });
        ServiceFixture::SetUp();
        boss = confirmedUser(QStringLiteral("boss@mirovel.test"));
        owner = confirmedUser(QStringLiteral("owner@dritare.test"));
        company = companyOf(owner);
        service().pushGateway().waitForDone();
    }

    /** From now on the named server answers `status` with a Location on `target` (an origin), the
     *  same path. */
    void redirect(int status, const QString &target)
    {
        m_named.setResponder([status, target = target.toUtf8()](const FakeHttpServer::Seen &seen) {
            return FakeHttpServer::Reply{
                status, kRedirectBody, 0, false, {{"Location", target + seen.target}}};
        });
    }

    FakeHttpServer m_named;
    FakeHttpServer m_elsewhere;
    TestUser boss;
    TestUser owner;
    QString company;
};

TEST_F(OutboundRedirectTest, NoCallerFollowsARedirectAndEachReportsItAsItsFailure)
{
    struct Caller
    {
        const char *name;
        /** Makes the call through the service and checks its failure as the caller reports any
         *  refusal; `status` is the redirect's. */
        std::function<void(int status)> callAndCheck;
    };
    const std::vector<Caller> callers{
        {"push gateway",
         [this](int status) {
             const Response answer = rpc(QStringLiteral("admin_send_push"),
                                         Json{{"p_companies", Json::array({company.toStdString()})},
                                              {"p_title", "Version e re"},
                                              {"p_body", "Hapeni aplikacionin."},
                                              {"p_audience", "Dritare"}},
                                         boss);
             EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
             service().pushGateway().waitForDone();
             EXPECT_TRUE(LogCapture::lines().join(u'\n').contains(
                 QStringLiteral("push gateway: answered %1 ").arg(status)))
                 << LogCapture::lines().join(u'\n').toStdString();
         }},
        {"read-sketch",
         [this](int) {
             const Response answer = call(
                 "POST", QStringLiteral("/functions/v1/read-sketch"),
                 Json{{"image",
                       (QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(200, 'j')).toBase64().toStdString()},
                      {"media_type", "image/jpeg"},
                      {"company_id", company.toStdString()}},
                 owner.accessToken);
             ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
             EXPECT_EQ(answer.bodyJson(), (Json{{"ok", false}, {"error", "failed"}}));
         }},
        {"social publisher",
         [this](int status) {
             const Response answer = call("POST", QStringLiteral("/functions/v1/social"),
                                          Json{{"action", "status"}}, boss.accessToken);
             ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
             const std::string error = "The graph API answered with status " + std::to_string(status);
             EXPECT_EQ(answer.bodyJson(), (Json{{"ok", false}, {"error", error}}));
             const Json account = selectRow(service().store(), QStringLiteral("social_account"),
                                            QStringLiteral("id = ?"), {sqlBool(service().store(), true)})
                                      .value_or(Json());
             EXPECT_EQ(account["error"], error);
         }},
    };
    struct Target
    {
        const char *name;
        QString origin;
    };
    const std::vector<Target> targets{
        {"another server", m_elsewhere.origin()},
        // Not even to another path of the address named: the answer is the call's failure.
        {"the same server", m_named.origin()},
    };
    for (const Caller &caller : callers) {
        for (const int status : {301, 302, 303, 307, 308}) {
            for (const Target &target : targets) {
                SCOPED_TRACE(std::string(caller.name) + ", " + std::to_string(status) + " to " + target.name);
                redirect(status, target.origin);
                const qsizetype namedBefore = m_named.requests().size();
                const LogCapture log;
                caller.callAndCheck(status);
                EXPECT_EQ(m_named.requests().size(), namedBefore + 1) << "one call, not followed";
                EXPECT_TRUE(m_elsewhere.requests().isEmpty());
                for (const QString &line : LogCapture::lines()) {
                    for (const QByteArray &secret :
                         {kRedirectedPushKey, kRedirectedModelKey, kRedirectedPageToken,
                          QByteArray("moved-away"), m_named.origin().toUtf8(), m_elsewhere.origin().toUtf8()})
                        EXPECT_FALSE(line.contains(QString::fromUtf8(secret))) << line.toStdString();
                }
            }
        }
    }
}

} // namespace
} // namespace mirovel::backend::test
