/*
 * Checks the operator's people list, its filter counts, its ordering and search, and its refusals
 * by writing people straight into a store and asking the service about them. A fixture turns short
 * person descriptions into table rows and sends each request with a fixed operator clock, so edges
 * such as midnight or exactly seven days ago can be hit to the second. Expected results come
 * either from hand-written cases or from a separate recount that reads the raw tables and applies
 * the same time bounds in plain C++. People have to be written before the requests that should see
 * them, and a recount has to use the same clock as the counts it is compared with. The migration
 * test works without the fixture, on a store it opens and brings up to date in two stages.
 */
#include "../support/qt_printers.h"
#include "backend/admin_people.h"
#include "backend/rows.h"
#include "backend/stored_values.h"
#include "service_fixture.h"

#include <QSet>
#include <QTimeZone>
#include <map>
#include <optional>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

/** Each filter's count recounted here over every account, profile and membership of the store, as
 *  the filters read them: times compared in their stored text, in the clock's bounds. */
Json recountedPeople(Store &store, const PeopleClock &clock)
{
    // Maps a profile id to its last seen time. A profile whose account is gone gets an entry too,
    // but it adds nothing to the counts because the final loop walks accounts.
    QHash<QString, QString> seen;
    StoreQuery profiles =
        store.exec(QStringLiteral("SELECT id, ") + wireTimeSql(store, QStringLiteral("last_seen")) +
                   QStringLiteral(" FROM profiles"));
    while (profiles.next())
        seen.insert(profiles.value(0).toString(), profiles.value(1).toString());
    // Known companies are collected first so that a membership pointing at a company no longer in
    // the table does not make its user count as having one.
    QSet<QString> companies;
    StoreQuery companyRows = store.exec(QStringLiteral("SELECT id FROM companies"));
    while (companyRows.next())
        companies.insert(companyRows.value(0).toString());
    // A set, so a user with two active memberships still counts as one person with a company.
    QSet<QString> members;
    StoreQuery memberships =
        store.exec(QStringLiteral("SELECT user_id, company_id, is_active FROM memberships"));
    while (memberships.next())
        if (memberships.value(2).toBool() && companies.contains(memberships.value(1).toString()))
            members.insert(memberships.value(0).toString());

    // Every filter starts at zero, so one that nobody passes still appears in the result and is
    // still compared by the callers that loop over it.
    std::map<std::string, qint64> counts{{"all", 0},       {"activeToday", 0}, {"active7", 0},
                                         {"quiet", 0},     {"newToday", 0},    {"new7", 0},
                                         {"noCompany", 0}, {"unconfirmed", 0}};
    StoreQuery accounts =
        store.exec(QStringLiteral("SELECT id, ") + wireTimeSql(store, QStringLiteral("created_at")) +
                   QStringLiteral(", email_confirmed_at FROM auth_users"));
    while (accounts.next()) {
        const QString id = accounts.value(0).toString();
        const QString made = accounts.value(1).toString();
        const QString last = seen.value(id); // empty when never seen or without a profile
        const bool wasSeen = !last.isEmpty();
        ++counts["all"];
        // Today is half open: a time at its first midnight counts, one at the next midnight does
        // not. The comparison gives 0 or 1, which is added to the count.
        counts["activeToday"] += wasSeen && last >= clock.today && last < clock.tomorrow;
        // The week's edge is excluded, so someone seen exactly at weekAgo does not count. There is
        // no upper bound, so a time after the operator's now counts as well.
        counts["active7"] += wasSeen && last > clock.weekAgo;
        // Someone never seen is quiet, and the fortnight's edge is included. A person last seen
        // between the two bounds, say ten days ago, is neither active7 nor quiet.
        counts["quiet"] += !wasSeen || last <= clock.fortnightAgo;
        counts["newToday"] += made >= clock.today && made < clock.tomorrow;
        counts["new7"] += made > clock.weekAgo;
        // An account with no membership and one whose memberships are all inactive both end here,
        // since neither is in the set.
        counts["noCompany"] += !members.contains(id);
        counts["unconfirmed"] += accounts.value(2).isNull();
    }
    Json recount = Json::object();
    for (const auto &[filter, count] : counts)
        recount[filter] = count;
    return recount;
}

