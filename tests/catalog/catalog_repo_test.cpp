/*
 * Runs CatalogRepo against the embedded service, from sign-up to the finished Catalog. Requests
 * pass from a client through a TestTransport, which records them and can go offline, refuse or
 * stall, to the in-process service and its database. SetUp signs up two users and creates an empty
 * company; a test then loads through a repo and compares both the catalogue and the rows the owner
 * can read. The cases cover who may seed and see costs, when the cache answers, and which rows
 * seeding leaves alone.
 */
#include "../support/wait_for.h"
#include "backend/settings.h"
#include "catalog/catalog.h"
#include "catalog/catalog_repo.h"
#include "client/client.h"
#include "client/errors.h"
#include "client/in_process_transport.h"
#include "client/test_transport.h"
#include "data/key_value_store.h"
#include "data/offline.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace mirovel::catalog::test {
namespace {

using namespace std::chrono_literals;

using Codes = std::vector<std::string>;

// The single pause of 1 ms keeps tests with failing requests short. The limit applies to the
// client's calls by default; it is lowered where a stalled call has to end during the test.
client::ClientOptions quickRetries(std::chrono::milliseconds limit = 30s)
{
    client::ClientOptions options;
    options.retryPauses = {1ms};
    options.defaultLimit = limit;
    return options;
}

// Keeps the order the catalogue gave, so comparisons check the sorting too.
Codes codesOf(const std::vector<const CatalogArticle *> &articles)
{
    Codes list;
    for (const CatalogArticle *a : articles)
        list.push_back(a->code);
    return list;
}

/** The embedded service on a database that a second service can open too (a file, or a schema of the
 *  test's PostgreSQL server). "ana" owns the company; "ben" is signed up and joins it as a test asks. */
class CatalogRepoTest : public ::testing::Test
{
protected:
    CatalogRepoTest()
        : settings(backend::Settings::forTests(dir.path())), transport(settings), net(transport),
          owner(net, nullptr, quickRetries()), ben(net, nullptr, quickRetries())
    {}

    // The company has to exist before a repo can be made for its id. Ben is signed up here but
    // stays outside the company until a test calls join().
    void SetUp() override
    {
        store = data::KeyValueStore::open(dir.filePath(QStringLiteral("kv/store.sqlite")));
        offline = std::make_unique<data::Offline>(*store);
        signUp(owner, QStringLiteral("ana@example.com"));
        companyId = QString::fromStdString(
            mirovel::test::waitFor(
                owner.rpc(QStringLiteral("create_company"),
                          Json{{"p_name", "Dritare"}, {"p_city", "Prizren"}, {"p_phone", nullptr}}))
                .get<std::string>());
        signUp(ben, QStringLiteral("ben@example.com"));
    }

    static void signUp(client::Client &client, const QString &email)
    {
        mirovel::test::waitFor(client.signUp(email, QStringLiteral("secret-pass-1")));
        // Signing up may leave the client without a session; signing in then provides one, so the
        // client is ready for requests either way.
        if (!client.session())
            mirovel::test::waitFor(client.signInWithPassword(email, QStringLiteral("secret-pass-1")));
    }

    // The invitation goes to the address Ben has already signed up with, and tests load as him
    // straight afterwards, with no step to accept it or to sign in again.
    void join(const char *role)
    {
        mirovel::test::waitFor(owner.rpc(
            QStringLiteral("invite_member"),
            Json{{"p_company", companyId.toStdString()}, {"p_email", "ben@example.com"}, {"p_role", role}}));
    }

    // Makes a new repo for each load, so only the database and the offline cache carry over from
    // one load to the next. The wait ends before the repo goes out of scope, which keeps it alive
    // while the load runs.
    std::shared_ptr<const Catalog> load(client::Client &client, bool seedAllowed, bool withCosts)
    {
        CatalogRepo repo(client, *offline, companyId);
        return mirovel::test::waitFor(repo.load(seedAllowed, withCosts));
    }

    /** The company's rows as the owner reads them, ordered by a column. */
    Json rows(const QString &table, const QString &order = QStringLiteral("created_at"))
    {
        client::Query query = owner.from(table);
        query.eq(QStringLiteral("company_id"), companyId.toStdString()).order(order);
        return mirovel::test::waitFor(query.get());
    }

    // Writes as the owner and adds the company id to its own copy of the row. The stored row comes
    // back, so a test can read the id and the defaults the service filled in.
    Json insert(const QString &table, Json row)
    {
        row["company_id"] = companyId.toStdString();
        client::Query query = owner.from(table);
        return mirovel::test::waitFor(query.object().insert(row));
    }

