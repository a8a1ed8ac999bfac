/*
 * Keeps the actions that can be run from anywhere and runs them by id or by key. Registration
 * checks an action and stores it as a shared constant, which lookups hand out as plain pointers
 * and shortcuts hold a share of. Whether an action is offered depends on module and role, while
 * whether it is enabled is asked separately at the moment it is to run. The builders at the end
 * make actions that press a button on a module's page.
 */
#include "features/shell/action_registry.h"

#include "app/company.h"
#include "features/shell/navigator.h"

#include <QAbstractButton>
#include <QShortcut>
#include <QWidget>
#include <stdexcept>

namespace mirovel::features::shell {

void ActionRegistry::add(Action action)
{
    if (action.id.isEmpty() || !action.label || !action.run)
        throw std::invalid_argument("an action needs an id, a label and a run");
    if (find(action.id))
        throw std::invalid_argument("action registered twice: " + action.id.toStdString());
    // Each action has its own allocation, so pointers given out earlier stay valid when the vector
    // grows.
    m_actions.push_back(std::make_shared<const Action>(std::move(action)));
}

const Action *ActionRegistry::find(const QString &id) const
{
    for (const auto &action : m_actions) {
        if (action->id == id)
            return action.get();
    }
    return nullptr;
}

QList<const Action *> ActionRegistry::all() const
{
    QList<const Action *> result;
    for (const auto &action : m_actions)
        result.append(action.get());
    return result;
}

QList<const Action *> ActionRegistry::available(const ModuleRegistry &modules,
                                                const app::Company &company) const
{
    QList<const Action *> result;
    for (const auto &action : m_actions) {
        // Roles are compared as bits: a role of 4 against allowed roles 1 | 2 gives 0, and the
        // action is left out. Actions without a module skip this test.
        if (action->module && (action->roles & company.role) == 0)
            continue;
        if (!action->module || modules.isVisible(*action->module, company))
            result.append(action.get());
    }
    return result;
}

bool ActionRegistry::trigger(const QString &id) const
{
    const Action *action = find(id);
    if (!action || !action->isEnabled())
        return false;
    action->run();
    return true;
}

const Action *ActionRegistry::forKeys(const QKeySequence &keys, const ModuleRegistry &modules,
                                      const app::Company &company) const
{
    for (const Action *action : available(modules, company)) {
        // When two offered actions share a key, the one registered first wins. The enabled state
        // is not looked at here.
        if (action->shortcuts.contains(keys))
            return action;
    }
    return nullptr;
}

QList<QShortcut *> ActionRegistry::installShortcuts(QWidget *window) const
{
    QList<QShortcut *> result;
    for (const auto &action : m_actions) {
        for (const QKeySequence &keys : action->shortcuts) {
            auto *shortcut = new QShortcut(keys, window);
            // An action with two keys yields two shortcuts of the same object name.
            shortcut->setObjectName(action->id);
            // The shortcut keeps its own share of the action, so it stays valid whatever
            // happens to the registry.
            QObject::connect(shortcut, &QShortcut::activated, shortcut, [action] {
                if (action->isEnabled())
                    action->run();
            });
            result.append(shortcut);
        }
    }
    return result;
}

QAbstractButton *pressableButton(QWidget *page, const QString &name)
{
    if (!page)
        return nullptr;
    auto *button = page->findChild<QAbstractButton *>(name);
    // isVisibleTo asks whether the button would show if the page did, so a page not yet on screen
    // does not rule it out.
    return button && button->isVisibleTo(page) && button->isEnabled() ? button : nullptr;
}

namespace {

/** Presses the button `name` of the page shown, when the user could. */
void pressOnPage(const Navigator &navigator, const QString &name)
{
    if (QAbstractButton *shown = pressableButton(navigator.shownPage(), name))
        shown->click();
}

/** The action of `press` with its run; no enabled test. */
Action pressing(PagePress press, std::function<void()> run)
{
    return {.id = std::move(press.id),
            .label = std::move(press.label),
            .module = press.module,
            .roles = press.roles,
            .run = std::move(run),
            .icon = std::move(press.icon)};
}

} // namespace

Action openAndPress(PagePress press, Navigator &navigator)
{
    // These are copied out first because press is moved from in the call below, where the order of
    // evaluating the arguments is not fixed.
    const Module module = press.module;
    const int tab = press.tab;
    const QString button = press.button;
    return pressing(std::move(press), [&navigator, module, tab, button] {
        // The module must be opened first, since the button is looked for on the page shown. The
        // navigator is held by reference and must outlive the action.
        navigator.goTo(module, tab);
        pressOnPage(navigator, button);
    });
}

Action pressOnShownPage(PagePress press, Navigator &navigator)
{
    const QString button = press.button;
    Action action = pressing(std::move(press), [&navigator, button] { pressOnPage(navigator, button); });
    // Looks at the page shown each time it is asked, so the answer follows navigation.
    action.enabled = [&navigator, button] {
        return pressableButton(navigator.shownPage(), button) != nullptr;
    };
    return action;
}

} // namespace mirovel::features::shell
