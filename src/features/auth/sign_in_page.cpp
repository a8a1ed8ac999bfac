/*
 * Builds one form for the whole way from sign-in or sign-up to a new password, and shows, hides
 * and relabels its parts by mode. The constructor makes the widgets once; after that go() changes
 * m_mode and follows it with showMode() and setTexts(). submit() checks the inputs of the current
 * mode and hands one account step to run(), which reports progress and failure through setBusy()
 * and setError(). Steps that lead to another mode call go() when they succeed; the others leave
 * the page as it is.
 */
#include "features/auth/sign_in_page.h"

#include "app/session.h"
#include "features/auth/auth_errors.h"
#include "features/auth/auth_frame.h"
#include "l10n/strings_scope.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/m_link.h"
#include "shared/m_segmented.h"
#include "shared/run_action.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace mirovel::features::auth {

using shared::MButton;
using shared::MLabel;
using shared::MLink;
using theme::ColorRole;
using theme::MText;

namespace {

// Checked at sign-up and for a new password; sign-in sends any password that isn't empty. The
// count is of UTF-16 units: seven letters bring up weakPassword(), eight are sent.
constexpr int kMinPassword = 8;
// The service takes passwords of up to 1024 bytes; the input stops at as many characters.
constexpr int kMaxPassword = 1024;
// A code has six to eight digits, so a sixth or seventh may still be followed by another and only
// the eighth can submit by itself. submit() drops shorter codes without an error text.
constexpr int kMinCode = 6;
// The validator's pattern in buildCodeInput() spells out the same 8, so the two have to change
// together.
constexpr int kMaxCode = 8;

// Asked anew at each use rather than kept in a member, so texts set after a language change are in
// the new language.
const l10n::S &texts()
{
    return l10n::currentS();
}

} // namespace

// A recovering session wins over `signup`: the page then opens on the new password whatever the
// caller asked for. The build steps must come before layOutColumn(), connectControls() and
// showMode(), which use the widget pointers unchecked; the class gives those pointers no initial
// value.
SignInPage::SignInPage(app::AppSession &session, bool signup, const QString &email, QWidget *parent)
    : QWidget(parent), m_session(session), m_mode(session.recovering() ? Mode::newPassword
                                                  : signup             ? Mode::signUp
                                                                       : Mode::signIn)
{
    setObjectName(QStringLiteral("signInPage"));
    auto *frame = new AuthFrame(this, [this] { emit tryRequested(); });
    QWidget *form = frame->form();
    QVBoxLayout *column = frame->column();

    buildHeading(form);
    buildInputs(form, email);
    buildCodeInput(form);
    buildActions(form);
    layOutColumn(column);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    connectControls();

    showMode();
    setTexts();
}

void SignInPage::buildHeading(QWidget *form)
{
    m_language = new shared::MSegmented(form);
    m_language->setObjectName(QStringLiteral("languageSelect"));
    // Each item's value is its language as an int. connectControls() turns it back into a Lang and
    // setTexts() selects by the same number, so all three must agree.
    m_language->setItems({{int(l10n::Lang::sq), QStringLiteral("SQ")},
                          {int(l10n::Lang::en), QStringLiteral("EN")},
                          {int(l10n::Lang::sr), QStringLiteral("SR")}});
    m_language->setFixedWidth(150);
    // Made without a text, like the other links and the submit button; setTexts() fills them in
    // now and after each change of mode or language.
    m_back = new MLink(QString(), MText::body(), ColorRole::ink3, form);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setIcon(shared::kitIcon(shared::KitIcon::back));
    m_title = new MLabel(MText::headingL(), ColorRole::ink, form);
    m_title->setObjectName(QStringLiteral("authTitle"));
    m_title->setWordWrap(true);
    m_hint = new MLabel(MText::body(), ColorRole::ink2, form);
    m_hint->setObjectName(QStringLiteral("authHint"));
    m_hint->setWordWrap(true);
}

// labelledInput() returns a box with its label and input. The box is kept as well because
// showMode() hides that, taking label and input with it.
void SignInPage::buildInputs(QWidget *form, const QString &email)
{
    const LabelledInput name = labelledInput(QStringLiteral("nameInput"), form);
    m_nameBox = name.box;
    m_nameLabel = name.label;
    m_name = name.input;
    const LabelledInput mail = labelledInput(QStringLiteral("emailInput"), form);
    m_emailBox = mail.box;
    m_emailLabel = mail.label;
    m_email = mail.input;
    m_email->setText(email.trimmed());
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    const LabelledInput password = labelledInput(QStringLiteral("passwordInput"), form);
    m_passwordBox = password.box;
    m_passwordLabel = password.label;
    m_password = password.input;
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(kMaxPassword);
    // Sits inside the password's box, so hiding the box hides the rule too. showMode() relies on
    // this: it leaves the rule switched on in the forgot and code modes, where only the box is
    // hidden.
    m_passwordRule = new MLabel(MText::bodyS(), ColorRole::ink3, m_passwordBox);
    m_passwordRule->setObjectName(QStringLiteral("passwordRule"));
    m_passwordBox->layout()->addWidget(m_passwordRule);
}

