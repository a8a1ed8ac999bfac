/*
 * Tests the customer's pages and decisions through a running server. The office side works through
 * the REST routes with a session: it creates a quote, marks it sent and reads the public token.
 * The customer side knows only that token: it opens the page, takes from it the version of the
 * offer, and posts accept or decline with both. The tests then read the quote back to see what was
 * stored. A second fixture runs several service threads on one database, to check that the limit
 * on unknown tokens holds when requests arrive together.
 */
#include "backend/procedures.h"
#include "backend/service.h"
#include "server/portal_front.h"
#include "server/service_pool.h"
#include "server_fixture.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QThread>
#include <memory>
#include <string>
#include <vector>

using namespace mirovel;
using namespace mirovel::test;
using mirovel::test::request;
using mirovel::test::signUp;

namespace {

// The helpers get() and post() open a new connection for each request, so an answer does not
// depend on what an earlier connection went through. The limiter still sees them as one client, as
// they come from the same address.
class PortalFrontTest : public ServerFixture
{
protected:
    RawResponse get(const QByteArray &target)
    {
        RawHttpClient client(port());
        return client.exchange("GET " + target + " HTTP/1.1\r\nHost: t\r\n\r\n");
    }
    RawResponse post(const QByteArray &target, const QByteArray &body)
    {
        RawHttpClient client(port());
        return client.exchange("POST " + target +
                               " HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n" +
                               "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
    /** The version of the offer its page shows now, as the page's script sends it back. */
    std::string shownVersion(const QByteArray &offer)
    {
        // Loads the page anew on each call. A value kept from an earlier call therefore goes stale
        // once the offer changes, which the tests use to play a customer with an old page.
        return shownOfferVersion(get("/?oferta=" + offer + "&lang=en").body);
    }
    /** The customer's decision as the page posts it. */
    Json decide(const char *decision, const QByteArray &offer, Json fields)
    {
        // fields is taken by value, so adding the token leaves the caller's object alone. The
        // token travels in the body, not in the address.
        fields["token"] = offer.toStdString();
        return bodyOf(post(QByteArray("/portal/v1/") + decision, QByteArray::fromStdString(fields.dump())));
    }
    /** A company of a new owner, and its quote of one window at 311,15 sent to the customer. */
    struct Office
    {
        QString session;
        std::string quote;
        QByteArray offer; // the customer link's token
    };
    // Walks through the office's steps in the order the data needs: sign up, company, quote,
    // position, then the status sent, after which the token is read. The checks are EXPECT,
    // because ASSERT cannot be used in a function that returns a value. Callers therefore assert
    // that the offer is not empty.
    Office sentOffer(RawHttpClient &client, const QString &email)
    {
        const QString session = signUp(client, email);
        const auto send = [&](const QByteArray &method, const QByteArray &target, const Json &body = Json()) {
            return client.exchange(request(method, target, body, session));
        };
        // The caller picks the id and the procedure stores the quote under it, so the requests
        // below can name the quote without reading an id from an answer.
        const std::string quote = "6f1c2a9e-4b7d-4c1e-9a2b-0000000000a1";
        const Json company = bodyOf(send("POST", "/rest/v1/rpc/create_company",
                                         Json{{"p_name", "Dritare"}, {"p_city", "Tirana"}, {"p_phone", ""}}));
        EXPECT_TRUE(company.is_string());
        const QByteArray byId = "?id=eq." + QByteArray::fromStdString(quote);
        EXPECT_EQ(send("POST", "/rest/v1/rpc/create_quote_with_id",
                       Json{{"p_id", quote},
                            {"p_company", company},
                            {"p_customer", nullptr},
                            {"p_title", "Kitchen"}})
                      .status,
                  200);
        // The design is the smallest that has a split: one fixed glass leaf, whose size of 1000
        // fills the whole width of 1000.
        const Json leaf = {{"type", "leaf"}, {"id", "A1"}, {"opening", "fixed"}, {"fill", "glass"}};
        const Json design = {
            {"width", 1000},
            {"height", 1200},
            {"threshold", false},
            {"root",
             {{"type", "split"},
              {"id", "S1"},
              {"axis", "vertical"},
              {"parts", {{{"size", 1000}, {"field", leaf}}}}}},
            {"meta",
             {{"system", ""}, {"glass", ""}, {"color_in", ""}, {"color_out", ""}, {"kind", "window"}}}};
        // The position goes through the same change procedure that the app uses. Its row names the
        // quote and the company again, and they have to be the ones created above.
        const Json position = {{"op", "upsert_item"},
                               {"quote", quote},
                               {"row",
                                {{"id", "7a2b3c4d-0000-4000-8000-0000000000a1"},
                                 {"quote_id", quote},
                                 {"company_id", company},
                                 {"kind", "window"},
                                 {"qty", 1},
                                 {"design", design},
                                 {"unit_price", 311.15},
                                 {"position", "P1"},
                                 {"sort", 0}}}};
        EXPECT_EQ(send("POST", "/rest/v1/rpc/apply_quote_change", Json{{"p_change", position}}).status, 200);
        // Accepts whichever success status the server picks, since only the effect matters. The
        // token is read after this write, when the quote counts as sent.
        EXPECT_LT(send("PATCH", "/rest/v1/quotes" + byId, Json{{"status", "sent"}}).status, 300);
        const Json sent = bodyOf(send("GET", "/rest/v1/quotes" + byId + "&select=public_token"))[0];
        return {session, quote, QByteArray::fromStdString(sent["public_token"].get<std::string>())};
    }
};

TEST_F(PortalFrontTest, UnknownTokensFromOneAddressEndInATooManyPageWithRetryAfter)
{
    // Uses 20 different tokens of 43 characters, from all A to all T, each answered with a 404.
    // The check at the end of the test looks for a run of A, which the first of them would leave
    // in the log.
    for (int i = 0; i < 20; ++i) {
        const RawResponse response = get("/?oferta=" + QByteArray(43, 'A' + char(i % 26)));
        ASSERT_EQ(response.status, 404) << i;
        EXPECT_TRUE(response.headers.value("content-type").startsWith("text/html"));
        EXPECT_EQ(response.headers.value("cache-control"), "no-store");
        EXPECT_TRUE(response.headers.value("content-security-policy").startsWith("default-src 'none'"));
    }
    // The 21st wrong token goes to the accept route instead of the page and is still refused, so
    // the two share one count. The answer has to say how long to wait.
    const RawResponse limited = post("/portal/v1/accept", R"({"token":"x","name":"A"})");
    EXPECT_EQ(limited.status, 429);
    EXPECT_GT(limited.headers.value("retry-after").toInt(), 0);
    EXPECT_TRUE(limited.body.contains("Too many attempts. Wait a few minutes and open the link again."));
    // Static files are not counted, and are cached for good without the page's policy.
    const QByteArray page = get("/?oferta=short").body;
    // The hexadecimal part of the name changes with the file's content, which is what allows the
    // file to be cached for good.
    const QRegularExpression css(QStringLiteral("/portal/v1/static/portal\\.[0-9a-f]+\\.css"));
    const QString cssPath = css.match(QString::fromUtf8(page)).captured();
    ASSERT_FALSE(cssPath.isEmpty()) << page.toStdString();
    const RawResponse file = get(cssPath.toUtf8());
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.headers.value("cache-control"), "public, max-age=31536000, immutable");
    EXPECT_FALSE(file.headers.contains("content-security-policy"));
    // The plain name without that part is not served. If it were, a browser could keep an outdated
    // copy under it.
    EXPECT_EQ(get("/portal/v1/static/portal.css").status, 404);
    // Nothing of a token reaches the log.
    for (const QByteArray &line : std::as_const(m_lines))
        EXPECT_FALSE(line.contains("AAAAAAAA")) << line.toStdString();
}

TEST_F(PortalFrontTest, ThePagesNameTheProductsIconAndTheServerHasIt)
{
    // Reads the icon from the source tree, so MIROVEL_SOURCE_DIR has to point there. The served
    // bytes are compared with this file.
    QFile icoFile(qEnvironmentVariable("MIROVEL_SOURCE_DIR") + QStringLiteral("/host/win32/mirovel.ico"));
    ASSERT_TRUE(icoFile.open(QIODevice::ReadOnly));
    const QByteArray ico = icoFile.readAll();
    // Every page names both forms, by names that change with the files, which are kept for good.
    for (const QByteArray &target : {QByteArray("/?oferta=short"), QByteArray("/")}) {
        SCOPED_TRACE(target.toStdString());
        const QString page = QString::fromUtf8(get(target).body);
        // The path is taken from the page itself. If the link is missing, captured(1) is empty and
        // the ASSERT below fails and prints the page.
        const QString svgPath =
            QRegularExpression(
                QStringLiteral("<link rel=\"icon\" type=\"image/svg\\+xml\" href=\"([^\"]+)\">"))
                .match(page)
                .captured(1);
        const QString icoPath =
            QRegularExpression(QStringLiteral("<link rel=\"icon\" sizes=\"32x32\" href=\"([^\"]+)\">"))
                .match(page)
                .captured(1);
        ASSERT_TRUE(svgPath.startsWith(QStringLiteral("/portal/v1/static/icon."))) << page.toStdString();
        ASSERT_TRUE(icoPath.startsWith(QStringLiteral("/portal/v1/static/mirovel."))) << page.toStdString();
        const RawResponse svg = get(svgPath.toUtf8());
        EXPECT_EQ(svg.status, 200);
        EXPECT_EQ(svg.headers.value("content-type"), "image/svg+xml");
        EXPECT_EQ(svg.headers.value("cache-control"), "public, max-age=31536000, immutable");
        EXPECT_TRUE(svg.body.startsWith("<svg ")) << svg.body.left(40).toStdString();
        const RawResponse linked = get(icoPath.toUtf8());
        EXPECT_EQ(linked.status, 200);
        // Compares the content byte for byte, so a wrong file under the right name would be
        // noticed.
        EXPECT_EQ(linked.body, ico);
    }
    // Where a browser looks without a page (the PDF's tab): the same icon file, kept for a day.
    for (const QByteArray &method : {QByteArray("GET"), QByteArray("HEAD")}) {
        SCOPED_TRACE(method.toStdString());
        RawHttpClient client(port());
        // Uses its own client instead of get(), because the method varies and a HEAD answer has to
        // be read without waiting for a body.
        client.send(method + " /favicon.ico HTTP/1.1\r\nHost: t\r\n\r\n");
        const RawResponse favicon = client.next(method == "HEAD").value_or(RawResponse{});
        EXPECT_EQ(favicon.status, 200);
        EXPECT_EQ(favicon.headers.value("content-type"), "image/x-icon");
        EXPECT_EQ(favicon.headers.value("cache-control"), "public, max-age=86400");
        EXPECT_EQ(favicon.body, method == "GET" ? ico : QByteArray());
    }
}

TEST_F(PortalFrontTest, DecisionsTakeAJsonBodyOfBoundedSize)
{
    // One byte over the limit, and only spaces. As JSON this would be a 400, so the 413 shows that
    // the size is judged first.
    EXPECT_EQ(post("/portal/v1/decline", QByteArray(server::PortalFront::maxDecisionBytes + 1, ' ')).status,
              413);
    // Valid JSON, but a list where an object is needed.
    EXPECT_EQ(post("/portal/v1/decline", "[1]").status, 400);
    // A field that the route does not know makes the whole decision invalid instead of being
    // ignored.
    EXPECT_EQ(post("/portal/v1/decline", R"({"token":"x","reason":"","extra":1})").status, 400);
    const RawResponse unknown = post("/portal/v1/decline", R"({"token":"x"})");
    EXPECT_EQ(unknown.status, 200);
    // A well-formed decision on an unknown token is answered with status 200 and ok set to false,
    // which the page's script can read. The page itself answers such a token with 404.
    EXPECT_EQ(bodyOf(unknown), (Json{{"ok", false}, {"code", "not_found"}}));
    EXPECT_EQ(unknown.headers.value("x-frame-options"), "DENY");
}

TEST_F(PortalFrontTest, TheRootWithoutAnOfferSaysTheLinkOpensInTheApp)
{
    const RawResponse response = get("/?signup&email=a%40b.co");
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.body.contains("Open this in the Mirovel app"));
    // The address arrives percent-encoded as a%40b.co and is shown decoded.
    EXPECT_TRUE(response.body.contains("a@b.co"));
}

TEST_F(PortalFrontTest, AnOfferAcceptedOnThePageChangesOnlyByAWriteThatTakesTheAcceptanceBack)
{
    RawHttpClient client(port());
    const Office office = sentOffer(client, QStringLiteral("owner@offer.test"));
    ASSERT_FALSE(office.offer.isEmpty());
    const auto send = [&](const QByteArray &method, const QByteArray &target, const Json &body = Json()) {
        return client.exchange(request(method, target, body, office.session));
    };
    const std::string quote = office.quote;
    const QByteArray byId = "?id=eq." + QByteArray::fromStdString(quote);
    // The total is noted before the acceptance and before the discount. Both the accepted quote
    // and the later record of the acceptance are compared with it.
    const Json sent = bodyOf(send("GET", "/rest/v1/quotes" + byId + "&select=public_token,total"))[0];
    const QByteArray offer = office.offer;

    // The customer accepts on the page.
    ASSERT_EQ(decide("accept", offer, Json{{"name", "Arta Berisha"}, {"version", shownVersion(offer)}}),
              (Json{{"ok", true}}));
    const Json stored = bodyOf(send("GET", "/rest/v1/quotes" + byId))[0];
    // The acceptance keeps its own copy of the total, so what was agreed stays known when the
    // quote changes later.
    EXPECT_EQ(stored["accepted_total"], sent["total"]);

    // A write that does not name the acceptance is refused, from the table and from the app's change.
    expectErrorShape(send("PATCH", "/rest/v1/quotes" + byId, Json{{"discount_pct", 10}}), 409,
                     "quote_accepted");
    // The same change is used twice: first without takes_back, which is refused, then with it.
    const Json discount = {{"op", "update_quote"}, {"quote", quote}, {"values", {{"discount_pct", 10}}}};
    expectErrorShape(send("POST", "/rest/v1/rpc/apply_quote_change", Json{{"p_change", discount}}), 409,
                     "quote_accepted");
    QByteArray page = get("/?oferta=" + offer + "&lang=en").body;
    // The refused writes must leave the acceptance standing, and the page has to go on showing it.
    EXPECT_TRUE(page.contains("id='acceptedBanner'")) << page.toStdString();

    // Naming it: the change is made, the quote is open again and the page names the acceptance as earlier.
    Json named = discount;
    // The time of acceptance read from the quote tells which acceptance is meant. It has to be the
    // stored value, since it names this one acceptance and not just any.
    named["takes_back"] = stored["accepted_at"];
    ASSERT_EQ(send("POST", "/rest/v1/rpc/apply_quote_change", Json{{"p_change", named}}).status, 200);
    const Json changed = bodyOf(send("GET", "/rest/v1/quotes" + byId))[0];
    EXPECT_EQ(changed["status"], "sent");
    EXPECT_TRUE(changed["accepted_name"].is_null());
    // Confirms that the 10 % discount was really applied, not only that the acceptance was
    // removed.
    EXPECT_LT(changed["total"].get<double>(), sent["total"].get<double>());
    const Json earlier =
        bodyOf(send("GET", "/rest/v1/quote_acceptances?quote_id=eq." + QByteArray::fromStdString(quote)));
    ASSERT_EQ(earlier.size(), 1u) << earlier.dump();
    EXPECT_EQ(earlier[0]["accepted_name"], "Arta Berisha");
    // The record keeps the old total, although the quote now has a lower one.
    EXPECT_EQ(earlier[0]["accepted_total"], sent["total"]);
    page = get("/?oferta=" + offer + "&lang=en").body;
    EXPECT_FALSE(page.contains("id='acceptedBanner'"));
    EXPECT_TRUE(page.contains("This quote has changed since Arta Berisha accepted it on"))
        << page.toStdString();
    EXPECT_TRUE(page.contains("id='acceptButton'"));
    // The changed quote can be accepted again, but only with a version read after the change, so
    // shownVersion() is called once more.
    EXPECT_EQ(decide("accept", offer, Json{{"name", "Arta Berisha"}, {"version", shownVersion(offer)}}),
              (Json{{"ok", true}}));
}

TEST_F(PortalFrontTest, AnAcceptanceIsTakenOnlyForTheOfferThePageShowed)
{
    RawHttpClient client(port());
    const Office office = sentOffer(client, QStringLiteral("owner@shown.test"));
    ASSERT_FALSE(office.offer.isEmpty());
    const auto send = [&](const QByteArray &method, const QByteArray &target, const Json &body = Json()) {
        return client.exchange(request(method, target, body, office.session));
    };
    const QByteArray byId = "?id=eq." + QByteArray::fromStdString(office.quote);
    // Reads the quote from the server at each call, so the checks never work on an old copy.
    const auto stored = [&] { return bodyOf(send("GET", "/rest/v1/quotes" + byId))[0]; };

    // The customer opens the accept dialog at 10 % off; meanwhile the office makes it 20 %.
    ASSERT_EQ(
        send("POST", "/rest/v1/rpc/apply_quote_change",
             Json{{"p_change",
                   {{"op", "update_quote"}, {"quote", office.quote}, {"values", {{"discount_pct", 10}}}}}})
            .status,
        200);
    // The version that the customer sees at 10 % off. From here on it stays as it is while the
    // offer changes behind it.
    const std::string shown = shownVersion(office.offer);
    ASSERT_FALSE(shown.empty());
    const double shownTotal = stored()["total"].get<double>();
    ASSERT_EQ(
        send("POST", "/rest/v1/rpc/apply_quote_change",
             Json{{"p_change",
                   {{"op", "update_quote"}, {"quote", office.quote}, {"values", {{"discount_pct", 20}}}}}})
            .status,
        200);
    // Makes sure that the two offers differ in price: 311.15 less 10 % is about 280.04, and less
    // 20 % it is 248.92.
    ASSERT_LT(stored()["total"].get<double>(), shownTotal);

    // A refusal for a stale version is an ordinary answer with its own code, so the page can tell
    // it from an unknown token.
    const Json changed = {{"ok", false}, {"code", "offer_changed"}};
    EXPECT_EQ(decide("accept", office.offer, Json{{"name", "Marko Kupac"}, {"version", shown}}), changed);
    EXPECT_EQ(decide("decline", office.offer, Json{{"reason", "Too dear"}, {"version", shown}}), changed);
    // An older page, or a hand-made post, says nothing of what it showed.
    EXPECT_EQ(decide("accept", office.offer, Json{{"name", "Marko Kupac"}}), changed);
    EXPECT_EQ(decide("decline", office.offer, Json::object()), changed);
    // After four refused decisions neither an acceptance nor a rejection may be stored.
    Json quote = stored();
    EXPECT_EQ(quote["status"], "viewed");
    EXPECT_TRUE(quote["accepted_at"].is_null());
    EXPECT_TRUE(quote["accepted_total"].is_null());
    EXPECT_TRUE(quote["rejected_at"].is_null());

    // Read again as it stands, the offer is accepted at the total the page now shows.
    const std::string now = shownVersion(office.offer);
    // The version has to change with the discount. If it did not, the stale decisions above could
    // not be told from fresh ones.
    EXPECT_NE(now, shown);
    EXPECT_EQ(decide("accept", office.offer, Json{{"name", "Marko Kupac"}, {"version", now}}),
              (Json{{"ok", true}}));
    quote = stored();
    EXPECT_EQ(quote["status"], "accepted");
    // Both values come from a read made after the acceptance, so the agreed total is the current
    // one and not the 10 % total seen first.
    EXPECT_EQ(quote["accepted_total"], quote["total"]);
}

} // namespace

