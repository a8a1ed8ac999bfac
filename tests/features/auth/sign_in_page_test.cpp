/*
 * Covers signing in, signing up, confirming by mailed code and recovering a password, and the
 * sentences shown when these fail. One test calls the translation of failures directly; the others
 * drive a real page and session against the fixture's service and read the codes from the mails it
 * drops. The page moves between modes, while the session's stage tells whether the account is in.
 * Steps that reach the service are awaited, whereas refusals made by the page itself are read
 * straight after the click. Sign-up mails a code, so a later mail needs the service's clock moved
 * on first.
 */
#include "../../app/service_fixture.h"
#include "../../support/grab_on_failure.h"
#include "app/session.h"
#include "backend/service.h"
#include "backend/store.h"
#include "client/errors.h"
#include "features/auth/auth_errors.h"
#include "features/auth/sign_in_page.h"
#include "l10n/strings_scope.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/m_link.h"

#include <QLineEdit>
#include <QTest>

namespace mirovel::features::auth {
namespace {

using app::AuthStage;
using Mode = SignInPage::Mode;

const QString kEmail = QStringLiteral("ana@example.com");

// Needs neither page nor session: each case builds the error as the service would send it and
// compares the English sentence it turns into.
TEST(AuthFailureText, ServiceAnswersMapToTheirSentence)
{
    const l10n::S s(l10n::Lang::en);
    struct Case
    {
        const char *name;
        int status;
        QString code;
        QString message;
        QString expected;
    };
    // The code decides where it is known, and the message can decide where the code is empty.
    // "Invalid login token" has to read as a wrong password, not as a bad code. A rate limit is
    // recognised inside `over_email_send_rate_limit`, and status 429 is enough under any code.
    // `INVALID_CREDENTIALS` in capitals matches nothing and gets the general sentence.
    const std::vector<Case> cases = {
        {"wrong password", 400, QStringLiteral("invalid_credentials"),
         QStringLiteral("Invalid login credentials"), QStringLiteral("Wrong email or password.")},
        {"invalid login beats invalid token", 400, QString(), QStringLiteral("Invalid login token"),
         QStringLiteral("Wrong email or password.")},
        {"unconfirmed", 400, QStringLiteral("email_not_confirmed"), QString(),
         QStringLiteral("Email not confirmed yet. Open the link in the email.")},
        {"taken", 422, QStringLiteral("user_already_exists"), QString(),
         QStringLiteral("This email already has an account. Sign in.")},
        {"taken by message", 400, QString(), QStringLiteral("User already registered"),
         QStringLiteral("This email already has an account. Sign in.")},
        {"address the service cannot mail", 422, QStringLiteral("email_address_bad"),
         QStringLiteral("Unable to validate email address: bad format"),
         QStringLiteral("This is not an e-mail address that can receive mail, e.g. name@example.com.")},
        {"weak", 422, QStringLiteral("weak_password"), QString(),
         QStringLiteral("Password must be at least 8 characters.")},
        {"expired code", 403, QStringLiteral("otp_expired"),
         QStringLiteral("Token has expired or is invalid"),
         QStringLiteral("The code is wrong or has expired.")},
        {"rate limit inside a longer code", 400, QStringLiteral("over_email_send_rate_limit"), QString(),
         QStringLiteral("Too many attempts. Try again in a few minutes.")},
        {"status 429 whatever the code", 429, QStringLiteral("slow_down"), QString(),
         QStringLiteral("Too many attempts. Try again in a few minutes.")},
        {"code compared with its case", 400, QStringLiteral("INVALID_CREDENTIALS"), QString(),
         QStringLiteral("Something went wrong. Please try again.")},
        {"anything else", 500, QStringLiteral("internal"), QStringLiteral("boom"),
         QStringLiteral("Something went wrong. Please try again.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describeAuthFailure(s, client::BackendError(c.status, c.code, c.message)), c.expected);
    }
    // No status or code exists when the service was never reached, so only the general sentence is
    // possible; the technical reason must not show through.
    EXPECT_EQ(describeAuthFailure(s, client::NetworkError(QStringLiteral("Connection refused"))),
              QStringLiteral("Something went wrong. Please try again."))
        << "a failure that is not the service's answer";
}

// Unlike a fixture that opens its page in `SetUp`, this one starts only the session, because the
// tests differ in the mode and address they open with and in the account they prepare beforehand.
class SignInPageTest : public app::test::ServiceFixture
{
protected:
    void SetUp() override
    {
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
        m_session = std::make_unique<app::AppSession>(*m_client, m_offline, m_push);
        // Any stage but `loading` will do: a test that creates an account first changes the stage
        // again later.
        ASSERT_TRUE(waitUntil([&] { return m_session->stage() != AuthStage::loading; }));
    }

    void TearDown() override
    {
        // The grab goes before the page it points to, and the page before the session it was built
        // on.
        m_grab.reset();
        m_page.reset();
        m_session.reset();
        l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
    }

    // Replaces any earlier page, so widgets found before the call must not be used after it. The
    // exposure check is an `EXPECT`, because an `ASSERT` returns without a value and cannot stand
    // in a function that returns a reference.
    SignInPage &open(bool signup = false, const QString &email = QString())
    {
        m_page = std::make_unique<SignInPage>(*m_session, signup, email);
        m_page->resize(900, 800);
        m_page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
        m_grab = std::make_unique<mirovel::test::GrabOnFailure>(m_page.get());
        return *m_page;
    }

    template <typename T> T *child(const char *name)
    {
        return m_page->findChild<T *>(QString::fromLatin1(name));
    }

    // Clears the input and then sends single keys, so filters and automatic submits react as they
    // do for a user. A failed `ASSERT` leaves only this helper; the calling test continues.
    void type(const char *input, const QString &text)
    {
        auto *edit = child<QLineEdit>(input);
        ASSERT_TRUE(edit) << input;
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    void press(const char *button)
    {
        auto *widget = child<QAbstractButton>(button);
        ASSERT_TRUE(widget) << button;
        QTest::mouseClick(widget, Qt::LeftButton);
    }

    // A hidden label and a missing one both give an empty string, so comparing with an empty
    // string means that no error is shown to the user.
    QString error() const
    {
        auto *label = m_page->findChild<shared::MLabel *>(QStringLiteral("authError"));
        return label && label->isVisible() ? label->text() : QString();
    }

    // Returns at once if no step is running. It therefore belongs after a press that starts one,
    // and says only that the step has ended, not that it succeeded.
    bool settled()
    {
        return waitUntil([&] { return !m_page->isBusy(); });
    }

    /** Signs up through the page; the account then waits for its mailed code. */
    void signUpThroughPage(const QString &password = QString::fromLatin1(kPassword))
    {
        open(true);
        type("nameInput", QStringLiteral("Ana Hoxha"));
        type("emailInput", kEmail);
        type("passwordInput", password);
        press("submitButton");
        ASSERT_TRUE(waitUntil([&] { return m_page->mode() == Mode::signUpCode; })) << error().toStdString();
    }

    /** Moves the service's clock on, past the one-mail-a-minute limit of code mails. */
    void laterOnTheService(int seconds)
    {
        mirovel::test::waitFor(m_transport.onServiceThread([seconds](backend::Service &service) {
            // The time is worked out once and the clock keeps returning that value, so the
            // service's time stands still from here on until the clock is set again. Set on the
            // service's own thread, which uses the store.
            const QDateTime at = QDateTime::currentDateTimeUtc().addSecs(seconds);
            service.store().setClock([at] { return at; });
            return Json();
        }));
    }

    std::unique_ptr<app::AppSession> m_session;
    std::unique_ptr<SignInPage> m_page;
    std::unique_ptr<mirovel::test::GrabOnFailure> m_grab;
};

// The length is checked on the page before anything is sent, so the error can be read directly
// after the click. "1234 67" has seven characters with its space, one too few.
TEST_F(SignInPageTest, ShortSignUpPasswordIsRefusedWithoutARequest)
{
    open(true);
    type("emailInput", kEmail);
    type("passwordInput", QStringLiteral("1234 67"));
    press("submitButton");
    EXPECT_EQ(error(), "Password must be at least 8 characters.");
    EXPECT_EQ(m_page->mode(), Mode::signUp);
    EXPECT_FALSE(m_page->isBusy()) << "no step was started";
    // Sign-up would mail a code, so an empty mail folder shows that the service was not asked.
    EXPECT_TRUE(backend::test::droppedMails(mailDir()).isEmpty()) << "no account was asked for";

    // Eight characters, a space among them, are enough.
    type("passwordInput", QStringLiteral("1234 678"));
    press("submitButton");
    EXPECT_TRUE(waitUntil([&] { return m_page->mode() == Mode::signUpCode; })) << error().toStdString();
}

TEST_F(SignInPageTest, ANameAsLongAsAStoredNameIsSignedUpWholeAndAFullInputSaysSo)
{
    // "Ana Maria " has 10 characters and 244 more make 254, exactly the bound. The four letters
    // added at the insert are therefore the part that has to fall away.
    const QString name = QStringLiteral("Ana Maria ") + QString(244, QLatin1Char('k'));
    open(true);
    auto *limit = child<shared::MLabel>("nameInputLimit");
    ASSERT_TRUE(limit);
    EXPECT_FALSE(limit->isVisible());
    child<QLineEdit>("nameInput")->insert(name + QStringLiteral("ovci"));
    EXPECT_EQ(child<QLineEdit>("nameInput")->text(), name) << "the input stops at the bound";
    EXPECT_TRUE(limit->isVisible()) << "and says so";
    EXPECT_EQ(limit->text(), "At most 254 characters");
    // The hint is already on screen while the language changes, so it has to reword itself in
    // place.
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sr));
    EXPECT_EQ(limit->text(), "Najviše 254 znaka");
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
    EXPECT_EQ(limit->text(), "Së shumti 254 shkronja");
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
    // One character less leaves 253, and the hint goes. The "k" typed next restores the full 254,
    // which the comparisons at the end of the test rely on.
    QTest::keyClick(child<QLineEdit>("nameInput"), Qt::Key_Backspace);
    EXPECT_FALSE(limit->isVisible()) << "room again";
    QTest::keyClicks(child<QLineEdit>("nameInput"), QStringLiteral("k"));

    type("emailInput", kEmail);
    type("passwordInput", QString::fromLatin1(kPassword));
    press("submitButton");
    ASSERT_TRUE(waitUntil([&] { return m_page->mode() == Mode::signUpCode; })) << error().toStdString();
    // Six digits do not submit by themselves, so the button is pressed after the code is typed.
    type("codeInput", takeCode(kEmail));
    press("submitButton");
    ASSERT_TRUE(waitUntil([&] { return m_session->stage() == AuthStage::needsCompany; }))
        << error().toStdString();
    // The name is kept in two places, the user's metadata and the profile row, and either could
    // cut it by its own limit; both are compared with the whole name.
    EXPECT_EQ(QString::fromStdString(m_session->user()["user_metadata"].value("full_name", "")), name);
    const QString profileName = QString::fromStdString(
        mirovel::test::waitFor(m_transport.onServiceThread([](backend::Service &service) {
            // No account is selected, since this test has created just one. Without a row the
            // result is an empty string, which fails the comparison instead of reading a value
            // that is not there.
            backend::StoreQuery row = service.store().exec(QStringLiteral("SELECT full_name FROM profiles"));
            return Json(row.next() ? row.value(0).toString().toStdString() : std::string());
        })).get<std::string>());
    EXPECT_EQ(profileName, name);
}

TEST_F(SignInPageTest, WrongPasswordAndEmptyInputs)
{
    createAccount(kEmail);
    // Creating the account leaves the client signed in, so it is signed out first to give the page
    // something to do.
    mirovel::test::waitFor(m_client->signOut());
    ASSERT_TRUE(waitUntil([&] { return m_session->stage() == AuthStage::signedOut; }));
    open(false, QStringLiteral("  ") + kEmail + QStringLiteral(" "));
    EXPECT_EQ(child<QLineEdit>("emailInput")->text(), kEmail) << "the given address, trimmed";

    // An empty password is ignored without an error, unlike a wrong one; nothing is started, so no
    // wait is needed.
    press("submitButton");
    EXPECT_FALSE(m_page->isBusy()) << "an empty password does nothing";
    EXPECT_EQ(error(), QString());

    type("passwordInput", QStringLiteral("not the password"));
    // Return in the password input is used here and the button further down, so both ways of
    // submitting are covered.
    QTest::keyClick(child<QLineEdit>("passwordInput"), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !error().isEmpty(); }));
    EXPECT_EQ(error(), "Wrong email or password.");
    EXPECT_EQ(m_page->mode(), Mode::signIn);
    EXPECT_EQ(m_session->stage(), AuthStage::signedOut);