    // Switches the row off instead of deleting it; counts() still includes it.
    void deactivate(const QString &table, const Json &row)
    {
        client::Query query = owner.from(table);
        mirovel::test::waitFor(query.eq(QStringLiteral("id"), row["id"]).update(Json{{"is_active", false}}));
    }

    // Counts inactive rows as well, since rows() filters by company alone. The two cost tables are
    // ordered by their article or glass column instead of created_at.
    std::map<std::string, std::size_t> counts()
    {
        std::map<std::string, std::size_t> n;
        for (const char *table : {"colors", "glass_types", "glass_costs", "systems", "articles",
                                  "article_costs", "norms", "warehouses"})
            n[table] = rows(QLatin1String(table), table == std::string("article_costs") ? "article_id"
                                                  : table == std::string("glass_costs") ? "glass_id"
                                                                                        : "created_at")
                           .size();
        return n;
    }

    // Matches part of the path among the requests recorded since the last clearRequests(). Owner
    // and Ben share this transport, so requests of both are counted.
    int requestsTo(const QString &pathPart) const
    {
        int n = 0;
        for (const backend::Request &request : net.requests())
            n += request.path.contains(pathPart) ? 1 : 0;
        return n;
    }

    // Members are built in this order and destroyed in reverse, and the order matters: the
    // settings use the directory, the transports the settings, the clients the transport, and the
    // offline cache the store. Moving one can leave another with a reference to something not yet
    // built or already gone.
    QTemporaryDir dir;
    backend::Settings settings;
    client::InProcessTransport transport;
    client::TestTransport net;
    client::Client owner;
    client::Client ben;
    std::unique_ptr<data::KeyValueStore> store;
    std::unique_ptr<data::Offline> offline;
    QString companyId;
};

// What a full seeding writes, with one cost row for each article and glass type. It is compared as
// a whole map, so its tables must be the same as those counts() asks for.
const std::map<std::string, std::size_t> kStarterCounts{
    {"colors", 4},    {"glass_types", 37},   {"glass_costs", 37}, {"systems", 2},
    {"articles", 34}, {"article_costs", 34}, {"norms", 9},        {"warehouses", 1},
};

// Follows one seeding twice: first as stored rows, then as the answers of the catalogue built from
// them.
TEST_F(CatalogRepoTest, AnOwnersFirstLoadSeedsTheStarterCatalogue)
{
    const auto catalog = load(owner, true, true);
    EXPECT_EQ(counts(), kStarterCounts);

    // Ordered by the sort column, because the checks below pick rows by position.
    const Json systems = rows(QStringLiteral("systems"), QStringLiteral("sort"));
    EXPECT_EQ(systems[0]["name"], "PVC 70 · 5 dhoma");
    EXPECT_EQ(systems[0]["brand"], "PVC");
    EXPECT_EQ(systems[1]["material"], "aluminium");
    EXPECT_EQ(systems[1]["geometry"]["welded"], false);
    EXPECT_EQ(systems[1]["geometry"].size(), 11u);
    const Json colors = rows(QStringLiteral("colors"), QStringLiteral("sort"));
    EXPECT_EQ(colors[1]["hex"], "#3B4045");
    EXPECT_EQ(colors[1]["is_foil"], true);
    const Json glass = rows(QStringLiteral("glass_types"), QStringLiteral("sort"));
    EXPECT_EQ(glass[27]["code"], "XH-28");
    EXPECT_TRUE(glass[27]["ug"].is_null());
    EXPECT_EQ(glass[27]["composition"], glass[27]["name"]);
    EXPECT_EQ(glass[0]["sort"], 1);
    const Json norms = rows(QStringLiteral("norms"), QStringLiteral("sort"));
    EXPECT_TRUE(norms[0]["opening"].is_null());
    EXPECT_EQ(norms[4]["opening"], "sliding");
    const Json warehouses = rows(QStringLiteral("warehouses"));
    EXPECT_EQ(warehouses[0]["name"], "Magazina");
    EXPECT_EQ(warehouses[0]["is_default"], true);

    // What the catalogue answers.
    EXPECT_FALSE(catalog->isDemo());
    ASSERT_EQ(catalog->systems().size(), 2u);
    const engine::SystemRef &pvc = catalog->systems()[0];
    EXPECT_EQ(pvc.name, "PVC 70 · 5 dhoma");
    EXPECT_EQ(pvc.roleArticles.at(engine::PieceRole::frame).code, "P70-R");
    EXPECT_EQ(pvc.roleArticles.at(engine::PieceRole::transom).code, "P70-M");
    EXPECT_EQ(pvc.roleArticles.at(engine::PieceRole::reinforcement).wastePct, 5);
    EXPECT_EQ(pvc.roleArticles.at(engine::PieceRole::bead).wastePct, 8);
    EXPECT_FALSE(pvc.roleArticles.at(engine::PieceRole::threshold).colorDependent);
    EXPECT_EQ(catalog->systems()[1].geometry.frameFace, 54);
    EXPECT_FALSE(catalog->systems()[1].roleArticles.contains(engine::PieceRole::reinforcement));
    // All nine stored norms answer for this one system.
    EXPECT_EQ(catalog->normsFor(pvc.id).size(), 9u);
    EXPECT_EQ(catalog->panel().name, "Panel PVC 24 mm");
    EXPECT_EQ(catalog->panel().costM2, 26.0);
    // The panel comes from the seeded rows here; "demo-pn" would mean the built-in fallback had
    // answered.
    EXPECT_NE(catalog->panel().id, "demo-pn");
    EXPECT_EQ(catalog->shutterDrive(engine::ShutterDrive::remote)->code, "ROL-MOT-RC");
    // The order is alphabetical by code, while the demonstration catalogue lists its PVC shutter
    // first.
    EXPECT_EQ(codesOf(catalog->shutters()), (Codes{"ROL-ALU", "ROL-PVC"}));
    EXPECT_EQ(codesOf(catalog->addOns()), (Codes{"PRG-B", "PRG-J", "RRJ"}));
    EXPECT_EQ(codesOf(catalog->extensionStack(60)), (Codes{"EXT-50", "EXT-10"}));
    ASSERT_EQ(catalog->glass().size(), 37u);
    EXPECT_EQ(catalog->glass()[0].name, "4mm Float / 16 / 4mm Float");
    EXPECT_EQ(catalog->glass()[0].code, "XH-01");
    EXPECT_EQ(catalog->glass()[0].costM2, 16.45);
    EXPECT_EQ(catalog->colorValues().at(catalog->colors()[1].id), 0xFF3B4045u);
    EXPECT_EQ(catalog->colors()[1].code, "7016");
    for (const CatalogArticle &article : catalog->articles())
        EXPECT_TRUE(article.cost && *article.cost > 0) << article.code;
}

TEST_F(CatalogRepoTest, ALaterLoadAsksNoSeedingAndWritesNothing)
{
    load(owner, true, true);
    // Drops the first load's requests, its seeding call among them, so that zero calls below
    // speaks for the second load alone.
    net.clearRequests();
    const auto again = load(owner, true, true);
    EXPECT_EQ(requestsTo(QStringLiteral("/rpc/")), 0);
    EXPECT_EQ(again->systems().size(), 2u);
    EXPECT_EQ(counts(), kStarterCounts);
}

TEST_F(CatalogRepoTest, ANonOwnerOfAnEmptyCompanyGetsTheDemonstrationAndWritesNothing)
{
    join("sales");
    // Plants an entry under the very key this load would use. Were the cache consulted, the
    // catalogue would hold the system "Old" and isDemo() would be false.
    offline->put(CatalogRepo(ben, *offline, companyId).cacheKey(false),
                 Json{{"systems", Json::array({{{"id", "s"}, {"name", "Old"}, {"material", "pvc"}}})},
                      {"results", Json::array()}});
    const auto catalog = load(ben, false, false);
    EXPECT_TRUE(catalog->isDemo()) << "the cache is not consulted";
    EXPECT_EQ(requestsTo(QStringLiteral("/rpc/seed_catalog")), 0);
    for (const auto &[table, n] : counts())
        EXPECT_EQ(n, 0u) << table;
}

TEST_F(CatalogRepoTest, TwoConcurrentFirstLoadsSeedOnce)
{
    // A second service thread on the same database, as a second device or server would be.
    client::InProcessTransport secondTransport(settings);
    client::Client second(secondTransport, nullptr, quickRetries());
    mirovel::test::waitFor(
        second.signInWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("secret-pass-1")));
    // Both repos are named variables because their loads run side by side and must not outlive
    // them.
    CatalogRepo a(owner, *offline, companyId);
    CatalogRepo b(second, *offline, companyId);
    // Both loads are started before either is waited for; waiting in between would let the second
    // find a catalogue already seeded.
    auto first = a.load(true, true);
    auto other = b.load(true, false);
    const auto one = mirovel::test::waitFor(first);
    const auto two = mirovel::test::waitFor(other);
    EXPECT_EQ(one->systems().size(), 2u);
    EXPECT_EQ(two->systems().size(), 2u);
    // Rows written by a second seeding would raise these counts.
    EXPECT_EQ(counts(), kStarterCounts);
}

