// Changes of a company's team over HTTP, as every member's app and the tables see them: an invitation
// changed or sent again within its minute, and the visits of a person who leaves the team.

#include "../backend/mail_folder.h"
#include "backend/crypto.h"
#include "server_fixture.h"

#include <memory>

using namespace mirovel;
using namespace mirovel::test;

namespace {

// Each test gets its own server, one signed-up owner and one company of theirs; the helpers act
// over HTTP with a token, so what they read back is what an app would see. Requests from every
// person go through the same client, and the token alone decides who is asking.
class TeamChangesTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Mails land as files in this folder, which lets a test count what was sent. The setting
        // has to be in place as the server starts.
        start([&](ServerSettings &settings) {
            settings.service.mailDropDir = m_dir.filePath(QStringLiteral("mail"));
        });
        m_client = std::make_unique<RawHttpClient>(port());
        m_owner = signUp(*m_client, QStringLiteral("owner@team.test"), &m_ownerId);
        // The call answers with the bare id as a JSON string. Without an id the other helpers have
        // no company to name, hence the assertion that stops the setup.
        m_company = bodyOf(as(m_owner, "POST", "/rest/v1/rpc/create_company",
                              Json{{"p_name", "Alfa Dritare"}, {"p_city", "Tirana"}, {"p_phone", ""}}));
        ASSERT_TRUE(m_company.is_string());
    }

    RawResponse as(const QString &token, const QByteArray &method, const QByteArray &target,
                   const Json &body = Json())
    {
        return m_client->exchange(request(method, target, body, token));
    }

    RawResponse invite(const char *email, const char *role)
    {
        return as(m_owner, "POST", "/rest/v1/rpc/invite_member",
                  Json{{"p_company", m_company}, {"p_email", email}, {"p_role", role}});
    }

    /** A confirmed account made a member with `role`; its token. */
    QString member(const QString &email, const char *role, QString *userId)
    {
        const QString token = signUp(*m_client, email, userId);
        EXPECT_EQ(bodyOf(invite(email.toUtf8().constData(), role))["joined"], true);
        return token;
    }

    // Stores a visit as the owner and returns its id. The id is made here and sent along, so it
    // needs no reading from the answer. The status check is an EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    QByteArray visit(const Json &assignees, const char *status)
    {
        const QByteArray id = backend::crypto::uuidV4().toUtf8();
        const RawResponse made = as(m_owner, "POST", "/rest/v1/visits",
                                    Json{{"id", id.toStdString()},
                                         {"company_id", m_company},
                                         {"kind", "measurement"},
                                         {"status", status},
                                         {"starts_at", "2030-05-02T07:00:00.000Z"},
                                         {"assignees", assignees}});
        EXPECT_LT(made.status, 300) << made.body.toStdString();
        return id;
    }

    // Gives a null value unless exactly one row comes back. Null equals no array, so a visit that
    // is gone fails a comparison with an empty list instead of passing for one without assignees.
    Json assigneesOf(const QByteArray &visitId)
    {
        const Json rows = bodyOf(as(m_owner, "GET", "/rest/v1/visits?select=assignees&id=eq." + visitId));
        return rows.is_array() && rows.size() == 1 ? rows[0]["assignees"] : Json();
    }

    std::unique_ptr<RawHttpClient> m_client;
    QString m_owner;
    QString m_ownerId;
    // Kept as JSON so that it goes into request bodies as it is; a URL needs its plain string
    // taken out first.
    Json m_company;
};

} // namespace

TEST_F(TeamChangesTest, InvitingAPendingAddressAgainWithinItsMinuteChangesItAndSaysTheMailWaits)
{
    EXPECT_EQ(bodyOf(invite("new@team.test", "sales")), (Json{{"joined", false}, {"emailed", true}}));
    // The same address with another role: the change is accepted with 200 although no mail goes
    // out, and mail_waits tells the app why emailed is false.
    const RawResponse again = invite("new@team.test", "field");
    EXPECT_EQ(again.status, 200) << again.body.toStdString();
    EXPECT_EQ(bodyOf(again), (Json{{"joined", false}, {"emailed", false}, {"mail_waits", true}}));
    // A single row with the role field shows that the second call changed the pending invitation
    // and added none beside it.
    const Json pending = bodyOf(as(m_owner, "GET", "/rest/v1/invitations?select=email,role"));
    EXPECT_EQ(pending, (Json::array({{{"email", "new@team.test"}, {"role", "field"}}})));
}

TEST_F(TeamChangesTest, SendingAnInvitationAgainWithinItsMinuteSaysTheMailWaitsAndMailsNothing)
{
    EXPECT_EQ(bodyOf(invite("new@team.test", "sales")), (Json{{"joined", false}, {"emailed", true}}));
    const Json pending = bodyOf(as(m_owner, "GET", "/rest/v1/invitations?select=id"));
    // The next request reads the first element, so the test must stop here if the list is empty.
    ASSERT_EQ(pending.size(), 1u);
    const RawResponse again =
        as(m_owner, "POST", "/rest/v1/rpc/resend_invite", Json{{"p_invite", pending[0]["id"]}});
    EXPECT_EQ(again.status, 200) << again.body.toStdString();
    EXPECT_EQ(bodyOf(again), (Json{{"emailed", false}, {"mail_waits", true}}));
    // One mail is the first invitation's; the second call, 200 or not, dropped none.
    EXPECT_EQ(backend::test::droppedMails(m_dir.filePath(QStringLiteral("mail"))).size(), 1);
}

