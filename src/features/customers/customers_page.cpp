#include "features/customers/customers_page.h"

#include "l10n/strings_scope.h"

namespace mirovel::features::customers {

CustomersPage::CustomersPage(data::Repo &repo, shell::Navigator &navigator, QWidget *parent)
    : ComingLaterPage(
          QStringLiteral("customersPage"),
          [] {
              const l10n::S &s = l10n::currentS();
              return s.mCustomers();
          },
          parent)
{
    Q_UNUSED(repo);
    Q_UNUSED(navigator);
}

} // namespace mirovel::features::customers
