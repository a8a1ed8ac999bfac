/*
 * Runs the service's publishing of social posts against a fake graph API and a real store. A test
 * writes a post row, has the operator publish it or runs the periodic round, then compares the
 * row, the reply and the calls the fake received. Publishing has three steps: `begin` claims the
 * row, the work in `outside` talks to the graph, and `complete` stores the result; some tests stop
 * between them. Time in the rows comes from the fixture's clock, so claims, due times and video
 * limits are reached with `advance`. The page token must stay out of replies, rows and logs.
 */
#include "backend/json_text.h"
#include "backend/rows.h"
#include "backend/social_publisher.h"
#include "fake_http_server.h"
#include "log_capture.h"
#include "service_fixture.h"

#include <QUrlQuery>

namespace mirovel::backend::test {
namespace {

const QString kSocialPath = QStringLiteral("/functions/v1/social");
const QByteArray kPageToken = "EAAG-page-token-5ecret";
const QString kSocialPosts = QStringLiteral("social_posts");

/** The social network's graph API on loopback: the page "page-1", the Instagram account "ig-1" and
 *  the calls the publisher makes, each checked for the page token. A channel may be set to fail, with
 *  an error that echoes the token and an address carrying it, as careless servers do. */
class FakeGraph
{
public:
    FakeGraph()
    {
        // Requests are answered through this object, so its switches can change between two calls
        // of a test without restarting the server.
        m_server.setResponder([this](const FakeHttpServer::Seen &seen) { return answer(seen); });
    }

    // The version is part of the address. "/v19.0/" is seven characters long, which is why paths
    // are cut with mid(7) below: "/v19.0/page-1/photos" becomes "page-1/photos".
    QString url() const { return m_server.origin() + QStringLiteral("/v19.0"); }

    /** The channel's publishing calls ("fb" or "ig") fail from now on, or (empty) succeed again. */
    void failChannel(const QByteArray &channel, bool fail)
    {
        // The same lock is held in `answer`, so a switch never changes while a reply is being put
        // together. Any channel other than "fb" sets the Instagram switch.
        QMutexLocker lock(&m_mutex);
        (channel == "fb" ? m_fbFails : m_igFails) = fail;
    }
    // Sets what a question about the container "igc-video" gets as its status_code; other
    // containers are not affected.
    void setVideoStatus(const QByteArray &code)
    {
        QMutexLocker lock(&m_mutex);
        m_videoStatus = code;
    }
    // Sets the expires_at that debug_token reports, in seconds; 0 stands for a token that never
    // expires.
    void setTokenExpiry(qint64 secondsSinceEpoch)
    {
        QMutexLocker lock(&m_mutex);
        m_expiresAt = secondsSinceEpoch;
    }
    // Only the question about the page itself is refused; the Instagram account and debug_token go
    // on answering, and so does publishing.
    void failAccount(bool fail)
    {
        QMutexLocker lock(&m_mutex);
        m_accountFails = fail;
    }
    /** Every request from now on gets this reply (a held one never comes), or, with nothing, the
     *  graph's own answers again. */
    void answerEvery(std::optional<FakeHttpServer::Reply> reply)
    {
        QMutexLocker lock(&m_mutex);
        m_every = std::move(reply);
    }

    QList<FakeHttpServer::Seen> requests() const { return m_server.requests(); }

    /** The paths (after the version) of the POSTs made since request number `from`. */
    QStringList postsSince(qsizetype from = 0) const
    {
        // `from` is an index into all requests, GETs included. Callers take requests().size()
        // before an action and pass it here to see only the POSTs of that action.
        QStringList paths;
        const QList<FakeHttpServer::Seen> seen = requests();
        for (qsizetype i = from; i < seen.size(); ++i) {
            if (seen[i].method == "POST")
                paths << QString::fromUtf8(seen[i].path().mid(7));
        }
        return paths;
    }

