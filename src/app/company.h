#pragma once

#include "engine/json.h"
#include "engine/roles.h"

#include <QString>
#include <optional>

namespace mirovel::app {

/** One active membership of the signed-in user: the company and the user's role in it. */
struct Company
{
    QString id;
    QString name;
    /** The user's role as a set of one role; None for a stored name that is no role, which holds no
     *  right at all. */
    engine::RoleSet role = engine::roles::None;
    bool suspended = false; // the company's status is "suspended"
    QString trade = QStringLiteral("windows");

    /** Purchase costs are loaded and shown only to these roles. */
    bool canSeeCosts() const;
    /** The owner and admins manage the company: its members, catalogue and settings. */
    bool manages() const;
    /** A glass trader: production, stock and field work do not apply. */
    bool glass() const;

    /** Reads one `memberships` row selected as "role, companies(id, name, status, trade)".
     *  Throws std::runtime_error when the embedded company is not an object or when the
     *  company id, company name or role is not text: such a row makes the whole read fail. */
    static Company fromMembershipRow(const Json &row);

    /** Reads one entry of the cached session; nullopt when id, name or role is not text. */
    static std::optional<Company> fromCached(const Json &entry);
    /** The cached form {"id","name","role","suspended","trade"}, keys in this order; the role by its
     *  stored name, empty for no role. */
    Json toCached() const;

    bool operator==(const Company &other) const = default;
};

} // namespace mirovel::app
