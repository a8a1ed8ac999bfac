/*
 * Drives the finance page as a user would, through its tabs, lists, invoice detail, payment dialog
 * and PDF output, and checks the widgets' text against the rows in the store. Invoices are issued
 * through the service, then setRow changes single columns to reach states such as overdue or
 * cancelled without waiting for them. The page loads asynchronously, so the helpers wait for a
 * table or a detail to appear, and widgets are looked up again after an action that reloads the
 * page. Questions for a file name are answered in advance through DialogSeam.
 */
#include "features/finance/finance_page.h"
#include "features/finance/invoice_lists.h"
#include "finance_fixture.h"
#include "shared/form.h"
#include "shared/m_button.h"
#include "shared/m_chip.h"
#include "shared/m_label.h"
#include "shared/m_table.h"
#include "shared/m_tabs.h"
#include "shared/page.h"
#include "shared/save_file_io.h"
#include "shared/table_page.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>

namespace mirovel::features::finance {
namespace {

using shared::DialogSeam;
using shared::LoaderView;
using test::FinanceFixture;

// The helpers take the page they work on, because one test may open several pages with different
// roles or widths.
class FinancePageTest : public FinanceFixture
{
protected:
    // The role is set on a copy of the company, so m_company stays the same for the next page a
    // test opens.
    FinancePage *open(engine::RoleSet role = engine::roles::Owner, int width = 1200)
    {
        app::Company company = m_company;
        company.role = role;
        return showPage(new FinancePage(*m_repo, company, [] { return QDateTime::currentDateTime(); }), width,
                        900);
    }

    /** The model of the shown tab's table, once its rows are loaded. */
    shared::MTableModel *tableOf(FinancePage *page, const char *name) { return loadedTable(page, name); }

    /** The detail of the page's open invoice, once loaded. */
    QWidget *detailOf(FinancePage *page)
    {
        QWidget *detail = nullptr;
        (void)waitUntil([&] {
            // Searched again on each poll, since a reload may build a new detail. For the same
            // reason a pointer returned earlier should not be used after a payment.
            detail = page->findChild<QWidget *>(QStringLiteral("invoiceDetail"));
            return detail && detail->isVisible();
        });
        // Null when no detail was found; one that was found but stayed hidden until the wait ended
        // is still returned.
        return detail;
    }

    // Gives an empty text when the detail or its chip is missing, so it can be polled inside
    // waitUntil while the page reloads.
    QString chipOf(FinancePage *page)
    {
        QWidget *detail = detailOf(page);
        auto *chip = detail ? detail->findChild<shared::MChip *>(QStringLiteral("invoiceChip")) : nullptr;
        return chip ? chip->text() : QString();
    }

    /** Gives the invoices distinct creation times, the first the oldest. */
    void createdAt(const QStringList &ids)
    {
        // The index becomes the seconds, padded to two digits so that text order equals time
        // order: the third id gets 10:00:02. The scheme holds for up to 60 ids.
        for (int i = 0; i < ids.size(); ++i)
            setRow(QStringLiteral("invoices"), ids[i],
                   Json{{"created_at", QStringLiteral("2026-01-01T10:00:%1.000Z")
                                           .arg(i, 2, 10, QLatin1Char('0'))
                                           .toStdString()}});
    }

