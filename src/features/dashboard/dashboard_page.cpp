#include "features/dashboard/dashboard_page.h"

#include "l10n/strings_scope.h"

namespace mirovel::features::dashboard {

DashboardPage::DashboardPage(data::Repo &repo, shell::Navigator &navigator, QWidget *parent)
    : ComingLaterPage(
          QStringLiteral("dashboardPage"),
          [] {
              const l10n::S &s = l10n::StringsScope::instance().s();
              return s.mDashboard();
          },
          parent)
{
    Q_UNUSED(repo);
    Q_UNUSED(navigator);
}

} // namespace mirovel::features::dashboard
