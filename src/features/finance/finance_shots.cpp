#include "features/finance/finance_shots.h"

#include "app/company.h"
#include "app/invoice_sample.h"
#include "data/repo.h"
#include "features/finance/finance_page.h"
#include "features/shell/navigator.h"
#include "features/shell/services.h"
#include "features/shell/shots.h"
#include "shared/m_segmented.h"
#include "shared/page_cover.h"

#include <QCoro/QCoroTimer>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace mirovel::features::finance {

namespace {

using namespace shell::shot_steps;

/** The parameters of a free invoice. */
Json freeInvoice(const data::Repo &repo, Json customer, Json lines, double vatRate, int days)
{
    return Json{{"p_company", repo.companyId().toStdString()},
                {"p_customer", std::move(customer)},
                {"p_lines", std::move(lines)},
                {"p_vat_rate", vatRate},
                {"p_due_days", days},
                {"p_notes", ""}};
}

/** A payment row of today. */
Json payment(const QString &invoiceId, double amount, const char *kind, const char *method, int monthsAgo = 0)
{
    return Json{{"invoice_id", invoiceId.toStdString()},
                {"amount", amount},
                {"method", method},
                {"kind", kind},
                {"paid_at", QDate::currentDate().addMonths(-monthsAgo).toString(Qt::ISODate).toStdString()}};
}

Json expense(const char *category, double amount, const char *notes, int monthsAgo = 0)
{
    return Json{{"category", category},
                {"amount", amount},
                {"notes", notes},
                {"spent_at", QDate::currentDate().addMonths(-monthsAgo).toString(Qt::ISODate).toStdString()}};
}

/** The invoice of the sample's accepted quote, partly paid; its id. */
QCoro::Task<QString> invoiceAcceptedQuote(data::Repo &repo)
{
    // Named first: GCC 12 cannot take literals or braced lists inside a co_await expression.
    const std::vector<data::QuoteRow> quotes = co_await repo.quotes();
    QString accepted;
    for (const data::QuoteRow &quote : quotes)
        if (accepted.isEmpty() && quote.status == u"accepted")
            accepted = quote.id;
    if (accepted.isEmpty())
        throw std::runtime_error("no accepted quote to invoice");
    const Json fromQuoteParams{{"p_quote", accepted.toStdString()}, {"p_due_days", 15}, {"p_vat_rate", 18}};
    const QString procedure = QStringLiteral("invoice_from_quote");
    const Json fromQuoteId = co_await repo.rpc(procedure, fromQuoteParams);
    const QString fromQuote = QString::fromStdString(fromQuoteId.get<std::string>());
    const Json deposit = payment(fromQuote, 150, "deposit", "bank");
    const Json later = payment(fromQuote, 80, "payment", "cash");
    const QString payments = QStringLiteral("payments");
    co_await repo.insert(payments, deposit);
    co_await repo.insert(payments, later);
    co_return fromQuote;
}

/** Four free invoices (a hotel's, Vjosa's, a repair without customer, Arta's), written in turn; their
 *  ids in that order. */
QCoro::Task<std::vector<QString>> seedFreeInvoices(data::Repo &repo)
{
    const std::vector<data::Customer> customers = co_await repo.customers();
    const auto customerNamed = [&customers](const char *name) {
        for (const data::Customer &customer : customers)
            if (customer.name == QString::fromUtf8(name))
                return Json(customer.id.toStdString());
        return Json();
    };
    const Json hotel = freeInvoice(
        repo, customerNamed("Hotel Drini Sh.p.k."),
        Json::array({Json{{"description", "Montim i dritareve"}, {"qty", 4}, {"unit_price", 35}},
                     Json{{"description", "Transport"}, {"qty", 1}, {"unit_price", 40}},
                     Json{{"description", "Silikon dhe shkumë"}, {"qty", 12}, {"unit_price", 6.5}}}),
        18, 30);
    const Json vjosa = freeInvoice(
        repo, customerNamed("Vjosa Berisha"),
        Json::array({Json{{"description", "Dritare PVC 1200 × 1400"}, {"qty", 1}, {"unit_price", 420}}}), 18,
        15);
    const Json repair = freeInvoice(
        repo, Json(),
        Json::array({Json{{"description", "Riparim dorezash"}, {"qty", 2}, {"unit_price", 15}}}), 0, 0);
    const Json arta = freeInvoice(
        repo, customerNamed("Arta Krasniqi"),
        Json::array({Json{{"description", "Derë hyrëse alumini"}, {"qty", 1}, {"unit_price", 1180}}}), 18,
        10);
    // Written in turn: the list, newest first, would picture invoices of one millisecond in another
    // order every run.
    const std::function<QCoro::Task<QString>(Json)> create = [&repo](Json params) -> QCoro::Task<QString> {
        const QString procedure = QStringLiteral("create_invoice");
        const Json id = co_await repo.rpc(procedure, std::move(params));
        co_return QString::fromStdString(id.get<std::string>());
    };
    co_await QCoro::sleepFor(2ms); // after the invoice of the accepted quote too
    const QList<Json> freeInvoices{hotel, vjosa, repair, arta};
    const std::vector<QString> created = co_await writeInTurn(freeInvoices, create);
    co_return created;
}

/** The sample invoices, payments and expenses the finance pictures show; the id of the invoice made
 *  from the accepted quote. */
QCoro::Task<QString> seedInvoices(shell::ShotTour &tour)
{
    data::Repo &repo = tour.company().repo();
    const QString fromQuote = co_await invoiceAcceptedQuote(repo);
    const std::vector<QString> created = co_await seedFreeInvoices(repo);
    const QString payments = QStringLiteral("payments");
    const QString &hotelId = created[0];
    const QString &vjosaId = created[1];
    const QString &repairId = created[2];
    const QString &artaId = created[3];
    const Json paidInFull = payment(vjosaId, 495.6, "payment", "card");
    const Json artaDeposit = payment(artaId, 300, "deposit", "cash");
    co_await repo.insert(payments, paidInFull);
    co_await repo.insert(payments, artaDeposit);
    // Earlier months of collections for the summary's chart, a refund among them.
    const Json earlier[] = {
        payment(artaId, 220, "payment", "bank", 1), payment(artaId, 140, "payment", "cash", 2),
        payment(artaId, 60, "refund", "cash", 2), payment(artaId, 310, "payment", "bank", 4)};
    for (const Json &row : earlier)
        co_await repo.insert(payments, row);
    const QString expenses = QStringLiteral("expenses");
    const Json spent[] = {expense("rent", 450, "Qiraja e punëtorisë"), expense("fuel", 86.4, "Karburant"),
                          expense("materials", 1240, "Profile PVC", 1),
                          expense("salaries", 1800, "Pagat e muajit", 2)};
    for (const Json &row : spent)
        co_await repo.insert(expenses, row);
    const Json cancelled{{"status", "cancelled"}};
    const QString invoices = QStringLiteral("invoices");
    co_await repo.update(invoices, repairId, cancelled);
    // Two of them issued weeks ago and past their due day, for Needs attention and the lists.
    const QDate today = QDate::currentDate();
    const QList<app::SampleInvoiceDays> backdated{{hotelId, today.addDays(-45), today.addDays(-15)},
                                                  {artaId, today.addDays(-24), today.addDays(-4)}};
    if (!co_await app::dateSampleInvoices(tour.backend(), backdated))
        throw std::runtime_error("the sample invoices could not be dated back");
    co_return fromQuote;
}

/** The summary (as the owner and as a sales member), the job profits and the expenses. */
QCoro::Task<> summaryAndExpenses(shell::ShotTour &tour)
{
    QWidget *window = tour.window();
    data::Repo &repo = tour.company().repo();
    shell::CompanyServices &company = tour.company();
    using features::finance::FinancePage;
    const auto page = [window] { return window->findChild<FinancePage *>(); };
    const std::function<QCoro::Task<>()> openSummary =
        tabOpener<FinancePage>(tour, shell::Module::finance, FinancePage::summaryTab, {"summaryChart"});
    co_await tour.everyLook(QStringLiteral("finance-summary"), openSummary);
    // The summary as a sales member sees it (three tabs, no expense figure), over the window.
    app::Company salesMember = company.company();
    salesMember.role = engine::roles::Sales;
    auto salesPage = std::make_shared<QPointer<QWidget>>();
    const std::function<QCoro::Task<>()> openSalesSummary = [&repo, salesMember, window,
                                                             salesPage]() -> QCoro::Task<> {
        closeDialogs();
        delete salesPage->data();
        *salesPage = new FinancePage(repo, salesMember);
        shared::coverWindow(window, *salesPage);
        // Named first: GCC 12 destroys a temporary inside a co_await expression twice, and this
        // one holds a share of salesPage.
        const std::function<bool()> shown = [salesPage] {
            return *salesPage && find<QWidget>(*salesPage, "summaryChart");
        };
        co_await until(shown);
    };
    co_await tour.everyLook(QStringLiteral("finance-summary-sales"), openSalesSummary);
    delete salesPage->data();
    const std::function<QCoro::Task<>()> openProfit = tabOpener<FinancePage>(
        tour, shell::Module::finance, FinancePage::profitTab, {"profitTable", "profitEmpty"});
    co_await tour.everyLook(QStringLiteral("finance-profit"), openProfit);
    const std::function<QCoro::Task<>()> openExpenses =
        tabOpener<FinancePage>(tour, shell::Module::finance, FinancePage::expensesTab, {"expensesTable"});
    co_await tour.everyLook(QStringLiteral("finance-expenses"), openExpenses);
    const std::function<QCoro::Task<>()> openExpenseForm = [&openExpenses, page]() -> QCoro::Task<> {
        co_await openExpenses();
        page()->editExpense();
        co_await until([] { return inDialogs<QWidget>("field_order_id") != nullptr; });
    };
    co_await tour.everyLook(QStringLiteral("finance-expense-form"), openExpenseForm);
    closeDialogs();
}

/** The invoices: the list, one invoice and its payment form, the debts and the new invoice forms. */
QCoro::Task<> invoices(shell::ShotTour &tour, QString fromQuote)
{
    QWidget *window = tour.window();
    shell::Navigator &root = tour.navigator();
    using features::finance::FinancePage;
    const auto page = [window] { return window->findChild<FinancePage *>(); };
    const std::function<QCoro::Task<>()> openList =
        tabOpener<FinancePage>(tour, shell::Module::finance, FinancePage::invoicesTab, {"invoicesTable"});
    co_await tour.everyLook(QStringLiteral("finance-invoices"), openList);
    const std::function<QCoro::Task<>()> openDetail = [&root, page, fromQuote]() -> QCoro::Task<> {
        closeDialogs();
        root.goTo(shell::Module::finance);
        co_await until([page] { return page() != nullptr; });
        page()->showInvoice(fromQuote);
        co_await until([page] { return page() && find<QWidget>(page(), "invoicePay") != nullptr; });
    };
    co_await tour.wideAndNarrow(QStringLiteral("finance-invoice-detail"), openDetail);
    const std::function<QCoro::Task<>()> openPayment = [&openDetail, page]() -> QCoro::Task<> {
        co_await openDetail();
        click(page(), "invoicePay");
        co_await until([] { return inDialogs<QWidget>("field_amount") != nullptr; });
    };
    co_await tour.everyLook(QStringLiteral("finance-payment-form"), openPayment);
    closeDialogs();
    const std::function<QCoro::Task<>()> openDebts =
        tabOpener<FinancePage>(tour, shell::Module::finance, FinancePage::debtsTab, {"debtsTable"});
    co_await tour.everyLook(QStringLiteral("finance-debts"), openDebts);
    const std::function<QCoro::Task<>()> openNewFromQuote = [&openList, page]() -> QCoro::Task<> {
        co_await openList();
        page()->newInvoice();
        co_await until([] { return inDialogs<QWidget>("newInvoice") != nullptr; });
    };
    co_await tour.everyLook(QStringLiteral("finance-new-invoice-quote"), openNewFromQuote);
    const std::function<QCoro::Task<>()> openNewFree = [&openNewFromQuote]() -> QCoro::Task<> {
        co_await openNewFromQuote();
        if (auto *mode = inDialogs<shared::MSegmented>("invoiceMode"))
            emit mode->changed(false);
        if (auto *description = inDialogs<QLineEdit>("lineDescription"))
            description->setText(QStringLiteral("Montim i dritareve"));
        if (auto *qty = inDialogs<QLineEdit>("lineQty"))
            qty->setText(QStringLiteral("4"));
        if (auto *price = inDialogs<QLineEdit>("linePrice"))
            price->setText(QStringLiteral("35"));
    };
    co_await tour.everyLook(QStringLiteral("finance-new-invoice-free"), openNewFree);
    closeDialogs();
    co_await tour.settle();
    root.goTo(shell::Module::dashboard);
}

/** The finance module over invoices in every state, payments over six months and expenses: the
 *  summary, the list, an invoice with its payments, the payment form, the debts, and the
 *  new-invoice dialog from a quote and as free lines. */
QCoro::Task<> visitFinance(shell::ShotTour &tour)
{
    const QString fromQuote = co_await seedInvoices(tour);
    co_await summaryAndExpenses(tour);
    co_await invoices(tour, fromQuote);
}

} // namespace

void registerShots(shell::ShotsRegistry &shots)
{
    shots.add({.id = QStringLiteral("finance"), .visit = visitFinance});
}

} // namespace mirovel::features::finance