    /** What a careless server writes when it refuses: the token and an address that carries it. */
    static QByteArray echoingError()
    {
        // The message starts with a part worth showing, "(#100) Invalid parameter", followed by
        // the token and an address. The service must keep the first and remove the rest.
        return R"({"error":{"message":"(#100) Invalid parameter for token )" + kPageToken +
               R"( at https://graph.example/v19.0/page-1/photos?access_token=)" + kPageToken +
               R"(","type":"OAuthException","code":100}})";
    }

private:
    FakeHttpServer::Reply answer(const FakeHttpServer::Seen &seen)
    {
        // Comes before everything else, so a call without the token in its header gets 401 even
        // while `answerEvery` is in force.
        if (!seen.head.contains("Authorization: Bearer " + kPageToken))
            return {401, R"({"error":{"message":"Invalid OAuth access token.","code":190}})"};
        QMutexLocker lock(&m_mutex);
        if (m_every)
            return *m_every;
        const QByteArray path = seen.path().mid(7); // after "/v19.0/"
        // Without a '?' indexOf gives -1 and the whole target is read as a query. That does no
        // harm, since the parameters looked up below are then not found.
        const QUrlQuery query(QString::fromUtf8(seen.target.mid(seen.target.indexOf('?') + 1)));
        // An empty body becomes an empty object, so that the look-ups with a default below also
        // work for calls that send nothing.
        const Json body = seen.body.isEmpty() ? Json::object() : Json::parse(seen.body.toStdString());
        // Counts each request that gets this far, GETs too, so ids are unique within a test but
        // have gaps: a photo may be "fbph-1" and the next container "igc-3".
        const QByteArray n = QByteArray::number(++m_counter);
        auto ok = [](const Json &value) {
            return FakeHttpServer::Reply{200, QByteArray::fromStdString(value.dump())};
        };
        const FakeHttpServer::Reply refused{400, echoingError()};
        if (seen.method == "GET") {
            if (path == "page-1")
                return m_accountFails ? refused : ok(Json{{"id", "page-1"}, {"name", "Mirovel Dritare"}});
            if (path == "ig-1")
                return ok(Json{{"id", "ig-1"}, {"username", "mirovel.app"}});
            // The one call that carries the token as a parameter, because it asks about the token
            // itself.
            if (path == "debug_token") {
                if (query.queryItemValue(QStringLiteral("input_token")) != QString::fromLatin1(kPageToken))
                    return {400, R"({"error":{"message":"input_token missing"}})"};
                return ok(Json{{"data", {{"is_valid", true}, {"expires_at", m_expiresAt}}}});
            }
            if (path == "igc-video")
                return ok(Json{{"status_code", m_videoStatus.toStdString()}});
            // Facebook and Instagram ids are told apart by the field asked for, not by the path.
            // The id becomes part of the link, so a row with a link shows that the id from the
            // publishing reply was used.
            if (query.queryItemValue(QStringLiteral("fields")) == u"permalink_url")
                return ok(Json{{"permalink_url", "https://www.facebook.com/" + path.toStdString()}});
            if (query.queryItemValue(QStringLiteral("fields")) == u"permalink")
                return ok(Json{{"permalink", "https://www.instagram.com/p/" + path.toStdString() + "/"}});
            return {404, R"({"error":{"message":"Unknown path"}})"};
        }
        // Each Facebook publishing call lies under the page's path, so this one switch fails them
        // all.
        if (path.startsWith("page-1/")) {
            if (m_fbFails)
                return refused;
            // A photo sent with published = false is only uploaded: its reply has an id but no
            // post_id, unlike that of a published photo below.
            if (path == "page-1/photos" && body.value("published", true) == false)
                return ok(Json{{"id", "fbph-" + n.toStdString()}});
            if (path == "page-1/photos")
                return ok(Json{{"id", "fbph-" + n.toStdString()}, {"post_id", "page-1_" + n.toStdString()}});
            if (path == "page-1/photo_stories")
                return ok(Json{{"success", true}, {"post_id", "page-1_s" + n.toStdString()}});
            return ok(Json{{"id", "page-1_" + n.toStdString()}});
        }
        if (path == "ig-1/media") {
            if (m_igFails)
                return refused;
            // A reel's container always has the same id, so that the status question for it can be
            // recognised above. Other containers are numbered.
            return ok(Json{
                {"id", body.value("media_type", "") == "REELS" ? "igc-video" : "igc-" + n.toStdString()}});
        }
        // The Instagram switch covers both steps, the container and its publication.
        if (path == "ig-1/media_publish")
            return m_igFails ? refused : ok(Json{{"id", "igm-" + n.toStdString()}});
        return {404, R"({"error":{"message":"Unknown path"}})"};
    }

    FakeHttpServer m_server;
    QMutex m_mutex;
    bool m_fbFails = false;
    bool m_igFails = false;
    bool m_accountFails = false;
    std::optional<FakeHttpServer::Reply> m_every;
    QByteArray m_videoStatus = "IN_PROGRESS";
    qint64 m_expiresAt = 1'799'996'400; // 2027-01-15T07:00:00Z
    int m_counter = 0;
};

// Gives each test a service set up for the fake graph, with an operator, `boss`, and an ordinary
// user, `owner`. Posts are written straight into the store with `addPost`, so a test can start
// from any state, while publishing goes through the service's own calls.
class SocialTest : public ServiceFixture
{
protected:
    // The graph address comes from m_graph, whose server must already be listening when the
    // settings are made.
    void adjust(Settings &settings) override
    {
        settings.socialGraphUrl = m_graph.url();
        settings.socialPageId = QStringLiteral("page-1");
        settings.socialIgUserId = QStringLiteral("ig-1");
        settings.socialPageToken = QString::fromLatin1(kPageToken);
        // A database that other instances of the service open too.
        settings.db = Settings::forTests(m_dir.path()).db;
    }

    void SetUp() override
    {
        // The fixture must have opened its service first, since both users are signed up through
        // it.
        ServiceFixture::SetUp();
        boss = confirmedUser(QStringLiteral("boss@mirovel.test"));
        owner = confirmedUser(QStringLiteral("owner@dritare.test"));
    }

    Store &store() { return service().store(); }