/** The users section's pages over people written straight into the store, read by the operator
 *  boss@mirovel.test on a clock of its own: 14:00 of 15 June 2026 in a zone one hour east of UTC,
 *  long after the operator's own account was made (which passes "all", "quiet" and "noCompany"). */
class AdminPeopleTest : public ServiceFixture
{
protected:
    static constexpr qint64 kMinute = 60;
    static constexpr qint64 kHour = 3600;
    static constexpr qint64 kDay = 24 * kHour;

    // One person to be written, with defaults for an ordinary confirmed account made 40 days ago,
    // never seen and in no company. That age keeps a person out of newToday and new7 unless a test
    // sets another.
    struct Person
    {
        const char *email;
        // Null is written as a null name, which is distinct from the blank name one of the paging
        // cases uses.
        const char *name = nullptr;
        qint64 madeAgo = 40 * kDay;
        // Left empty, the profile gets a null last_seen, which stands for never seen.
        std::optional<QDateTime> seen = {};
        bool confirmed = true;
        /** Active memberships, the first one first; "-" for an inactive one in the company after it. */
        QStringList companies = {};
        // The number of app_opens rows to write. It takes effect only when the profile is written
        // too.
        int opens = 0;
        // Above zero it yields a single ai_usage row with the whole cost, so the person has one
        // call whatever the amount.
        double aiCost = 0;
        /** Which of the account and its profile are written: an account made before profiles were,
         *  or a profile left behind by its account. */
        bool account = true;
        bool profile = true;
    };

