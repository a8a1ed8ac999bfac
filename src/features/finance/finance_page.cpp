/*
 * Runs the finance tabs and the reads and writes started from them. Three fields decide what is
 * shown: the tab, the summary's range and the open invoice's id; the methods that change them end
 * in rebuild(), and build() turns them into a widget. Forms and documents are coroutines that
 * start from a click, wait for the repo or a dialog, and then write through run() or show a toast.
 * The page can be destroyed during such a wait, so they hold a QPointer to it and test that before
 * touching a member again.
 */
#include "features/finance/finance_page.h"

#include "data/repo.h"
#include "data/row_reading.h"
#include "data/run_off_thread.h"
#include "documents/invoice_pdf.h"
#include "features/finance/expenses_tab.h"
#include "features/finance/finance_texts.h"
#include "features/finance/invoice_detail.h"
#include "features/finance/invoice_lists.h"
#include "features/finance/invoice_status.h"
#include "features/finance/new_invoice_dialog.h"
#include "features/finance/profit_tab.h"
#include "features/finance/summary_tab.h"
#include "l10n/strings_scope.h"
#include "shared/form.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/m_tabs.h"
#include "shared/page.h"
#include "shared/run_action.h"
#include "shared/save_file_io.h"
#include "shared/scroll_column.h"
#include "shared/toast.h"

#include <QDebug>
#include <QPointer>
#include <QVBoxLayout>

namespace mirovel::features::finance {

namespace {

using l10n::currentS;

/** Quote ids asked for in one read of their invoices. */
constexpr qsizetype kIdsPerRead = 100;

/** An invoice with all of its customer and its payments, oldest first. */
struct InvoiceWithPayments
{
    Json invoice;
    Json payments;
};

// Takes the id by value, since the coroutine still needs it for the payments after the first read
// has suspended it. An invoice that is not found ends in an exception, so the caller never gets a
// result without an invoice row.
QCoro::Task<InvoiceWithPayments> readInvoice(data::Repo &repo, QString id)
{
    data::Repo::RowsQuery invoiceQuery;
    invoiceQuery.select = QStringLiteral("*, customers(*)");
    invoiceQuery.eq["id"] = id.toStdString();
    invoiceQuery.limit = 1;
    // Table names are put in a local before each co_await because GCC 12 cannot take a literal
    // inside such an expression.
    const QString invoices = QStringLiteral("invoices");
    const Json found = co_await repo.rows(invoices, invoiceQuery);
    if (!found.is_array() || found.empty())
        throw std::runtime_error("The invoice is no longer there.");
    data::Repo::RowsQuery paymentQuery;
    paymentQuery.eq["invoice_id"] = id.toStdString();
    // Payments of one day in the order they were recorded (the service breaks the last ties by id).
    paymentQuery.order = QStringLiteral("paid_at");
    paymentQuery.orderThen = {QStringLiteral("created_at")};
    paymentQuery.ascending = true;
    const QString payments = QStringLiteral("payments");
    Json paid = co_await repo.rows(payments, paymentQuery);
    co_return InvoiceWithPayments{found.front(), std::move(paid)};
}

/** The invoices of exactly these quotes, asked for a hundred ids at a time. */
QCoro::Task<Json> invoicesOfQuotes(data::Repo &repo, QStringList quoteIds)
{
    Json all = Json::array();
    // With 250 ids this makes three reads, of 100, 100 and 50, since mid() stops at the end of the
    // list. With no ids it makes none and the result is an empty array, so a filter with an empty
    // id list is never sent.
    for (qsizetype first = 0; first < quoteIds.size(); first += kIdsPerRead) {
        data::Repo::RowsQuery query;
        query.select = QStringLiteral("id, quote_id, status");
        Json ids = Json::array();
        for (const QString &id : quoteIds.mid(first, kIdsPerRead))
            ids.push_back(id.toStdString());
        query.in["quote_id"] = std::move(ids);
        const QString table = QStringLiteral("invoices");
        const Json rows = co_await repo.rows(table, query);
        for (const Json &row : rows)
            all.push_back(row);
    }
    co_return all;
}

} // namespace

FinancePage::FinancePage(data::Repo &repo, const app::Company &company, std::function<QDateTime()> now,
                         QWidget *parent)
    : TabbedPage(QStringLiteral("finance"), QStringLiteral("financeNew"), parent), m_repo(repo),
      m_company(company), m_now(std::move(now))
{
    // One button serves two purposes, and the tab is looked at on the click, not when the
    // connection is made. The returned tasks are not awaited; the coroutines look after the page's
    // lifetime themselves.
    connect(action(), &QAbstractButton::clicked, this, [this] {
        if (m_tab == expensesTab)
            editExpense();
        else
            newInvoice();
    });
    connect(tabs(), &shared::MTabs::changed, this, &FinancePage::setTab);
    // The rebuild has to follow setTexts(), which always labels the button for a new invoice;
    // build() then puts the expense text back when the Expenses tab is shown.
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, [this] {
        setTexts();
        rebuild();
    });
    setTexts();
    rebuild();
}

