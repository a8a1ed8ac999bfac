#pragma once

#include <QIcon>

namespace mirovel::features::back_office {

/** Line icons of the back office that neither the kit nor the shell draws. */
enum class AdminIcon { bolt, calendar, receipt, menu };

QIcon adminIcon(AdminIcon icon);

} // namespace mirovel::features::back_office
