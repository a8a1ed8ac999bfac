/*
 * Checks how the table endpoint answers reads: embedding, ordering, filters, searches, limits,
 * counts and refusals. Requests go straight to the endpoint object through the fixture's call()
 * and get(), with a caller made by hand. Most expectations rest on the three customers and three
 * quotes that SetUp inserts, so changing one of these rows shifts results in many tests. The
 * parameterised suites share one seeded store among their cases, while the plain tests get a store
 * each and may add rows or change settings. The last test calls the pattern matcher directly,
 * without a store.
 */
#include "backend/request_deadline.h"
#include "rest_fixture.h"

#include <QRegularExpression>
#include <chrono>
#include <map>
#include <utility>
#include <vector>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

// Seeds rows whose values tell similar rules apart. The quote numbers B, a and A separate bytewise
// order from an order that ignores case, and q2, without title and customer, covers nulls in
// sorting, filtering and embedding.
class RestReadTest : public RestFixture
{
protected:
    void SetUp() override
    {
        // Has to run first, as it sets lent. A lent store already holds the rows below, which must
        // not be inserted a second time.
        RestFixture::SetUp();
        if (lent)
            return;
        addCompany("c1");
        addMember("c1", "u1", "owner");
        insert("customers", {{"id", "k1"}, {"company_id", "c1"}, {"name", "Ana Berisha"}, {"phone", "111"}});
        insert("customers",
               {{"id", "k2"}, {"company_id", "c1"}, {"name", "BERISHA & Co"}, {"city", "Tirana"}});
        // The accented letters test case folding beyond ASCII, and the % and _ in the name let a
        // search tell escaped wildcards from real ones.
        insert("customers",
               {{"id", "k3"}, {"company_id", "c1"}, {"name", "Ćevap 50%_off"}, {"city", "Shkodër"}});
        insert(
            "quotes",
            {{"id", "q1"}, {"company_id", "c1"}, {"customer_id", "k1"}, {"number", "B"}, {"title", "beta"}});
        insert("quotes", {{"id", "q2"},
                          {"company_id", "c1"},
                          {"customer_id", nullptr},
                          {"number", "a"},
                          {"title", nullptr}});
        insert(
            "quotes",
            {{"id", "q3"}, {"company_id", "c1"}, {"customer_id", "k2"}, {"number", "A"}, {"title", "alpha"}});
    }

    // Keeps the order of the rows, so comparing its result checks the sorting as well as the
    // selection.
    static QStringList ids(const Json &rows, const char *column = "id")
    {
        QStringList out;
        for (const Json &row : rows)
            out.append(QString::fromStdString(row[column].get<std::string>()));
        return out;
    }

    // Must carry the user id that SetUp makes the owner of c1.
    const Caller owner = caller(QStringLiteral("u1"));
};

} // namespace

TEST_F(RestReadTest, EmbedsManyToOneAsObjectOrNullInSelectOrder)
{
    const Json rows =
        get(QStringLiteral("quotes?select=number,customers(name,phone),id&order=id.asc"), owner);
    ASSERT_EQ(rows.size(), 3u);
    // Comparing the dumped text checks the key order too: customers stands between number and id,
    // as in the select list.
    EXPECT_EQ(rows[0].dump(), R"({"number":"B","customers":{"name":"Ana Berisha","phone":"111"},"id":"q1"})");
    EXPECT_TRUE(rows[1]["customers"].is_null());
    EXPECT_EQ(rows[2]["customers"]["name"], "BERISHA & Co");
}

TEST_F(RestReadTest, APageWithTimesAndEmbedsMatchesTheWholeListCutToItsLength)
{
    // On PostgreSQL a limited page with times is cut from raw values and its own rows written out
    // afterwards; the page must be the whole list's head, in its order, times in the wire format.
    const QRegularExpression wireTime(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));
    // The seeded rows share one status and one created_at, so created_at.desc is a tie of all
    // three, and status.asc leaves the decision to number. The page must break such ties just as
    // the whole list does.
    for (const char *order :
         {"title.desc", "title.asc.nullsfirst", "number.asc", "status.asc,number.desc", "created_at.desc"}) {
        SCOPED_TRACE(order);
        const QString list = QStringLiteral("quotes?select=id,created_at,customers(name,created_at)&order=") +
                             QLatin1String(order);
        const Json whole = get(list, owner);
        const Json page = get(list + QStringLiteral("&limit=2"), owner);
        ASSERT_EQ(whole.size(), 3u);
        ASSERT_EQ(page.size(), 2u);
        EXPECT_EQ(page[0], whole[0]);
        EXPECT_EQ(page[1], whole[1]);
        for (const Json &row : page) {
            EXPECT_TRUE(
                wireTime.match(QString::fromStdString(row["created_at"].get<std::string>())).hasMatch())
                << row.dump();
            // q2 has no customer and does reach the page: title.desc, for example, gives q2 and
            // q1.
            if (!row["customers"].is_null())
                EXPECT_TRUE(
                    wireTime.match(QString::fromStdString(row["customers"]["created_at"].get<std::string>()))
                        .hasMatch());
        }
    }
}