    type("passwordInput", QString::fromLatin1(kPassword));
    press("submitButton");
    EXPECT_TRUE(waitUntil([&] { return m_session->stage() != AuthStage::signedOut; }));
}

// Mailed codes have six digits but the input takes up to eight. It submits by itself only when the
// eighth is typed; a six-digit code needs Enter or the button.
TEST_F(SignInPageTest, CodeInputSubmitsOnEnterOrAtItsEighthDigit)
{
    signUpThroughPage();
    const QString code = takeCode(kEmail);
    ASSERT_EQ(code.size(), 6);
    EXPECT_EQ(child<shared::MLabel>("authHint")->text(), "We sent a code to " + kEmail + ".");

    auto *input = child<QLineEdit>("codeInput");
    QTest::keyClicks(input, QStringLiteral("1234567"));
    EXPECT_FALSE(m_page->isBusy()) << "seven digits wait for the button";
    QTest::keyClicks(input, QStringLiteral("8"));
    // Read directly after the key, before events are processed, so the page is caught in the
    // middle of the step that the digit has started.
    EXPECT_TRUE(m_page->isBusy()) << "the eighth digit submits at once";
    ASSERT_TRUE(settled());
    EXPECT_EQ(error(), "The code is wrong or has expired.");
    EXPECT_EQ(m_page->mode(), Mode::signUpCode);

    input->clear();
    // Letters are dropped while typing: of "12ab" only "12" remains.
    QTest::keyClicks(input, QStringLiteral("12ab"));
    EXPECT_EQ(input->text(), "12") << "digits only";
    input->clear();
    QTest::keyClicks(input, QStringLiteral("12345"));
    // Five digits are one short of the smallest code, so Enter is ignored and no attempt is spent
    // on the service.
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_FALSE(m_page->isBusy()) << "Enter waits for six digits";
    input->clear();
    QTest::keyClicks(input, code);
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return m_session->stage() == AuthStage::needsCompany; }))
        << "Enter submits the code as the button does";
}

