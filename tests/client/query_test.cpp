/*
 * Checks how the client's query builder and calls turn into requests, and how responses turn into
 * values or errors. Tests of the wording build a request and compare it without sending anything.
 * The others send through a fake transport, whose handler supplies the response and whose records
 * show what went out. No one signs in, so requests carry only the publishable key.
 */
#include "../support/wait_for.h"
#include "client/client.h"
#include "client/errors.h"
#include "fake_transport.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

namespace mirovel::client {
namespace {

using test::FakeTransport;
using Pairs = QList<std::pair<QString, QString>>;

class QueryTest : public ::testing::Test
{
protected:
    FakeTransport transport;
    // The options are made by a lambda called on the spot, because a member initialiser needs one
    // expression. Everything but the key keeps its default.
    Client client{transport, nullptr, [] {
                      ClientOptions o;
                      o.publishableKey = QStringLiteral("pk_test");
                      return o;
                  }()};
};

TEST_F(QueryTest, ReadCarriesSelectFiltersOrderAndLimitInOrder)
{
    // request() only builds the request, so there is nothing to wait for and the transport is not
    // involved.
    const auto request = client.from(QStringLiteral("quotes"))
                             .select(QStringLiteral("*, customers(*)"))
                             .eq(QStringLiteral("company_id"), "c1")
                             .eq(QStringLiteral("number"), 7)
                             .order(QStringLiteral("is_favorite"), false)
                             .order(QStringLiteral("created_at"), true)
                             .limit(300)
                             .request("GET");
    EXPECT_EQ(request.method, QByteArray("GET"));
    EXPECT_EQ(request.path, QStringLiteral("/rest/v1/quotes"));
    // Pairs are compared in order. Filters stay separate entries, but the two order calls merge
    // into one: false gives desc, true gives asc, and nullslast is added when the call does not
    // say otherwise.
    EXPECT_EQ(request.query, (Pairs{{"select", "*, customers(*)"},
                                    {"company_id", "eq.c1"},
                                    {"number", "eq.7"},
                                    {"order", "is_favorite.desc.nullslast,created_at.asc.nullslast"},
                                    {"limit", "300"}}));
    // Only calls that want a single object set this header, as the test of single() shows.
    EXPECT_FALSE(request.headers.contains("accept"));
}

TEST_F(QueryTest, FilterForms)
{
    const struct
    {
        const char *name;
        std::function<void(Query &)> build;
        Pairs expected;
    } cases[] = {
        {"eq null is is.null", [](Query &q) { q.eq("quote_id", nullptr); }, {{"quote_id", "is.null"}}},
        {"is true", [](Query &q) { q.is("is_active", true); }, {{"is_active", "is.true"}}},
        {"not is null", [](Query &q) { q.isNot("sent_at", nullptr); }, {{"sent_at", "not.is.null"}}},
        {"in quotes every value",
         [](Query &q) {
             // Each value is quoted so that the comma and bracket in b,c) do not end the item or
             // the list. Inner quotes get a backslash, and the number 5 is sent as "5".
             q.in("item_id", Json::array({"a", "b,c)", "say \"x\"", 5}));
         },
         {{"item_id", "in.(\"a\",\"b,c)\",\"say \\\"x\\\"\",\"5\")"}}},
        {"or ilike keeps wildcards and quotes the text",
         [](Query &q) {
             // The brackets and comma of the text are protected by the quotes, while *, % and _
             // pass through unchanged.
             q.orIlike({{"name", "*Ana, (B)*"}, {"phone", "*50%_*"}});
         },
         {{"or", "(name.ilike.\"*Ana, (B)*\",phone.ilike.\"*50%_*\")"}}},
        {"eq text is not quoted", [](Query &q) { q.eq("name", "a,b.c"); }, {{"name", "eq.a,b.c"}}},
        {"order nulls first on request",
         [](Query &q) { q.order("sort", true, true); },
         {{"order", "sort.asc.nullsfirst"}}},
    };
    for (const auto &c : cases) {
        // Names the case in any failure message, since all cases share the same check.
        SCOPED_TRACE(c.name);
        // A new query for each case keeps filters from one out of the next.
        Query query = client.from(QStringLiteral("t"));
        c.build(query);
        EXPECT_EQ(query.request("GET").query, c.expected);
    }
}

TEST_F(QueryTest, BadFilterValuesAreRefusedBeforeAnythingIsSent)
{
    // Nothing is awaited here: the builder throws as soon as it gets the value. is() refuses text,
    // in() needs an array, and eq() refuses an object.
    EXPECT_THROW(client.from("t").is("a", "yes"), std::invalid_argument);
    EXPECT_THROW(client.from("t").in("a", "x"), std::invalid_argument);
    EXPECT_THROW(client.from("t").eq("a", Json::object()), std::invalid_argument);
}

TEST_F(QueryTest, SingleSendsObjectAcceptHeaderAndReturnsTheObject)
{
    transport.handler = [](const backend::Request &) {
        return backend::Response::json(200, Json{{"id", "q1"}});
    };
    const Json row = test::waitFor(client.from("quotes").eq("id", "q1").single());
    EXPECT_EQ(row, (Json{{"id", "q1"}}));
    ASSERT_EQ(transport.requests.size(), 1);
    EXPECT_EQ(transport.requests[0].header("accept"), QByteArray("application/vnd.mirovel.object+json"));
    EXPECT_EQ(transport.requests[0].header("apikey"), QByteArray("pk_test"));
    // No session means no authorization header, while the key is still sent.
    EXPECT_FALSE(transport.requests[0].headers.contains("authorization"));
}

TEST_F(QueryTest, CountIsAHeadWithExactCount)
{
    transport.handler = [](const backend::Request &) {
        auto response = backend::Response::empty(200);
        // The body is empty, so the total can only come from this header. It is the number after
        // the slash, 3, and not the end of the range, 2.
        response.headers.append(std::pair<QByteArray, QByteArray>("Content-Range", "0-2/3"));
        return response;
    };
    const qint64 total = test::waitFor(client.from("visits").select("id").isNot("sent_at", nullptr).count());
    EXPECT_EQ(total, 3);
    EXPECT_EQ(transport.requests[0].method, QByteArray("HEAD"));
    EXPECT_EQ(transport.requests[0].header("prefer"), QByteArray("count=exact"));
}

TEST_F(QueryTest, WritesCarryPreferTokensBodyAndConflictKey)
{
    const Json row{{"id", "i1"}, {"name", "W"}};
    // Each call is stored as a function and started inside the loop, after the records have been
    // cleared. Starting it while building the table would record its request too early.
    const struct
    {
        const char *name;
        QByteArray method;
        QByteArray prefer;
        Pairs query;
        std::function<QCoro::Task<Json>(Client &)> call;
    } cases[] = {
        {"insert",
         "POST",
         "return=representation",
         {},
         [&](Client &c) { return c.from("quote_items").insert(row); }},
        {"insert minimal",
         "POST",
         "return=minimal",
         {},
         [&](Client &c) { return c.from("quote_items").minimal().insert(row); }},
        {"upsert on key",
         "POST",
         "return=representation,resolution=merge-duplicates",
         {{"on_conflict", "company_id,kind"}},
         [&](Client &c) { return c.from("company_assets").onConflict("company_id,kind").upsert(row); }},
        {"update",
         "PATCH",
         "return=representation",
         {{"id", "eq.i1"}},
         [&](Client &c) {
             return c.from("quote_items").eq("id", "i1").update(Json{{"name", "W"}});
         }},
        {"delete",
         "DELETE",
         "return=minimal",
         {{"id", "eq.i1"}},
         [&](Client &c) { return c.from("quote_items").eq("id", "i1").minimal().remove(); }},
    };
    // An empty 204 gives a null Json for every case, even those that asked for the row back.
    transport.handler = [](const backend::Request &) { return backend::Response::empty(204); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves only this case's request in the list, so index 0 is the right one.
        transport.requests.clear();
        EXPECT_TRUE(test::waitFor(c.call(client)).is_null());
        ASSERT_EQ(transport.requests.size(), 1);
        const auto &sent = transport.requests[0];
        EXPECT_EQ(sent.method, c.method);
        EXPECT_EQ(sent.header("prefer"), c.prefer);
        EXPECT_EQ(sent.query, c.query);
        // A delete has no body, so only the other methods are checked for one and for its type.
        if (c.method != "DELETE") {
            EXPECT_EQ(sent.header("content-type"), QByteArray("application/json"));
            EXPECT_FALSE(sent.body.isEmpty());
        }
    }
}

TEST_F(QueryTest, CallerLimitReachesTheTransport)
{
    // The transport is given the time left when the request is sent, not the limit as written, so
    // the checks below allow a range. For 12000 ms, anything above 11000 and up to 12000 passes.
    test::waitFor(client.from("quotes").timeLimit(std::chrono::milliseconds(12000)).get());
    test::waitFor(client.rpc("recalc_quote", Json{{"p_quote", "q"}}, std::chrono::milliseconds(20000)));
    // Without a limit of its own, the call falls back to the default from the options.
    test::waitFor(client.invoke("read-sketch", Json{{"image", "x"}}));
    ASSERT_EQ(transport.limits.size(), 3);
    EXPECT_EQ(transport.requests[2].path, QStringLiteral("/functions/v1/read-sketch"));
    EXPECT_LE(transport.limits[2], client.options().defaultLimit);
    EXPECT_GT(transport.limits[2], client.options().defaultLimit - std::chrono::milliseconds(1000));
    EXPECT_LE(transport.limits[0].count(), 12000);
    EXPECT_GT(transport.limits[0].count(), 11000);
    EXPECT_LE(transport.limits[1].count(), 20000);
    EXPECT_GT(transport.limits[1].count(), 19000);
    EXPECT_EQ(transport.requests[1].path, QStringLiteral("/rest/v1/rpc/recalc_quote"));
    // Arguments are sent as compact JSON, with no spaces.
    EXPECT_EQ(transport.requests[1].body, QByteArray("{\"p_quote\":\"q\"}"));
}

TEST_F(QueryTest, NonSuccessBecomesBackendError)
{
    transport.handler = [](const backend::Request &) {
        // The status of the response ends up in status(), while the code and message in its body
        // make up what().
        return test::errorResponse(406, "single_row_expected",
                                   "JSON object requested, multiple (or no) rows returned");
    };
    try {
        test::waitFor(client.from("quotes").eq("id", "x").single());
        FAIL() << "expected BackendError";
    } catch (const BackendError &error) {
        EXPECT_EQ(error.status(), 406);
        EXPECT_STREQ(error.what(),
                     "single_row_expected: JSON object requested, multiple (or no) rows returned");
    }
}

} // namespace
} // namespace mirovel::client
