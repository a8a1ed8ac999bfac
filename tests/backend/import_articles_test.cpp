/*
 * Runs the article import and the single-article save through the service's procedure calls, then
 * compares the reply with what the store really holds. A base fixture sets up a company with one
 * known article, a managing owner and a sales member, and offers helpers that read the tables
 * directly. Two fixtures build on it: one starts the service on a store with an older schema and
 * points the helpers at the company found there, the other calls the save procedure. The tests
 * lean on the fixture's starting values, price 5 and cost 2, to tell an untouched row from a
 * written one.
 */
#include "backend/json_text.h"
#include "backend/procedures.h"
#include "backend/rows.h"
#include "migration_steps.h"
#include "query_plan.h"
#include "service_fixture.h"

#include <QTemporaryDir>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

/** An owner's company with one article "P-1" (cost 2) and a sales member. */
class ImportArticlesTest : public ServiceFixture
{
protected:
    // Rows are written straight into the store, so the starting state does not depend on the
    // procedures under test. The base SetUp must come first, since it provides the service whose
    // store is used here.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        owner = confirmedUser(QStringLiteral("owner@b.co"));
        company = companyOf(owner);
        seller = confirmedUser(QStringLiteral("seller@b.co"));
        insertRow(service().store(), QStringLiteral("memberships"),
                  Json{{"company_id", company.toStdString()},
                       {"user_id", seller.id.toStdString()},
                       {"role", "sales"},
                       {"is_active", true}});
        // The price and name stored here are the values later tests expect to find again after a
        // refused, failed or partial import.
        const Json article = insertRow(service().store(), QStringLiteral("articles"),
                                       Json{{"company_id", company.toStdString()},
                                            {"code", "P-1"},
                                            {"name", "Old name"},
                                            {"kind", "frame"},
                                            {"unit", "m"},
                                            {"sell_price", 5.0}});
        // The id is kept to read the cost by article and to prove that an update keeps the same
        // row rather than replacing it.
        known = QString::fromStdString(article["id"].get<std::string>());
        insertRow(service().store(), QStringLiteral("article_costs"),
                  Json{{"company_id", company.toStdString()},
                       {"article_id", known.toStdString()},
                       {"cost_price", 2.0}});
    }

    // Passes the rows on unchecked, so that tests can also send something that is no list.
    Response import(const Json &rows, const TestUser &who)
    {
        return rpc(QStringLiteral("import_articles"),
                   Json{{"p_company", company.toStdString()}, {"p_rows", rows}}, who);
    }

    // Compares the code exactly as stored, letter case included, and gives a null Json when there
    // is no such article. Tests use that null both to prove absence and to show that a code was
    // not stored in other letters.
    Json articleByCode(const char *code)
    {
        const auto row =
            selectRow(service().store(), QStringLiteral("articles"),
                      QStringLiteral("company_id = ? AND code = ?"), {company, QString::fromLatin1(code)});
        return row ? *row : Json();
    }

    // An empty optional means that the article has no cost row, which is a different state from a
    // cost of zero.
    std::optional<double> costOf(const QString &articleId)
    {
        const auto row = selectRow(service().store(), QStringLiteral("article_costs"),
                                   QStringLiteral("article_id = ?"), {articleId});
        return row ? std::optional<double>((*row)["cost_price"].get<double>()) : std::nullopt;
    }

    // Counts the current company only. The -1 can never equal a real count, so a query that yields
    // no row fails the comparison.
    int articleCount()
    {
        StoreQuery query = service().store().exec(
            QStringLiteral("SELECT COUNT(*) FROM articles WHERE company_id = ?"), {company});
        return query.next() ? query.value(0).toInt() : -1;
    }

    // A null price or cost stands for a cell left empty. The kind is always "handle" while P-1 is
    // a "frame", so a test can see whether an import changes the kind of a known article.
    static Json row(const char *code, const char *name, Json price = nullptr, Json cost = nullptr)
    {
        return Json{{"code", code},  {"name", name},   {"kind", "handle"},
                    {"unit", "pcs"}, {"price", price}, {"cost", cost}};
    }

    TestUser owner;
    TestUser seller;
    QString company;
    // Id of the article P-1 in the company that SetUp creates.
    QString known;
};

} // namespace

TEST_F(ImportArticlesTest, NewCodesAreInsertedAndKnownCodesUpdatedWithEveryRowAccountedFor)
{
    // Codes are matched without regard to case: "p-1" finds the stored P-1, and "n-1" repeats N-1
    // from the first row. A blank name counts as missing, and a price given as the text "7" is not
    // taken as a number.
    const Json rows = Json::array({row("N-1", "New handle", 9.0, 4.2), row("p-1", "New name", nullptr, 3.5),
                                   row("N-2", "No price"), row("", "No code"), row("N-3", " "),
                                   row("n-1", "Again in the file", 1.0),
                                   Json{{"code", "N-4"}, {"name", "x"}, {"price", "7"}}});
    const Response response = import(rows, owner);
    ASSERT_EQ(response.status, 200) << response.body.toStdString();
    const Json answer = response.bodyJson();
    // The seven rows split into two inserted (N-1, N-2), one updated (p-1) and four refused, so no
    // row goes unreported.
    EXPECT_EQ(answer["inserted"], 2);
    EXPECT_EQ(answer["updated"], 1);
    EXPECT_EQ(answer["refused"], 4);
    const Json &results = answer["results"];
    ASSERT_EQ(results.size(), rows.size());
    // One entry per row in the file's order. An empty reason means that the reason is not
    // compared, which the loop tests by looking at the first character.
    const std::vector<std::pair<const char *, const char *>> expected{{"inserted", ""},
                                                                      {"updated", ""},
                                                                      {"inserted", ""},
                                                                      {"refused", "missing_code"},
                                                                      {"refused", "missing_name"},
                                                                      {"refused", "duplicate"},
                                                                      {"refused", "bad_number"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i]["status"], expected[i].first);
        if (*expected[i].second) {
            EXPECT_EQ(results[i]["reason"], expected[i].second);
        }
    }

    const Json added = articleByCode("N-1");
    ASSERT_TRUE(added.is_object());
    EXPECT_EQ(added["kind"], "handle");
    EXPECT_EQ(added["unit"], "pcs");
    EXPECT_EQ(added["sell_price"], 9.0);
    EXPECT_EQ(costOf(QString::fromStdString(added["id"].get<std::string>())), 4.2);
    // A new article without a price is stored with 0, unlike a known one, which keeps its old
    // price.
    EXPECT_EQ(articleByCode("N-2")["sell_price"], 0.0);

    // The known article keeps its code, kind and price (none given), takes the name and the cost.
    const Json updated = articleByCode("P-1");
    // The same id shows that the article was updated in place, so whatever refers to it still
    // holds.
    EXPECT_EQ(updated["id"], known.toStdString());
    EXPECT_EQ(updated["name"], "New name");
    EXPECT_EQ(updated["kind"], "frame");
    EXPECT_EQ(updated["sell_price"], 5.0);
    EXPECT_EQ(costOf(known), 3.5);
    EXPECT_EQ(articleCount(), 3);
}