    // A date on this machine's calendar in the form the store uses; a negative offset lies in the
    // past.
    QString today(int offset = 0) const { return QDate::currentDate().addDays(offset).toString(Qt::ISODate); }
};

// Covers which tabs a role sees, when the button for a new entry shows, and that switching tabs
// closes an open invoice.
TEST_F(FinancePageTest, TabsFollowTheRoleAndEveryTabChangeShowsTheList)
{
    FinancePage *sales = open(engine::roles::Sales);
    auto *tabs = find<shared::MTabs>(QStringLiteral("financeTabs"));
    EXPECT_EQ(tabs->labels(), (QStringList{"Summary", "Invoices", "Debts"}));
    EXPECT_FALSE(sales->seesCosts());
    // Asking for a tab the role does not have must end on the summary, not on a hidden page.
    sales->setTab(FinancePage::expensesTab);
    EXPECT_EQ(sales->tab(), FinancePage::summaryTab);

    FinancePage *owner = open(engine::roles::Owner);
    // The tabs found above belong to the sales page, so they are looked up again for the owner's.
    tabs = find<shared::MTabs>(QStringLiteral("financeTabs"));
    EXPECT_EQ(tabs->labels(), (QStringList{"Summary", "Invoices", "Debts", "Expenses", "Profit per job"}));
    auto *newButton = find<shared::MButton>(QStringLiteral("financeNew"));
    // The button follows what is shown: hidden on the summary, visible on the invoice list, hidden
    // again once a detail takes the list's place.
    EXPECT_FALSE(newButton->isVisibleTo(owner));
    owner->setTab(FinancePage::invoicesTab);
    EXPECT_TRUE(newButton->isVisibleTo(owner));

    const QString id = issue(Json::array({line("Montim", 1, 100)}));
    owner->showInvoice(id);
    ASSERT_TRUE(detailOf(owner));
    EXPECT_FALSE(newButton->isVisibleTo(owner));
    // The shown tab keeps its own name inside the page's named column.
    EXPECT_EQ(owner->content(), find<QWidget>(QStringLiteral("invoiceLoader")));
    EXPECT_EQ(owner->content()->parentWidget(), find<QWidget>(QStringLiteral("financeContent")));
    // Leaving the invoices tab and coming back must forget the open invoice and show the list.
    owner->setTab(FinancePage::debtsTab);
    owner->setTab(FinancePage::invoicesTab);
    EXPECT_TRUE(owner->openInvoice().isEmpty());
    EXPECT_TRUE(tableOf(owner, "invoicesTable"));

    // Margins follow the page's width.
    FinancePage *narrow = open(engine::roles::Owner, 600);
    // A page 600 wide gets margins of 16, one 1000 wide gets 24.
    EXPECT_EQ(narrow->content()->parentWidget()->layout()->contentsMargins().left(), 16);
    FinancePage *wide = open(engine::roles::Owner, 1000);
    EXPECT_EQ(wide->content()->parentWidget()->layout()->contentsMargins().left(), 24);
}

TEST_F(FinancePageTest, TheListShowsEachInvoiceWithItsStatus)
{
    FinancePage *page = open();
    page->setTab(FinancePage::invoicesTab);
    // Checked before any invoice exists, because the empty state with its own button shows only
    // while the list has no rows.
    EXPECT_TRUE(waitUntil([&] {
        return find<QWidget>(QStringLiteral("invoicesEmptyNew")) &&
               find<QWidget>(QStringLiteral("invoicesEmptyNew"))->isVisible();
    }));

    const QString customerId = customer("Arben Krasniqi", "044 123");
    const QString unpaid = issue(Json::array({line("Montim", 1, 100)}), 0, customerId.toStdString());
    const QString late = issue(Json::array({line("Dritare", 1, 200)}));
    // The stored status is left alone: "Overdue" has to come from the due date three days back.
    setRow(QStringLiteral("invoices"), late, Json{{"due_date", today(-3).toStdString()}});
    const QString cancelled = issue(Json::array({line("Derë", 1, 300)}));
    setRow(QStringLiteral("invoices"), cancelled, Json{{"status", "cancelled"}});
    // Sets the order for the checks below: cancelled is the newest and becomes row 0, late row 1,
    // unpaid row 2.
    createdAt({unpaid, late, cancelled});
    // The first page loaded while there were no invoices, so a new one is opened to read them.
    page = open();
    page->setTab(FinancePage::invoicesTab);
    shared::MTableModel *model = tableOf(page, "invoicesTable");
    ASSERT_TRUE(model);
    ASSERT_EQ(model->rowCount(), 3);
    // The issue day is the service's, in its own time zone: near midnight it is not the machine's
    // (and on the last evening of the year neither is the year of the numbers).
    const QDate issued =
        QDate::fromString(QString::fromStdString(
                              storedRow(QStringLiteral("invoices"), unpaid)["issue_date"].get<std::string>()),
                          Qt::ISODate);
    // Newest first.
    const int year = issued.year();
    // The cancelled invoice was issued third, so its number ends in 0003.
    EXPECT_EQ(model->cell(0, 0)->text, QStringLiteral("F-%1-0003").arg(year));
    EXPECT_EQ(model->cell(0, 3)->text, QStringLiteral("Cancelled"));
    // The late invoice was issued without a customer, which the list shows as a dash.
    EXPECT_EQ(model->cell(1, 1)->text, QStringLiteral("–"));
    EXPECT_EQ(model->cell(1, 3)->text, QStringLiteral("Overdue"));
    EXPECT_EQ(model->cell(1, 3)->color, theme::ColorRole::danger);
    EXPECT_EQ(model->cell(2, 1)->text, QStringLiteral("Arben Krasniqi"));
    EXPECT_EQ(model->cell(2, 3)->text, QStringLiteral("Unpaid"));
    EXPECT_EQ(model->cell(2, 4)->text, QStringLiteral("100,00 €"));
    EXPECT_EQ(model->cell(2, 2)->text, issued.toString(QStringLiteral("dd.MM.yyyy")));
}

// Each customer gets one row with the count, the earliest due date and the sum of their open
// invoices.
TEST_F(FinancePageTest, DebtsGroupOpenInvoicesByCustomerAndOpenTheNewestOne)
{
    const QString arben = customer("Arben", "044 1");
    // Same name but another id and phone: the two must stay separate rows, so grouping by name
    // would fail here.
    const QString otherArben = customer("Arben", "049 2");
    const QString first = issue(Json::array({line("A", 1, 100)}), 0, arben.toStdString());
    setRow(QStringLiteral("invoices"), first, Json{{"due_date", today(-5).toStdString()}});
    const QString second = issue(Json::array({line("B", 1, 50)}), 0, arben.toStdString());
    // An invoice without a due date still counts towards the debt, but must not disturb the
    // earliest date shown for the group.
    setRow(QStringLiteral("invoices"), second, Json{{"due_date", nullptr}});
    const QString third = issue(Json::array({line("C", 1, 25)}), 0, arben.toStdString());
    // Makes third the newest of the first customer's invoices, which is the one a click on the row
    // has to open.
    createdAt({first, second, third, issue(Json::array({line("D", 1, 10)}), 0, otherArben.toStdString())});
    // A thousand and one paid invoices, newer than all: the open ones are still found.
    onStore([this](backend::Store &store) {
        QList<Json> rows;
        // Dated 2099, so a read of the newest invoices would meet these before the open ones.
        for (int i = 0; i < 1001; ++i)
            rows.append(Json{{"company_id", m_company.id.toStdString()},
                             {"number", "P-" + std::to_string(i)},
                             {"status", "paid"},
                             {"issue_date", "2026-01-01"},
                             {"total", 10},
                             {"paid", 10},
                             {"created_at", "2099-01-01T00:00:00.000Z"}});
        backend::insertRows(store, QStringLiteral("invoices"), rows);
        return Json();
    });

    FinancePage *page = open();
    page->setTab(FinancePage::debtsTab);
    shared::MTableModel *model = tableOf(page, "debtsTable");
    ASSERT_TRUE(model);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->cell(0, 0)->text, QStringLiteral("Arben"));
    EXPECT_EQ(model->cell(0, 1)->text, QStringLiteral("044 1"));
    // Three invoices of 100, 50 and 25 make the 175 below; the other customer's 10 brings the
    // total to 185.
    EXPECT_EQ(model->cell(0, 2)->text, QStringLiteral("3"));
    EXPECT_EQ(model->cell(0, 3)->text,
              QDate::currentDate().addDays(-5).toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(model->cell(0, 3)->color, theme::ColorRole::danger);
    EXPECT_EQ(model->cell(0, 4)->text, QStringLiteral("175,00 €"));
    EXPECT_EQ(model->cell(0, 4)->color, theme::ColorRole::danger);
    EXPECT_EQ(model->cell(1, 0)->text, QStringLiteral("Arben"));
    EXPECT_EQ(model->cell(1, 1)->text, QStringLiteral("049 2"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("debtsTotal"))->text(),
              QStringLiteral("Total outstanding: 185,00 €"));
    // The rows alone do not show where the paid invoices were dropped, so the recorded requests
    // are searched for a status filter naming both open and partial. If several requests carry a
    // status, the last one decides.
    bool filtered = false;
    for (const backend::Request &request : m_net.requests())
        if (request.method == "GET" && request.path.endsWith(QStringLiteral("/invoices")))
            for (const auto &[key, value] : request.query)
                if (key == QLatin1String("status"))
                    filtered = value.startsWith(QStringLiteral("in.(")) &&
                               value.contains(QStringLiteral("open")) &&
                               value.contains(QStringLiteral("partial"));
    EXPECT_TRUE(filtered);

    QTableView *view = page->findChild<shared::MTable *>(QStringLiteral("debtsTable"))->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, 0)).center());
    // The click has to move to the invoices tab as well as open the invoice.
    ASSERT_TRUE(waitUntil([&] { return page->openInvoice() == third; }));
    EXPECT_EQ(page->tab(), FinancePage::invoicesTab);
    EXPECT_TRUE(detailOf(page));
}

