// A quote's customer link and what a customer accepted, over HTTP as the app, the customer page and
// a hand-made request reach them, on the suite's store (SQLite, and PostgreSQL in its own run).

#include "server_fixture.h"

#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

using namespace mirovel;
using namespace mirovel::test;
using mirovel::test::request;
using mirovel::test::signUp;

namespace {

const std::string kQuote = "6f1c2a9e-4b7d-4c1e-9a2b-0000000000b1";
const std::string kMarko = "c0000000-0000-4000-8000-0000000000a1";
const std::string kAna = "c0000000-0000-4000-8000-0000000000a2";

/** A company with two customers and a quote with one position, as the owner's app left them. */
class QuoteLinkTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        m_client = std::make_unique<RawHttpClient>(port());
        m_token = signUp(*m_client, QStringLiteral("owner@link.test"));
        ASSERT_FALSE(m_token.isEmpty());
        m_company = bodyOf(send("POST", "/rest/v1/rpc/create_company",
                                Json{{"p_name", "Dritare"}, {"p_city", "Tirana"}, {"p_phone", ""}}));
        ASSERT_TRUE(m_company.is_string());
        for (const auto &[id, name, phone, address] :
             {std::tuple{kMarko, "Marko Kupac", "+383 44 111 222", "Rruga e Marko 1"},
              std::tuple{kAna, "Ana Zweite", "+383 49 333 444", "Rruga e Ana 2"}})
            ASSERT_LT(send("POST", "/rest/v1/customers",
                           Json{{"id", id},
                                {"company_id", m_company},
                                {"name", name},
                                {"phone", phone},
                                {"address", address}})
                          .status,
                      300);
        ASSERT_EQ(send("POST", "/rest/v1/rpc/create_quote_with_id",
                       Json{{"p_id", kQuote},
                            {"p_company", m_company},
                            {"p_customer", kMarko},
                            {"p_title", "Kitchen"}})
                      .status,
                  200);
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
        const Json position = {{"op", "upsert_item"},
                               {"quote", kQuote},
                               {"row",
                                {{"id", "7a2b3c4d-0000-4000-8000-0000000000b1"},
                                 {"quote_id", kQuote},
                                 {"company_id", m_company},
                                 {"kind", "window"},
                                 {"qty", 1},
                                 {"design", design},
                                 {"unit_price", 311.15},
                                 {"position", "P1"},
                                 {"sort", 0}}}};
        ASSERT_EQ(send("POST", "/rest/v1/rpc/apply_quote_change", Json{{"p_change", position}}).status, 200);
    }

    RawResponse send(const QByteArray &method, const QByteArray &target, const Json &body = Json())
    {
        return m_client->exchange(request(method, target, body, m_token));
    }

    /** A request of the customer page, with no session. */
    RawResponse portal(const QByteArray &method, const QByteArray &target, const Json &body = Json())
    {
        RawHttpClient browser(port());
        return browser.exchange(request(method, target, body));
    }

    static QByteArray byId() { return "?id=eq." + QByteArray::fromStdString(kQuote); }

    Json quote() { return bodyOf(send("GET", "/rest/v1/quotes" + byId()))[0]; }

    std::string link() { return quote()["public_token"].get<std::string>(); }

    static QByteArray page(const std::string &token)
    {
        return "/?oferta=" + QUrl::toPercentEncoding(QString::fromStdString(token)) + "&lang=en";
    }

    static QByteArray pdf(const std::string &token)
    {
        return "/portal/v1/pdf?oferta=" + QUrl::toPercentEncoding(QString::fromStdString(token));
    }

    /** The version of the offer the page of `token` shows, which a decision sends back. */
    std::string shownVersion(const std::string &token)
    {
        return shownOfferVersion(portal("GET", page(token)).body);
    }

    Json accept(const std::string &token, const char *name)
    {
        return bodyOf(portal("POST", "/portal/v1/accept",
                             Json{{"token", token}, {"name", name}, {"version", shownVersion(token)}}));
    }

    Json decline(const std::string &token, const char *reason)
    {
        return bodyOf(portal("POST", "/portal/v1/decline",
                             Json{{"token", token}, {"reason", reason}, {"version", shownVersion(token)}}));
    }

    /** The quote's change `values` through `writer`: "table", "change" (the app's call) or "outbox" (a
     *  run of the app's outbox); `takesBack` the acceptance it names, when not empty. The status of the
     *  answer, or of the change's own result in a run. */
    int write(const std::string &writer, const Json &values, const Json &takesBack = Json())
    {
        Json change = {{"op", "update_quote"}, {"quote", kQuote}, {"values", values}};
        if (!takesBack.is_null())
            change["takes_back"] = takesBack;
        if (writer == "table") {
            const int status = send("PATCH", "/rest/v1/quotes" + byId(), values).status;
            return status < 300 ? 200 : status;
        }
        if (writer == "change")
            return send("POST", "/rest/v1/rpc/apply_quote_change", Json{{"p_change", change}}).status;
        const RawResponse run =
            send("POST", "/rest/v1/rpc/apply_quote_changes", Json{{"p_changes", Json::array({change})}});
        const Json results = bodyOf(run);
        if (run.status != 200 || !results.is_array() || results.size() != 1)
            return run.status;
        return results[0].value("ok", false) ? 200 : results[0].value("status", 0);
    }

    std::unique_ptr<RawHttpClient> m_client;
    QString m_token;
    Json m_company;
};

