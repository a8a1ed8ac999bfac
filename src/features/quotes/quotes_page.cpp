#include "features/quotes/quotes_page.h"

#include "l10n/strings_scope.h"

namespace mirovel::features::quotes {

QuotesPage::QuotesPage(data::Repo &repo, shell::Navigator &navigator, QWidget *parent)
    : ComingLaterPage(
          QStringLiteral("quotesPage"),
          [] {
              const l10n::S &s = l10n::currentS();
              return s.mQuotes();
          },
          parent)
{
    Q_UNUSED(repo);
    Q_UNUSED(navigator);
}

} // namespace mirovel::features::quotes
