/*
 * Registers a picture tour of the catalogue page. When the tour runs, it opens the tabs one after
 * another, has each captured under its own name, and ends on the dashboard.
 */
#include "features/catalog/catalog_shots.h"

#include "features/shell/navigator.h"
#include "features/shell/shots.h"

#include <QList>
#include <QString>
#include <functional>
#include <utility>

namespace mirovel::features::catalog {

namespace {

/** The catalogue's six tabs, each as the company's own catalogue fills it. */
QCoro::Task<> visitCatalog(shell::ShotTour &tour)
{
    shell::Navigator &root = tour.navigator();
    const QList<std::pair<int, QString>> catalogTabs{
        {0, QStringLiteral("catalog-articles")}, {1, QStringLiteral("catalog-glass")},
        {2, QStringLiteral("catalog-colours")},  {3, QStringLiteral("catalog-systems")},
        {4, QStringLiteral("catalog-norms")},    {5, QStringLiteral("catalog-company")}};
    for (const auto &[tab, name] : catalogTabs) {
        // Kept as a named local so that the closure outlives the co_await below; the coroutine it
        // starts reads root and tab from it. The tab is copied by value.
        const std::function<QCoro::Task<>()> open = [&root, tab = tab]() -> QCoro::Task<> {
            root.goTo(shell::Module::catalog, tab);
            co_return;
        };
        co_await tour.everyLook(name, open);
    }
    root.goTo(shell::Module::dashboard);
}

} // namespace

void registerShots(shell::ShotsRegistry &shots)
{
    shots.add({.id = QStringLiteral("catalog"), .visit = visitCatalog});
}

} // namespace mirovel::features::catalog