TEST_F(RestReadTest, OnlyAPageOfAnOwnersListInItsIndexOrderKeepsItsPlanOnPostgreSql)
{
    // A page of one company's list in the order of its list index walks the index's first entries
    // for a company of any size, so PostgreSQL keeps one plan for it (no planning at each read);
    // every other read is planned for its values, as its plan may depend on the company's size.
    if (store->dialect().kind() != SqlDialect::Kind::Postgres)
        GTEST_SKIP() << "SQLite plans every statement when it is prepared";
    struct Case
    {
        const char *name;
        const char *target;
        // Whether each run is expected to use the generic plan instead of one made for its values.
        bool kept;
    };
    // The kept reads filter by the company alone and sort by created_at with nulls last. Each of
    // the others misses at least one of these conditions.
    const std::vector<Case> cases = {
        {"newest first with customers",
         "quotes?select=*,customers(*)&company_id=eq.c1&order=created_at.desc.nullslast&limit=2", true},
        {"newest first, some columns",
         "quotes?select=id,title&company_id=eq.c1&order=created_at.desc.nullslast&limit=2", true},
        {"customers newest first",
         "customers?select=*&company_id=eq.c1&order=created_at.desc.nullslast&limit=2", true},
        {"filtered by more than the company",
         "quotes?select=*,customers(*)&company_id=eq.c1&status=eq.draft&order=created_at.desc&limit=2",
         false},
        {"ordered without an index", "quotes?select=*&company_id=eq.c1&order=title.desc&limit=2", false},
        {"empties first", "quotes?select=*&company_id=eq.c1&order=created_at.desc.nullsfirst&limit=2", false},
        {"every company of the caller", "quotes?select=*&order=created_at.desc&limit=2", false},
    };
    // The page statements prepared on the store's connection, with how often each plan was used.
    const auto prepared = [&] {
        std::map<QString, std::pair<int, int>> statements;
        // PostgreSQL lists only the prepared statements of the session that asks, so this has to
        // go through the same store connection that serves the requests.
        StoreQuery query =
            store->exec(QStringLiteral("SELECT name, generic_plans, custom_plans FROM "
                                       "pg_prepared_statements WHERE statement LIKE '%LIMIT%'"));
        while (query.next())
            statements[query.value(0).toString()] = {query.value(1).toInt(), query.value(2).toInt()};
        return statements;
    };
    // Left to itself, PostgreSQL plans the first five runs for their values. So 7 generic plans in
    // 7 runs show that the kept plan is used from the very first, and 7 custom ones that no switch
    // happens from the sixth on.
    constexpr int runs = 7; // past the five runs after which PostgreSQL may choose a plan of its own
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Statements of earlier cases stay prepared, so the snapshot lets a case look only at what
        // it adds itself.
        const auto before = prepared();
        for (int run = 0; run < runs; ++run) {
            const RequestDeadline deadline(std::chrono::seconds(10));
            const Response response = call("GET", QLatin1String(c.target), owner);
            ASSERT_EQ(response.status, 200) << response.body.toStdString();
            EXPECT_EQ(response.bodyJson().size(), 2u);
        }
        std::vector<std::pair<int, int>> added;
        for (const auto &[name, plans] : prepared()) {
            if (!before.count(name))
                added.push_back(plans);
        }
        // The seven runs must share one statement. A new case therefore needs a query whose SQL no
        // earlier case has prepared, or nothing would be added here.
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added[0], c.kept ? std::pair(runs, 0) : std::pair(0, runs));
    }
}

