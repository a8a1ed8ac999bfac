#include "backend/api_error.h"
#include "backend/crypto.h"
#include "backend/json_text.h"
#include "backend/procedures.h"
#include "backend/rows.h"
#include "migration_steps.h"
#include "page_decision.h"
#include "service_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

QString signaturePng()
{
    QImage image(48, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

std::set<std::string> keysOf(const Json &object)
{
    std::set<std::string> keys;
    for (const auto &[key, value] : object.items())
        keys.insert(key);
    return keys;
}

/** A company with an owner, further members, a customer and a quote with one position, sent. */
class PortalTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        owner =
            confirmedUser(QStringLiteral("owner@b.co"), QStringLiteral("Olta Owner"), QStringLiteral("sq"));
        company = companyOf(owner);
        for (const auto &[id, role] :
             std::vector<std::pair<const char *, const char *>>{{"admin1", "admin"},
                                                                {"sales1", "sales"},
                                                                {"prod1", "production"},
                                                                {"partner1", "partner"},
                                                                {"partner2", "partner"}}) {
            insertRow(store(), QStringLiteral("profiles"),
                      Json{{"id", id}, {"email", std::string(id) + "@b.co"}, {"locale", "en"}});
            insertRow(store(), QStringLiteral("memberships"),
                      Json{{"company_id", company.toStdString()},
                           {"user_id", id},
                           {"role", role},
                           {"is_active", true}});
        }
        const Json customer =
            insertRow(store(), QStringLiteral("customers"),
                      Json{{"company_id", company.toStdString()}, {"name", "Arta Berisha"}});
        insertRow(store(), QStringLiteral("systems"),
                  Json{{"id", "sys-a"},
                       {"company_id", company.toStdString()},
                       {"name", "Alpha 70"},
                       {"material", "pvc"},
                       {"uf", 1.3}});
        insertRow(store(), QStringLiteral("systems"),
                  Json{{"id", "sys-unused"},
                       {"company_id", company.toStdString()},
                       {"name", "Other"},
                       {"material", "pvc"}});
        insertRow(store(), QStringLiteral("colors"),
                  Json{{"id", "col-w"},
                       {"company_id", company.toStdString()},
                       {"name", "White"},
                       {"hex", "#FFFFFF"}});
        insertRow(store(), QStringLiteral("glass_types"),
                  Json{{"id", "gl-1"},
                       {"company_id", company.toStdString()},
                       {"name", "4-16-4"},
                       {"ug", 1.1},
                       {"price_m2", 30}});
        for (const char *kind : {"logo", "signature", "stamp", "sys:sys-a:1", "sys:sys-unused:1"})
            insertRow(store(), QStringLiteral("company_assets"),
                      Json{{"company_id", company.toStdString()},
                           {"kind", kind},
                           {"mime", "image/png"},
                           {"data", "iVBORw0KGgo="}});

        quoteId = QStringLiteral("6f1c2a9e-4b7d-4c1e-9a2b-000000000001");
        const Response created = rpc(QStringLiteral("create_quote_with_id"),
                                     Json{{"p_id", quoteId.toStdString()},
                                          {"p_company", company.toStdString()},
                                          {"p_customer", customer["id"]},
                                          {"p_title", "Kitchen"}},
                                     owner);
        ASSERT_EQ(created.status, 200) << created.body.toStdString();
        insertRow(store(), QStringLiteral("quote_items"),
                  Json{{"company_id", company.toStdString()},
                       {"quote_id", quoteId.toStdString()},
                       {"kind", "window"},
                       {"position", "P1"},
                       {"qty", 2},
                       {"unit_price", 250},
                       {"extras", Json::array({Json{{"kind", "extra"},
                                                    {"name", "Sill"},
                                                    {"qty", 1},
                                                    {"unit", "pcs"},
                                                    {"price", 20},
                                                    {"cost", 12}}})},
                       {"design",
                        Json{{"width", 1200},
                             {"height", 1400},
                             {"meta", {{"system", "sys-a"}, {"glass", "gl-1"}, {"color_in", "col-w"}}}}}});
        const Json item =
            selectRows(store(), QStringLiteral("quote_items"), QStringLiteral("quote_id = ?"), {quoteId})
                .front();
        insertRow(store(), QStringLiteral("quote_item_costs"),
                  Json{{"company_id", company.toStdString()},
                       {"item_id", item["id"]},
                       {"unit_cost", 99},
                       {"bom", Json::array({Json{{"article_id", "a1"}, {"qty", 1}}})}});
        setQuote(Json{{"status", "sent"}, {"total", 520}});
        token = textOf(quote()["public_token"]);
    }

    Store &store() { return service().store(); }

    Json quote()
    {
        return *selectRow(store(), QStringLiteral("quotes"), QStringLiteral("id = ?"), {quoteId});
    }
    void setQuote(const Json &values)
    {
        updateRows(store(), QStringLiteral("quotes"), values, QStringLiteral("id = ?"), {quoteId});
    }

    Json portal(const char *procedure, Json params, const QString &peer = QStringLiteral("198.51.100.7"))
    {
        return service().portal(QLatin1String(procedure), params, peer);
    }
    Json open(const QString &withToken)
    {
        return portal("portal_quote", Json{{"p_token", withToken.toStdString()}});
    }
    /** A decision as the page sends it: with the version of the offer it showed. */
    Json decide(const char *procedure, const Json &params)
    {
        return mirovel::test::decideOnPage(service(), QLatin1String(procedure), params);
    }
    Json accept(const QString &name, const Json &signature)
    {
        return decide("portal_accept", Json{{"p_token", token.toStdString()},
                                            {"p_name", name.toStdString()},
                                            {"p_signature", signature}});
    }
    Json decline(const std::string &reason)
    {
        return decide("portal_decline", Json{{"p_token", token.toStdString()}, {"p_reason", reason}});
    }

    int statusOf(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const ApiError &error) {
            return error.status();
        }
        return 200;
    }

    std::vector<std::string> notified(const char *kind)
    {
        std::vector<std::string> users;
        StoreQuery rows =
            store().exec(QStringLiteral("SELECT user_id FROM notifications WHERE kind = ? ORDER BY user_id"),
                         {QLatin1String(kind)});
        while (rows.next())
            users.push_back(rows.value(0).toString().toStdString());
        return users;
    }

    TestUser owner;
    QString company;
    QString quoteId;
    QString token;
};

