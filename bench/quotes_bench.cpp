// The quote pages' three moments, on the embedded service (in-process, a SQLite file, as the app
// runs by default), with a signed-in owner's Repo:
// - the quote list of 300 quotes with their customers made ready: read (Repo::quotes), the table
//   built and painted once;
// - one keystroke in the customer choice over 5,000 customers: the search sent and the list shown
//   (the read of the new text, the list built and painted);
// - a discount change in the quote editor: the write with the service's recalculation, the reload
//   of the quote and its positions, and the totals shown;
// - the editor of a 100-position quote opened: the quote, positions and cost rows read, 100 rows
//   built with their thumbnails and painted, the material list over 100 × 30 bill entries;
// - that editor's reload: the same reads, the rows kept (none changed), the material list, shown;
// - a rename in that editor: the write with the recalculation, the reload, the changed row shown.

#include "backend/rows.h"
#include "backend/service.h"
#include "backend/store.h"
#include "catalog/catalog.h"
#include "data/repo.h"
#include "domain_widgets/customer_choice.h"
#include "embedded_company.h"
#include "features/quotes/quote_cost.h"
#include "features/quotes/quote_editor_page.h"
#include "features/quotes/quotes_page.h"
#include "features/shell/navigator.h"
#include "shared/m_dialog.h"
#include "shared/mm_field.h"
#include "shared/page.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

using namespace mirovel;
using bench::StayingNavigator;
using bench::waitUntil;

// Both the number of rows seeded and the row count the list benchmark waits for.
constexpr int kListQuotes = 300;
// The keystroke benchmark expects fixed numbers of matches, which hold for 1,240 to 12,300
// customers; outside that range its wait would look for the wrong count.
constexpr int kCustomers = 5'000;

/** The embedded company with the rows these benchmarks read. */
struct App : bench::EmbeddedCompany
{
    /** Rows written straight into the service's store, many to a statement. */
    void seed(int customers, int quotes)
    {
        const std::string companyId = company.id.toStdString();
        // The store is used on the service's thread, so the work is handed over there and waited
        // for. The lambda copies the company id and the two counts instead of referring to this
        // thread's variables.
        test::waitFor(transport->onServiceThread([=](backend::Service &service) {
            backend::Store &db = service.store();
            QList<Json> people;
            for (int i = 0; i < customers; ++i)
                people.append(Json{{"company_id", companyId},
                                   {"name", "Klient " + std::to_string(i)},
                                   {"phone", "044 " + std::to_string(100000 + i)},
                                   {"city", i % 3 == 0 ? "Prishtinë" : "Tiranë"}});
            db.transaction([&] {
                // Batches of 500 inside one transaction: 5,000 customers take ten inserts. The
                // last batch may be shorter, as mid() stops at the end of the list, and an empty
                // list inserts nothing.
                for (qsizetype from = 0; from < people.size(); from += 500)
                    backend::insertRows(db, QStringLiteral("customers"), people.mid(from, 500));
                return Json();
            });
            // The customers were written without ids of their own choosing, so the ids are read
            // back for the quotes to refer to.
            const QList<Json> ids =
                backend::selectRows(db, QStringLiteral("customers"), QStringLiteral("company_id = ?"),
                                    {QString::fromStdString(companyId)}, QStringLiteral("id"));
            QList<Json> rows;
            // The quotes go round the customers by i % ids.size(), so asking for quotes needs at
            // least one customer. With no quotes the loop is skipped and the customers may be
            // absent too.
            for (int i = 0; i < quotes; ++i) {
                char number[16];
                // Four digits with leading zeros: i = 0 gives 2026-0001 and i = 299 gives
                // 2026-0300, well within the 16 bytes.
                std::snprintf(number, sizeof number, "2026-%04d", i + 1);
                // The rows vary so that the list has different cells to show: every other title is
                // null, every third quote is a draft, and the totals run from 1000.00 to 2185.60
                // before they repeat after 97 quotes.
                rows.append(Json{{"id", data::Repo::newId().toStdString()},
                                 {"company_id", companyId},
                                 {"number", number},
                                 {"customer_id", ids[i % ids.size()]["id"]},
                                 {"title", i % 2 ? Json("Shtëpia " + std::to_string(i)) : Json(nullptr)},
                                 {"status", i % 3 ? "sent" : "draft"},
                                 {"total", 1000.0 + (i % 97) * 12.35}});
            }
            db.transaction([&] {
                for (qsizetype from = 0; from < rows.size(); from += 500)
                    backend::insertRows(db, QStringLiteral("quotes"), rows.mid(from, 500));
                return Json();
            });
            return Json();
        }));
    }
};

