/*
 * Describes the catalogue to the shell: its name, title, icon and roles for two quick actions, and
 * a factory that makes its page. The shell's registry receives one entry, and the page is built
 * only when the factory is called with a context that carries the wanted tab, the company's
 * services and the reload to run after a write.
 */
#include "features/catalog/catalog_module.h"

#include "features/catalog/catalog_page.h"
#include "features/catalog/catalog_page_texts.h"
#include "features/shell/action_registry.h"
#include "features/shell/module_registry.h"
#include "features/shell/services.h"
#include "l10n/strings.h"

namespace mirovel::features::catalog {

namespace {

// The articles tab's buttons, which the page shows to those who manage the company.
void registerActions(shell::ActionRegistry &actions, shell::Navigator &navigator)
{
    // The action finds its target by object name, so "newButton" must match the name
    // CatalogPage::rebuildHeader gives the button. The label is passed as a function, not as a
    // finished text, so it can be asked for in the current language.
    actions.add(shell::openAndPress({.id = QStringLiteral("catalog.newArticle"),
                                     .label = texts::newArticle,
                                     .module = shell::Module::catalog,
                                     .roles = engine::roles::MGR,
                                     .button = QStringLiteral("newButton"),
                                     .icon = QStringLiteral("sliders")},
                                    navigator));
    // "importButton" is likewise the name set in rebuildHeader, which makes that button for the
    // articles tab.
    actions.add(shell::openAndPress({.id = QStringLiteral("catalog.import"),
                                     .label = texts::importButton,
                                     .module = shell::Module::catalog,
                                     .roles = engine::roles::MGR,
                                     .button = QStringLiteral("importButton"),
                                     .icon = QStringLiteral("sliders")},
                                    navigator));
}

} // namespace

void registerModule(shell::ModuleRegistry &modules)
{
    // The title is a function of the strings for the same reason as the labels above. The new page
    // gets context.parent as its parent, which owns it in the usual Qt way.
    modules.add(shell::moduleEntry(shell::Module::catalog,
                                   shell::ModuleFace{.id = QStringLiteral("catalog"),
                                                     .title = [](const l10n::S &s) { return s.mCatalog(); },
                                                     .icon = QStringLiteral("sliders"),
                                                     .registerActions = registerActions},
                                   [](const shell::PageContext &context) -> QWidget * {
                                       // The root's reload installs the company's catalogue (or the
                                       // demonstration one) in the company's services; the page follows it.
                                       return new CatalogPage(context.request.tab, context.company,
                                                              context.run.companyChanged, context.parent);
                                   }));
}

} // namespace mirovel::features::catalog
