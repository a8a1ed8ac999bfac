/*
 * Registers the field module with the shell: its name, icon, page and one action, "new visit". The
 * registry holds functions, so titles and labels are worked out for the language handed in, and
 * the page is built when the shell asks for it. A sent measurement's notification turns into a
 * page request whose tab number reaches the hub through the page context.
 */
#include "features/field/field_module.h"

#include "app/app_notification.h"
#include "features/field/field_hub.h"
#include "features/field/field_texts.h"
#include "features/shell/action_registry.h"
#include "features/shell/module_registry.h"
#include "features/shell/services.h"
#include "l10n/strings.h"

namespace mirovel::features::field {

namespace {

// Visits are planned by those who measure (the agenda shows them its button alone).
void registerActions(shell::ActionRegistry &actions, shell::Navigator &navigator)
{
    // The button name has to match the object name FieldPage gives its "new visit" button. The
    // roles are the mask FieldPage::canEdit tests, and without such a role the page builds no
    // button to press.
    actions.add(shell::openAndPress({.id = QStringLiteral("field.newVisit"),
                                     .label = texts::newVisit,
                                     .module = shell::Module::field,
                                     .roles = engine::roles::MEAS,
                                     .button = QStringLiteral("fieldNew"),
                                     .icon = QStringLiteral("route")},
                                    navigator));
}

} // namespace

void registerModule(shell::ModuleRegistry &modules)
{
    modules.add(
        shell::moduleEntry(shell::Module::field,
                           shell::ModuleFace{.id = QStringLiteral("field"),
                                             .title = [](const l10n::S &s) { return s.mField(); },
                                             .icon = QStringLiteral("route"),
                                             .registerActions = registerActions,
                                             // A measurement sent from the field opens the
                                             // measurements.
                                             .notifications = {{engine::NotificationKind::measurementSent,
                                                                [](const app::AppNotification &) {
                                                                    // Tab 1 of the hub, the same index the measurement
                                                                    // pictures open; it must follow if the hub's tabs
                                                                    // change order.
                                                                    return shell::PageRequest{1, {}};
                                                                }}}},
                           [](const shell::PageContext &context) -> QWidget * {
                               return new FieldHub(context.request.tab, context.company,
                                                   context.run.navigator, context.run.now, context.parent);
                           }));
}

} // namespace mirovel::features::field