TEST_F(TeamChangesTest, APersonWhoLeavesIsTakenOffTheVisitsStillToBeDoneAndTheOfficeAssignsSomeone)
{
    QString removedId, deletedId;
    member(QStringLiteral("removed@team.test"), "field", &removedId);
    const QString deleted = member(QStringLiteral("deleted@team.test"), "field", &deletedId);
    // All three visits name the same person while they are still a member and differ in status
    // alone, so the status explains any difference after the removal.
    const QByteArray tomorrow = visit(Json::array({removedId.toStdString()}), "planned");
    const QByteArray underWay = visit(Json::array({removedId.toStdString()}), "on_the_way");
    const QByteArray done = visit(Json::array({removedId.toStdString()}), "done");
    // Two names on one visit, to show that only the person who goes is taken off.
    const QByteArray shared =
        visit(Json::array({deletedId.toStdString(), m_ownerId.toStdString()}), "planned");

    // The two filters together pick this person's membership in this company.
    const RawResponse removal =
        as(m_owner, "DELETE",
           "/rest/v1/memberships?company_id=eq." + QByteArray::fromStdString(m_company.get<std::string>()) +
               "&user_id=eq." + removedId.toUtf8());
    ASSERT_LT(removal.status, 300) << removal.body.toStdString();
    EXPECT_EQ(assigneesOf(tomorrow), Json::array());
    EXPECT_EQ(assigneesOf(underWay), Json::array());
    EXPECT_EQ(assigneesOf(done), Json::array({removedId.toStdString()})) << "who went stays";

    // The second way out of a team: the person deletes their own account, so the call carries
    // their token and not the owner's.
    ASSERT_EQ(as(deleted, "POST", "/rest/v1/rpc/delete_my_account", Json::object()).status, 200);
    EXPECT_EQ(assigneesOf(shared), Json::array({m_ownerId.toStdString()})) << "the others stay assigned";

    // A visit left with an empty list is still an ordinary one: the owner can name someone on it
    // again.
    const RawResponse assigned = as(m_owner, "PATCH", "/rest/v1/visits?id=eq." + tomorrow,
                                    Json{{"assignees", {m_ownerId.toStdString()}}});
    EXPECT_LT(assigned.status, 300) << assigned.body.toStdString();
    EXPECT_EQ(assigneesOf(tomorrow), Json::array({m_ownerId.toStdString()}));
}

TEST_F(TeamChangesTest, AVisitNamesOnlyMembersOfItsCompanyWhateverAWriterSends)
{
    QString removedId, stayingId, strangerId;
    member(QStringLiteral("removed@team.test"), "field", &removedId);
    member(QStringLiteral("staying@team.test"), "field", &stayingId);
    // Has an account but is never invited, so the id is real and yet belongs to no member.
    signUp(*m_client, QStringLiteral("stranger@team.test"), &strangerId);
    const std::string removed = removedId.toStdString(), staying = stayingId.toStdString(),
                      stranger = strangerId.toStdString();
    const QByteArray planned = visit(Json::array({staying}), "planned");
    // Stored before the removal, so the name is already on the visit when the membership goes.
    const QByteArray done = visit(Json::array({removed}), "done");
    ASSERT_LT(as(m_owner, "DELETE",
                 "/rest/v1/memberships?company_id=eq." +
                     QByteArray::fromStdString(m_company.get<std::string>()) + "&user_id=eq." +
                     removedId.toUtf8())
                  .status,
              300);

    // An app with the list from before the removal, or its change sent later, writes the old names.
    EXPECT_EQ(assigneesOf(visit(Json::array({removed, staying, stranger}), "planned")),
              Json::array({staying}))
        << "inserted";
    // Both rows send someone who left and a stranger. The open visit keeps the member alone; the
    // done one keeps the person already named on it, but still refuses the stranger, who was never
    // there.
    const struct
    {
        const char *what;
        QByteArray visit;
        Json sent;
        Json stored;
    } writes[] = {
        {"an open visit", planned, Json::array({staying, removed, stranger}), Json::array({staying})},
        {"a done visit keeps who went", done, Json::array({removed, stranger}), Json::array({removed})},
    };
    for (const auto &write : writes) {
        const RawResponse patched =
            as(m_owner, "PATCH", "/rest/v1/visits?id=eq." + write.visit, Json{{"assignees", write.sent}});
        EXPECT_LT(patched.status, 300) << write.what << patched.body.toStdString();
        EXPECT_EQ(assigneesOf(write.visit), write.stored) << write.what;
    }
    // Sends no assignees at all: the change of status from done to planned is enough to drop the
    // name that the loop above left in place.
    const RawResponse reopened = as(m_owner, "PATCH", "/rest/v1/visits?id=eq." + done,
                                    Json{{"status", "planned"}, {"notes", "Once more"}});
    EXPECT_LT(reopened.status, 300) << reopened.body.toStdString();
    EXPECT_EQ(assigneesOf(done), Json::array()) << "a visit to be done again names only members";
}