TEST_F(QuoteLinkTest, AQuoteGivenToAnotherCustomerAnswersTheOldLinkAsAnUnknownOneFromEveryWriter)
{
    ASSERT_LT(send("PATCH", "/rest/v1/quotes" + byId(), Json{{"status", "sent"}}).status, 300);
    for (const std::string writer : {"table", "change", "outbox"}) {
        SCOPED_TRACE(writer);
        ASSERT_EQ(write(writer, Json{{"customer_id", kMarko}}), 200);
        const std::string marko = link();
        QByteArray shown = portal("GET", page(marko)).body;
        ASSERT_TRUE(shown.contains("Marko Kupac")) << shown.toStdString();

        // Given to Ana: Marko's link shows nothing of hers, and takes no answer for her quote.
        ASSERT_EQ(write(writer, Json{{"customer_id", kAna}}), 200);
        const RawResponse gone = portal("GET", page(marko));
        EXPECT_EQ(gone.status, 404);
        EXPECT_TRUE(gone.body.contains("This quote was not found")) << gone.body.toStdString();
        EXPECT_FALSE(gone.body.contains("Ana Zweite"));
        const RawResponse file = portal("GET", pdf(marko));
        EXPECT_EQ(file.status, 404);
        EXPECT_FALSE(file.body.startsWith("%PDF"));
        EXPECT_EQ(accept(marko, "Marko Kupac"), (Json{{"ok", false}, {"code", "not_found"}}));
        EXPECT_EQ(
            bodyOf(portal("POST", "/portal/v1/decline", Json{{"token", marko}, {"reason", "Too dear"}})),
            (Json{{"ok", false}, {"code", "not_found"}}));
        const Json after = quote();
        EXPECT_EQ(after["customer_id"], kAna);
        EXPECT_EQ(after["status"], "sent") << "Marko viewed it, Ana has not yet";
        EXPECT_TRUE(after["viewed_at"].is_null());

        // The quote's new link, the one its mail to Ana carries, shows her offer.
        const std::string ana = link();
        EXPECT_NE(ana, marko);
        EXPECT_EQ(ana.size(), 43u);
        shown = portal("GET", page(ana)).body;
        EXPECT_TRUE(shown.contains("Ana Zweite")) << shown.toStdString();
        EXPECT_FALSE(shown.contains("Marko Kupac"));
        EXPECT_FALSE(shown.contains("Rruga e Marko"));
        EXPECT_TRUE(portal("GET", pdf(ana)).body.startsWith("%PDF"));

        // Another change leaves the link where it is; a link is never written from outside.
        ASSERT_EQ(write(writer, Json{{"title", "Kitchen and hall"}}), 200);
        ASSERT_LT(send("PATCH", "/rest/v1/quotes" + byId(), Json{{"public_token", marko}}).status, 300);
        EXPECT_EQ(link(), ana);
    }
}

