/*
 * Tests the operator's procedures and the records they are built from, with a clock the tests set
 * themselves. Rows are mostly written straight into the store at chosen distances from m_now, then
 * a procedure is called as the operator and its counts, sums and order are compared with what was
 * put in. Other tests go through ordinary requests to see a suspension take effect, a person's
 * presence noted, or an update of a post limited to certain columns. Moving the clock far ages the
 * access tokens too, so those tests sign in or refresh before they go on.
 */
#include "backend/json_text.h"
#include "backend/rows.h"
#include "backend/stored_values.h"
#include "service_fixture.h"

#include <QTimeZone>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

/** The back office's insights, company detail, company updates and leads, with the operator
 *  boss@mirovel.test and two companies. */
class AdminCompanyTest : public ServiceFixture
{
protected:
    // Makes three accounts, of which two own a company and the operator none. The numbers of users
    // expected by the insights tests include these three, so another account here changes them.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        boss = confirmedUser(QStringLiteral("boss@mirovel.test"), QStringLiteral("Bora Boss"));
        owner = confirmedUser(QStringLiteral("owner@b.co"), QStringLiteral("Olta Owner"));
        company = companyOf(owner, QStringLiteral("Dritare"));
        other = confirmedUser(QStringLiteral("other@c.co"), QStringLiteral("Omer Other"));
        otherCompany = companyOf(other, QStringLiteral("Xham"));
    }

    // Direct access to the service's store, past the rules for requests. Tests use it to place
    // rows with times of their own choice and to look at what was really stored.
    Store &store() { return service().store(); }

    // Calls a procedure as the operator and returns its answer, for calls that must succeed. The
    // status is checked with EXPECT because ASSERT cannot be used in a function that returns a
    // value, so after a failure the body is still parsed and handed back. Calls that should be
    // refused go through rpc and expectError.
    Json admin(const char *name, const Json &params = Json::object())
    {
        const Response answer = rpc(QLatin1String(name), params, boss);
        EXPECT_EQ(answer.status, 200) << name << ": " << answer.body.toStdString();
        return answer.bodyJson();
    }

    // The stored text of a moment relative to the current m_now. A negative number lies in the
    // future, so at(-3600) is an hour ahead. The clock is read at the call, and a text made before
    // the clock moves keeps its old time.
    std::string at(qint64 secondsAgo) const
    {
        return Store::timestampText(m_now.addSecs(-secondsAgo)).toStdString();
    }

    // Records one opening of the app by the user in the company. Nothing is counted here: the
    // totals and the latest opening come from these rows when a procedure is asked.
    void opened(const TestUser &user, const QString &companyId, qint64 secondsAgo,
                const char *platform = "windows")
    {
        insertRow(store(), QStringLiteral("app_opens"),
                  Json{{"user_id", user.id.toStdString()},
                       {"company_id", companyId.toStdString()},
                       {"platform", platform},
                       {"version", "1.0.1"},
                       {"user_agent", "Mirovel/1.0"},
                       {"created_at", at(secondsAgo)}});
    }

    // Records one paid reading. The tokens are the same for each call, so totals can be worked out
    // from the number of rows: three readings make 3000 input tokens.
    void read(const TestUser &user, const QString &companyId, double cost, qint64 secondsAgo)
    {
        insertRow(store(), QStringLiteral("ai_usage"),
                  Json{{"user_id", user.id.toStdString()},
                       {"company_id", companyId.toStdString()},
                       {"feature", "sketch"},
                       {"model", "m1"},
                       {"input_tokens", 1000},
                       {"output_tokens", 200},
                       {"cost_usd", cost},
                       {"ok", true},
                       {"created_at", at(secondsAgo)}});
    }

    // The sessions as well as the people: each holds the tokens its requests are sent with. A test
    // that moves the clock past a token's life must put the new session back here.
    TestUser boss;
    TestUser owner;
    TestUser other;
    QString company;
    QString otherCompany;
};