TEST_F(CatalogRepoTest, CostsAreAskedForOnlyWithCostsAndOnlyCostRolesReceiveThem)
{
    // The owner seeds first, since Ben's role may not, and the recorded requests are cleared
    // because this load asks for the cost tables itself.
    load(owner, true, true);
    join("sales");
    net.clearRequests();
    const auto catalog = load(ben, false, false);
    EXPECT_EQ(requestsTo(QStringLiteral("article_costs")), 0);
    EXPECT_EQ(requestsTo(QStringLiteral("glass_costs")), 0);
    EXPECT_EQ(catalog->systems().size(), 2u);
    EXPECT_FALSE(catalog->articles().front().cost);
    EXPECT_FALSE(catalog->glass().front().costM2);

    // Asked directly, the service keeps the cost rows from a role without cost rights.
    for (const char *table : {"article_costs", "glass_costs"}) {
        client::Query query = ben.from(QLatin1String(table));
        // The service answers with an empty list, not an error, so a client cannot tell hidden
        // rows from missing ones.
        EXPECT_TRUE(
            mirovel::test::waitFor(query.eq(QStringLiteral("company_id"), companyId.toStdString()).get())
                .empty())
            << table;
    }
    // The rows do exist: the owner still reads all 34.
    EXPECT_EQ(rows(QStringLiteral("article_costs"), QStringLiteral("article_id")).size(), 34u);
    // Asking for costs without the right to them succeeds. No rows arrive, and the catalogue reads
    // an article without a cost row as 0, whereas the load above left the cost empty.
    const auto asked = load(ben, false, true);
    EXPECT_EQ(asked->articles().front().cost, 0.0) << "no cost row reached this role";

    // Nor may that role seed.
    try {
        mirovel::test::waitFor(
            ben.rpc(QStringLiteral("seed_catalog"), Json{{"p_company", companyId.toStdString()}}));
        ADD_FAILURE() << "seeding by a sales member passed";
    } catch (const client::BackendError &error) {
        EXPECT_EQ(error.status(), 403);
    }
}

