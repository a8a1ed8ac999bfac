#pragma once

#include "features/shell/module_registry.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QShortcut;
class QWidget;

namespace mirovel::features::shell {

class Navigator;

/** One thing the user can do from anywhere: the command palette lists it and its keys run it. */
struct Action
{
    QString id{}; // "<module id>.<verb>", such as "quotes.new"
    std::function<QString(const l10n::S &s)> label{};
    QList<QKeySequence> shortcuts{};
    /** The module the action belongs to: it is offered only where the module is. None for the
     *  shell's own actions. */
    std::optional<Module> module{};
    /** The roles that may do a module's action: a member of another role is never offered it, whatever
     *  the module. The shell's own actions are everyone's. */
    engine::RoleSet roles = engine::roles::ALL;
    /** Whether the action can run now; no test means always. */
    std::function<bool()> enabled{};
    std::function<void()> run{};
    /** Name of its icon in the shell's icon set, for the palette. */
    QString icon{};

    bool isEnabled() const { return !enabled || enabled(); }
};

/** The actions of the run: the shell's own and those each module registers with its entry. The
 *  palette lists the modules' actions and the keyboard runs every action by its keys. */
class ActionRegistry
{
public:
    /** Throws std::invalid_argument for an action without id, label or run, or whose id is taken. */
    void add(Action action);

    const Action *find(const QString &id) const;
    /** Every action in the order of registration. */
    QList<const Action *> all() const;
    /** The actions offered to the member of `company`: those of the shell, and those of the modules
     *  `modules` shows to that member that the member's role may do, enabled or not, in the order of
     *  registration. */
    QList<const Action *> available(const ModuleRegistry &modules, const app::Company &company) const;

    /** Runs the action when it exists and is enabled; false when it did not run. */
    bool trigger(const QString &id) const;
    /** The action whose keys are `keys`, among those `available` gives; null when none. */
    const Action *forKeys(const QKeySequence &keys, const ModuleRegistry &modules,
                          const app::Company &company) const;

    /** One window shortcut on `window` per key of each action registered so far; a key runs its
     *  action only while the action is enabled. The shortcuts belong to `window`. */
    QList<QShortcut *> installShortcuts(QWidget *window) const;

private:
    std::vector<std::shared_ptr<const Action>> m_actions; // shared with the shortcuts that run them
};

/** The button `name` of `page` when the user could press it now (shown and enabled); null when
 *  there is none, so an action that presses it is offered only where the button is. */
QAbstractButton *pressableButton(QWidget *page, const QString &name);

/** What an action of a module does that the module's page does with one of its buttons, so the
 *  action goes the same way as the button and is offered to the same people. */
struct PagePress
{
    QString id{}; // "customers.new"
    std::function<QString(const l10n::S &s)> label{};
    Module module = Module::dashboard;
    /** The roles for whom the page shows the button. */
    engine::RoleSet roles = engine::roles::ALL;
    /** The tab of the module whose page holds the button. */
    int tab = 0;
    QString button{}; // the button's object name: "customersNew"
    QString icon{};
};

/** An action that opens the module on the tab of `press` and presses its button there. */
Action openAndPress(PagePress press, Navigator &navigator);
/** An action that presses the button of `press` on the page shown, enabled only while that page
 *  shows it (a shown order's "Move to", an open invoice's "Record payment"). */
Action pressOnShownPage(PagePress press, Navigator &navigator);

} // namespace mirovel::features::shell