    // The base set-up has to run first, because making the operator's account needs the service.
    // That account is therefore in the store in every test of this fixture and appears in the
    // expected lists.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        boss = confirmedUser(QStringLiteral("boss@mirovel.test"), QStringLiteral("Bora Boss"));
    }

    Store &store() { return service().store(); }

    // Counts back from the operator's now. A negative number gives a time ahead: ago(-kHour) is
    // 15:00 on the same day.
    QDateTime ago(qint64 seconds) const { return m_operatorNow.addSecs(-seconds); }
    static std::string text(const QDateTime &time) { return Store::timestampText(time).toStdString(); }

    // Returns the id of the named company, inserting it on first use, so people who name the same
    // company share one row. The id ends in the map's size plus one padded to twelve digits, so
    // the first company's ends in 000000000001.
    std::string companyId(const QString &name)
    {
        if (!m_companies.contains(name)) {
            const std::string id = QStringLiteral("00000010-0000-4000-8000-%1")
                                       .arg(m_companies.size() + 1, 12, 10, QLatin1Char('0'))
                                       .toStdString();
            insertRow(store(), QStringLiteral("companies"), Json{{"id", id}, {"name", name.toStdString()}});
            m_companies.insert(name, id);
        }
        return m_companies.value(name);
    }

    // Writes the rows of each person in turn, past the service's own calls. Account and profile
    // share one id, which is what links them. A person without a profile gets no memberships,
    // openings or model usage either.
    void write(const std::vector<Person> &people)
    {
        for (const Person &person : people) {
            // The counter belongs to the fixture, so a second call in the same test would go on
            // with fresh ids instead of repeating the first ones.
            const std::string id = QStringLiteral("00000011-0000-4000-8000-%1")
                                       .arg(++m_people, 12, 10, QLatin1Char('0'))
                                       .toStdString();
            const std::string made = text(ago(person.madeAgo));
            if (person.account)
                insertRow(store(), QStringLiteral("auth_users"),
                          Json{{"id", id},
                               {"email", person.email},
                               {"email_confirmed_at", person.confirmed ? Json(made) : Json()},
                               {"created_at", made}});
            if (!person.profile)
                continue;
            insertRow(store(), QStringLiteral("profiles"),
                      Json{{"id", id},
                           {"email", person.email},
                           {"full_name", person.name ? Json(person.name) : Json()},
                           {"last_seen", person.seen ? Json(text(*person.seen)) : Json()},
                           {"created_at", made}});
            // Set by a "-" and cleared after the next company, so the mark covers one membership.
            // With "-", "A", "B" the membership in A is inactive and the one in B active.
            bool inactive = false;
            for (qsizetype i = 0; i < person.companies.size(); ++i) {
                if (person.companies[i] == u"-") {
                    inactive = true;
                    continue;
                }
                // Each later entry is made an hour after the one before, 30 days ago for the
                // first, then 30 days less an hour. This gives the memberships a definite order,
                // which the search for the first company relies on.
                insertRow(store(), QStringLiteral("memberships"),
                          Json{{"company_id", companyId(person.companies[i])},
                               {"user_id", id},
                               {"role", "sales"},
                               {"is_active", !inactive},
                               {"created_at", text(ago(30 * kDay - i * kHour))}});
                inactive = false;
            }
            // The openings lie a second apart, starting an hour before the operator's now, so no
            // two of one person share a time.
            for (int i = 0; i < person.opens; ++i)
                insertRow(store(), QStringLiteral("app_opens"),
                          Json{{"user_id", id}, {"platform", "web"}, {"created_at", text(ago(kHour + i))}});
            if (person.aiCost > 0)
                insertRow(store(), QStringLiteral("ai_usage"),
                          Json{{"user_id", id},
                               {"feature", "sketch"},
                               {"model", "m"},
                               {"input_tokens", 1},
                               {"output_tokens", 1},
                               {"cost_usd", person.aiCost},
                               {"ok", true},
                               {"created_at", text(ago(kHour))}});
        }
    }

    /** The operator's clock and the given parameters. */
    Json withClock(Json params = Json::object()) const
    {
        // Replaces any clock values already in the parameters. The times carry their offset, so
        // now reads 2026-06-15T14:00:00.000+01:00, and the refusal test shows that a time without
        // one is rejected.
        params["p_now"] = m_operatorNow.toString(Qt::ISODateWithMs).toStdString();
        // Midnight is taken in the operator's zone and not in UTC: the day begins at 23:00 UTC on
        // 14 June. Someone seen at 23:30 UTC that evening is thus active today.
        params["p_today"] = QDateTime(m_operatorNow.date(), QTime(0, 0), m_operatorNow.timeZone())
                                .toString(Qt::ISODateWithMs)
                                .toStdString();
        params["p_tomorrow"] =
            QDateTime(m_operatorNow.date().addDays(1), QTime(0, 0), m_operatorNow.timeZone())
                .toString(Qt::ISODateWithMs)
                .toStdString();
        return params;
    }

    // Calls the named function as the operator and returns its parsed answer. A status other than
    // 200 marks the test failed with the body in the message, but does not stop it.
    Json admin(const char *name, const Json &params)
    {
        const Response answer = rpc(QLatin1String(name), params, boss);
        EXPECT_EQ(answer.status, 200) << name << ": " << answer.body.toStdString();
        return answer.bodyJson();
    }

    // Keeps the order of the answer, which the paging and search tests depend on. A person without
    // an address key becomes an empty text and shows up as a mismatch.
    static QStringList emailsOf(const Json &people)
    {
        QStringList emails;
        for (const Json &person : people)
            emails << QString::fromStdString(person.value("email", std::string()));
        return emails;
    }

    /** A list of addresses as one readable line. */
    static std::string line(const QStringList &emails) { return emails.join(QLatin1Char(' ')).toStdString(); }

    /** The addresses of a page of people. */
    QStringList page(Json params)
    {
        return emailsOf(admin("admin_people", withClock(std::move(params)))["people"]);
    }

    TestUser boss;
    // A fixed offset of 3600 seconds, so no daylight saving change can shift the day's bounds or
    // the distances counted back by ago().
    QDateTime m_operatorNow = QDateTime(QDate(2026, 6, 15), QTime(14, 0), QTimeZone(3600));
    QHash<QString, std::string> m_companies;
    int m_people = 0;
};