    // The fixture's clock moved by so many seconds, in the store's own text form, so that it can
    // be compared with a column directly. After `advance`, at(0) is the new time, so a due time
    // meant to stay fixed must be computed before.
    std::string at(qint64 secondsFromNow) const
    {
        return Store::timestampText(m_now.addSecs(secondsFromNow)).toStdString();
    }

    /** A planned photo post due an hour ago for both channels, with `values` over it; its id. */
    QString addPost(const Json &values = Json::object())
    {
        Json post{{"due_at", at(-3600)},
                  {"title", "Dritare PVC"},
                  {"media", Json::array({"https://cdn.mirovel.test/a.jpg"})},
                  {"caption_fb", "Dritare të reja në Tiranë"},
                  {"caption_ig", "Dritare të reja #pvc"},
                  {"to_fb", true},
                  {"to_ig", true}};
        // Keys in `values` replace the defaults whole and the rest stay: {"to_fb": false} leaves
        // an Instagram photo, and a given "media" list replaces the default one and is not added
        // to it.
        post.update(values);
        return textOf(insertRow(store(), kSocialPosts, post), "id");
    }

    Json post(const QString &id)
    {
        // Reads the row from the store and not from a reply, so it also shows columns that clients
        // never get. An unknown id gives null.
        return selectRow(store(), kSocialPosts, QStringLiteral("id = ?"), {id}).value_or(Json());
    }

    Response social(const Json &body, const TestUser &who)
    {
        return call("POST", kSocialPath, body, who.accessToken);
    }

    /** The operator's call, which must answer 200; its reply. */
    Json socialOk(const Json &body)
    {
        // EXPECT and not ASSERT, because an ASSERT can leave only a function that returns nothing.
        const Response response = social(body, boss);
        EXPECT_EQ(response.status, 200) << response.body.toStdString();
        // Kept so that the token test can search each reply the operator received.
        m_replies << response.body;
        return response.bodyJson();
    }

    Json publish(const QString &id, bool force = false)
    {
        // Without `force` the post goes to its chosen channels; with it, only to those that failed
        // before.
        return socialOk(Json{{"action", "publish"}, {"id", id.toStdString()}, {"force", force}});
    }

    /** The operator's request to publish the post, for a test that runs its steps itself. */
    Request publishRequest(const QString &id) const
    {
        // Carries the same headers and body as `publish`, without "force", but is only built here,
        // so that a test can call `begin` and decide when, or whether, the outside work runs.
        Request request;
        request.method = "POST";
        request.path = kSocialPath;
        request.body =
            QByteArray::fromStdString(Json{{"action", "publish"}, {"id", id.toStdString()}}.dump());
        request.headers.insert("authorization", "Bearer " + boss.accessToken.toUtf8());
        return request;
    }

    /** The reply's one post (null when it holds none). */
    static Json replied(const Json &reply)
    {
        const Json posts = reply.value("posts", Json::array());
        return posts.empty() ? Json() : posts[0];
    }

    void setAutoPublish(bool on)
    {
        // The account table is keyed by a boolean, and its row is the one whose id is true;
        // sqlBool writes that value in the form the store's database expects.
        updateRows(store(), QStringLiteral("social_account"), Json{{"auto_publish", on}},
                   QStringLiteral("id = ?"), {sqlBool(store(), true)});
    }

    FakeGraph m_graph;
    TestUser boss;
    TestUser owner;
    QList<QByteArray> m_replies;
};

TEST_F(SocialTest, APostGoesOutOnBothChannelsAndEndsPublished)
{
    const QString id = addPost();
    const Json reply = publish(id);
    EXPECT_EQ(reply["ok"], true);
    const Json row = replied(reply);
    EXPECT_EQ(row["status"], "published");
    EXPECT_EQ(row["fb_state"], "done");
    EXPECT_EQ(row["ig_state"], "done");
    // The prefixes are 25 and 28 characters long; what follows is the id that the fake graph made
    // up.
    EXPECT_EQ(textOf(row, "fb_url").left(25), QStringLiteral("https://www.facebook.com/"));
    EXPECT_EQ(textOf(row, "ig_url").left(28), QStringLiteral("https://www.instagram.com/p/"));
    EXPECT_TRUE(row["fb_error"].is_null());
    // The clock stands still during a publish, so the claim and the publication have the same
    // time.
    EXPECT_EQ(row["published_at"], at(0));
    EXPECT_EQ(row["publishing_since"], at(0));
    EXPECT_FALSE(row.contains("ig_container")) << "the service's own column never reaches a client";
    EXPECT_EQ(post(id)["status"], "published");

    // Facebook takes one call for a photo, Instagram two: a container first, then its publication.
    // The GETs for the links are not in this list.
    EXPECT_EQ(m_graph.postsSince(),
              (QStringList{QStringLiteral("page-1/photos"), QStringLiteral("ig-1/media"),
                           QStringLiteral("ig-1/media_publish")}));
    for (const FakeHttpServer::Seen &seen : m_graph.requests()) {
        EXPECT_FALSE(seen.target.contains(kPageToken))
            << "the token travels in the header: " << seen.target.toStdString();
        if (seen.path().endsWith("page-1/photos")) {
            const Json sent = Json::parse(seen.body.toStdString());
            EXPECT_EQ(sent["url"], "https://cdn.mirovel.test/a.jpg");
            EXPECT_EQ(sent["caption"], "Dritare të reja në Tiranë");
        }
        if (seen.path().endsWith("ig-1/media"))
            EXPECT_EQ(Json::parse(seen.body.toStdString())["caption"], "Dritare të reja #pvc");
    }
}

