/*
 * Drives the back office's procedures over the service's own calls and checks both the replies and
 * the rows and mails they leave behind. A test signs accounts up, shapes the remaining state with
 * direct inserts, calls a procedure as the operator and then reads tables, a later overview or the
 * delivered mails. Sending mail has two halves: the call only fills mail_queue, and a later
 * delivery round claims the due rows and hands them to a transport, so tests of mail content have
 * to run both. Time is a clock that the tests move themselves, which is what makes retry times,
 * claim ages and the daily limit exact.
 */
#include "backend/mail_queue.h"
#include "backend/rows.h"
#include "fake_smtp_server.h"
#include "service_fixture.h"

#include <QSet>
#include <QThread>
#include <mutex>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

/** A call the operator makes that the service refuses, by name. */
struct Refusal
{
    // Only a label for the failure trace, so that a failing row of a table can be told from its
    // neighbours.
    const char *name;
    Json params;
    int status;
    // Compared together with the status, because several refusals share one status: 409 stands for
    // operator_account, several_signups and has_company in the tests below.
    const char *code;
};

/** The back office's procedures on a database that several services open (the two senders), with the
 *  operator boss@mirovel.test, a company owned by owner@b.co and a confirmed account without one. */
class AdminProceduresTest : public ServiceFixture
{
protected:
    // Takes only the db value from forTests and leaves the other settings as they were.
    // TwoSendersOnOneDatabaseNeverSendOneMailTwice depends on it, since its threads open further
    // services on the same data.
    void adjust(Settings &settings) override { settings.db = Settings::forTests(m_dir.path()).db; }

    void SetUp() override
    {
        // The base has to come first: the accounts created next already need a running service.
        ServiceFixture::SetUp();
        boss = confirmedUser(QStringLiteral("boss@mirovel.test"), QStringLiteral("Bora Boss"),
                             QStringLiteral("sq"));
        owner =
            confirmedUser(QStringLiteral("owner@b.co"), QStringLiteral("Olta Owner"), QStringLiteral("sq"));
        company = companyOf(owner, QStringLiteral("Dritare"));
        // Accounts and companies are listed newest first, so this minute gives lone a later time
        // than the two accounts and the company before it.
        advance(60);
        lone = confirmedUser(QStringLiteral("lone@b.co"), QStringLiteral("Lona Lone"), QStringLiteral("sq"));
        // Drops what creating the accounts may have mailed, so that the tests can count mails from
        // zero.
        clearMails();
    }

    // The running service's own store, so direct reads and writes here meet the same rows as the
    // procedures.
    Store &store() { return service().store(); }

    /** Moves the clock on, keeping the operator signed in past the access token's hour. */
    void later(qint64 seconds)
    {
        // Only boss is renewed below. The owner and lone keep the tokens from SetUp, so calls made
        // as them belong before a jump of an hour or more.
        advance(seconds);
        const Response renewed = refresh(boss.refreshToken);
        ASSERT_EQ(renewed.status, 200) << renewed.body.toStdString();
        // The whole session is replaced, refresh token included, so that the next call of later()
        // starts from the newest one.
        boss = fromSession(renewed.bodyJson());
    }

    /** The operator's call, which must answer 200; its reply. */
    Json admin(const char *name, const Json &params = Json::object())
    {
        // A failed status is reported with EXPECT because ASSERT cannot be used in a function that
        // returns a value. The body is therefore returned on failure too, and the caller's own
        // checks then run on an error reply.
        const Response answer = rpc(QLatin1String(name), params, boss);
        EXPECT_EQ(answer.status, 200) << name << ": " << answer.body.toStdString();
        return answer.bodyJson();
    }

    // Runs every case even after one fails. The cases share accounts, so a table only works while
    // each refused call leaves its account as it was.
    void expectRefusals(const char *procedure, const std::vector<Refusal> &cases)
    {
        for (const Refusal &c : cases) {
            SCOPED_TRACE(c.name);
            expectError(rpc(QLatin1String(procedure), c.params, boss), c.status, c.code);
        }
    }

    /** The id of the account with the address. */
    std::string accountId(const QString &email)
    {
        const auto account =
            selectRow(store(), QStringLiteral("auth_users"), QStringLiteral("email = ?"), {email});
        // An empty string means that no account has the address.
        return account ? (*account)["id"].get<std::string>() : std::string();
    }

    /** Makes the user a sales member of the company, active or not. */
    void joins(const TestUser &user, bool active)
    {
        // Written straight to the table, without any invitation step, which also allows an
        // inactive membership to be made in one go.
        insertRow(store(), QStringLiteral("memberships"),
                  Json{{"company_id", company.toStdString()},
                       {"user_id", user.id.toStdString()},
                       {"role", "sales"},
                       {"is_active", active}});
    }

