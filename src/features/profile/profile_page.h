#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace mirovel::app {
class AppSession;
class PinLock;
} // namespace mirovel::app

namespace mirovel::shared {
class MButton;
class MLabel;
class MSwitch;
class Overline;
class PageHeader;
} // namespace mirovel::shared

namespace mirovel::features::profile {

class Avatar;

/** The signed-in user's own page, above the shell: who they are and where (company and role),
 *  their display name, the PIN of this device, the theme, sign-out and the deletion of the
 *  account. "Saved" shows only once both the account's name and the `profiles` row the team sees
 *  were written; either failing shows the failure. The name shown is the account's as the service
 *  holds it when the page opens (until then, and without a connection, as this device last knew it),
 *  so a save without typing writes back what the service holds.
 *
 *  Object names: profilePage, profileBack, profileAvatar, profileEmail, profileCompany, nameInput,
 *  nameSave, pinState, pinButton, darkSwitch, signOutButton, deleteAccountButton. */
class ProfilePage : public QWidget
{
    Q_OBJECT
public:
    ProfilePage(app::AppSession &session, app::PinLock &pinLock, bool dark, QWidget *parent = nullptr);

    /** What the avatar shows: from the typed name, else the e-mail, else "?". */
    QString initials() const;
    bool hasPin() const { return m_hasPin; }
    /** The account was read from the service (or could not be) since the page opened. */
    bool accountRead() const { return m_accountRead; }

signals:
    void closeRequested();
    void darkRequested(bool dark);
    /** The PIN lock is already reset; the root closes the page and signs out. */
    void signOutRequested();
    /** The root closes the page and runs its deletion of the account. */
    void deleteRequested();

private:
    // The constructor's sections, top to bottom.
    void addAccountSection(QWidget *content, QVBoxLayout *column);
    void addSecuritySection(QWidget *content, QVBoxLayout *column);
    void addAppearanceSection(QWidget *content, QVBoxLayout *column, bool dark);
    void addEndRow(QWidget *content, QVBoxLayout *column);
    void setTexts();
    void saveName();
    QCoro::Task<> readName();
    QCoro::Task<> changePin();

    app::AppSession &m_session;
    app::PinLock &m_pinLock;
    QString m_userId;
    QString m_email;
    bool m_hasPin = false;
    bool m_accountRead = false;

    shared::PageHeader *m_header;
    Avatar *m_avatar;
    shared::MLabel *m_emailLabel;
    shared::MLabel *m_companyLabel;
    shared::Overline *m_accountCaption;
    shared::Overline *m_securityCaption;
    shared::Overline *m_appearanceCaption;
    shared::MLabel *m_nameLabel;
    QLineEdit *m_name;
    shared::MButton *m_save;
    shared::MLabel *m_pinLine;
    shared::MLabel *m_pinState;
    shared::MButton *m_pinButton;
    shared::MLabel *m_darkLabel;
    shared::MSwitch *m_dark;
    shared::MButton *m_signOut;
    shared::MButton *m_delete;
};

} // namespace mirovel::features::profile
