/*
 * Builds invoices from Json and parsed lines, renders them with invoicePdf() and reads the bytes
 * back through PdfReader, so the checks see printed text, word positions and document properties.
 * Tests of single figures start from plainInvoice(), change a few fields and look for phrases in
 * squeezed() text; those of long invoices, languages and bank lines start from sampleInvoice().
 * The rows live twice, in the "lines" entry of the Json and in document.lines, and a test that
 * wants other rows replaces document.lines alone through invoiceLines(). The last test calls
 * invoiceFileName() and invoiceLines() directly.
 */
#include "../support/qt_printers.h"
#include "documents/invoice_pdf.h"
#include "documents/sample_invoice.h"
#include "pdf_reader.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace mirovel::documents {
namespace {

using l10n::Lang;
using test::PdfReader;

/** An invoice of two lines without images, bank or notes. */
InvoiceDocument plainInvoice(Lang lang = Lang::en)
{
    InvoiceDocument document;
    document.s = l10n::S(lang);
    document.company.name = QStringLiteral("Drita");
    // One position is a number and the other a string, since both forms must print. The figures
    // agree with each other: 2 × 1234.5 = 2469, 1.5 × -2 = -3, together 2466, and 18% of that is
    // 443.88.
    const Json lines = Json::array(
        {Json{
             {"position", 1}, {"description", "Montim"}, {"qty", 2}, {"unit_price", 1234.5}, {"total", 2469}},
         Json{{"position", "P2"},
              {"description", "Zbritje"},
              {"qty", 1.5},
              {"unit_price", -2},
              {"total", -3}}});
    document.invoice = Json{{"number", "F-2026-0007"},  {"issue_date", "2026-03-07"},
                            {"due_date", "2026-03-22"}, {"subtotal", 2466},
                            {"vat_rate", 18},           {"vat", 443.88},
                            {"total", 2909.88},         {"paid", 0},
                            {"lines", lines},           {"customers", nullptr}};
    document.lines = invoiceLines(lines);
    return document;
}

/** The page's text with runs of blanks made one, so that a label and its figure read as one phrase. */
QString squeezed(const QString &text)
{
    // Spaces and tabs are joined but line ends stay, so a phrase matches only within one printed
    // line, and a pattern can still ask for a line break, as the one for a missing customer does.
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return QString(text).replace(blanks, QStringLiteral(" "));
}

TEST(InvoicePdf, LinesPrintQuantitiesAndMoneyAsTheDocumentsDo)
{
    const QString text = squeezed(PdfReader(invoicePdf(plainInvoice())).pageText(1));
    // A whole quantity prints bare, 2, and a broken one with two decimals, 1,50. Money has two
    // decimals, a comma before them and a dot for thousands, even on this English invoice.
    for (const char *expected :
         {"1 Montim 2 1.234,50 € 2.469,00 €", "P2 Zbritje 1,50 -2,00 € -3,00 €", "Net 2.466,00 €",
          "VAT 18% 443,88 €", "Total 2.909,88 €", "POS. DESCRIPTION QUANTITY UNIT PRICE AMOUNT",
          "Date: 07.03.2026", "Due: 22.03.2026", "BILL TO", "INVOICE"}) {
        SCOPED_TRACE(expected);
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << text.toStdString();
    }
    // Without a payment the totals end with the total.
    EXPECT_FALSE(text.contains(QStringLiteral("Paid")));
    EXPECT_FALSE(text.contains(QStringLiteral("Left to pay")));
}

TEST(InvoicePdf, LinesMadeFromAQuoteReadInTheDocumentsLanguageTypedLinesAsTyped)
{
    // The quote's positions and services were named on a Serbian screen.
    InvoiceDocument document = plainInvoice(Lang::sq);
    const Json lines = Json::array({Json{{"position", "P1"}, {"description", "Prozor · 2 polja"}},
                                    Json{{"position", "P2"}, {"description", "Kuhinja · Prozor 2 krila"}},
                                    Json{{"position", "P3"}, {"description", "Prozor kupatila"}},
                                    Json{{"description", "Montaža"}}});
    document.lines = invoiceLines(lines);
    const QString text = squeezed(PdfReader(invoicePdf(document)).pageText(1));
    // A generated name is translated, also behind a typed prefix: "Kuhinja" stays while "Prozor 2
    // krila" becomes "Dritare 2 krahë". "Prozor kupatila" starts with a known word but goes on
    // with a typed one, so it stays whole.
    for (const char *expected :
         {"P1 Dritare · 2 fusha", "P2 Kuhinja · Dritare 2 krahë", "P3 Prozor kupatila", "Montimi"}) {
        SCOPED_TRACE(expected);
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << text.toStdString();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("Montaža")));
}