namespace {

/** The server with several service threads on one database (a SQLite file, or PostgreSQL in the
 *  PostgreSQL run), behind a trusted proxy that names each browser's address. */
class PortalFrontSharedTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        // The database is placed in this directory, so without it the server must not start. The
        // base SetUp is not called here: start() gets its own settings instead.
        ASSERT_TRUE(m_dir.isValid());
        start([&](ServerSettings &settings) {
            // Only the database settings are taken from the test defaults. The four workers get
            // the same ones, so they work on one store and not each on its own.
            settings.service.db = backend::Settings::forTests(m_dir.path()).db;
            // With this on, the limiter counts by X-Forwarded-For. Otherwise the six addresses
            // below would be one client, since the test's connections share a single local
            // address.
            settings.service.trustProxy = true;
            settings.workers = 4;
        });
    }
};

} // namespace

TEST_F(PortalFrontSharedTest, UnknownTokensArrivingTogetherPassTheLimitExactly)
{
    // From each address, 60 guesses at once (as many as its page requests a minute), on 20 connections
    // of three requests each; every request is on the wire before any answer is read.
    constexpr int addresses = 6;
    constexpr int connectionsPerAddress = 20;
    constexpr int perConnection = 3;
    // Each look-up takes a moment, as on a busy store, so the service threads work on several at once.
    for (int i = 0; i < m_server->pool().size(); ++i)
        m_server->pool().runOn(i, [](backend::Service &service) {
            // Each worker has a Service of its own, so the hook is set on each of them in turn.
            service.procedures().setStepHook([](const QString &step) {
                // Only the look-up step is slowed. The 20 ms widen the gap between checking the
                // count and raising it, where a limiter that does the two separately would let
                // extra guesses through.
                if (step == QLatin1String("portal:look_up"))
                    QThread::msleep(20);
            });
        });
    // Keeps the 120 connections open until their answers are read further down.
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    for (int a = 0; a < addresses; ++a) {
        for (int c = 0; c < connectionsPerAddress; ++c) {
            clients.push_back(std::make_unique<RawHttpClient>(port()));
            ASSERT_TRUE(clients.back()->connected());
            for (int i = 0; i < perConnection; ++i) {
                // Builds a different token for each of the 360 requests: address 2, connection 7,
                // request 1 gives 2071, filled up on the left with Q to 43 characters. As c stays
                // below 100 and i below 10, no two are alike.
                const QByteArray token = QByteArray::number((a * 100 + c) * 10 + i).rightJustified(43, 'Q');
                clients.back()->send("GET /?oferta=" + token +
                                     " HTTP/1.1\r\nHost: t\r\nX-Forwarded-For: 203.0.113." +
                                     QByteArray::number(a + 1) + "\r\n\r\n");
            }
        }
    }
    // One map for each address, from the status to the number of answers that had it.
    std::vector<QMap<int, int>> statuses(addresses);
    // The clients were added address by address, 20 at a time, so dividing the index by 20 gives
    // the address: client 45 belongs to index 2, the third one.
    for (size_t n = 0; n < clients.size(); ++n) {
        for (int i = 0; i < perConnection; ++i)
            ++statuses[n / connectionsPerAddress][clients[n]->next().value_or(RawResponse{}).status];
    }
    for (int a = 0; a < addresses; ++a) {
        SCOPED_TRACE("address " + std::to_string(a + 1));
        // Exactly 20 look-ups may pass for each address. More would mean that threads read the
        // count before others had raised it, and fewer that guesses were counted twice or against
        // another address.
        EXPECT_EQ(statuses[size_t(a)].value(404), 20);
        // The remaining 60 - 20 = 40 are refused. Together the two checks account for all 60
        // answers, so a lost one would show up as well.
        EXPECT_EQ(statuses[size_t(a)].value(429), connectionsPerAddress * perConnection - 20);
    }
}
