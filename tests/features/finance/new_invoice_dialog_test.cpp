/*
 * Drives the new invoice dialog as a user would, by typing and clicking, and checks what it shows,
 * what it sends and what the service stores. A test opens the dialog through a coroutine that
 * waits for its answer, works the fields, and then waits for the closed flag before it reads the
 * result. Fields and lines are looked up anew by name and position at each step, because lines
 * come and go while the dialog is open. Sent bodies are read from the recorded requests.
 */
#include "features/finance/new_invoice_dialog.h"
#include "finance_fixture.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/m_segmented.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <optional>

namespace mirovel::features::finance {
namespace {

using test::FinanceFixture;

/** The dialog opened over an empty window with the given quotes and company rate; its answer lands
 *  in `result` once it closes. */
class NewInvoiceDialogTest : public FinanceFixture
{
protected:
    // The returned task is dropped on purpose: a QCoro task starts at once and runs to its first
    // suspension, and it goes on after its handle is gone. The assertion leaves this helper alone
    // and not the calling test, as gtest assertions return from the function they stand in.
    void open(std::vector<data::QuoteRow> quotes, double vatRate)
    {
        showPage(new QWidget, 900, 900);
        run(std::move(quotes), vatRate);
        ASSERT_TRUE(openDialog());
    }

    // The flag is raised after the answer is stored, so a test that has seen m_closed turn true
    // can read the result. Reversing the two lines around the wait would break that.
    QCoro::Task<> run(std::vector<data::QuoteRow> quotes, double vatRate)
    {
        m_closed = false;
        result = co_await showNewInvoice(m_window, std::move(quotes), *m_repo, vatRate);
        m_closed = true;
    }

    // A label that is not there reads as empty text, so an expected text fails as a mismatch
    // instead of dereferencing null.
    QString shown(const char *name)
    {
        auto *label = inDialog<QLabel>(name);
        return label ? label->text() : QString();
    }

    // Counts visible lines alone, so a position moves up when an earlier line goes. Qt calls a
    // widget invisible while a parent is hidden, hence the free mode must be showing or no line is
    // found. A position past the end gives null, which tests also use to see that a line has gone.
    QWidget *lineAt(int index)
    {
        QList<QWidget *> lines;
        for (QWidget *line : openDialog()->findChildren<QWidget *>(QStringLiteral("invoiceLine")))
            if (line->isVisible())
                lines << line;
        return index < lines.size() ? lines[index] : nullptr;
    }

    QLineEdit *lineField(int index, const char *name)
    {
        QWidget *line = lineAt(index);
        return line ? line->findChild<QLineEdit *>(QString::fromLatin1(name)) : nullptr;
    }

    // Clicks the middle of the segment so that the control's own mouse handling runs. Positions
    // count from 0: in invoiceMode 0 is the quote and 1 the free invoice, in invoiceVat 0 is with
    // VAT and 1 without.
    void choose(shared::MSegmented *segmented, int index)
    {
        ASSERT_TRUE(segmented);
        QTest::mouseClick(segmented, Qt::LeftButton, {}, segmented->segmentRect(index).center().toPoint());
    }

    // Compares the end of the path, so the address in front of the procedure name does not matter.
    // The order is that of the recorded requests.
    QList<backend::Request> calls(const char *procedure) const
    {
        QList<backend::Request> found;
        for (const backend::Request &request : m_net.requests())
            if (request.path.endsWith(QLatin1String(procedure)))
                found << request;
        return found;
    }