TEST(InvoicePdf, TheDiscountLineOfAQuoteReadsInTheDocumentsLanguage)
{
    // The service wrote each discount line in the language of the quote it came from.
    InvoiceDocument document = plainInvoice(Lang::sr);
    const Json lines =
        Json::array({Json{{"description", "Discount 7%"}, {"qty", 1}, {"unit_price", -70}, {"total", -70}},
                     Json{{"description", "Rabatt 7,5%"}, {"qty", 1}, {"unit_price", -75}, {"total", -75}},
                     Json{{"description", "Zbritje 10%"}, {"qty", 1}, {"unit_price", -10}, {"total", -10}},
                     Json{{"description", "Discount 7% for the neighbour"}, {"qty", 1}}});
    document.lines = invoiceLines(lines);
    const QString text = squeezed(PdfReader(invoicePdf(document)).pageText(1));
    // Whatever language the discount was written in, the Serbian word replaces it and the
    // percentage keeps its text, "7,5%" included. Words after the percentage make it a typed line,
    // which is left alone.
    for (const char *expected : {"Popust 7%", "Popust 7,5%", "Popust 10%", "Discount 7% for the neighbour"}) {
        SCOPED_TRACE(expected);
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << text.toStdString();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("Rabatt")));
    EXPECT_FALSE(text.contains(QStringLiteral("Zbritje")));
    // The one "Discount" left belongs to the typed line; a second would mean the first line was
    // not translated.
    EXPECT_EQ(text.count(QStringLiteral("Discount")), 1);
}

TEST(InvoicePdf, TheTableHeaderNeverEndsAPageWithoutALineUnderIt)
{
    // A customer's address a line longer each time walks the header down the first page and past
    // its foot.
    bool overPages = false;
    // The address grows from 1 line to 81 in steps of two, which gives 41 invoices with the table
    // starting lower each time.
    for (int lines = 0; lines <= 80; lines += 2) {
        SCOPED_TRACE(lines);
        InvoiceDocument document = plainInvoice();
        document.invoice["customers"] = Json{
            {"name", "Hotel Drini"},
            {"address",
             (QStringLiteral("Rruga e Kavajës\n").repeated(lines) + QStringLiteral("Tiranë")).toStdString()}};
        const std::vector<test::PdfPage> pages = PdfReader(invoicePdf(document)).pages();
        const int header = test::firstPageWith(pages, QStringLiteral("Description"));
        // Without this, the comparison below could pass when neither word was found on a page.
        ASSERT_GT(header, 0);
        EXPECT_EQ(header, test::firstPageWith(pages, QStringLiteral("Montim")));
        overPages = overPages || header > 1;
    }
    // If the header stayed on page one throughout, the loop would pass without having met the page
    // break it is about.
    EXPECT_TRUE(overPages) << "the address took the table over to the second page";
}

