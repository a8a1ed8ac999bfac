#include "backend/roles.h"

namespace mirovel::backend::roles {

RoleSet fromName(const QString &role)
{
    if (role == QLatin1String("owner"))
        return Owner;
    if (role == QLatin1String("admin"))
        return Admin;
    if (role == QLatin1String("sales"))
        return Sales;
    if (role == QLatin1String("production"))
        return Production;
    if (role == QLatin1String("field"))
        return Field;
    if (role == QLatin1String("accountant"))
        return Accountant;
    if (role == QLatin1String("partner"))
        return Partner;
    return None;
}

} // namespace mirovel::backend::roles