TEST_F(FinancePageTest, NobodyOwingShowsItsEmptyState)
{
    const QString paid = issue(Json::array({line("A", 1, 100)}));
    // Paid exceeds the total by 0.004, less than a cent. Such a remainder must not bring the
    // invoice back as a debt.
    setRow(QStringLiteral("invoices"), paid, Json{{"paid", 100.004}, {"status", "paid"}});
    FinancePage *page = open();
    page->setTab(FinancePage::debtsTab);
    EXPECT_TRUE(waitUntil([&] {
        auto *empty = page->findChild<shared::EmptyState *>(QStringLiteral("debtsEmpty"));
        return empty && empty->isVisible();
    }));
    // The label still exists, but a total of nothing is not shown beside the empty state.
    EXPECT_FALSE(find<QLabel>(QStringLiteral("debtsTotal"))->isVisible());
}

// Two payments are recorded one after the other. The test enters amounts only in the dialog and
// leaves the paid sum and the status to the service.
TEST_F(FinancePageTest, RecordingAPaymentProposesWhatIsLeftAndTheServiceSetsPaidAndStatus)
{
    const QString id = issue(Json::array({line("Montim", 1, 1234.567)}));
    // The third decimal makes rounding visible: 1234.567 must be proposed as 1234,57. A due date
    // still ahead keeps the chip at "Unpaid".
    setRow(QStringLiteral("invoices"), id, Json{{"total", 1234.567}, {"due_date", today(5).toStdString()}});
    FinancePage *page = open();
    page->showInvoice(id);
    QWidget *detail = detailOf(page);
    ASSERT_TRUE(detail);
    EXPECT_EQ(chipOf(page), QStringLiteral("Unpaid"));
    // The line starts with a dash because the invoice has no customer.
    EXPECT_TRUE(detail->findChild<QLabel *>(QStringLiteral("invoiceInfo"))
                    ->text()
                    .startsWith(QStringLiteral("– · ")));
    EXPECT_EQ(detail->findChild<QLabel *>(QStringLiteral("invoiceVatLabel"))->text(),
              QStringLiteral("Without VAT"));

    QTest::mouseClick(detail->findChild<shared::MButton *>(QStringLiteral("invoicePay")), Qt::LeftButton);
    ASSERT_TRUE(openDialog());
    EXPECT_EQ(inDialog<QLineEdit>("field_amount")->text(), QStringLiteral("1234,57"))
        << "the screens' decimal comma";
    // Nothing has been paid yet, so the first payment is proposed as a deposit; the second one
    // below is not.
    EXPECT_EQ(inDialog<QComboBox>("field_kind")->currentData().toString(), QStringLiteral("deposit"));
    EXPECT_EQ(inDialog<QComboBox>("field_method")->currentData().toString(), QStringLiteral("cash"));
    // Zero is refused in the dialog, which stays open with its error and writes no row, so the
    // amount can simply be typed again.
    type(inDialog<QLineEdit>("field_amount"), QStringLiteral("0"));
    QTest::mouseClick(inDialog<shared::MButton>("formSave"), Qt::LeftButton);
    EXPECT_EQ(inDialog<QLabel>("formError")->text(), QStringLiteral("Amount must be above zero."));
    EXPECT_EQ(count(QStringLiteral("payments")), 0);
    type(inDialog<QLineEdit>("field_amount"), QStringLiteral("500"));
    QTest::mouseClick(inDialog<shared::MButton>("formSave"), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("payments")) == 1; }));
    EXPECT_TRUE(waitUntil([&] { return chipOf(page) == QStringLiteral("Partly paid"); }));
    EXPECT_EQ(toast(), QStringLiteral("Payment recorded."));
    // Opening the invoice and the refused amount have added nothing: by now the page counts a
    // single reload.
    EXPECT_EQ(page->reloads(), 1);
    const Json stored = storedRow(QStringLiteral("invoices"), id);
    // The dialog recorded a payment, and the invoice row followed: 500 of 1234.567 makes it partly
    // paid.
    EXPECT_DOUBLE_EQ(stored["paid"].get<double>(), 500);
    EXPECT_EQ(stored["status"], "partial");
    // The page has reloaded since the old pointer was taken, so the detail is fetched again.
    detail = detailOf(page);
    EXPECT_TRUE(detail->findChild<QLabel *>(QStringLiteral("invoicePayment_0Label"))
                    ->text()
                    .startsWith(QStringLiteral("Deposit · ")));
    // The sign is U+2212, the minus sign; an ordinary hyphen would not compare equal.
    EXPECT_EQ(detail->findChild<QLabel *>(QStringLiteral("invoicePayment_0Value"))->text(),
              QStringLiteral("\u2212500,00 €"));
    // 1234.567 less 500 leaves 734.567, shown as 734,57.
    EXPECT_EQ(detail->findChild<QLabel *>(QStringLiteral("invoiceLeftValue"))->text(),
              QStringLiteral("734,57 €"));

    // The second payment is proposed as a payment, and settles the invoice.
    QTest::mouseClick(detail->findChild<shared::MButton *>(QStringLiteral("invoicePay")), Qt::LeftButton);
    ASSERT_TRUE(openDialog());
    EXPECT_EQ(inDialog<QComboBox>("field_kind")->currentData().toString(), QStringLiteral("payment"));
    EXPECT_EQ(inDialog<QLineEdit>("field_amount")->text(), QStringLiteral("734,57"));
    // The proposed 734,57 is 0.003 more than what is left. The invoice must still end as paid,
    // with 0,00 remaining and no negative amount.
    QTest::mouseClick(inDialog<shared::MButton>("formSave"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return chipOf(page) == QStringLiteral("Paid"); }));
    detail = detailOf(page);
    // A settled invoice has no such button at all, rather than a hidden one.
    EXPECT_EQ(detail->findChild<shared::MButton *>(QStringLiteral("invoicePay")), nullptr);
    EXPECT_EQ(detail->findChild<QLabel *>(QStringLiteral("invoiceLeftValue"))->text(),
              QStringLiteral("0,00 €"));
}