// The role is tried before and after the owner's seeding: on the empty company it gets the
// demonstration, afterwards the real catalogue with the frame's cost of 4.9.
TEST_F(CatalogRepoTest, AccountantsSeeCostsButDoNotSeed)
{
    join("accountant");
    const auto demo = load(ben, false, true);
    EXPECT_TRUE(demo->isDemo());
    load(owner, true, true);
    const auto catalog = load(ben, false, true);
    EXPECT_EQ(catalog->article(catalog->systems()[0].roleArticles.at(engine::PieceRole::frame).id)->cost,
              4.9);
}

TEST_F(CatalogRepoTest, ANetworkFailureAnswersFromTheCacheOrFails)
{
    // Fills the cache for loads with costs, the one the offline load falls back on.
    load(owner, true, true);
    net.setOffline(true);
    const auto cached = load(owner, true, true);
    EXPECT_FALSE(cached->isDemo());
    EXPECT_EQ(cached->systems().size(), 2u);
    EXPECT_EQ(cached->articles().size(), 34u);
    EXPECT_EQ(cached->glass()[0].costM2, 16.45);
    // Nothing cached without costs yet.
    EXPECT_THROW(load(owner, true, false), client::NetworkError);
}

TEST_F(CatalogRepoTest, TheTimeLimitCountsAsANetworkFailure)
{
    // Fills the cache that the timed-out load has to answer from.
    load(owner, true, true);
    // A client whose stalled call gives up well before the test ends, but whose sign-in is not
    // cut short on a loaded machine.
    client::Client slow(net, nullptr, quickRetries(5s));
    mirovel::test::waitFor(
        slow.signInWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("secret-pass-1")));
    CatalogRepo repo(slow, *offline, companyId);
    // 100 ms is far below the client's own 5 s, so it is the repo's limit that ends the load.
    repo.setLoadLimit(100ms);
    // Set after the sign-in, so that the stall hits the load's first request and not the sign-in.
    net.stallNext(1);
    const auto cached = mirovel::test::waitFor(repo.load(true, true));
    EXPECT_EQ(cached->systems().size(), 2u);
    QTest::qWait(5500); // the stalled call ends before its client does
}