TEST_F(SocialTest, EachKindOfPostMakesItsOwnGraphCalls)
{
    // With the default status, the reel's container would still be processing when the call
    // returns, and its media_publish would be missing from the list.
    m_graph.setVideoStatus("FINISHED");
    struct Case
    {
        const char *kind;
        int photos;
        // The POSTs expected, in order: all of Facebook's, then all of Instagram's. A carousel of
        // three uploads three photos and posts them to the feed, then makes three child containers
        // and one parent and publishes once. A story of two goes out photo by photo on both
        // channels.
        QStringList calls;
    };
    const QString photos = QStringLiteral("page-1/photos");
    const QString media = QStringLiteral("ig-1/media");
    const QString publishIg = QStringLiteral("ig-1/media_publish");
    const std::vector<Case> cases{
        {"carousel",
         3,
         {photos, photos, photos, QStringLiteral("page-1/feed"), media, media, media, media, publishIg}},
        {"story",
         2,
         {photos, QStringLiteral("page-1/photo_stories"), photos, QStringLiteral("page-1/photo_stories"),
          media, publishIg, media, publishIg}},
        {"reel", 1, {QStringLiteral("page-1/videos"), media, publishIg}},
        {"photo", 1, {photos, media, publishIg}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        Json list = Json::array();
        for (int i = 0; i < c.photos; ++i)
            list.push_back("https://cdn.mirovel.test/" + std::to_string(i) + ".jpg");
        // The index at which this case's requests will begin, taken before publishing so that
        // earlier cases do not count.
        const qsizetype before = m_graph.requests().size();
        const Json row = replied(publish(addPost(Json{{"kind", c.kind}, {"media", list}})));
        EXPECT_EQ(row["status"], "published") << row.dump();
        EXPECT_EQ(m_graph.postsSince(before), c.calls);
    }
    // A carousel's last container names its children; a reel goes as a video with its caption.
    for (const FakeHttpServer::Seen &seen : m_graph.requests()) {
        const Json sent = seen.body.isEmpty() ? Json::object() : Json::parse(seen.body.toStdString());
        // Two commas mean three ids in one comma-separated text, one for each photo.
        if (sent.value("media_type", "") == "CAROUSEL")
            EXPECT_EQ(QString::fromStdString(sent["children"]).count(u','), 2);
        if (seen.path().endsWith("page-1/videos"))
            EXPECT_EQ(sent["description"], "Dritare të reja në Tiranë");
    }
    // An empty media list is reported as the channel's error in the row; the call itself still
    // answers 200.
    EXPECT_EQ(replied(publish(addPost(Json{{"media", Json::array()}})))["fb_error"],
              "The post has no media to publish");
}

TEST_F(SocialTest, OneChannelFailingIsRetriedAloneWithForce)
{
    const QString id = addPost();
    m_graph.failChannel("fb", true);
    const Json failed = replied(publish(id));
    // One failed channel makes the whole post failed, but the Instagram call was still made after
    // Facebook's refusal and its result is kept.
    EXPECT_EQ(failed["status"], "failed");
    EXPECT_EQ(failed["fb_state"], "failed");
    EXPECT_EQ(failed["ig_state"], "done");
    const QString error = textOf(failed, "fb_error");
    // The start of the graph's message reaches the row so that the operator can see the cause; the
    // token and the address holding it must be gone.
    EXPECT_TRUE(error.startsWith(u"(#100) Invalid parameter")) << error.toStdString();
    EXPECT_FALSE(error.contains(QString::fromLatin1(kPageToken))) << error.toStdString();
    EXPECT_FALSE(error.contains(u"access_token")) << error.toStdString();
    EXPECT_TRUE(failed["published_at"].is_null());

    m_graph.failChannel("fb", false);
    advance(120);
    const qsizetype before = m_graph.requests().size();
    // `force` takes up only channels in the state "failed". Facebook is tried again, and with both
    // channels done the post becomes published.
    const Json retried = replied(publish(id, true));
    EXPECT_EQ(m_graph.postsSince(before), QStringList{QStringLiteral("page-1/photos")})
        << "Instagram, already done, is not posted again";
    EXPECT_EQ(retried["status"], "published");
    EXPECT_EQ(retried["fb_state"], "done");
    EXPECT_TRUE(retried["fb_error"].is_null());
    EXPECT_EQ(retried["ig_url"], failed["ig_url"]);
    // The time of the retry, 120 seconds after the first attempt, since the post was not complete
    // until now.
    EXPECT_EQ(retried["published_at"], at(0));
}

TEST_F(SocialTest, AVideoStillProcessingIsFinishedByTheTask)
{
    const QString id = addPost(Json{{"kind", "reel"},
                                    {"media", Json::array({"https://cdn.mirovel.test/v.mp4"})},
                                    {"cover", "https://cdn.mirovel.test/c.jpg"},
                                    {"to_fb", false}});
    // The video status is IN_PROGRESS by default, so the call returns with the container made but
    // nothing published, and leaves the row in "publishing" for the periodic round.
    const Json waiting = replied(publish(id));
    EXPECT_EQ(waiting["status"], "publishing");
    EXPECT_EQ(waiting["ig_state"], "processing");
    EXPECT_TRUE(waiting["ig_url"].is_null());
    // With Facebook switched off, the first request of all is the one that creates the Instagram
    // container.
    const Json container = Json::parse(m_graph.requests().front().body.toStdString());
    EXPECT_EQ(container["media_type"], "REELS");
    EXPECT_EQ(container["video_url"], "https://cdn.mirovel.test/v.mp4");
    EXPECT_EQ(container["cover_url"], "https://cdn.mirovel.test/c.jpg");

    advance(60);
    // Automatic publishing is not switched on in this test: the round finishes videos that were
    // already begun in any case.
    service().runSocialRound();
    EXPECT_EQ(post(id)["ig_state"], "processing");
    // Request 0 is the POST that made the container, so anything from 1 on would be a publication
    // made too early.
    EXPECT_TRUE(m_graph.postsSince(1).isEmpty()) << "nothing is published while the video processes";

    m_graph.setVideoStatus("FINISHED");
    advance(60);
    service().runSocialRound();
    const Json done = post(id);
    EXPECT_EQ(done["status"], "published");
    EXPECT_EQ(done["ig_state"], "done");
    EXPECT_FALSE(textOf(done, "ig_url").isEmpty());
    EXPECT_EQ(done["published_at"], at(0));
    EXPECT_TRUE(done["ig_container"].is_null());
    advance(60);
    // One more round after the end must find nothing to do; a second media_publish would put the
    // reel out twice.
    service().runSocialRound();
    EXPECT_EQ(m_graph.postsSince(),
              (QStringList{QStringLiteral("ig-1/media"), QStringLiteral("ig-1/media_publish")}));
}

TEST_F(SocialTest, TheStatusCheckFillsTheAccountRow)
{
    const Json reply = socialOk(Json{{"action", "status"}});
    EXPECT_EQ(reply, (Json{{"ok", true}, {"error", nullptr}}));
    // Reads the row anew at each call, as `row` below is a copy that does not follow later checks.
    auto account = [this] {
        return selectRow(store(), QStringLiteral("social_account"), QStringLiteral("id = ?"),
                         {sqlBool(store(), true)})
            .value_or(Json());
    };
    Json row = account();
    EXPECT_EQ(row["page_name"], "Mirovel Dritare");
    EXPECT_EQ(row["ig_username"], "mirovel.app");
    EXPECT_EQ(row["token_expires_at"], "2027-01-15T07:00:00.000Z");
    EXPECT_EQ(row["checked_at"], at(0));
    EXPECT_TRUE(row["error"].is_null());
    EXPECT_EQ(row["auto_publish"], false);

    // A zero expiry must become null and not a date in 1970.
    m_graph.setTokenExpiry(0);
    advance(60);
    socialOk(Json{{"action", "status"}});
    EXPECT_TRUE(account()["token_expires_at"].is_null()) << "a token that never expires";

    m_graph.failAccount(true);
    advance(60);
    const Json refused = socialOk(Json{{"action", "status"}});
    EXPECT_EQ(refused["ok"], false);
    const QString error = textOf(refused, "error");
    EXPECT_TRUE(error.startsWith(u"(#100)")) << error.toStdString();
    EXPECT_FALSE(error.contains(QString::fromLatin1(kPageToken)));
    row = account();
    // The operator reads the same cleaned text in the reply and in the stored row. checked_at
    // moves on even though the check failed.
    EXPECT_EQ(textOf(row, "error"), error);
    EXPECT_EQ(row["checked_at"], at(0));
    EXPECT_EQ(row["page_name"], "Mirovel Dritare") << "what the last good check read stays";
}

TEST_F(SocialTest, APostIsClaimedOnceAndRefusedWhenItCannotGo)
{
    // A second request while the first waits on the graph API: answered at once, nothing sent twice.
    const QString id = addPost();
    // `begin` stores the claim and returns the graph work as a function without running it, which
    // holds the first request at the point where it would wait for the network.
    Response waiting = service().begin(publishRequest(id));
    ASSERT_TRUE(waiting.outside);
    EXPECT_EQ(post(id)["status"], "publishing");
    // The second request finds the claim and answers at once with success and no posts, so a
    // double click is not an error.
    EXPECT_EQ(publish(id), (Json{{"ok", true}, {"posts", Json::array()}}));
    EXPECT_TRUE(m_graph.requests().isEmpty());
    // Runs the held work and stores its result. The three POSTs counted below are all from this
    // one run, none from the second request.
    const Response done = service().complete(waiting.outside());
    EXPECT_EQ(replied(done.bodyJson())["status"], "published");
    EXPECT_EQ(m_graph.postsSince().size(), 3);

    struct Case
    {
        const char *name;
        QString id;
        const char *error;
    };
    const std::vector<Case> cases{
        {"published", id, "already_published"},
        {"unknown", QStringLiteral("no-such-post"), "not_found"},
        {"no_channel", addPost(Json{{"to_fb", false}, {"to_ig", false}}), "no_channel"},
        {"forced_without_a_failed_channel", addPost(), "no_channel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name decides whether force is sent, so renaming a case changes what it tests.
        const bool force = std::string_view(c.name).starts_with("forced");
        EXPECT_EQ(publish(c.id, force), (Json{{"ok", false}, {"error", c.error}}));
    }
    EXPECT_EQ(post(cases[2].id)["status"], "planned") << "a refused post is left as it was";
    EXPECT_EQ(socialOk(Json{{"action", "delete"}}), (Json{{"ok", false}, {"error", "unknown_action"}}));
    // Still the three calls of the first publication: no refusal reached the graph.
    EXPECT_EQ(m_graph.postsSince().size(), 3);
}

TEST_F(SocialTest, TheTaskPublishesWhatFellDueWithinThreeHours)
{
    struct Case
    {
        const char *name;
        Json values;
        const char *status; // after the round with automatic publishing on
    };
    // The window includes its far edge: 10800 seconds late is published, 10860 is left alone. A
    // post must also be due, not marked manual and still planned, so a failed one is never tried
    // again by itself.
    const std::vector<Case> cases{
        {"due_two_hours_ago", Json{{"due_at", at(-7200)}}, "published"},
        {"due_exactly_three_hours_ago", Json{{"due_at", at(-10800)}}, "published"},
        {"three_hours_one_minute_late", Json{{"due_at", at(-10860)}}, "planned"},
        {"manual", Json{{"due_at", at(-3600)}, {"manual", true}}, "planned"},
        {"due_in_an_hour", Json{{"due_at", at(3600)}}, "planned"},
        {"skipped", Json{{"due_at", at(-3600)}, {"status", "skipped"}}, "skipped"},
        {"failed", Json{{"due_at", at(-3600)}, {"status", "failed"}}, "failed"},
    };
    QStringList ids;
    for (const Case &c : cases)
        ids << addPost(c.values);

    // With automatic publishing off the round must leave even the posts that are due. Running it
    // first, on the same rows, shows that the switch alone makes the difference.
    service().runSocialRound();
    EXPECT_TRUE(m_graph.requests().isEmpty()) << "automatic publishing is off";

    setAutoPublish(true);
    service().runSocialRound();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(post(ids[i])["status"], cases[i].status);
    }
    EXPECT_EQ(m_graph.postsSince().size(), 6) << "two posts, three calls each";
}

TEST_F(SocialTest, TwoInstancesRunningTheirRoundsTogetherPublishAPostOnce)
{
    setAutoPublish(true);
    const QString id = addPost(Json{{"due_at", at(-60)}});
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < 3; ++i) {
        // Each of the three threads opens its own service on the shared database, so only the
        // claim in the store can keep them from publishing the same post. The service lives until
        // its round has ended.
        threads.emplace_back(QThread::create([this] { openService(nullptr)->runSocialRound(); }));
        threads.back()->start();
    }
    // All rounds must be over before the row and the calls are read, and before the threads are
    // destroyed.
    for (const auto &thread : threads)
        thread->wait();
    EXPECT_EQ(post(id)["status"], "published");
    EXPECT_EQ(m_graph.postsSince().size(), 3) << "one photo, one container, one publication";
}