    // Leaves the account unconfirmed, unlike confirmedUser. The name may be left out and is then
    // sent as an empty full_name.
    Response signUp(const QString &email, const QString &password, const QString &name = {})
    {
        return call("POST", QStringLiteral("/auth/v1/signup"),
                    Json{{"email", email.toStdString()},
                         {"password", password.toStdString()},
                         {"data", {{"full_name", name.toStdString()}, {"locale", "sq"}}}});
    }

    void clearMails()
    {
        for (const DroppedMail &mail : droppedMails(mailFolder()))
            QFile::remove(QDir(mailFolder()).filePath(mail.fileName));
    }

    // Builds a complete, valid request to which a test applies only its differences. A key in
    // `changes` replaces the default of the same name, so Json{{"p_subject", "  "}} gives a
    // request whose single flaw is the blank subject.
    static Json mailParams(Json emails, Json changes = Json::object())
    {
        Json p{{"p_emails", std::move(emails)},
               {"p_subject", "Lajm nga Mirovel"},
               {"p_body", "Përshëndetje {name},\n\nKemi diçka të re."},
               {"p_button", nullptr},
               {"p_link", nullptr},
               {"p_audience", "custom"}};
        for (const auto &[key, value] : changes.items())
            p[key] = value;
        return p;
    }

    // Reads the first column of the first row. The -1 for a query without rows cannot be mistaken
    // for a real count of 0.
    qint64 count(const QString &sql, const QVariantList &binds = {})
    {
        StoreQuery query = store().exec(sql, binds);
        return query.next() ? query.value(0).toLongLong() : -1;
    }

    /** A row of `list` whose `key` is `value`; null when none is. */
    static Json rowWith(const Json &list, const char *key, const std::string &value)
    {
        // A row that lacks the key compares as null and so never equals the text looked for. The
        // first match wins.
        for (const Json &row : list)
            if (row.value(key, Json()) == value)
                return row;
        return Json();
    }

    TestUser boss;
    TestUser owner;
    TestUser lone;
    QString company;
};