TEST_F(SignInPageTest, ASecondCodeMailWithinAMinuteIsRefusedAsTooManyAttempts)
{
    signUpThroughPage();
    // The sign-up itself sent the first mail and the service's clock has not been moved, so the
    // request falls within the same minute.
    press("resendLink");
    ASSERT_TRUE(settled());
    EXPECT_EQ(error(), "Too many attempts. Try again in a few minutes.");
    EXPECT_EQ(m_page->mode(), Mode::signUpCode);
}

// The password is right but the address was never confirmed. The page has to treat the service's
// refusal as a reason to mail a new code and ask for it, not as an error.
TEST_F(SignInPageTest, UnconfirmedSignInSendsANewCodeAndAsksForIt)
{
    signUpThroughPage();
    (void)takeCode(kEmail);
    // The sign-up's code is read off first, so the one read after the sign-in is the newly mailed
    // one.
    press("backButton");
    EXPECT_EQ(m_page->mode(), Mode::signUp);
    press("switchLink");
    ASSERT_EQ(m_page->mode(), Mode::signIn);
    EXPECT_EQ(child<QLineEdit>("emailInput")->text(), kEmail) << "the address survives mode changes";

    // 120 seconds clear the one-minute limit; without this the new code would be refused as too
    // many attempts.
    laterOnTheService(120);
    type("passwordInput", QString::fromLatin1(kPassword));
    press("submitButton");
    ASSERT_TRUE(waitUntil([&] { return m_page->mode() == Mode::signUpCode; })) << error().toStdString();
    EXPECT_EQ(error(), QString()) << "not shown as a failure";
    const QString code = takeCode(kEmail);
    ASSERT_EQ(code.size(), 6) << "a new code was mailed";
    QTest::keyClicks(child<QLineEdit>("codeInput"), code);
    press("submitButton");
    EXPECT_TRUE(waitUntil([&] { return m_session->stage() == AuthStage::needsCompany; }));
}

