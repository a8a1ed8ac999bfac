#include "features/finance/finance_page.h"

#include "l10n/strings_scope.h"

namespace mirovel::features::finance {

FinancePage::FinancePage(data::Repo &repo, const app::Company &company, QWidget *parent)
    : ComingLaterPage(
          QStringLiteral("financePage"),
          [] {
              const l10n::S &s = l10n::currentS();
              return s.mFinance();
          },
          parent)
{
    Q_UNUSED(repo);
    Q_UNUSED(company);
}

} // namespace mirovel::features::finance
