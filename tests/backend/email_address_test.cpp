#include "backend/rows.h"
#include "procedures_fixture.h"

#include <functional>
#include <string>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

/** An address as a person may type it. Letters beyond ASCII go out of the service as other characters
 *  (or to another address), so only ASCII ones are taken; a domain of other letters is taken in its
 *  IDNA form. */
struct Address
{
    const char *name;
    const char *text;
    bool taken;
};

const Address kAddresses[] = {
    // "сlient@exаmple.test" with a Cyrillic "с" and "а", which look like the Latin ones.
    {"cyrillic_look_alikes", "\xd1\x81lient@ex\xd0\xb0mple.test", false},
    {"accented", "jos\xc3\xa9@example.test", false},
    {"unicode_domain",
     "client@b\xc3\xbc"
     "ro.test",
     false},
    // The Kelvin sign, which lower-cases to a plain "k".
    {"kelvin_sign",
     "\xe2\x84\xaa"
     "ate@example.test",
     false},
    {"idna_domain", "Client@xn--bro-hoa.test", true},
    {"ascii", "Client@Example.test", true},
};

class EmailAddressTest;

/** One place where the service takes an address: what the call needs made first (its answer is
 *  handed to the call), the call with the address, and what the call leaves behind when it takes
 *  the address (a count that grows by one). */
struct EntryPoint
{
    const char *name;
    std::function<Json(EmailAddressTest &, const QString &address, int index)> prepare;
    std::function<Response(EmailAddressTest &, const QString &address, const Json &prepared)> call;
    std::function<int(EmailAddressTest &)> effect;
};

Json nothingFirst(EmailAddressTest &, const QString &, int)
{
    return Json();
}

class EmailAddressTest : public ProceduresTest, public ::testing::WithParamInterface<EntryPoint>
{
public:
    using ProceduresTest::call;
    using ProceduresTest::company;
    using ProceduresTest::count;
    using ProceduresTest::mailFolder;
    using ProceduresTest::newQuote;
    using ProceduresTest::owner;
    using ProceduresTest::rpc;
    using ProceduresTest::service;

    void SetUp() override
    {
        ProceduresTest::SetUp();
        boss = confirmedUser(QStringLiteral("boss@mirovel.test"), QStringLiteral("Bora Boss"));
    }

    /** Every slot the mail limits have counted (codes, team mail, quote mail, operator mail). */
    int mailSlots()
    {
        return count(QStringLiteral("SELECT COALESCE(SUM(count), 0) FROM rate_counters WHERE key LIKE "
                                    "'code-mail:%' OR key LIKE 'team-mail%' OR key LIKE 'quote-mail:%' OR "
                                    "key LIKE 'operator-mail:%'"));
    }

    int mails() { return int(droppedMails(mailFolder()).size()); }

    TestUser boss;
};

std::string text(const QString &value)
{
    return value.toStdString();
}

} // namespace

