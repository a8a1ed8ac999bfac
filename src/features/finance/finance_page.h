#pragma once

#include "app/company.h"
#include "engine/json.h"
#include "features/shell/tabbed_page.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>

namespace mirovel::data {
class Repo;
}

namespace mirovel::features::finance {

/** The company's money: Summary, Invoices (or the open invoice's detail), Debts, and for members
 *  who may see costs Expenses and Profit per job. The page writes payments only (invoices are the
 *  service's); every action runs without a busy flag, reloads the shown tab and says "Saved" or
 *  the given text, or the shared failure text. The summary's figures are the service's, counted over
 *  every row, and so are the profits of the jobs; expenses are the one table it writes besides payments.
 *
 *  Object names: financePage, financeHeader, financeNew, financeTabs, financeContent (the column
 *  holding the shown tab's widget; its children are the tab's own: summary…, invoices…, debts…,
 *  expenses…, profit…, invoiceLoader and invoiceDetail…, financeLater). */
class FinancePage : public shell::TabbedPage
{
    Q_OBJECT
public:
    enum Tab { summaryTab = 0, invoicesTab = 1, debtsTab = 2, expensesTab = 3, profitTab = 4 };

    /** `now`: the local time now (tests hand in a fixed one). */
    FinancePage(
        data::Repo &repo, const app::Company &company,
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); },
        QWidget *parent = nullptr);

    /** Members with the role owner, admin or accountant see expenses and profits. */
    bool seesCosts() const;
    int tab() const { return m_tab; }
    /** Shows a tab and closes the open invoice. */
    void setTab(int tab);
    /** The invoice whose detail the Invoices tab shows; empty for the list. */
    QString openInvoice() const { return m_openInvoice; }
    /** Shows the detail of an invoice in the Invoices tab. */
    void showInvoice(const QString &id);
    /** The summary's period (SummaryRange); a change shows the summary afresh. */
    int summaryRange() const { return m_range; }
    void setSummaryRange(int range);

    /** Reads the quotes that may still be invoiced and opens the new-invoice dialog; a created
     *  invoice opens in the Invoices tab. A failed read says so. */
    QCoro::Task<> newInvoice();
    /** Asks for a payment of `invoice` (its row; `payments` its payments) and records it. */
    QCoro::Task<> recordPayment(Json invoice, Json payments);
    /** Saves `invoice` (with its customer) as "invoice-<number>.pdf" in the screen's language, built off the
     * UI thread. */
    QCoro::Task<> savePdf(Json invoice);
    /** Shows `invoice` in the PDF preview, to print, open in the system's viewer or save as
     *  "invoice-<number>.pdf" in the screen's language; built off the UI thread. */
    QCoro::Task<> previewPdf(Json invoice);
    /** Opens the expense form for `row` (null for a new expense) and writes what it gives: the row
     *  inserted or updated, or deleted at once without a further question. */
    QCoro::Task<> editExpense(Json row = nullptr);

protected:
    QWidget *build(QWidget *parent) override;

private:
    void setTexts();
    QWidget *later(QWidget *parent);
    QWidget *detail(QWidget *parent);
    /** The invoice's PDF shown in the preview or saved; a failure says so in a toast. */
    QCoro::Task<> invoiceDocument(Json invoice, bool preview);

    data::Repo &m_repo;
    app::Company m_company;
    std::function<QDateTime()> m_now;
    int m_tab = summaryTab;
    int m_range = 0;
    QString m_openInvoice;
};

} // namespace mirovel::features::finance
