#include "features/shell/action_registry.h"

#include "app/company.h"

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

} // namespace mirovel::features::shell
