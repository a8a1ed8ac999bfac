/*
 * Drives AppSession through sign-up, sign-in, companies, recovery, refresh and sign-out against
 * the in-process service, with failures injected through m_net. A session shares m_client with its
 * test and reports where it stands through stage(), which leaves loading once the first reads are
 * done. The stage can follow a sign-in a little later than the awaited call, so tests wait for it
 * there, while after createCompany() and refresh() they check it at once. The companies it reads
 * are cached in m_offline under a key made from the user id, and a start without a network is
 * answered from there.
 */
#include "app/session.h"
#include "backend/service.h"
#include "backend/store.h"
#include "client/errors.h"
#include "service_fixture.h"

#include <QSignalSpy>

namespace mirovel::app {
namespace {

const QString kEmail = QStringLiteral("ana@example.com");

// Adds sessions to the service fixture. A session is given the fixture's client, offline store and
// push by reference, so it has to be gone before any of them is replaced or destroyed; tests hold
// it in a local variable for that reason.
class SessionTest : public test::ServiceFixture
{
protected:
    explicit SessionTest(bool autoconfirm = false) : ServiceFixture(autoconfirm) {}

    std::unique_ptr<AppSession> newSession()
    {
        auto session = std::make_unique<AppSession>(*m_client, m_offline, m_push);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one. After a timeout the test goes on with a session that is still
        // loading.
        EXPECT_TRUE(waitUntil([&] { return session->stage() != AuthStage::loading; }));
        return session;
    }