TEST_F(AdminProceduresTest, EveryBackOfficeProcedureRefusesAnyoneButTheOperator)
{
    struct Case
    {
        const char *name;
        Json params;
    };
    // The parameters are filled in properly, so a 403 comes from who is calling and not from a
    // malformed request.
    const std::vector<Case> cases{
        {"admin_overview", Json::object()},
        {"admin_insights", Json::object()},
        {"admin_people", Json::object()},
        {"admin_people_emails", Json::object()},
        {"admin_send_email", mailParams(Json::array({"lone@b.co"}))},
        {"admin_send_push", Json{{"p_companies", Json::array({company.toStdString()})},
                                 {"p_title", "T"},
                                 {"p_body", "B"},
                                 {"p_audience", "x"}}},
        {"admin_confirm_signup", Json{{"p_user", lone.id.toStdString()}, {"p_email", nullptr}}},
        {"admin_delete_signup", Json{{"p_user", lone.id.toStdString()}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One caller has a company and the other has none, which shows that owning a company gives
        // no entry here either.
        for (const TestUser *user : {&owner, &lone})
            expectError(rpc(QLatin1String(c.name), c.params, *user), 403, "not_operator");
    }
    // Nothing of what the refused calls would have done happened.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM mail_queue")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sent_messages")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM auth_users WHERE id = ?"), {lone.id}), 1);
    // The counterpart of the refusals: the same procedures are open to boss, so the 403s above do
    // not come from a service that refuses everybody.
    EXPECT_EQ(rpc(QStringLiteral("is_platform_admin"), Json::object(), boss).bodyJson(), true);
    EXPECT_TRUE(admin("admin_overview").is_object());
}

TEST_F(AdminProceduresTest, OverviewGivesEachCompanyItsFiguresAndListsOnlyAccountsWithoutAnyMembership)
{
    // Members: an active sales member and an inactive one, who is not stuck either.
    const TestUser sales = confirmedUser(QStringLiteral("sales@b.co"), QStringLiteral("Sara Sales"));
    // Gent's membership is inactive. He must be missing from the member count and also from the
    // stuck list, which asks for accounts without any membership at all.
    const TestUser gone = confirmedUser(QStringLiteral("gone@b.co"), QStringLiteral("Gent Gone"));
    joins(sales, true);
    joins(gone, false);
    for (const auto &[id, total] : {std::pair{"7a1c2a9e-4b7d-4c1e-9a2b-000000000001", 100.10},
                                    std::pair{"7a1c2a9e-4b7d-4c1e-9a2b-000000000002", 200.25}}) {
        ASSERT_EQ(rpc(QStringLiteral("create_quote_with_id"),
                      Json{{"p_id", id},
                           {"p_company", company.toStdString()},
                           {"p_customer", nullptr},
                           {"p_title", nullptr}},
                      owner)
                      .status,
                  200);
        // The creating call is given no total, so the figure is put into the row directly. The two
        // totals, 100.10 and 200.25, make the 300.35 expected as "quoted".
        updateRows(store(), QStringLiteral("quotes"), Json{{"total", total}}, QStringLiteral("id = ?"),
                   {QLatin1String(id)});
    }
    // The payments below hang on this invoice's id. Its own total of 600 differs from the expected
    // revenue on purpose of the check: revenue has to come from the payments.
    const Json kept =
        insertRow(store(), QStringLiteral("invoices"),
                  Json{{"company_id", company.toStdString()}, {"total", 600}, {"status", "partial"}});
    insertRow(store(), QStringLiteral("invoices"),
              Json{{"company_id", company.toStdString()}, {"total", 90}, {"status", "cancelled"}});
    // Deposits and payments add and refunds subtract: 200 + 300.5 - 120 = 380.5, the revenue
    // expected below.
    for (const auto &[kind, amount] :
         {std::pair{"deposit", 200.0}, std::pair{"payment", 300.5}, std::pair{"refund", 120.0}})
        insertRow(store(), QStringLiteral("payments"),
                  Json{{"company_id", company.toStdString()},
                       {"invoice_id", kept["id"]},
                       {"amount", amount},
                       {"method", "cash"},
                       {"kind", kind},
                       {"paid_at", "2026-03-07"}});
    insertRow(store(), QStringLiteral("customers"),
              Json{{"company_id", company.toStdString()}, {"name", "Ana"}});
    // An hour passes before the activity row is written, so its time is later than anything the
    // quotes may have logged, and last_activity can only match this row.
    later(3600);
    insertRow(store(), QStringLiteral("activity_log"),
              Json{{"company_id", company.toStdString()}, {"entity", "quote"}, {"action", "sent"}});
    // Taken before the clock moves again, because it must equal the time of the row just inserted.
    const std::string activityAt = Store::timestampText(m_now).toStdString();
    // A newer, suspended company of another owner comes first.
    advance(60);
    const TestUser other = confirmedUser(QStringLiteral("other@c.co"), QStringLiteral("Omer Other"));
    const QString suspended = companyOf(other, QStringLiteral("Xham"));
    updateRows(store(), QStringLiteral("companies"), Json{{"status", "suspended"}}, QStringLiteral("id = ?"),
               {suspended});
    // Two sign-ups that stopped: one never confirmed, one confirmed without a company (lone).
    advance(60);
    ASSERT_EQ(
        signUp(QStringLiteral("new@b.co"), QStringLiteral("password-123"), QStringLiteral("Nora New")).status,
        200);
    insertRow(store(), QStringLiteral("site_contacts"),
              Json{{"name", "Vizitor"}, {"email", "visit@d.co"}, {"message", "Ju lutem më telefononi"}});

    const Json overview = admin("admin_overview");
    // Both companies are listed: a suspended one stays visible to the operator.
    ASSERT_EQ(overview["companies"].size(), 2u);
    EXPECT_EQ(overview["companies"][0]["name"], "Xham");
    EXPECT_EQ(overview["companies"][0]["status"], "suspended");
    const Json &row = overview["companies"][1];
    EXPECT_EQ(row["id"], company.toStdString());
    EXPECT_EQ(row["owner_email"], "owner@b.co");
    EXPECT_EQ(row["city"], "Tiranë");
    // The owner and Sara. Gent is inactive and is left out.
    EXPECT_EQ(row["members"], 2);
    EXPECT_EQ(row["quotes"], 2);
    EXPECT_DOUBLE_EQ(row["quoted"].get<double>(), 300.35);
    // Two invoices exist, but the cancelled one is not counted.
    EXPECT_EQ(row["invoices"], 1);
    EXPECT_EQ(row["customers"], 1);
    EXPECT_EQ(row["orders"], 0);
    EXPECT_DOUBLE_EQ(row["revenue"].get<double>(), 380.5);
    EXPECT_EQ(row["last_activity"], activityAt);
    EXPECT_TRUE(row["last_sign_in"].is_string());

    // Newest first; no member (active or not), no owner, no operator.
    const Json &stuck = overview["stuck"];
    // Seven accounts exist. The two owners, the two members and the operator drop out, which
    // leaves Nora and Lona.
    ASSERT_EQ(stuck.size(), 2u) << stuck.dump();
    EXPECT_EQ(stuck[0]["email"], "new@b.co");
    EXPECT_EQ(stuck[0]["name"], "Nora New");
    EXPECT_EQ(stuck[0]["confirmed"], false);
    EXPECT_EQ(stuck[1]["email"], "lone@b.co");
    EXPECT_EQ(stuck[1]["confirmed"], true);
    EXPECT_EQ(stuck[1]["emails"], 0);
    EXPECT_TRUE(stuck[1]["emailed_at"].is_null());
    ASSERT_EQ(overview["contacts"].size(), 1u);
    EXPECT_EQ(overview["contacts"][0]["email"], "visit@d.co");
    // An empty list must arrive as [] and not as null; the comparison with Json::array() tells the
    // two apart.
    EXPECT_EQ(overview["messages"], Json::array());

    // The people's pages list every account, each with its first active company; the insights
    // count them.
    const Json insights = admin("admin_insights");
    // boss, owner, lone, sales, gone, other and new make seven. Unlike the stuck list, this count
    // includes the operator and the unconfirmed sign-up.
    EXPECT_EQ(insights["people_counts"]["all"], 7);
    const Json people = admin("admin_people")["people"];
    EXPECT_EQ(people.size(), 7u);
    EXPECT_EQ(rowWith(people, "email", "sales@b.co")["company"], "Dritare");
    EXPECT_EQ(rowWith(people, "email", "sales@b.co")["role"], "sales");
    EXPECT_TRUE(rowWith(people, "email", "gone@b.co")["company"].is_null());
    EXPECT_EQ(rowWith(people, "email", "new@b.co")["confirmed"], false);
    for (const char *key : {"opens", "ai_by_company"})
        EXPECT_EQ(insights[key], Json::array()) << key;
    // Thirty entries for seven accounts: the series has a fixed length and is not one entry for
    // each account.
    EXPECT_EQ(insights["signups"].size(), 30u);
    EXPECT_EQ(insights["ai_total"]["calls"], 0);
}

TEST_F(AdminProceduresTest, MailIsQueuedOncePerUsableAddressWithTheNameFilledAndTheTextEscaped)
{
    insertRow(store(), QStringLiteral("mail_suppressions"),
              Json{{"email", "gone@d.co"}, {"reason", "bounced"}});
    const Json reply =
        admin("admin_send_email",
              mailParams(Json::array({"lone@b.co", "LONE@b.co", "x", "", "Gone@d.co", "anon@x.co", 42}),
                         Json{{"p_body", "Përshëndetje {name},\n\n<b>Oferta</b> e re."},
                              {"p_button", "Hyr"},
                              {"p_link", "https://app.mirovel.test/?a=1&b=2"},
                              {"p_audience", "custom"}}));
    // The extra parentheses are needed: without them the macro would split its arguments at the
    // comma inside the braces.
    EXPECT_EQ(reply, (Json{{"queued", 2}}));
    EXPECT_EQ(droppedMails(mailFolder()).size(), 0); // queued, not sent inside the call

    EXPECT_EQ(service().deliverQueuedMail(), 2);
    QList<DroppedMail> mails = droppedMails(mailFolder());
    ASSERT_EQ(mails.size(), 2);
    std::sort(mails.begin(), mails.end(), [](const auto &a, const auto &b) { return a.to < b.to; });
    EXPECT_EQ(mails[0].to, QStringLiteral("anon@x.co"));
    // No account has this address, so there is no name to fill in. The blank before {name} goes
    // with it, and "Përshëndetje {name}," becomes "Përshëndetje,".
    EXPECT_TRUE(mails[0].text.startsWith(QStringLiteral("Përshëndetje,\n"))) << mails[0].text.toStdString();
    EXPECT_EQ(mails[1].to, QStringLiteral("lone@b.co"));
    EXPECT_EQ(mails[1].subject, QStringLiteral("Lajm nga Mirovel"));
    EXPECT_TRUE(mails[1].text.startsWith(QStringLiteral("Përshëndetje Lona Lone,")))
        << mails[1].text.toStdString();
    // The plain text carries the link as given, while the HTML part below must have its & written
    // as &amp;.
    EXPECT_TRUE(mails[1].text.endsWith(QStringLiteral("Hyr: https://app.mirovel.test/?a=1&b=2")));
    EXPECT_TRUE(mails[1].html.contains(QStringLiteral("&lt;b&gt;Oferta&lt;/b&gt;")));
    EXPECT_FALSE(mails[1].html.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(mails[1].html.contains(QStringLiteral("href=\"https://app.mirovel.test/?a=1&amp;b=2\"")));
    EXPECT_TRUE(mails[1].html.contains(QStringLiteral(">Hyr</a>")));

    // The log and the person's counter show the sending.
    const Json overview = admin("admin_overview");
    ASSERT_EQ(overview["messages"].size(), 1u);
    EXPECT_EQ(overview["messages"][0]["channel"], "email");
    EXPECT_EQ(overview["messages"][0]["audience"], "custom");
    EXPECT_EQ(overview["messages"][0]["recipients"], 2);
    EXPECT_EQ(rowWith(overview["stuck"], "email", "lone@b.co")["emails"], 1);
    EXPECT_TRUE(rowWith(overview["stuck"], "email", "lone@b.co")["emailed_at"].is_string());
}

TEST_F(AdminProceduresTest, TheRecipientsNameIsFilledInTheSubjectAsInTheBody)
{
    admin("admin_send_email", mailParams(Json::array({"lone@b.co", "anon@x.co"}),
                                         Json{{"p_subject", "News for {name} from Mirovel"}}));
    // This test reads the subject as it goes over the wire, so it delivers through a real SMTP
    // transport instead of the mail folder.
    FakeSmtpServer server("235 ok", "250 ok", 2);
    SmtpAccount account;
    account.host = QStringLiteral("127.0.0.1");
    account.port = server.port();
    account.security = SmtpAccount::Security::None;
    account.timeoutMs = 5000;
    SmtpMailTransport smtp(account, MailSender::parse(QStringLiteral("Mirovel <no-reply@mirovel.test>")));
    EXPECT_EQ(MailQueue::deliverDue(store(), smtp).sent, 2);
    const QByteArray heard = server.transcript();
    EXPECT_FALSE(heard.contains("{name}")) << heard.toStdString();
    // The named recipient's subject carries the name; an unknown name goes with its blank.
    EXPECT_TRUE(heard.contains("Subject: News for Lona Lone from Mirovel\r\n")) << heard.toStdString();
    // "for {name} from" must not turn into "for  from" with two blanks: only one of the blanks
    // around the missing name is left.
    EXPECT_TRUE(heard.contains("Subject: News for from Mirovel\r\n")) << heard.toStdString();
}

TEST_F(AdminProceduresTest, AButtonNeedsItsLinkAndALinkAloneEndsTheMailAsAPlainLine)
{
    // A label without a link has nothing to point to, so it must show up neither in the text nor
    // as an anchor.
    admin("admin_send_email", mailParams(Json::array({"a@x.co"}), Json{{"p_button", "Hyr"}}));
    admin("admin_send_email", mailParams(Json::array({"b@x.co"}),
                                         Json{{"p_link", "http://mirovel.test/x"}, {"p_body", "Tekst"}}));
    service().deliverQueuedMail();
    QList<DroppedMail> mails = droppedMails(mailFolder());
    ASSERT_EQ(mails.size(), 2);
    std::sort(mails.begin(), mails.end(), [](const auto &a, const auto &b) { return a.to < b.to; });
    EXPECT_FALSE(mails[0].text.contains(QStringLiteral("Hyr")));
    EXPECT_FALSE(mails[0].html.contains(QStringLiteral("<a ")));
    // The link follows the body after an empty line. Without a button label it stays plain in the
    // HTML part too, hence no anchor there.
    EXPECT_EQ(mails[1].text, QStringLiteral("Tekst\n\nhttp://mirovel.test/x"));
    EXPECT_FALSE(mails[1].html.contains(QStringLiteral("<a ")));
}

TEST_F(AdminProceduresTest, MailRequestsOutsideTheLimitsAreRefusedWholeBeforeAnythingIsQueued)
{
    Json many = Json::array();
    // One more than a call may carry; the daily limit test below sends full batches of 500, which
    // are accepted.
    for (int i = 0; i < 501; ++i)
        many.push_back("p" + std::to_string(i) + "@x.co");
    // Flaws of the request as a whole refuse it, in contrast to single bad addresses, which are
    // merely dropped. A text in place of the list has a code of its own, 22P02.
    const std::vector<Refusal> cases{
        {"501_addresses", mailParams(many), 400, "validation_failed"},
        {"javascript_link", mailParams(Json::array({"a@x.co"}), Json{{"p_link", "javascript:alert(1)"}}), 400,
         "validation_failed"},
        {"link_with_blank", mailParams(Json::array({"a@x.co"}), Json{{"p_link", "https://x.co/a b"}}), 400,
         "validation_failed"},
        {"empty_subject", mailParams(Json::array({"a@x.co"}), Json{{"p_subject", "  "}}), 400,
         "validation_failed"},
        {"long_subject", mailParams(Json::array({"a@x.co"}), Json{{"p_subject", std::string(201, 's')}}), 400,
         "validation_failed"},
        {"addresses_not_a_list", mailParams("a@x.co"), 400, "22P02"},
    };
    expectRefusals("admin_send_email", cases);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM mail_queue")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sent_messages")), 0);
}

TEST_F(AdminProceduresTest, AtMostFiveThousandRecipientsADayAcrossAllOperators)
{
    // Different ranges give different addresses, so no batch loses entries as duplicates and the
    // totals below add up exactly.
    auto batch = [](int from, int n) {
        Json emails = Json::array();
        for (int i = from; i < from + n; ++i)
            emails.push_back("r" + std::to_string(i) + "@x.co");
        return emails;
    };
    // Nine full calls use 4500 of the day's 5000.
    for (int call = 0; call < 9; ++call)
        admin("admin_send_email", mailParams(batch(call * 500, 500)));
    // Dropped addresses never count: 499 new ones and a repeat of one already mailed today still fit.
    Json last = batch(4500, 499);
    // "x" is no usable address, so this call of 500 entries queues 499 and brings the day to 4999.
    last.push_back("x");
    EXPECT_EQ(admin("admin_send_email", mailParams(last))["queued"], 499);
    // 4999 + 2 would be 5001. The call is refused whole, and the queue still holds 4999 rows
    // afterwards; the one address that would have fitted is not taken.
    const Response over = rpc(QStringLiteral("admin_send_email"), mailParams(batch(6000, 2)), boss);
    expectError(over, 429, "rate_limit");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM mail_queue")), 4999);
    // 4999 + 1 reaches exactly 5000, which is still allowed.
    EXPECT_EQ(admin("admin_send_email", mailParams(batch(7000, 1)))["queued"], 1);
    // The count starts again at midnight in the service's time zone.
    later(24 * 3600);
    EXPECT_EQ(admin("admin_send_email", mailParams(batch(8000, 2)))["queued"], 2);
}

TEST_F(AdminProceduresTest, AMailTheServerRefusesIsTriedAgainAfterOneFiveAndThirtyMinutesThenFails)
{
    admin("admin_send_email", mailParams(Json::array({"lone@b.co"})));
    // Four refusals are played out in this test: the first attempt and the three repeats.
    FakeSmtpServer refusing("235 ok", "550 no such mailbox", 4);
    SmtpAccount account;
    account.host = QStringLiteral("127.0.0.1");
    account.port = refusing.port();
    account.security = SmtpAccount::Security::None;
    account.timeoutMs = 5000;
    SmtpMailTransport smtp(account, MailSender::parse(QStringLiteral("Mirovel <no-reply@mirovel.test>")));

    // Reads the row afresh at each call, since every delivery round changes it.
    auto row = [&] {
        return selectRows(store(), QStringLiteral("mail_queue"), QStringLiteral("to_address = ?"),
                          {QStringLiteral("lone@b.co")})
            .value(0);
    };
    // Each wait counts from the attempt just made, not from the time of queueing: attempts fall at
    // 0, 1, 6 and 36 minutes.
    for (const int minutes : {1, 5, 30}) {
        SCOPED_TRACE(minutes);
        EXPECT_EQ(MailQueue::deliverDue(store(), smtp).retried, 1);
        EXPECT_EQ(row()["status"], "pending");
        EXPECT_EQ(row()["next_attempt_at"], Store::timestampText(m_now.addSecs(60 * minutes)).toStdString());
        // Not due before its time.
        advance(60 * minutes - 1);
        // One second early nothing may be claimed. The next second brings the clock to exactly
        // next_attempt_at, and the following round must then take the mail, so the due time itself
        // counts as due.
        EXPECT_EQ(MailQueue::deliverDue(store(), smtp).claimed(), 0);
        advance(1);
    }
    // The fourth refusal is final, as no wait is left after the one of thirty minutes.
    EXPECT_EQ(MailQueue::deliverDue(store(), smtp).failed, 1);
    EXPECT_EQ(row()["status"], "failed");
    EXPECT_EQ(row()["attempts"], 4);
    EXPECT_TRUE(refusing.transcript().contains("RCPT TO:<lone@b.co>"));
    // Well past every waiting time, a failed row must still not be claimed. The call also renews
    // the operator for the request that follows.
    later(3600);
    EXPECT_EQ(MailQueue::deliverDue(store(), smtp).claimed(), 0);

    // A server that takes it: sent once.
    admin("admin_send_email", mailParams(Json::array({"owner@b.co"})));
    FakeSmtpServer accepting;
    // The earlier transport has made its last delivery by now, so the account can be pointed at
    // the other server for a new one.
    account.port = accepting.port();
    SmtpMailTransport good(account, MailSender::parse(QStringLiteral("Mirovel <no-reply@mirovel.test>")));
    EXPECT_EQ(MailQueue::deliverDue(store(), good).sent, 1);
    const QByteArray heard = accepting.transcript();
    EXPECT_TRUE(heard.contains("RCPT TO:<owner@b.co>"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM mail_queue WHERE status = 'sent'")), 1);
}

TEST_F(AdminProceduresTest, SuppressedAfterQueueingAndStaleClaims)
{
    admin("admin_send_email", mailParams(Json::array({"lone@b.co", "owner@b.co"})));
    // Listed after it was queued: never mailed.
    insertRow(store(), QStringLiteral("mail_suppressions"), Json{{"email", "owner@b.co"}});
    // A claim a stopped sender left ten minutes ago goes back to the queue.
    store().exec(
        QStringLiteral("UPDATE mail_queue SET status = 'sending', claimed_at = ? WHERE to_address = ?"),
        {Store::timestampText(m_now.addSecs(-9 * 60)), QStringLiteral("lone@b.co")});
    MailQueue::Round round = MailQueue::deliverDue(store(), *makeMailTransport(m_settings));
    EXPECT_EQ(round.suppressed, 1);
    EXPECT_EQ(round.sent, 0);
    // Now the claim is ten minutes old and counts as abandoned, so the next round may take the
    // mail over.
    advance(60);
    round = MailQueue::deliverDue(store(), *makeMailTransport(m_settings));
    EXPECT_EQ(round.sent, 1);
    const QList<DroppedMail> mails = droppedMails(mailFolder());
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].to, QStringLiteral("lone@b.co"));
    // Two mails were queued and one row is left: a suppressed mail is removed from the queue,
    // while a sent one keeps its row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM mail_queue")), 1);
}

/** Records every mail it is handed, from any thread, a little slowly so that senders overlap. */
class RecordingTransport : public MailTransport
{
public:
    void send(const MailMessage &message) override
    {
        // The pause comes before the lock. Inside it the senders would wait for each other and
        // hardly overlap.
        QThread::usleep(300);
        const std::lock_guard guard(m_lock);
        m_sent.append(message.to);
    }
    // Returns a copy made under the lock, so the caller can read it without holding anything.
    QStringList sent()
    {
        const std::lock_guard guard(m_lock);
        return m_sent;
    }

private:
    // Guards m_sent, which both sender threads append to.
    std::mutex m_lock;
    QStringList m_sent;
};

TEST_F(AdminProceduresTest, TwoSendersOnOneDatabaseNeverSendOneMailTwice)
{
    Json emails = Json::array();
    for (int i = 0; i < 300; ++i)
        emails.push_back("s" + std::to_string(i) + "@x.co");
    admin("admin_send_email", mailParams(emails));
    // Shared by both threads and captured by reference, so it has to outlive them; the waits below
    // make sure that they have ended first.
    RecordingTransport transport;
    std::vector<std::unique_ptr<QThread>> senders;
    for (int t = 0; t < 2; ++t) {
        senders.emplace_back(QThread::create([&] {
            // Each thread opens its own service on the common database, so the two can only keep
            // apart through the claims stored in the queue. A thread stops at its first round that
            // claims nothing.
            const std::unique_ptr<Service> own = openService(nullptr);
            while (MailQueue::deliverDue(own->store(), transport, 10).claimed() > 0) {
            }
        }));
        senders.back()->start();
    }
    for (const auto &sender : senders)
        sender->wait();
    const QStringList sent = transport.sent();
    // 300 in total shows that no mail was lost, and 300 different addresses show that none went
    // out twice. Either check alone could miss a loss offset by a repeat.
    EXPECT_EQ(sent.size(), 300);
    EXPECT_EQ(QSet<QString>(sent.begin(), sent.end()).size(), 300);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM mail_queue WHERE status = 'sent'")), 300);
}

TEST_F(AdminProceduresTest, APushReachesEachActiveMemberOnceAndIsLogged)
{
    const TestUser both = confirmedUser(QStringLiteral("both@b.co"), QStringLiteral("Besa Both"));
    const TestUser idle = confirmedUser(QStringLiteral("idle@b.co"), QStringLiteral("Ilir Idle"));
    // Besa owns this company and also joins the other one, so she is reached by two paths.
    const QString second = companyOf(both, QStringLiteral("Xham"));
    joins(both, true);
    joins(idle, false);
    const Json reply =
        admin("admin_send_push",
              Json{{"p_companies",
                    Json::array({second.toStdString(), company.toStdString(), company.toStdString()})},
                   {"p_title", " Version e re "},
                   {"p_body", "Hapeni aplikacionin."},
                   {"p_audience", "Të gjitha kompanitë"}});
    EXPECT_EQ(reply, (Json{{"recipients", 2}}));
    // The list type is spelled out because &owner and &both differ in constness, and a bare brace
    // list could not settle on one type.
    for (const TestUser *user : std::initializer_list<const TestUser *>{&owner, &both}) {
        const QList<Json> got = selectRows(store(), QStringLiteral("notifications"),
                                           QStringLiteral("user_id = ? AND kind = 'message'"), {user->id});
        ASSERT_EQ(got.size(), 1) << user->email.toStdString();
        // The title was sent with blanks around it and is stored, and later logged, without them.
        EXPECT_EQ(got[0]["title"], "Version e re");
        EXPECT_EQ(got[0]["body"], "Hapeni aplikacionin.");
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM notifications WHERE user_id = ?"), {idle.id}), 0);
    const Json log = admin("admin_overview")["messages"];
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["channel"], "push");
    EXPECT_EQ(log[0]["subject"], "Version e re");
    EXPECT_EQ(log[0]["recipients"], 2);
}

