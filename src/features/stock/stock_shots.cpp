/*
 * Fills a sample company with stock data and pictures the stock module's four tabs and their
 * forms. registerShots hands visitStock to the registry; the visit seeds suppliers and stock
 * moves, then walks the tabs, writing more rows between pictures so that empty and filled lists
 * both appear. The steps build openers, functions that bring the page into the wanted state and
 * wait for a named widget, and pass them to the tour for the picture. Order matters: the empty
 * views come before their inserts, and the supplier ids from seeding feed the purchase orders.
 */
#include "features/stock/stock_shots.h"

#include "catalog/catalog.h"
#include "data/repo.h"
#include "data/row_reading.h"
#include "data/stock_on_hand.h"
#include "features/shell/navigator.h"
#include "features/shell/services.h"
#include "features/shell/shots.h"
#include "features/stock/purchase_lines.h"
#include "features/stock/stock_levels.h"
#include "features/stock/stock_page.h"
#include "features/stock/stock_queries.h"
#include "shared/formats.h"

#include <QCoro/QCoroTimer>
#include <QString>
#include <QWidget>

namespace mirovel::features::stock {

namespace {

using namespace shell::shot_steps;

/** The sample suppliers and stock of the first articles; the suppliers' ids. */
QCoro::Task<std::vector<QString>> seedSuppliersAndStock(shell::ShotTour &tour)
{
    shell::CompanyServices &company = tour.company();
    data::Repo &repo = company.repo();
    // Built before the awaits: GCC 12 cannot hold string literals of a braced list in a co_await.
    const std::vector<Json> suppliers{
        Json{{"name", "Alumil Albania"},
             {"contact_person", "Ilir Hoxha"},
             {"phone", "+355 69 201 4455"},
             {"email", "porosi@alumil.al"}},
        Json{{"name", "Profine Kosova"}, {"contact_person", "Besa Gashi"}, {"phone", "+383 44 310 220"}},
        Json{{"name", "Xhami Cacaj"}, {"email", "shitje@xhamicacaj.com"}},
    };
    const QString table = QStringLiteral("suppliers");
    std::vector<QString> supplierIds;
    for (const Json &supplier : suppliers) {
        const Json stored = co_await repo.insert(table, supplier);
        // The ids follow the order of `suppliers`; purchaseOrders counts on there being three.
        supplierIds.push_back(data::rowId(stored));
    }
    // Stock for the first articles: some plenty, some short, one gone below nothing.
    std::vector<Json> moves;
    const std::shared_ptr<const catalog::Catalog> catalog = company.catalog();
    // Amounts pair with articles by catalog position: the first article gets 84, the ninth -2, a
    // single adjusting move that leaves it below zero.
    const double amounts[] = {84, 12.5, 3, 240, 0, 46, 1.5, 18, -2, 600, 35, 7};
    std::size_t booked = 0;
    for (const catalog::CatalogArticle &article :
         catalog ? catalog->articles() : std::vector<catalog::CatalogArticle>{}) {
        if (booked == std::size(amounts))
            break;
        if (article.kind != "other" && amounts[booked] != 0)
            moves.push_back(Json{{"article_id", article.id}, {"kind", "adjust"}, {"qty", amounts[booked]}});
        // Counts skipped articles as well: one of kind "other", or the fifth with its amount of 0,
        // uses up its place, so later articles keep theirs. No more than twelve articles are
        // looked at.
        ++booked;
    }
    const QString stockMoves = QStringLiteral("stock_moves");
    for (const Json &move : moves)
        co_await repo.insert(stockMoves, move);
    co_return supplierIds;
}

/** The stock levels, only what is low, and the form of a movement. */
QCoro::Task<> levels(shell::ShotTour &tour)
{
    QWidget *window = tour.window();
    using features::stock::StockPage;
    // Looks the page up anew on each call instead of keeping a pointer; findChild gives null while
    // the window holds no StockPage.
    const auto page = [window] { return window->findChild<StockPage *>(); };
    const std::shared_ptr<const catalog::Catalog> catalog = tour.company().catalog();
    const std::function<QCoro::Task<>()> openStock =
        tabOpener<StockPage>(tour, shell::Module::stock, StockPage::stockTab, {"stockTable"});
    co_await tour.everyLook(QStringLiteral("stock-levels"), openStock);
    // Captures openStock by reference, which holds because this coroutine awaits the tour and its
    // locals stay alive in its frame meanwhile.
    const std::function<QCoro::Task<>()> openLow = [&openStock, page]() -> QCoro::Task<> {
        co_await openStock();
        page()->setLowOnly(true);
        co_await until([window = page()] { return find<QWidget>(window, "stockTable") != nullptr; });
    };
    co_await tour.everyLook(QStringLiteral("stock-levels-low"), openLow);
    const std::function<QCoro::Task<>()> openMove = [&openStock, page, catalog]() -> QCoro::Task<> {
        co_await openStock();
        // Lifts the filter that openLow may have left on the page, so the form opens over the
        // whole list.
        page()->setLowOnly(false);
        if (catalog && !catalog->articles().empty()) {
            const catalog::CatalogArticle &article = catalog->articles().front();
            // Started without co_await so that the opener goes on while the form is open; a QCoro
            // task begins at once and keeps running when its Task object is dropped. 84 matches
            // the amount seeded for the first article.
            page()->moveStock(article.id, QString::fromStdString(article.name),
                              shared::unitText(article.unit), 84);
        }
        co_await until([] { return inDialogs<QWidget>("field_qty") != nullptr; });
    };
    co_await tour.everyLook(QStringLiteral("stock-movement-form"), openMove);
    // Nothing has answered the form, so it is closed here before the tour moves on to the offcuts.
    closeDialogs();
}

/** The offcuts, first none and then a few on their racks. */
QCoro::Task<> offcuts(shell::ShotTour &tour)
{
    const std::shared_ptr<const catalog::Catalog> catalog = tour.company().catalog();
    data::Repo &repo = tour.company().repo();
    // Names both the table and the empty view, as the same opener serves before and after the
    // inserts.
    const std::function<QCoro::Task<>()> openOffcuts = tabOpener<StockPage>(
        tour, shell::Module::stock, StockPage::offcutsTab, {"offcutsTable", "offcutsEmpty"});
    co_await tour.everyLook(QStringLiteral("stock-offcuts-empty"), openOffcuts);
    std::vector<Json> pieces;
    const char *racks[] = {"Rafti A2", "Rafti A2", nullptr, "Rafti B1"};
    const int lengths[] = {2350, 1480, 920, 640};
    std::size_t piece = 0;
    for (const catalog::CatalogArticle &article :
         catalog ? catalog->articles() : std::vector<catalog::CatalogArticle>{}) {
        // Skips articles without a bar length. After four pieces the loop runs on without adding,
        // which keeps the index inside both arrays.
        if (!article.barLengthMm || piece == std::size(lengths))
            continue;
        // The third piece, 920 mm, has no rack: its null pointer becomes a JSON null, and the test
        // keeps that pointer from being read as a string.
        pieces.push_back(Json{{"article_id", article.id},
                              {"length_mm", lengths[piece]},
                              {"location", racks[piece] ? Json(racks[piece]) : Json()}});
        ++piece;
    }
    const QString offcutsTable = QStringLiteral("offcuts");
    for (const Json &offcut : pieces)
        co_await repo.insert(offcutsTable, offcut);
    co_await tour.everyLook(QStringLiteral("stock-offcuts"), openOffcuts);
}

/** The purchase orders, first none and then three, one of them open with its line form. */
QCoro::Task<> purchaseOrders(shell::ShotTour &tour, std::vector<QString> supplierIds)
{
    QWidget *window = tour.window();
    using features::stock::StockPage;
    const auto page = [window] { return window->findChild<StockPage *>(); };
    const std::shared_ptr<const catalog::Catalog> catalog = tour.company().catalog();
    data::Repo &repo = tour.company().repo();
    const std::function<QCoro::Task<>()> openOrders = tabOpener<StockPage>(
        tour, shell::Module::stock, StockPage::ordersTab, {"purchaseOrdersTable", "purchaseOrdersEmpty"});
    co_await tour.everyLook(QStringLiteral("stock-purchase-orders-empty"), openOrders);
    // Three orders as the page makes them: one received, one sent, and a draft of what is low.
    // Made in turn: the list, newest first, would picture orders of one millisecond in another order
    // every run.
    const std::function<QCoro::Task<QString>(Json)> create = [&repo](Json supplier) {
        return features::stock::createPurchaseOrder(repo,
                                                    QString::fromStdString(supplier.get<std::string>()));
    };
    QList<Json> suppliers;
    for (const QString &supplier : supplierIds)
        suppliers.append(Json(supplier.toStdString()));
    // The code below uses the indexes 0 to 2, so at least three suppliers have to come in: the
    // first order is received, the second sent, the third stays a draft.
    const std::vector<QString> orders = co_await writeInTurn(suppliers, create);
    std::vector<Json> lines;
    const double ordered[] = {120, 36, 8, 250, 14};
    std::size_t line = 0;
    for (const catalog::CatalogArticle &article :
         catalog ? catalog->articles() : std::vector<catalog::CatalogArticle>{}) {
        if (line == std::size(ordered) || article.kind == "other")
            continue;
        // Deals the lines out in turn: with five fitting articles the first order gets 120, 8 and
        // 14, the second 36 and 250. The last argument is nine tenths of the article's cost, so 10
        // becomes 9 and a missing cost 0.
        lines.push_back(features::stock::lineRow(article, orders[line % 2], ordered[line],
                                                 article.cost.value_or(0) * 0.9));
        ++line;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        // addPurchaseLines renews the total of one order, so the mixed list is split by po_id
        // before it is written.
        std::vector<Json> ofOrder;
        for (const Json &row : lines)
            if (row["po_id"] == orders[i].toStdString())
                ofOrder.push_back(row);
        co_await features::stock::addPurchaseLines(repo, orders[i], ofOrder);
    }
    // Receiving comes after the lines are stored, as the service books what they have outstanding,
    // and before readOnHand below, so that the arrived goods count as stock when the draft picks
    // what is low.
    co_await features::stock::receivePurchaseOrder(repo, orders[0]);
    co_await features::stock::markPurchaseOrderSent(repo, orders[1]);
    if (catalog) {
        const std::map<std::string, double> onHand = co_await data::readOnHand(repo);
        std::vector<Json> low = features::stock::lowLines(*catalog, {}, onHand, orders[2]);
        // With nothing low the draft stays without lines and no empty insert is sent.
        if (!low.empty())
            co_await features::stock::addPurchaseLines(repo, orders[2], std::move(low));
    }
    co_await tour.everyLook(QStringLiteral("stock-purchase-orders"), openOrders);
    // The draft of what is low: every button of an open order over its lines.
    const std::function<QCoro::Task<>()> openOrder = [&openOrders, page,
                                                      order = orders[2]]() -> QCoro::Task<> {
        co_await openOrders();
        page()->showOrder(order);
        co_await until([page] { return page() && find<QWidget>(page(), "poLines") != nullptr; });
    };
    co_await tour.wideAndNarrow(QStringLiteral("stock-purchase-order"), openOrder);
    const std::function<QCoro::Task<>()> openLine = [&openOrder, page]() -> QCoro::Task<> {
        // editLine works on the open order, so the order has to be shown first. Called without a
        // line it gives the form of a new one, and it is left unawaited like the movement form.
        co_await openOrder();
        page()->editLine();
        co_await until([] { return inDialogs<QWidget>("field_unit_cost") != nullptr; });
    };
    co_await tour.everyLook(QStringLiteral("stock-purchase-line-form"), openLine);
    closeDialogs();
}

/** The suppliers and a supplier's form; back to the dashboard. */
QCoro::Task<> suppliers(shell::ShotTour &tour)
{
    QWidget *window = tour.window();
    using features::stock::StockPage;
    const auto page = [window] { return window->findChild<StockPage *>(); };
    shell::Navigator &root = tour.navigator();
    const std::function<QCoro::Task<>()> openSuppliers =
        tabOpener<StockPage>(tour, shell::Module::stock, StockPage::suppliersTab, {"suppliersTable"});
    co_await tour.everyLook(QStringLiteral("stock-suppliers"), openSuppliers);
    const std::function<QCoro::Task<>()> openForm = [&openSuppliers, page]() -> QCoro::Task<> {
        co_await openSuppliers();
        // Passing a row opens the form filled in and with its delete button. The values are
        // written out here rather than read back, as the seeded supplier has no address to show.
        page()->editSupplier(Json{{"id", ""},
                                  {"name", "Alumil Albania"},
                                  {"contact_person", "Ilir Hoxha"},
                                  {"phone", "+355 69 201 4455"},
                                  {"email", "porosi@alumil.al"},
                                  {"address", "Rruga e Durrësit, Tiranë"}});
        co_await until([] { return inDialogs<QWidget>("field_name") != nullptr; });
    };
    co_await tour.everyLook(QStringLiteral("stock-supplier-form"), openForm);
    // The form is closed before the page under it is left for the dashboard.
    closeDialogs();
    co_await tour.settle();
    root.goTo(shell::Module::dashboard);
}

/** The stock module: the levels (all and the low ones), the movement form, the offcuts (none and
 *  some), the purchase orders (none and some), an order with its lines and the line form, the
 *  suppliers and a supplier's form. */
QCoro::Task<> visitStock(shell::ShotTour &tour)
{
    // Seeding comes first, as the levels need stock and the orders need suppliers. The levels are
    // pictured before the purchase orders because receiving an order adds stock and would change
    // the amounts shown.
    const std::vector<QString> supplierIds = co_await seedSuppliersAndStock(tour);
    co_await levels(tour);
    co_await offcuts(tour);
    co_await purchaseOrders(tour, supplierIds);
    co_await suppliers(tour);
}

} // namespace

void registerShots(shell::ShotsRegistry &shots)
{
    // Hands over the coroutine function itself, not a running task, so nothing is seeded until the
    // visit is called.
    shots.add({.id = QStringLiteral("stock"), .visit = visitStock});
}

} // namespace mirovel::features::stock
