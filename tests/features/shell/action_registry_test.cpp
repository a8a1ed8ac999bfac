/*
 * Checks the registry that holds the shell's actions and runs them by id, by key or from a list
 * offered to the user. An action is added once with an id, a label and something to run; being
 * enabled is asked again at each use. Modules and roles then decide who is offered it, through
 * forKeys and available. The last test covers the actions that press a button on a page, with a
 * recording navigator standing in for the shell and noting its calls as text.
 */
#include "../support/recording_navigator.h"
#include "app/company.h"
#include "features/shell/action_registry.h"
#include "features/shell/module_registry.h"

#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace mirovel::features::shell {
namespace {

// Makes the smallest action the registry accepts. Without a second function the enabled test stays
// empty, which means always enabled; module, roles and shortcuts are left at their defaults for
// the tests to set.
Action action(const char *id, std::function<void()> run, std::function<bool()> enabled = {})
{
    return {.id = QString::fromLatin1(id),
            .label = [](const l10n::S &) { return QStringLiteral("label"); },
            .enabled = std::move(enabled),
            .run = std::move(run)};
}

TEST(ActionRegistry, TriggerRunsAnEnabledActionOnly)
{
    ActionRegistry actions;
    int runs = 0;
    bool enabled = false;
    // Both functions capture by reference, so changing the flag later changes what the stored
    // action answers.
    actions.add(action(
        "quotes.new", [&] { ++runs; }, [&] { return enabled; }));
    actions.add(action("shell.palette", [&] { runs += 10; }));

    EXPECT_FALSE(actions.trigger(QStringLiteral("quotes.new")));
    EXPECT_EQ(runs, 0);
    enabled = true;
    EXPECT_TRUE(actions.trigger(QStringLiteral("quotes.new")));
    EXPECT_TRUE(actions.trigger(QStringLiteral("shell.palette"))) << "no test: always enabled";
    // An unknown id is reported by false, like a disabled action, and does not throw.
    EXPECT_FALSE(actions.trigger(QStringLiteral("quotes.none")));
    // The actions add 1 and 10, so 11 shows that each ran exactly once.
    EXPECT_EQ(runs, 11);
}

TEST(ActionRegistry, ATakenIdOrAnIncompleteActionIsRefused)
{
    ActionRegistry actions;
    actions.add(action("quotes.new", [] {}));
    // A second action under the same id would leave it open which one trigger runs, so adding it
    // throws and the first stays.
    EXPECT_THROW(actions.add(action("quotes.new", [] {})), std::invalid_argument);
    EXPECT_THROW(actions.add(action("", [] {})), std::invalid_argument);
    // The braces make an empty function: an action with nothing to run is refused when it is added
    // and not when it is triggered.
    EXPECT_THROW(actions.add(action("quotes.send", {})), std::invalid_argument);
    Action unlabelled = action("quotes.copy", [] {});
    // The helper always sets a label, so it is cleared here to get an action that lacks nothing
    // else.
    unlabelled.label = {};
    EXPECT_THROW(actions.add(unlabelled), std::invalid_argument);
    // The refused actions left nothing behind; the first one is still the sole entry.
    EXPECT_EQ(actions.all().size(), 1);
}

TEST(ActionRegistry, ShortcutsRunTheirActionThroughTheNavigator)
{
    test::RecordingNavigator navigator;
    bool enabled = true;
    // Held by pointer so that the registry can be destroyed before the window and before the first
    // key press.
    auto actions = std::make_unique<ActionRegistry>();
    Action palette = action(
        "shell.palette", [&] { navigator.goTo(Module::dashboard); }, [&] { return enabled; });
    palette.shortcuts = {QKeySequence(Qt::CTRL | Qt::Key_K), QKeySequence(Qt::META | Qt::Key_K)};
    actions->add(palette);
    Action newQuote = action("quotes.new", [&] { navigator.newQuote(std::nullopt); });
    newQuote.shortcuts = {QKeySequence(Qt::CTRL | Qt::Key_N)};
    actions->add(newQuote);

    QWidget window;
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    // Qt's shortcuts by default react only in the active window, so without this wait the key
    // clicks below could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // One shortcut is made per key sequence and not per action: two for the palette and one for
    // the new quote.
    EXPECT_EQ(actions->installShortcuts(&window).size(), 3);
    // The window keeps its shortcuts after the registry is gone.
    actions.reset();

    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_K, Qt::MetaModifier);
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    // The enabled test runs at the moment of the key press, so the next Ctrl+K does nothing. The
    // plain K after it lacks the modifier.
    enabled = false;
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_K);
    // Three calls from five key clicks. The two numbers after goTo are the module and its tab.
    EXPECT_EQ(navigator.calls, (QStringList{QStringLiteral("goTo 0 0"), QStringLiteral("goTo 0 0"),
                                            QStringLiteral("newQuote")}));
}