/** A quote the customer accepted online, and the writers that would change it afterwards. */
class AcceptedQuoteTest : public PortalTest
{
protected:
    void SetUp() override
    {
        PortalTest::SetUp();
        item = textOf(
            selectRows(store(), QStringLiteral("quote_items"), QStringLiteral("quote_id = ?"), {quoteId})
                .front()["id"]);
        signature = signaturePng();
    }

    /** The customer accepts on the customer page; the acceptance's time as stored. */
    QString acceptOnline()
    {
        EXPECT_EQ(accept(QStringLiteral("Arta Berisha"), signature.toStdString()), (Json{{"ok", true}}));
        return textOf(quote()["accepted_at"]);
    }

    Response change(Json change, const QString &takesBack = QString())
    {
        change["quote"] = quoteId.toStdString();
        if (!takesBack.isEmpty())
            change["takes_back"] = takesBack.toStdString();
        return rpc(QStringLiteral("apply_quote_change"), Json{{"p_change", change}}, owner);
    }

    Response patchQuote(const Json &values)
    {
        return call("PATCH", QStringLiteral("/rest/v1/quotes"), values, owner.accessToken,
                    {{QStringLiteral("id"), QStringLiteral("eq.") + quoteId}});
    }

    Json newPosition(const char *id) const
    {
        return Json{{"op", "upsert_item"},
                    {"row",
                     {{"id", id},
                      {"quote_id", quoteId.toStdString()},
                      {"company_id", company.toStdString()},
                      {"kind", "window"},
                      {"qty", 1},
                      {"design", Json::object()},
                      {"unit_price", 80},
                      {"position", "P2"},
                      {"sort", 1}}},
                    {"cost", nullptr}};
    }

    QString item;
    QString signature;
};

TEST_F(AcceptedQuoteTest, AChangeOfWhatWasAcceptedIsRefusedUnlessItNamesTheAcceptanceAndThenTakesItBack)
{
    struct Case
    {
        const char *name;
        Json change;
    };
    const Case cases[] = {
        {"discount", Json{{"op", "update_quote"}, {"values", {{"discount_pct", 10}}}}},
        {"VAT", Json{{"op", "update_quote"}, {"values", {{"vat_rate", 8}}}}},
        {"services",
         Json{{"op", "update_quote"},
              {"values",
               {{"services",
                 Json::array({Json{{"kind", "montim"}, {"name", "Montim"}, {"qty", 1}, {"price", 40}}})}}}}},
        {"customer", Json{{"op", "update_quote"}, {"values", {{"customer_id", nullptr}}}}},
        {"quantity", Json{{"op", "item_values"}, {"item", item.toStdString()}, {"values", {{"qty", 3}}}}},
        {"price",
         Json{{"op", "item_values"}, {"item", item.toStdString()}, {"values", {{"unit_price", 199}}}}},
        {"name", Json{{"op", "item_values"}, {"item", item.toStdString()}, {"values", {{"name", "Door"}}}}},
        {"new position", newPosition("7a2b3c4d-0000-4000-8000-000000000002")},
        {"deleted position", Json{{"op", "delete_item"}, {"item", item.toStdString()}}},
    };
    int earlier = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString acceptedAt = acceptOnline();
        const Json before = quote();
        // Without the acceptance named, or naming another one: nothing changes.
        for (const QString &named : {QString(), QStringLiteral("2026-03-01T10:00:00.000Z")}) {
            expectError(change(c.change, named), 409, "quote_accepted");
            const Json after = quote();
            EXPECT_EQ(after["status"], "accepted");
            EXPECT_EQ(after["accepted_name"], "Arta Berisha");
            for (const char *column : {"total", "discount_pct", "vat_rate", "services", "customer_id"})
                EXPECT_EQ(after[column], before[column]) << column;
        }
        // Naming it: the change is made and the acceptance kept as an earlier one.
        const Response made = change(c.change, acceptedAt);
        ASSERT_EQ(made.status, 200) << made.body.toStdString();
        const Json after = quote();
        EXPECT_EQ(after["status"], "sent");
        for (const char *column : {"accepted_name", "accepted_at", "signature_data", "accepted_total"})
            EXPECT_TRUE(after[column].is_null()) << column;
        const QList<Json> kept =
            selectRows(store(), QStringLiteral("quote_acceptances"), QStringLiteral("quote_id = ?"),
                       {quoteId}, QStringLiteral("taken_back_at, id"));
        ASSERT_EQ(kept.size(), ++earlier);
        EXPECT_EQ(kept.back()["accepted_name"], "Arta Berisha");
        EXPECT_EQ(textOf(kept.back()["accepted_at"]), acceptedAt);
        EXPECT_EQ(kept.back()["accepted_total"], before["accepted_total"]);
        EXPECT_EQ(textOf(kept.back()["signature_data"]), signature);
        EXPECT_EQ(textOf(kept.back()["taken_back_by"]), owner.id);
        // A quote given another customer answers under a new link.
        token = textOf(after["public_token"]);
        advance(60);
    }
    // The customer page names the last one as earlier, without its signature, and takes a new one.
    const Json bundle = open(token);
    EXPECT_TRUE(bundle["quote"]["accepted_name"].is_null());
    EXPECT_EQ(keysOf(bundle["earlier_acceptance"]),
              (std::set<std::string>{"accepted_name", "accepted_at", "accepted_total"}));
    EXPECT_EQ(bundle["earlier_acceptance"]["accepted_name"], "Arta Berisha");
    EXPECT_EQ(bundle.dump().find(signature.toStdString()), std::string::npos);
    EXPECT_EQ(accept(QStringLiteral("Arta Berisha"), nullptr), (Json{{"ok", true}}));
}