TEST_F(SocialTest, ClaimsLeftByAStoppedServiceAndEndlessVideosEndFailed)
{
    // A publish whose service stopped after the claim, before the graph API was called.
    const QString cut = addPost();
    // The outside work is dropped without being run, which leaves the row just as a service
    // stopped after the claim would.
    ASSERT_TRUE(service().begin(publishRequest(cut)).outside);

    // A video that never finishes, and one claimed more recently.
    m_graph.setVideoStatus("IN_PROGRESS");
    const QString endless = addPost(Json{{"kind", "reel"}, {"to_fb", false}});
    EXPECT_EQ(replied(publish(endless))["ig_state"], "processing");

    // Nine minutes after the claim the round must keep its hands off; at eleven, further down, it
    // gives the post up. The limit lies between the two.
    advance(9 * 60);
    service().runSocialRound();
    EXPECT_EQ(post(cut)["status"], "publishing") << "nine minutes: the claim may still be running";

    advance(2 * 60);
    // Claimed five minutes ago by the moved clock, so at this round only `cut`, eleven minutes
    // old, is past the limit.
    const QString recentClaim = textOf(insertRow(store(), kSocialPosts,
                                                 Json{{"due_at", at(-600)},
                                                      {"status", "publishing"},
                                                      {"publishing_since", at(-300)},
                                                      {"to_fb", true}}),
                                       "id");
    service().runSocialRound();
    Json row = post(cut);
    EXPECT_EQ(row["status"], "failed");
    EXPECT_EQ(row["fb_state"], "failed");
    // The service cannot know how far the stopped publish got, so both chosen channels are marked
    // failed with the same word.
    EXPECT_EQ(row["fb_error"], "interrupted");
    EXPECT_EQ(row["ig_error"], "interrupted");
    EXPECT_EQ(post(endless)["status"], "publishing") << "a video may process for an hour";
    EXPECT_EQ(post(recentClaim)["status"], "publishing");

    // 9 + 2 + 49 = 60 minutes since the reel was claimed: at a full hour the wait ends. The recent
    // claim is now 54 minutes old and, with no video processing, fails as well.
    advance(49 * 60);
    service().runSocialRound();
    row = post(endless);
    EXPECT_EQ(row["status"], "failed");
    EXPECT_EQ(row["ig_state"], "failed");
    EXPECT_EQ(row["ig_error"], "processing took too long");
    EXPECT_TRUE(row["ig_container"].is_null());
    EXPECT_EQ(post(recentClaim)["status"], "failed");
}