TEST(ActionRegistry, KeysFindTheirActionOnlyWhereItsModuleIsOffered)
{
    ModuleRegistry modules;
    // The page factory may return null, since this test asks which module is offered and never
    // opens a page.
    modules.add(moduleEntry(
        Module::team,
        {.id = QStringLiteral("team"), .title = [](const l10n::S &) { return QStringLiteral("Team"); }},
        [](const PageContext &) -> QWidget * { return nullptr; }));
    ActionRegistry actions;
    Action palette = action("shell.palette", [] {});
    palette.shortcuts = {QKeySequence(Qt::CTRL | Qt::Key_K)};
    actions.add(palette);
    Action invite = action("team.invite", [] {});
    // Ties the action to the module, so its keys count only for those who are offered that module.
    // The palette has no module and is open to both roles below.
    invite.module = Module::team;
    invite.shortcuts = {QKeySequence(Qt::CTRL | Qt::Key_I)};
    actions.add(invite);

    app::Company owner;
    owner.role = engine::roles::Owner;
    app::Company seller = owner;
    seller.role = engine::roles::Sales;
    struct Case
    {
        const char *name;
        QKeySequence keys;
        // A reference, so both companies must outlive the table.
        const app::Company &company;
        const char *found; // none: no action
    };
    // The sales role is not offered the team module, so the keys that work for the owner find
    // nothing for the seller. Key sequences must match exactly: one modifier more or none at all
    // is a different sequence.
    const std::vector<Case> cases{
        {"the shell's keys", QKeySequence(Qt::CTRL | Qt::Key_K), seller, "shell.palette"},
        {"a module's keys", QKeySequence(Qt::CTRL | Qt::Key_I), owner, "team.invite"},
        {"a module not offered", QKeySequence(Qt::CTRL | Qt::Key_I), seller, nullptr},
        {"other modifiers", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K), owner, nullptr},
        {"the key alone", QKeySequence(Qt::Key_K), owner, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Action *found = actions.forKeys(c.keys, modules, c.company);
        // A null pointer on either side becomes an empty string, so finding nothing compares equal
        // to expecting nothing.
        EXPECT_EQ(found ? found->id : QString(), c.found ? QString::fromLatin1(c.found) : QString());
    }
}