bool FinancePage::seesCosts() const
{
    // Both sides are bit masks, so one shared bit is enough.
    return (m_company.role & engine::roles::COST) != 0;
}

void FinancePage::setTab(int tab)
{
    // The two cost tabs come last in the enum, so one upper bound shuts them off: without a cost
    // role the last tab is debtsTab (2), and 3 or 4 changes nothing. A new tab open to everyone
    // has to go before expensesTab, or this bound and the labels in setTexts() no longer agree.
    const int last = seesCosts() ? profitTab : debtsTab;
    if (tab < summaryTab || tab > last)
        return;
    tabs()->setIndex(tab);
    m_tab = tab;
    // Cleared even when the tab stays the same, which is how the detail's back action returns to
    // the list: it calls setTab(invoicesTab).
    m_openInvoice.clear();
    rebuild();
}

void FinancePage::setSummaryRange(int range)
{
    // Values outside the SummaryRange enum are dropped here, because build() casts the number back
    // without a check.
    if (range < int(SummaryRange::thisMonth) || range > int(SummaryRange::allTime))
        return;
    m_range = range;
    rebuild();
}

void FinancePage::showInvoice(const QString &id)
{
    // Sets the tab directly instead of calling setTab(), which would clear the open invoice and
    // rebuild once for the list. The id is stored after the tab bar is moved and before rebuild(),
    // which needs it to choose the detail.
    m_tab = invoicesTab;
    tabs()->setIndex(m_tab);
    m_openInvoice = id;
    rebuild();
}

void FinancePage::setTexts()
{
    const l10n::S &s = currentS();
    header()->setTitle(s.mFinance());
    action()->setText(texts::newInvoice(s));
    // The labels must stand in the order of the Tab enum, because their positions are used as tab
    // numbers.
    QStringList labels{texts::summary(s), texts::invoicesTab(s), texts::debts(s)};
    if (seesCosts())
        labels << texts::expenses(s) << texts::profitPerJob(s);
    tabs()->setLabels(labels);
    tabs()->setIndex(m_tab);
}

QWidget *FinancePage::build(QWidget *parent)
{
    // The shown tab is made afresh for every tab, open invoice and reload: nothing is kept between
    // loads.
    action()->setText(m_tab == expensesTab ? texts::newExpense(currentS()) : texts::newInvoice(currentS()));
    // Shown on the invoice list and on Expenses only; an open invoice, the summary, the debts and
    // the profits have nothing to create.
    action()->setVisible((m_tab == invoicesTab && m_openInvoice.isEmpty()) || m_tab == expensesTab);
    // The callbacks given to the tabs test this pointer, so one that arrives after the page is
    // gone does nothing.
    const QPointer<FinancePage> self(this);
    switch (m_tab) {
    case summaryTab:
        return new SummaryTab(
            m_repo, m_company, SummaryRange(m_range), m_now(),
            [self](SummaryRange range) {
                if (self)
                    self->setSummaryRange(int(range));
            },
            [self](const QString &id) {
                if (self)
                    self->showInvoice(id);
            },
            parent);
    case invoicesTab:
        if (!m_openInvoice.isEmpty())
            return detail(parent);
        {
            auto *list = makeInvoiceList(
                m_repo, m_now,
                [self] {
                    if (self)
                        self->newInvoice();
                },
                parent);
            connect(list, &shared::TablePageView::activated, this, &FinancePage::showInvoice);
            return list;
        }
    case debtsTab:
        return new DebtsTab(
            m_repo, m_now,
            [self](const QString &id) {
                if (self)
                    self->showInvoice(id);
            },
            parent);
    case expensesTab: {
        auto *list = makeExpenseList(
            m_repo,
            [self] {
                if (self)
                    self->editExpense();
            },
            parent);
        // The signal carries only an id, so the full row is looked up in the list that sent it; an
        // id without a row opens no form. editExpense takes its row by value, so the form does not
        // depend on the list staying alive.
        connect(list, &shared::TablePageView::activated, this, [self, list](const QString &id) {
            if (const Json *row = list->row(id); self && row)
                self->editExpense(*row);
        });
        return list;
    }
    case profitTab:
        return new ProfitTab(m_repo, m_company, parent);
    default:
        return later(parent);
    }
}