// Payments run oldest first, by day paid and then by creation time, the reverse of the expenses
// list.
TEST_F(FinancePageTest, PaymentsOfOneDayAreListedInTheOrderTheyWereRecorded)
{
    const QString id = issue(Json::array({line("Montim", 1, 1000)}));
    // The one recorded first has the larger id, so an order by the id alone would swap them.
    const struct
    {
        const char *id;
        const char *kind;
        double amount;
        const char *createdAt;
    } payments[] = {{"pay-b", "deposit", 300, "2026-03-02T09:00:00.000Z"},
                    {"pay-a", "payment", 200, "2026-03-02T15:30:00.000Z"},
                    {"pay-0", "payment", 100, "2026-03-01T18:00:00.000Z"}};
    // The id is compared as a std::string because == between two const char pointers would compare
    // addresses, not text.
    for (const auto &payment : payments)
        insertRow(QStringLiteral("payments"),
                  Json{{"id", payment.id},
                       {"invoice_id", id.toStdString()},
                       {"amount", payment.amount},
                       {"method", "cash"},
                       {"kind", payment.kind},
                       {"paid_at", payment.id == std::string("pay-0") ? "2026-03-01" : "2026-03-02"},
                       {"created_at", payment.createdAt}});
    FinancePage *page = open();
    page->showInvoice(id);
    QWidget *detail = detailOf(page);
    ASSERT_TRUE(detail);
    // pay-0 comes first for its earlier day, then pay-b from 09:00 and pay-a from 15:30.
    const QStringList expected{QStringLiteral("\u2212100,00 €"), QStringLiteral("\u2212300,00 €"),
                               QStringLiteral("\u2212200,00 €")};
    for (int n = 0; n < expected.size(); ++n) {
        // Adds the index to a failure message, since the same checks run for each payment.
        SCOPED_TRACE(n);
        auto *value = detail->findChild<QLabel *>(QStringLiteral("invoicePayment_%1Value").arg(n));
        ASSERT_TRUE(value);
        EXPECT_EQ(value->text(), expected[n]);
    }
    // Ties label and amount together: the 300 in second place is the deposit.
    EXPECT_TRUE(detail->findChild<QLabel *>(QStringLiteral("invoicePayment_1Label"))
                    ->text()
                    .startsWith(QStringLiteral("Deposit · ")));
}