TEST_F(SocialTest, NoReplyRowOrLogLineHoldsTheToken)
{
    // Must exist before the first refusal, so that the lines logged by each step are caught.
    const LogCapture log;
    m_graph.failChannel("fb", true);
    m_graph.failChannel("ig", true);
    publish(addPost());
    m_graph.failAccount(true);
    socialOk(Json{{"action", "status"}});
    // Instagram accepts the container again, so the failure now comes from the video's status
    // instead of a refused call; this takes another path to an error text.
    m_graph.failChannel("ig", false);
    m_graph.setVideoStatus("ERROR");
    publish(addPost(Json{{"kind", "reel"}}));
    setAutoPublish(true);
    addPost(Json{{"due_at", at(-60)}});
    // The failures so far came through the operator's calls; this one comes through the round,
    // which has no reply, only the row and the log.
    service().runSocialRound();

    const QString token = QString::fromLatin1(kPageToken);
    for (const QByteArray &reply : m_replies)
        EXPECT_FALSE(reply.contains(kPageToken) || reply.contains("access_token")) << reply.toStdString();
    for (const char *table : {"social_posts", "social_account"}) {
        // The condition is true for all rows, so the whole of both tables is searched, in all
        // their columns.
        for (const Json &row : selectRows(store(), QLatin1String(table), QStringLiteral("1 = 1"))) {
            const std::string text = row.dump();
            EXPECT_EQ(text.find(kPageToken.toStdString()), std::string::npos) << text;
            EXPECT_EQ(text.find("access_token"), std::string::npos) << text;
        }
    }
    // Without any lines the loop below would pass without checking anything.
    EXPECT_FALSE(log.lines().isEmpty()) << "the refusals are logged, by their status";
    for (const QString &line : LogCapture::lines())
        EXPECT_FALSE(line.contains(token) || line.contains(u"access_token")) << line.toStdString();
    // Facebook was still failing, but each channel keeps its own error. The status the graph gave
    // is quoted in the text, here ERROR.
    EXPECT_EQ(textOf(post(textOf(selectRows(store(), kSocialPosts, QStringLiteral("kind = 'reel'")).value(0),
                                 "id")),
                     "ig_error"),
              QStringLiteral("The video could not be processed (ERROR)"));
}