TEST_F(RestReadTest, StarGivesEveryColumnButHiddenOnes)
{
    // The %20 puts a space after the comma, which the select list has to accept.
    const Json rows = get(QStringLiteral("quotes?select=*,%20customers(*)&id=eq.q1"), owner);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].contains("public_token"));
    EXPECT_FALSE(rows[0].contains("public_token_hash"));
    // SetUp gives the quote none of these three columns, so the values are defaults; services must
    // come back as a JSON array, not as text.
    EXPECT_EQ(rows[0]["status"], "draft");
    EXPECT_EQ(rows[0]["services"], Json::array());
    EXPECT_EQ(rows[0]["vat_rate"], 18.0);
    EXPECT_EQ(rows[0]["customers"]["id"], "k1");
    // The embedded object comes last, after every column, as the select list puts it.
    EXPECT_EQ(std::prev(rows[0].end()).key(), "customers");
}

TEST_F(RestReadTest, EmbedsOneToManyAsArraysTwoLevelsDeep)
{
    // Only q1 gets items. That leaves k1 with a quote and two items, k2 with the quote q3 that has
    // none, and k3 without quotes.
    insert("quote_items", {{"id", "i1"},
                           {"company_id", "c1"},
                           {"quote_id", "q1"},
                           {"kind", "window"},
                           {"qty", 1},
                           {"design", Json::object()},
                           {"position", "1"}});
    insert("quote_items", {{"id", "i2"},
                           {"company_id", "c1"},
                           {"quote_id", "q1"},
                           {"kind", "door"},
                           {"qty", 2},
                           {"design", Json::object()},
                           {"position", "2"}});
    const Json rows =
        get(QStringLiteral("customers?select=id,quotes(id,quote_items(id,qty))&order=id.asc"), owner);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(
        rows[0].dump(),
        R"({"id":"k1","quotes":[{"id":"q1","quote_items":[{"id":"i1","qty":1},{"id":"i2","qty":2}]}]})");
    // A relation to many without rows gives an empty array, whereas a missing customer of a quote
    // gives null.
    EXPECT_EQ(rows[2]["quotes"], Json::array());
}

// The query is appended to the target as it stands, so reserved characters in it are already
// percent-encoded. The name becomes part of the test's name, where GoogleTest accepts only
// letters, digits and underscores.
struct FilterCase
{
    const char *name;
    const char *query;
    QStringList expected; // ids in order
};

class RestFilterTest : public RestReadTest, public ::testing::WithParamInterface<FilterCase>
{
protected:
    // The cases only send GETs, so one seeded store can serve them. A case that changed a row
    // would change what the next ones read.
    bool keptForTheSuite() const override { return true; }
};

TEST_P(RestFilterTest, SelectsAndOrdersRows)
{
    const FilterCase &c = GetParam();
    const Response response =
        call("GET", QStringLiteral("quotes?select=id&") + QString::fromUtf8(c.query), owner);
    // Stops on a refusal, whose body is an error object and not the array of rows that ids()
    // walks.
    ASSERT_EQ(response.status, 200) << response.body.toStdString();
    EXPECT_EQ(ids(response.bodyJson()), c.expected);
}

// In in_quoted the list decodes to "A","x,y": the quoted comma does not split, so there are two
// values and only q3 matches. Sorting title.desc puts the null first and gives q2, q1 (beta), q3
// (alpha). In two_keys all statuses are equal, so number.desc decides: a, B, A, which is q2, q1,
// q3. A limit of 0 means no rows, not no limit. The last case has an empty query, whose leftover &
// call() skips, and expects the rows in key order.
INSTANTIATE_TEST_SUITE_P(
    Filters, RestFilterTest,
    ::testing::Values(FilterCase{"eq", "number=eq.A", {"q3"}},
                      FilterCase{"in", "id=in.(q1,q3)&order=id.asc", {"q1", "q3"}},
                      FilterCase{"in_quoted", "number=in.(%22A%22,%22x,y%22)", {"q3"}},
                      FilterCase{"is_null", "customer_id=is.null", {"q2"}},
                      FilterCase{"not_is_null", "customer_id=not.is.null&order=id.desc", {"q3", "q1"}},
                      FilterCase{"order_bytewise", "order=number.asc", {"q3", "q1", "q2"}}, // "A" < "B" < "a"
                      FilterCase{"order_nulls_last", "order=title.asc.nullslast", {"q3", "q1", "q2"}},
                      FilterCase{"order_nulls_first", "order=title.asc.nullsfirst", {"q2", "q3", "q1"}},
                      FilterCase{"desc_default_nulls_first", "order=title.desc", {"q2", "q1", "q3"}},
                      FilterCase{"two_keys", "order=status.asc,number.desc", {"q2", "q1", "q3"}},
                      FilterCase{"limit", "order=number.asc&limit=2", {"q3", "q1"}},
                      FilterCase{"limit_zero", "limit=0", {}},
                      FilterCase{"no_order_is_key_order", "", {"q1", "q2", "q3"}}),
    [](const auto &info) { return std::string(info.param.name); });

