#pragma once

#include "engine/roles.h"

#include <QString>

namespace mirovel::backend {

// The role sets are the engine's (engine/roles.h), so the service and the app read the same ones.
using engine::RoleSet;

namespace roles {
using namespace engine::roles;

/** The bit of a stored role name; None for a name that is no role. */
RoleSet fromName(const QString &role);
} // namespace roles

} // namespace mirovel::backend