// The whole way back in: the held-back address, the mailed code, the new password, and a sign-in
// with it. Recovery has to stay open while the address is held back, as it is the way out the
// error text offers.
TEST_F(SignInPageTest, RecoveryCodeThenNewPassword)
{
    createAccount(kEmail);
    mirovel::test::waitFor(m_client->signOut());
    ASSERT_TRUE(waitUntil([&] { return m_session->stage() == AuthStage::signedOut; }));
    // Moved on before the guesses, so that the recovery mail further down is not stopped by the
    // limit of one mail a minute.
    laterOnTheService(120);
    // Someone tried wrong passwords until the address is held back: the page says the way out.
    for (int i = 0; i < 10; ++i)
        EXPECT_ANY_THROW(
            mirovel::test::waitFor(m_client->signInWithPassword(kEmail, QStringLiteral("guess-1234"))));
    open(false, kEmail);
    // This is the right password, and it is refused all the same: after ten wrong ones the address
    // is held back whatever is typed.
    type("passwordInput", QString::fromLatin1(kPassword));
    press("submitButton");
    ASSERT_TRUE(settled());
    EXPECT_EQ(error(), "Too many wrong passwords from here. Set a new one with \"Forgot your password?\" or "
                       "try again in 15 minutes.");
    EXPECT_EQ(m_session->stage(), AuthStage::signedOut);
    press("forgotLink");
    ASSERT_EQ(m_page->mode(), Mode::forgot);
    type("emailInput", kEmail);
    QTest::keyClick(child<QLineEdit>("emailInput"), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return m_page->mode() == Mode::resetCode; })) << error().toStdString();
    const QString code = takeCode(kEmail);
    ASSERT_EQ(code.size(), 6);
    QTest::keyClicks(child<QLineEdit>("codeInput"), code);
    press("submitButton");
    ASSERT_TRUE(waitUntil([&] { return m_page->mode() == Mode::newPassword; })) << error().toStdString();
    // The code alone gives access, but the session stays marked as recovering until a new password
    // is stored, which keeps the page in place.
    EXPECT_TRUE(m_session->recovering());
    // The password typed at the failed sign-in must not be carried over into the new password.
    EXPECT_TRUE(child<QLineEdit>("passwordInput")->text().isEmpty());

    // The same minimum length applies here as at sign-up, and the refusal leaves the recovery
    // running for the next try.
    type("passwordInput", QStringLiteral("short"));
    press("submitButton");
    EXPECT_EQ(error(), "Password must be at least 8 characters.");
    type("passwordInput", QStringLiteral("a new password"));
    press("submitButton");
    ASSERT_TRUE(waitUntil([&] { return !m_session->recovering(); })) << error().toStdString();
    // Signs in again to prove that the new password was stored. `waitFor` throws on a failed
    // sign-in, so the test would also fail if the earlier wrong guesses still held the address
    // back.
    mirovel::test::waitFor(m_session->signOut());
    mirovel::test::waitFor(m_session->signIn(kEmail, QStringLiteral("a new password")));
}