void SignInPage::buildCodeInput(QWidget *form)
{
    m_code = new QLineEdit(form);
    m_code->setObjectName(QStringLiteral("codeInput"));
    m_code->setMaxLength(kMaxCode);
    // QLineEdit emits returnPressed only for input its validator accepts. This pattern accepts
    // short codes too, so Enter after "123" still reaches submit(), and the check of the length is
    // made there.
    m_code->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), m_code));
    m_code->setAlignment(Qt::AlignCenter);
    m_code->setPlaceholderText(QStringLiteral("••••••"));
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    QFont codeFont = MText::numL().font();
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 14);
    m_code->setFont(codeFont);
    m_code->setMinimumHeight(56);
}

void SignInPage::buildActions(QWidget *form)
{
    m_forgot = new MLink(QString(), MText::bodyS(), ColorRole::ink3, form);
    m_forgot->setObjectName(QStringLiteral("forgotLink"));
    m_errorLabel = new MLabel(MText::bodyS(), ColorRole::danger, form);
    m_errorLabel->setObjectName(QStringLiteral("authError"));
    m_errorLabel->setWordWrap(true);
    m_submit = new MButton(QString(), shared::MButtonKind::primary, form);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_submit->setExpand(true);
    m_submit->setButtonHeight(42);
    m_resend = new MLink(QString(), MText::weight(MText::bodyS(), 500), ColorRole::accentInk, form);
    m_resend->setObjectName(QStringLiteral("resendLink"));

    // Question and link share a row widget so showMode() can hide both at once; the stretch on
    // either side keeps the pair centred.
    m_switchRow = new QWidget(form);
    m_switchQuestion = new MLabel(MText::bodyS(), ColorRole::ink3, m_switchRow);
    m_switchQuestion->setObjectName(QStringLiteral("switchQuestion"));
    m_switchLink =
        new MLink(QString(), MText::weight(MText::bodyS(), 500), ColorRole::accentInk, m_switchRow);
    m_switchLink->setObjectName(QStringLiteral("switchLink"));
    auto *switchLayout = new QHBoxLayout(m_switchRow);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->setSpacing(4);
    switchLayout->addStretch(1);
    switchLayout->addWidget(m_switchQuestion);
    switchLayout->addWidget(m_switchLink);
    switchLayout->addStretch(1);
}

// Holds the parts of all modes in one column. A hidden widget takes no room in a box layout, but
// the fixed gaps stay: without the name box, the 20 above it and the 12 below it add up to 32 over
// the e-mail.
void SignInPage::layOutColumn(QVBoxLayout *column)
{
    column->addWidget(m_language, 0, Qt::AlignRight);
    column->addSpacing(32);
    column->addWidget(m_back, 0, Qt::AlignLeft);
    column->addWidget(m_title);
    column->addSpacing(8);
    column->addWidget(m_hint);
    column->addSpacing(20);
    column->addWidget(m_nameBox);
    column->addSpacing(12);
    column->addWidget(m_emailBox);
    column->addSpacing(12);
    column->addWidget(m_passwordBox);
    column->addWidget(m_code);
    column->addSpacing(8);
    column->addWidget(m_forgot, 0, Qt::AlignRight);
    column->addSpacing(12);
    column->addWidget(m_errorLabel);
    column->addSpacing(20);
    column->addWidget(m_submit);
    column->addSpacing(8);
    column->addWidget(m_resend, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(m_switchRow);
}

void SignInPage::connectControls()
{
    // Only reports the pick. The selector and the texts follow in setTexts(), once the strings
    // have changed.
    connect(m_language, &shared::MSegmented::changed, this, [this](const QVariant &value) {
        emit languagePicked(l10n::Lang(l10n::Lang::Value(value.toInt())));
    });
    // Back from the sign-up code leads to sign-up; from forgot and from the recovery code it leads
    // to sign-in, so the latter skips the forgot step.
    connect(m_back, &QAbstractButton::clicked, this,
            [this] { go(m_mode == Mode::signUpCode ? Mode::signUp : Mode::signIn); });
    connect(m_forgot, &QAbstractButton::clicked, this, [this] { go(Mode::forgot); });
    connect(m_switchLink, &QAbstractButton::clicked, this,
            [this] { go(m_mode == Mode::signIn ? Mode::signUp : Mode::signIn); });
    connect(m_submit, &QAbstractButton::clicked, this, &SignInPage::submit);
    connect(m_resend, &QAbstractButton::clicked, this, &SignInPage::resendCode);
    connect(m_password, &QLineEdit::returnPressed, this, &SignInPage::submit);
    // In sign-in and sign-up the password is still to come, so Enter in the e-mail does nothing
    // there; in forgot it is the only input.
    connect(m_email, &QLineEdit::returnPressed, this, [this] {
        if (m_mode == Mode::forgot)
            submit();
    });
    // Enter submits a code of six digits or more; typing or pasting the eighth submits at once.
    connect(m_code, &QLineEdit::returnPressed, this, &SignInPage::submit);
    // The field holds eight characters at most, so comparing for equality is enough. Clearing the
    // code in go() also comes through here, with length 0, and submits nothing.
    connect(m_code, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.size() == kMaxCode)
            submit();
    });
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, &SignInPage::setTexts);
}

