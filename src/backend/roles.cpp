#include "backend/roles.h"

namespace mirovel::backend::roles {

RoleSet fromName(const QString &role)
{
    // Role names are ASCII; anything else is no role.
    const QByteArray utf8 = role.toUtf8();
    return engine::roles::fromName(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

} // namespace mirovel::backend::roles