QWidget *FinancePage::later(QWidget *parent)
{
    auto *text = new shared::MLabel(texts::comesLater(currentS()), theme::MText::body(),
                                    theme::ColorRole::ink3, parent);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    text->setParent(box);
    text->setObjectName(QStringLiteral("financeLater"));
    column->addWidget(text);
    column->addStretch(1);
    return box;
}

QWidget *FinancePage::detail(QWidget *parent)
{
    data::Repo *repo = &m_repo;
    // The id is copied, so the load reads the invoice it was started for even if m_openInvoice
    // changes meanwhile.
    const QString id = m_openInvoice;
    const QPointer<FinancePage> self(this);
    auto *loader = new shared::Loader<InvoiceWithPayments>(
        [repo, id] { return readInvoice(*repo, id); },
        [self](const InvoiceWithPayments &loaded, auto) -> QWidget * {
            InvoiceDetailActions actions;
            actions.back = [self] {
                if (self)
                    self->setTab(invoicesTab);
            };
            // Captures the payments as well as the invoice, because the form's starting values are
            // worked out from both. The PDF actions need the invoice alone.
            actions.recordPayment = [self, loaded] {
                if (self)
                    self->recordPayment(loaded.invoice, loaded.payments);
            };
            actions.preview = [self, invoice = loaded.invoice] {
                if (self)
                    self->previewPdf(invoice);
            };
            actions.pdf = [self, invoice = loaded.invoice] {
                if (self)
                    self->savePdf(invoice);
            };
            return invoiceDetail(loaded.invoice, loaded.payments,
                                 self ? self->m_now() : QDateTime::currentDateTime(), actions);
        },
        parent);
    loader->setObjectName(QStringLiteral("invoiceLoader"));
    return loader;
}

QCoro::Task<> FinancePage::newInvoice()
{
    const QPointer<FinancePage> self(this);
    data::Repo *repo = &m_repo;
    // Declared outside the try block because the dialog needs them after it; `read` tells a failed
    // load from one that found no quotes, which still opens the dialog.
    std::vector<data::QuoteRow> offered;
    double vatRate = 0;
    bool read = false;
    try {
        const std::vector<data::QuoteRow> candidates = invoiceableQuotes(co_await repo->quotes());
        QStringList ids;
        for (const data::QuoteRow &quote : candidates)
            ids << quote.id;
        // The invoices of exactly these quotes: a read of the newest invoices would leave out an
        // invoice made long ago, and its quote would be offered again.
        const Json invoices = co_await invoicesOfQuotes(*repo, ids);
        offered = withoutInvoice(candidates, invoices);
        vatRate = (co_await repo->company()).vatRate;
        read = true;
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("INVOICE_ERROR: ") + QString::fromUtf8(error.what());
    }
    // Tested before the failure toast as well, since that needs the page as its parent.
    if (!self)
        co_return;
    if (!read) {
        shared::showMToast(this, currentS().somethingWrong(), true);
        co_return;
    }
    const std::optional<QString> id = co_await showNewInvoice(this, std::move(offered), *repo, vatRate);
    // An empty result means no invoice was created, so the page stays as it is.
    if (!self || !id)
        co_return;
    countReload();
    showInvoice(*id);
}

QCoro::Task<> FinancePage::recordPayment(Json invoice, Json payments)
{
    const QPointer<FinancePage> self(this);
    // A copy, not a reference: the form, its validation and the final message keep one language
    // even if it is switched while the form is open.
    const l10n::S s = currentS();
    shared::FormOptions options;
    options.initial = paymentInitial(invoice, payments, m_now().date());
    options.validate = [s](const shared::FormValues &values) { return paymentProblem(values, s); };
    const std::optional<shared::FormValues> values =
        co_await shared::showForm(this, paymentFields(s), texts::recordPayment(s), options);
    if (!self || !values)
        co_return;
    const Json row = paymentRow(*values, invoice, m_repo.userId());
    data::Repo *repo = &m_repo;
    // The captured repo and row live in the lambda object, not in the coroutine it starts, so
    // `write` stays a named local until run() has been awaited.
    const std::function<QCoro::Task<>()> write = [repo, row]() -> QCoro::Task<> {
        const QString table = QStringLiteral("payments");
        const Json stored = co_await repo->insert(table, row);
        Q_UNUSED(stored);
    };
    co_await run(write, texts::paymentRecorded(s));
}

