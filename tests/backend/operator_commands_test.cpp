/*
 * Checks how an operator brings in rows from a JSON file and how an address is barred from mail.
 * Imports call importRows() directly and are read back through the operator's calls or SQL; a file
 * is taken whole or not at all. Suppression is tried by two routes that write the same tables, the
 * operator's request and suppressEmail() inside a transaction. Mail queued beforehand gives it
 * pending rows to remove, and the activity log shows what was recorded and for whom.
 */
#include "backend/caller.h"
#include "backend/operator_commands.h"
#include "backend/rows.h"
#include "service_fixture.h"

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

/** Imports into the operator's tables and suppressed addresses, with the operator boss@mirovel.test
 *  and a company owner who is not one. */
class OperatorCommandsTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        boss = confirmedUser(QStringLiteral("boss@mirovel.test"), QStringLiteral("Bora Boss"));
        owner = confirmedUser(QStringLiteral("owner@b.co"), QStringLiteral("Olta Owner"));
        companyOf(owner);
    }

    Store &store() { return service().store(); }

    qint64 count(const QString &sql, const QVariantList &binds = {})
    {
        StoreQuery query = store().exec(sql, binds);
        return query.next() ? query.value(0).toLongLong() : -1;
    }

    // importRows() takes the bytes of a file, so the rows are first written out as JSON text. It
    // returns the number of rows stored and throws ImportRefused on a refusal, so this helper
    // suits files that must be accepted. The refusal test calls importRows() itself, since it also
    // passes text that is no JSON.
    int import(const char *table, const Json &rows)
    {
        return importRows(store(), service().settings(), QLatin1String(table),
                          QByteArray::fromStdString(rows.dump()));
    }

    /** The operator's call, which must answer 200; its reply. */
    Json admin(const char *name, const Json &params)
    {
        const Response answer = rpc(QLatin1String(name), params, boss);
        // EXPECT and not ASSERT, because googletest allows ASSERT only in functions returning
        // void. After a wrong status the caller goes on with the error's body.
        EXPECT_EQ(answer.status, 200) << name << ": " << answer.body.toStdString();
        return answer.bodyJson();
    }

    void queueMail(const Json &emails)
    {
        admin("admin_send_email", Json{{"p_emails", emails},
                                       {"p_subject", "Lajm nga Mirovel"},
                                       {"p_body", "Kemi diçka të re."},
                                       {"p_button", nullptr},
                                       {"p_link", nullptr},
                                       {"p_audience", "custom"}});
    }

    TestUser boss;
    TestUser owner;
};

TEST_F(OperatorCommandsTest, ImportedRowsReachTheBackOfficeWithTheTablesDefaults)
{
    // L002 brings only uin and name, so its lists can come only from the table's defaults.
    EXPECT_EQ(import("leads", Json::array({{{"uin", "L001"},
                                            {"name", "Dyer Plus"},
                                            {"city", "Durrës"},
                                            {"owners", Json::array({"Ana Dyer"})},
                                            {"employees", 12},
                                            {"email", "info@dyer.test"}},
                                           {{"uin", "L002"}, {"name", "Xham Shpk"}}})),
              2);
    const Json leads = admin("admin_leads", Json::object());
    ASSERT_EQ(leads.size(), 2u) << leads.dump();
    // Rows are told apart by uin, so the test does not depend on the order admin_leads gives them
    // in.
    for (const Json &lead : leads) {
        if (lead["uin"] == "L001") {
            EXPECT_EQ(lead["owners"], Json::array({"Ana Dyer"}));
            EXPECT_EQ(lead["employees"], 12);
            EXPECT_EQ(lead["city"], "Durrës");
        } else {
            EXPECT_EQ(lead["owners"], Json::array()) << "a missing list is the column's default";
            EXPECT_EQ(lead["reps"], Json::array());
        }
    }

    EXPECT_EQ(import("site_contacts", Json::array({{{"name", "Gent"},
                                                    {"email", "gent@c.test"},
                                                    {"kind", "demo"},
                                                    {"message", "Dua një demonstrim."}}})),
              1);
    const Json contacts = admin("admin_overview", Json::object())["contacts"];
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0]["message"], "Dua një demonstrim.");
    EXPECT_FALSE(contacts[0]["created_at"].is_null()) << "stamped by the service";

    // The file gives no status, kind or media, so planned, photo and the empty list are defaults.
    // It does give publishing_since, which is dropped without refusing the row, unlike
    // ig_container in the refusal test, which is refused with 42703.
    EXPECT_EQ(import("social_posts", Json::array({{{"due_at", "2026-03-20T09:00:00Z"},
                                                   {"title", "Dritare dimri"},
                                                   {"to_fb", true},
                                                   {"publishing_since", "2026-03-01T00:00:00Z"}}})),
              1);
    const QList<Json> posts = selectRows(store(), QStringLiteral("social_posts"), QStringLiteral("1 = 1"));
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0]["status"], "planned");
    EXPECT_EQ(posts[0]["kind"], "photo");
    EXPECT_EQ(posts[0]["media"], Json::array());
    EXPECT_TRUE(posts[0]["publishing_since"].is_null()) << "the publisher's own column keeps its value";
}

