// Whose company a person works in, who may hand a company over, and what an account's deletion takes
// and leaves: people of several companies with their own tokens over HTTP; with the PostgreSQL run of
// this suite the server stores in PostgreSQL.

#include "../support/wait_for.h"
#include "backend/service.h"
#include "backend/store.h"
#include "client/client.h"
#include "client/errors.h"
#include "client/http_transport.h"
#include "server/server.h"
#include "server/service_pool.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace mirovel::client {
namespace {

using namespace std::chrono_literals;

class TeamOverHttpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend::Settings settings = backend::Settings::forTests();
        settings.autoconfirm = true;
        settings.operators = QStringLiteral("operator@example.com");
        server::ServerSettings serverSettings;
        serverSettings.service = settings;
        serverSettings.port = 0;
        m_server = std::make_unique<server::Server>(serverSettings, m_log);
        ASSERT_TRUE(m_server->listen());
        m_transport =
            makeTransport(QStringLiteral("http://127.0.0.1:%1/").arg(m_server->port()), QString(), settings);
    }

    void TearDown() override
    {
        m_people.clear();
        m_transport.reset();
        m_server.reset();
    }

    /** A confirmed account of its own client, signed in; `first` its first name. */
    Client &person(const std::string &first)
    {
        auto client = std::make_unique<Client>(*m_transport, nullptr);
        const SignUpResult result = test::waitFor(client->signUp(
            email(first), QStringLiteral("secret-pass"), Json{{"full_name", first}, {"locale", "en"}}));
        EXPECT_TRUE(result.session.has_value());
        Client &made = *client;
        m_people[first] = std::move(client);
        return made;
    }

    static QString email(const std::string &first) { return QString::fromStdString(first) + "@example.com"; }

    QString userId(const std::string &first) { return m_people.at(first)->session()->userId(); }

    /** A company that `client` makes, and so owns; its id. */
    static QString company(Client &client, const char *name)
    {
        const Json id = test::waitFor(client.rpc(QStringLiteral("create_company"),
                                                 Json{{"p_name", name}, {"p_city", ""}, {"p_phone", ""}}));
        return id.is_string() ? QString::fromStdString(id.get<std::string>()) : QString();
    }

    /** `first`, who has an account, added to the company by its manager `by` in `role` (joins at once). */
    void invite(Client &by, const QString &companyId, const std::string &first, const char *role)
    {
        try {
            const Json answer = test::waitFor(
                by.rpc(QStringLiteral("invite_member"), Json{{"p_company", companyId.toStdString()},
                                                             {"p_email", email(first).toStdString()},
                                                             {"p_role", role}}));
            EXPECT_EQ(answer.value("joined", false), true) << answer.dump();
        } catch (const BackendError &error) {
            ADD_FAILURE() << first << " not added to " << companyId.toStdString() << " by "
                          << by.session()->userId().toStdString() << ": " << error.what();
        }
    }

    /** The HTTP status a call answers: 200 for any success. */
    static int statusOf(QCoro::Task<Json> call)
    {
        try {
            test::waitFor(std::move(call));
            return 200;
        } catch (const BackendError &error) {
            return error.status();
        }
    }

    /** Moves the service's clock forward, as if that much time had passed. */
    void advanceClock(std::chrono::seconds by)
    {
        for (int i = 0; i < m_server->pool().size(); ++i)
            m_server->pool().runOn(i, [by](backend::Service &service) {
                const QDateTime later = service.store().now().addSecs(by.count());
                service.store().setClock([later] { return later; });
            });
    }

    /** The first column of every row `statement` reads from the store, as text. */
    QStringList column(const QString &statement, const QVariantList &values = {})
    {
        QStringList found;
        m_server->pool().runOn(0, [&](backend::Service &service) {
            backend::StoreQuery query = service.store().exec(statement, values);
            while (query.next())
                found << query.value(0).toString();
        });
        return found;
    }

    server::AccessLog m_log{[](const QByteArray &) {}};
    std::unique_ptr<server::Server> m_server;
    std::unique_ptr<Transport> m_transport;
    std::map<std::string, std::unique_ptr<Client>> m_people;
};