TEST_F(ImportArticlesTest, ALargeImportKeepsEveryRowAcrossItsStatements)
{
    // More rows than several statements hold on either store, with a refusal, a duplicate and the
    // known code right at the places where statements end, and texts that must survive as they are.
    constexpr int count = 12'001;
    // Round 0 makes the first file, round 1 the changed one. Row 4 has price 4.25 and cost 2 at
    // first, then 5.25 and 3. In round 1 every seventh price is empty, and in both rounds every
    // third cost is. Quarters and halves are exact in binary, so the stored values can be compared
    // with ==.
    const auto build = [](int round) {
        Json rows = Json::array();
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            rows.push_back(Json{{"code", "B" + n},
                                {"name", "Article " + n + (round ? " v2" : "")},
                                {"kind", "handle"},
                                {"unit", "pcs"},
                                {"price", i % 7 == 0 && round ? Json() : Json(i + 0.25 + round)},
                                {"cost", i % 3 == 0 ? Json() : Json(i / 2.0 + round)}});
        }
        // Quotes, a backslash, a character outside the basic plane, wildcards and a question mark
        // would each be damaged by careless quoting or by placeholder handling when many rows
        // share a statement.
        rows[1]["name"] = "O'Brien \"Ø\" \\ 🪟 % _ ?";
        rows[5000]["name"] = "";
        // Repeats B4999 from two rows earlier in other letters, with a row refused for its name in
        // between.
        rows[5001]["code"] = "b4999";
        rows[10000]["code"] = "p-1";
        return rows;
    };
    // Lists only the rows that differ from their round's usual status; the rest are inserted in
    // round 0 and updated in round 1.
    const std::map<int, std::pair<const char *, const char *>> special{
        {5000, {"refused", "missing_name"}}, {5001, {"refused", "duplicate"}}, {10000, {"updated", ""}}};

    // The second round imports over what the first one stored, so the order matters: the same
    // codes must now be recognised as known instead of inserted again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const Json rows = build(round);
        const Response response = import(rows, owner);
        ASSERT_EQ(response.status, 200) << response.body.toStdString().substr(0, 300);
        const Json answer = response.bodyJson();
        // Round 0 inserts 12,001 - 3 = 11,998 rows and updates P-1. Round 1 inserts none and
        // updates 11,999, as only the two refused rows drop out.
        EXPECT_EQ(answer["inserted"], round ? 0 : count - 3);
        EXPECT_EQ(answer["updated"], round ? count - 2 : 1);
        EXPECT_EQ(answer["refused"], 2);
        const Json &results = answer["results"];
        ASSERT_EQ(results.size(), std::size_t(count));
        for (int i = 0; i < count; ++i) {
            const auto found = special.find(i);
            const char *status = found != special.end() ? found->second.first
                                 : round                ? "updated"
                                                        : "inserted";
            // Stops at the first wrong row. A shift in the results would otherwise report
            // thousands of failures.
            if (results[i]["status"] != status || (found != special.end() && *found->second.second &&
                                                   results[i]["reason"] != found->second.second)) {
                ADD_FAILURE() << "row " << i << ": " << results[i].dump();
                break;
            }
        }
        // The 11,998 new articles and P-1 make 11,999, the same after both rounds.
        EXPECT_EQ(articleCount(), count - 2);

        // Samples the ends of the file and the neighbours of the special rows. Row 0 is the one
        // sample whose price is empty in round 1, so it must still hold 0.25; rows 0, 222, 9999
        // and 12,000 have no cost.
        for (const int i : {0, 1, 221, 222, 4999, 5002, 9999, 10001, count - 1}) {
            SCOPED_TRACE(i);
            const std::string code = "B" + std::to_string(i);
            const Json stored = articleByCode(code.c_str());
            ASSERT_TRUE(stored.is_object());
            EXPECT_EQ(stored["id"], results[i]["id"]);
            EXPECT_EQ(stored["name"], rows[i]["name"]);
            // A price left empty keeps the one stored before.
            EXPECT_EQ(stored["sell_price"],
                      rows[i]["price"].is_null() ? i + 0.25 : rows[i]["price"].get<double>());
            EXPECT_EQ(stored["kind"], "handle");
            EXPECT_EQ(stored["is_active"], true);
            EXPECT_EQ(costOf(QString::fromStdString(stored["id"].get<std::string>())),
                      i % 3 == 0 ? std::nullopt : std::optional<double>(i / 2.0 + round));
        }
        // The row without a name must leave no article, and the repeated code must not have been
        // stored beside B4999 in small letters.
        EXPECT_EQ(articleByCode("B5000"), Json());
        EXPECT_EQ(articleByCode("b4999"), Json());
        EXPECT_EQ(articleByCode("P-1")["name"], rows[10000]["name"]);
        // Row 10,000 updates the known article, so its cost becomes 5000 and then 5001.
        EXPECT_EQ(costOf(known), 10000 / 2.0 + round);
        StoreQuery costs = service().store().exec(
            QStringLiteral("SELECT COUNT(*) FROM article_costs WHERE company_id = ?"), {company});
        ASSERT_TRUE(costs.next());
        int costed = 1; // the known article's own
        // Leaves out rows without a cost, the nameless row 5000 and row 10,000, whose cost belongs
        // to P-1 and is already counted. Row 5001 needs no exception, as 5001 is divisible by
        // three. The sum is 8000 - 2 + 1 = 7999.
        for (int i = 0; i < count; ++i)
            costed += i % 3 != 0 && i != 5000 && i != 10000;
        EXPECT_EQ(costs.value(0).toInt(), costed);
    }
}