TEST_F(OperatorCommandsTest, AnyRefusalStoresNothingAndNamesTheRowButNoValue)
{
    struct Case
    {
        const char *name;
        const char *table;
        std::string file;
        const char *said; // in the refusal's words
    };
    const Json good{{"uin", "OK1"}, {"name", "Good"}};
    // Puts the bad row after one that could be stored on its own. It is therefore row 2 in the
    // message, and the good row would stay in the table if an import kept what came before the
    // failure.
    const auto leads = [&good](Json bad) { return Json::array({good, std::move(bad)}).dump(); };
    // secret_column shows that an unknown column's name counts as content of the file: the message
    // gives the row but must not repeat the name, while a known column such as employees is named.
    // The nested case is well-formed JSON, 100 arrays deep, and is refused for its depth.
    const std::vector<Case> cases{
        {"a column the table lacks", "leads", leads({{"uin", "B1"}, {"secret_column", "x"}}), "row 2: "},
        {"a value of the wrong kind", "leads", leads({{"uin", "B1"}, {"employees", "very many"}}),
         "a value of the wrong kind in column \"employees\" (22P02)"},
        {"a list where a text goes", "leads", leads({{"uin", "B1"}, {"name", Json::array({"secret"})}}),
         "in column \"name\" (22P02)"},
        {"a text past its bound", "leads", leads({{"uin", "B1"}, {"name", std::string(25000, 's')}}),
         "a text longer than its column takes in column \"name\" (22001)"},
        {"a required value missing", "leads", leads({{"name", "secret name"}}), "in column \"uin\" (23502)"},
        {"a key twice in the file", "leads", leads({{"uin", "OK1"}, {"name", "secret twin"}}), "(23505)"},
        {"a row that is no object", "leads", leads(Json("secret")), "row 2: "},
        {"the publisher's status", "social_posts",
         Json::array({{{"due_at", "2026-03-20T09:00:00Z"}, {"status", "publishing"}}}).dump(),
         "in column \"status\" (23514)"},
        {"a post without its day", "social_posts", Json::array({{{"title", "secret"}}}).dump(),
         "in column \"due_at\" (23502)"},
        {"a hidden column", "social_posts",
         Json::array({{{"due_at", "2026-03-20T09:00:00Z"}, {"ig_container", "secret"}}}).dump(), "(42703)"},
        {"no array", "site_contacts", Json{{"name", "secret"}}.dump(), "no JSON array"},
        {"no JSON", "site_contacts", "[{\"name\": \"secret\"", "no JSON array"},
        {"nested too deep", "site_contacts", std::string(100, '[') + std::string(100, ']'), "nested"},
        {"a table of the app", "customers", Json::array({{{"name", "secret"}}}).dump(),
         "leads, site_contacts or social_posts"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            importRows(store(), service().settings(), QLatin1String(c.table),
                       QByteArray::fromStdString(c.file));
            ADD_FAILURE() << "imported";
        } catch (const ImportRefused &refused) {
            const std::string said = refused.what();
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
            // "secret" marks the short values and "sss" the 25,000 letters of the overlong name,
            // so even a shortened quotation of that name would be noticed.
            EXPECT_EQ(said.find("secret"), std::string::npos) << said;
            EXPECT_EQ(said.find("sss"), std::string::npos) << said;
        }
        // All three tables are counted after each case, since the cases share one store and a row
        // left behind would spoil the later ones.
        for (const char *table : {"leads", "site_contacts", "social_posts"})
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
    }
    EXPECT_EQ(import("leads", Json::array()), 0) << "an empty file imports nothing and is no failure";
}