TEST_F(SocialTest, OnlyAnOperatorCallsTheFunction)
{
    const QString id = addPost();
    for (const Json &body :
         {Json{{"action", "status"}}, Json{{"action", "publish"}, {"id", id.toStdString()}}}) {
        // A signed-in user who is no operator gets 403; the same call without a token gets 401.
        // Neither may claim the post or reach the graph.
        expectError(social(body, owner), 403, "not_operator");
        expectError(call("POST", kSocialPath, body), 401, "not_authenticated");
    }
    EXPECT_TRUE(m_graph.requests().isEmpty());
    EXPECT_EQ(post(id)["status"], "planned");
    // Sent by the operator, so that the 404 is about the unknown function and not about rights.
    expectError(call("POST", QStringLiteral("/functions/v1/nothing"), Json::object(), boss.accessToken), 404,
                "not_found");
}

/** The publisher with a second for each action on the graph API. */
class SocialTimeLimitTest : public SocialTest
{
protected:
    void adjust(Settings &settings) override
    {
        // The base must run first: it points the service at the fake graph, and only the time
        // limit is changed here.
        SocialTest::adjust(settings);
        settings.socialTimeLimitMs = 1000;
    }

    Json account()
    {
        return selectRow(store(), QStringLiteral("social_account"), QStringLiteral("id = ?"),
                         {sqlBool(store(), true)})
            .value_or(Json());
    }
};

