/*
 * Checks what the service posts to a push gateway when it notifies people, using a local HTTP
 * server that records the requests. A procedure or table write stores notifications and hands
 * posts to the gateway object, which sends them after the answer has gone out. Tests therefore
 * wait for the posts to end before they count them, and count from a mark taken after the set-up.
 * Further cases cover a slow or failing gateway, none at all, and the addresses to which the key
 * may be sent.
 */
#include "backend/push_gateway.h"
#include "backend/rows.h"
#include "fake_http_server.h"
#include "log_capture.h"
#include "service_fixture.h"

#include <QSemaphore>
#include <QSet>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

// One constant serves the settings, the header check and the searches of the log, so they cannot
// drift apart.
const char *const kGatewayKey = "gw-key-5c1d9e";

/** The service with a push gateway on loopback (none when a suite clears the address): the operator
 *  boss@mirovel.test, a company of owner@b.co (Albanian) with a sales member (English). */
class PushGatewayTest : public ServiceFixture
{
protected:
    // The gateway is a member and so exists before SetUp runs, which makes its address available
    // while the settings are being filled.
    void adjust(Settings &settings) override
    {
        settings.pushUrl = gatewayAddress();
        settings.pushKey = QString::fromLatin1(kGatewayKey);
    }

    // Virtual so that a derived suite can return an empty address and run the same set-up without
    // a gateway.
    virtual QString gatewayAddress() const { return gateway.origin() + QStringLiteral("/v1/push"); }

    void SetUp() override
    {
        ServiceFixture::SetUp();
        boss = confirmedUser(QStringLiteral("boss@mirovel.test"), QStringLiteral("Bora Boss"));
        owner =
            confirmedUser(QStringLiteral("owner@b.co"), QStringLiteral("Olta Owner"), QStringLiteral("sq"));
        company = companyOf(owner);
        sales = memberIn(company, QStringLiteral("sales@b.co"), QStringLiteral("sales"));
        // What signing up and setting up sent is not what the tests look at.
        service().pushGateway().waitForDone();
        // Taken after the wait; a post still under way would otherwise arrive later and be counted
        // as the test's own.
        sentBefore = gateway.requests().size();
    }

    /** The posts the gateway received since the set-up, once every post handed over has ended. */
    QList<FakeHttpServer::Seen> posts()
    {
        // The result holds what came since the mark, not since the last call. A test that causes
        // posts while preparing has to wait and move sentBefore forward itself.
        service().pushGateway().waitForDone();
        return gateway.requests().mid(sentBefore);
    }

    // The title and body are given once and go to both members in the same words, whatever their
    // language.
    Response sendPush(const char *title)
    {
        return rpc(QStringLiteral("admin_send_push"),
                   Json{{"p_companies", Json::array({company.toStdString()})},
                        {"p_title", title},
                        {"p_body", "Hapeni aplikacionin."},
                        {"p_audience", "Dritare"}},
                   boss);
    }

    static QSet<std::string> usersOf(const Json &push)
    {
        // A set, because the order of the recipients in a post carries no meaning.
        QSet<std::string> users;
        for (const Json &id : push["user_ids"])
            users.insert(id.get<std::string>());
        return users;
    }

    FakeHttpServer gateway;
    qsizetype sentBefore = 0;
    TestUser boss;
    TestUser owner;
    TestUser sales;
    QString company;
};

TEST_F(PushGatewayTest, EachPushIsOnePostWithItsRecipientsWordsAndDataUnderTheKey)
{
    const Response answer = sendPush("Version e re");
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    const QList<FakeHttpServer::Seen> sent = posts();
    // The owner reads Albanian and the sales member English, yet one post serves both, since posts
    // are split by wording and these words are the same.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].path(), "/v1/push");
    // Header names may be written in any case, so the head and the key are both lowered before the
    // search. The leading line break ties the match to the start of a header line.
    const QByteArray head = sent[0].head.toLower();
    EXPECT_TRUE(head.contains(QByteArray("\r\nauthorization: bearer ") + QByteArray(kGatewayKey).toLower()))
        << sent[0].head.toStdString();
    EXPECT_TRUE(head.contains("\r\ncontent-type: application/json")) << sent[0].head.toStdString();
    const Json push = Json::parse(sent[0].body.toStdString());
    // The four are user_ids, title, body and data, so a field added to the post fails here.
    EXPECT_EQ(push.size(), 4u) << push.dump();
    EXPECT_EQ(usersOf(push), (QSet<std::string>{owner.id.toStdString(), sales.id.toStdString()}));
    EXPECT_EQ(push["title"], "Version e re");
    EXPECT_EQ(push["body"], "Hapeni aplikacionin.");
    EXPECT_EQ(push["data"], Json::object());
    // The notifications are stored as before: the gateway is on top of them.
    EXPECT_EQ(
        selectRows(service().store(), QStringLiteral("notifications"), QStringLiteral("kind = 'message'"))
            .size(),
        2);
}