TEST_F(AdminPeopleTest, EachFilterPassesWhatItsNameSaysAndItsCountIsTheListsLength)
{
    // A person together with the filters expected to pass them. A filter missing from the list is
    // asserted as well, since the expected set is built from these lists.
    struct Case
    {
        Person person;
        QStringList passes;
    };
    const QDateTime lateYesterday(m_operatorNow.date().addDays(-1), QTime(23, 59), m_operatorNow.timeZone());
    const QDateTime earlyToday(m_operatorNow.date(), QTime(0, 0), m_operatorNow.timeZone());
    // The cases sit on both sides of each edge. Seen exactly 14 days ago is quiet while 13 days
    // and 23 hours is not; seen exactly 7 days ago is no longer active7. One minute before
    // midnight is yesterday, and midnight itself is today.
    const std::vector<Case> cases{
        {{.email = "never@x.co", .companies = {"A"}}, {"all", "quiet"}},
        {{.email = "fortnight@x.co", .seen = ago(14 * kDay + kMinute), .companies = {"A"}}, {"all", "quiet"}},
        {{.email = "almost@x.co", .seen = ago(14 * kDay), .companies = {"A"}}, {"all", "quiet"}},
        {{.email = "thirteen@x.co", .seen = ago(13 * kDay + 23 * kHour), .companies = {"A"}}, {"all"}},
        {{.email = "week@x.co", .seen = ago(7 * kDay), .companies = {"A"}}, {"all"}},
        {{.email = "yesterday@x.co", .seen = lateYesterday, .companies = {"A"}}, {"all", "active7"}},
        {{.email = "midnight@x.co", .seen = earlyToday, .companies = {"A"}},
         {"all", "activeToday", "active7"}},
        {{.email = "new@x.co", .madeAgo = kHour, .seen = ago(kHour), .companies = {"A"}},
         {"all", "activeToday", "active7", "newToday", "new7"}},
        {{.email = "later@x.co", .seen = ago(-kHour), .companies = {"A"}}, {"all", "activeToday", "active7"}},
        {{.email = "lone@x.co", .madeAgo = 3 * kDay, .seen = ago(3 * kDay), .confirmed = false},
         {"all", "active7", "new7", "noCompany", "unconfirmed"}},
        {{.email = "left@x.co", .seen = ago(3 * kDay), .companies = {"-", "A"}},
         {"all", "active7", "noCompany"}},
        {{.email = "six@x.co", .madeAgo = 6 * kDay + 23 * kHour, .confirmed = false, .companies = {"B"}},
         {"all", "quiet", "new7", "unconfirmed"}},
    };
    std::vector<Person> people;
    for (const Case &c : cases)
        people.push_back(c.person);
    write(people);

    // Fetched once before the loop, so all the counts come from a single answer, and each is then
    // held against the list for its filter.
    const Json counts = admin("admin_insights", withClock())["people_counts"];
    for (const char *filter :
         {"all", "activeToday", "active7", "quiet", "newToday", "new7", "noCompany", "unconfirmed"}) {
        SCOPED_TRACE(filter);
        QSet<QString> expected;
        for (const Case &c : cases)
            if (c.passes.contains(QLatin1String(filter)))
                expected.insert(QLatin1String(c.person.email));
        // The operator's own account: made long ago, in no company.
        if (QStringList{"all", "quiet", "noCompany"}.contains(QLatin1String(filter)))
            expected.insert(QStringLiteral("boss@mirovel.test"));
        // The limit of 500 is the longest page accepted and far above the thirteen people here, so
        // the page holds everyone who passes and can be compared as a whole.
        const Json reply = admin("admin_people", withClock(Json{{"p_filter", filter}, {"p_limit", 500}}));
        const QStringList shown = emailsOf(reply["people"]);
        EXPECT_EQ(QSet<QString>(shown.cbegin(), shown.cend()), expected);
        EXPECT_EQ(reply["total"], expected.size());
        EXPECT_EQ(counts[filter], expected.size());
    }
}