TEST_F(ImportArticlesTest, AKnownArticleThatWouldNotChangeIsLeftAsItIs)
{
    // Each known article is counted as updated, whatever it held; only those the import changes are
    // written (their time of change moves), on every store.
    const Json first = Json::array({row("N-1", "Handle", 9.0, 4.0), row("N-2", "Hinge", 3.0, 1.5),
                                    row("N-3", "Lock", 7.0, 2.0), row("N-4", "Seal", 1.0)});
    ASSERT_EQ(import(first, owner).status, 200);
    const auto stamp = [&](const char *code) { return articleByCode(code)["updated_at"]; };
    // Kept in the order of the cases below, so that one index serves both lists.
    const Json before[] = {stamp("N-1"), stamp("N-2"), stamp("N-3"), stamp("N-4"), stamp("P-1")};
    // Moves the time on between the imports. Otherwise a rewritten article could carry the same
    // stamp as before, and the comparison would prove nothing.
    advance(60);

    struct Case
    {
        Json row;
        // Whether the article's own row has to be rewritten. A change of cost alone does not
        // count, because the cost lives in another table.
        bool written;
        Json price;
        std::optional<double> cost;
    };
    const Case cases[] = {
        {row("N-1", "Handle", 9.0, 4.0), false, 9.0, 4.0},        // all the same
        {row("n-2", "Hinge", nullptr, 1.5), false, 3.0, 1.5},     // no price: the stored one stays
        {row("N-3", "Lock", 7.5, 2.0), true, 7.5, 2.0},           // a new price
        {row("N-4", "Seal strip", 1.0), true, 1.0, std::nullopt}, // a new name
        {row("P-1", "Old name", 5.0, 2.5), false, 5.0, 2.5},      // a new cost only: the article stays
    };
    Json rows = Json::array();
    for (const Case &c : cases)
        rows.push_back(c.row);
    const Response response = import(rows, owner);
    ASSERT_EQ(response.status, 200) << response.body.toStdString();
    const Json answer = response.bodyJson();
    // All five count as updated although only N-3 and N-4 are written: the count says which codes
    // were known, not which rows changed.
    EXPECT_EQ(answer["updated"], 5);
    EXPECT_EQ(answer["inserted"], 0);
    EXPECT_EQ(answer["refused"], 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.row.dump());
        EXPECT_EQ(answer["results"][i]["status"], "updated");
        // Builds the code in the letters it was stored with, so the second case looks up N-2
        // although its row says "n-2".
        const std::string code = i == 4 ? "P-1" : "N-" + std::to_string(i + 1);
        const Json stored = articleByCode(code.c_str());
        EXPECT_EQ(stored["name"], c.row["name"]);
        EXPECT_EQ(stored["sell_price"], c.price);
        EXPECT_EQ(stored["is_active"], true);
        EXPECT_EQ(costOf(QString::fromStdString(stored["id"].get<std::string>())), c.cost);
        if (c.written)
            EXPECT_NE(stored["updated_at"], before[i]);
        else
            EXPECT_EQ(stored["updated_at"], before[i]);
    }
}

