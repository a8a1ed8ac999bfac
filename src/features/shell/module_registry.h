#pragma once

#include "engine/notification_kind.h"
#include "engine/roles.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace mirovel::app {
struct AppNotification;
struct Company;
} // namespace mirovel::app

namespace mirovel::l10n {
class S;
}

namespace mirovel::features::shell {

class ActionRegistry;
class CompanyServices;
class Navigator;
struct RunServices;

/** The modules by their fixed numbers: the shell, the palette, notifications and the
 *  navigator name a module by these. */
enum class Module : int {
    dashboard = 0,
    quotes = 1,
    customers = 2,
    production = 3,
    stock = 4,
    field = 5,
    finance = 6,
    catalog = 7,
    team = 8,
};

/** Which page of a module to build: the tab it opens on and the record it shows (a quote's or
 *  an order's id; empty for the module's list). */
struct PageRequest
{
    int tab = 0;
    QString recordId{};

    bool operator==(const PageRequest &other) const = default;
};

/** Everything a module's page factory may hand on to the page it builds; a page itself takes
 *  only what it needs through its constructor. */
struct PageContext
{
    RunServices &run;
    CompanyServices &company;
    PageRequest request;
    QWidget *parent = nullptr;
};

using PageFactory = std::function<QWidget *(const PageContext &context)>;

/** Where a click on a notification of one kind leads inside the module that owns the kind. */
struct NotificationRoute
{
    engine::NotificationKind kind{};
    /** The page that shows what the notification is about (a tab, the record it names). */
    std::function<PageRequest(const app::AppNotification &notification)> page{};
};

/** The module and page a notification leads to. */
struct NotificationTarget
{
    Module module = Module::dashboard;
    PageRequest request{};
};

/** One module as the shell, the palette and the notifications know it. */
struct ModuleEntry
{
    Module number = Module::dashboard;
    QString id{}; // "quotes": the page's object name and the prefix of the module's action ids
    std::function<QString(const l10n::S &s)> title{};
    QString icon{}; // name of the module's icon in the shell's icon set
    /** The roles that are offered the module; a role outside the set never sees it. */
    engine::RoleSet roles = engine::roles::None;
    /** Company trades for which the module does not apply ("glass": no production). */
    QStringList hiddenForTrades{};
    bool inPalette = true;
    PageFactory page{};
    /** Adds the module's actions ("quotes.new"), which reach other pages through `navigator`. */
    std::function<void(ActionRegistry &actions, Navigator &navigator)> registerActions{};
    /** The notification kinds the module owns, each with the page it leads to. */
    QList<NotificationRoute> notifications{};

    /** The one visibility test: whether a member with this role, in a company of this trade,
     *  is offered the module. */
    bool visibleTo(engine::RoleSet role, const QString &trade) const;
    bool visibleTo(const app::Company &company) const;
};

/** What a module says of itself from its own folder: how it is named and drawn, and whether the
 *  palette lists it. */
struct ModuleFace
{
    QString id{}; // "quotes": the page's object name and the prefix of the module's action ids
    std::function<QString(const l10n::S &s)> title{};
    QString icon{}; // name of the module's icon in the shell's icon set
    bool inPalette = true;
    /** Adds the module's actions, if it has any (see ModuleEntry). */
    std::function<void(ActionRegistry &actions, Navigator &navigator)> registerActions{};
    /** The notification kinds the module owns (see ModuleEntry). */
    QList<NotificationRoute> notifications{};
};

/** Whether the member of `company` is offered the module `number`, by the same table of roles and
 *  trades the entries are made from: a page hides a control that would lead to a module the member
 *  cannot open. */
bool offered(Module number, const app::Company &company);

/** The entry of a module: its face and page factory, with who is offered it from the shell's
 *  table of roles and trades; each module registers itself with this. Throws
 *  std::invalid_argument for a number the table does not know. */
ModuleEntry moduleEntry(Module number, ModuleFace face, PageFactory page);

/** The modules of the run, filled by one explicit registration call per module from the
 *  composition root. Everything that lists modules asks it, so a hidden module is hidden
 *  everywhere at once. */
class ModuleRegistry
{
public:
    /** Throws std::invalid_argument for an entry without id or page factory, whose number or id
     *  is taken, or that claims a notification kind another module owns. */
    void add(ModuleEntry entry);

    const ModuleEntry *find(Module number) const;
    const ModuleEntry *find(const QString &id) const;

    /** Every registered module, by number. */
    QList<const ModuleEntry *> all() const;
    /** The modules offered to the member of `company`, by number. */
    QList<const ModuleEntry *> visible(const app::Company &company) const;
    /** The visible modules the command palette lists, by number. */
    QList<const ModuleEntry *> palette(const app::Company &company) const;
    /** The numbers of registered modules not offered to the member of `company`. */
    QSet<Module> hidden(const app::Company &company) const;
    bool isVisible(Module number, const app::Company &company) const;
    /** Where a click on `notification` leads: the module that owns its kind and the page it
     *  names; none for a kind no module owns or one this app does not know. */
    std::optional<NotificationTarget> target(const app::AppNotification &notification) const;

private:
    /** The route of `kind` and, in `module`, the module that owns it; null when none does. */
    const NotificationRoute *ownerOf(engine::NotificationKind kind, Module *module = nullptr) const;

    std::vector<std::unique_ptr<ModuleEntry>> m_entries; // by number; stable addresses
};

inline size_t qHash(Module module, size_t seed = 0) noexcept
{
    return ::qHash(int(module), seed);
}

} // namespace mirovel::features::shell
