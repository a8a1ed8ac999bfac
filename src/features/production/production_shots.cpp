/*
 * Creates three sample orders and takes the pictures of production: the list, one order's tabs,
 * its shortage dialog and the preview of its cutting list. The orders are made first, since the
 * later steps open them. Each step is a function that brings the window to its state from wherever
 * it was, and it waits for the page to load before touching it. The visit ends on the dashboard,
 * with the order closed and the preview's files removed.
 */
#include "features/production/production_shots.h"

#include "app/unit_sample.h"
#include "catalog/catalog.h"
#include "data/repo.h"
#include "features/production/order_page.h"
#include "features/shell/navigator.h"
#include "features/shell/services.h"
#include "features/shell/shots.h"
#include "shared/save_file_io.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace mirovel::features::production {

namespace {

using namespace shell::shot_steps;

/** An order made as the app makes one: a quote of `items`, sent, handed to production, its units
 *  moved to `stage`. */
QCoro::Task<QString> orderFromQuote(shell::ShotTour &tour, data::Repo &repo,
                                    std::vector<catalog::ConfiguredItem> items, QString stage)
{
    // The coroutine is suspended at each await, so items and stage are copies held in its frame,
    // while tour and repo are references that must outlive it.
    const std::optional<QString> noCustomer;
    const QString quoteId = co_await repo.createQuote(noCustomer, std::optional<QString>());
    // Each save is awaited before the next begins, and all of them before the quote is marked as
    // sent and turned into an order.
    for (const catalog::ConfiguredItem &item : items)
        co_await repo.saveItem(tour.position(item, quoteId));
    const QString sent = QString::fromLatin1("sent");
    co_await repo.setQuoteStatus(quoteId, sent);
    const QString orderId = co_await repo.quoteToOrder(quoteId);
    const QString procedure = QString::fromLatin1("move_order");
    const Json params{{"p_order", orderId.toStdString()}, {"p_status", stage.toStdString()}};
    // For "new" no move is requested, and the order stays where quoteToOrder() put it.
    if (stage != QLatin1String("new"))
        co_await repo.rpc(procedure, params);
    co_return orderId;
}

/** Production: orders in several stages, the list wide and narrow, and one order whose frame is too
 *  long for a bar and whose material is short, on its three tabs and with its shortage dialog. */
QCoro::Task<> visitProduction(shell::ShotTour &tour)
{
    QWidget *window = tour.window();
    shell::Navigator &root = tour.navigator();
    shell::CompanyServices &company = tour.company();
    data::Repo &repo = company.repo();
    const std::shared_ptr<const catalog::Catalog> catalog = company.catalog();
    using engine::Opening;
    // Built before the awaits: GCC 12 cannot hold string literals of a braced list in a co_await.
    const QString windowKind = QStringLiteral("window");
    // The first width has to stay above the bar length: with a frame that fits, the cutting tab
    // would have no list of pieces too long for a bar to show.
    const std::vector<catalog::ConfiguredItem> longItems{
        pricedPosition(catalog, engine::Design::single(7000, 1500, Opening::fixed), windowKind,
                       QStringLiteral("Vitrina"), 1),
        pricedPosition(catalog,
                       engine::Design::columns({Opening::tiltTurnLeft, Opening::tiltTurnRight}, 1400, 1400),
                       windowKind, QStringLiteral("Dhoma e ndenjes"), 3)};
    const std::vector<catalog::ConfiguredItem> kitchen{
        pricedPosition(catalog, engine::Design::single(900, 1200), windowKind, QStringLiteral("Kuzhina"), 2)};
    const std::vector<catalog::ConfiguredItem> bath{
        pricedPosition(catalog, engine::Design::single(1000, 1000), windowKind, QStringLiteral("Banjo"), 1)};
    const QString materials = QStringLiteral("materials");
    const QString welding = QStringLiteral("welding");
    const QString done = QStringLiteral("done");
    const QString longOrder = co_await orderFromQuote(tour, repo, longItems, materials);
    const QString kitchenOrder = co_await orderFromQuote(tour, repo, kitchen, welding);
    const QString bathOrder = co_await orderFromQuote(tour, repo, bath, done);
    const QStringList orders{longOrder, kitchenOrder, bathOrder};
    // A failure is reported to the tour, and there is no early return here.
    if (!co_await app::codeSampleUnits(tour.backend(), orders))
        tour.fail(QStringLiteral("production: the units of the sample orders were not coded"));

    // Going by way of the dashboard makes production a change of module even when it is already
    // the current one. The co_return turns the lambda into a coroutine, though it awaits nothing.
    const std::function<QCoro::Task<>()> openList = [&root]() -> QCoro::Task<> {
        root.goTo(shell::Module::dashboard);
        root.goTo(shell::Module::production);
        co_return;
    };
    co_await tour.wideAndNarrow(QStringLiteral("production-list"), openList);

    // Makes the step for one tab: 0 positions, 1 cutting, 2 glass. The inner lambda is a coroutine
    // and reads its captures from the closure object, so each result is kept in a named
    // std::function that lives until its pictures are taken.
    const auto openTab = [&root, window, longOrder](int tab) {
        return [&root, window, longOrder, tab]() -> QCoro::Task<> {
            // A dialog left from an earlier step, such as the shortage one, would stand over the
            // page.
            closeDialogs();
            root.openOrder(longOrder);
            // The page counts as ready once its order is loaded, it is idle and it has found
            // shortages. An order with enough material would therefore not meet this condition.
            const auto ready = [window] {
                auto *page = find<features::production::OrderPage>(window, "orderPage");
                return page && page->order() && !page->isBusy() && !page->shortages().empty();
            };
            co_await until(ready);
            // Looked up again after the wait, because the page may be missing or another object by
            // then.
            if (auto *page = find<features::production::OrderPage>(window, "orderPage"))
                page->setTab(tab);
        };
    };
    const std::function<QCoro::Task<>()> positions = openTab(0);
    co_await tour.everyLook(QStringLiteral("order-positions"), positions);
    const std::function<QCoro::Task<>()> cuts = openTab(1);
    co_await tour.everyLook(QStringLiteral("order-cutting"), cuts);
    const std::function<QCoro::Task<>()> glass = openTab(2);
    co_await tour.everyLook(QStringLiteral("order-glass"), glass);
    // Builds on the first tab's step, which has already waited for the shortages that the dialog
    // lists. The closure holds its own copy of that step.
    const std::function<QCoro::Task<>()> shortage = [window, positions]() -> QCoro::Task<> {
        co_await positions();
        if (auto *page = find<features::production::OrderPage>(window, "orderPage"))
            page->confirmShort();
    };
    co_await tour.everyLook(QStringLiteral("order-shortage"), shortage);
    closeDialogs();
    co_await tour.settle();
    // "Print cutting list" shows the list in the PDF preview with its actions.
    co_await positions();
    click(window, "orderCutList");
    co_await until([window] { return find<shared::PdfPreviewWindow>(window, "pdfPreview") != nullptr; });
    // The preview can be closed while the pictures are awaited; the QPointer then turns null,
    // which is why it is tested again before use.
    if (QPointer<shared::PdfPreviewWindow> preview = find<shared::PdfPreviewWindow>(window, "pdfPreview")) {
        preview->resize(1200, 800);
        co_await tour.everyLookOf(preview, QStringLiteral("order-cut-list-preview"));
        if (preview) {
            // The path is read while the preview still exists, and the folder goes only after the
            // preview is deleted, so that the window no longer uses the file. The whole folder is
            // removed, so it must hold nothing but the preview's output.
            const QString folder = QFileInfo(preview->filePath()).absolutePath();
            delete preview;
            QDir(folder).removeRecursively();
        }
    }
    root.closeOrder();
    root.goTo(shell::Module::dashboard);
}

} // namespace

// Only stores the visit under its id; no order is created until the tour runs it.
void registerShots(shell::ShotsRegistry &shots)
{
    shots.add({.id = QStringLiteral("production"), .visit = visitProduction});
}

} // namespace mirovel::features::production