    /** A confirmed account with one company, signed in, with its session ready. */
    std::unique_ptr<AppSession> readyOwner()
    {
        // The account comes first, so the session finds a signed-in user when it starts and lacks
        // nothing but a company.
        createAccount(kEmail);
        auto session = newSession();
        mirovel::test::waitFor(
            session->createCompany(QStringLiteral("Dritare"), QStringLiteral("Tirana"), QString()));
        EXPECT_EQ(session->stage(), AuthStage::ready);
        return session;
    }
};

TEST_F(SessionTest, WholeAccountLife)
{
    auto session = newSession();
    EXPECT_EQ(session->stage(), AuthStage::signedOut);

    // The address and the name carry spaces on purpose; the checks of email() and full_name
    // further down expect them trimmed. The code below gets a leading space for the same reason.
    const bool needsCode = mirovel::test::waitFor(
        session->signUp(QStringLiteral("  ") + kEmail + QStringLiteral(" "), QStringLiteral("en"),
                        QStringLiteral(" Ana Hoxha "), QString::fromLatin1(kPassword)));
    EXPECT_TRUE(needsCode);
    // The account exists now, but nobody is signed in until the mailed code is verified.
    EXPECT_EQ(session->stage(), AuthStage::signedOut);

    const QString code = takeCode(kEmail);
    ASSERT_EQ(code.size(), 6);
    mirovel::test::waitFor(session->verifySignupCode(kEmail, QStringLiteral(" ") + code));
    ASSERT_TRUE(waitUntil([&] { return session->stage() == AuthStage::needsCompany; }));
    EXPECT_TRUE(session->companies().isEmpty());
    EXPECT_FALSE(session->company());
    EXPECT_EQ(session->email(), kEmail);
    EXPECT_EQ(session->user().value("user_metadata", Json::object()).value("full_name", ""), "Ana Hoxha");
    const QString userId = session->userId();
    EXPECT_EQ(m_offline.get(AppSession::cacheKey(userId)), Json::array()) << "an empty list is cached too";

    mirovel::test::waitFor(
        session->createCompany(QStringLiteral("Dritare Sh.p.k."), QStringLiteral("Tirana"), QString()));
    EXPECT_EQ(session->stage(), AuthStage::ready);
    ASSERT_EQ(session->companies().size(), 1);
    ASSERT_TRUE(session->company());
    EXPECT_EQ(session->company()->name, "Dritare Sh.p.k.");
    EXPECT_EQ(session->company()->role, engine::roles::Owner);
    EXPECT_EQ(session->company()->trade, "windows");
    EXPECT_FALSE(session->company()->suspended);
    EXPECT_TRUE(session->company()->canSeeCosts());
    EXPECT_FALSE(session->isPlatformAdmin());
    const auto cached = m_offline.get(AppSession::cacheKey(userId));
    ASSERT_TRUE(cached);
    // The cache was written anew when the company was created, replacing the empty list seen
    // above. Json::array keeps the one cached company inside an array.
    EXPECT_EQ(*cached, Json::array({session->company()->toCached()}));

    mirovel::test::waitFor(session->signOut());
    ASSERT_TRUE(waitUntil([&] { return session->stage() == AuthStage::signedOut; }));
    EXPECT_TRUE(session->companies().isEmpty());
    EXPECT_FALSE(session->company());
    EXPECT_TRUE(session->user().is_null());

    try {
        // Caught by hand, since EXPECT_THROW would show only the type of the error and the code
        // matters here.
        mirovel::test::waitFor(session->signIn(kEmail, QStringLiteral("wrong password")));
        FAIL() << "a wrong password signed in";
    } catch (const client::BackendError &error) {
        EXPECT_EQ(error.code(), "invalid_credentials");
    }
    EXPECT_EQ(session->stage(), AuthStage::signedOut);

    // Sign-out emptied the companies, so reaching ready shows that signing in read the membership
    // again.
    mirovel::test::waitFor(session->signIn(QStringLiteral(" ") + kEmail, QString::fromLatin1(kPassword)));
    ASSERT_TRUE(waitUntil([&] { return session->stage() == AuthStage::ready; }));
    EXPECT_EQ(session->company()->name, "Dritare Sh.p.k.");
}

TEST_F(SessionTest, SelectionKeepsItsCompanyAndFallsBackToTheFirstWhenItGoes)
{
    auto session = readyOwner();
    mirovel::test::waitFor(
        session->createCompany(QStringLiteral("Xhama"), QStringLiteral("Durrës"), QString()));
    ASSERT_EQ(session->companies().size(), 2);
    // A copy, because the refreshes below may replace what company() gives, and the old value is
    // needed for comparison.
    const Company selected = *session->company();
    EXPECT_EQ(selected.name, "Dritare") << "a new membership does not change the selection";

    mirovel::test::waitFor(session->refresh());
    EXPECT_EQ(*session->company(), selected) << "a refresh keeps the selected company";

    // The selected membership ends; the first of the remaining ones takes its place.
    mirovel::test::waitFor(m_transport.onServiceThread([id = selected.id](backend::Service &service) {
        // Written straight into the service's store, past the client, so the session can learn of
        // it only by reading again.
        service.store().exec(QStringLiteral("DELETE FROM memberships WHERE company_id = ?"), {id});
        return Json();
    }));
    mirovel::test::waitFor(session->refresh());
    EXPECT_EQ(session->stage(), AuthStage::ready);
    ASSERT_EQ(session->companies().size(), 1);
    EXPECT_EQ(*session->company(), session->companies().first());
    EXPECT_NE(session->company()->id, selected.id);
    EXPECT_FALSE(session->lostCompany()) << "the member still works in a company";
}

TEST_F(SessionTest,
       TheCompanyWhoseAccessIsSwitchedOffDuringTheRunIsKnownUntilAnotherIsSelectedOrTheUserLeaves)
{
    auto session = readyOwner();
    const QString userId = session->userId();
    // Switches all memberships of the user, here a single one, and returns once the service has
    // done it, so the next read is sure to see the change. boolValue() turns the flag into the
    // form the store keeps booleans in.
    const auto setAccess = [this, userId](bool on) {
        mirovel::test::waitFor(m_transport.onServiceThread([userId, on](backend::Service &service) {
            service.store().exec(QStringLiteral("UPDATE memberships SET is_active = ? WHERE user_id = ?"),
                                 {service.store().boolValue(on), userId});
            return Json();
        }));
    };
    EXPECT_FALSE(session->lostCompany());

    // Switched off while the app is open: the next read finds no company and keeps the one lost.
    setAccess(false);
    // recheck() starts the read and gives nothing to wait on; rechecked() is what can be awaited
    // for its end.
    session->recheck();
    mirovel::test::waitFor(session->rechecked());
    EXPECT_EQ(session->stage(), AuthStage::needsCompany);
    ASSERT_TRUE(session->lostCompany());
    EXPECT_EQ(session->lostCompany()->name, "Dritare");
    // By now no company is selected, so this read cannot learn of the loss afresh. The one already
    // known has to be kept.
    mirovel::test::waitFor(session->refresh());
    ASSERT_TRUE(session->lostCompany()) << "still none to work in";
    // Renamed by its owner meanwhile: known by its name of now.
    mirovel::test::waitFor(m_transport.onServiceThread([](backend::Service &service) {
        // No WHERE is needed: the database is new for each test and holds this one company.
        service.store().exec(QStringLiteral("UPDATE companies SET name = 'Dritare e Re'"));
        return Json();
    }));
    mirovel::test::waitFor(session->refresh());
    ASSERT_TRUE(session->lostCompany());
    EXPECT_EQ(session->lostCompany()->name, "Dritare e Re");
    m_net.setOffline(true);
    mirovel::test::waitFor(session->refresh());
    EXPECT_TRUE(session->lostCompany()) << "a read that fails changes nothing";
    m_net.setOffline(false);

    // A session that starts without the membership lost nothing during its run.
    EXPECT_FALSE(newSession()->lostCompany());

    // Back on: the company is selected again and nothing is lost.
    setAccess(true);
    mirovel::test::waitFor(session->refresh());
    EXPECT_EQ(session->stage(), AuthStage::ready);
    EXPECT_FALSE(session->lostCompany());

    // Lost again, then signed out: gone with the user.
    setAccess(false);
    mirovel::test::waitFor(session->refresh());
    ASSERT_TRUE(session->lostCompany());
    mirovel::test::waitFor(session->signOut());
    ASSERT_TRUE(waitUntil([&] { return session->stage() == AuthStage::signedOut; }));
    EXPECT_FALSE(session->lostCompany());
}

TEST_F(SessionTest, ASignUpFromElsewhereIsConfirmedAfterASignInWithItsPassword)
{
    // Signed up on another device (or before the app restarted): this app knows nothing of it yet.
    client::Client elsewhere(m_net, nullptr);
    // This client has no storage, so the sign-up leaves nothing behind that the app's own client
    // could pick up.
    mirovel::test::waitFor(elsewhere.signUp(kEmail, QString::fromLatin1(kPassword),
                                            Json{{"full_name", "Ana"}, {"locale", "en"}}));
    const QString code = takeCode(kEmail);
    ASSERT_EQ(code.size(), 6);

    auto session = newSession();
    try {
        mirovel::test::waitFor(session->signIn(kEmail, QString::fromLatin1(kPassword)));
        FAIL() << "signed in before the address was confirmed";
    } catch (const client::BackendError &error) {
        // The password was right, and the code differs from the invalid_credentials of a wrong
        // one. That lets a caller ask for the mailed code and not for the password again.
        EXPECT_EQ(error.code(), "email_not_confirmed");
    }
    // The sign-in page then asks for the code, which confirms that very sign-up.
    mirovel::test::waitFor(session->verifySignupCode(kEmail, code));
    ASSERT_TRUE(waitUntil([&] { return session->stage() == AuthStage::needsCompany; }));
    EXPECT_EQ(session->email(), kEmail);
}

TEST_F(SessionTest, SigningUpAnExistingAddressFails)
{
    createAccount(kEmail);
    auto session = newSession();
    try {
        // createAccount() left the user signed in on m_client, so this sign-up is sent from a
        // session that already has a user, and the service must still refuse the address.
        mirovel::test::waitFor(session->signUp(kEmail, QStringLiteral("en"), QStringLiteral("Ana"),
                                               QString::fromLatin1(kPassword)));
        FAIL() << "a second account with the same address";
    } catch (const client::BackendError &error) {
        EXPECT_EQ(error.code(), "user_already_exists");
        EXPECT_TRUE(error.message().contains(QStringLiteral("already registered")));
    }
}

/** Accounts made without a code mail, so the recovery mail is the address's first. */
class RecoveryTest : public SessionTest
{
protected:
    RecoveryTest() : SessionTest(true) {}
};

TEST_F(RecoveryTest, WrongCodeLeavesRecoveringFalseAndARightOneKeepsItUntilTheNewPassword)
{
    createAccount(kEmail);
    // With autoconfirm, createAccount() has its session from the sign-up itself and never looks
    // for a mail. Signing out makes the recovery start from a signed-out app.
    mirovel::test::waitFor(m_client->signOut());
    auto session = newSession();
    mirovel::test::waitFor(session->sendRecoveryCode(QStringLiteral(" ") + kEmail));
    const QString code = takeCode(kEmail);
    ASSERT_EQ(code.size(), 6);
    // Both candidates have six digits, so the try fails for its value and not for its shape. A
    // code of "482913" is tried as "000000", and a code of "000000" as "111111", so the wrong one
    // never equals the right one.
    const QString wrong =
        code == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");

    QSignalSpy changed(session.get(), &AppSession::changed);
    try {
        mirovel::test::waitFor(session->verifyRecoveryCode(kEmail, wrong));
        FAIL() << "a wrong recovery code was accepted";
    } catch (const client::BackendError &error) {
        EXPECT_EQ(error.code(), "otp_expired");
    }
    EXPECT_FALSE(session->recovering());
    // The flag goes up before the service has answered and comes down with the refusal, and each
    // step is signalled. It is a lower bound, so further signals do no harm.
    EXPECT_GE(changed.count(), 2) << "set, then cleared again";

    // The wrong try did not use up the code: the right one is still accepted.
    mirovel::test::waitFor(session->verifyRecoveryCode(kEmail, code));
    EXPECT_TRUE(session->recovering());
    // The verified code signs the user in, and the stage moves on as after any sign-in.
    // recovering() is then all that tells this state from an ordinary one.
    ASSERT_TRUE(waitUntil([&] { return session->stage() == AuthStage::needsCompany; }));
    EXPECT_TRUE(session->recovering()) << "stays set until the new password is saved";

    mirovel::test::waitFor(session->setNewPassword(QStringLiteral("a new password")));
    EXPECT_FALSE(session->recovering());
    mirovel::test::waitFor(session->signOut());
    // Shows that the service took the new password, and not just that the flag was cleared.
    mirovel::test::waitFor(session->signIn(kEmail, QStringLiteral("a new password")));
    EXPECT_TRUE(waitUntil([&] { return session->stage() == AuthStage::needsCompany; }));
}

TEST_F(RecoveryTest, FailedPasswordChangeKeepsRecovering)
{
    createAccount(kEmail);
    mirovel::test::waitFor(m_client->signOut());
    auto session = newSession();
    mirovel::test::waitFor(session->sendRecoveryCode(kEmail));
    mirovel::test::waitFor(session->verifyRecoveryCode(kEmail, takeCode(kEmail)));
    // A refused change leaves the user signed in with the flag still set, so a new password can be
    // asked for again.
    EXPECT_THROW(mirovel::test::waitFor(session->setNewPassword(QStringLiteral("short"))),
                 client::BackendError);
    EXPECT_TRUE(session->recovering());
}

TEST_F(SessionTest, OfflineStartAnswersFromTheCachedSession)
{
    const QString userId = createAccount(kEmail);
    {
        // This session fills the cache with the company. The scope ends it before m_client is
        // replaced below, because it refers to the old client.
        auto session = newSession();
        mirovel::test::waitFor(
            session->createCompany(QStringLiteral("Dritare"), QStringLiteral("Tirana"), QString()));
        ASSERT_EQ(session->stage(), AuthStage::ready);
    }

    // The next start, without a network: a new client takes up the stored sign-in.
    m_push.setClient(nullptr);
    // The assignment destroys the old client, so m_push has been detached first and gets the new
    // one right after. The new client shares m_authStorage, where the sign-in is kept.
    m_client = std::make_unique<client::Client>(m_net, &m_authStorage);
    m_push.setClient(m_client.get());
    m_net.setOffline(true);
    // The network is already off, so the session can come only from the stored sign-in.
    m_client->restoreSession();
    ASSERT_TRUE(m_client->session());

    // Set up before the session starts, so that a change signalled by its very first reads would
    // be counted.
    QSignalSpy offlineChanged(&m_offline, &data::Offline::changed);
    auto session = newSession();
    EXPECT_EQ(session->stage(), AuthStage::ready);
    ASSERT_EQ(session->companies().size(), 1);
    EXPECT_EQ(session->company()->name, "Dritare");
    EXPECT_EQ(session->company()->role, engine::roles::Owner);
    EXPECT_EQ(session->userId(), userId);
    EXPECT_FALSE(session->isPlatformAdmin());
    EXPECT_TRUE(m_offline.online()) << "the session's own reads never switch the online flag";
    EXPECT_EQ(offlineChanged.count(), 0);
}

TEST_F(SessionTest, OfflineWithoutACachedSessionNeedsACompany)
{
    const QString userId = createAccount(kEmail);
    // The client still holds its sign-in in memory, but no session has run yet, so nothing is
    // cached for this user.
    m_net.setOffline(true);
    auto session = newSession();
    EXPECT_EQ(session->stage(), AuthStage::needsCompany);
    // The failed read stores nothing. An entry with an empty list would mean that the service had
    // answered and found no company.
    EXPECT_FALSE(m_offline.get(AppSession::cacheKey(userId)));
    EXPECT_TRUE(m_offline.online());
}

TEST_F(SessionTest, RefusedMembershipReadNeedsACompanyAndKeepsTheCompanies)
{
    auto session = readyOwner();
    const Company before = *session->company();
    // A refusal is an answer from the service, unlike a missing network, so the cached companies
    // do not make the session ready. The stage drops to needsCompany, while the company read
    // earlier stays.
    m_net.refuse(400, QStringLiteral("bad_select"), 1, QStringLiteral("/rest/v1/memberships"));
    mirovel::test::waitFor(session->refresh());
    EXPECT_EQ(session->stage(), AuthStage::needsCompany);
    ASSERT_TRUE(session->company());
    EXPECT_EQ(*session->company(), before);
}

TEST_F(SessionTest, ARefusalForTheMembersStandingReadsTheMembershipsAgainOnceAndNoOtherRefusalDoes)
{
    auto session = readyOwner();
    const auto membershipReads = [this] {
        int reads = 0;
        for (const backend::Request &request : m_net.requests())
            if (request.path.endsWith(QStringLiteral("/rest/v1/memberships")))
                ++reads;
        return reads;
    };
    // In each case, reads is the expected number of membership reads and also of changed signals,
    // as the loop compares both with it. The three refusals about the member's standing expect 1,
    // the conflict and the server error 0.
    const struct
    {
        int status;
        const char *code;
        int reads;
    } cases[] = {
        {403, "company_suspended", 1}, {403, "42501", 1},
        {404, "not_found", 1}, // a row of a company the member no longer sees
        {409, "quote_converted", 0},   {500, "internal", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        m_net.clearRequests();
        // A new spy for each case, so its count starts at zero just as the cleared requests do.
        QSignalSpy changed(session.get(), &AppSession::changed);
        // Three pages refused at once cost one read.
        m_net.refuse(c.status, QString::fromLatin1(c.code), 3, QStringLiteral("/rest/v1/quotes"));
        // QCoro starts a task when it is called, so collecting all three before waiting for any
        // puts the requests under way together. Waiting for each in turn would test three separate
        // refusals.
        std::vector<QCoro::Task<Json>> reads;
        for (int i = 0; i < 3; ++i)
            reads.push_back(m_client->from(QStringLiteral("quotes")).select(QStringLiteral("id")).get());
        for (QCoro::Task<Json> &read : reads)
            EXPECT_THROW(mirovel::test::waitFor(read), client::BackendError);
        // The failed reads do not wait for the membership read they set off. The pause lets it
        // finish, and would also let a surplus one show up.
        QTest::qWait(200);
        EXPECT_EQ(membershipReads(), c.reads);
        EXPECT_EQ(changed.count(), c.reads);
    }
}

TEST_F(SessionTest, FailedOperatorCheckStillReadsTheMemberships)
{
    auto session = readyOwner();
    // Only the operator check is refused, and only once. refresh() takes the failure as "no
    // operator" and goes on to the memberships.
    m_net.refuse(500, QStringLiteral("internal"), 1, QStringLiteral("is_platform_admin"));
    mirovel::test::waitFor(session->refresh());
    EXPECT_FALSE(session->isPlatformAdmin());
    EXPECT_EQ(session->stage(), AuthStage::ready);
}

TEST_F(SessionTest, OverlappingRefreshNeverShowsASignedOutUserSignedIn)
{
    auto session = readyOwner();

    // This refresh is on its way to the service when the user signs out; its memberships
    // read then meets no network and would answer from the cache ("ready").
    QCoro::Task<void> late = session->refresh();
    // The refresh is already running, since a QCoro task starts at the call and not at the wait.
    // The network goes before the sign-out, so signing out has to work offline too.
    m_net.setOffline(true);
    mirovel::test::waitFor(session->signOut());
    EXPECT_EQ(session->stage(), AuthStage::signedOut);

    // The late refresh ends normally, but what it found belongs to a user who has left and must be
    // dropped. The short wait after it gives queued work time to bring the old state back, if any
    // would.
    mirovel::test::waitFor(std::move(late));
    QTest::qWait(100);
    EXPECT_EQ(session->stage(), AuthStage::signedOut);
    EXPECT_TRUE(session->companies().isEmpty());
    EXPECT_FALSE(session->company());
}

TEST_F(SessionTest, SignOutStopsTheNotificationsFirst)
{
    auto session = readyOwner();
    mirovel::test::waitFor(m_push.start(session->userId()));
    ASSERT_FALSE(m_push.userId().isEmpty());
    mirovel::test::waitFor(session->signOut());
    // Nothing in the test calls stop(), so the empty user id means that signOut() stopped the
    // notifications itself, and had done so by the time it returned.
    EXPECT_TRUE(m_push.userId().isEmpty());
    EXPECT_TRUE(m_push.items().isEmpty());
}

} // namespace
} // namespace mirovel::app