/** A text of an answer; empty for null or anything else. */
QString text(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

/** The companies of a person's memberships as the app's session reads them, in the order they come. */
QStringList companiesAsTheSessionReads(Client &client)
{
    const Json rows =
        test::waitFor(client.from(QStringLiteral("memberships"))
                          .select(QStringLiteral("role, is_active, companies(id, name, status, trade)"))
                          .eq(QStringLiteral("user_id"), client.session()->userId().toStdString())
                          .get());
    QStringList names;
    for (const Json &row : rows)
        names << text(row.value("companies", Json::object()).value("name", Json()));
    return names;
}

TEST_F(TeamOverHttpTest, AMembershipGainedLaterNeverComesBeforeTheCompanyAPersonWorksIn)
{
    // Two owners of their own companies. Whichever company's id comes second in the key's order
    // is the one whose owner the other adds to their team: by key, the new membership would come first.
    Client &alice = person("alice");
    const QString alfa = company(alice, "Alfa Dritare");
    Client &carol = person("carol");
    const QString ceta = company(carol, "Ceta Doors");
    const bool carolJoins = alfa < ceta;
    Client &inviter = carolJoins ? alice : carol;
    Client &joiner = carolJoins ? carol : alice;
    const QString own = carolJoins ? QStringLiteral("Ceta Doors") : QStringLiteral("Alfa Dritare");
    const QString other = carolJoins ? QStringLiteral("Alfa Dritare") : QStringLiteral("Ceta Doors");
    advanceClock(2s);
    invite(inviter, carolJoins ? alfa : ceta, carolJoins ? "carol" : "alice", "admin");
    EXPECT_EQ(companiesAsTheSessionReads(joiner), (QStringList{own, other}));

    // A field worker pulled into a second company the same way stays first in their own.
    Client &dan = person("dan");
    const QString dora = company(dan, "Dora Glass");
    advanceClock(2s);
    invite(alice, alfa, "dan", "field");
    advanceClock(61s); // past the minute between two team mails to one address
    invite(carol, ceta, "dan", "field");
    EXPECT_EQ(companiesAsTheSessionReads(dan),
              (QStringList{QStringLiteral("Dora Glass"), QStringLiteral("Alfa Dritare"),
                           QStringLiteral("Ceta Doors")}));
    (void)dora;
}

TEST_F(TeamOverHttpTest, TheAccountsDeletionNamesEveryCompanyItDeletesAndDeletesThoseAlone)
{
    Client &alice = person("alice");
    const QString alfa = company(alice, "Alfa Dritare");
    Client &carol = person("carol");
    const QString ceta = company(carol, "Ceta Doors");
    const QString glass = company(carol, "Ceta Glass");
    advanceClock(2s);
    invite(alice, alfa, "carol", "admin");
    const auto deleted = [](Client &client) {
        QStringList names;
        for (const Json &company :
             test::waitFor(client.rpc(QStringLiteral("account_deletion_companies"), Json::object())))
            names << text(company.value("name", Json()));
        return names;
    };
    // Carol's own two go with her account, not the one she joined; Alfa has Carol beside Alice.
    EXPECT_EQ(deleted(carol), (QStringList{QStringLiteral("Ceta Doors"), QStringLiteral("Ceta Glass")}));
    EXPECT_EQ(deleted(alice), QStringList());

    test::waitFor(carol.rpc(QStringLiteral("delete_my_account"), Json::object()));
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM companies ORDER BY name")),
              QStringList{QStringLiteral("Alfa Dritare")});
    (void)ceta;
    (void)glass;
}