TEST_F(AdminCompanyTest, TheNewProceduresRefuseAnyoneButTheOperator)
{
    // The parameters are valid and name the caller's own company, so the refusal can come from
    // nothing but the missing operator right.
    const std::vector<std::pair<const char *, Json>> calls{
        {"admin_company_detail", Json{{"p_company", company.toStdString()}}},
        {"admin_update_company", Json{{"p_company", company.toStdString()}, {"p_status", "suspended"}}},
        {"admin_leads", Json::object()},
        {"admin_leads_mark", Json{{"p_uins", Json::array({"L1"})}}},
    };
    for (const auto &[name, params] : calls) {
        SCOPED_TRACE(name);
        expectError(rpc(QLatin1String(name), params, owner), 403, "not_operator");
    }
    // The second call asked for a suspension. The status read from the store shows that it was
    // refused before anything was written.
    EXPECT_EQ(selectRow(store(), QStringLiteral("companies"), QStringLiteral("id = ?"), {company})
                  .value()["status"],
              "active");
}

TEST_F(AdminCompanyTest, InsightsGiveTheLatestOpeningsThirtyDaysAndTheModelCosts)
{
    // The openings lie between 60 and 2100 seconds back, the first of them being the latest.
    // Together with the one below there are 206, more than the 200 the list gives.
    for (int i = 0; i < 205; ++i)
        opened(owner, company, 10 * i + 60);
    opened(other, otherCompany, 1, "web");
    // Two readings fall on today (0.25 and 1.0) and one exactly two days earlier (0.5), spread
    // over two companies, so that sums by day, by company and in total all differ.
    read(owner, company, 0.25, 3600);
    read(owner, company, 0.5, 2 * 86400);
    read(other, otherCompany, 1.0, 3600);
    const Json insights = admin("admin_insights");

    ASSERT_EQ(insights["opens"].size(), 200u);
    EXPECT_EQ(insights["opens"][0]["email"], "other@c.co");
    EXPECT_EQ(insights["opens"][0]["company"], "Xham");
    EXPECT_EQ(insights["opens"][0]["platform"], "web");
    // The newest opening of the first company comes right after the single one of the second, so
    // the list is ordered by time across companies.
    EXPECT_EQ(insights["opens"][1]["company"], "Dritare");

    // The days run from the oldest to today, so index 29 is today and index 27 the day before
    // yesterday. Days without rows are in the list too, which keeps the index and the date in
    // step.
    const Json &days = insights["signups"];
    ASSERT_EQ(days.size(), 30u);
    EXPECT_EQ(days[29]["day"], m_now.date().toString(Qt::ISODate).toStdString());
    EXPECT_EQ(days[0]["day"], m_now.date().addDays(-29).toString(Qt::ISODate).toStdString());
    EXPECT_EQ(days[29]["users"], 3);  // the three accounts of the fixture, made today
    EXPECT_EQ(days[29]["active"], 3); // the three accounts made requests today
    EXPECT_DOUBLE_EQ(days[29]["ai"].get<double>(), 1.25);
    EXPECT_DOUBLE_EQ(days[27]["ai"].get<double>(), 0.5);

    EXPECT_EQ(insights["ai_total"]["calls"], 3);
    EXPECT_DOUBLE_EQ(insights["ai_total"]["cost"].get<double>(), 1.75);
    EXPECT_EQ(insights["ai_total"]["input"], 3000);
    ASSERT_EQ(insights["ai_by_company"].size(), 2u);
    // The order follows the cost and not the number of calls: one reading for 1.0 comes before two
    // for 0.75.
    EXPECT_EQ(insights["ai_by_company"][0]["name"], "Xham");
    EXPECT_EQ(insights["ai_by_company"][1]["calls"], 2);
    // The people who had sketches read, the costliest first, with their first company.
    const Json &readers = insights["ai_people"];
    ASSERT_EQ(readers.size(), 2u) << readers.dump();
    EXPECT_EQ(readers[0]["email"], "other@c.co");
    EXPECT_EQ(readers[0]["company"], "Xham");
    EXPECT_EQ(readers[1]["email"], "owner@b.co");
    EXPECT_EQ(readers[1]["ai_calls"], 2);
    EXPECT_DOUBLE_EQ(readers[1]["ai_cost"].get<double>(), 0.75);
    // A person's row of the users section counts the same openings and readings.
    const Json page = admin("admin_people", Json{{"p_search", "owner@b.co"}});
    ASSERT_EQ(page["people"].size(), 1u) << page.dump();
    const Json &person = page["people"][0];
    // All 205 openings are counted, though the list in the insights was cut at 200.
    EXPECT_EQ(person["opens"], 205);
    EXPECT_EQ(person["ai_calls"], 2);
    EXPECT_DOUBLE_EQ(person["ai_cost"].get<double>(), 0.75);
}