TEST_F(AcceptedQuoteTest, TheTablesRefuseAChangeOfWhatWasAcceptedAndLetTheRestThrough)
{
    acceptOnline();
    EXPECT_EQ(quote()["accepted_total"], 520.0);
    expectError(patchQuote(Json{{"discount_pct", 10}}), 409, "quote_accepted");
    expectError(patchQuote(Json{{"notes", "Paid in two parts."}}), 409, "quote_accepted");
    // Rewriting the status with the change does not pass it either.
    expectError(patchQuote(Json{{"status", "accepted"}, {"vat_rate", 0}}), 409, "quote_accepted");
    expectError(call("POST", QStringLiteral("/rest/v1/quote_items"),
                     newPosition("7a2b3c4d-0000-4000-8000-000000000003")["row"], owner.accessToken),
                409, "quote_accepted");
    expectError(call("PATCH", QStringLiteral("/rest/v1/quote_items"), Json{{"qty", 5}}, owner.accessToken,
                     {{QStringLiteral("id"), QStringLiteral("eq.") + item}}),
                409, "quote_accepted");
    expectError(call("DELETE", QStringLiteral("/rest/v1/quote_items"), Json(), owner.accessToken,
                     {{QStringLiteral("id"), QStringLiteral("eq.") + item}}),
                409, "quote_accepted");
    // What the customer did not accept may change: the design of the PDF, its language, its title, the
    // costs, and a value written again as it is.
    for (const Json &values : {Json{{"template", "modern"}}, Json{{"language", "en"}},
                               Json{{"title", "Kitchen"}}, Json{{"discount_pct", 0}}}) {
        SCOPED_TRACE(values.dump());
        const Response response = patchQuote(values);
        EXPECT_LT(response.status, 300) << response.body.toStdString();
    }
    const Response cost =
        call("PATCH", QStringLiteral("/rest/v1/quote_item_costs"), Json{{"unit_cost", 101}},
             owner.accessToken, {{QStringLiteral("item_id"), QStringLiteral("eq.") + item}});
    EXPECT_LT(cost.status, 300) << cost.body.toStdString();
    EXPECT_EQ(quote()["status"], "accepted");
    EXPECT_EQ(quote()["accepted_name"], "Arta Berisha");
}

TEST_F(AcceptedQuoteTest, AnOutboxRunRefusesTheChangeThatNamesNoAcceptanceAlone)
{
    const QString acceptedAt = acceptOnline();
    Json stale = newPosition("7a2b3c4d-0000-4000-8000-000000000004");
    stale["quote"] = quoteId.toStdString();
    const Json known = {{"op", "update_quote"},
                        {"quote", quoteId.toStdString()},
                        {"values", {{"discount_pct", 10}}},
                        {"takes_back", acceptedAt.toStdString()}};
    const Response response =
        rpc(QStringLiteral("apply_quote_changes"), Json{{"p_changes", Json::array({stale, known})}}, owner);
    ASSERT_EQ(response.status, 200) << response.body.toStdString();
    const Json results = response.bodyJson();
    EXPECT_EQ(results[0]["code"], "quote_accepted");
    EXPECT_EQ(results[0]["status"], 409);
    EXPECT_EQ(results[1], (Json{{"ok", true}}));
    EXPECT_EQ(quote()["status"], "sent");
    EXPECT_EQ(quote()["discount_pct"], 10);
    EXPECT_EQ(
        selectRows(store(), QStringLiteral("quote_items"), QStringLiteral("quote_id = ?"), {quoteId}).size(),
        1);
}