TEST_F(ImportArticlesTest, AFileOfNewChangedUnchangedAndRepeatedCodesStoresEachArticleOnceWithItsDefaults)
{
    // K-1 with a cost, K-2 without one, beside the fixture's P-1.
    ASSERT_EQ(import(Json::array({row("K-1", "Handle", 9.0, 4.0), row("K-2", "Hinge", 3.0)}), owner).status,
              200);
    // The ids are read before the second import, so the later cost checks are tied to the original
    // articles even if a code were to end up on another one.
    const QString k1 = QString::fromStdString(articleByCode("K-1")["id"].get<std::string>());
    const QString k2 = QString::fromStdString(articleByCode("K-2")["id"].get<std::string>());
    // Separates the two imports in time, so that the stamps of the new articles can only come from
    // the second one.
    advance(60);

    // Accented and Cyrillic letters, quotes, a backslash and wildcard characters, to show that a
    // name comes back exactly as sent.
    const std::string odd = "Caf\u00e9 \u00eb \u00e7 \u0416 \"q\" \\ % _";
    struct Case
    {
        Json row;
        const char *status;
        const char *reason; // of a refusal
        // Null for a refusal, whose result carries no id.
        const char *stored; // the code whose article the result names
    };
    const Case cases[] = {
        {row("N-1", "New one", 4.5, 1.25), "inserted", nullptr, "N-1"},
        {row("k-1", "Handle", 9.0, 4.0), "updated", nullptr, "K-1"},          // as it is
        {row("K-2", "Hinge v2", nullptr, 0.75), "updated", nullptr, "K-2"},   // a name and a first cost
        {row("n-1", "Repeated", 1.0), "refused", "duplicate", nullptr},       // a new code again
        {row("P-1", "Old name", 6.0), "updated", nullptr, "P-1"},             // a price only
        {Json{{"code", " N-2 "}, {"name", odd}}, "inserted", nullptr, "N-2"}, // kind and unit left out
        {row("K-2", "Again"), "refused", "duplicate", nullptr},               // a known code again
        {Json(5), "refused", "missing_code", nullptr},
        {row("N-3", " "), "refused", "missing_name", nullptr},
    };
    Json rows = Json::array();
    for (const Case &c : cases)
        rows.push_back(c.row);
    const Response response = import(rows, owner);
    ASSERT_EQ(response.status, 200) << response.body.toStdString();

    // The whole reply: a result per row in the file's order, then the counts.
    Json results = Json::array();
    for (const Case &c : cases) {
        Json result = Json::object();
        // The reply repeats the code in the file's own letters but trimmed: " N-2 " comes back as
        // "N-2", and "k-1" stays in small letters. A row that is no object has no code to repeat,
        // so it gets null.
        result["code"] =
            c.row.is_object()
                ? Json(QString::fromStdString(c.row["code"].get<std::string>()).trimmed().toStdString())
                : Json();
        result["status"] = c.status;
        // The id is looked up in the store, so a result that names the wrong article fails here,
        // also for a known code written in other letters.
        result["id"] = c.stored ? articleByCode(c.stored)["id"] : Json();
        result["reason"] = c.reason ? Json(c.reason) : Json();
        results.push_back(result);
    }
    // The counts cover the nine rows: two inserted, three updated and four refused.
    const Json expected{{"results", results}, {"inserted", 2}, {"updated", 3}, {"refused", 4}};
    EXPECT_EQ(response.bodyJson(), expected);
    // Compares the bytes as well. Equality of the parsed values would let differences in spacing
    // or number format pass.
    EXPECT_EQ(response.body, jsonText(expected));

    // The new articles hold what the file gave and every other column its default, stamped now.
    const Json changed = articleByCode("K-2");
    for (const auto &[code, name, kind, unit, price] :
         {std::tuple<const char *, std::string, const char *, const char *, double>{"N-1", "New one",
                                                                                    "handle", "pcs", 4.5},
          {"N-2", odd, "other", "pcs", 0.0}}) {
        SCOPED_TRACE(code);
        Json stored = articleByCode(code);
        ASSERT_TRUE(stored.is_object());
        // K-2 was rewritten by the same import, so its updated_at is the import's time. New
        // articles must carry that very stamp in both time columns.
        EXPECT_EQ(stored["created_at"], changed["updated_at"]);
        EXPECT_EQ(stored["updated_at"], changed["updated_at"]);
        const Json id = stored["id"];
        // Taken out because they have just been compared; what remains can be matched against
        // fixed values.
        for (const char *time : {"created_at", "updated_at"})
            stored.erase(time);
        // Comparing the whole object rather than picked fields means that an added column or a
        // changed default fails here too. A new column of articles therefore needs an entry in
        // this list.
        const Json whole{{"company_id", company.toStdString()},
                         {"id", id},
                         {"code", code},
                         {"name", name},
                         {"kind", kind},
                         {"unit", unit},
                         {"system_id", nullptr},
                         {"sell_price", price},
                         {"waste_pct", 0.0},
                         {"bar_length_mm", nullptr},
                         {"color_dependent", false},
                         {"min_stock", nullptr},
                         {"weight_per_unit", nullptr},
                         {"u_value", nullptr},
                         {"width_mm", nullptr},
                         {"is_active", true}};
        EXPECT_EQ(stored, whole);
    }
    EXPECT_EQ(costOf(QString::fromStdString(articleByCode("N-1")["id"].get<std::string>())), 1.25);
    EXPECT_EQ(costOf(QString::fromStdString(articleByCode("N-2")["id"].get<std::string>())), std::nullopt);

    // The known ones: K-1 untouched, K-2 renamed with its price kept and a cost row of its own, P-1 repriced.
    EXPECT_EQ(articleByCode("K-1")["name"], "Handle");
    EXPECT_EQ(articleByCode("K-1")["sell_price"], 9.0);
    EXPECT_EQ(costOf(k1), 4.0);
    EXPECT_EQ(changed["name"], "Hinge v2");
    EXPECT_EQ(changed["sell_price"], 3.0);
    EXPECT_EQ(costOf(k2), 0.75);
    EXPECT_EQ(articleByCode("P-1")["sell_price"], 6.0);
    EXPECT_EQ(articleByCode("P-1")["name"], "Old name");
    EXPECT_EQ(costOf(known), 2.0);
    // P-1, K-1, K-2, N-1 and N-2; the refused repeats and N-3 add nothing.
    EXPECT_EQ(articleCount(), 5);
    StoreQuery costs = service().store().exec(
        QStringLiteral("SELECT COUNT(*) FROM article_costs WHERE company_id = ?"), {company});
    ASSERT_TRUE(costs.next());
    // Costs exist for P-1, K-1, K-2 and N-1. An empty cost creates no row, so N-2 is missing from
    // the count.
    EXPECT_EQ(costs.value(0).toInt(), 4);
}

TEST_F(ImportArticlesTest, AFailureHalfWayLeavesNothingWritten)
{
    // Two separate points are tried, so the import is shown to undo its work whether it breaks at
    // the step named for the inserts or at the one for the costs.
    for (const char *point : {"import_articles:insert", "import_articles:costs"}) {
        SCOPED_TRACE(point);
        // The hook receives the name of each step the procedures report. Throwing from it stands
        // in for a crash at that place, and the second pass replaces the first hook.
        service().procedures().setStepHook([point](const QString &step) {
            if (step == QLatin1String(point))
                throw std::runtime_error("crash");
        });
        // One new and one known code in the same file, so both an insert and an update would be
        // visible if the rollback left something behind.
        const Response response =
            import(Json::array({row("N-1", "New", 1.0, 0.5), row("P-1", "Renamed", 2.0)}), owner);
        EXPECT_EQ(response.status, 500) << response.body.toStdString();
        EXPECT_EQ(articleCount(), 1);
        EXPECT_EQ(articleByCode("P-1")["name"], "Old name");
        EXPECT_EQ(costOf(known), 2.0);
    }
}

TEST_F(ImportArticlesTest, PricesAndCostsPastTheMoneyBoundAreRefusedRowByRow)
{
    // The same bound as every other write of money; before, 1e308 went in as a price.
    const Json rows =
        Json::array({row("N-1", "Huge price", 1e308), row("N-2", "Past the bound", 1.5e9),
                     row("N-3", "Cost below", 1.0, -2e9), row("P-1", "Known", 2e9, 1.0),
                     row("P-1", "Known again", 1e9, -1e9), row("N-4", "At the bound", -1e9, 1e9)});
    const Response response = import(rows, owner);
    ASSERT_EQ(response.status, 200) << response.body.toStdString();
    const Json answer = response.bodyJson();
    // The bound is 1e9 in either direction and belongs to the allowed range: 1e9 and -1e9 are
    // stored, while 1.5e9 and -2e9 are refused. The first P-1 row is refused for its price and
    // does not use up the code, so the second P-1 row is an update and not a duplicate.
    const std::vector<const char *> statuses{"refused", "refused", "refused",
                                             "refused", "updated", "inserted"};
    ASSERT_EQ(answer["results"].size(), statuses.size());
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(answer["results"][i]["status"], statuses[i]);
        if (std::string_view(statuses[i]) == "refused") {
            EXPECT_EQ(answer["results"][i]["reason"], "bad_number");
        }
    }
    // One bad number refuses the whole row: N-3 is not stored although its price of 1 was fine and
    // only its cost was out of range.
    for (const char *code : {"N-1", "N-2", "N-3"})
        EXPECT_EQ(articleByCode(code), Json()) << code;
    EXPECT_EQ(articleByCode("P-1")["sell_price"], 1e9);
    EXPECT_EQ(costOf(known), -1e9);
    EXPECT_EQ(articleByCode("N-4")["sell_price"], -1e9);
}

TEST_F(ImportArticlesTest, ATextWithANulCharacterRefusesTheImportOnEveryStore)
{
    // The length has to be given. Built from the literal alone, the string would end at the NUL
    // and hold just "Na".
    const std::string withNul("Na\0me", 5);
    const std::vector<std::pair<const char *, Json>> cases{
        {"a new article's name", row("N-1", "x")},
        {"a known article's name", row("P-1", "x")},
        {"a new article's unit", row("N-1", "Handle")},
    };
    for (const auto &[name, base] : cases) {
        SCOPED_TRACE(name);
        Json written = base;
        // The case's name decides which field gets the text: those ending in "unit" change the
        // unit, the others the name.
        written[std::string_view(name).ends_with("unit") ? "unit" : "name"] = withNul;
        // This is an error of the whole request and not a refusal of one row. The good row N-2
        // stands first, and the count of one article afterwards shows that it was not kept either.
        expectError(import(Json::array({row("N-2", "Fine", 1.0, 0.5), written}), owner), 400, "22P02");
        EXPECT_EQ(articleCount(), 1);
        EXPECT_EQ(articleByCode("P-1")["name"], "Old name");
    }
}

TEST_F(ImportArticlesTest, OnlyOwnersAndAdministratorsImport)
{
    const Response response = import(Json::array({row("N-1", "New", 1.0)}), seller);
    // 42501 is the SQL code for insufficient privilege. The seller is an active member of the
    // company, so it is the role that is refused here and not a stranger.
    expectError(response, 403, "42501");
    EXPECT_EQ(articleCount(), 1);
}

TEST_F(ImportArticlesTest, TheRowsMustBeAListOfBoundedSize)
{
    // An empty object is no list, so the request fails on its shape before rows are looked at.
    expectError(import(Json::object(), owner), 400, "22P02");
    Json many = Json::array();
    // The loop includes its upper end and makes 50,001 rows. They are empty objects, so an error
    // for the whole request shows that the size is judged instead of the rows being answered one
    // by one.
    for (int i = 0; i <= 50'000; ++i)
        many.push_back(Json::object());
    expectError(import(many, owner), 400, "validation_failed");
}

TEST_F(ImportArticlesTest, EachNewArticleGetsTheCostOfItsOwnRowWhenCodesRepeat)
{
    // More rows than one statement carries, codes repeated further on in other letters (refused, each
    // with a cost of its own), rows without a cost in between and the known article twice: every cost
    // row belongs to the article the row that first named its code made, and to the company.
    constexpr int count = 11'003;
    Json rows = Json::array();
    std::map<std::string, std::optional<double>> expected; // of each new code as stored
    for (int i = 0; i < count; ++i) {
        // The last of every five rows repeats the code from three rows before: row 9 sends "c6"
        // after row 6 sent "C6". Its cost of 900,009 is far from row 6's 3.25, so a cost that
        // lands on the wrong article is easy to recognise.
        const bool repeated = i % 5 == 4;
        const std::string code = repeated ? "c" + std::to_string(i - 3) : "C" + std::to_string(i);
        const Json cost = repeated ? Json(900'000.0 + i) : i % 4 == 0 ? Json() : Json(i * 0.5 + 0.25);
        rows.push_back(row(code.c_str(), ("Article " + std::to_string(i)).c_str(), 1.0 + i, cost));
        if (!repeated)
            expected[code] = cost.is_null() ? std::nullopt : std::optional<double>(cost.get<double>());
    }
    // Both positions are multiples of five, and the repeats refer only to rows one past such a
    // multiple. Replacing these two therefore leaves no repeat without its first row.
    rows[5000] = row("p-1", "Known", nullptr, 6.5);
    rows[5005] = row("P-1", "Known again", nullptr, 7.5);
    // Their codes no longer occur in the file, so no article may be expected for them.
    expected.erase("C5000");
    expected.erase("C5005");

    const Response response = import(rows, owner);
    ASSERT_EQ(response.status, 200) << response.body.toStdString().substr(0, 300);
    const Json answer = response.bodyJson();
    // Of 11,003 rows 2200 are repeats and two name P-1, which leaves 8801 new articles. The
    // refusals are the repeats and the second P-1 row, 2201 in all.
    EXPECT_EQ(answer["inserted"], expected.size());
    EXPECT_EQ(answer["updated"], 1);
    EXPECT_EQ(answer["refused"], count - 1 - int(expected.size()));

    std::map<std::string, std::string> idByCode;
    std::size_t costRows = 0;
    // The outer join keeps articles without a cost row, which come back with nulls, so a missing
    // cost is noticed as well as a wrong one.
    StoreQuery stored = service().store().exec(
        QStringLiteral("SELECT a.code, a.id, c.cost_price, c.company_id FROM articles a "
                       "LEFT JOIN article_costs c ON c.article_id = a.id WHERE a.company_id = ?"),
        {company});
    while (stored.next()) {
        const std::string code = stored.value(0).toString().toStdString();
        idByCode[code] = stored.value(1).toString().toStdString();
        // P-1 came from the fixture and not from the file; its id is kept for the results below,
        // and its cost is checked on its own.
        if (code == "P-1")
            continue;
        const auto found = expected.find(code);
        if (found == expected.end()) {
            ADD_FAILURE() << "an article the file did not make: " << code;
            continue;
        }
        const std::optional<double> cost =
            stored.value(2).isNull() ? std::nullopt : std::optional<double>(stored.value(2).toDouble());
        if (cost != found->second) {
            // Here -1 is only printed in place of a missing cost; the comparison above works on
            // the optionals.
            ADD_FAILURE() << code << ": cost " << (cost ? *cost : -1) << " for "
                          << (found->second ? *found->second : -1);
        }
        if (cost) {
            ++costRows;
            EXPECT_EQ(stored.value(3).toString(), company) << code;
        }
    }
    EXPECT_EQ(idByCode.size(), expected.size() + 1);
    // The cost of the first P-1 row wins; 7.5 would mean that the refused repeat was applied after
    // all.
    EXPECT_EQ(costOf(known), 6.5);
    StoreQuery costs = service().store().exec(
        QStringLiteral("SELECT COUNT(*) FROM article_costs WHERE company_id = ?"), {company});
    ASSERT_TRUE(costs.next());
    // The table is counted without the join. A cost row that belongs to none of the company's
    // articles never appears in the loop above, but it would make this number too high.
    EXPECT_EQ(costs.value(0).toULongLong(), costRows + 1);

    // Each result names the article of its own code; a code named again is refused.
    const Json &results = answer["results"];
    ASSERT_EQ(results.size(), std::size_t(count));
    std::set<std::string> named;
    for (int i = 0; i < count; ++i) {
        const Json &result = results[std::size_t(i)];
        // Upper case brings "c6" and "C6" together and matches the letters in which the new
        // articles were stored.
        const std::string code =
            QString::fromStdString(rows[std::size_t(i)]["code"].get<std::string>()).toUpper().toStdString();
        // insert reports whether the code was unseen until now. This derives the first mention
        // from the rows as sent, including the two that were replaced, rather than from the rule
        // that built them.
        const bool first = named.insert(code).second;
        const char *status = !first ? "refused" : code == "P-1" ? "updated" : "inserted";
        if (result["status"] != status || (first && result["id"] != idByCode[code]) ||
            (!first && result["reason"] != "duplicate")) {
            ADD_FAILURE() << "row " << i << ": " << result.dump();
            break;
        }
    }
}

namespace {

/** A company's articles and costs in a store made before they lost two of their indexes, brought up to
 *  date when the service starts; the fixture's owner manages that company too. */
class ImportArticlesOnAnOlderStoreTest : public ImportArticlesTest
{
protected:
    // Small enough to insert row by row; the counts in the test are derived from it.
    static constexpr int kArticles = 30;

    // Fills the store before the service starts on it, so that the service itself has to bring
    // existing rows up to date. Nothing here may use service().
    void adjust(Settings &settings) override
    {
        // An in-memory SQLite store is private to its connection: this one lives in a file.
        if (settings.db.startsWith(QLatin1String("sqlite:")))
            settings.db = QStringLiteral("sqlite:") + m_folder.filePath(QStringLiteral("older.db"));
        const std::unique_ptr<Store> store = Store::open(settings.db);
        // Finds the step by its name, so steps added later do not shift the place where the old
        // schema ends.
        const qsizetype step = stepIndex(QLatin1String("one index fewer for each article"));
        // Applies the steps before that one and leaves it out, which gives a store that still has
        // the indexes.
        store->migrate(migrations().mid(0, step));
        // The ids are fixed texts rather than generated ones, so the test can write them into its
        // statements and requests.
        insertRow(*store, QStringLiteral("companies"), Json{{"id", "c-old"}, {"name", "Dritare e vjetër"}});
        for (int i = 0; i < kArticles; ++i) {
            const std::string n = std::to_string(i);
            insertRow(*store, QStringLiteral("articles"),
                      Json{{"id", "a-" + n},
                           {"company_id", "c-old"},
                           {"code", "OLD-" + n},
                           {"name", "Old " + n},
                           {"kind", "frame"},
                           {"unit", "m"},
                           {"sell_price", 10.0 + i}});
            // Articles whose number is divisible by three get no cost. That leaves 20 cost rows,
            // with a-2 at 3.0 and a-3 without one.
            if (i % 3 != 0)
                insertRow(*store, QStringLiteral("article_costs"),
                          Json{{"company_id", "c-old"}, {"article_id", "a-" + n}, {"cost_price", 1.0 + i}});
        }
    }

    void SetUp() override
    {
        ImportArticlesTest::SetUp();
        // Only now does the owner's user exist, so the membership cannot be written together with
        // the old company in adjust().
        insertRow(service().store(), QStringLiteral("memberships"),
                  Json{{"company_id", "c-old"}, {"user_id", owner.id.toStdString()}, {"role", "owner"}});
        // The inherited helpers read this member on each call, so from here on they work on the
        // old company. The known id still belongs to the first one.
        company = QStringLiteral("c-old");
    }

    /** The indexes of a table by name. */
    QStringList indexesOf(const char *table)
    {
        Store &store = service().store();
        const bool postgres = store.dialect().kind() == SqlDialect::Kind::Postgres;
        // The two stores keep their indexes in different catalogues. On PostgreSQL the schema is
        // part of the condition, so tables of the same name in other schemas do not mix in.
        StoreQuery found = store.exec(
            postgres ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() "
                                      "AND tablename = ?")
                     : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?"),
            {QLatin1String(table)});
        QStringList names;
        while (found.next())
            names.append(found.value(0).toString());
        return names;
    }

    /** Whether the store finds the rows of `sql` through an index searched by `column` (not by reading
     *  the whole table or a whole index). */
    bool searchesAnIndex(const QString &sql, const QString &column)
    {
        Store &store = service().store();
        const bool postgres = store.dialect().kind() == SqlDialect::Kind::Postgres;
        // A small table is read whole where an index would serve a large one: PostgreSQL is told to
        // use an index wherever it has one.
        if (postgres)
            store.exec(QStringLiteral("SET enable_seqscan = off"));
        // The planner setting is changed only around this statement and reset at once, because it
        // belongs to the service's own connection.
        const QString plan = test::queryPlan(store, sql);
        if (postgres)
            store.exec(QStringLiteral("RESET enable_seqscan"));
        // Looks for the text with which each store reports an index lookup, such as "Index Cond:
        // (company_id =" or "SEARCH" with "(company_id=?". The opening bracket matters: the column
        // has to come first in the condition, not merely occur in it.
        const bool found =
            postgres ? plan.contains(QStringLiteral("Index Cond: (") + column + QStringLiteral(" ="))
                     : plan.contains(QStringLiteral("SEARCH")) &&
                           plan.contains(QLatin1Char('(') + column + QStringLiteral("=?"));
        // Records the failure together with the plan, so a caller may ignore the returned value.
        if (!found)
            ADD_FAILURE() << sql.toStdString() << "\n" << plan.toStdString();
        return found;
    }

    // Keeps the SQLite file for the length of the test; on PostgreSQL it stays unused.
    QTemporaryDir m_folder;
};

} // namespace

TEST_F(ImportArticlesOnAnOlderStoreTest, TheArticlesAndCostsStayReadableByIndexAndTakeAnImport)
{
    // The step that drops the two indexes was held back in adjust(), so their absence shows that
    // starting the service has applied it.
    EXPECT_FALSE(indexesOf("article_costs").contains(QStringLiteral("article_costs_company_id_idx")))
        << indexesOf("article_costs").join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(indexesOf("articles").contains(QStringLiteral("articles_list_created_at_idx")))
        << indexesOf("articles").join(QLatin1Char(' ')).toStdString();

    // Every look-up of the app's reads and of the service's own still searches an index.
    const std::vector<std::pair<QString, QString>> reads{
        {QStringLiteral("SELECT article_id, cost_price FROM article_costs WHERE company_id = 'c-old' "
                        "ORDER BY article_id"),
         QStringLiteral("company_id")},
        {QStringLiteral("SELECT cost_price FROM article_costs WHERE article_id = 'a-1'"),
         QStringLiteral("article_id")},
        {QStringLiteral("SELECT id, code FROM articles WHERE company_id = 'c-old' AND is_active = TRUE "
                        "ORDER BY code"),
         QStringLiteral("company_id")},
        {QStringLiteral("SELECT 1 FROM articles WHERE company_id = 'c-old' AND kind IN ('shutter', 'sill')"),
         QStringLiteral("company_id")},
        {QStringLiteral("SELECT code FROM articles WHERE id = 'a-1'"), QStringLiteral("id")},
        {QStringLiteral("SELECT id FROM articles WHERE system_id = 's-1'"), QStringLiteral("system_id")},
    };
    for (const auto &[sql, column] : reads) {
        SCOPED_TRACE(sql.toStdString());
        searchesAnIndex(sql, column);
    }

    // The catalogue's reads give every row the store held.
    const Response costs = call("GET", QStringLiteral("/rest/v1/article_costs"), Json(), owner.accessToken,
                                {{QStringLiteral("company_id"), QStringLiteral("eq.c-old")}});
    ASSERT_EQ(costs.status, 200) << costs.body.toStdString();
    std::map<std::string, double> costById;
    for (const Json &cost : costs.bodyJson())
        costById[cost["article_id"].get<std::string>()] = cost["cost_price"].get<double>();
    // 30 articles less the 10 without a cost leave 20 rows.
    EXPECT_EQ(costById.size(), std::size_t(kArticles - kArticles / 3));
    EXPECT_EQ(costById["a-2"], 3.0);

    // Known codes (one without a cost row so far), new ones and a repeated one.
    const Json rows = Json::array({row("old-1", "Old 1", nullptr, 4.5), row("OLD-3", "Renamed", 12.0, 0.5),
                                   row("N-1", "New", 2.0, 1.25), row("n-1", "Repeated", 3.0, 9.0),
                                   row("N-2", "New without a cost", 1.0)});
    // "old-1" gives no price and gets a new cost, OLD-3 gets its first cost, N-1 and N-2 are new,
    // and "n-1" repeats a code from the same file.
    const Response response = import(rows, owner);
    ASSERT_EQ(response.status, 200) << response.body.toStdString();
    EXPECT_EQ(response.bodyJson()["inserted"], 2);
    EXPECT_EQ(response.bodyJson()["updated"], 2);
    EXPECT_EQ(response.bodyJson()["refused"], 1);
    // a-1 already had a cost of 2 that is replaced, while a-3 had none, so updating and inserting
    // a cost are both covered for known articles.
    EXPECT_EQ(costOf(QStringLiteral("a-1")), 4.5);
    EXPECT_EQ(costOf(QStringLiteral("a-3")), 0.5);
    EXPECT_EQ(articleByCode("OLD-3")["name"], "Renamed");
    EXPECT_EQ(costOf(QString::fromStdString(articleByCode("N-1")["id"].get<std::string>())), 1.25);
    EXPECT_EQ(costOf(QString::fromStdString(articleByCode("N-2")["id"].get<std::string>())), std::nullopt);
    // Two new articles join the thirty old ones. P-1 is not counted, as it belongs to the other
    // company.
    EXPECT_EQ(articleCount(), kArticles + 2);
}

namespace {

/** The article form's one call: an article with its cost, both or neither. */
class SaveArticleTest : public ImportArticlesTest
{
protected:
    // A null id asks for a new article, and the id of a stored one for an update. Both go through
    // the same call.
    Response save(const Json &id, const Json &article, const Json &cost, const TestUser &who)
    {
        return rpc(
            QStringLiteral("save_article"),
            Json{
                {"p_company", company.toStdString()}, {"p_id", id}, {"p_article", article}, {"p_cost", cost}},
            who);
    }

    // A complete form with valid values, from which a test changes one thing at a time. The price
    // is called sell_price here, as in the table, not price as in a row of the import.
    static Json handle(const char *code)
    {
        return Json{
            {"code", code},       {"name", "Handle"}, {"kind", "handle"},         {"unit", "pcs"},
            {"sell_price", 12.5}, {"waste_pct", 0},   {"bar_length_mm", nullptr}, {"color_dependent", true},
            {"min_stock", 4.0}};
    }
};

} // namespace

TEST_F(SaveArticleTest, ANewArticleAndAKnownOneAreStoredWithTheirCosts)
{
    const Response added = save(nullptr, handle("H-1"), 7.25, owner);
    ASSERT_EQ(added.status, 200) << added.body.toStdString();
    const Json stored = articleByCode("H-1");
    ASSERT_TRUE(stored.is_object());
    // The reply is the article's id itself as a bare JSON string, not an object around it.
    EXPECT_EQ(added.bodyJson(), stored["id"]);
    EXPECT_EQ(stored["sell_price"], 12.5);
    EXPECT_EQ(stored["color_dependent"], true);
    EXPECT_EQ(stored["min_stock"], 4.0);
    EXPECT_EQ(costOf(QString::fromStdString(stored["id"].get<std::string>())), 7.25);

    Json renamed = handle("P-1");
    renamed["name"] = "Frame profile";
    // handle("P-1") keeps the article's own code, so this also shows that saving an article under
    // its present code is not taken for a duplicate.
    const Response updated = save(known.toStdString(), renamed, 2.75, owner);
    ASSERT_EQ(updated.status, 200) << updated.body.toStdString();
    EXPECT_EQ(updated.bodyJson(), known.toStdString());
    EXPECT_EQ(articleByCode("P-1")["name"], "Frame profile");
    EXPECT_EQ(costOf(known), 2.75);
    EXPECT_EQ(articleCount(), 2);
}

TEST_F(SaveArticleTest, AFailureAtTheCostLeavesTheArticleAsItWas)
{
    // Fails at the step named for the cost. The article and its cost must be stored together or
    // not at all, for a new article as well as for a known one.
    service().procedures().setStepHook([](const QString &step) {
        if (step == QLatin1String("save_article:cost"))
            throw std::runtime_error("crash");
    });
    EXPECT_EQ(save(nullptr, handle("H-1"), 1.0, owner).status, 500);
    Json renamed = handle("P-1");
    renamed["name"] = "Renamed";
    EXPECT_EQ(save(known.toStdString(), renamed, 9.0, owner).status, 500);
    // An empty function removes the hook, so later calls would run through again.
    service().procedures().setStepHook({});
    EXPECT_EQ(articleCount(), 1);
    EXPECT_EQ(articleByCode("P-1")["name"], "Old name");
    EXPECT_EQ(costOf(known), 2.0);
}

TEST_F(SaveArticleTest, RefusalsWriteNothing)
{
    // The form may not choose these two fields: the company and the id come from parameters of the
    // call.
    Json withId = handle("H-2");
    withId["id"] = "chosen";
    Json withCompany = handle("H-3");
    withCompany["company_id"] = "another";
    struct Case
    {
        const char *name;
        Json id;
        Json article;
        Json cost;
        bool bySeller;
        int status;
        // Null where only the status is compared and the error's code is left open.
        const char *code;
    };
    // Each case departs from a valid save in one respect, so the expected error can have no other
    // cause. 42501 stands for a missing privilege, 23505 for a violated unique key and 22P02 for a
    // malformed value. The clash of "p-1" with P-1 shows that codes are unique without regard to
    // case.
    const std::vector<Case> cases{
        {"a member who does not manage", nullptr, handle("H-1"), 1.0, true, 403, "42501"},
        {"an id of no article of the company", "no-such-article", handle("H-1"), 1.0, false, 404, nullptr},
        {"a code already taken, in other letters", nullptr, handle("p-1"), 1.0, false, 409, "23505"},
        {"the article names its id", nullptr, withId, 1.0, false, 400, "22P02"},
        {"the article names its company", nullptr, withCompany, 1.0, false, 400, "22P02"},
        {"a cost that is no number", nullptr, handle("H-1"), "1", false, 400, "22P02"},
        {"an article that is no object", nullptr, Json::array(), 1.0, false, 400, "22P02"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Response response = save(c.id, c.article, c.cost, c.bySeller ? seller : owner);
        if (c.code)
            expectError(response, c.status, c.code);
        else
            EXPECT_EQ(response.status, c.status) << response.body.toStdString();
        // Checked after each case rather than once at the end, so that a write is reported under
        // the refusal that let it through.
        EXPECT_EQ(articleCount(), 1);
        EXPECT_EQ(costOf(known), 2.0);
    }
}
