#include "features/shell/module_registry.h"

#include "app/company.h"
#include "l10n/strings.h"

#include <algorithm>
#include <stdexcept>

namespace mirovel::features::shell {

namespace {

using engine::RoleSet;
using namespace engine::roles;

struct Standard
{
    Module number;
    const char16_t *id;
    const char16_t *icon;
    RoleSet roles;
    bool glassApplies; // false: a glass trader is not offered the module
    bool inPalette;
};

// Who is offered what: owners and admins everything; production staff no sales, finance or team;
// partners (resellers) no production, stock, finance or team; everyone else all but the team.
// Field staff have a home of their own and never reach the modules.
constexpr Standard kStandard[] = {
    {Module::dashboard, u"dashboard", u"dashboard", ALL, true, true},
    {Module::quotes, u"quotes", u"quote", ALL & ~Production, true, true},
    {Module::customers, u"customers", u"people", ALL & ~Production, true, true},
    {Module::production, u"production", u"machine", ALL & ~Partner, false, true},
    {Module::stock, u"stock", u"box", ALL & ~Partner, false, true},
    {Module::field, u"field", u"route", ALL, false, true},
    {Module::finance, u"finance", u"wallet", ALL & ~Production & ~Partner, true, true},
    {Module::catalog, u"catalog", u"sliders", ALL, true, true},
    {Module::team, u"team", u"team", MGR, true, false},
};

std::function<QString(const l10n::S &)> standardTitle(Module number)
{
    switch (number) {
    case Module::dashboard:
        return [](const l10n::S &s) { return s.mDashboard(); };
    case Module::quotes:
        return [](const l10n::S &s) { return s.mQuotes(); };
    case Module::customers:
        return [](const l10n::S &s) { return s.mCustomers(); };
    case Module::production:
        return [](const l10n::S &s) { return s.mProduction(); };
    case Module::stock:
        return [](const l10n::S &s) { return s.mStock(); };
    case Module::field:
        return [](const l10n::S &s) { return s.mField(); };
    case Module::finance:
        return [](const l10n::S &s) { return s.mFinance(); };
    case Module::catalog:
        return [](const l10n::S &s) { return s.mCatalog(); };
    case Module::team:
        return [](const l10n::S &s) {
            return s.t(QStringLiteral("Ekipi"), QStringLiteral("Team"), QStringLiteral("Tim"));
        };
    }
    throw std::invalid_argument("no such module");
}

} // namespace

bool ModuleEntry::visibleTo(engine::RoleSet role, const QString &trade) const
{
    return (roles & role) != 0 && !hiddenForTrades.contains(trade);
}

bool ModuleEntry::visibleTo(const app::Company &company) const
{
    return visibleTo(fromName(company.role.toStdString()), company.trade);
}

ModuleEntry moduleEntry(Module number, PageFactory page)
{
    const auto standard = std::find_if(std::begin(kStandard), std::end(kStandard),
                                       [number](const Standard &entry) { return entry.number == number; });
    if (standard == std::end(kStandard))
        throw std::invalid_argument("no such module");
    ModuleEntry entry;
    entry.number = number;
    entry.id = QString::fromUtf16(standard->id);
    entry.title = standardTitle(number);
    entry.icon = QString::fromUtf16(standard->icon);
    entry.roles = standard->roles;
    if (!standard->glassApplies)
        entry.hiddenForTrades = {QStringLiteral("glass")};
    entry.inPalette = standard->inPalette;
    entry.page = std::move(page);
    return entry;
}

void ModuleRegistry::add(ModuleEntry entry)
{
    if (entry.id.isEmpty() || !entry.page || !entry.title)
        throw std::invalid_argument("a module needs an id, a title and a page factory");
    if (find(entry.number) || find(entry.id))
        throw std::invalid_argument("module registered twice: " + entry.id.toStdString());
    const auto at = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const auto &other) { return other->number > entry.number; });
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

} // namespace mirovel::features::shell