    // Holds no value both before the dialog closes and after a cancel, so it says nothing until
    // m_closed is true.
    std::optional<QString> result;
    bool m_closed = false;
};

TEST_F(NewInvoiceDialogTest, TheFreeModePreviewsEachLineAndTheTotalsToTheCent)
{
    // Without quotes to offer the dialog starts as a free invoice; the quote mode only explains.
    open({}, 18);
    EXPECT_TRUE(inDialog<QWidget>("invoiceFree")->isVisible());
    choose(inDialog<shared::MSegmented>("invoiceMode"), 0);
    EXPECT_FALSE(inDialog<QWidget>("invoiceQuote")->isVisible());
    EXPECT_TRUE(inDialog<QWidget>("invoiceNoQuote")->isVisible());
    EXPECT_FALSE(inDialog<QWidget>("invoiceFree")->isVisible());
    // With no quote to pick there is nothing to issue, so the button is off in this mode and comes
    // back with the free one.
    EXPECT_FALSE(inDialog<shared::MButton>("invoiceIssue")->isEnabled());
    choose(inDialog<shared::MSegmented>("invoiceMode"), 1);
    EXPECT_TRUE(inDialog<QWidget>("invoiceFree")->isVisible());
    EXPECT_TRUE(inDialog<shared::MButton>("invoiceIssue")->isEnabled());

    // 1.5 × 10.005 = 15.0075, which is shown as 15,01. Rounding the price to 10.01 first would
    // give 15.015 and could end a cent higher, so the product is what gets rounded. The comma is
    // taken as the decimal sign.
    type(lineField(0, "lineQty"), QStringLiteral("1,5"));
    type(lineField(0, "linePrice"), QStringLiteral("10,005"));
    EXPECT_EQ(lineAt(0)->findChild<QLabel *>(QStringLiteral("lineTotal"))->text(), QStringLiteral("15,01 €"));

    // 18% of 100.05 is 18.009, shown as 18,01, and 100.05 + 18.01 gives the total of 118.06.
    type(lineField(0, "lineQty"), QStringLiteral("1"));
    type(lineField(0, "linePrice"), QStringLiteral("100,05"));
    EXPECT_EQ(shown("invoiceNet"), QStringLiteral("100,05 €"));
    EXPECT_EQ(shown("invoiceVatLabel"), QStringLiteral("VAT 18%"));
    EXPECT_EQ(shown("invoiceVatAmount"), QStringLiteral("18,01 €"));
    EXPECT_EQ(shown("invoiceTotal"), QStringLiteral("118,06 €"));
    choose(inDialog<shared::MSegmented>("invoiceVat"), 1);
    EXPECT_EQ(shown("invoiceVatLabel"), QStringLiteral("Without VAT"));
    EXPECT_EQ(shown("invoiceVatAmount"), QStringLiteral("0,00 €"));
    EXPECT_EQ(shown("invoiceTotal"), QStringLiteral("100,05 €"));

    // Letters are never typed into a figure; an unreadable figure counts 0.
    type(lineField(0, "linePrice"), QStringLiteral("abc"));
    EXPECT_EQ(lineField(0, "linePrice")->text(), QString());
    EXPECT_DOUBLE_EQ(typedNumber(QStringLiteral("1.2.3")), 0);
    EXPECT_DOUBLE_EQ(typedNumber(QStringLiteral(" 2,5 ")), 2.5);
    // Empty text and a typed 0 must stay apart: the first means the default of 15 days, the second
    // a term of no days.
    EXPECT_EQ(typedTerm(QString()), 15);
    EXPECT_EQ(typedTerm(QStringLiteral("0")), 0);
}

TEST_F(NewInvoiceDialogTest, ACompanyWithoutRateIsOfferedEighteenPercent)
{
    open({}, 0);
    const shared::MSegmented *vat = inDialog<shared::MSegmented>("invoiceVat");
    ASSERT_TRUE(vat);
    // A rate of 0 or below counts as not set and is replaced by 18, while a positive rate such as
    // 20 is kept.
    EXPECT_EQ(vat->items().first().second, QStringLiteral("With VAT 18%"));
    EXPECT_DOUBLE_EQ(offeredVatRate(-5), 18);
    EXPECT_DOUBLE_EQ(offeredVatRate(20), 20);
}

TEST_F(NewInvoiceDialogTest, LinesAreAddedAndDeletedDownToOne)
{
    open({}, 18);
    choose(inDialog<shared::MSegmented>("invoiceMode"), 1);
    // Looks the button up by the line's present position, so after a deletion deleteOf(0) belongs
    // to the line that moved up.
    auto deleteOf = [&](int index) {
        return lineAt(index)->findChild<shared::MButton *>(QStringLiteral("lineDelete"));
    };
    // The last line cannot be removed: its button is off while it stands alone, on with two lines,
    // and off again at the end.
    EXPECT_FALSE(deleteOf(0)->isEnabled());
    QTest::mouseClick(inDialog<shared::MButton>("invoiceAddLine"), Qt::LeftButton);
    ASSERT_TRUE(lineAt(1));
    // Focus may arrive through the event loop after the click, so it is waited for and not read at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return lineField(1, "lineDescription")->hasFocus(); }));
    EXPECT_TRUE(deleteOf(0)->isEnabled());
    type(lineField(1, "lineDescription"), QStringLiteral("Transport"));
    QTest::mouseClick(deleteOf(0), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lineAt(1) == nullptr; }));
    // The text typed into the second line now stands at position 0, which proves that the clicked
    // line went and not simply the last one.
    EXPECT_EQ(lineField(0, "lineDescription")->text(), QStringLiteral("Transport"));
    EXPECT_FALSE(deleteOf(0)->isEnabled());
}

