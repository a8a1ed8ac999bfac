/*
 * Decides which modules a company's user is offered, and keeps the registered modules with their
 * pages and notification routes. moduleEntry() joins what a module says about itself with its row
 * in kOffers, and add() checks the result and files it by number. The queries then filter the
 * entries by the company's role and trade, while target() goes from a notification to the module
 * and page that handle it. The registry owns the entries and gives out plain pointers to them.
 */
#include "features/shell/module_registry.h"

#include "app/app_notification.h"
#include "app/company.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace mirovel::features::shell {

namespace {

using engine::RoleSet;
using namespace engine::roles;

/** Who is offered a module: the one table of roles and trades, in the shell's order. */
struct Offer
{
    Module number;
    RoleSet roles;
    bool glassApplies; // false: a glass trader is not offered the module
};

// Owners and admins everything; production staff no sales, finance or team; partners (resellers)
// no production, stock, finance or team; everyone else all but the team. Field staff have a home
// of their own and never reach the modules.
constexpr Offer kOffers[] = {
    {Module::dashboard, ALL, true},
    {Module::quotes, ALL & ~Production, true},
    {Module::customers, ALL & ~Production, true},
    {Module::production, ALL & ~Partner, false},
    {Module::stock, ALL & ~Partner, false},
    {Module::field, ALL, false},
    {Module::finance, ALL & ~Production & ~Partner, true},
    {Module::catalog, ALL, true},
    {Module::team, MGR, true},
};

} // namespace

// One shared role bit is enough: Production against ALL & ~Production leaves 0, so the module
// stays hidden. The trade must equal a listed one exactly, including case.
bool ModuleEntry::visibleTo(engine::RoleSet role, const QString &trade) const
{
    return (roles & role) != 0 && !hiddenForTrades.contains(trade);
}

bool ModuleEntry::visibleTo(const app::Company &company) const
{
    return visibleTo(company.role, company.trade);
}

// Reads the table directly, so it also answers for a module that has not been registered. A number
// missing from the table is not offered.
bool offered(Module number, const app::Company &company)
{
    const auto offer = std::find_if(std::begin(kOffers), std::end(kOffers),
                                    [number](const Offer &entry) { return entry.number == number; });
    return offer != std::end(kOffers) && (offer->roles & company.role) != 0 &&
           (offer->glassApplies || !company.glass());
}

// Roles and trades come from the table alone; a module cannot set them through its face. A number
// without a row throws.
ModuleEntry moduleEntry(Module number, ModuleFace face, PageFactory page)
{
    const auto offer = std::find_if(std::begin(kOffers), std::end(kOffers),
                                    [number](const Offer &entry) { return entry.number == number; });
    if (offer == std::end(kOffers))
        throw std::invalid_argument("no such module");
    ModuleEntry entry;
    entry.number = number;
    entry.id = std::move(face.id);
    entry.title = std::move(face.title);
    entry.icon = std::move(face.icon);
    entry.roles = offer->roles;
    // Turns the table's flag into the trade name that visibleTo() compares with; offered() asks
    // company.glass() instead, so both have to mean the same trade.
    if (!offer->glassApplies)
        entry.hiddenForTrades = {QStringLiteral("glass")};
    entry.inPalette = face.inPalette;
    entry.registerActions = std::move(face.registerActions);
    entry.notifications = std::move(face.notifications);
    entry.page = std::move(page);
    return entry;
}

// The checks come before the insertion, so an entry that is refused leaves the registry as it was.
void ModuleRegistry::add(ModuleEntry entry)
{
    if (entry.id.isEmpty() || !entry.page || !entry.title)
        throw std::invalid_argument("a module needs an id, a title and a page factory");
    if (find(entry.number) || find(entry.id))
        throw std::invalid_argument("module registered twice: " + entry.id.toStdString());
    for (const NotificationRoute &route : entry.notifications) {
        // A kind may have one owner only, because target() takes the first route it finds.
        if (!route.page || ownerOf(route.kind))
            throw std::invalid_argument("notification kind without a page or owned twice: " +
                                        std::string(engine::name(route.kind)));
    }
    // Goes before the first entry with a higher number: with 1 and 4 registered, 3 lands between
    // them. The lists below rely on this order and do not sort.
    const auto at = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const auto &other) { return other->number > entry.number; });
    // Entries are held by pointer, so those given out by find() stay valid when a later insertion
    // moves the vector's elements.
    m_entries.insert(at, std::make_unique<ModuleEntry>(std::move(entry)));
}

const ModuleEntry *ModuleRegistry::find(Module number) const
{
    for (const auto &entry : m_entries) {
        if (entry->number == number)
            return entry.get();
    }
    return nullptr;
}

const ModuleEntry *ModuleRegistry::find(const QString &id) const
{
    for (const auto &entry : m_entries) {
        if (entry->id == id)
            return entry.get();
    }
    return nullptr;
}

QList<const ModuleEntry *> ModuleRegistry::all() const
{
    QList<const ModuleEntry *> result;
    for (const auto &entry : m_entries)
        result.append(entry.get());
    return result;
}

QList<const ModuleEntry *> ModuleRegistry::visible(const app::Company &company) const
{
    QList<const ModuleEntry *> result;
    for (const auto &entry : m_entries) {
        if (entry->visibleTo(company))
            result.append(entry.get());
    }
    return result;
}

QList<const ModuleEntry *> ModuleRegistry::palette(const app::Company &company) const
{
    QList<const ModuleEntry *> result;
    for (const ModuleEntry *entry : visible(company)) {
        if (entry->inPalette)
            result.append(entry);
    }
    return result;
}

// Covers registered modules only; one that was never added is neither here nor in visible().
QSet<Module> ModuleRegistry::hidden(const app::Company &company) const
{
    QSet<Module> result;
    for (const auto &entry : m_entries) {
        if (!entry->visibleTo(company))
            result.insert(entry->number);
    }
    return result;
}

bool ModuleRegistry::isVisible(Module number, const app::Company &company) const
{
    const ModuleEntry *entry = find(number);
    return entry && entry->visibleTo(company);
}

// `module` is optional and is written only when an owner is found; otherwise the caller's value
// stays.
const NotificationRoute *ModuleRegistry::ownerOf(engine::NotificationKind kind, Module *module) const
{
    for (const auto &entry : m_entries) {
        for (const NotificationRoute &route : entry->notifications) {
            if (route.kind != kind)
                continue;
            if (module)
                *module = entry->number;
            return &route;
        }
    }
    return nullptr;
}

std::optional<NotificationTarget> ModuleRegistry::target(const app::AppNotification &notification) const
{
    if (!notification.kind)
        return std::nullopt;
    // Only a starting value; ownerOf() replaces it whenever it returns a route.
    Module module = Module::dashboard;
    const NotificationRoute *route = ownerOf(*notification.kind, &module);
    if (!route)
        return std::nullopt;
    return NotificationTarget{module, route->page(notification)};
}

} // namespace mirovel::features::shell
