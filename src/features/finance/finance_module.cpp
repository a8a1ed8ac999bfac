#include "features/finance/finance_module.h"

#include "features/finance/finance_page.h"
#include "features/shell/module_registry.h"
#include "features/shell/services.h"
#include "l10n/strings.h"

namespace mirovel::features::finance {

void registerModule(shell::ModuleRegistry &modules)
{
    modules.add(shell::moduleEntry(shell::Module::finance,
                                   shell::ModuleFace{.id = QStringLiteral("finance"),
                                                     .title = [](const l10n::S &s) { return s.mFinance(); },
                                                     .icon = QStringLiteral("wallet")},
                                   [](const shell::PageContext &context) -> QWidget * {
                                       return new FinancePage(
                                           context.company.repo(), context.company.company(),
                                           [] { return QDateTime::currentDateTime(); }, context.parent);
                                   }));
}

} // namespace mirovel::features::finance
