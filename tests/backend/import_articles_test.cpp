#include "backend/procedures.h"
#include "backend/rows.h"
#include "service_fixture.h"

#include <stdexcept>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

/** An owner's company with one article "P-1" (cost 2) and a sales member. */
class ImportArticlesTest : public ServiceFixture
{
protected:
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
        const Json article = insertRow(service().store(), QStringLiteral("articles"),
                                       Json{{"company_id", company.toStdString()},
                                            {"code", "P-1"},
                                            {"name", "Old name"},
                                            {"kind", "frame"},
                                            {"unit", "m"},
                                            {"sell_price", 5.0}});
        known = QString::fromStdString(article["id"].get<std::string>());
        insertRow(service().store(), QStringLiteral("article_costs"),
                  Json{{"company_id", company.toStdString()},
                       {"article_id", known.toStdString()},
                       {"cost_price", 2.0}});
    }

    Response import(const Json &rows, const TestUser &who)
    {
        return rpc(QStringLiteral("import_articles"),
                   Json{{"p_company", company.toStdString()}, {"p_rows", rows}}, who);
    }

    Json articleByCode(const char *code)
    {
        const auto row =
            selectRow(service().store(), QStringLiteral("articles"),
                      QStringLiteral("company_id = ? AND code = ?"), {company, QString::fromLatin1(code)});
        return row ? *row : Json();
    }

    std::optional<double> costOf(const QString &articleId)
    {
        const auto row = selectRow(service().store(), QStringLiteral("article_costs"),
                                   QStringLiteral("article_id = ?"), {articleId});
        return row ? std::optional<double>((*row)["cost_price"].get<double>()) : std::nullopt;
    }

    int articleCount()
    {
        StoreQuery query = service().store().exec(
            QStringLiteral("SELECT COUNT(*) FROM articles WHERE company_id = ?"), {company});
        return query.next() ? query.value(0).toInt() : -1;
    }

    static Json row(const char *code, const char *name, Json price = nullptr, Json cost = nullptr)
    {
        return Json{{"code", code},  {"name", name},   {"kind", "handle"},
                    {"unit", "pcs"}, {"price", price}, {"cost", cost}};
    }

    TestUser owner;
    TestUser seller;
    QString company;
    QString known;
};

} // namespace

TEST_F(ImportArticlesTest, NewCodesAreInsertedAndKnownCodesUpdatedWithEveryRowAccountedFor)
{
    const Json rows = Json::array({row("N-1", "New handle", 9.0, 4.2), row("p-1", "New name", nullptr, 3.5),
                                   row("N-2", "No price"), row("", "No code"), row("N-3", " "),
                                   row("n-1", "Again in the file", 1.0),
                                   Json{{"code", "N-4"}, {"name", "x"}, {"price", "7"}}});
    const Response response = import(rows, owner);
    ASSERT_EQ(response.status, 200) << response.body.toStdString();
    const Json answer = response.bodyJson();
    EXPECT_EQ(answer["inserted"], 2);
    EXPECT_EQ(answer["updated"], 1);
    EXPECT_EQ(answer["refused"], 4);
    const Json &results = answer["results"];
    ASSERT_EQ(results.size(), rows.size());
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
    EXPECT_EQ(articleByCode("N-2")["sell_price"], 0.0);

    // The known article keeps its code, kind and price (none given), takes the name and the cost.
    const Json updated = articleByCode("P-1");
    EXPECT_EQ(updated["id"], known.toStdString());
    EXPECT_EQ(updated["name"], "New name");
    EXPECT_EQ(updated["kind"], "frame");
    EXPECT_EQ(updated["sell_price"], 5.0);
    EXPECT_EQ(costOf(known), 3.5);
    EXPECT_EQ(articleCount(), 3);
}

TEST_F(ImportArticlesTest, AFailureHalfWayLeavesNothingWritten)
{
    for (const char *point : {"import_articles:insert", "import_articles:costs"}) {
        SCOPED_TRACE(point);
        service().procedures().setStepHook([point](const QString &step) {
            if (step == QLatin1String(point))
                throw std::runtime_error("crash");
        });
        const Response response =
            import(Json::array({row("N-1", "New", 1.0, 0.5), row("P-1", "Renamed", 2.0)}), owner);
        EXPECT_EQ(response.status, 500) << response.body.toStdString();
        EXPECT_EQ(articleCount(), 1);
        EXPECT_EQ(articleByCode("P-1")["name"], "Old name");
        EXPECT_EQ(costOf(known), 2.0);
    }
}

TEST_F(ImportArticlesTest, OnlyOwnersAndAdministratorsImport)
{
    const Response response = import(Json::array({row("N-1", "New", 1.0)}), seller);
    expectError(response, 403, "42501");
    EXPECT_EQ(articleCount(), 1);
}

TEST_F(ImportArticlesTest, TheRowsMustBeAListOfBoundedSize)
{
    expectError(import(Json::object(), owner), 400, "22P02");
    Json many = Json::array();
    for (int i = 0; i <= 50'000; ++i)
        many.push_back(Json::object());
    expectError(import(many, owner), 400, "validation_failed");
}

namespace {

/** The article form's one call: an article with its cost, both or neither. */
class SaveArticleTest : public ImportArticlesTest
{
protected:
    Response save(const Json &id, const Json &article, const Json &cost, const TestUser &who)
    {
        return rpc(
            QStringLiteral("save_article"),
            Json{
                {"p_company", company.toStdString()}, {"p_id", id}, {"p_article", article}, {"p_cost", cost}},
            who);
    }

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
    EXPECT_EQ(added.bodyJson(), stored["id"]);
    EXPECT_EQ(stored["sell_price"], 12.5);
    EXPECT_EQ(stored["color_dependent"], true);
    EXPECT_EQ(stored["min_stock"], 4.0);
    EXPECT_EQ(costOf(QString::fromStdString(stored["id"].get<std::string>())), 7.25);

    Json renamed = handle("P-1");
    renamed["name"] = "Frame profile";
    const Response updated = save(known.toStdString(), renamed, 2.75, owner);
    ASSERT_EQ(updated.status, 200) << updated.body.toStdString();
    EXPECT_EQ(updated.bodyJson(), known.toStdString());
    EXPECT_EQ(articleByCode("P-1")["name"], "Frame profile");
    EXPECT_EQ(costOf(known), 2.75);
    EXPECT_EQ(articleCount(), 2);
}

TEST_F(SaveArticleTest, AFailureAtTheCostLeavesTheArticleAsItWas)
{
    service().procedures().setStepHook([](const QString &step) {
        if (step == QLatin1String("save_article:cost"))
            throw std::runtime_error("crash");
    });
    EXPECT_EQ(save(nullptr, handle("H-1"), 1.0, owner).status, 500);
    Json renamed = handle("P-1");
    renamed["name"] = "Renamed";
    EXPECT_EQ(save(known.toStdString(), renamed, 9.0, owner).status, 500);
    service().procedures().setStepHook({});
    EXPECT_EQ(articleCount(), 1);
    EXPECT_EQ(articleByCode("P-1")["name"], "Old name");
    EXPECT_EQ(costOf(known), 2.0);
}

TEST_F(SaveArticleTest, RefusalsWriteNothing)
{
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
        const char *code;
    };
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
        EXPECT_EQ(articleCount(), 1);
        EXPECT_EQ(costOf(known), 2.0);
    }
}
