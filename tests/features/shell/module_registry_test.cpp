/*
 * Checks how ModuleRegistry and ActionRegistry decide what a company member gets to see. A
 * module's face and page factory go through moduleEntry into ModuleRegistry::add, and the visible,
 * hidden and palette lists are then asked for a company whose role and trade decide the outcome.
 * Actions are filtered through the same module registry, so an action tied to a hidden module
 * disappears with it. The remaining tests cover lookup, the entries that add refuses, and the way
 * a notification finds its target page through the module that owns its kind.
 */
#include "app/app_notification.h"
#include "app/company.h"
#include "features/shell/action_registry.h"
#include "features/shell/module_registry.h"
#include "l10n/strings.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace mirovel::features::shell {
namespace {

QWidget *noPage(const PageContext &context)
{
    return new QWidget(context.parent);
}

// In ascending number order, which the visibility test relies on when it builds the expected
// `shown` list by walking this array.
constexpr Module kAll[] = {Module::dashboard,  Module::quotes,  Module::customers,
                           Module::production, Module::stock,   Module::field,
                           Module::finance,    Module::catalog, Module::team};

/** A module's face as its folder gives it: its id as title, the team left out of the palette. */
ModuleFace faceOf(Module number)
{
    // Indexed by the numeric value of Module, so the order here must follow the enum: team is 8
    // and sits last.
    static const char *const ids[] = {"dashboard", "quotes",  "customers", "production", "stock",
                                      "field",     "finance", "catalog",   "team"};
    const QString id = QString::fromLatin1(ids[int(number)]);
    // The title lambda captures the id by value because it is called long after this function has
    // returned.
    return {.id = id,
            .title = [id](const l10n::S &) { return id; },
            .icon = id,
            .inPalette = number != Module::team};
}

// Passing {} as the page gives an entry without a factory, which the refusal test uses.
ModuleEntry entryOf(Module number, PageFactory page = noPage)
{
    return moduleEntry(number, faceOf(number), std::move(page));
}

/** The nine modules, each registered the way its folder does, plus one action per module. */
struct Registered
{
    // A module has to be added before its action, because the action's id is read back from the
    // registered entry: "quotes" gives "quotes.open".
    Registered()
    {
        for (Module number : kAll) {
            modules.add(entryOf(number));
            const QString id = modules.find(number)->id + QStringLiteral(".open");
            actions.add(
                {.id = id, .label = [id](const l10n::S &) { return id; }, .module = number, .run = [] {}});
        }
        // No module is set here, so this action does not depend on role or trade and accounts for
        // the extra 1 in the count of available actions.
        actions.add({.id = QStringLiteral("shell.palette"),
                     .label = [](const l10n::S &s) { return s.commandHint(); },
                     .run = [] {}});
    }

    ModuleRegistry modules;
    ActionRegistry actions;
};

// The role text goes through fromName, so a test can also pass one that is not a known role, such
// as "Owner" with a capital. The trade defaults to windows, under which only the role hides
// modules in the cases below.
app::Company member(const char *role, const char *trade = "windows")
{
    app::Company company;
    company.id = QStringLiteral("c-1");
    company.name = QStringLiteral("Dritare");
    company.role = engine::roles::fromName(role);
    company.trade = QString::fromLatin1(trade);
    return company;
}

// Keeps the order of the entries, so comparing the result also checks the sorting done by the
// registry.
QList<int> numbers(const QList<const ModuleEntry *> &entries)
{
    QList<int> result;
    for (const ModuleEntry *entry : entries)
        result.append(int(entry->number));
    return result;
}

// For each role and trade the expected hidden numbers are compared with every list the registries
// offer, so that a module cannot be hidden in one place and still turn up in another.
TEST(ModuleRegistry, AHiddenModuleIsAbsentFromEverythingThatListsModules)
{
    struct Case
    {
        const char *role;
        const char *trade;
        QList<int> hidden;
    };
    // Role and trade hide modules independently and the results add up: production hides 1, 2, 6
    // and 8, glass hides 3, 4 and 5, so production with glass keeps only 0 and 7.
    const std::vector<Case> cases = {
        {"owner", "windows", {}},
        {"admin", "windows", {}},
        {"sales", "windows", {8}},
        {"accountant", "windows", {8}},
        {"production", "windows", {1, 2, 6, 8}},
        {"partner", "windows", {3, 4, 6, 8}},
        {"owner", "glass", {3, 4, 5}},
        {"sales", "glass", {3, 4, 5, 8}},
        {"production", "glass", {1, 2, 3, 4, 5, 6, 8}},
        {"partner", "doors", {3, 4, 6, 8}},
        // A role the service does not know holds no right, so it is offered nothing.
        {"Owner", "windows", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"", "windows", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    const Registered registered;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.role) + " / " + c.trade);
        const app::Company company = member(c.role, c.trade);

        QList<int> hidden;
        for (Module number : registered.modules.hidden(company))
            hidden.append(int(number));
        // Sorted before comparing, so the test does not fix the order in which hidden() reports
        // modules.
        std::sort(hidden.begin(), hidden.end());
        EXPECT_EQ(hidden, c.hidden);

        QList<int> shown;
        for (Module number : kAll) {
            if (!c.hidden.contains(int(number)))
                shown.append(int(number));
            EXPECT_EQ(registered.modules.isVisible(number, company), !c.hidden.contains(int(number)));
        }
        EXPECT_EQ(numbers(registered.modules.visible(company)), shown) << "in number order";

        for (const ModuleEntry *entry : registered.modules.palette(company))
            EXPECT_FALSE(c.hidden.contains(int(entry->number))) << entry->id.toStdString();
        // An action without a module is skipped here, since no hidden number can apply to it.
        for (const Action *action : registered.actions.available(registered.modules, company)) {
            if (action->module) {
                EXPECT_FALSE(c.hidden.contains(int(*action->module))) << action->id.toStdString();
            }
        }
        // Registered gives one action per module plus the shell's own. For sales with windows, 8
        // of the 9 modules are shown, so 9 actions are expected; for an unknown role just 1
        // remains.
        EXPECT_EQ(registered.actions.available(registered.modules, company).size(), 1 + shown.size())
            << "the shell's own action is always there";
    }
}

