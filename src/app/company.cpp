/*
 * Turns the service's membership rows into Company values and carries them through the session
 * cache and back. AppSession reads rows with fromMembershipRow, stores what toCached gives, and
 * restores it with fromCached when a network error stops the read. The readers differ in
 * strictness: a bad row throws, while a bad cache entry gives nullopt and is skipped alone. A key
 * renamed in toCached must be renamed in fromCached too.
 */
#include "app/company.h"

#include <stdexcept>

namespace mirovel::app {

namespace {

QString text(const Json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

// The trade as the service gives it: "windows" when there is none, and any value
// that is not text in its JSON form, so an unexpected value never hides the company.
QString tradeOf(const Json &company)
{
    const auto it = company.find("trade");
    if (it == company.end() || it->is_null())
        return QStringLiteral("windows");
    if (it->is_string())
        return text(*it);
    // A trade of the number 5 becomes the text "5"; toCached stores that text and fromCached reads
    // it back unchanged.
    return QString::fromStdString(it->dump());
}

} // namespace

bool Company::canSeeCosts() const
{
    return (role & engine::roles::COST) != 0;
}

bool Company::manages() const
{
    return (role & engine::roles::MGR) != 0;
}

bool Company::glass() const
{
    return trade == QLatin1String("glass");
}

Company Company::fromMembershipRow(const Json &row)
{
    if (!row.is_object())
        throw std::runtime_error("membership row is not an object");
    const auto company = row.find("companies");
    if (company == row.end() || !company->is_object())
        throw std::runtime_error("membership row without its company");
    const auto id = company->find("id");
    const auto name = company->find("name");
    const auto role = row.find("role");
    // The end() tests come first in each pair, so a missing key is never dereferenced.
    if (id == company->end() || !id->is_string() || name == company->end() || !name->is_string() ||
        role == row.end() || !role->is_string())
        throw std::runtime_error("membership row with a company id, name or role that is not text");

    Company result;
    result.id = text(*id);
    result.name = text(*name);
    result.role = engine::roles::fromName(role->get<std::string>());
    const auto status = company->find("status");
    // A status that is missing or not text leaves the company unsuspended instead of failing the
    // row.
    result.suspended =
        status != company->end() && status->is_string() && status->get<std::string>() == "suspended";
    result.trade = tradeOf(*company);
    return result;
}

std::optional<Company> Company::fromCached(const Json &entry)
{
    if (!entry.is_object())
        return std::nullopt;
    const auto id = entry.find("id");
    const auto name = entry.find("name");
    const auto role = entry.find("role");
    if (id == entry.end() || !id->is_string() || name == entry.end() || !name->is_string() ||
        role == entry.end() || !role->is_string())
        return std::nullopt;

    Company result;
    result.id = text(*id);
    result.name = text(*name);
    result.role = engine::roles::fromName(role->get<std::string>());
    const auto suspended = entry.find("suspended");
    result.suspended = suspended != entry.end() && suspended->is_boolean() && suspended->get<bool>();
    // The cached form is flat, so the trade is looked up in the entry itself, not in a nested
    // company.
    result.trade = tradeOf(entry);
    return result;
}

Json Company::toCached() const
{
    Json entry = Json::object();
    entry["id"] = id.toStdString();
    entry["name"] = name.toStdString();
    entry["role"] = std::string(engine::roles::name(role));
    entry["suspended"] = suspended;
    entry["trade"] = trade.toStdString();
    return entry;
}

} // namespace mirovel::app