TEST_F(CatalogRepoTest, ARefusalIsAnErrorNotTheCache)
{
    // With a filled cache, falling back would be possible; the test shows that a refusal does not
    // do so.
    load(owner, true, true);
    // Refuses one request to the articles table with status 403. The service did answer, so this
    // is a BackendError and not a NetworkError.
    net.refuse(403, QStringLiteral("42501"), 1, QStringLiteral("/articles"),
               QStringLiteral("permission denied for table articles"));
    EXPECT_THROW(load(owner, true, true), client::BackendError);
}

TEST_F(CatalogRepoTest, CostCachesBelongToTheUserAndGoAtSignOut)
{
    // Read now, because the session is gone after signing out.
    const QString ownerId = owner.session()->userId();
    // Registered before the sign-out it has to react to.
    CatalogRepo::forgetCostCachesAtSignOut(owner, *offline);
    load(owner, true, true);
    load(owner, true, false);
    // The key with costs ends in the user's id, the one without does not. Costs cached for one
    // user are therefore not found by another, while the entry without costs is shared within the
    // company and survives the sign-out.
    const QString withCosts = QStringLiteral("catalog.%1.true.%2").arg(companyId, ownerId);
    const QString without = QStringLiteral("catalog.%1.false").arg(companyId);
    EXPECT_EQ(offline->cachedKeys(QStringLiteral("catalog.")), (QStringList{without, withCosts}));
    mirovel::test::waitFor(owner.signOut());
    EXPECT_EQ(offline->cachedKeys(QStringLiteral("catalog.")), (QStringList{without}));
}

// Seeding decides table by table: one existing row keeps the starter glass or colours out, while
// the systems are still written.
TEST_F(CatalogRepoTest, ACompanysOwnGlassAndColoursAreKept)
{
    insert(QStringLiteral("glass_types"), Json{{"name", "Own glass"}, {"is_active", false}});
    insert(QStringLiteral("colors"), Json{{"name", "Own colour"}, {"hex", "#123456"}});
    const auto catalog = load(owner, true, true);
    EXPECT_TRUE(catalog->glass().empty()) << "an inactive glass row also keeps the starter glass out";
    ASSERT_EQ(catalog->colors().size(), 1u);
    EXPECT_EQ(catalog->colors()[0].name, "Own colour");
    EXPECT_EQ(catalog->colors()[0].code, "") << "a colour without a code";
    EXPECT_EQ(catalog->systems().size(), 2u);
}

TEST_F(CatalogRepoTest, ACompanyWhoseSystemsWereDeactivatedIsSeededAgainWithoutDuplicates)
{
    load(owner, true, true);
    // Leaves the company with two inactive systems, which the load treats as having none.
    for (const Json &system : rows(QStringLiteral("systems")))
        deactivate(QStringLiteral("systems"), system);
    const auto catalog = load(owner, true, true);
    EXPECT_EQ(catalog->systems().size(), 2u);
    auto n = counts();
    // Two deactivated systems and the two newly seeded ones; the old rows are not switched on
    // again.
    EXPECT_EQ(n["systems"], 4u);
    EXPECT_EQ(n["articles"], 34u) << "codes in use are not written twice";
    EXPECT_EQ(n["colors"], 4u);
    EXPECT_EQ(n["warehouses"], 1u);
    EXPECT_EQ(n["norms"], 9u);
}

TEST_F(CatalogRepoTest, ExtrasReachACompanyThatHasSystemsButNoneOfThem)
{
    // One system of its own is enough to keep the starter systems and colours out.
    insert(QStringLiteral("systems"), Json{{"name", "Own"}, {"material", "pvc"}});
    const auto catalog = load(owner, true, true);
    EXPECT_EQ(catalog->systems().size(), 1u) << "a company with a system is not seeded";
    EXPECT_EQ(codesOf(catalog->shutters()), (Codes{"ROL-ALU", "ROL-PVC"}));
    EXPECT_EQ(catalog->shutterDrive(engine::ShutterDrive::crank)->code, "ROL-SHK");
    // Only the extras are written: 13 articles with a cost row each, against 34 in a full seeding.
    EXPECT_EQ(counts()["articles"], 13u);
    EXPECT_EQ(counts()["article_costs"], 13u);
    EXPECT_EQ(counts()["colors"], 0u);
}