TEST(ModuleRegistry, ThePaletteListsEveryShownModuleButTheTeam)
{
    const Registered registered;
    EXPECT_EQ(numbers(registered.modules.palette(member("owner"))), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Partner takes away 3, 4, 6 and 8, glass takes away 3, 4 and 5, which leaves 0, 1, 2 and 7.
    EXPECT_EQ(numbers(registered.modules.palette(member("partner", "glass"))), (QList<int>{0, 1, 2, 7}));
}

TEST(ModuleRegistry, EntriesByNumberAndIdWhateverTheOrderOfRegistration)
{
    // Registered as 8, 0, 5 on purpose, so that the 0, 5, 8 expected from all() can only come from
    // ordering by number.
    ModuleRegistry modules;
    modules.add(entryOf(Module::team));
    modules.add(entryOf(Module::dashboard));
    modules.add(entryOf(Module::field));
    EXPECT_EQ(numbers(modules.all()), (QList<int>{0, 5, 8}));
    ASSERT_NE(modules.find(QStringLiteral("field")), nullptr);
    EXPECT_EQ(modules.find(QStringLiteral("field"))->number, Module::field);
    EXPECT_EQ(modules.find(Module::quotes), nullptr) << "not registered";
    EXPECT_FALSE(modules.isVisible(Module::quotes, member("owner"))) << "an absent module is not shown";

    const l10n::S en(l10n::Lang::en);
    EXPECT_EQ(modules.find(Module::team)->title(en), QStringLiteral("team")) << "the face the module gave";
    EXPECT_EQ(modules.find(Module::team)->roles, engine::roles::MGR) << "who sees it: the shell's table";
}

// Each refused entry breaks one rule while the rest of it is valid, so the exception can be traced
// to that rule.
TEST(ModuleRegistry, ATakenNumberOrIdOrAMissingFactoryIsRefused)
{
    ModuleRegistry modules;
    modules.add(entryOf(Module::quotes));
    EXPECT_THROW(modules.add(entryOf(Module::quotes)), std::invalid_argument);

    // The number 4 is still free here; only the id clashes with the registered quotes module.
    ModuleEntry sameId = entryOf(Module::stock);
    sameId.id = QStringLiteral("quotes");
    EXPECT_THROW(modules.add(sameId), std::invalid_argument);
    EXPECT_THROW(modules.add(entryOf(Module::stock, {})), std::invalid_argument);
    EXPECT_THROW(modules.add(moduleEntry(Module::stock, {}, noPage)), std::invalid_argument) << "no id";
    // Already moduleEntry throws for a number outside the enum, so no add call is needed.
    EXPECT_THROW(moduleEntry(Module(42), faceOf(Module::stock), noPage), std::invalid_argument);
    // Refused entries leave nothing behind: the quotes module from the start is still the single
    // one.
    EXPECT_EQ(modules.all().size(), 1);
}

// A face lists the notification kinds it owns, each with a function that turns the notification
// into a PageRequest. The registry looks up the owner by kind and pairs the result with the
// module's number.
TEST(ModuleRegistry, ANotificationLeadsWhereTheModuleThatOwnsItsKindSays)
{
    using engine::NotificationKind;
    const auto recordOf = [](const app::AppNotification &notification) {
        return PageRequest{.tab = 2, .recordId = notification.quoteId()};
    };
    ModuleRegistry modules;
    ModuleFace quotes = faceOf(Module::quotes);
    quotes.notifications = {{NotificationKind::quoteAccepted, recordOf}};
    modules.add(moduleEntry(Module::quotes, quotes, noPage));
    modules.add(entryOf(Module::team));

    app::AppNotification accepted;
    accepted.kind = NotificationKind::quoteAccepted;
    // The record id travels in the data: "q7" under quote_id comes back through quoteId() as the
    // recordId of the request.
    accepted.data = Json{{"quote_id", "q7"}};
    const auto target = modules.target(accepted);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->module, Module::quotes);
    EXPECT_EQ(target->request, (PageRequest{2, QStringLiteral("q7")}));

    // Copied from the accepted one, so it still carries a quote id; the changed kind alone makes
    // the target disappear.
    app::AppNotification other = accepted;
    other.kind = NotificationKind::memberJoined;
    EXPECT_FALSE(modules.target(other)) << "a kind no module owns leads nowhere";
    other.kind = std::nullopt;
    EXPECT_FALSE(modules.target(other)) << "nor does a kind this app does not know";

    // Quotes already owns quoteAccepted, so stock is refused although its own number and id are
    // free.
    ModuleFace claimsTheSame = faceOf(Module::stock);
    claimsTheSame.notifications = {{NotificationKind::quoteAccepted, recordOf}};
    EXPECT_THROW(modules.add(moduleEntry(Module::stock, claimsTheSame, noPage)), std::invalid_argument)
        << "one owner per kind";
    ModuleFace withoutPage = faceOf(Module::stock);
    withoutPage.notifications = {{NotificationKind::message, {}}};
    EXPECT_THROW(modules.add(moduleEntry(Module::stock, withoutPage, noPage)), std::invalid_argument);
    // Both refused attempts used stock, and neither may leave a half-registered module.
    EXPECT_EQ(modules.find(Module::stock), nullptr);
}

} // namespace
} // namespace mirovel::features::shell