TEST_F(AcceptedQuoteTest, AChangeInTheNameOfAnAcceptanceAnotherMemberTookBackIsRefused)
{
    const TestUser sales = memberIn(company, QStringLiteral("sales@b.co"), QStringLiteral("sales"));
    const QString acceptedAt = acceptOnline();
    // The owner takes the acceptance back with a new price.
    const Json ownerPrice = {
        {"op", "item_values"}, {"item", item.toStdString()}, {"values", {{"unit_price", 160}}}};
    ASSERT_EQ(change(ownerPrice, acceptedAt).status, 200);
    const Json owners = quote();
    ASSERT_EQ(owners["status"], "sent");

    // The sales member's screen still showed the acceptance: what she sends in its name is refused,
    // alone and in an outbox run, and the owner's change stands.
    const auto inItsName = [&](Json change) {
        change["quote"] = quoteId.toStdString();
        change["takes_back"] = acceptedAt.toStdString();
        return change;
    };
    const Json salesPrice =
        inItsName({{"op", "item_values"}, {"item", item.toStdString()}, {"values", {{"unit_price", 165}}}});
    expectError(rpc(QStringLiteral("apply_quote_change"), Json{{"p_change", salesPrice}}, sales), 409,
                "acceptance_taken_back");
    const Response run =
        rpc(QStringLiteral("apply_quote_changes"),
            Json{{"p_changes",
                  Json::array({inItsName(Json{{"op", "update_quote"}, {"values", {{"discount_pct", 10}}}}),
                               inItsName(newPosition("7a2b3c4d-0000-4000-8000-000000000005")),
                               inItsName(Json{{"op", "delete_item"}, {"item", item.toStdString()}})})}},
            sales);
    ASSERT_EQ(run.status, 200) << run.body.toStdString();
    for (const Json &result : run.bodyJson()) {
        EXPECT_EQ(result.value("code", Json()), "acceptance_taken_back") << result.dump();
        EXPECT_EQ(result.value("status", Json()), 409) << result.dump();
    }
    const Json after = quote();
    for (const char *column : {"status", "total", "discount_pct"})
        EXPECT_EQ(after[column], owners[column]) << column;
    const QList<Json> items =
        selectRows(store(), QStringLiteral("quote_items"), QStringLiteral("quote_id = ?"), {quoteId});
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.front()["unit_price"], 160.0);

    // A change that names none goes as on any open quote, and the owner's own further changes in the
    // name of the acceptance she took back go on (the rest of her change, or of her outbox).
    Json plain = salesPrice;
    plain.erase("takes_back");
    EXPECT_EQ(rpc(QStringLiteral("apply_quote_change"), Json{{"p_change", plain}}, sales).status, 200);
    EXPECT_EQ(change(Json{{"op", "update_quote"}, {"values", {{"discount_pct", 5}}}}, acceptedAt).status,
              200);
    EXPECT_EQ(quote()["discount_pct"], 5);
}

TEST_F(AcceptedQuoteTest, AQuoteAcceptedByHandOrConvertedKeepsItsRules)
{
    // Marked accepted in the editor: no name, no guard.
    ASSERT_LT(patchQuote(Json{{"status", "accepted"}}).status, 300);
    EXPECT_LT(patchQuote(Json{{"discount_pct", 5}}).status, 300);
    EXPECT_EQ(quote()["status"], "accepted");
    // Accepted online and then converted: read-only as every converted quote.
    setQuote(Json{{"status", "sent"}});
    acceptOnline();
    ASSERT_EQ(rpc(QStringLiteral("quote_to_order"), Json{{"p_quote", quoteId.toStdString()}}, owner).status,
              200);
    expectError(patchQuote(Json{{"discount_pct", 10}}), 409, "quote_converted");
    EXPECT_EQ(open(token)["quote"]["accepted_name"], "Arta Berisha");
}

TEST_F(AcceptedQuoteTest, AnAcceptanceTakenBackPastTheValidityLeavesTheChangedQuoteOpen)
{
    const QString acceptedAt = acceptOnline();
    // Accepted within its validity, which has ended since.
    setQuote(Json{{"valid_until", "2026-03-04"}});
    ASSERT_EQ(change(Json{{"op", "update_quote"}, {"values", {{"discount_pct", 10}}}}, acceptedAt).status,
              200);
    // As long again as a new quote from the company: 15 days from the day of the change.
    EXPECT_EQ(quote()["valid_until"], "2026-03-22");
    EXPECT_EQ(open(token)["quote"]["status"], "viewed");
}

TEST(AcceptanceMigrationTest, AStoreWithoutTheAcceptancesTotalOrRecordGetsThemAndKeepsItsQuotes)
{
    // A store of the release before, as it left its quotes, then brought up to date: twice, as a store
    // whose record of its steps was lost runs them again.
    auto store = Store::open(Settings::forTests().db);
    const qsizetype step = stepIndex(QLatin1String("those taken back kept"));
    ASSERT_LT(step, migrations().size());
    store->migrate(migrations().mid(0, step));
    store->exec(QStringLiteral("DROP TABLE quote_acceptances"));
    store->exec(QStringLiteral("ALTER TABLE quotes DROP COLUMN accepted_total"));
    const QString company =
        textOf(insertRow(*store, QStringLiteral("companies"), Json{{"name", "Dritare"}})["id"]);
    store->exec(
        QStringLiteral("INSERT INTO quotes (id, company_id, number, status, accepted_name, created_at, "
                       "updated_at) VALUES ('q1', ?, '2026-0001', 'accepted', 'Arta', ?, ?)"),
        {company, QStringLiteral("2026-03-07T09:00:00.000Z"), QStringLiteral("2026-03-07T09:00:00.000Z")});
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        runStepsFrom(*store, step);
        const Json quote = *selectRow(*store, QStringLiteral("quotes"), QStringLiteral("id = 'q1'"));
        EXPECT_EQ(quote["accepted_name"], "Arta");
        EXPECT_TRUE(quote["accepted_total"].is_null());
        EXPECT_TRUE(selectRows(*store, QStringLiteral("quote_acceptances"), QStringLiteral("quote_id = 'q1'"))
                        .isEmpty());
    }
}

TEST(AcceptanceMigrationTest, AnAcceptanceTakenBackBeforeLinksWereKeptStaysWithItsQuotesLink)
{
    auto store = Store::open(Settings::forTests().db);
    const qsizetype step = stepIndex(QLatin1String("the link it was given through"));
    ASSERT_LT(step, migrations().size());
    store->migrate(migrations().mid(0, step));
    store->exec(QStringLiteral("ALTER TABLE quote_acceptances DROP COLUMN public_token_hash"));
    const QString company =
        textOf(insertRow(*store, QStringLiteral("companies"), Json{{"name", "Dritare"}})["id"]);
    const QString at = QStringLiteral("2026-03-07T09:00:00.000Z");
    store->exec(QStringLiteral("INSERT INTO quotes (id, company_id, number, status, public_token_hash, "
                               "created_at, updated_at) VALUES ('q1', ?, '2026-0001', 'sent', 'h1', ?, ?)"),
                {company, at, at});
    store->exec(
        QStringLiteral("INSERT INTO quote_acceptances (id, company_id, quote_id, accepted_name, "
                       "accepted_at, accepted_total, taken_back_at, created_at) VALUES ('a1', ?, 'q1', "
                       "'Arta', ?, 118, ?, ?)"),
        {company, at, at, at});
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        runStepsFrom(*store, step);
        const Json earlier =
            *selectRow(*store, QStringLiteral("quote_acceptances"), QStringLiteral("id = 'a1'"));
        EXPECT_EQ(earlier["public_token_hash"], "h1");
        EXPECT_EQ(earlier["accepted_name"], "Arta");
    }
}