TEST_F(AdminCompanyTest, EachOfTheThirtyDaysCountsTheRowsOfItsOwnDayInTheServicesZone)
{
    // Today is 5 April in Tirana; the thirty days begin on 7 March and cross the change to summer
    // time (29 March, a day of 23 hours).
    const QTimeZone tirana("Europe/Tirane");
    m_now = QDateTime(QDate(2026, 4, 5), QTime(7, 30), Qt::UTC);
    // The clock has moved about four weeks on from the fixture's, so the operator signs in again.
    // The new session must be in place before the insights are asked for, as admin() sends the
    // token in boss.
    const Response signedIn = signIn(QStringLiteral("boss@mirovel.test"), QStringLiteral("password-123"));
    ASSERT_EQ(signedIn.status, 200) << signedIn.body.toStdString();
    boss = fromSession(signedIn.bodyJson());
    // Midnight in Tirana falls on another hour of UTC before and after the change: 7 March begins
    // on 6 March at 23:00 UTC, 5 April on 4 April at 22:00 UTC. A fixed offset would put some of
    // the rows below into the wrong day.
    const auto midnight = [&](int month, int day) {
        return QDateTime(QDate(2026, month, day), QTime(0, 0), tirana);
    };
    // The moments lie on the edges: the last millisecond of a day and the first of the next, for
    // both ends of the window, the day of 23 hours and the start of the month. The first is just
    // before the thirty days and the last just after them.
    const QList<QDateTime> moments{
        midnight(3, 7).addMSecs(-1),
        midnight(3, 7),
        midnight(3, 29).addMSecs(-1),
        midnight(3, 29),
        midnight(3, 30).addMSecs(-1),
        midnight(3, 30),
        midnight(4, 1).addMSecs(-1),
        midnight(4, 1),
        midnight(4, 5),
        midnight(4, 6).addMSecs(-1),
        midnight(4, 6),
    };
    for (qsizetype i = 0; i < moments.size(); ++i) {
        const std::string at = Store::timestampText(moments[i]).toStdString();
        const std::string id = "p" + std::to_string(i);
        insertRow(store(), QStringLiteral("auth_users"),
                  Json{{"id", id}, {"email", id + "@x.co"}, {"created_at", at}});
        // Writes one, two or three readings in turn, so a day's sum does not match by chance when
        // rows slip into a neighbouring day. The costs are multiples of an eighth, which a double
        // holds exactly: at i = 2 there are three of 0.375, together 1.125 on 28 March.
        for (int reading = 0; reading <= i % 3; ++reading)
            insertRow(store(), QStringLiteral("ai_usage"),
                      Json{{"user_id", id},
                           {"company_id", company.toStdString()},
                           {"feature", "glass"},
                           {"model", "m1"},
                           {"cost_usd", 0.125 * double(i + 1)},
                           {"ok", true},
                           {"created_at", at}});
    }
    const Json insights = admin("admin_insights");

    // The same rows recounted here, each put into its day in Tirana.
    QMap<QDate, qint64> users;
    QMap<QDate, double> cost;
    // The time is moved to Tirana before the date is taken, as 23:00 UTC on 6 March is already 7
    // March there. The count is made without SQL's date functions and so does not repeat the way
    // the procedure gets its days.
    const auto dayOf = [&](const QVariant &stored) {
        return QDateTime::fromString(stored.toString(), Qt::ISODateWithMs).toTimeZone(tirana).date();
    };
    // The column is read through wireTimeSql to get the time in the text form that dayOf can
    // parse, whatever form the store keeps it in.
    StoreQuery accounts =
        store().exec(QStringLiteral("SELECT ") + wireTimeSql(store(), QStringLiteral("created_at")) +
                     QStringLiteral(" FROM auth_users"));
    while (accounts.next())
        ++users[dayOf(accounts.value(0))];
    StoreQuery readings =
        store().exec(QStringLiteral("SELECT ") + wireTimeSql(store(), QStringLiteral("created_at")) +
                     QStringLiteral(", cost_usd FROM ai_usage"));
    while (readings.next())
        cost[dayOf(readings.value(0))] += readings.value(1).toDouble();

    const Json &days = insights["signups"];
    ASSERT_EQ(days.size(), 30u);
    // The map gives 0 for a day it does not hold, so the days without rows have to be in the
    // answer with zeros.
    for (int i = 0; i < 30; ++i) {
        const QDate day = QDate(2026, 3, 7).addDays(i);
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(days[i]["day"], day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(days[i]["users"], users.value(day));
        EXPECT_DOUBLE_EQ(days[i]["ai"].get<double>(), cost.value(day));
    }
    EXPECT_EQ(days[0]["users"], 4); // the fixture's three accounts and the first midnight
    // Midnight of 5 April and its last millisecond. The latter is still ahead of the clock, which
    // stands at 09:30 in Tirana, but belongs to today, while midnight of 6 April does not.
    EXPECT_EQ(days[29]["users"], 2);
    // The month starts on the 1st, not thirty days back. The rows within it are those at i = 7, 8
    // and 9: two readings of 1.0, three of 1.125 and one of 1.25, which makes 6.625. The last
    // millisecond of March stays out.
    double month = 0;
    for (auto day = cost.constBegin(); day != cost.constEnd(); ++day)
        if (day.key() >= QDate(2026, 4, 1) && day.key() <= QDate(2026, 4, 5))
            month += day.value();
    EXPECT_DOUBLE_EQ(insights["ai_month"].get<double>(), month);
}

TEST_F(AdminCompanyTest, ACompanysDetailHoldsOnlyItsOwnRowsNewestFirst)
{
    // The latest of the 105 openings is 100 seconds old. The other company's is newer, so it would
    // stand first in the list if the rows of the two were mixed.
    for (int i = 0; i < 105; ++i)
        opened(owner, company, 100 + i);
    opened(other, otherCompany, 5);
    read(owner, company, 0.01, 50);
    read(owner, company, 0.02, 40);
    read(other, otherCompany, 9.0, 30);
    insertRow(store(), QStringLiteral("activity_log"),
              Json{{"company_id", company.toStdString()},
                   {"entity", "payment"},
                   {"action", "sent"},
                   {"email", "owner@b.co"},
                   {"created_at", at(10)}});
    insertRow(store(), QStringLiteral("activity_log"),
              Json{{"company_id", otherCompany.toStdString()}, {"entity", "quote"}, {"action", "created"}});
    const Json detail = admin("admin_company_detail", Json{{"p_company", company.toStdString()}});
    ASSERT_EQ(detail["members"].size(), 1u);
    const Json &member = detail["members"][0];
    EXPECT_EQ(member["email"], "owner@b.co");
    EXPECT_EQ(member["name"], "Olta Owner");
    EXPECT_EQ(member["role"], "owner");
    EXPECT_EQ(member["is_active"], true);
    // The member's count covers all the openings, while the list below is cut at 100. The last
    // opening is the one with i = 0.
    EXPECT_EQ(member["opens"], 105);
    EXPECT_EQ(member["last_open"], at(100));
    EXPECT_DOUBLE_EQ(member["ai_cost"].get<double>(), 0.03);
    ASSERT_EQ(detail["opens"].size(), 100u);
    EXPECT_EQ(detail["opens"][0]["created_at"], at(100));
    EXPECT_EQ(detail["opens"][0]["app_version"], "1.0.1");
    ASSERT_EQ(detail["ai"].size(), 2u);
    // The reading made 40 seconds ago comes before the one made 50 seconds ago. The other
    // company's, newer than both, is missing.
    EXPECT_EQ(detail["ai"][0]["cost_usd"], 0.02);
    ASSERT_EQ(detail["activity"].size(), 1u);
    EXPECT_EQ(detail["activity"][0]["entity"], "payment");
    ASSERT_EQ(detail["sessions"].size(), 1u);
    EXPECT_EQ(detail["sessions"][0]["email"], "owner@b.co");
    // An unknown company is an error of its own and not a detail with empty lists.
    expectError(rpc(QStringLiteral("admin_company_detail"), Json{{"p_company", "nope"}}, boss), 404,
                "not_found");
}

TEST_F(AdminCompanyTest, ASuspendedCompanysMembersAreRefusedUntilItIsActiveAgain)
{
    EXPECT_EQ(
        admin("admin_update_company", Json{{"p_company", company.toStdString()}, {"p_status", "suspended"}}),
        Json());
    // The session was opened before the suspension and is still valid, so the company's status has
    // to be looked at when the request comes in.
    expectError(rpc(QStringLiteral("dashboard_figures"), Json{{"p_company", company.toStdString()}}, owner),
                403, "company_suspended");
    admin("admin_update_company",
          Json{{"p_company", company.toStdString()}, {"p_status", "active"}, {"p_trade", "glass"}});
    EXPECT_EQ(
        rpc(QStringLiteral("dashboard_figures"), Json{{"p_company", company.toStdString()}}, owner).status,
        200);
    const Json row =
        selectRow(store(), QStringLiteral("companies"), QStringLiteral("id = ?"), {company}).value();
    EXPECT_EQ(row["trade"], "glass");
    // One entry for each of the two updates that went through. The count is taken before the
    // refused ones below.
    EXPECT_EQ(selectRows(store(), QStringLiteral("activity_log"),
                         QStringLiteral("entity = 'company' AND entity_id = ?"), {company})
                  .size(),
              2);
    // A status outside the permitted values is answered with 400 and 23514, the SQLSTATE for a
    // failed check. The next call has a valid status and a bad trade, and must be refused just the
    // same.
    expectError(rpc(QStringLiteral("admin_update_company"),
                    Json{{"p_company", company.toStdString()}, {"p_status", "closed"}}, boss),
                400, "23514");
    expectError(rpc(QStringLiteral("admin_update_company"),
                    Json{{"p_company", company.toStdString()}, {"p_status", "active"}, {"p_trade", "doors"}},
                    boss),
                400, "23514");
    expectError(rpc(QStringLiteral("admin_update_company"),
                    Json{{"p_company", "nope"}, {"p_status", "active"}}, boss),
                404, "not_found");
}

TEST_F(AdminCompanyTest, LeadsWithACompanyComeFirstAndAreMarkedWhenWritten)
{
    // The business number is what ties a lead to a company: it equals the uin of the lead K123
    // below.
    updateRows(store(), QStringLiteral("companies"), Json{{"business_no", "K123"}}, QStringLiteral("id = ?"),
               {company});
    insertRow(store(), QStringLiteral("leads"),
              Json{{"uin", "A1"}, {"name", "Alfa"}, {"email", "alfa@x.co"}});
    // The lead with a company is neither first by name nor first by insertion, so it can lead the
    // list for no reason but its company.
    insertRow(store(), QStringLiteral("leads"),
              Json{{"uin", "K123"}, {"name", "Zeta"}, {"email", "zeta@x.co"}});
    insertRow(store(), QStringLiteral("leads"), Json{{"uin", "B2"}, {"name", "Beta"}});
    const Json leads = admin("admin_leads");
    ASSERT_EQ(leads.size(), 3u);
    EXPECT_EQ(leads[0]["uin"], "K123");
    EXPECT_EQ(leads[0]["company"], "Dritare");
    EXPECT_EQ(leads[1]["name"], "Alfa");
    EXPECT_TRUE(leads[1]["company"].is_null());
    // A lead without owners gives an empty array and not null, so a client can go through it
    // without a check.
    EXPECT_EQ(leads[2]["owners"], Json::array());
    // K123 is left out of the marking on purpose and must stay without a date. The times of the
    // other two can be compared exactly because the clock stands still unless a test moves it.
    admin("admin_leads_mark", Json{{"p_uins", Json::array({"A1", "B2"})}});
    const Json marked = admin("admin_leads");
    EXPECT_TRUE(marked[0]["emailed_at"].is_null());
    EXPECT_EQ(marked[1]["emailed_at"], Store::timestampText(m_now).toStdString());
    EXPECT_EQ(marked[2]["emailed_at"], Store::timestampText(m_now).toStdString());
}

TEST_F(AdminCompanyTest, PresenceIsNotedOncePerDayAndLastSeenAtMostEveryFiveMinutes)
{
    // Both helpers look into the store and send no request, because a request would itself be
    // noted and change what is being measured.
    const auto lastSeen = [this] {
        return selectRow(store(), QStringLiteral("profiles"), QStringLiteral("id = ?"), {owner.id})
            .value()["last_seen"];
    };
    const auto days = [this] {
        return selectRows(store(), QStringLiteral("user_days"), QStringLiteral("user_id = ?"), {owner.id})
            .size();
    };
    // An ordinary read by the owner, which is what leaves the trace. The status is checked because
    // a request with an expired token would note nothing and the later comparisons would mislead.
    const auto request = [this] {
        EXPECT_EQ(call("GET", QStringLiteral("/rest/v1/companies"), Json(), owner.accessToken).status, 200);
    };
    // The fixture's own requests noted the owner a moment ago.
    advance(5 * 60);
    // Five minutes after the fixture's requests the note is due again, so from here on the time of
    // the last one is known exactly.
    request();
    const Json first = lastSeen();
    EXPECT_EQ(first, Store::timestampText(m_now).toStdString());
    EXPECT_EQ(days(), 1);
    // Four minutes after the note nothing is written. Two more make six, and the next request
    // renews it, still within the same day.
    advance(4 * 60);
    request();
    EXPECT_EQ(lastSeen(), first);
    advance(2 * 60);
    request();
    EXPECT_EQ(lastSeen(), Store::timestampText(m_now).toStdString());
    EXPECT_EQ(days(), 1);
    // A day later the access token has run out, so the session is refreshed. The owner is replaced
    // by the new one, whose refresh token is used again further down.
    advance(24 * 3600);
    const Response renewed = refresh(owner.refreshToken);
    ASSERT_EQ(renewed.status, 200);
    owner = fromSession(renewed.bodyJson());
    request();
    EXPECT_EQ(days(), 2);
    // Midnight in the service's zone (Tirana, an hour ahead of UTC in March) starts a day of its
    // own at once, however recent the last note.
    m_now = QDateTime(QDate(2026, 3, 8), QTime(22, 58), Qt::UTC);
    const Response late = refresh(owner.refreshToken);
    ASSERT_EQ(late.status, 200);
    owner = fromSession(late.bodyJson());
    request();
    // 22:58 UTC is 23:58 in Tirana on 8 March, the day already noted, so no row is added.
    EXPECT_EQ(days(), 2);
    // Three minutes on it is 00:01 on 9 March in Tirana, though still 8 March in UTC. A third day
    // is noted, and the last visit is renewed although five minutes have not gone by.
    advance(3 * 60);
    request();
    EXPECT_EQ(days(), 3);
    EXPECT_EQ(lastSeen(), Store::timestampText(m_now).toStdString());
}

TEST_F(AdminCompanyTest, OperatorsWriteOnlyThePublishersColumnsOfAPost)
{
    // The post starts as failed and due in an hour. It is written straight to the store, since
    // those states are not open to a request.
    const Json post = insertRow(store(), QStringLiteral("social_posts"),
                                Json{{"due_at", at(-3600)}, {"status", "failed"}, {"fb_state", "failed"}});
    const QString path = QStringLiteral("/rest/v1/social_posts");
    const QList<std::pair<QString, QString>> one{
        {QStringLiteral("id"), QStringLiteral("eq.") + textOf(post, "id")}};
    struct Case
    {
        const char *name;
        Json patch;
        int status;
    };
    // The cases run in this order on the same post. The third leaves it planned, and the refused
    // ones after it must not change that. A status an operator may not set is answered with 400, a
    // column they may not write with 403.
    const std::vector<Case> cases{
        {"captions_and_channels",
         Json{{"caption_fb", "Dritare të reja"}, {"to_fb", true}, {"due_at", at(-7200)}}, 204},
        {"marked_published", Json{{"status", "published"}, {"published_at", at(0)}}, 204},
        {"back_to_planned", Json{{"status", "planned"}}, 204},
        {"publishing_is_the_publishers", Json{{"status", "publishing"}}, 400},
        {"failed_is_the_publishers", Json{{"status", "failed"}}, 400},
        {"channel_state", Json{{"fb_state", "done"}}, 403},
        {"channel_address", Json{{"fb_url", "https://x.co/p/1"}}, 403},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call("PATCH", path, c.patch, boss.accessToken, one).status, c.status);
    }
    // The caption is a column the operator may write, so this refusal is due to the caller alone.
    EXPECT_EQ(call("PATCH", path, Json{{"caption_fb", "x"}}, owner.accessToken, one).status, 403);
    const Json stored =
        selectRow(store(), QStringLiteral("social_posts"), QStringLiteral("id = ?"), {textOf(post, "id")})
            .value();
    // The result of the third case: neither "publishing" nor "failed" got through afterwards.
    EXPECT_EQ(stored["status"], "planned");
    EXPECT_EQ(stored["fb_state"], "failed");
    // The text from the first case, which shows that the owner's "x" was not stored.
    EXPECT_EQ(stored["caption_fb"], "Dritare të reja");
}

} // namespace