void BM_QuoteListOf300Ready(benchmark::State &state)
{
    App app;
    app.seed(300, kListQuotes);
    StayingNavigator navigator;
    for (auto _ : state) {
        // A new page in each iteration, so the time covers its construction and first read, not a
        // refresh of a page already filled.
        auto *page = new features::quotes::QuotesPage(*app.repo, navigator);
        page->resize(1440, 900);
        page->show();
        // Both conditions are needed: the loader must report the read as done and the table's
        // model must hold all the quotes.
        waitUntil([page] {
            return page->list()->loader()->state() == shared::LoaderView::State::loaded &&
                   page->list()->table()->model()->rowCount() == kListQuotes;
        });
        // grab() renders the page into a pixmap, which brings the painting into the measured time.
        benchmark::DoNotOptimize(page->grab());
        // Deleting the page and handling the events still queued is kept off the clock, and the
        // next iteration starts without the old page.
        state.PauseTiming();
        delete page;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
// Wall time, because the service works on its own thread while this one waits; the CPU time of
// this thread alone would miss that work.
BENCHMARK(BM_QuoteListOf300Ready)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_CustomerChoiceKeystrokeOver5000(benchmark::State &state)
{
    App app;
    app.seed(kCustomers, 0);
    auto window = std::make_unique<QWidget>();
    window->resize(1200, 800);
    window->show();
    // The dialog is opened once and stays open for all iterations. The pending answer is kept in
    // choice and is only settled after the loop.
    auto choice = domain_widgets::pickCustomer(window.get(), *app.repo);
    shared::MDialog *dialog = nullptr;
    // The dialog need not be there when pickCustomer returns, so the wait looks for it and for its
    // list. It also sets the pointer used from here on.
    waitUntil([&] {
        dialog = window->findChild<shared::MDialog *>();
        return dialog && dialog->findChild<QListView *>(QStringLiteral("customerList"));
    });
    auto *search = dialog->findChild<QLineEdit *>(QStringLiteral("customerSearch"));
    int n = 0;
    for (auto _ : state) {
        // One keystroke each: a digit typed ("Klient 1234", one customer) or taken back
        // ("Klient 123", eleven), so each changes what is shown.
        const bool longer = (n++ % 2) == 0;
        search->setText(longer ? QStringLiteral("Klient 1234") : QStringLiteral("Klient 123"));
        // "Klient 123" matches customer 123 and customers 1230 to 1239, eleven in all; "Klient
        // 1234" matches one. As the two counts differ, the list left from the previous text cannot
        // end the wait early.
        const int expected = longer ? 1 : 11;
        waitUntil([&] {
            // The list is looked up again at each check and may be missing or hidden for a while,
            // so the wait does not rely on one view staying in place.
            auto *list = dialog->findChild<QListView *>(QStringLiteral("customerList"));
            return list && list->isVisible() && list->model()->rowCount() == expected;
        });
        benchmark::DoNotOptimize(dialog->grab());
    }
    // Closing the dialog settles the pending choice. Waiting for it lets the pick finish while the
    // window and the Repo it was given still exist.
    dialog->reject();
    test::waitFor(choice);
}
BENCHMARK(BM_CustomerChoiceKeystrokeOver5000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_DiscountChangeShown(benchmark::State &state)
{
    App app;
    const QString quoteId = test::waitFor(app.repo->createQuote(std::nullopt));
    // Twelve glass positions, 1000 to 1550 wide, give the recalculation something to add up. They
    // need no catalogue, and the editor below is given none.
    for (int i = 0; i < 12; ++i) {
        const data::Repo::GlassInput glass{.quoteId = quoteId,
                                           .glassId = QString(),
                                           .name = QStringLiteral("Xham 4-16-4"),
                                           .width = 1000.0 + 50 * i,
                                           .height = 1400,
                                           .pricePerM2 = 45,
                                           .costPerM2 = std::nullopt,
                                           .pieces = 2,
                                           .itemId = std::nullopt};
        test::waitFor(app.repo->saveGlass(glass));
    }
    StayingNavigator navigator;
    auto *page = new features::quotes::QuoteEditorPage(*app.repo, app.company, nullptr, navigator, quoteId);
    page->resize(1440, 900);
    page->show();
    // The quote must be there before the loop, whose wait dereferences it without asking.
    waitUntil([page] { return page->quote().has_value() && !page->isBusy(); });
    auto *discount = page->findChild<shared::MmField *>(QStringLiteral("discountField"));
    int n = 0;
    for (auto _ : state) {
        // The value alternates between 20 and 10, starting with 20, so each iteration after the
        // first changes what the one before it stored.
        const double value = (n++ % 2) ? 10 : 20;
        // The field's signal is emitted directly, without typing into it, so the time starts at
        // the page's reaction to a finished value.
        emit discount->changed(value);
        // The exact comparison works because 10 and 20 have exact double values. The discount is
        // read from the page's quote, so the wait ends only when the page holds the new one.
        waitUntil([page, value] { return !page->isBusy() && page->quote()->discountPct == value; });
        benchmark::DoNotOptimize(page->grab());
    }
    // The page has no parent, so it is deleted by hand, before the navigator and the Repo it
    // refers to go out of scope.
    delete page;
}
BENCHMARK(BM_DiscountChangeShown)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

/** A quote of `count` windows of three fields, each with a bill of 30 catalogue articles and a
 *  unit cost, as the configurator stores them. */
QString bigQuote(App &app, int count)
{
    const std::shared_ptr<const catalog::Catalog> catalog = catalog::Catalog::demo();
    const QString quoteId = test::waitFor(app.repo->createQuote(std::nullopt));
    const std::vector<catalog::CatalogArticle> &articles = catalog->articles();
    for (int i = 0; i < count; ++i) {
        // The width grows by 1 with each position, so no two designs are the same.
        data::Repo::ItemInput input{
            .design = engine::Design::columns(
                {engine::Opening::tiltTurnLeft, engine::Opening::fixed, engine::Opening::tiltTurnRight},
                1800.0 + i, 1400)};
        input.meta.system = QString::fromStdString(catalog->catalogSystems().front().id);
        input.meta.glass = QString::fromStdString(catalog->glass().front().id);
        input.meta.colorIn = QStringLiteral("demo-c-anth");
        input.name = QStringLiteral("Dritare ") + QString::number(i + 1);
        input.qty = 1 + i % 3;
        input.quoteId = quoteId;
        input.unitPrice = 420 + i;
        input.unitCost = 250 + i;
        for (int line = 0; line < 30; ++line) {
            const catalog::CatalogArticle &article = articles[std::size_t(line * 7 + i) % articles.size()];
            input.bom.push_back({{"article_id", article.id},
                                 {"qty", 1.25 + line},
                                 {"unit", article.unit},
                                 {"label", article.name}});
        }
        // Each position is saved by its own call and waited for before the next. This is slow for
        // 100 positions, but it happens before the callers start timing.
        test::waitFor(app.repo->saveItem(input));
    }
    return quoteId;
}

void BM_EditorOf100PositionsShown(benchmark::State &state)
{
    App app;
    const QString quoteId = bigQuote(app, 100);
    const std::shared_ptr<const catalog::Catalog> catalog = catalog::Catalog::demo();
    StayingNavigator navigator;
    // The window is shown before the loop, so its opening is not measured. It is declared after
    // the app and the navigator and is therefore destroyed before them.
    QWidget window;
    window.resize(1440, 900);
    window.show();
    for (auto _ : state) {
        auto *page = new features::quotes::QuoteEditorPage(*app.repo, app.company, catalog, navigator,
                                                           quoteId, &window);
        page->resize(1440, 900);
        page->show();
        // The row of the last position is looked for by its object name, which shows that the rows
        // are built and not only read. The size is checked first because back() needs a list that
        // is not empty.
        waitUntil([page] {
            return page->items().size() == 100 && !page->isBusy() && page->quoteCost().known() &&
                   page->findChild<QWidget *>(QStringLiteral("positionRow_") + page->items().back().id);
        });
        // The material list is worked out here in each iteration, from the cost rows that the wait
        // has made sure are known.
        benchmark::DoNotOptimize(page->quoteCost().materials(*catalog));
        benchmark::DoNotOptimize(page->grab());
        state.PauseTiming();
        delete page;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorOf100PositionsShown)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_EditorReloadOf100Positions(benchmark::State &state)
{
    App app;
    const QString quoteId = bigQuote(app, 100);
    const std::shared_ptr<const catalog::Catalog> catalog = catalog::Catalog::demo();
    StayingNavigator navigator;
    auto *page = new features::quotes::QuoteEditorPage(*app.repo, app.company, catalog, navigator, quoteId);
    page->resize(1440, 900);
    page->show();
    waitUntil([page] { return page->items().size() == 100 && !page->isBusy() && page->quoteCost().known(); });
    for (auto _ : state) {
        // The condition awaited above already holds before a reload, so it cannot tell when one
        // ends; the loaded signal does. The connection is made before load() so that the signal
        // cannot be missed.
        bool loaded = false;
        const QMetaObject::Connection done =
            QObject::connect(page, &features::quotes::QuoteEditorPage::loaded, [&loaded] { loaded = true; });
        page->load();
        waitUntil([&loaded] { return loaded; });
        // The handler refers to a variable of this iteration, so it must be gone before the next
        // one begins.
        QObject::disconnect(done);
        benchmark::DoNotOptimize(page->quoteCost().materials(*catalog));
        benchmark::DoNotOptimize(page->grab());
    }
    delete page;
}
BENCHMARK(BM_EditorReloadOf100Positions)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_RenameRoundTripOf100Positions(benchmark::State &state)
{
    App app;
    const QString quoteId = bigQuote(app, 100);
    StayingNavigator navigator;
    auto *page = new features::quotes::QuoteEditorPage(*app.repo, app.company, catalog::Catalog::demo(),
                                                       navigator, quoteId);
    page->resize(1440, 900);
    page->show();
    waitUntil([page] { return page->items().size() == 100 && !page->isBusy(); });
    // The id is taken once, while the wait below checks index 50 again, which relies on a rename
    // leaving the order of the positions as it is.
    const QString itemId = page->items()[50].id;
    int n = 0;
    for (auto _ : state) {
        // The growing number makes each name new, so the name from the previous iteration cannot
        // end the wait.
        const QString name = QStringLiteral("Dritare kuzhine ") + QString::number(n++);
        // The write is given to the page as a function, so the page runs it and reloads as it does
        // for its own actions. The ids and the name are copied into it; only the app is held by
        // reference, and it outlives the page.
        page->run([&app, quoteId, itemId, name]() { return app.repo->setItemName(quoteId, itemId, name); });
        waitUntil([page, name] { return !page->isBusy() && page->items()[50].name == name; });
        benchmark::DoNotOptimize(page->grab());
    }
    delete page;
}
BENCHMARK(BM_RenameRoundTripOf100Positions)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace
