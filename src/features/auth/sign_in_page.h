#pragma once

#include "l10n/lang.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>

class QLineEdit;
class QVBoxLayout;

namespace mirovel::app {
class AppSession;
}

namespace mirovel::shared {
class MButton;
class MLabel;
class MLink;
class MSegmented;
} // namespace mirovel::shared

namespace mirovel::features::auth {

/** The screen of a signed-out user: sign-in, sign-up, the mailed sign-up code, the recovery code
 *  and the new password. Every step goes through AppSession; the page never leaves by itself, the
 *  root replaces it when the session's stage changes.
 *
 *  Object names: languageSelect, backButton, authTitle, authHint, nameInput, emailInput,
 *  passwordInput, passwordRule, codeInput, forgotLink, authError, submitButton, resendLink,
 *  switchQuestion, switchLink. */
class SignInPage : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { signIn, signUp, signUpCode, forgot, resetCode, newPassword };

    /** `email` pre-fills the e-mail input (trimmed). The first mode is newPassword while the
     *  session is recovering, else signUp when `signup`, else signIn. */
    SignInPage(app::AppSession &session, bool signup, const QString &email, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    bool isBusy() const { return m_busy; }

signals:
    /** The user picked a language in the selector (the current one included). */
    void languagePicked(mirovel::l10n::Lang lang);
    /** "Try the configurator" in the wide frame. */
    void tryRequested();

private:
    // The constructor's steps: the parts from the top, their column, the connections.
    void buildHeading(QWidget *form);
    void buildInputs(QWidget *form, const QString &email);
    void buildCodeInput(QWidget *form);
    void buildActions(QWidget *form);
    void layOutColumn(QVBoxLayout *column);
    void connectControls();
    void go(Mode mode);
    void submit();
    void resendCode();
    /** Runs one account step with the busy flag and turns its failure into the error text. */
    QCoro::Task<> run(std::function<QCoro::Task<>()> step);
    void setBusy(bool busy);
    void setError(const QString &text);
    void showMode();
    void setTexts();

    app::AppSession &m_session;
    Mode m_mode;
    bool m_busy = false;
    QString m_error;

    shared::MSegmented *m_language;
    shared::MLink *m_back;
    shared::MLabel *m_title;
    shared::MLabel *m_hint;
    QWidget *m_nameBox;
    shared::MLabel *m_nameLabel;
    QLineEdit *m_name;
    QWidget *m_emailBox;
    shared::MLabel *m_emailLabel;
    QLineEdit *m_email;
    QWidget *m_passwordBox;
    shared::MLabel *m_passwordLabel;
    QLineEdit *m_password;
    shared::MLabel *m_passwordRule;
    QLineEdit *m_code;
    shared::MLink *m_forgot;
    shared::MLabel *m_errorLabel;
    shared::MButton *m_submit;
    shared::MLink *m_resend;
    QWidget *m_switchRow;
    shared::MLabel *m_switchQuestion;
    shared::MLink *m_switchLink;
};

} // namespace mirovel::features::auth