TEST(AcceptanceMigrationTest, AStoreWithoutKeptDeclinesGetsTheirTableAndKeepsItsDeclinedQuotes)
{
    auto store = Store::open(Settings::forTests().db);
    const qsizetype step = stepIndex(QLatin1String("a decline kept with the customer"));
    ASSERT_LT(step, migrations().size());
    store->migrate(migrations().mid(0, step));
    store->exec(QStringLiteral("DROP TABLE quote_declines"));
    const QString company =
        textOf(insertRow(*store, QStringLiteral("companies"), Json{{"name", "Dritare"}})["id"]);
    const QString at = QStringLiteral("2026-03-07T09:00:00.000Z");
    store->exec(QStringLiteral("INSERT INTO quotes (id, company_id, number, status, rejected_at, "
                               "rejected_reason, created_at, updated_at) VALUES ('q1', ?, '2026-0001', "
                               "'rejected', ?, 'Too dear', ?, ?)"),
                {company, at, at, at});
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        runStepsFrom(*store, step);
        const Json quote = *selectRow(*store, QStringLiteral("quotes"), QStringLiteral("id = 'q1'"));
        EXPECT_EQ(quote["status"], "rejected");
        EXPECT_EQ(quote["rejected_reason"], "Too dear");
    }
    insertRow(*store, QStringLiteral("quote_declines"),
              Json{{"company_id", company.toStdString()},
                   {"quote_id", "q1"},
                   {"rejected_at", at.toStdString()},
                   {"rejected_reason", "Too dear"},
                   {"customer_changed_at", at.toStdString()}});
    EXPECT_EQ(selectRows(*store, QStringLiteral("quote_declines"), QStringLiteral("quote_id = 'q1'")).size(),
              1);
}

class SharedPortalTest : public PortalTest
{
protected:
    void adjust(Settings &settings) override { settings.db = Settings::forTests(m_dir.path()).db; }
};

TEST_F(PortalTest, OnlySentAndLaterQuotesOpenAndASentOneBecomesViewed)
{
    struct Case
    {
        const char *status;
        bool found;
        const char *after;
    };
    for (const Case &c :
         {Case{"draft", false, "draft"}, Case{"sent", true, "viewed"}, Case{"viewed", true, "viewed"},
          Case{"accepted", true, "accepted"}, Case{"rejected", true, "rejected"}}) {
        SCOPED_TRACE(c.status);
        setQuote(Json{{"status", c.status}, {"viewed_at", nullptr}});
        const Json bundle = open(token);
        EXPECT_EQ(!bundle.is_null(), c.found);
        EXPECT_EQ(textOf(quote()["status"]), QLatin1String(c.after));
        if (c.found) {
            EXPECT_EQ(bundle["quote"]["status"], c.after);
        }
    }
    EXPECT_TRUE(open(crypto::randomToken()).is_null());
    EXPECT_TRUE(open(QStringLiteral("short")).is_null());
}