TEST_F(TeamOverHttpTest, AnOwnerMakesAnotherOwnerAndStepsDownOnlyWhileAnotherStays)
{
    Client &alice = person("alice");
    const QString alfa = company(alice, "Alfa Dritare");
    person("ben");
    person("carl");
    invite(alice, alfa, "ben", "admin");
    invite(alice, alfa, "carl", "sales");
    struct Step
    {
        const char *name;
        const char *by;
        const char *of;
        Json values;
        int status;
    };
    const std::vector<Step> steps = {
        {"an admin makes no owner", "ben", "carl", Json{{"role", "owner"}}, 403},
        {"the only owner cannot step down", "alice", "alice", Json{{"role", "admin"}}, 409},
        {"an owner makes another owner", "alice", "carl", Json{{"role", "owner"}}, 200},
        {"an owner leaves another owner's row alone", "carl", "alice", Json{{"role", "sales"}}, 403},
        {"an admin leaves an owner's row alone", "ben", "carl", Json{{"role", "sales"}}, 403},
        {"stepping down keeps access", "alice", "alice", Json{{"role", "admin"}, {"is_active", false}}, 403},
        {"an owner beside another steps down", "alice", "alice", Json{{"role", "admin"}}, 200},
        {"the owner left cannot step down", "carl", "carl", Json{{"role", "sales"}}, 409},
        {"one who stepped down is no owner", "alice", "alice", Json{{"role", "owner"}}, 403},
        {"nor changes the owner's row", "alice", "carl", Json{{"role", "admin"}}, 403},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        Client &by = *m_people.at(step.by);
        EXPECT_EQ(statusOf(by.from(QStringLiteral("memberships"))
                               .eq(QStringLiteral("company_id"), alfa.toStdString())
                               .eq(QStringLiteral("user_id"), userId(step.of).toStdString())
                               .update(step.values)),
                  step.status);
    }
    EXPECT_EQ(
        column(QStringLiteral("SELECT role FROM memberships WHERE company_id = ? ORDER BY role"), {alfa}),
        (QStringList{QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("owner")}));
    EXPECT_EQ(column(QStringLiteral("SELECT user_id FROM memberships WHERE role = 'owner'")),
              QStringList{userId("carl")});
    // The one who stepped down may now leave with the account; the owner left may not.
    EXPECT_EQ(statusOf(alice.rpc(QStringLiteral("delete_my_account"), Json::object())), 200);
    EXPECT_EQ(statusOf(m_people.at("carl")->rpc(QStringLiteral("delete_my_account"), Json::object())), 409);
}

TEST_F(TeamOverHttpTest, ADeletedAccountLeavesNoAddressInTheActivityNorAnEmptyRowInTheSignIns)
{
    Client &alice = person("alice");
    const QString alfa = company(alice, "Alfa Dritare");
    Client &dan = person("dan");
    invite(alice, alfa, "dan", "sales");
    test::waitFor(dan.from(QStringLiteral("customers"))
                      .insert(Json{{"company_id", alfa.toStdString()}, {"name", "Besa"}}));
    for (Client *client : {&alice, &dan})
        test::waitFor(client->rpc(
            QStringLiteral("track_open"),
            Json{{"p_company", alfa.toStdString()}, {"p_platform", "linux"}, {"p_version", "1"}}));
    const QString danId = userId("dan");
    ASSERT_EQ(column(QStringLiteral("SELECT email FROM activity_log WHERE user_id = ?"), {danId}),
              QStringList{QStringLiteral("dan@example.com")});

    test::waitFor(dan.rpc(QStringLiteral("delete_my_account"), Json::object()));
    // The entry stays, with who acted by id, but without the address.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM activity_log WHERE user_id = ?"), {danId}),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM activity_log WHERE email = ?"),
                     {QStringLiteral("dan@example.com")}),
              QStringList{QStringLiteral("0")});

    Client &op = person("operator");
    const Json insights = test::waitFor(op.rpc(QStringLiteral("admin_insights"), Json::object()));
    QStringList openedBy;
    for (const Json &open : insights.value("opens", Json::array()))
        openedBy << text(open.value("email", Json()));
    EXPECT_EQ(openedBy, QStringList{QStringLiteral("alice@example.com")});
}

} // namespace
} // namespace mirovel::client
