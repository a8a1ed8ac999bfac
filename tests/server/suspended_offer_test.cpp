// The customer page of a suspended company's offer over HTTP: the offer shows, without buttons that
// would be refused, and says it cannot be answered for now; once the company is back it answers as before.

#include "server_fixture.h"

using namespace mirovel;
using namespace mirovel::test;

namespace {

// Names one address as an operator in the settings; the test signs that address up and uses its
// token to change the company's status.
class SuspendedOfferTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        start([](ServerSettings &settings) { settings.service.operators = QStringLiteral("op@offer.test"); });
    }

    // Fetches the page as a customer would, with no account token. The language is fixed because
    // the notice is compared in English.
    RawResponse page(const QByteArray &offer)
    {
        RawHttpClient client(port());
        return client.exchange("GET /?oferta=" + offer + "&lang=en HTTP/1.1\r\nHost: t\r\n\r\n");
    }

    // Returns only the parsed body, so callers compare the ok and code fields, not the HTTP
    // status. The offer's token travels in the body and no account token is sent.
    Json decide(const char *route, const Json &body)
    {
        RawHttpClient client(port());
        return bodyOf(client.exchange(request("POST", QByteArray("/portal/v1/") + route, body)));
    }
};

} // namespace

TEST_F(SuspendedOfferTest, TheOfferCannotBeAnsweredWhileTheCompanyIsSuspendedAndCanOnceItIsBack)
{
    RawHttpClient client(port());
    const QString owner = signUp(client, QStringLiteral("owner@offer.test"));
    const QString operatorToken = signUp(client, QStringLiteral("op@offer.test"));
    // Shares one client among the signed-in calls; the token decides who is acting.
    const auto send = [&](const QString &token, const QByteArray &method, const QByteArray &target,
                          const Json &body = Json()) {
        return client.exchange(request(method, target, body, token));
    };
    const Json company = bodyOf(send(owner, "POST", "/rest/v1/rpc/create_company",
                                     Json{{"p_name", "Dritare"}, {"p_city", "Tirana"}, {"p_phone", ""}}));
    // The call answers with a bare JSON string, the company's id, which is passed on unchanged as
    // p_company.
    ASSERT_TRUE(company.is_string());
    // Chosen by the test and passed as p_id, so the quote can be addressed without reading its id
    // back.
    const std::string quote = "6f1c2a9e-4b7d-4c1e-9a2b-0000000000b5";
    const QByteArray byId = "?id=eq." + QByteArray::fromStdString(quote);
    ASSERT_EQ(
        send(owner, "POST", "/rest/v1/rpc/create_quote_with_id",
             Json{{"p_id", quote}, {"p_company", company}, {"p_customer", nullptr}, {"p_title", "Door"}})
            .status,
        200);
    // Accepts any status below 300, since only success matters here.
    ASSERT_LT(send(owner, "PATCH", "/rest/v1/quotes" + byId, Json{{"status", "sent"}}).status, 300);
    const Json sent = bodyOf(send(owner, "GET", "/rest/v1/quotes" + byId + "&select=public_token"));
    ASSERT_TRUE(sent.is_array() && sent.size() == 1) << sent.dump();
    // The public token identifies the offer to the customer page and the portal calls, which know
    // nothing of the quote's id.
    const QByteArray offer = QByteArray::fromStdString(sent[0]["public_token"].get<std::string>());
    // Sets either status, so it also lifts the suspension. It is sent with the operator's token,
    // not the owner's.
    const auto suspend = [&](const char *status) {
        ASSERT_EQ(send(operatorToken, "POST", "/rest/v1/rpc/admin_update_company",
                       Json{{"p_company", company}, {"p_status", status}})
                      .status,
                  200);
    };
    const std::string token = offer.toStdString();

    suspend("suspended");
    RawResponse shown = page(offer);
    ASSERT_EQ(shown.status, 200);
    // Matched together with its tags, so the same words elsewhere in the page would not count.
    const QByteArray notice =
        "<span>This quote cannot be answered for now. Try again later or contact us.</span>";
    EXPECT_TRUE(shown.body.contains(notice)) << shown.body.toStdString();
    EXPECT_FALSE(shown.body.contains("id='acceptButton'"));
    EXPECT_FALSE(shown.body.contains("id='declineButton'"));
    EXPECT_TRUE(shown.body.contains("id='pdfButton'")) << "the offer itself still shows";
    // A page opened before the suspension answers with what the page then says.
    EXPECT_EQ(decide("accept", Json{{"token", token}, {"name", "Arta Berisha"}}),
              (Json{{"ok", false}, {"code", "paused"}}));
    // Neither call carries a version, yet both are answered with "paused": the suspension alone
    // decides the answer.
    EXPECT_EQ(decide("decline", Json{{"token", token}, {"reason", ""}}),
              (Json{{"ok", false}, {"code", "paused"}}));

    // The same offer token is used again, so the link the customer already holds must work once
    // more.
    suspend("active");
    shown = page(offer);
    EXPECT_FALSE(shown.body.contains(notice));
    EXPECT_TRUE(shown.body.contains("id='acceptButton'"));
    // Accepted as the page does it: with the version of the offer it showed.
    const std::string version = shownOfferVersion(shown.body);
    // Stops here if the page shows no version, as the acceptance below would then not test what a
    // customer sends.
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(decide("accept", Json{{"token", token}, {"name", "Arta Berisha"}, {"version", version}}),
              (Json{{"ok", true}}));
    // Read back through the owner's account, to check the stored quote and not just the portal's
    // reply.
    EXPECT_EQ(bodyOf(send(owner, "GET", "/rest/v1/quotes" + byId + "&select=status"))[0]["status"],
              "accepted");
}