// Issued with 18% VAT, so the label is checked with a rate here and without one in the payment
// test.
TEST_F(FinancePageTest, ACancelledInvoiceTakesNoPaymentAndBackShowsTheList)
{
    const QString id = issue(Json::array({line("Montim", 1, 100)}), 18);
    setRow(QStringLiteral("invoices"), id, Json{{"status", "cancelled"}});
    FinancePage *page = open();
    page->showInvoice(id);
    QWidget *detail = detailOf(page);
    ASSERT_TRUE(detail);
    EXPECT_EQ(chipOf(page), QStringLiteral("Cancelled"));
    // Cancelling removes the pay button although nothing has been paid.
    EXPECT_EQ(detail->findChild<shared::MButton *>(QStringLiteral("invoicePay")), nullptr);
    EXPECT_EQ(detail->findChild<QLabel *>(QStringLiteral("invoiceVatLabel"))->text(),
              QStringLiteral("VAT 18%"));
    QTest::mouseClick(detail->findChild<shared::MButton *>(QStringLiteral("invoiceBack")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return page->openInvoice().isEmpty(); }));
    EXPECT_TRUE(tableOf(page, "invoicesTable"));
}

TEST_F(FinancePageTest, ThePdfIsSavedUnderTheInvoicesNumber)
{
    const QString id = issue(Json::array({line("Montim", 1, 100)}), 18, customer("Arben").toStdString());
    FinancePage *page = open();
    page->showInvoice(id);
    QWidget *detail = detailOf(page);
    ASSERT_TRUE(detail);
    // Removes the folder and the saved file when the test ends, even after a failed assertion.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("invoice.pdf"));
    // The answer must be waiting before the click, because the click leads to the question for a
    // file name.
    DialogSeam::answerNext(path);
    QTest::mouseClick(detail->findChild<shared::MButton *>(QStringLiteral("invoicePdf")), Qt::LeftButton);
    // The file appears only after the PDF has been produced, so this wait gets a limit of its own.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path); }, 20000));
    const QString number =
        QString::fromStdString(storedRow(QStringLiteral("invoices"), id)["number"].get<std::string>());
    // The seam was reset in SetUp, so the list holds just this question, with the proposed name
    // built from the invoice's number.
    EXPECT_EQ(DialogSeam::asked(), QStringList{QStringLiteral("invoice-") + number + QStringLiteral(".pdf")});
    QFile file(path);
    // A file can exist before its content is written, so the size is awaited before reading.
    ASSERT_TRUE(waitUntil([&] { return file.size() > 1000; }));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file begins with these four characters.
    EXPECT_TRUE(file.read(4) == "%PDF");
}