// The order counts: showMode() and setTexts() read m_mode, and showMode() copies m_error into the
// label, so both are set first. The code is cleared on every change, so digits typed for one step
// don't turn up in another. The e-mail stays, because the code steps still read the address from
// its hidden input.
void SignInPage::go(Mode mode)
{
    m_mode = mode;
    m_error.clear();
    m_code->clear();
    // A password typed at sign-in before the recovery would otherwise stand in the field as the
    // new one.
    if (mode == Mode::newPassword)
        m_password->clear();
    showMode();
    setTexts();
}

// Sets each part that depends on the mode both on and off, so the result is the same whichever
// mode came before.
void SignInPage::showMode()
{
    const bool codeMode = m_mode == Mode::signUpCode || m_mode == Mode::resetCode;
    m_back->setVisible(codeMode || m_mode == Mode::forgot);
    m_hint->setVisible(codeMode || m_mode == Mode::forgot);
    m_nameBox->setVisible(m_mode == Mode::signUp);
    m_emailBox->setVisible(m_mode == Mode::signIn || m_mode == Mode::signUp || m_mode == Mode::forgot);
    m_passwordBox->setVisible(m_mode == Mode::signIn || m_mode == Mode::signUp ||
                              m_mode == Mode::newPassword);
    m_passwordRule->setVisible(m_mode != Mode::signIn);
    m_code->setVisible(codeMode);
    m_forgot->setVisible(m_mode == Mode::signIn);
    m_resend->setVisible(codeMode);
    m_switchRow->setVisible(m_mode == Mode::signIn || m_mode == Mode::signUp);
    m_errorLabel->setVisible(!m_error.isEmpty());
    m_errorLabel->setText(m_error);
    // The other modes leave the focus where it is.
    if (codeMode)
        m_code->setFocus();
    else if (m_mode == Mode::newPassword)
        m_password->setFocus();
}

void SignInPage::setTexts()
{
    const l10n::S &s = texts();
    m_language->setValue(int(s.lang()));
    m_back->setText(s.back());
    // The new text may need another width; updateGeometry() makes the layout ask the link for its
    // size again.
    m_back->updateGeometry();
    switch (m_mode) {
    case Mode::signIn:
        m_title->setText(s.signIn());
        m_submit->setText(s.signIn());
        break;
    case Mode::signUp:
        m_title->setText(s.signUp());
        m_submit->setText(s.signUp());
        break;
    case Mode::signUpCode:
    case Mode::resetCode:
        m_title->setText(s.enterCode());
        m_submit->setText(s.confirm());
        break;
    case Mode::forgot:
        m_title->setText(s.forgotPassword());
        m_submit->setText(s.sendCode());
        break;
    case Mode::newPassword:
        m_title->setText(s.newPassword());
        m_submit->setText(s.save());
        break;
    }
    // The hint is hidden in the remaining modes, so the second text is in effect the one for the
    // two code modes.
    m_hint->setText(m_mode == Mode::forgot ? s.forgotHint() : s.codeSent(m_email->text().trimmed()));
    m_nameLabel->setText(s.fullName());
    m_emailLabel->setText(s.email());
    m_passwordLabel->setText(m_mode == Mode::newPassword ? s.newPassword() : s.password());
    m_passwordRule->setText(s.passwordRule());
    m_forgot->setText(s.forgotPassword());
    m_forgot->updateGeometry();
    m_resend->setText(s.resendCode());
    m_resend->updateGeometry();
    m_switchQuestion->setText(m_mode == Mode::signIn ? s.noAccount() : s.haveAccount());
    m_switchLink->setText(m_mode == Mode::signIn ? s.signUp() : s.signIn());
    m_switchLink->updateGeometry();
}

// The flag is needed beside the button's own state: Enter in a field and the eighth digit reach
// submit() without the button.
void SignInPage::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setBusy(busy);
    m_resend->setEnabled(!busy);
}