QCoro::Task<> FinancePage::savePdf(Json invoice)
{
    co_await invoiceDocument(std::move(invoice), false);
}

QCoro::Task<> FinancePage::previewPdf(Json invoice)
{
    co_await invoiceDocument(std::move(invoice), true);
}

QCoro::Task<> FinancePage::invoiceDocument(Json invoice, bool preview)
{
    const QPointer<FinancePage> self(this);
    data::Repo *repo = &m_repo;
    const l10n::S s = currentS();
    const QString name = documents::invoiceFileName(QString::fromStdString(invoice.value("number", "")), s);
    // Nothing is read until this function is called, by the preview or by the save branch below.
    // The company, images and lines are gathered first and moved into the job, so the work off the
    // UI thread uses its own document and not the repo.
    const std::function<QCoro::Task<QByteArray>()> build = [repo, invoice, s]() -> QCoro::Task<QByteArray> {
        documents::InvoiceDocument document;
        document.company = co_await repo->company();
        document.images = co_await repo->assets();
        document.invoice = invoice;
        document.lines = documents::invoiceLines(invoice.value("lines", Json()));
        document.s = s;
        auto work = [document = std::move(document)] { return documents::invoicePdf(document); };
        co_return co_await data::runOffThread(std::move(work));
    };
    bool failed = false;
    try {
        if (preview) {
            co_await shared::previewPdf(build, this, name);
        } else {
            QByteArray bytes = co_await build();
            // If the page went away while the PDF was being built, the bytes are dropped and
            // nothing is saved.
            if (self)
                co_await shared::saveFile(std::move(bytes), name, this);
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("PDF_ERROR: ") + QString::fromUtf8(error.what());
        failed = true;
    }
    // The toast waits until after the try block, where one test covers both branches and a page
    // that is gone gets no message.
    if (self && failed)
        shared::showMToast(this, s.somethingWrong(), true);
}

QCoro::Task<> FinancePage::editExpense(Json row)
{
    const QPointer<FinancePage> self(this);
    data::Repo *repo = &m_repo;
    const l10n::S s = currentS();
    // An empty id marks a new expense from here on: a null row gives one, and the choice between
    // insert and update below rests on it.
    const QString id = row.is_object() ? data::textOrEmpty(row, "id") : QString();
    const QString storedOrder = row.is_object() ? data::textOrEmpty(row, "order_id") : QString();
    // Read before the form opens, with the stored order passed along so that its label is known
    // even when it is not among the offered ones.
    const auto [orders, keptLabel] = co_await expenseOrders(*repo, storedOrder);
    if (!self)
        co_return;
    ExpenseForm form = expenseForm(row, orders, keptLabel, m_now().date(), s);
    const std::optional<shared::FormValues> values =
        co_await shared::showForm(this, form.fields, form.title, form.options);
    if (!self || !values)
        co_return;
    const QString table = QStringLiteral("expenses");
    std::function<QCoro::Task<>()> write;
    // Deletion is tested first, since it needs only the id and no row built from the values.
    if (values->isDelete()) {
        write = [repo, table, id]() -> QCoro::Task<> { co_await repo->remove(table, id); };
    } else if (id.isEmpty()) {
        // With no user id the creator is passed as an empty string.
        const Json inserted = expenseRow(*values, repo->userId().value_or(QString()));
        write = [repo, table, inserted]() -> QCoro::Task<> {
            const Json stored = co_await repo->insert(table, inserted);
            Q_UNUSED(stored);
        };
    } else {
        // The creator is given for new expenses only, so an edit passes an empty one.
        const Json changed = expenseRow(*values, QString());
        write = [repo, table, id, changed]() -> QCoro::Task<> { co_await repo->update(table, id, changed); };
    }
    // No text is passed, so success is reported with the general "Saved", unlike a payment, which
    // brings its own.
    co_await run(write);
}

} // namespace mirovel::features::finance