TEST_F(PushGatewayTest, RecipientsOfOtherWordsGetTheirOwnPostFromProceduresAndTableWrites)
{
    // A new member: the owner is told in Albanian, an English-speaking admin in English.
    const TestUser admin = memberIn(company, QStringLiteral("admin@b.co"), QStringLiteral("admin"));
    // Adding the admin may itself send posts, so the mark is moved past them.
    service().pushGateway().waitForDone();
    sentBefore = gateway.requests().size();
    const TestUser newcomer = confirmedUser(QStringLiteral("new@b.co"), QStringLiteral("Nita New"));
    const Response invited = rpc(
        QStringLiteral("invite_member"),
        Json{{"p_company", company.toStdString()}, {"p_email", "new@b.co"}, {"p_role", "production"}}, owner);
    ASSERT_EQ(invited.status, 200) << invited.body.toStdString();
    QList<FakeHttpServer::Seen> sent = posts();
    // One post for each language. The sales member is not told about a new colleague, or the
    // English post would have two recipients and fail the check below.
    ASSERT_EQ(sent.size(), 2);
    QMap<std::string, std::string> titles; // by recipient
    for (const FakeHttpServer::Seen &post : sent) {
        const Json push = Json::parse(post.body.toStdString());
        ASSERT_EQ(push["user_ids"].size(), 1u) << push.dump();
        titles.insert(push["user_ids"][0].get<std::string>(), push["title"].get<std::string>());
        EXPECT_EQ(push["data"], (Json{{"user_id", newcomer.id.toStdString()}}));
    }
    EXPECT_EQ(titles.value(owner.id.toStdString()), "Anëtar i ri në ekip");
    EXPECT_EQ(titles.value(admin.id.toStdString()), "New team member");

    // A measurement sent from the field through the table endpoint tells the office the same way.
    const TestUser field = memberIn(company, QStringLiteral("field@b.co"), QStringLiteral("field"));
    service().pushGateway().waitForDone();
    sentBefore = gateway.requests().size();
    const char *visitId = "7a1c2a9e-4b7d-4c1e-9a2b-0000000000a1";
    const Response visit = call("POST", QStringLiteral("/rest/v1/visits"),
                                Json{{"id", visitId},
                                     {"company_id", company.toStdString()},
                                     {"kind", "measurement"},
                                     {"contact_name", "Site A"}},
                                field.accessToken);
    ASSERT_EQ(visit.status, 201) << visit.body.toStdString();
    // Also waits for the posts to end, so those found after the patch come from setting sent_at.
    EXPECT_TRUE(posts().isEmpty()) << "a draft tells nobody";
    const Response sentVisit =
        call("PATCH", QStringLiteral("/rest/v1/visits"), Json{{"sent_at", "2026-03-07T10:00:00+01:00"}},
             field.accessToken, {{QStringLiteral("id"), QStringLiteral("eq.") + QLatin1String(visitId)}});
    ASSERT_EQ(sentVisit.status, 204) << sentVisit.body.toStdString();
    sent = posts();
    ASSERT_EQ(sent.size(), 2) << "owner (sq) and the English-speaking sales and admin";
    QSet<std::string> told;
    for (const FakeHttpServer::Seen &post : sent)
        for (const std::string &user : usersOf(Json::parse(post.body.toStdString())))
            told.insert(user);
    // Two posts reach three people, with sales and admin sharing the English one. The field member
    // who sent the measurement is not among them.
    EXPECT_EQ(told,
              (QSet<std::string>{owner.id.toStdString(), sales.id.toStdString(), admin.id.toStdString()}));
}

