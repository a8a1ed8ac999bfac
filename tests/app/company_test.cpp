#include "app/company.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace mirovel::app {
namespace {

TEST(CompanyTest, RolesThatSeeCostsAndManage)
{
    const std::vector<std::pair<QString, bool>> cases = {
        {"owner", true},       {"admin", true},  {"accountant", true}, {"sales", false},
        {"production", false}, {"field", false}, {"partner", false},   {"", false},
    };
    for (const auto &[role, sees] : cases) {
        SCOPED_TRACE(role.toStdString());
        Company company;
        company.role = engine::roles::fromName(role.toStdString());
        EXPECT_EQ(company.canSeeCosts(), sees);
        EXPECT_EQ(company.manages(), role == u"owner" || role == u"admin");
    }
}

TEST(CompanyTest, GlassTraderByTrade)
{
    Company company;
    EXPECT_FALSE(company.glass()) << "a new company trades windows";
    company.trade = "glass";
    EXPECT_TRUE(company.glass());
}

TEST(CompanyTest, ReadsMembershipRows)
{
    struct Case
    {
        const char *name;
        Json row;
        bool suspended;
        QString trade;
    };
    const std::vector<Case> cases = {
        {"active windows maker",
         Json::parse(
             R"({"role":"owner","companies":{"id":"c1","name":"Dritare","status":"active","trade":"windows"}})"),
         false, "windows"},
        {"suspended",
         Json::parse(
             R"({"role":"owner","companies":{"id":"c1","name":"Dritare","status":"suspended","trade":"glass"}})"),
         true, "glass"},
        {"no trade",
         Json::parse(R"({"role":"owner","companies":{"id":"c1","name":"Dritare","status":"active"}})"), false,
         "windows"},
        {"null trade",
         Json::parse(
             R"({"role":"owner","companies":{"id":"c1","name":"Dritare","status":null,"trade":null}})"),
         false, "windows"},
        {"trade that is not text",
         Json::parse(R"({"role":"owner","companies":{"id":"c1","name":"Dritare","trade":7}})"), false, "7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Company company = Company::fromMembershipRow(c.row);
        EXPECT_EQ(company.id, "c1");
        EXPECT_EQ(company.name, "Dritare");
        EXPECT_EQ(company.role, engine::roles::Owner);
        EXPECT_EQ(company.suspended, c.suspended);
        EXPECT_EQ(company.trade, c.trade);
    }
}

TEST(CompanyTest, RefusesMembershipRowsOfTheWrongShape)
{
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"company not an object", R"({"role":"owner","companies":["c1"]})"},
        {"company missing", R"({"role":"owner"})"},
        {"company null", R"({"role":"owner","companies":null})"},
        {"id not text", R"({"role":"owner","companies":{"id":5,"name":"Dritare"}})"},
        {"name missing", R"({"role":"owner","companies":{"id":"c1"}})"},
        {"role not text", R"({"role":null,"companies":{"id":"c1","name":"Dritare"}})"},
        {"row not an object", R"("owner")"},
    };
    for (const auto &[name, row] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Company::fromMembershipRow(Json::parse(row)), std::runtime_error);
    }
}

TEST(CompanyTest, CachedFormRoundTripsWithItsKeyOrder)
{
    Company company{"c1", "Dritare", engine::roles::Sales, true, "glass"};
    const Json cached = company.toCached();
    EXPECT_EQ(cached.dump(),
              R"({"id":"c1","name":"Dritare","role":"sales","suspended":true,"trade":"glass"})");
    EXPECT_EQ(Company::fromCached(cached), company);
}

TEST(CompanyTest, ARoleOutsideTheSevenHoldsNoRight)
{
    const Company member = Company::fromMembershipRow(
        Json::parse(R"({"role":"Owner","companies":{"id":"c1","name":"Dritare","status":"active"}})"));
    EXPECT_EQ(member.role, engine::roles::None) << "names are read as stored, case and all";
    EXPECT_FALSE(member.canSeeCosts());
    EXPECT_FALSE(member.manages());
    const Json cached = member.toCached();
    EXPECT_EQ(cached["role"], "");
    const auto again = Company::fromCached(cached);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->role, engine::roles::None);
}

TEST(CompanyTest, CachedEntriesAreReadLeniently)
{
    const auto company =
        Company::fromCached(Json::parse(R"({"id":"c1","name":"Dritare","role":"admin","suspended":"true"})"));
    ASSERT_TRUE(company);
    EXPECT_FALSE(company->suspended) << "only the value true means suspended";
    EXPECT_EQ(company->trade, "windows");

    EXPECT_FALSE(Company::fromCached(Json::parse(R"({"id":"c1","role":"admin"})")));
    EXPECT_FALSE(Company::fromCached(Json::parse(R"([1,2])")));
}

} // namespace
} // namespace mirovel::app