TEST_F(CatalogRepoTest, ACompanyWhoseOnlyShutterWasDeactivatedGetsNoExtras)
{
    insert(QStringLiteral("systems"), Json{{"name", "Own"}, {"material", "pvc"}});
    const Json rolling =
        insert(QStringLiteral("articles"),
               Json{{"code", "OWN-R"}, {"name", "Own shutter"}, {"kind", "shutter"}, {"unit", "m2"}});
    // The inactive shutter still counts for the service: it is asked to seed but adds nothing, so
    // a company that removed its shutters does not get new ones.
    deactivate(QStringLiteral("articles"), rolling);
    const auto catalog = load(owner, true, true);
    EXPECT_EQ(requestsTo(QStringLiteral("/rpc/seed_catalog")), 1) << "no active extra: the service is asked";
    EXPECT_TRUE(catalog->shutters().empty());
    // The one article is the deactivated shutter itself.
    EXPECT_EQ(counts()["articles"], 1u);
}

TEST_F(CatalogRepoTest, ArticleCodesAreUniqueAmongActiveArticlesAndDefaultsAreFilledIn)
{
    const Json first = insert(QStringLiteral("articles"),
                              Json{{"code", "X-1"}, {"name", "X"}, {"kind", "other"}, {"unit", "pcs"}});
    EXPECT_EQ(first["is_active"], true);
    EXPECT_EQ(first["sell_price"], 0);
    EXPECT_EQ(first["waste_pct"], 0);
    EXPECT_EQ(first["color_dependent"], false);
    try {
        // The codes differ only in case, "x-1" against "X-1", and still collide, which the service
        // reports as a conflict with status 409.
        insert(QStringLiteral("articles"),
               Json{{"code", "x-1"}, {"name", "Y"}, {"kind", "other"}, {"unit", "pcs"}});
        ADD_FAILURE() << "a second article with the same code was stored";
    } catch (const client::BackendError &error) {
        EXPECT_EQ(error.status(), 409);
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("duplicate"))) << error.what();
    }
    // Deactivating the article frees its code, so the same "X-1" can be stored again.
    deactivate(QStringLiteral("articles"), first);
    const Json again = insert(QStringLiteral("articles"),
                              Json{{"code", "X-1"}, {"name", "Z"}, {"kind", "other"}, {"unit", "pcs"}});
    EXPECT_EQ(again["name"], "Z");

    const Json s1 = insert(QStringLiteral("systems"), Json{{"name", "A"}, {"material", "pvc"}});
    const Json s2 = insert(QStringLiteral("systems"), Json{{"name", "B"}, {"material", "pvc"}});
    EXPECT_EQ(s1["brand"], "");
    // Without a given sort value, a new system goes one place after the last.
    EXPECT_EQ(s2["sort"].get<int>(), s1["sort"].get<int>() + 1);
    const Json glass = insert(QStringLiteral("glass_types"), Json{{"name", "G"}});
    EXPECT_EQ(glass["is_favorite"], false);
    EXPECT_EQ(glass["price_m2"], 0);
    const Json color = insert(QStringLiteral("colors"), Json{{"name", "C"}, {"hex", "#000000"}});
    EXPECT_EQ(color["surcharge_pct"], 0);

    // Cost rows merge on their article or glass.
    for (double cost : {4.0, 5.5}) {
        client::Query articleCost = owner.from(QStringLiteral("article_costs"));
        mirovel::test::waitFor(articleCost.minimal().upsert(Json{
            {"article_id", again["id"]}, {"company_id", companyId.toStdString()}, {"cost_price", cost}}));
        client::Query glassCost = owner.from(QStringLiteral("glass_costs"));
        mirovel::test::waitFor(glassCost.minimal().upsert(
            Json{{"glass_id", glass["id"]}, {"company_id", companyId.toStdString()}, {"cost_m2", cost}}));
    }
    const Json costs = rows(QStringLiteral("article_costs"), QStringLiteral("article_id"));
    ASSERT_EQ(costs.size(), 1u);
    EXPECT_EQ(costs[0]["cost_price"], 5.5);
    const Json glassCosts = rows(QStringLiteral("glass_costs"), QStringLiteral("glass_id"));
    ASSERT_EQ(glassCosts.size(), 1u);
    EXPECT_EQ(glassCosts[0]["cost_m2"], 5.5);
}

} // namespace
} // namespace mirovel::catalog::test