TEST_F(NewInvoiceDialogTest, AFreeInvoiceNeedsADescribedLineAndSendsTheDefaultTerm)
{
    open({}, 18);
    choose(inDialog<shared::MSegmented>("invoiceMode"), 1);
    // A description of spaces counts as none even beside a price of 20, so the click sends no
    // request and leaves the dialog open with its message.
    type(lineField(0, "lineDescription"), QStringLiteral("   "));
    type(lineField(0, "linePrice"), QStringLiteral("20"));
    QTest::mouseClick(inDialog<shared::MButton>("invoiceIssue"), Qt::LeftButton);
    EXPECT_EQ(shown("invoiceError"), QStringLiteral("Add at least one line with a description."));
    EXPECT_TRUE(calls("create_invoice").isEmpty());
    EXPECT_FALSE(m_closed);

    type(lineField(0, "lineDescription"), QStringLiteral("Montim"));
    type(inDialog<QLineEdit>("invoiceTerm"), QString());
    // An empty term goes out as 15 days, the same value typedTerm gives for empty text.
    inDialog<QLineEdit>("invoiceTerm")->clear();
    inDialog<QPlainTextEdit>("invoiceNote")->setPlainText(QStringLiteral("  Faleminderit  "));
    QTest::mouseClick(inDialog<shared::MButton>("invoiceIssue"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return m_closed; }));
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(calls("create_invoice").size(), 1);
    const Json sent = Json::parse(calls("create_invoice").first().body.toStdString());
    // The note is sent without its outer spaces, and the customer is null because none was chosen.
    // The quantity was not typed in this test, so the 1 in the sent line is what a new line starts
    // with.
    EXPECT_EQ(sent["p_due_days"], 15);
    EXPECT_EQ(sent["p_vat_rate"], 18);
    EXPECT_EQ(sent["p_notes"], "Faleminderit");
    EXPECT_TRUE(sent["p_customer"].is_null());
    EXPECT_EQ(sent["p_lines"],
              Json::array({Json{{"description", "Montim"}, {"qty", 1}, {"unit_price", 20}}}));
    const Json stored = storedRow(QStringLiteral("invoices"), *result);
    // 20 plus 18% is 20 + 3.60 = 23.60, read from the stored row and not from the preview.
    EXPECT_DOUBLE_EQ(stored["total"].get<double>(), 23.6);
}

