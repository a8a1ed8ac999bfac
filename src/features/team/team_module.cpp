/*
 * Registers the Team module with the shell: its page, its palette action and the notification that
 * leads to it. The page factory gives each new TeamPage the company's repo and links its role
 * change back to the session.
 */
#include "features/team/team_module.h"

#include "app/app_notification.h"
#include "app/session.h"
#include "features/shell/action_registry.h"
#include "features/shell/module_registry.h"
#include "features/shell/services.h"
#include "features/team/team_page.h"
#include "features/team/team_texts.h"

namespace mirovel::features::team {

namespace {

// The action opens the Team page and presses the button with this object name. TeamPage must keep
// naming its button "addMemberButton", and makes it only for those who manage.
void registerActions(shell::ActionRegistry &actions, shell::Navigator &navigator)
{
    actions.add(shell::openAndPress({.id = QStringLiteral("team.addMember"),
                                     .label = texts::addMember,
                                     .module = shell::Module::team,
                                     .roles = engine::roles::MGR,
                                     .button = QStringLiteral("addMemberButton"),
                                     .icon = QStringLiteral("team")},
                                    navigator));
}

} // namespace

void registerModule(shell::ModuleRegistry &modules)
{
    modules.add(shell::moduleEntry(
        shell::Module::team,
        shell::ModuleFace{
            .id = QStringLiteral("team"),
            .title = texts::title,
            .icon = QStringLiteral("team"),
            .inPalette = false,
            .registerActions = registerActions,
            .notifications = {{engine::NotificationKind::memberJoined,
                               [](const app::AppNotification &) { return shell::PageRequest{}; }}}},
        [](const shell::PageContext &context) -> QWidget * {
            auto *page = new TeamPage(context.company.repo(), context.company.company(), context.parent);
            app::AppSession *session = &context.run.session;
            // The page calls this after users change their own role, so the session checks it
            // again. The session has to outlive the page.
            page->setOwnRoleChanged([session] { session->recheck(); });
            return page;
        }));
}

} // namespace mirovel::features::team
