#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace mirovel::app {
class AppSession;
}

namespace mirovel::shared {
class MButton;
class MCard;
class MLabel;
} // namespace mirovel::shared

namespace mirovel::features::auth {

/** The first screen of a signed-in user without a company: name the company (city and phone
 *  optional) and become its owner, or sign out. Once the company exists the session's stage
 *  changes and the root shows the next screen. Reached because the company the member worked in
 *  went away (its owner switched the member's access off), it says so first, with sign-out beside
 *  it, and before the company is made asks once more, saying the member then works in the new one.
 *
 *  Object names: accessOff, accessOffText, accessOffNext, accessOffSignOut, setupTitle, setupBody,
 *  companyNameInput, cityInput, phoneInput, setupError, setupSubmit, setupSignOut; the question
 *  before setting up: ownCompanyText, ownCompanyBack, ownCompanySetUp. */
class CompanySetupPage : public QWidget
{
    Q_OBJECT
public:
    /** `lostCompany`: the name of the company whose membership went away (the session's
     *  lostCompany(), else the first of its switchedOff()), which the page names first; empty when
     *  there is none. */
    explicit CompanySetupPage(app::AppSession &session, QString lostCompany = QString(),
                              QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    /** The company whose membership went away, named anew (renamed meanwhile); empty: none. */
    void setLostCompany(const QString &name);

private:
    void submit();
    QCoro::Task<> create(QString name, QString city, QString phone);
    /** For a member whose access was switched off: says they then work in the new company, and
     *  creates it once they go on. */
    QCoro::Task<> askThenCreate(QString name, QString city, QString phone);
    void setError(const QString &text);
    void setTexts();

    /** The notice of the access switched off, at the form's top; made the first time it is needed. */
    void addAccessNotice();

    app::AppSession &m_session;
    QString m_lostCompany;
    bool m_busy = false;

    QVBoxLayout *m_column;             // the form's rows, in the frame's form
    QWidget *m_accessOffBox = nullptr; // the notice and the room under it
    shared::MCard *m_accessOff = nullptr;
    shared::MLabel *m_accessOffText = nullptr;
    shared::MLabel *m_accessOffNext = nullptr;
    shared::MButton *m_accessOffSignOut = nullptr;
    shared::MLabel *m_title;
    shared::MLabel *m_body;
    shared::MLabel *m_nameLabel;
    QLineEdit *m_name;
    shared::MLabel *m_cityLabel;
    QLineEdit *m_city;
    shared::MLabel *m_phoneLabel;
    QLineEdit *m_phone;
    shared::MLabel *m_error;
    shared::MButton *m_submit;
    shared::MButton *m_signOut;
};

} // namespace mirovel::features::auth