TEST_F(FinancePageTest, ThePreviewShowsTheInvoiceToPrintOrSaveUnderItsNumber)
{
    const QString id = issue(Json::array({line("Montim", 1, 100)}), 18, customer("Arben").toStdString());
    FinancePage *page = open();
    page->showInvoice(id);
    QWidget *detail = detailOf(page);
    ASSERT_TRUE(detail);
    auto *previewButton = detail->findChild<shared::MButton *>(QStringLiteral("invoicePreview"));
    ASSERT_TRUE(previewButton);
    EXPECT_EQ(previewButton->text(), QStringLiteral("Preview"));
    QTest::mouseClick(previewButton, Qt::LeftButton);
    shared::PdfPreviewWindow *preview = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            // The assignment is intended: it keeps the window that was found and serves as the
            // condition. The search starts at m_window, not at the page.
            return (preview = m_window->findChild<shared::PdfPreviewWindow *>(QStringLiteral("pdfPreview")));
        },
        20000));
    // Remembered now, because the path can no longer be asked for once the window is deleted.
    const QString folder = QFileInfo(preview->filePath()).absolutePath();
    EXPECT_GE(preview->pageCount(), 1);
    EXPECT_TRUE(preview->findChild<shared::MButton *>(QStringLiteral("pdfPrint")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("invoice.pdf"));
    DialogSeam::answerNext(path);
    auto *save = preview->findChild<shared::MButton *>(QStringLiteral("pdfSave"));
    ASSERT_TRUE(save);
    QTest::mouseClick(save, Qt::LeftButton);
    // The file may exist while saving still runs, so the button must also have stopped being busy
    // before the content is read.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path) && !save->isBusy(); }));
    const QString number =
        QString::fromStdString(storedRow(QStringLiteral("invoices"), id)["number"].get<std::string>());
    EXPECT_EQ(DialogSeam::asked(), QStringList{QStringLiteral("invoice-") + number + QStringLiteral(".pdf")});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(4) == "%PDF");
    // The window is deleted before its folder, so the file is not taken away while it is still on
    // show.
    delete preview;
    QDir(folder).removeRecursively();
}