TEST_F(QuoteLinkTest, AnAcceptanceTakenBackByAnotherCustomerIsNeverNamedThroughTheNewLink)
{
    ASSERT_LT(send("PATCH", "/rest/v1/quotes" + byId(), Json{{"status", "sent"}}).status, 300);
    const std::string marko = link();
    ASSERT_EQ(accept(marko, "Marko Kupac"), (Json{{"ok", true}}));
    const Json acceptedAt = quote()["accepted_at"];

    // Taken back by a change of the customer that names it, as the editor's question agreed.
    ASSERT_EQ(write("change", Json{{"customer_id", kAna}}), 409);
    ASSERT_EQ(write("change", Json{{"customer_id", kAna}}, acceptedAt), 200);
    EXPECT_EQ(portal("GET", page(marko)).status, 404);
    EXPECT_EQ(accept(marko, "Marko Kupac"), (Json{{"ok", false}, {"code", "not_found"}}));
    const QByteArray shown = portal("GET", page(link())).body;
    EXPECT_TRUE(shown.contains("Ana Zweite"));
    EXPECT_FALSE(shown.contains("Marko Kupac")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("id='acceptButton'"));
    // The office still reads the acceptance taken back.
    const Json earlier =
        bodyOf(send("GET", "/rest/v1/quote_acceptances?quote_id=eq." + QByteArray::fromStdString(kQuote)));
    ASSERT_EQ(earlier.size(), 1u) << earlier.dump();
    EXPECT_EQ(earlier[0]["accepted_name"], "Marko Kupac");
    EXPECT_FALSE(earlier[0].contains("public_token_hash"));

    // Ana accepts through her link; a change of her texts names her acceptance on her page.
    ASSERT_EQ(accept(link(), "Ana Zweite"), (Json{{"ok", true}}));
    ASSERT_EQ(write("change", Json{{"notes", "Payment: 50 % in advance"}}, quote()["accepted_at"]), 200);
    EXPECT_TRUE(
        portal("GET", page(link())).body.contains("This quote has changed since Ana Zweite accepted it on"));
}

TEST_F(QuoteLinkTest, ADeclineStaysWithTheCustomerWhoGaveItFromEveryWriter)
{
    ASSERT_LT(send("PATCH", "/rest/v1/quotes" + byId(), Json{{"status", "sent"}}).status, 300);
    const struct
    {
        std::string writer;
        std::string from, to;
        const char *fromName, *toName, *reason;
    } turns[] = {
        {"table", kMarko, kAna, "Marko Kupac", "Ana Zweite", "Too dear for Marko"},
        {"change", kAna, kMarko, "Ana Zweite", "Marko Kupac", "Ana found it too late"},
        {"outbox", kMarko, kAna, "Marko Kupac", "Ana Zweite", "Marko chose wood"},
    };
    for (const auto &turn : turns) {
        SCOPED_TRACE(turn.writer);
        const std::string declined = link();
        ASSERT_EQ(decline(declined, turn.reason), (Json{{"ok", true}}));
        const Json before = quote();
        ASSERT_EQ(before["status"], "rejected");

        ASSERT_EQ(write(turn.writer, Json{{"customer_id", turn.to}}), 200);
        EXPECT_EQ(portal("GET", page(declined)).status, 404);
        const Json after = quote();
        EXPECT_EQ(after["status"], "sent");
        EXPECT_TRUE(after["rejected_at"].is_null());
        EXPECT_TRUE(after["rejected_reason"].is_null());

        // The new customer's link shows the offer open to an answer, with nothing of the decline.
        const QByteArray shown = portal("GET", page(link())).body;
        EXPECT_TRUE(shown.contains(turn.toName)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(turn.fromName));
        EXPECT_FALSE(shown.contains(turn.reason));
        EXPECT_FALSE(shown.contains("You declined this quote"));
        EXPECT_TRUE(shown.contains("id='acceptButton'"));

        // The company still reads who declined, when and why.
        const Json kept =
            bodyOf(send("GET", "/rest/v1/quote_declines?quote_id=eq." + QByteArray::fromStdString(kQuote) +
                                   "&order=rejected_at.desc"));
        ASSERT_TRUE(kept.is_array() && !kept.empty()) << kept.dump();
        EXPECT_EQ(kept[0]["customer_id"], turn.from);
        EXPECT_EQ(kept[0]["rejected_reason"], turn.reason);
        EXPECT_EQ(kept[0]["rejected_at"], before["rejected_at"]);
    }
    ASSERT_EQ(accept(link(), "Ana Zweite"), (Json{{"ok", true}}));
    EXPECT_EQ(quote()["status"], "accepted");
    EXPECT_EQ(bodyOf(send("GET", "/rest/v1/quote_declines?quote_id=eq." + QByteArray::fromStdString(kQuote)))
                  .size(),
              3u);
}

