#include "features/production/orders_page.h"

#include "l10n/strings_scope.h"

namespace mirovel::features::production {

OrdersPage::OrdersPage(data::Repo &repo, shell::Navigator &navigator, QWidget *parent)
    : ComingLaterPage(
          QStringLiteral("productionPage"),
          [] {
              const l10n::S &s = l10n::currentS();
              return s.mProduction();
          },
          parent)
{
    Q_UNUSED(repo);
    Q_UNUSED(navigator);
}

} // namespace mirovel::features::production