TEST(InvoicePdf, PaymentsAndWhatIsLeftComeFromTheStoredFigures)
{
    struct Case
    {
        const char *name;
        double total;
        double paid;
        QStringList shown;
        QStringList absent;
    };
    // What is left is total less paid. For 100 and 100.004 that is -0.004, which rounds to zero
    // and must print without a minus, while a true overpayment, 100 - 120, keeps its sign.
    const std::vector<Case> cases = {
        {"paid in part", 500, 200, {"Paid -200,00 €", "Left to pay 300,00 €"}, {}},
        {"paid by a hair over", 100, 100.004, {"Paid -100,00 €", "Left to pay 0,00 €"}, {"-0,00"}},
        {"overpaid", 100, 120, {"Left to pay -20,00 €"}, {}},
        {"unpaid", 100, 0, {"Total 100,00 €"}, {"Paid", "Left to pay"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceDocument document = plainInvoice();
        // Subtotal and VAT stay at 2466 and 443.88, so the expected totals appear only if the
        // stored total is printed and not summed anew.
        document.invoice["total"] = c.total;
        document.invoice["paid"] = c.paid;
        const QString text = squeezed(PdfReader(invoicePdf(document)).pageText(1));
        for (const QString &shown : c.shown)
            EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
        for (const QString &absent : c.absent)
            EXPECT_FALSE(text.contains(absent)) << absent.toStdString();
    }
}

TEST(InvoicePdf, ALongInvoiceRunsOverPagesWithTheHeadOnTheFirstOnly)
{
    const InvoiceDocument sample = sampleInvoice(Lang::en, 60);
    const PdfReader pdf(invoicePdf(sample));
    const int pages = pdf.pageCount();
    // On a single page the checks that the head is absent from later pages would prove nothing.
    ASSERT_GE(pages, 2);
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const QString text = pdf.pageText(page);
        EXPECT_TRUE(text.contains(QStringLiteral("%1/%2").arg(page).arg(pages))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("F-2026-0042")));
        // Comparing with page == 1 tests both sides: present on the first page, absent on the
        // others.
        EXPECT_EQ(text.contains(QStringLiteral("BILL TO")), page == 1);
        EXPECT_EQ(text.contains(QStringLiteral("INVOICE")), page == 1);
        EXPECT_EQ(text.contains(QStringLiteral("Ndërtimi Lindja")), page == 1);
    }
    // Every line printed once, whole: the table breaks between rows.
    const QString all = pdf.text();
    for (int line = 1; line <= 60; ++line) {
        // The blank asked for on both sides keeps P1 from being counted inside P10 to P19.
        const QRegularExpression label(QStringLiteral("(^|\\s)P%1\\s").arg(line));
        EXPECT_EQ(all.count(label), 1) << line;
    }
    EXPECT_TRUE(squeezed(all).contains(QStringLiteral("Left to pay")));
    EXPECT_TRUE(pdf.pageText(pages).contains(QStringLiteral("signature and stamp")));
    // The same invoice gives the same text every time.
    EXPECT_EQ(PdfReader(invoicePdf(sampleInvoice(Lang::en, 60))).text(), all);
}

TEST(InvoicePdf, EntriesAndHeadTextsAreTheInvoicesInEveryLanguage)
{
    for (const Lang lang : {Lang::sq, Lang::en, Lang::sr}) {
        SCOPED_TRACE(lang.code().toStdString());
        const PdfReader pdf(invoicePdf(sampleInvoice(lang, 3)));
        const QString info = pdf.info();
        // The title property keeps the word "Fatura" in all three languages; the printed heading,
        // checked further down, follows the language.
        EXPECT_TRUE(info.contains(QStringLiteral("Title:           Fatura F-2026-0042")))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Creator:         Mirovel")));
        EXPECT_TRUE(pdf.metadata().contains(QStringLiteral("Drita Dritare")));
        const QString text = squeezed(pdf.text());
        EXPECT_TRUE(text.contains(QStringLiteral("NUI 810555123")));
        EXPECT_TRUE(text.contains(QStringLiteral("NUI 811234567")));
        const QString invoiceWord = lang == Lang::sq   ? QStringLiteral("FATURË")
                                    : lang == Lang::sr ? QStringLiteral("FAKTURA")
                                                       : QStringLiteral("INVOICE");
        EXPECT_TRUE(text.contains(invoiceWord));
    }
    const QString fonts = PdfReader(invoicePdf(plainInvoice())).fonts();
    EXPECT_TRUE(fonts.contains(QStringLiteral("Geist"))) << fonts.toStdString();
}

