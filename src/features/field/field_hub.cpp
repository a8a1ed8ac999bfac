#include "features/field/field_hub.h"

#include "l10n/strings_scope.h"

namespace mirovel::features::field {

FieldHub::FieldHub(int tab, data::Repo &repo, const app::Company &company, shell::Navigator &navigator,
                   QWidget *parent)
    : ComingLaterPage(
          QStringLiteral("fieldPage"),
          [] {
              const l10n::S &s = l10n::currentS();
              return s.mField();
          },
          parent)
{
    Q_UNUSED(tab);
    Q_UNUSED(repo);
    Q_UNUSED(company);
    Q_UNUSED(navigator);
}

} // namespace mirovel::features::field