TEST_F(OperatorCommandsTest, ASuppressedAddressLosesItsPendingMailOnceAndForAll)
{
    queueMail(Json::array({"sara@b.co", "tom@b.co"}));
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM mail_queue WHERE status = 'pending'")), 2);

    EXPECT_TRUE(
        admin("admin_suppress_email", Json{{"p_email", " Sara@B.co "}, {"p_reason", "  Asked to stop "}})
            .is_null());
    const QList<Json> listed =
        selectRows(store(), QStringLiteral("mail_suppressions"), QStringLiteral("1 = 1"));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0]["email"], "sara@b.co");
    EXPECT_EQ(listed[0]["reason"], "Asked to stop");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM mail_queue WHERE to_address = 'sara@b.co'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM mail_queue WHERE to_address = 'tom@b.co'")), 1);
    const QList<Json> entries =
        selectRows(store(), QStringLiteral("activity_log"), QStringLiteral("entity = 'suppression'"));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]["action"], "created");
    EXPECT_EQ(entries[0]["entity_id"], "sara@b.co");
    EXPECT_EQ(entries[0]["user_id"], boss.id.toStdString());
    EXPECT_EQ(entries[0]["email"], "boss@mirovel.test");

    // Again, by the operator or the command line: nothing changes, the first reason stays.
    admin("admin_suppress_email", Json{{"p_email", "sara@b.co"}, {"p_reason", "other"}});
    // suppressEmail() returns true when it adds the address and false when it is already listed,
    // here despite the capitals. The default Caller() carries no user, as on the command line.
    EXPECT_FALSE(store().transaction(
        [&] { return suppressEmail(store(), Caller(), QStringLiteral("SARA@b.co"), QString()); }));
    EXPECT_EQ(selectRows(store(), QStringLiteral("mail_suppressions"), QStringLiteral("1 = 1"))[0]["reason"],
              "Asked to stop");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM activity_log WHERE entity = 'suppression'")), 1);

    // From now on the address is dropped when mail is queued.
    queueMail(Json::array({"sara@b.co"}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM mail_queue WHERE to_address = 'sara@b.co'")), 0);

    // The command line's suppression has no reason and no user.
    EXPECT_TRUE(store().transaction(
        [&] { return suppressEmail(store(), Caller(), QStringLiteral("tom@b.co"), QString()); }));
    const Json tom =
        selectRows(store(), QStringLiteral("mail_suppressions"), QStringLiteral("email = 'tom@b.co'"))
            .value(0);
    EXPECT_TRUE(tom["reason"].is_null());
    const QList<Json> byNobody =
        selectRows(store(), QStringLiteral("activity_log"),
                   QStringLiteral("entity = 'suppression' AND entity_id = 'tom@b.co'"));
    ASSERT_EQ(byNobody.size(), 1);
    EXPECT_TRUE(byNobody[0]["user_id"].is_null());
    // Sara's first mail went with her suppression and her second was dropped on queueing. Tom's
    // must have gone with the direct call, so both routes remove pending mail.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM mail_queue WHERE status = 'pending'")), 0);
}

TEST_F(OperatorCommandsTest, SuppressingRefusesOtherCallersAndAddressesThatAreNone)
{
    expectError(rpc(QStringLiteral("admin_suppress_email"), Json{{"p_email", "sara@b.co"}}, owner), 403,
                "not_operator");
    // Among these are a missing @, a domain without a dot, angle brackets and a comma. A blank
    // inside is refused although blanks around an address are trimmed.
    for (const char *bad : {"", "sara", "sara@b", "sara b@b.co", "<sara@b.co>", "a,b@b.co"}) {
        SCOPED_TRACE(bad);
        expectError(
            rpc(QStringLiteral("admin_suppress_email"), Json{{"p_email", bad}, {"p_reason", nullptr}}, boss),
            422, "email_address_bad");
    }
    // The address is good here, so the refusal comes from the reason's 30,000 characters. The
    // reason is not cut to fit, and the address must not end up listed without it.
    expectError(rpc(QStringLiteral("admin_suppress_email"),
                    Json{{"p_email", "sara@b.co"}, {"p_reason", std::string(30000, 'r')}}, boss),
                400, "22001");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM mail_suppressions")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM activity_log WHERE entity = 'suppression'")), 0);
}

} // namespace