TEST_F(PushGatewayTest, TheAnswerDoesNotWaitForTheGateway)
{
    // The gateway holds its answer until the test lets it go.
    QSemaphore letGo;
    gateway.setResponder([&letGo](const FakeHttpServer::Seen &) {
        // The limit of ten seconds keeps a failing test from hanging for good. The semaphore is
        // captured by reference and has to outlive the post, which posts() ensures by waiting
        // before the test ends.
        letGo.tryAcquire(1, 10000);
        return FakeHttpServer::Reply{200, "{}"};
    });
    const Response answer = sendPush("Held");
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    // Must be read before the release, while the one post is certain to be held.
    EXPECT_EQ(service().pushGateway().pending(), 1) << "answered while the post is still under way";
    letGo.release();
    EXPECT_EQ(posts().size(), 1);
    EXPECT_EQ(service().pushGateway().pending(), 0);
}

// Both rounds send the same push and expect 200, so the caller does not notice the gateway's
// trouble; it shows in the log alone.
TEST_F(PushGatewayTest, AFailingOrStallingGatewayIsLoggedWithoutItsSecretsAndChangesNothing)
{
    struct Case
    {
        const char *name;
        FakeHttpServer::Reply reply;
        const char *logged;
    };
    const std::vector<Case> cases{
        {"answers 500", {500, R"({"error":"down"})", 0}, "answered 500"},
        {"stalls past the limit", {200, "{}", 3000}, "no answer within 300 ms"},
    };
    // Far below the 3000 of the stalling reply, so that round ends by the limit and not by an
    // answer.
    service().pushGateway().setTimeLimit(std::chrono::milliseconds(300));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gateway.setReply(c.reply);
        // Made anew each round, so that a line logged for the first case does not count for the
        // second.
        const LogCapture log;
        const Response answer = sendPush("Version e re");
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        // The failure is known only when the post ends, so the log is read after this wait.
        service().pushGateway().waitForDone();
        const QString lines = LogCapture::lines().join(QLatin1Char('\n'));
        EXPECT_TRUE(lines.contains(QLatin1String(c.logged))) << lines.toStdString();
        // The log may name neither the key and the address nor the words of the message.
        for (const QString &secret : {QString::fromLatin1(kGatewayKey), QStringLiteral("Hapeni"),
                                      QStringLiteral("Version e re"), gateway.origin()})
            EXPECT_FALSE(lines.contains(secret)) << secret.toStdString();
    }
    // Every push was stored and logged as sent all the same.
    EXPECT_EQ(
        selectRows(service().store(), QStringLiteral("sent_messages"), QStringLiteral("channel = 'push'"))
            .size(),
        2);
}

/** The same service without a gateway address. */
class NoPushGatewayTest : public PushGatewayTest
{
protected:
    QString gatewayAddress() const override { return {}; }
};

// The owner and the sales member still get their stored notifications, so having no gateway takes
// away just the post.
TEST_F(NoPushGatewayTest, NothingIsPostedWithoutAnAddress)
{
    ASSERT_EQ(sendPush("Version e re").status, 200);
    EXPECT_FALSE(service().pushGateway().enabled());
    EXPECT_TRUE(posts().isEmpty());
    EXPECT_EQ(
        selectRows(service().store(), QStringLiteral("notifications"), QStringLiteral("kind = 'message'"))
            .size(),
        2);
}

// An https address is accepted for any host, plain http for this machine alone. Another scheme,
// text that is no address and an empty setting leave the gateway disabled.
TEST(PushGatewayAddress, TheKeyGoesOnlyOverTlsOrToThisMachine)
{
    const struct
    {
        const char *url;
        bool used;
    } cases[] = {
        {"https://push.example.com/v1/push", true},
        {"http://127.0.0.1:9000/push", true},
        {"http://localhost:9000/push", true},
        {"http://push.example.com/v1/push", false},
        {"ftp://push.example.com/", false},
        {"not an address", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        Settings settings;
        settings.pushUrl = QString::fromLatin1(c.url);
        settings.pushKey = QString::fromLatin1(kGatewayKey);
        const LogCapture log;
        EXPECT_EQ(PushGateway(settings).enabled(), c.used);
        // Checked for accepted and refused addresses alike, since a refusal may be logged and must
        // not quote the key.
        for (const QString &line : LogCapture::lines())
            EXPECT_FALSE(line.contains(QString::fromLatin1(kGatewayKey)));
    }
}

} // namespace
