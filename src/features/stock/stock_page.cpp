#include "features/stock/stock_page.h"

#include "l10n/strings_scope.h"

namespace mirovel::features::stock {

StockPage::StockPage(data::Repo &repo, const app::Company &company, QWidget *parent)
    : ComingLaterPage(
          QStringLiteral("stockPage"),
          [] {
              const l10n::S &s = l10n::currentS();
              return s.mStock();
          },
          parent)
{
    Q_UNUSED(repo);
    Q_UNUSED(company);
}

} // namespace mirovel::features::stock