// A quote is offered if its status allows it, its total is above zero and no invoice other than a
// cancelled one refers to it.
TEST_F(FinancePageTest, OnlyQuotesWithoutALiveInvoiceAreOfferedAndCreatingOpensTheDetail)
{
    // Of the seven quotes Q-1 and Q-3 remain: Q-2 has a paid invoice, Q-4 to Q-6 fail by their
    // status and Q-7 by its zero total.
    const QString offered = quote("Q-1", "accepted", 800);
    const QString invoicedLongAgo = quote("Q-2", "sent", 300);
    const QString cancelledInvoice = quote("Q-3", "viewed", 200);
    quote("Q-4", "draft", 100);
    quote("Q-5", "rejected", 100);
    quote("Q-6", "expired", 100);
    quote("Q-7", "accepted", 0);
    onStore([&](backend::Store &store) {
        const auto invoiceRow = [&](const QString &quoteId, const char *status, const char *created) {
            return Json{{"company_id", m_company.id.toStdString()},
                        {"quote_id", quoteId.toStdString()},
                        {"number", "F-old"},
                        {"status", status},
                        {"issue_date", "2025-01-01"},
                        {"created_at", created}};
        };
        // Both have old invoices, but the cancelled one must leave its quote free to be invoiced
        // again.
        QList<Json> rows{invoiceRow(invoicedLongAgo, "paid", "2020-01-01T00:00:00.000Z"),
                         invoiceRow(cancelledInvoice, "cancelled", "2020-01-01T00:00:00.000Z")};
        // 1,100 newer invoices of other work push the old one far out of a read of the newest.
        for (int i = 0; i < 1100; ++i)
            rows.append(Json{{"company_id", m_company.id.toStdString()},
                             {"number", "F-" + std::to_string(i)},
                             {"status", "open"},
                             {"issue_date", "2026-01-01"},
                             {"total", 1}});
        backend::insertRows(store, QStringLiteral("invoices"), rows);
        return Json();
    });

    FinancePage *page = open();
    page->setTab(FinancePage::invoicesTab);
    page->newInvoice();
    auto *choice = inDialog<QComboBox>("invoiceQuote");
    ASSERT_TRUE(choice);
    QStringList ids;
    // The entries carry quote ids as data. They are collected in the combo's order, so a position
    // in ids is also an index into the combo.
    for (int i = 0; i < choice->count(); ++i)
        ids << choice->itemData(i).toString();
    EXPECT_EQ(ids.size(), 2);
    EXPECT_TRUE(ids.contains(offered));
    EXPECT_TRUE(ids.contains(cancelledInvoice));
    choice->setCurrentIndex(int(ids.indexOf(offered)));
    QTest::mouseClick(inDialog<shared::MButton>("invoiceIssue"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !page->openInvoice().isEmpty(); }));
    EXPECT_EQ(page->tab(), FinancePage::invoicesTab);
    QWidget *detail = detailOf(page);
    ASSERT_TRUE(detail);
    // 800 plus 18% is 944. The quote was stored with a VAT amount of 0, so the tax has to be
    // worked out when the invoice is issued.
    EXPECT_TRUE(detail->findChild<QLabel *>(QStringLiteral("invoiceTotalValue"))->text() ==
                QStringLiteral("944,00 €"));
}

