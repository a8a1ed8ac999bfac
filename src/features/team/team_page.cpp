#include "features/team/team_page.h"

#include "l10n/strings_scope.h"

namespace mirovel::features::team {

TeamPage::TeamPage(data::Repo &repo, const app::Company &company, QWidget *parent)
    : ComingLaterPage(
          QStringLiteral("teamPage"),
          [] {
              const l10n::S &s = l10n::StringsScope::instance().s();
              return s.t(QStringLiteral("Ekipi"), QStringLiteral("Team"), QStringLiteral("Tim"));
          },
          parent)
{
    Q_UNUSED(repo);
    Q_UNUSED(company);
}

} // namespace mirovel::features::team