TEST(ActionRegistry, AnActionIsOfferedOnlyToTheRolesThatMayDoIt)
{
    ModuleRegistry modules;
    modules.add(moduleEntry(
        Module::stock,
        {.id = QStringLiteral("stock"), .title = [](const l10n::S &) { return QStringLiteral("Stock"); }},
        [](const PageContext &) -> QWidget * { return nullptr; }));
    ActionRegistry actions;
    actions.add(action("shell.palette", [] {}));
    Action order = action("stock.newPurchaseOrder", [] {});
    order.module = Module::stock;
    // Two role sets that overlap in the owner: this one includes the accountant but not
    // production, and the one for the offcut is the other way round.
    order.roles = engine::roles::COST;
    actions.add(order);
    Action offcut = action("stock.addOffcut", [] {});
    offcut.module = Module::stock;
    offcut.roles = engine::roles::MAKE;
    actions.add(offcut);

    struct Case
    {
        engine::RoleSet role;
        QStringList offered;
    };
    // The lists are compared in order, so they also check that actions come back in the order they
    // were added.
    const std::vector<Case> cases{
        {engine::roles::Owner, {"shell.palette", "stock.newPurchaseOrder", "stock.addOffcut"}},
        {engine::roles::Accountant, {"shell.palette", "stock.newPurchaseOrder"}},
        {engine::roles::Production, {"shell.palette", "stock.addOffcut"}},
        // Partners are not offered the module, so none of its actions whatever their roles.
        {engine::roles::Partner, {"shell.palette"}},
        // A role the service does not know does nothing in a module; the shell's actions stay.
        {engine::roles::None, {"shell.palette"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(engine::roles::name(c.role)));
        app::Company company;
        company.role = c.role;
        QStringList offered;
        for (const Action *found : actions.available(modules, company))
            offered << found->id;
        EXPECT_EQ(offered, c.offered);
    }
}

TEST(ActionRegistry, AnActionOfAPageButtonPressesItAndIsEnabledOnlyWhileItCanBePressed)
{
    test::RecordingNavigator navigator;
    QWidget page;
    auto *button = new QPushButton(&page);
    // The actions know the button by this object name only, so the name has to match the one given
    // to them.
    button->setObjectName(QStringLiteral("orderMove"));
    int presses = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++presses; });
    const auto label = [](const l10n::S &) { return QStringLiteral("Move"); };
    // This kind presses the button on the page already shown; the one after it first goes to its
    // module and tab.
    const Action onShown = pressOnShownPage({.id = QStringLiteral("production.nextStage"),
                                             .label = label,
                                             .module = Module::production,
                                             .roles = engine::roles::MAKE,
                                             .button = QStringLiteral("orderMove")},
                                            navigator);
    const Action opening = openAndPress({.id = QStringLiteral("production.other"),
                                         .label = label,
                                         .module = Module::production,
                                         .tab = 2,
                                         .button = QStringLiteral("orderMove")},
                                        navigator);
    // The roles and the module must be carried over into the finished action, or the registry
    // would offer it to the wrong people.
    EXPECT_EQ(onShown.roles, engine::roles::MAKE);
    EXPECT_EQ(onShown.module, Module::production);

    struct Case
    {
        const char *name;
        QWidget *shown;
        bool hidden;
        bool disabled;
        bool pressable;
    };
    // The page itself is never shown here, so isVisible() would be false for the button even in
    // the second case. What counts is whether the button was hidden or disabled itself.
    const std::vector<Case> cases{
        {"no page", nullptr, false, false, false},
        {"the button shown", &page, false, false, true},
        {"the button hidden", &page, true, false, false},
        {"the button disabled", &page, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        navigator.page = c.shown;
        navigator.calls.clear();
        button->setHidden(c.hidden);
        button->setDisabled(c.disabled);
        presses = 0;
        EXPECT_EQ(onShown.isEnabled(), c.pressable);
        // Run without asking first: with no page or a button that cannot be pressed it must do
        // nothing.
        onShown.run();
        EXPECT_EQ(presses, c.pressable ? 1 : 0);
        EXPECT_TRUE(navigator.calls.isEmpty()) << "pressed where it is";
        opening.run();
        // The count is not reset in between, so the second action brings it from 1 to 2.
        EXPECT_EQ(presses, c.pressable ? 2 : 0);
        // The navigation happens even when there is nothing to press afterwards: module number 3,
        // tab 2.
        EXPECT_EQ(navigator.calls, QStringList{QStringLiteral("goTo 3 2")}) << "opened first";
    }
}

} // namespace
} // namespace mirovel::features::shell