TEST_F(FinancePageTest, AFailedReadForANewInvoiceSaysSo)
{
    FinancePage *page = open();
    page->setTab(FinancePage::invoicesTab);
    // Set up just before the form is asked for, so that its read of the quotes is the one that
    // fails.
    m_net.refuse(500, QStringLiteral("internal"), 1, QStringLiteral("/quotes"));
    page->newInvoice();
    EXPECT_TRUE(
        waitUntil([&] { return toast() == QStringLiteral("Something went wrong. Please try again."); }));
    // The message replaces the form: no dialog may exist, not even a hidden one.
    EXPECT_EQ(m_window->findChild<shared::MDialog *>(), nullptr);
}

TEST_F(FinancePageTest, CancellingTheDialogLeavesTheListAsItWas)
{
    issue(Json::array({line("Montim", 1, 100)}));
    FinancePage *page = open();
    page->setTab(FinancePage::invoicesTab);
    // Waits for the list first, so that its own loading is over before the reloads are counted.
    ASSERT_TRUE(tableOf(page, "invoicesTable"));
    const int reloads = page->reloads();
    page->newInvoice();
    ASSERT_TRUE(inDialog<shared::MButton>("invoiceCancel"));
    QTest::mouseClick(inDialog<shared::MButton>("invoiceCancel"), Qt::LeftButton);
    // A closed dialog may remain in the window for a while, so visibility is checked, not
    // existence.
    EXPECT_TRUE(waitUntil([&] {
        for (shared::MDialog *dialog : m_window->findChildren<shared::MDialog *>())
            if (dialog->isVisible())
                return false;
        return true;
    }));
    // Nothing was issued, so the page has no reason to read its data again.
    EXPECT_EQ(page->reloads(), reloads);
    EXPECT_TRUE(page->openInvoice().isEmpty());
}

} // namespace
} // namespace mirovel::features::finance