TEST_F(SocialTimeLimitTest, AGraphThatNeverAnswersEndsEachActionWithinItsOneTimeLimit)
{
    const std::string noAnswer = "The graph API did not answer in time";
    // The last value makes the server hold the reply, so the request ends only by the publisher's
    // own limit. That second passes in real time; the fixture's clock stays where it is.
    m_graph.answerEvery(FakeHttpServer::Reply{200, "{}", 0, true});
    EXPECT_EQ(socialOk(Json{{"action", "status"}}), (Json{{"ok", false}, {"error", noAnswer}}));
    EXPECT_EQ(account()["error"], noAnswer);
    EXPECT_EQ(account()["checked_at"], at(0));
    // The limit belongs to the whole action and not to each request. One request used up the
    // second, so the two that would follow were never sent.
    EXPECT_EQ(m_graph.requests().size(), 1)
        << "the page's request took the check's whole time; the account and the token were not asked";

    const QString id = addPost();
    const Json row = replied(publish(id));
    EXPECT_EQ(row["status"], "failed");
    EXPECT_EQ(row["fb_error"], noAnswer);
    EXPECT_EQ(row["ig_error"], noAnswer);
    EXPECT_EQ(post(id)["status"], "failed") << "stored as answered";
    // One request from the check and one from Facebook. Instagram is marked failed with the same
    // text without having been called.
    EXPECT_EQ(m_graph.requests().size(), 2) << "Instagram found nothing left of the time Facebook waited";

    // The next action has its whole time again.
    m_graph.answerEvery(std::nullopt);
    EXPECT_EQ(socialOk(Json{{"action", "status"}})["ok"], true);
    // Both channels failed above, so `force` takes up both, and the post can become published in a
    // single call.
    EXPECT_EQ(replied(publish(id, true))["status"], "published");
}

/** The service without the social settings. */
class SocialUnconfiguredTest : public ServiceFixture
{
};

TEST_F(SocialUnconfiguredTest, EveryActionAnswersNotConfigured)
{
    const TestUser boss = confirmedUser(QStringLiteral("boss@mirovel.test"));
    const QString id = textOf(insertRow(service().store(), kSocialPosts,
                                        Json{{"due_at", "2026-03-07T08:00:00.000Z"}, {"to_fb", true}}),
                              "id");
    // What a check made while the settings were complete had read.
    updateRows(service().store(), QStringLiteral("social_account"),
               Json{{"page_name", "Mirovel Dritare"}, {"ig_username", "mirovel.app"}},
               QStringLiteral("id = ?"), {sqlBool(service().store(), true)});
    // The missing settings are reported as an ordinary answer in the body, for the status check as
    // well as for publishing.
    for (const Json &body :
         {Json{{"action", "status"}}, Json{{"action", "publish"}, {"id", id.toStdString()}}})
        EXPECT_EQ(call("POST", kSocialPath, body, boss.accessToken).bodyJson(),
                  (Json{{"ok", false}, {"error", "not_configured"}}));
    // The refusal comes before any claim, so the post can still go out once the settings are
    // complete.
    EXPECT_EQ(selectRow(service().store(), kSocialPosts, QStringLiteral("id = ?"), {id}).value()["status"],
              "planned");
    // The check was made and found nothing to check with: the account row says when and why, and
    // keeps the names read before.
    const Json account = selectRow(service().store(), QStringLiteral("social_account"),
                                   QStringLiteral("id = ?"), {sqlBool(service().store(), true)})
                             .value_or(Json());
    EXPECT_FALSE(account["checked_at"].is_null());
    EXPECT_EQ(account["error"], "not_configured");
    EXPECT_EQ(account["page_name"], "Mirovel Dritare");
    EXPECT_EQ(account["ig_username"], "mirovel.app");
    EXPECT_FALSE(service().publishesSocialPosts());
    service().runSocialRound(); // does nothing, and says nothing

    struct Case
    {
        const char *name;
        QString url;
        bool withoutIg;
        bool configured;
    };
    // The page token is sent with each call, so plain HTTP counts as configured only on loopback.
    // Leaving out the address or the Instagram account makes the settings incomplete.
    const std::vector<Case> cases{
        {"https", QStringLiteral("https://graph.facebook.com/v19.0"), false, true},
        {"plain_http_on_loopback", QStringLiteral("http://127.0.0.1:9/v19.0"), false, true},
        {"plain_http_elsewhere", QStringLiteral("http://graph.example/v19.0"), false, false},
        {"no_instagram_account", QStringLiteral("https://graph.facebook.com/v19.0"), true, false},
        {"no_address", QString(), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        settings.socialGraphUrl = c.url;
        settings.socialPageId = QStringLiteral("page-1");
        // The page id and token are always filled in, so each case differs only in the address or
        // the Instagram account.
        settings.socialIgUserId = c.withoutIg ? QString() : QStringLiteral("ig-1");
        settings.socialPageToken = QString::fromLatin1(kPageToken);
        EXPECT_EQ(SocialPublisher::isConfigured(settings), c.configured);
    }
}

} // namespace
} // namespace mirovel::backend::test