TEST(InvoicePdf, BankLinesStandInTheHeadOnlyWhenTheCompanyPrintsThemOnTop)
{
    for (const bool top : {false, true}) {
        SCOPED_TRACE(top);
        InvoiceDocument document = sampleInvoice(Lang::en, 2);
        document.company.printOptions = Json{{"bank_top", top}};
        const PdfReader pdf(invoicePdf(document));
        const std::vector<test::PdfWord> words = pdf.words(1);
        // -1 stands for a word not found, so the assertions after the loop stop the test before
        // two missing words are compared.
        double iban = -1;
        double billTo = -1;
        for (const test::PdfWord &word : words) {
            if (word.text == QLatin1String("XK05"))
                iban = word.box.top();
            if (word.text == QLatin1String("BILL"))
                billTo = word.box.top();
        }
        ASSERT_GE(iban, 0);
        ASSERT_GE(billTo, 0);
        // Positions grow down the page, so a smaller top means the IBAN stands above the
        // customer's block. The check holds for both settings: above when top is set, not above
        // otherwise.
        EXPECT_EQ(iban < billTo, top);
        EXPECT_EQ(pdf.text().contains(QStringLiteral("BANK ACCOUNT (IBAN)")), !top);
    }
}

TEST(InvoicePdf, VatRateZeroPrintsWithoutVatAndTheStoredAmount)
{
    InvoiceDocument document = plainInvoice(Lang::sq);
    document.invoice["vat_rate"] = 0;
    document.invoice["vat"] = 0;
    const QString text = squeezed(PdfReader(invoicePdf(document)).pageText(1));
    EXPECT_TRUE(text.contains(QStringLiteral("Pa TVSH 0,00 €"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Data: 07.03.2026")));
    EXPECT_TRUE(text.contains(QStringLiteral("Afati i pagesës: 22.03.2026")));
    EXPECT_TRUE(text.contains(QStringLiteral("BLERËSI")));
    // Without a customer the name reads "-".
    static const QRegularExpression noName(QStringLiteral("BLERËSI\\s*\\n\\s*-\\s*\\n"));
    // plainInvoice() has null for the customer, so the line after the heading must hold the dash
    // alone.
    EXPECT_TRUE(text.contains(noName)) << text.toStdString();
}

TEST(InvoicePdf, FileNamesAndStoredLinesAreReadSafely)
{
    // Named in the language it is printed in, the screen's.
    const std::vector<std::pair<l10n::Lang, const char *>> names = {
        {l10n::Lang::sq, "fatura-F-2026-0001.pdf"},  {l10n::Lang::en, "invoice-F-2026-0001.pdf"},
        {l10n::Lang::sr, "faktura-F-2026-0001.pdf"}, {l10n::Lang::de, "rechnung-F-2026-0001.pdf"},
        {l10n::Lang::it, "fattura-F-2026-0001.pdf"}, {l10n::Lang::fr, "facture-F-2026-0001.pdf"}};
    for (const auto &[lang, name] : names)
        EXPECT_EQ(invoiceFileName(QStringLiteral("F-2026-0001"), l10n::S(lang)), QLatin1String(name));
    // Slashes and backslashes are dropped and dots kept, so F/2026\..\1 becomes F2026..1 and the
    // number cannot add a folder to the file's path.
    EXPECT_EQ(invoiceFileName(QStringLiteral("F/2026\\..\\1"), l10n::S(l10n::Lang::sq)),
              QStringLiteral("fatura-F2026..1.pdf"));

    const std::vector<InvoiceLine> lines = invoiceLines(Json::array(
        {Json{{"position", 3}, {"description", "A"}, {"qty", 1.5}, {"unit_price", 2}, {"total", 3}},
         Json{{"description", "B"}, {"qty", "x"}}, "not a line", 5}));
    // The string and the bare number in the array are skipped, not turned into empty lines. The
    // count is asserted because the checks below index into the list.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].position, QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(lines[0].total, 3);
    // A missing position reads as an empty text and a quantity that is no number as 0; the line
    // itself is kept.
    EXPECT_EQ(lines[1].position, QString());
    EXPECT_DOUBLE_EQ(lines[1].qty, 0);
    EXPECT_TRUE(invoiceLines(Json()).empty());
    EXPECT_TRUE(invoiceLines(Json::object()).empty());
}

} // namespace
} // namespace mirovel::documents