TEST_F(QuoteLinkTest, TheTextsAndValidityACustomerAcceptedChangeOnlyByTakingTheAcceptanceBack)
{
    ASSERT_LT(send("PATCH", "/rest/v1/quotes" + byId(), Json{{"status", "sent"}}).status, 300);
    ASSERT_EQ(accept(link(), "Marko Kupac"), (Json{{"ok", true}}));
    const Json acceptedAt = quote()["accepted_at"];
    const struct
    {
        const char *name;
        Json values;
    } texts[] = {
        {"the text above the positions", Json{{"intro_text", "Windows for the whole house"}}},
        {"the text below the positions", Json{{"notes", "Payment: 100 % in advance"}}},
    };
    for (const std::string writer : {"table", "change", "outbox"}) {
        for (const auto &text : texts) {
            SCOPED_TRACE(writer + ": " + text.name);
            EXPECT_EQ(write(writer, text.values), 409);
            EXPECT_EQ(quote()["status"], "accepted");
        }
        // The validity it was accepted within stays, named or not.
        SCOPED_TRACE(writer + ": the validity");
        EXPECT_EQ(write(writer, Json{{"valid_until", "2026-01-02"}}), 409);
        EXPECT_EQ(write(writer, Json{{"valid_until", "2026-01-02"}}, acceptedAt), 409);
        EXPECT_EQ(quote()["accepted_at"], acceptedAt);
    }
    const RawResponse refused =
        send("PATCH", "/rest/v1/quotes" + byId(), Json{{"valid_until", "2026-01-02"}});
    expectErrorShape(refused, 409, "not_editable");

    // What the offer does not print as terms stays free and leaves the acceptance standing.
    for (const Json &free :
         {Json{{"title", "Kitchen, all windows"}}, Json{{"language", "de"}}, Json{{"template", "modern"}}}) {
        SCOPED_TRACE(free.dump());
        EXPECT_EQ(write("table", free), 200);
        EXPECT_EQ(quote()["status"], "accepted");
    }

    // Named, a change of the terms takes the acceptance back: the quote is open again.
    ASSERT_EQ(write("change", Json{{"notes", "Payment: 100 % in advance"}}, acceptedAt), 200);
    const Json changed = quote();
    EXPECT_EQ(changed["status"], "sent");
    EXPECT_EQ(changed["notes"], "Payment: 100 % in advance");
    EXPECT_TRUE(changed["accepted_name"].is_null());

    // Accepted by hand, the validity stays as well.
    ASSERT_LT(send("PATCH", "/rest/v1/quotes" + byId(), Json{{"status", "accepted"}}).status, 300);
    EXPECT_EQ(write("table", Json{{"valid_until", "2026-01-02"}}), 409);
    EXPECT_EQ(write("table", Json{{"notes", "Payment on delivery"}}), 200)
        << "no online acceptance to take back";
}

} // namespace
