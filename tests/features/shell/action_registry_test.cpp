#include "../support/recording_navigator.h"
#include "app/company.h"
#include "features/shell/action_registry.h"

#include <QShortcut>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace mirovel::features::shell {
namespace {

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
    actions.add(action(
        "quotes.new", [&] { ++runs; }, [&] { return enabled; }));
    actions.add(action("shell.palette", [&] { runs += 10; }));

    EXPECT_FALSE(actions.trigger(QStringLiteral("quotes.new")));
    EXPECT_EQ(runs, 0);
    enabled = true;
    EXPECT_TRUE(actions.trigger(QStringLiteral("quotes.new")));
    EXPECT_TRUE(actions.trigger(QStringLiteral("shell.palette"))) << "no test: always enabled";
    EXPECT_FALSE(actions.trigger(QStringLiteral("quotes.none")));
    EXPECT_EQ(runs, 11);
}

TEST(ActionRegistry, ATakenIdOrAnIncompleteActionIsRefused)
{
    ActionRegistry actions;
    actions.add(action("quotes.new", [] {}));
    EXPECT_THROW(actions.add(action("quotes.new", [] {})), std::invalid_argument);
    EXPECT_THROW(actions.add(action("", [] {})), std::invalid_argument);
    EXPECT_THROW(actions.add(action("quotes.send", {})), std::invalid_argument);
    Action unlabelled = action("quotes.copy", [] {});
    unlabelled.label = {};
    EXPECT_THROW(actions.add(unlabelled), std::invalid_argument);
    EXPECT_EQ(actions.all().size(), 1);
}

TEST(ActionRegistry, ShortcutsRunTheirActionThroughTheNavigator)
{
    test::RecordingNavigator navigator;
    bool enabled = true;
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(actions->installShortcuts(&window).size(), 3);
    // The window keeps its shortcuts after the registry is gone.
    actions.reset();

    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_K, Qt::MetaModifier);
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    enabled = false;
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_K);
    EXPECT_EQ(navigator.calls, (QStringList{QStringLiteral("goTo 0 0"), QStringLiteral("goTo 0 0"),
                                            QStringLiteral("newQuote")}));
}

} // namespace
} // namespace mirovel::features::shell