TEST_F(AdminPeopleTest, PagesFollowTheAskedOrderWithTheNewestFirstAmongEqualsAndTheTotalOfAll)
{
    // Openings and costs repeat on purpose. Ana and cen both have 3 openings, and cen's account is
    // newer, so cen comes first; dea and the operator have none, and dea comes first for the same
    // reason.
    write({
        {.email = "ana@x.co",
         .name = "Ana",
         .madeAgo = 5 * kDay,
         .seen = ago(kDay),
         .companies = {"Leka"},
         .opens = 3,
         .aiCost = 0.5},
        {.email = "bes@x.co", .name = "bes", .madeAgo = 4 * kDay, .companies = {"Dritare"}, .opens = 1},
        {.email = "cen@x.co",
         .name = "  ",
         .madeAgo = 3 * kDay,
         .seen = ago(2 * kDay),
         .opens = 3,
         .aiCost = 2},
        {.email = "dea@x.co", .name = "Dea", .madeAgo = 2 * kDay, .seen = ago(kHour), .companies = {"Arka"}},
        {.email = "eda@x.co", .name = "Eda", .madeAgo = kDay, .companies = {"Arka"}, .opens = 7},
    });
    struct Case
    {
        const char *name;
        Json params;
        QStringList emails;
    };
    // Hides the fixture's member of the same name inside this test. The requests are unaffected,
    // since admin() still uses the member to sign in.
    const QString boss = QStringLiteral("boss@mirovel.test");
    // Cen's blank name counts as none, so the address is sorted among the names, between "Bora
    // Boss" and "Dea". "bes" standing before "Bora Boss" shows that letter case does not matter in
    // the order.
    const std::vector<Case> cases{
        {"newest first", Json::object(), {"eda@x.co", "dea@x.co", "cen@x.co", "bes@x.co", "ana@x.co", boss}},
        {"a page further on", Json{{"p_offset", 2}, {"p_limit", 2}}, {"cen@x.co", "bes@x.co"}},
        {"past the end", Json{{"p_offset", 6}}, {}},
        {"openings, most first",
         Json{{"p_order", "opens"}, {"p_descending", true}},
         {"eda@x.co", "cen@x.co", "ana@x.co", "bes@x.co", "dea@x.co", boss}},
        {"model cost, least first",
         Json{{"p_order", "ai_cost"}},
         {"eda@x.co", "dea@x.co", "bes@x.co", boss, "ana@x.co", "cen@x.co"}},
        {"name or else address",
         Json{{"p_order", "name"}},
         {"ana@x.co", "bes@x.co", boss, "cen@x.co", "dea@x.co", "eda@x.co"}},
        {"company, none last",
         Json{{"p_order", "company"}},
         {"eda@x.co", "dea@x.co", "bes@x.co", "ana@x.co", "cen@x.co", boss}},
        {"last seen, none last either way",
         Json{{"p_order", "last_seen"}, {"p_descending", true}},
         {"dea@x.co", "ana@x.co", "cen@x.co", boss, "eda@x.co", "bes@x.co"}},
        {"registered, oldest first",
         Json{{"p_order", "created_at"}},
         {boss, "ana@x.co", "bes@x.co", "cen@x.co", "dea@x.co", "eda@x.co"}},
    };
    // The operator was last seen at the service's clock, months before the operator's clock here.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Json reply = admin("admin_people", withClock(c.params));
        // Joined into one line so that the order counts and a failure prints both lists readably.
        EXPECT_EQ(line(emailsOf(reply["people"])), line(c.emails));
        // The total is five people and the operator in each case, even for the page past the end
        // that shows nobody.
        EXPECT_EQ(reply["total"], 6);
    }

    // A row carries what the list shows of the person.
    const Json ana = admin("admin_people", withClock(Json{{"p_search", "ana@"}}))["people"][0];
    EXPECT_EQ(ana["name"], "Ana");
    EXPECT_EQ(ana["company"], "Leka");
    EXPECT_EQ(ana["role"], "sales");
    EXPECT_EQ(ana["opens"], 3);
    // One call, because the writer stores a person's whole cost in a single usage row.
    EXPECT_EQ(ana["ai_calls"], 1);
    EXPECT_DOUBLE_EQ(ana["ai_cost"].get<double>(), 0.5);
    EXPECT_EQ(ana["confirmed"], true);
    EXPECT_EQ(ana["emails"], 0);
    EXPECT_TRUE(ana["emailed_at"].is_null());
    // Times come back in the stored text form, so the expectation goes through the same conversion
    // as the written row.
    EXPECT_EQ(ana["created_at"], text(ago(5 * kDay)));
    EXPECT_EQ(ana["last_seen"], text(ago(kDay)));
    // The name of blanks comes back as null, in line with its being sorted by address above.
    EXPECT_TRUE(admin("admin_people", withClock(Json{{"p_search", "cen@"}}))["people"][0]["name"].is_null());
}

