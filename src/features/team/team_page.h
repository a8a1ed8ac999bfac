#pragma once

#include "app/company.h"
#include "engine/json.h"
#include "features/shell/web_app.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

namespace mirovel::data {
class Repo;
}

namespace mirovel::shared {
class LoaderView;
class MButton;
class PageHeader;
} // namespace mirovel::shared

namespace mirovel::features::team {

/** What the invitation dialog was closed with: the address as typed and the chosen role. */
struct InviteChoice
{
    QString email;
    QString role;
};

/** What the team page loads: the memberships with their profiles (oldest first) and, for a
 *  manager, the company's invitations (newest first). */
struct TeamData
{
    Json members = Json::array();
    Json invitations = Json::array();
};

/** The company's members (module 8): each one's role and access, the pending invitations, and
 *  what each role sees. Owners and administrators invite people, change roles, stop or restore
 *  access and remove members; everyone else sees the same page read-only (the service refuses
 *  those changes to them whatever screen asks). Only an owner's role dialog offers the owner role;
 *  another owner's card cannot be changed here, and one's own card only by an owner beside another
 *  active owner, who may step down to another role.
 *
 *  Object names: teamPage, teamHeader, addMemberButton, teamLoader, membersCaption,
 *  member_<user id> with memberName, memberRole, memberAccess, memberSwitch, memberRemove,
 *  memberNoAccess, memberYou inside; invitationsCaption, invitation_<id> with inviteAddress, inviteWaiting,
 *  inviteResend and inviteCancel inside; rightsMatrix. In the dialogs: roleTile_<role>,
 *  inviteEmail, inviteSend, inviteHelp, removeCancel, removeConfirm. */
class TeamPage : public QWidget
{
    Q_OBJECT
public:
    /** Below this width a card's role and controls go under the member's identity. */
    static constexpr int kNarrowWidth = 760;

    /** `webAppUrl`: the web app's address, where invited people sign up (the build's by default;
     *  empty when there is none, and the help then names the app alone). */
    TeamPage(data::Repo &repo, const app::Company &company, QWidget *parent = nullptr,
             const QString &webAppUrl = shell::webAppUrl());

    /** The user's role in the company is owner or admin. */
    bool manages() const;
    /** The user's role in the company is owner. */
    bool owns() const;
    /** Called once the user's own role changed here (an owner stepped down). */
    void setOwnRoleChanged(std::function<void()> changed);
    shared::LoaderView *loader() const { return m_loader; }

    /** The member's card actions, as the card's controls run them. */
    QCoro::Task<> pickRole(Json member, QString name);
    QCoro::Task<> removeMember(Json member, QString name);
    QCoro::Task<> invite();
    QCoro::Task<> resendInvite(QString id);

private:
    void setTexts();
    /** Runs one backend action; on success reloads the list and shows `done` ("Saved" when empty). */
    QCoro::Task<> act(std::function<QCoro::Task<>()> action, QString done = QString());
    QWidget *build(const TeamData &data);
    QWidget *memberCard(const Json &member, QWidget *parent);
    QWidget *invitationRow(const Json &invitation, QWidget *parent);
    QWidget *matrix(QWidget *parent);

    data::Repo &m_repo;
    app::Company m_company;
    QString m_webHost;
    shared::PageHeader *m_header;
    shared::MButton *m_addMember = nullptr;
    shared::LoaderView *m_loader;
    bool m_otherOwner = false; // an active owner besides the user, as last loaded
    std::function<void()> m_ownRoleChanged;
};

} // namespace mirovel::features::team
