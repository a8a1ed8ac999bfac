#include "service_fixture.h"

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

class RestServiceTest : public ServiceFixture
{
};

} // namespace

// The table endpoint behind the router: sessions from sign-in, companies from the procedures.
TEST_F(RestServiceTest, SignedInMembersReachOnlyTheirCompanysRows)
{
    const TestUser ana = confirmedUser(QStringLiteral("ana@mirovel.test"), QStringLiteral("Ana"));
    const TestUser ben = confirmedUser(QStringLiteral("ben@mirovel.test"), QStringLiteral("Ben"));
    const QString anaCompany = companyOf(ana);
    const QString benCompany = companyOf(ben, QStringLiteral("Ben's"));

    Request insert;
    insert.method = "POST";
    insert.path = QStringLiteral("/rest/v1/customers");
    insert.headers.insert("authorization", "Bearer " + ana.accessToken.toUtf8());
    insert.headers.insert("prefer", "return=representation");
    insert.headers.insert("accept", "application/vnd.mirovel.object+json");
    insert.body =
        QByteArray::fromStdString(Json{{"company_id", anaCompany.toStdString()}, {"name", "Drita"}}.dump());
    const Response created = service().handle(insert);
    ASSERT_EQ(created.status, 201) << created.body.toStdString();
    EXPECT_EQ(created.bodyJson()["company_id"], anaCompany.toStdString());

    const auto customers = [&](const TestUser &user) {
        return call("GET", QStringLiteral("/rest/v1/customers"), Json(), user.accessToken,
                    {{QStringLiteral("select"), QStringLiteral("name")}})
            .bodyJson();
    };
    EXPECT_EQ(customers(ana).dump(), R"([{"name":"Drita"}])");
    EXPECT_EQ(customers(ben), Json::array());

    // Ben naming Ana's company is refused; his own works.
    insert.headers.insert("authorization", "Bearer " + ben.accessToken.toUtf8());
    EXPECT_EQ(service().handle(insert).status, 403);
    insert.body =
        QByteArray::fromStdString(Json{{"company_id", benCompany.toStdString()}, {"name", "Besa"}}.dump());
    EXPECT_EQ(service().handle(insert).status, 201);

    // The session's own reads: memberships with the company embedded.
    const Json session =
        call("GET", QStringLiteral("/rest/v1/memberships"), Json(), ana.accessToken,
             {{QStringLiteral("select"), QStringLiteral("role, companies(id, name, status, trade)")},
              {QStringLiteral("user_id"), QStringLiteral("eq.") + ana.id}})
            .bodyJson();
    ASSERT_EQ(session.size(), 1u);
    EXPECT_EQ(session[0]["role"], "owner");
    EXPECT_EQ(session[0]["companies"]["id"], anaCompany.toStdString());
    EXPECT_EQ(session[0]["companies"]["trade"], "windows");

    const Response anonymous = call("GET", QStringLiteral("/rest/v1/customers"));
    EXPECT_EQ(anonymous.status, 401);
    EXPECT_EQ(anonymous.bodyJson()["code"], "not_authenticated");
}