TEST_F(PortalTest, TheBundleHoldsExactlyTheKeysThePageReadsAndNoCost)
{
    setQuote(Json{{"status", "sent"}});
    updateRows(store(), QStringLiteral("companies"), Json{{"print_options", {{"hide_signature", true}}}},
               QStringLiteral("id = ?"), {company});
    const Json bundle = open(token);
    ASSERT_TRUE(bundle.is_object());
    EXPECT_EQ(keysOf(bundle),
              (std::set<std::string>{"quote", "customer", "company", "items", "systems", "colors", "glass",
                                     "assets", "earlier_acceptance", "version", "paused"}));
    EXPECT_EQ(keysOf(bundle["quote"]),
              (std::set<std::string>{"id",          "number",         "status",
                                     "total",       "subtotal",       "discount",
                                     "vat",         "vat_rate",       "discount_pct",
                                     "created_at",  "title",          "valid_until",
                                     "notes",       "intro_text",     "language",
                                     "template",    "services",       "accepted_name",
                                     "accepted_at", "signature_data", "rejected_reason",
                                     "rejected_at", "accepted_total"}));
    EXPECT_TRUE(bundle["earlier_acceptance"].is_null());
    EXPECT_EQ(keysOf(bundle["customer"]), (std::set<std::string>{"id", "name", "kind", "phone", "email",
                                                                 "address", "city", "business_no"}));
    EXPECT_EQ(bundle["customer"]["name"], "Arta Berisha");
    ASSERT_EQ(bundle["items"].size(), 1u);
    EXPECT_EQ(keysOf(bundle["items"][0]),
              (std::set<std::string>{"id", "position", "sort", "kind", "name", "qty", "design", "unit_price",
                                     "line_total", "notes", "manual_price", "extras"}));
    for (const char *hidden : {"status", "trade", "onboarding", "quote_texts", "locale", "quote_valid_days"})
        EXPECT_FALSE(bundle["company"].contains(hidden)) << hidden;
    EXPECT_EQ(bundle["company"]["name"], "Dritare");
    ASSERT_EQ(bundle["systems"].size(), 1u); // only the named one
    EXPECT_EQ(keysOf(bundle["systems"][0]),
              (std::set<std::string>{"id", "name", "brand", "material", "geometry", "uf"}));
    EXPECT_EQ(keysOf(bundle["colors"][0]), (std::set<std::string>{"id", "name", "hex"}));
    EXPECT_EQ(keysOf(bundle["glass"][0]), (std::set<std::string>{"id", "name", "ug"}));
    EXPECT_EQ(keysOf(bundle["assets"]), (std::set<std::string>{"logo", "sys:sys-a:1"}));
    const std::string text = bundle.dump();
    for (const char *secret : {"\"unit_cost\"", "\"bom\"", "\"cost\"", "public_token", "price_m2"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST_F(PortalTest, OverTheRestRpcEveryCallerIsRefused)
{
    const Response signedIn =
        rpc(QStringLiteral("portal_quote"), Json{{"p_token", token.toStdString()}}, owner);
    expectError(signedIn, 401, "not_authenticated");
    const Response anonymous =
        call("POST", QStringLiteral("/rest/v1/rpc/portal_accept"), Json{{"p_token", token.toStdString()}});
    expectError(anonymous, 401, "not_authenticated");
}

TEST_F(PortalTest, AcceptanceStoresTheDecisionAndTellsTheTeamOnce)
{
    updateRows(store(), QStringLiteral("quotes"), Json{{"created_by", "partner1"}}, QStringLiteral("id = ?"),
               {quoteId});
    const QString png = signaturePng();
    EXPECT_EQ(accept(QStringLiteral("  Arta Berisha "), png.toStdString()), (Json{{"ok", true}}));
    const Json row = quote();
    EXPECT_EQ(row["status"], "accepted");
    EXPECT_EQ(row["accepted_name"], "Arta Berisha");
    EXPECT_EQ(row["accepted_at"], "2026-03-07T09:01:01.000Z");
    EXPECT_EQ(textOf(row["signature_data"]), png);
    // Owner, admin, sales and the quote's author; not production nor another partner.
    std::vector<std::string> expected{"admin1", owner.id.toStdString(), "partner1", "sales1"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(notified("quote_accepted"), expected);
    StoreQuery body =
        store().exec(QStringLiteral("SELECT body, title FROM notifications WHERE user_id = ?"), {owner.id});
    ASSERT_TRUE(body.next());
    EXPECT_EQ(body.value(0).toString(), QStringLiteral("Arta Berisha · 520,00 €"));
    EXPECT_TRUE(body.value(1).toString().startsWith(QStringLiteral("Oferta ")));

    EXPECT_EQ(accept(QStringLiteral("Someone Else"), nullptr), (Json{{"ok", false}, {"code", "not_open"}}));
    EXPECT_EQ(notified("quote_accepted").size(), expected.size());
}

TEST_F(PortalTest, AcceptanceRefusesABlankOrLongNameAndASignatureThatIsNoPng)
{
    struct Case
    {
        const char *name;
        QString person;
        Json signature;
    };
    const Case cases[] = {
        {"blank", QStringLiteral("   "), nullptr},
        {"121 characters", QString(121, QLatin1Char('a')), nullptr},
        {"not a png", QStringLiteral("Arta"), QByteArray("GIF89a....").toBase64().toStdString()},
        {"not base64", QStringLiteral("Arta"), "%%%%"},
        {"not text", QStringLiteral("Arta"), 12}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statusOf([&] { accept(c.person, c.signature); }), 400);
        EXPECT_EQ(quote()["status"], "viewed"); // opened, not accepted
    }
    EXPECT_EQ(accept(QString(120, QLatin1Char('a')), nullptr), (Json{{"ok", true}}));
}

TEST_F(PortalTest, ADecisionIsTakenOnlyForTheOfferThePageShowed)
{
    const auto setCompany = [&](const Json &values) {
        updateRows(store(), QStringLiteral("companies"), values, QStringLiteral("id = ?"), {company});
    };
    struct Case
    {
        const char *what;
        std::function<void()> change;
        bool changesTheOffer;
    };
    const Case cases[] = {
        {"the discount",
         [&] {
             setQuote(Json{{"discount_pct", 20}, {"discount", 104}, {"total", 416}});
         },
         true},
        {"a position's price",
         [&] {
             updateRows(store(), QStringLiteral("quote_items"),
                        Json{{"unit_price", 260}, {"line_total", 520}}, QStringLiteral("quote_id = ?"),
                        {quoteId});
         },
         true},
        {"the text below the positions",
         [&] {
             setQuote(Json{{"notes", "Payment: 100 % in advance"}});
         },
         true},
        {"the company's terms",
         [&] {
             setCompany(Json{{"quote_terms", "Warranty: 1 year"}});
         },
         true},
        {"the customer's address",
         [&] {
             updateRows(store(), QStringLiteral("customers"), Json{{"address", "Rruga e Elbasanit 4"}},
                        QStringLiteral("company_id = ?"), {company});
         },
         true},
        {"the title alone",
         [&] {
             setQuote(Json{{"title", "Living room"}});
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setQuote(Json{{"status", "sent"},
                      {"accepted_name", nullptr},
                      {"accepted_at", nullptr},
                      {"accepted_total", nullptr}});
        const Json shown = open(token)["version"];
        ASSERT_TRUE(shown.is_string());
        c.change();
        const Json acceptance = {{"p_token", token.toStdString()},
                                 {"p_name", "Arta"},
                                 {"p_signature", nullptr},
                                 {"p_version", shown}};
        const Json refusal = {
            {"p_token", token.toStdString()}, {"p_reason", "Too dear"}, {"p_version", shown}};
        if (c.changesTheOffer) {
            EXPECT_EQ(portal("portal_accept", acceptance), (Json{{"ok", false}, {"code", "offer_changed"}}));
            EXPECT_EQ(portal("portal_decline", refusal), (Json{{"ok", false}, {"code", "offer_changed"}}));
            EXPECT_EQ(quote()["status"], "viewed");
            EXPECT_TRUE(quote()["accepted_at"].is_null());
            EXPECT_TRUE(quote()["rejected_at"].is_null());
            // Read again as it stands, it is taken.
            EXPECT_EQ(accept(QStringLiteral("Arta"), nullptr), (Json{{"ok", true}}));
        } else {
            EXPECT_EQ(portal("portal_accept", acceptance), (Json{{"ok", true}}));
        }
        EXPECT_EQ(quote()["status"], "accepted");
        EXPECT_EQ(quote()["accepted_total"], quote()["total"]);
        advance(61);
    }
}

TEST_F(PortalTest, ADecisionThatDoesNotSayWhatItWasShownIsRefusedAsForAChangedOffer)
{
    open(token);
    for (const Json &version : {Json(), Json(""), Json("0000"), Json(12)}) {
        SCOPED_TRACE(version.dump());
        Json acceptance = {{"p_token", token.toStdString()}, {"p_name", "Arta"}, {"p_signature", nullptr}};
        Json refusal = {{"p_token", token.toStdString()}, {"p_reason", ""}};
        if (!version.is_null()) {
            acceptance["p_version"] = version;
            refusal["p_version"] = version;
        }
        EXPECT_EQ(portal("portal_accept", acceptance), (Json{{"ok", false}, {"code", "offer_changed"}}));
        EXPECT_EQ(portal("portal_decline", refusal), (Json{{"ok", false}, {"code", "offer_changed"}}));
    }
    EXPECT_EQ(quote()["status"], "viewed");
    EXPECT_TRUE(notified("quote_accepted").empty());
    EXPECT_TRUE(notified("quote_declined").empty());
}

TEST_F(PortalTest, APastValidityExpiresTheOfferOnTouch)
{
    setQuote(Json{{"valid_until", "2026-03-06"}});
    EXPECT_EQ(open(token)["quote"]["status"], "expired");
    EXPECT_EQ(accept(QStringLiteral("Arta"), nullptr), (Json{{"ok", false}, {"code", "expired"}}));
    EXPECT_EQ(quote()["status"], "expired");
}

TEST_F(PortalTest, ValidUntilTodayStillAcceptsAndSuspensionPausesTheAnswers)
{
    setQuote(Json{{"valid_until", "2026-03-07"}});
    updateRows(store(), QStringLiteral("companies"), Json{{"status", "suspended"}}, QStringLiteral("id = ?"),
               {company});
    EXPECT_EQ(open(token)["paused"], true); // the page still shows it, without its buttons
    EXPECT_EQ(accept(QStringLiteral("Arta"), nullptr), (Json{{"ok", false}, {"code", "paused"}}));
    EXPECT_EQ(portal("portal_decline", Json{{"p_token", token.toStdString()}, {"p_reason", ""}}),
              (Json{{"ok", false}, {"code", "paused"}}));
    updateRows(store(), QStringLiteral("companies"), Json{{"status", "active"}}, QStringLiteral("id = ?"),
               {company});
    EXPECT_EQ(open(token)["paused"], false);
    EXPECT_EQ(accept(QStringLiteral("Arta"), nullptr), (Json{{"ok", true}}));
}

TEST_F(PortalTest, TheHourlySweepExpiresOpenQuotesPastTheirValidity)
{
    setQuote(Json{{"valid_until", "2026-03-06"}});
    EXPECT_EQ(service().procedures().expireQuotes(), 1);
    EXPECT_EQ(quote()["status"], "expired");
    EXPECT_EQ(service().procedures().expireQuotes(), 0);
}

TEST_F(PortalTest, ADeclineWithoutReasonRejectsWithANullReasonAndNotifies)
{
    EXPECT_EQ(decline("  "), (Json{{"ok", true}}));
    const Json row = quote();
    EXPECT_EQ(row["status"], "rejected");
    EXPECT_TRUE(row["rejected_reason"].is_null());
    EXPECT_FALSE(row["rejected_at"].is_null());
    EXPECT_EQ(notified("quote_declined").size(), 3u); // owner (the author), admin and sales
    StoreQuery body = store().exec(
        QStringLiteral("SELECT body FROM notifications WHERE kind = 'quote_declined' AND user_id = ?"),
        {owner.id});
    ASSERT_TRUE(body.next());
    EXPECT_EQ(body.value(0).toString(), QStringLiteral("Arta Berisha"));
    EXPECT_EQ(decline("x"), (Json{{"ok", false}, {"code", "not_open"}}));
}

TEST_F(PortalTest, ALongReasonIsCutWithAMarkThatItWasCutNeverHalvingACharacter)
{
    // Characters outside the basic plane are two UTF-16 units each: one is kept whole or not at all.
    const std::string smile = "\U0001F600";
    const struct
    {
        const char *what;
        std::string reason;
        std::string kept;
    } cases[] = {
        {"500 characters stay whole", std::string(499, 'a') + smile, std::string(499, 'a') + smile},
        {"501 keep 499 and the mark", std::string(498, 'a') + smile + smile + smile,
         std::string(498, 'a') + smile + "\u2026"},
        {"a cut after a word keeps no blank before the mark", std::string(498, 'a') + " bcd",
         std::string(498, 'a') + "\u2026"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        setQuote(Json{{"status", "sent"}, {"rejected_reason", nullptr}, {"rejected_at", nullptr}});
        EXPECT_EQ(decline(c.reason), (Json{{"ok", true}}));
        EXPECT_EQ(quote()["rejected_reason"], c.kept);
        advance(61);
    }
}

TEST_F(PortalTest, UnknownTokensFromOneAddressAreRefusedAfterTwentyAndOthersStillServed)
{
    int notFound = 0;
    int limited = 0;
    for (int i = 0; i < 1000; ++i) {
        try {
            if (open(crypto::randomToken()).is_null())
                ++notFound;
        } catch (const PortalLimited &limit) {
            ++limited;
            EXPECT_GT(limit.retryAfter, 0);
            EXPECT_LE(limit.retryAfter, 600);
        }
    }
    EXPECT_EQ(notFound, 20);
    EXPECT_EQ(limited, 980);
    EXPECT_THROW(open(token), PortalLimited); // a valid token too
    EXPECT_TRUE(portal("portal_quote", Json{{"p_token", token.toStdString()}}, QStringLiteral("203.0.113.9"))
                    .is_object());
    advance(601);
    EXPECT_TRUE(open(token).is_object());
}

TEST_F(PortalTest, SixtyRequestsAMinuteFromOneAddress)
{
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(open(token).is_object()) << i;
    EXPECT_THROW(open(token), PortalLimited);
    advance(61);
    EXPECT_TRUE(open(token).is_object());
}

TEST_F(SharedPortalTest, TwoAcceptancesAtOnceGiveOneOkAndOneNotOpen)
{
    // The services opened here sweep past offers at their start by the real clock.
    setQuote(Json{{"valid_until", "2999-01-01"}});
    std::atomic<int> started = 0;
    std::mutex lock;
    std::vector<std::string> answers;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back(QThread::create([&, t] {
            const std::unique_ptr<Service> own = openService(nullptr);
            ++started;
            for (int waited = 0; started.load() < 2 && waited < 5000; waited += 2)
                QThread::msleep(2);
            std::string answer;
            try {
                const Json reply = mirovel::test::decideOnPage(
                    *own, QStringLiteral("portal_accept"),
                    Json{{"p_token", token.toStdString()}, {"p_name", "Arta"}, {"p_signature", nullptr}},
                    QStringLiteral("198.51.100.%1").arg(t));
                answer = reply.value("ok", false) ? "ok" : reply.value("code", "?");
            } catch (const std::exception &error) {
                answer = error.what();
            }
            const std::lock_guard guard(lock);
            answers.push_back(answer);
        }));
        threads.back()->start();
    }
    for (const auto &thread : threads)
        thread->wait();
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<std::string>{"not_open", "ok"}));
    EXPECT_EQ(notified("quote_accepted").size(), 3u);
}

} // namespace

namespace {

struct DecisionBodyCase
{
    const char *what;
    bool accept;
    const char *body;
    const char *params; // empty: refused with `message`
    const char *message;
};

class PortalDecisionParametersTest : public testing::TestWithParam<DecisionBodyCase>
{
};

TEST_P(PortalDecisionParametersTest, TheBodysFieldsBecomeTheProceduresParameters)
{
    const DecisionBodyCase &c = GetParam();
    if (*c.params) {
        EXPECT_EQ(Procedures::portalDecisionParameters(Json::parse(c.body), c.accept), Json::parse(c.params));
        return;
    }
    try {
        Procedures::portalDecisionParameters(Json::parse(c.body), c.accept);
        ADD_FAILURE() << "accepted";
    } catch (const ApiError &error) {
        EXPECT_EQ(error.status(), 400);
        EXPECT_EQ(error.code(), QStringLiteral("bad_parameters"));
        EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, PortalDecisionParametersTest,
    testing::Values(
        DecisionBodyCase{"accept", true, R"({"token":"t","name":"Arben","signature":"png"})",
                         R"({"p_token":"t","p_name":"Arben","p_signature":"png"})", ""},
        DecisionBodyCase{"accept_with_version", true, R"({"token":"t","name":"Arben","version":"v1"})",
                         R"({"p_token":"t","p_name":"Arben","p_version":"v1","p_signature":null})", ""},
        DecisionBodyCase{"decline_with_version", false, R"({"token":"t","version":"v1"})",
                         R"({"p_token":"t","p_version":"v1","p_reason":""})", ""},
        DecisionBodyCase{"accept_without_signature", true, R"({"token":"t","name":"Arben"})",
                         R"({"p_token":"t","p_name":"Arben","p_signature":null})", ""},
        DecisionBodyCase{"decline", false, R"({"token":"t","reason":"Too dear"})",
                         R"({"p_token":"t","p_reason":"Too dear"})", ""},
        DecisionBodyCase{"decline_without_reason", false, R"({"token":"t"})",
                         R"({"p_token":"t","p_reason":""})", ""},
        DecisionBodyCase{"not_an_object", true, R"(["t"])", "", "The body must be a JSON object"},
        DecisionBodyCase{"unknown_field", true, R"({"token":"t","name":"A","total":1})", "",
                         "Unknown field total"},
        DecisionBodyCase{"reason_on_acceptance", true, R"({"token":"t","name":"A","reason":"x"})", "",
                         "Unknown field reason"},
        DecisionBodyCase{"prefixed_field", false, R"({"p_token":"t"})", "", "Unknown field p_token"},
        DecisionBodyCase{"no_name", true, R"({"token":"t"})", "", "A field is missing"},
        DecisionBodyCase{"no_token", false, R"({"reason":"x"})", "", "A field is missing"}),
    [](const testing::TestParamInfo<DecisionBodyCase> &info) { return std::string(info.param.what); });

} // namespace