TEST_F(NewInvoiceDialogTest, ARefusedCallKeepsEveryEntry)
{
    open({}, 18);
    choose(inDialog<shared::MSegmented>("invoiceMode"), 1);
    type(lineField(0, "lineDescription"), QStringLiteral("Dritare"));
    type(lineField(0, "lineQty"), QStringLiteral("2"));
    type(lineField(0, "linePrice"), QStringLiteral("450"));
    type(inDialog<QLineEdit>("invoiceTerm"), QStringLiteral("30"));
    // The refusal holds for one call of create_invoice, which is why the second click below
    // succeeds.
    m_net.refuse(400, QStringLiteral("bad_parameters"), 1, QStringLiteral("create_invoice"));
    QTest::mouseClick(inDialog<shared::MButton>("invoiceIssue"), Qt::LeftButton);
    // The user sees a general message and not the service's own code.
    ASSERT_TRUE(waitUntil(
        [&] { return shown("invoiceError") == QStringLiteral("Something went wrong. Please try again."); }));
    EXPECT_FALSE(m_closed);
    EXPECT_EQ(lineField(0, "lineDescription")->text(), QStringLiteral("Dritare"));
    EXPECT_EQ(lineField(0, "lineQty")->text(), QStringLiteral("2"));
    EXPECT_EQ(lineField(0, "linePrice")->text(), QStringLiteral("450"));
    EXPECT_EQ(inDialog<QLineEdit>("invoiceTerm")->text(), QStringLiteral("30"));
    // Both buttons must work again after a refusal, or the kept entries could be neither sent
    // again nor dropped.
    EXPECT_TRUE(inDialog<shared::MButton>("invoiceIssue")->isEnabled());
    EXPECT_TRUE(inDialog<shared::MButton>("invoiceCancel")->isEnabled());
    EXPECT_EQ(count(QStringLiteral("invoices")), 0);

    // The same entries go through once the service takes them.
    QTest::mouseClick(inDialog<shared::MButton>("invoiceIssue"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return m_closed; }));
    EXPECT_EQ(count(QStringLiteral("invoices")), 1);
}

TEST_F(NewInvoiceDialogTest, AQuoteIsInvoicedWithTheChosenTermAndRate)
{
    const QString customerId = customer("Arben Krasniqi");
    const QString first = quote("2026-0001", "sent", 1000, 100, customerId.toStdString());
    const QString second = quote("2026-0002", "accepted", 500);
    const std::vector<data::QuoteRow> quotes = mirovel::test::waitFor(m_repo->quotes());
    open(quotes, 20);
    auto *choice = inDialog<QComboBox>("invoiceQuote");
    ASSERT_TRUE(choice);
    ASSERT_EQ(choice->count(), 2);
    EXPECT_TRUE(choice->itemText(0).contains(QStringLiteral(" · ")));
    // The test does not rely on the order of the quotes. Each entry carries its quote's id as
    // data, and with exactly two entries 1 − withoutCustomer is the other one.
    const int withoutCustomer = choice->itemData(0).toString() == second ? 0 : 1;
    EXPECT_EQ(choice->itemText(withoutCustomer), QStringLiteral("2026-0002 · No customer · 500,00 €"));
    EXPECT_EQ(choice->itemText(1 - withoutCustomer), QStringLiteral("2026-0001 · Arben Krasniqi · 900,00 €"));
    choice->setCurrentIndex(1 - withoutCustomer);
    // The quote's 1000 less its discount of 100 leaves 900 net, and 20% of that is 180.
    EXPECT_EQ(shown("invoiceNet"), QStringLiteral("900,00 €"));
    EXPECT_EQ(shown("invoiceVatAmount"), QStringLiteral("180,00 €"));
    type(inDialog<QLineEdit>("invoiceTerm"), QStringLiteral("7"));
    QTest::mouseClick(inDialog<shared::MButton>("invoiceIssue"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return m_closed; }));
    ASSERT_TRUE(result.has_value());
    const Json sent = Json::parse(calls("invoice_from_quote").first().body.toStdString());
    // The whole body is compared, so the request may carry nothing but the quote, the term and the
    // rate. The amounts on the invoice, 900 + 180 = 1080, are therefore worked out by the service.
    EXPECT_EQ(sent, (Json{{"p_quote", first.toStdString()}, {"p_due_days", 7}, {"p_vat_rate", 20}}));
    const Json stored = storedRow(QStringLiteral("invoices"), *result);
    EXPECT_DOUBLE_EQ(stored["total"].get<double>(), 1080);
}

TEST_F(NewInvoiceDialogTest, CancelClosesWithNothing)
{
    open({}, 18);
    QTest::mouseClick(inDialog<shared::MButton>("invoiceCancel"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return m_closed; }));
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(count(QStringLiteral("invoices")), 0);
}

} // namespace
} // namespace mirovel::features::finance