TEST_F(AdminPeopleTest, TheSearchFindsTheAddressTheNameOrTheFirstCompanyWhateverTheCase)
{
    write({
        {.email = "arta@dritare.al",
         .name = "Arta Ëmbëlsira",
         .madeAgo = 40 * kDay,
         .companies = {"Leka Dyer"}},
        {.email = "besa@x.co",
         .name = "Besa Çela",
         .madeAgo = 39 * kDay,
         .companies = {"Dritare Çeliku", "Leka Dyer"}},
        {.email = "cim_100%@x.co", .name = "Цветан", .madeAgo = 38 * kDay, .companies = {"-", "Leka Dyer"}},
        {.email = "dona@y.co", .name = "Dona\\Dyer", .madeAgo = 37 * kDay},
    });
    struct Case
    {
        // Characters that are wildcards in SQL patterns have to match as themselves. "a_t" as a
        // pattern would find "art" in arta's address, so its empty result shows the underscore is
        // taken literally, while "m_1" does find cim_100%.
        const char *search;
        QStringList emails; // newest account first: dona, cim, besa, arta
        // Further parameters of the request, such as a filter or an offset, added beside the
        // search text.
        Json more = Json::object();
    };
    const std::vector<Case> cases{
        {"ARTA@", {"arta@dritare.al"}},
        {"  arta  ", {"arta@dritare.al"}},
        {"ëmbël", {"arta@dritare.al"}},
        {"ËMBËL", {"arta@dritare.al"}},
        {"çela", {"besa@x.co"}},
        {"цвета", {"cim_100%@x.co"}},
        {"dritare", {"besa@x.co", "arta@dritare.al"}}, // besa's first company, arta's address
        {"leka dyer", {"arta@dritare.al"}},            // besa's second company and cim's old one count not
        {"100%", {"cim_100%@x.co"}},
        {"m_1", {"cim_100%@x.co"}},
        {"a_t", {}},
        {"a%t", {}},
        {"a*t", {}},
        {"\\dy", {"dona@y.co"}},
        {"y", {"dona@y.co", "arta@dritare.al"}},
        {"dy", {"dona@y.co", "arta@dritare.al"}},
        {"x.co", {"cim_100%@x.co", "besa@x.co"}},
        {"nobody", {}},
        {"x.co", {"cim_100%@x.co"}, Json{{"p_filter", "noCompany"}}},
        {"dritare", {"arta@dritare.al"}, Json{{"p_offset", 1}}},
        {"mirovel", {"boss@mirovel.test"}},
        {"", {"dona@y.co", "cim_100%@x.co", "besa@x.co", "arta@dritare.al", "boss@mirovel.test"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search);
        Json params = c.more;
        params["p_search"] = c.search;
        EXPECT_EQ(line(page(params)), line(c.emails));
        // The mail list is asked for without an offset, so it must give everyone found. For
        // "dritare" with offset 1 the page shows arta alone, while the mail list has besa and
        // arta.
        params.erase("p_offset");
        // The addresses of a mail to all shown: every page's, in the list's order.
        const QStringList all =
            c.more.contains("p_offset") ? QStringList{"besa@x.co", "arta@dritare.al"} : c.emails;
        QStringList addresses;
        for (const Json &address : admin("admin_people_emails", withClock(params)))
            addresses << QString::fromStdString(address.get<std::string>());
        EXPECT_EQ(line(addresses), line(all));
    }
    // Nothing holds a text longer than any address or name.
    EXPECT_EQ(page(Json{{"p_search", std::string(300, 'a')}}), QStringList());
}

TEST_F(AdminPeopleTest, EachCountIsARecountOverEveryPersonOfTheStore)
{
    const QDateTime earlyToday(m_operatorNow.date(), QTime(0, 0), m_operatorNow.timeZone());
    const QDateTime tomorrow = earlyToday.addDays(1);
    // Edges to the millisecond, plus accounts and profiles that lack each other. The one last seen
    // at tomorrow's midnight is active7 but not activeToday, while a millisecond earlier is both.
    // The profile without an account must not be counted at all.
    std::vector<Person> people{
        {.email = "no-profile@x.co", .madeAgo = 2 * kDay, .profile = false},
        {.email = "unconfirmed-no-profile@x.co", .madeAgo = 20 * kDay, .confirmed = false, .profile = false},
        {.email = "left-behind@x.co", .madeAgo = kHour, .seen = ago(kHour), .account = false},
        {.email = "two@x.co", .seen = ago(kDay), .companies = {"A", "B"}},
        {.email = "gone-and-back@x.co", .seen = ago(15 * kDay), .companies = {"-", "A", "B"}},
        {.email = "only-gone@x.co", .seen = ago(14 * kDay), .companies = {"-", "A"}},
        {.email = "tomorrow@x.co", .madeAgo = -kHour, .seen = tomorrow, .companies = {"B"}},
        {.email = "last-ms@x.co", .madeAgo = 0, .seen = tomorrow.addMSecs(-1)},
        {.email = "week-edge@x.co", .madeAgo = 7 * kDay, .seen = ago(7 * kDay).addMSecs(1)},
        {.email = "first-ms@x.co", .madeAgo = earlyToday.secsTo(m_operatorNow), .seen = earlyToday},
    };
    // A grown list: accounts made and seen every few hours over a month, a few without a company.
    std::vector<std::string> emails;
    // Each person keeps a bare pointer into these strings. Without the reserved room, growing the
    // vector would move them and leave the earlier pointers dangling.
    emails.reserve(120);
    for (int i = 0; i < 120; ++i) {
        emails.push_back("p" + std::to_string(i) + "@x.co");
        // The different divisors mix the properties: every fifth was never seen, every fourth is
        // unconfirmed, every sixth has no company. Accounts reach back 119 times 7 hours, nearly
        // 35 days, so they fall on both sides of the week's bound.
        people.push_back({.email = emails.back().c_str(),
                          .madeAgo = i * 7 * kHour,
                          .seen = i % 5 ? std::optional(ago(i * 5 * kHour - 1)) : std::nullopt,
                          .confirmed = i % 4 != 0,
                          .companies = i % 6 ? QStringList{QStringLiteral("A")} : QStringList{}});
    }
    write(people);

    // Built from the same parameters the requests carry, so the recount and the service use equal
    // bounds.
    const PeopleClock clock = peopleClock(withClock(), m_now, QStringLiteral("UTC"));
    const Json recount = recountedPeople(store(), clock);
    const Json counts = admin("admin_insights", withClock())["people_counts"];
    for (const auto &[filter, count] : recount.items()) {
        SCOPED_TRACE(filter);
        EXPECT_EQ(counts[filter], count);
        // A page of one person is enough, as the total must cover everyone passing the filter and
        // not the page's length.
        EXPECT_EQ(admin("admin_people", withClock(Json{{"p_filter", filter}, {"p_limit", 1}}))["total"],
                  count);
    }
    // The counts follow writes: a company that goes takes its members' memberships with it.
    store().exec(QStringLiteral("DELETE FROM companies WHERE name = 'B'"));
    const Json after = admin("admin_insights", withClock())["people_counts"];
    const Json recountAfter = recountedPeople(store(), clock);
    for (const auto &[filter, count] : recountAfter.items())
        EXPECT_EQ(after[filter], count) << filter;
}

/** A store made before the counts had indexes of their own, holding people when it is brought up to
 *  date: the counts are those of a recount. */
TEST(AdminPeopleMigrationTest, AStoreHoldingPeopleCountsThemOnceMigrated)
{
    const Settings settings = Settings::forTests();
    std::unique_ptr<Store> store = Store::open(settings.db);
    // The steps below version 18 alone, so that the people are written before the remaining steps
    // run.
    QList<Migration> before;
    for (const Migration &step : migrations())
        if (step.version < 18)
            before.append(step);
    // If no step were left out, the second migration would have nothing to do to the rows and the
    // test would prove nothing.
    ASSERT_LT(before.size(), migrations().size());
    store->migrate(before);
    const QDateTime now(QDate(2026, 6, 15), QTime(14, 0), QTimeZone(3600));
    insertRow(*store, QStringLiteral("companies"), Json{{"id", "c1"}, {"name", "Dritare"}});
    for (int i = 0; i < 40; ++i) {
        const std::string id = "u" + std::to_string(i);
        const std::string made = Store::timestampText(now.addSecs(-i * 11 * 3600)).toStdString();
        insertRow(*store, QStringLiteral("auth_users"),
                  Json{{"id", id},
                       {"email", id + "@x.co"},
                       {"email_confirmed_at", i % 3 ? Json(made) : Json()},
                       {"created_at", made}});
        insertRow(
            *store, QStringLiteral("profiles"),
            Json{{"id", id},
                 {"email", id + "@x.co"},
                 {"last_seen",
                  i % 4 ? Json(Store::timestampText(now.addSecs(-i * 9 * 3600)).toStdString()) : Json()},
                 {"created_at", made}});
        // Eight of the forty get no membership, and of the rest those with i of 7, 14, 21 and 28
        // get an inactive one, which makes twelve without a company.
        if (i % 5)
            insertRow(
                *store, QStringLiteral("memberships"),
                Json{{"company_id", "c1"}, {"user_id", id}, {"role", "sales"}, {"is_active", i % 7 != 0}});
    }
    // Given the full list, including the steps already run, over a store that now holds people.
    store->migrate(migrations());

    // No times are given in the parameters, so the bounds have to come from now and the named
    // zone.
    const PeopleClock clock = peopleClock(Json::object(), now, QStringLiteral("Europe/Tirane"));
    const Json counts = peopleCounts(*store, clock);
    const Json recount = recountedPeople(*store, clock);
    for (const auto &[filter, count] : recount.items())
        EXPECT_EQ(counts[filter], count) << filter;
    // Guards against an agreement of zeros. Quiet, for one, should hold the ten never seen and the
    // two seen 342 and 351 hours ago, beyond the 336 hours of a fortnight.
    EXPECT_GT(counts["quiet"].get<qint64>(), 0);
    EXPECT_GT(counts["noCompany"].get<qint64>(), 0);
    EXPECT_GT(counts["active7"].get<qint64>(), 0);
}

TEST_F(AdminPeopleTest, WrongPagesFiltersOrdersAndClocksAreRefused)
{
    struct Case
    {
        const char *name;
        Json params;
        const char *code;
    };
    // Values of the right type but outside the allowed set or range give validation_failed, while
    // a value that cannot be read as its type gives 22P02. The page limits 0 and 501 lie just
    // outside the accepted range.
    const std::vector<Case> cases{
        {"unknown filter", Json{{"p_filter", "everyone"}}, "validation_failed"},
        {"unknown order", Json{{"p_order", "password"}}, "validation_failed"},
        {"an empty page", Json{{"p_limit", 0}}, "validation_failed"},
        {"a page too long", Json{{"p_limit", 501}}, "validation_failed"},
        {"before the first", Json{{"p_offset", -1}}, "validation_failed"},
        {"a page as text", Json{{"p_limit", "10"}}, "22P02"},
        {"a time without its offset", Json{{"p_now", "2026-06-15T14:00:00"}}, "22P02"},
        {"not a time", Json{{"p_today", "today"}}, "22P02"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Sent without withClock(), which would overwrite the faulty p_now and p_today of the last
        // two cases.
        const Response answer = rpc(QStringLiteral("admin_people"), c.params, boss);
        EXPECT_EQ(answer.status, 400) << answer.body.toStdString();
        EXPECT_EQ(answer.bodyJson().value("code", ""), c.code) << answer.body.toStdString();
    }
}

} // namespace
