// The finance page over 1,000 invoices on the embedded service (in-process, a SQLite file, as the app
// runs by default), shown at 1440 × 900:
// - the Invoices tab: read, model, first frame (laid out and painted);
// - the Debts tab: read of the open invoices, grouped, first frame;
// - the invoice PDF of 60 lines (built as the detail's PDF button builds it, off any screen), with the
//   file's size as a counter.

#include "backend/rows.h"
#include "backend/service.h"
#include "backend/store.h"
#include "data/repo.h"
#include "documents/invoice_pdf.h"
#include "documents/sample_invoice.h"
#include "embedded_company.h"
#include "features/finance/finance_page.h"
#include "shared/m_table.h"
#include "shared/page.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace mirovel;

constexpr int kInvoices = 1'000;
constexpr int kCustomers = 200;

using bench::waitUntil;

/** The embedded company with 200 customers and 1,000 invoices of 3 lines, a third paid, a third in
 *  part. */
struct App : bench::EmbeddedCompany
{
    App()
    {
        const std::string companyId = company.id.toStdString();
        test::waitFor(transport->onServiceThread([companyId](backend::Service &service) {
            backend::Store &db = service.store();
            db.transaction([&] {
                QList<Json> customers;
                for (int i = 0; i < kCustomers; ++i)
                    customers.append(
                        Json{{"id", "00000000-0000-4000-8000-" + std::to_string(100000000000 + i)},
                             {"company_id", companyId},
                             {"name", "Klient " + std::to_string(i)},
                             {"phone", "044 " + std::to_string(100000 + i)}});
                backend::insertRows(db, QStringLiteral("customers"), customers);
                QList<Json> invoices;
                for (int i = 0; i < kInvoices; ++i) {
                    const double total = 100 + (i * 37) % 5000;
                    const double paid = i % 3 == 0 ? total : i % 3 == 1 ? total / 2 : 0;
                    Json lines = Json::array();
                    for (int l = 0; l < 3; ++l)
                        lines.push_back(Json{{"position", l + 1},
                                             {"description", "Dritare PVC " + std::to_string(l)},
                                             {"qty", 1},
                                             {"unit_price", total / 3},
                                             {"total", total / 3}});
                    invoices.append(Json{{"company_id", companyId},
                                         {"customer_id", "00000000-0000-4000-8000-" +
                                                             std::to_string(100000000000 + i % kCustomers)},
                                         {"number", "F-2026-" + std::to_string(10000 + i)},
                                         {"status", paid >= total ? "paid"
                                                    : paid > 0    ? "partial"
                                                                  : "open"},
                                         {"issue_date", "2026-03-01"},
                                         {"due_date", i % 2 ? "2026-03-15" : "2026-12-31"},
                                         {"lines", lines},
                                         {"subtotal", total},
                                         {"vat_rate", 0},
                                         {"vat", 0},
                                         {"total", total},
                                         {"paid", paid}});
                }
                for (qsizetype from = 0; from < invoices.size(); from += 250)
                    backend::insertRows(db, QStringLiteral("invoices"), invoices.mid(from, 250));
                return Json();
            });
            return Json();
        }));
    }
};

/** Lays out and paints the whole page as the screen would. */
void paint(QWidget *page)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    benchmark::DoNotOptimize(page->grab());
}

/** Shows the tab on a new page and waits for its table of `rows` rows. */
void firstFrame(benchmark::State &state, features::finance::FinancePage::Tab tab, const char *table, int rows)
{
    App app;
    for (auto _ : state) {
        auto *page = new features::finance::FinancePage(*app.repo, app.company);
        page->resize(1440, 900);
        page->show();
        page->setTab(tab);
        waitUntil([page, table, rows] {
            auto *shown = page->findChild<shared::MTable *>(QString::fromLatin1(table));
            return shown && shown->model() && shown->model()->rowCount() == rows;
        });
        paint(page);
        state.PauseTiming();
        delete page;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_InvoicesTabOf1000(benchmark::State &state)
{
    firstFrame(state, features::finance::FinancePage::invoicesTab, "invoicesTable", kInvoices);
}
BENCHMARK(BM_InvoicesTabOf1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_DebtsTabOf1000(benchmark::State &state)
{
    // The open and partly paid two thirds, grouped by their 200 customers.
    firstFrame(state, features::finance::FinancePage::debtsTab, "debtsTable", kCustomers);
}
BENCHMARK(BM_DebtsTabOf1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_InvoicePdfOf60Lines(benchmark::State &state)
{
    const documents::InvoiceDocument document = documents::sampleInvoice(l10n::Lang::en, 60);
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray pdf = documents::invoicePdf(document);
        size = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_InvoicePdfOf60Lines)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