TEST_P(EmailAddressTest, OnlyAsciiAddressesAreTakenAndARefusedOneCountsAndChangesNothing)
{
    const EntryPoint &entry = GetParam();
    int index = 0;
    for (const Address &address : kAddresses) {
        SCOPED_TRACE(address.name);
        const QString typed = QString::fromUtf8(address.text);
        const Json prepared = entry.prepare(*this, typed, ++index);
        const int slotsBefore = mailSlots();
        const int mailsBefore = mails();
        const int effectBefore = entry.effect(*this);
        const Response answer = entry.call(*this, typed, prepared);
        if (!address.taken) {
            // Operator mail drops an address it cannot use, as it drops malformed ones.
            if (std::string(entry.name) == "operator_mail")
                EXPECT_EQ(answer.bodyJson(), (Json{{"queued", 0}})) << answer.body.toStdString();
            else
                expectError(answer, 422, "email_address_bad");
            EXPECT_EQ(mailSlots(), slotsBefore);
            EXPECT_EQ(mails(), mailsBefore);
            EXPECT_EQ(entry.effect(*this), effectBefore);
            continue;
        }
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        EXPECT_EQ(entry.effect(*this), effectBefore + 1);
        // What went out went to the address as typed, no letter of it replaced.
        for (const DroppedMail &mail : droppedMails(mailFolder()))
            EXPECT_TRUE(mail.to.isEmpty() || !mail.to.contains(QLatin1Char('?'))) << text(mail.to);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryPlaceAnAddressIsTaken, EmailAddressTest,
    ::testing::Values(
        EntryPoint{
            "sign_up", nothingFirst,
            [](EmailAddressTest &t, const QString &address, const Json &) {
                return t.call("POST", QStringLiteral("/auth/v1/signup"),
                              Json{{"email", text(address)}, {"password", "password-123"}});
            },
            [](EmailAddressTest &t) { return t.count(QStringLiteral("SELECT COUNT(*) FROM auth_signups")); }},
        EntryPoint{"sign_up_code_again", nothingFirst,
                   [](EmailAddressTest &t, const QString &address, const Json &) {
                       return t.call("POST", QStringLiteral("/auth/v1/resend"),
                                     Json{{"type", "signup"}, {"email", text(address)}, {"ticket", "none"}});
                   },
                   [](EmailAddressTest &t) { return t.mailSlots(); }},
        EntryPoint{
            "password_code", nothingFirst,
            [](EmailAddressTest &t, const QString &address, const Json &) {
                return t.call("POST", QStringLiteral("/auth/v1/recover"), Json{{"email", text(address)}});
            },
            [](EmailAddressTest &t) { return t.mailSlots(); }},
        EntryPoint{
            "invitation", nothingFirst,
            [](EmailAddressTest &t, const QString &address, const Json &) {
                return t.rpc(
                    QStringLiteral("invite_member"),
                    Json{{"p_company", text(t.company)}, {"p_email", text(address)}, {"p_role", "sales"}},
                    t.owner);
            },
            [](EmailAddressTest &t) { return t.count(QStringLiteral("SELECT COUNT(*) FROM invitations")); }},
        EntryPoint{
            "invitation_sent_again",
            [](EmailAddressTest &t, const QString &address, int) {
                // An invitation stored as it was typed, before addresses were held to ASCII.
                return insertRow(t.service().store(), QStringLiteral("invitations"),
                                 Json{{"company_id", text(t.company)},
                                      {"email", text(address)},
                                      {"role", "sales"},
                                      {"invited_by", text(t.owner.id)}});
            },
            [](EmailAddressTest &t, const QString &, const Json &invitation) {
                return t.rpc(QStringLiteral("resend_invite"), Json{{"p_invite", invitation["id"]}}, t.owner);
            },
            [](EmailAddressTest &t) {
                return t.count(
                    QStringLiteral("SELECT COUNT(*) FROM invitations WHERE last_sent_at IS NOT NULL"));
            }},
        EntryPoint{"quote_mail",
                   [](EmailAddressTest &t, const QString &, int) { return Json(text(t.newQuote())); },
                   [](EmailAddressTest &t, const QString &address, const Json &quote) {
                       return t.rpc(QStringLiteral("send_quote_email"),
                                    Json{{"p_quote", quote},
                                         {"p_to", text(address)},
                                         {"p_message", nullptr},
                                         {"p_pdf", QByteArray("%PDF-1.7\n%%EOF\n").toBase64().toStdString()},
                                         {"p_lang", "en"}},
                                    t.owner);
                   },
                   [](EmailAddressTest &t) {
                       // Quotes marked sent or with a mail in their log.
                       return t.count(
                           QStringLiteral("SELECT COUNT(*) FROM quotes q WHERE q.status = 'sent' OR "
                                          "EXISTS (SELECT 1 FROM quote_emails e WHERE e.quote_id = q.id)"));
                   }},
        EntryPoint{
            "operator_mail", nothingFirst,
            [](EmailAddressTest &t, const QString &address, const Json &) {
                return t.rpc(QStringLiteral("admin_send_email"),
                             Json{{"p_emails", Json::array({text(address)})},
                                  {"p_subject", "Lajm"},
                                  {"p_body", "Përshëndetje."},
                                  {"p_button", nullptr},
                                  {"p_link", nullptr},
                                  {"p_audience", "custom"}},
                             t.boss);
            },
            [](EmailAddressTest &t) { return t.count(QStringLiteral("SELECT COUNT(*) FROM mail_queue")); }},
        EntryPoint{"operator_confirms_with_another_address",
                   [](EmailAddressTest &t, const QString &, int index) {
                       // An account waiting for its code, under an address with a typo.
                       const QString pending = QStringLiteral("pending-%1@b.co").arg(index);
                       const Response up =
                           t.call("POST", QStringLiteral("/auth/v1/signup"),
                                  Json{{"email", text(pending)}, {"password", "password-123"}});
                       EXPECT_EQ(up.status, 200) << up.body.toStdString();
                       return up.bodyJson()["id"];
                   },
                   [](EmailAddressTest &t, const QString &address, const Json &user) {
                       return t.rpc(QStringLiteral("admin_confirm_signup"),
                                    Json{{"p_user", user}, {"p_email", text(address)}}, t.boss);
                   },
                   [](EmailAddressTest &t) {
                       return t.count(
                           QStringLiteral("SELECT COUNT(*) FROM auth_users WHERE email NOT LIKE '%@b.co' "
                                          "AND email NOT LIKE '%@mirovel.test'"));
                   }}),
    [](const ::testing::TestParamInfo<EntryPoint> &info) { return std::string(info.param.name); });