struct SearchCase
{
    const char *name;
    // Named with an underscore because or is a reserved word in C++. The text is written
    // unencoded; the test encodes it.
    const char *or_;
    QStringList expected;
};

class RestSearchTest : public RestReadTest, public ::testing::WithParamInterface<SearchCase>
{
protected:
    // These cases only read as well, so they can share the first one's store.
    bool keptForTheSuite() const override { return true; }
};

TEST_P(RestSearchTest, MatchesCaseInsensitivePatterns)
{
    const SearchCase &c = GetParam();
    // The whole value is encoded because call() splits the query at each & before it decodes the
    // parts. Unencoded, the pattern "*&, co*" would be cut in two at its &.
    const QString target = QStringLiteral("customers?select=id&order=id.asc&or=") +
                           QString::fromUtf8(QUrl::toPercentEncoding(QString::fromUtf8(c.or_)));
    const Response response = call("GET", target, owner);
    ASSERT_EQ(response.status, 200) << response.body.toStdString();
    EXPECT_EQ(ids(response.bodyJson()), c.expected);
}

// Both * and % stand for any run of characters and _ for exactly one, so an_ berisha finds Ana
// Berisha. The pattern %co has to reach the end of the name and finds BERISHA & Co. Double quotes
// keep the comma of "*&, co*" from ending the condition. In escaped_wildcard the doubled
// backslashes are C++ escapes: the pattern is *50\%\_off and matches the literal 50%_off of k3. An
// apostrophe is plain text that no name contains, so the answer is an empty list with status 200.
INSTANTIATE_TEST_SUITE_P(
    Search, RestSearchTest,
    ::testing::Values(SearchCase{"any_column", "(name.ilike.*berisha*,city.ilike.*berisha*)", {"k1", "k2"}},
                      SearchCase{"percent", "(name.ilike.%co)", {"k2"}},
                      SearchCase{"unicode_folding", "(name.ilike.ćevap*,city.ilike.*SHKODËR)", {"k3"}},
                      SearchCase{"underscore_one_char", "(name.ilike.an_ berisha)", {"k1"}},
                      SearchCase{
                          "quoted_value_with_comma", "(name.ilike.\"*&, co*\",city.ilike.tirana)", {"k2"}},
                      SearchCase{"escaped_wildcard", "(name.ilike.*50\\%\\_off)", {"k3"}},
                      SearchCase{"quote_in_pattern_is_data", "(name.ilike.\"*'*\")", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RestReadTest, SearchLimitAndCountFollowThePattern)
{
    const Response response =
        call("GET", QStringLiteral("customers?select=id&or=(name.ilike.*a*)&order=id.desc&limit=1"), owner,
             nullptr, {{"prefer", "count=exact"}});
    // All three names contain an a in one case or the other, and k3 comes first in descending
    // order. The range 0-0/3 covers the one row sent, while its total still counts every match and
    // not just the limited page.
    EXPECT_EQ(ids(response.bodyJson()), QStringList{QStringLiteral("k3")});
    EXPECT_EQ(response.header("content-range"), "0-0/3");
    // Without a count the reading stops at the limit's last match: the same first rows, in order.
    const Response firstTwo =
        call("GET", QStringLiteral("customers?select=id&or=(name.ilike.*a*)&order=id.desc&limit=2"), owner);
    EXPECT_EQ(ids(firstTwo.bodyJson()), (QStringList{QStringLiteral("k3"), QStringLiteral("k2")}));
}

TEST_F(RestReadTest, SingleObjectModeWantsExactlyOneRow)
{
    const QHash<QByteArray, QByteArray> single{{"accept", "application/vnd.mirovel.object+json"}};
    const Response one =
        call("GET", QStringLiteral("quotes?select=id,number&id=eq.q1"), owner, nullptr, single);
    EXPECT_EQ(one.status, 200);
    EXPECT_EQ(one.bodyJson().dump(), R"({"id":"q1","number":"B"})");
    // The first target matches no row and the second matches three; both get the same refusal.
    for (const QString &target : {QStringLiteral("quotes?id=eq.none"), QStringLiteral("quotes")}) {
        SCOPED_TRACE(target.toStdString());
        const Response refused = call("GET", target, owner, nullptr, single);
        EXPECT_EQ(refused.status, 406);
        EXPECT_EQ(code(refused), QStringLiteral("single_row_expected"));
        EXPECT_EQ(refused.bodyJson()["message"], "JSON object requested, multiple (or no) rows returned");
    }
}

TEST_F(RestReadTest, CountGivesContentRangeAndHeadNoBody)
{
    const QHash<QByteArray, QByteArray> count{{"prefer", "count=exact"}};
    const Response limited = call("GET", QStringLiteral("quotes?select=id&limit=2"), owner, nullptr, count);
    // Positions start at 0 and include the last one, so two of three rows read 0-1/3. Below, q2
    // alone reads 0-0/1, and an empty result has * in place of the positions.
    EXPECT_EQ(limited.header("content-range"), "0-1/3");
    const Response head =
        call("HEAD", QStringLiteral("quotes?select=id&customer_id=is.null"), owner, nullptr, count);
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.isEmpty());
    EXPECT_EQ(head.header("content-range"), "0-0/1");
    const Response none = call("HEAD", QStringLiteral("quotes?select=id&id=eq.zzz"), owner, nullptr, count);
    EXPECT_EQ(none.header("content-range"), "*/0");
}

TEST_F(RestReadTest, MaxRowsSettingCapsTheAnswer)
{
    // Changed after the endpoint was made, and still expected to count for the next request. This
    // suite hands no store on; one that did would pass the changed setting to its later cases.
    settings.maxRows = 2;
    // The smaller number wins: the cap cuts 3 quotes to 2, and limit=1 cuts them to 1.
    EXPECT_EQ(get(QStringLiteral("quotes?select=id"), owner).size(), 2u);
    EXPECT_EQ(get(QStringLiteral("quotes?select=id&limit=1"), owner).size(), 1u);

    // Stock on hand is never cut: one row per article, every article counts.
    for (const char *article : {"a1", "a2", "a3"}) {
        insert("articles", {{"id", article},
                            {"company_id", "c1"},
                            {"code", article},
                            {"name", article},
                            {"kind", "frame"},
                            {"unit", "m"}});
        insert("stock_moves",
               {{"company_id", "c1"}, {"article_id", article}, {"kind", "purchase"}, {"qty", 2}});
    }
    // All 3 rows come back despite the cap of 2, while a limit in the request itself still cuts
    // them to 1.
    EXPECT_EQ(get(QStringLiteral("stock_levels?select=article_id,on_hand&order=article_id"), owner).size(),
              3u);
    EXPECT_EQ(get(QStringLiteral("stock_levels?select=article_id&limit=1"), owner).size(), 1u);
}

struct RefusalCase
{
    const char *name;
    QByteArray method;
    const char *target;
    int status;
    const char *code;
};

class RestRefusalTest : public RestReadTest, public ::testing::WithParamInterface<RefusalCase>
{
protected:
    // A refused request leaves the rows as they were, which lets the cases share one store.
    bool keptForTheSuite() const override { return true; }
};

// Hostile or malformed names are refused by the schema check with a clear error, never as a store failure.
TEST_P(RestRefusalTest, RefusesBeforeAnySql)
{
    const RefusalCase &c = GetParam();
    const Response response = call(c.method, QString::fromUtf8(c.target), owner);
    EXPECT_EQ(response.status, c.status) << response.body.toStdString();
    EXPECT_EQ(code(response), QString::fromLatin1(c.code));
    // Reads the store directly, not through the endpoint, to see that the table and its three
    // seeded rows are still there. A case that added or removed a quote would also upset the cases
    // after it.
    EXPECT_EQ(count("quotes"), 3);
}

// Internal tables get the same 404 as names that do not exist, and hidden columns the same code as
// unknown ones, while closed tables get a 403. In filter_unknown_column, call() splits at the
// first raw = and decodes the key to 1=1 OR id, which is then looked up as a column name and not
// found. The select in too_deep nests three relations, one more than the embedding test reads. Two
// sort keys are accepted in the filter suite; four are refused here.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RestRefusalTest,
    ::testing::Values(
        RefusalCase{"unknown_table", "GET", "sqlite_master", 404, "42P01"},
        RefusalCase{"table_with_sql", "GET", "quotes;DROP%20TABLE%20quotes", 404, "42P01"},
        RefusalCase{"internal_table", "GET", "auth_users", 404, "42P01"},
        RefusalCase{"internal_counters", "GET", "counters", 404, "42P01"},
        RefusalCase{"closed_table", "GET", "quote_emails", 403, "42501"},
        RefusalCase{"operator_table", "GET", "social_posts", 403, "42501"},
        RefusalCase{"unknown_column", "GET", "quotes?select=id,secret", 400, "42703"},
        RefusalCase{"hidden_column", "GET", "quotes?select=public_token_hash", 400, "42703"},
        RefusalCase{"column_with_sql", "GET", "quotes?select=id%22%20FROM%20quotes--", 400, "bad_select"},
        RefusalCase{"select_with_semicolon", "GET", "quotes?select=id;DELETE", 400, "bad_select"},
        RefusalCase{"unknown_relation", "GET", "quotes?select=*,sqlite_master(*)", 400, "42703"},
        RefusalCase{"internal_relation", "GET", "profiles?select=*,auth_users(*)", 400, "42703"},
        RefusalCase{"relation_with_sql", "GET", "quotes?select=*,customers(name%20FROM%20x)", 400,
                    "bad_select"},
        RefusalCase{"too_deep", "GET", "customers?select=quotes(quote_items(quote_item_costs(*)))", 400,
                    "bad_select"},
        RefusalCase{"unbalanced", "GET", "quotes?select=customers(name", 400, "bad_select"},
        RefusalCase{"filter_unknown_column", "GET", "quotes?1%3D1%20OR%20id=eq.x", 400, "42703"},
        RefusalCase{"filter_hidden_column", "GET", "quotes?public_token_hash=eq.x", 400, "42703"},
        RefusalCase{"filter_unknown_operator", "GET", "quotes?number=like.A", 400, "bad_filter"},
        RefusalCase{"filter_bad_integer", "GET", "quote_items?qty=eq.two", 400, "22P02"},
        RefusalCase{"filter_bad_is", "GET", "quotes?number=is.maybe", 400, "bad_filter"},
        RefusalCase{"or_without_ilike", "GET", "customers?or=(name.eq.x)", 400, "bad_filter"},
        RefusalCase{"or_unknown_column", "GET", "customers?or=(nope.ilike.x)", 400, "42703"},
        RefusalCase{"order_unknown_column", "GET", "quotes?order=random()", 400, "42703"},
        RefusalCase{"order_with_sql", "GET", "quotes?order=number.asc;DROP", 400, "bad_filter"},
        RefusalCase{"order_four_keys", "GET", "quotes?order=id,number,title,status", 400, "bad_filter"},
        RefusalCase{"limit_negative", "GET", "quotes?limit=-1", 400, "bad_filter"},
        RefusalCase{"offset", "GET", "quotes?offset=1", 400, "bad_filter"},
        RefusalCase{"on_conflict_unknown", "POST", "quotes?on_conflict=x%20y", 400, "42703"}),
    [](const auto &info) { return std::string(info.param.name); });

// Tests the matcher without a store, so a failure here points to the pattern rules and not to the
// query around them.
TEST(IlikeTest, MatchesLikeTheWireGrammar)
{
    struct Case
    {
        const char *text;
        const char *pattern;
        bool matches;
    };
    // A pattern must cover the whole text, so an does not match Ana. % also matches an empty text,
    // but _ needs one character. The later rows make the matcher try again: for *sip* in
    // mississippi, the si of the first sis fails at its last letter, and the search must go on to
    // the sip further right. The last pattern needs four a's where the text has three, so it must
    // end in false after all attempts.
    const Case cases[] = {
        {"Ana", "ana", true},
        {"Ana", "an", false},
        {"Ana", "%", true},
        {"", "%", true},
        {"", "_", false},
        {"abc", "a_c", true},
        {"abc", "*c", true},
        {"a%c", "a\\%c", true},
        {"abc", "a\\%c", false},
        {"ÇAJ", "çaj", true},
        {"mississippi", "*sip*", true},
        {"mississippi", "*ss*ss*pi", true},
        {"aaa", "%a%a%a%a", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " ~ " + c.pattern);
        EXPECT_EQ(ilikeMatches(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.matches);
    }
}