// An error keeps the words it was first shown with, while the labels around it follow the
// language.
TEST_F(SignInPageTest, LanguageChangeKeepsAnErrorInItsOwnLanguage)
{
    open();
    std::optional<l10n::Lang> picked;
    QObject::connect(m_page.get(), &SignInPage::languagePicked, [&](l10n::Lang lang) { picked = lang; });
    // An address without an account gets the same sentence as a wrong password, so the answer does
    // not tell which addresses exist.
    type("emailInput", QStringLiteral("nobody@example.com"));
    type("passwordInput", QStringLiteral("whatever1"));
    press("submitButton");
    ASSERT_TRUE(waitUntil([&] { return !error().isEmpty(); }));
    EXPECT_EQ(error(), "Wrong email or password.");

    auto *selector = child<QWidget>("languageSelect");
    // A sixth of the width is the middle of the first third of the selector, where `sq` is
    // expected.
    QTest::mouseClick(selector, Qt::LeftButton, {}, QPoint(selector->width() / 6, selector->height() / 2));
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, l10n::Lang::sq);
    // The page only reports the choice through its signal; applying it is left to the listener,
    // which the test plays here.
    l10n::StringsScope::instance().setS(l10n::S(*picked));
    EXPECT_EQ(child<QAbstractButton>("submitButton")->text(), "Hyr");
    EXPECT_EQ(error(), "Wrong email or password.");
}

} // namespace
} // namespace mirovel::features::auth