// Kept in m_error as well, so a later showMode() puts the same text back. An empty text hides the
// label.
void SignInPage::setError(const QString &text)
{
    m_error = text;
    m_errorLabel->setText(text);
    m_errorLabel->setVisible(!text.isEmpty());
}

// Inputs are read before the step starts and captured by copy, so edits made while it waits don't
// reach it. The page may be replaced during a wait, hence the QPointer checked before each go();
// the session is captured by itself, so using it doesn't go through the page.
void SignInPage::submit()
{
    if (m_busy)
        return;
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text();
    const QString code = m_code->text().trimmed();
    const QPointer<SignInPage> self(this);
    app::AppSession *session = &m_session;
    switch (m_mode) {
    case Mode::signIn:
        if (email.isEmpty() || password.isEmpty())
            return;
        run([self, session, email, password]() -> QCoro::Task<> {
            // One refusal is a step of the flow rather than a failure, so it is caught here.
            std::exception_ptr refused;
            // C++ allows no co_await inside a handler, so the handler only stores the exception
            // and the new code is requested after it. Other failures are thrown on to run(). If
            // the request for the code fails, the page stays in sign-in and shows that failure.
            try {
                co_await session->signIn(email, password);
            } catch (const std::exception &error) {
                if (!isUnconfirmed(error))
                    throw;
                refused = std::current_exception();
            }
            if (!refused)
                co_return;
            // An address that never confirmed gets a new code and the page asks for it.
            co_await session->resendConfirmation(email);
            if (self)
                self->go(Mode::signUpCode);
        });
        return;
    case Mode::signUp: {
        if (email.isEmpty())
            return;
        if (password.size() < kMinPassword) {
            setError(texts().weakPassword());
            return;
        }
        const QString locale = texts().lang().code();
        const QString fullName = m_name->text();
        run([self, session, email, locale, fullName, password]() -> QCoro::Task<> {
            // True leads on to the code; on false the step ends here and the mode stays signUp.
            const bool needsCode = co_await session->signUp(email, locale, fullName, password);
            if (needsCode && self)
                self->go(Mode::signUpCode);
        });
        return;
    }
    case Mode::signUpCode:
        if (code.size() < kMinCode)
            return;
        // Needs no `self`, since nothing on the page is to change after success; the same goes for
        // setNewPassword() below.
        run([session, email, code]() -> QCoro::Task<> { co_await session->verifySignupCode(email, code); });
        return;
    case Mode::forgot:
        if (email.isEmpty())
            return;
        run([self, session, email]() -> QCoro::Task<> {
            co_await session->sendRecoveryCode(email);
            if (self)
                self->go(Mode::resetCode);
        });
        return;
    case Mode::resetCode:
        if (code.size() < kMinCode)
            return;
        // The new password is asked for only once the code was accepted. If the check throws, go()
        // isn't reached and the page stays on the code.
        run([self, session, email, code]() -> QCoro::Task<> {
            co_await session->verifyRecoveryCode(email, code);
            if (self)
                self->go(Mode::newPassword);
        });
        return;
    case Mode::newPassword:
        if (password.size() < kMinPassword) {
            setError(texts().weakPassword());
            return;
        }
        run([session, password]() -> QCoro::Task<> { co_await session->setNewPassword(password); });
        return;
    }
}

// The link shows only in the two code modes, so the else branch means signUpCode. The mode and the
// digits already typed stay.
void SignInPage::resendCode()
{
    if (m_busy)
        return;
    const QString email = m_email->text().trimmed();
    app::AppSession *session = &m_session;
    if (m_mode == Mode::resetCode)
        run([session, email]() -> QCoro::Task<> { co_await session->sendRecoveryCode(email); });
    else
        run([session, email]() -> QCoro::Task<> { co_await session->resendConfirmation(email); });
}

// Callers drop the returned task: a QCoro task starts at once and runs on without an owner. `step`
// is taken by value because a lambda's coroutine reaches its captures through the lambda object,
// which therefore has to live in this frame until the step ends.
QCoro::Task<> SignInPage::run(std::function<QCoro::Task<>()> step)
{
    // Texts of the language current when the step started, even if it changes meanwhile.
    const l10n::S s = texts();
    const QPointer<SignInPage> self(this);
    setError(QString());
    // Fits a step without arguments to the signature runAction() expects; the scope isn't used.
    const shared::ActionWork work = [step](shared::ActionScope &) -> QCoro::Task<> { co_await step(); };
    shared::ActionOptions options{
        .busy = [self](bool busy) { self->setBusy(busy); },
        .failureText = [s](const std::exception &error) { return describeAuthFailure(s, error); },
        .showFailure = [self](const QString &failure) { self->setError(failure); }};
    co_await shared::runAction(this, work, std::move(options));
}

} // namespace mirovel::features::auth