TEST_F(AdminProceduresTest, ConfirmingASignUpKeepsThePasswordChosenAtSignUp)
{
    ASSERT_EQ(
        signUp(QStringLiteral("new@b.co"), QStringLiteral("chosen-password"), QStringLiteral("Nora")).status,
        200);
    // Shows that the right password alone is not enough yet, so the 200 after the confirmation is
    // owed to the operator's call.
    expectError(signIn(QStringLiteral("new@b.co"), QStringLiteral("chosen-password")), 400,
                "email_not_confirmed");
    const QString id = QString::fromStdString(accountId(QStringLiteral("new@b.co")));
    // With p_email null the address stays as it is. The reply is the confirmed address itself, not
    // an object.
    EXPECT_EQ(admin("admin_confirm_signup", Json{{"p_user", id.toStdString()}, {"p_email", nullptr}}),
              "new@b.co");
    EXPECT_EQ(signIn(QStringLiteral("new@b.co"), QStringLiteral("chosen-password")).status, 200);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM activity_log WHERE entity = 'user' AND action = 'updated' "
                             "AND entity_id = ?"),
              {id}),
        1);
    // Confirming gives the person no company, so the account stays on the stuck list and only its
    // flag changes.
    EXPECT_EQ(rowWith(admin("admin_overview")["stuck"], "email", "new@b.co")["confirmed"], true);
}

TEST_F(AdminProceduresTest, AMistypedAddressIsCorrectedAndConfirmed)
{
    ASSERT_EQ(signUp(QStringLiteral("typo@b.con"), QStringLiteral("chosen-password")).status, 200);
    const std::string id = accountId(QStringLiteral("typo@b.con"));
    EXPECT_EQ(admin("admin_confirm_signup", Json{{"p_user", id}, {"p_email", " Typo@B.co "}}), "typo@b.co");
    EXPECT_EQ(signIn(QStringLiteral("typo@b.co"), QStringLiteral("chosen-password")).status, 200);
    // The profile holds the address too and must change along with the account.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM profiles WHERE email = 'typo@b.co'")), 1);
    expectError(signIn(QStringLiteral("typo@b.con"), QStringLiteral("chosen-password")), 400,
                "invalid_credentials");
}

TEST_F(AdminProceduresTest, ConfirmingRefusesOperatorsTakenAddressesAndSeveralSignUps)
{
    ASSERT_EQ(signUp(QStringLiteral("twice@b.co"), QStringLiteral("first-password")).status, 200);
    advance(61);
    // Both sign-ups share one unconfirmed account row, as the last count of this test shows, yet
    // the procedure still knows that there were two and refuses.
    ASSERT_EQ(signUp(QStringLiteral("twice@b.co"), QStringLiteral("second-password")).status, 200);
    const std::string twice = accountId(QStringLiteral("twice@b.co"));
    const std::vector<Refusal> cases{
        {"operator_account", Json{{"p_user", boss.id.toStdString()}, {"p_email", nullptr}}, 409,
         "operator_account"},
        {"to_operator_address", Json{{"p_user", lone.id.toStdString()}, {"p_email", "Other@mirovel.test"}},
         409, "operator_account"},
        {"taken_address", Json{{"p_user", lone.id.toStdString()}, {"p_email", "owner@b.co"}}, 422,
         "user_already_exists"},
        {"bad_address", Json{{"p_user", lone.id.toStdString()}, {"p_email", "not an address"}}, 422,
         "email_address_bad"},
        {"several_signups", Json{{"p_user", twice}, {"p_email", nullptr}}, 409, "several_signups"},
        {"unknown_account", Json{{"p_user", "no-such-user"}, {"p_email", nullptr}}, 404, "not_found"},
    };
    expectRefusals("admin_confirm_signup", cases);
    // Three of the refused calls tried to give lone another address; the old one must still be in
    // place.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM auth_users WHERE email = 'lone@b.co'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM auth_users WHERE email = 'twice@b.co' AND "
                                   "email_confirmed_at IS NULL")),
              1);
}

TEST_F(AdminProceduresTest, DeletingASignUpLetsThePersonRegisterAgainButNeverTakesAMemberOrTheOperator)
{
    expectError(rpc(QStringLiteral("admin_delete_signup"), Json{{"p_user", owner.id.toStdString()}}, boss),
                409, "has_company");
    expectError(rpc(QStringLiteral("admin_delete_signup"), Json{{"p_user", boss.id.toStdString()}}, boss),
                409, "operator_account");
    // The reply is null, as there is nothing left to describe.
    EXPECT_EQ(admin("admin_delete_signup", Json{{"p_user", lone.id.toStdString()}}), Json());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM auth_users WHERE id = ?"), {lone.id}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM profiles WHERE id = ?"), {lone.id}), 0);
    // The access token was issued before the deletion, and it must stop working together with the
    // account.
    expectError(call("GET", QStringLiteral("/auth/v1/user"), Json(), lone.accessToken), 401,
                "session_expired");
    EXPECT_TRUE(rowWith(admin("admin_overview")["stuck"], "email", "lone@b.co").is_null());
    // The address has to be free again, which would fail if the deletion left the old account
    // behind.
    EXPECT_EQ(signUp(QStringLiteral("lone@b.co"), QStringLiteral("new-password-1")).status, 200);
}

} // namespace
