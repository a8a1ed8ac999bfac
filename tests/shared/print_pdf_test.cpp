/*
 * Prints PDF files through an answered print dialog and compares the printed file with its source,
 * by text, by rendered picture or byte for byte. DialogSeam takes the place of the dialogs: a test
 * queues an answer first, then runs the action, then reads which dialogs were asked for. The first
 * suite does this for every kind of document, the second uses a small numbered PDF to check
 * ranges, copies and refusals, and the third presses the preview window's buttons. The file opener
 * and the viewer command are settings outside the fixtures, so the suites that set them also clear
 * them in TearDown().
 */
#include "../documents/pdf_reader.h"
#include "catalog/catalog.h"
#include "catalog/production_plan.h"
#include "documents/invoice_pdf.h"
#include "documents/production_pdf.h"
#include "documents/quote_pdf.h"
#include "documents/sample_invoice.h"
#include "documents/sample_quote.h"
#include "kit_test_support.h"
#include "shared/m_button.h"
#include "shared/print_pdf.h"
#include "shared/save_file_io.h"
#include "shared/toast.h"
#include "theme/theme.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

namespace mirovel::shared {
namespace {

using mirovel::test::PdfReader;

/** One of the documents the app prints, built from the demonstration catalogue's samples. */
struct PrintedDocument
{
    // Also becomes the last part of the test's name, so it must be unique in the list and made of
    // letters, digits and underscores only.
    const char *name;
    // Called from SetUp(), so listing the cases builds no document.
    std::function<QByteArray()> build;
};

documents::QuoteDocument sample()
{
    return documents::sampleQuote(catalog::Catalog::demo(), engine::QuoteTemplate::plan, l10n::Lang::en);
}

// A static inside the function is filled on the first call, so the list is ready whenever test
// registration asks for it.
const std::vector<PrintedDocument> &printedDocuments()
{
    static const std::vector<PrintedDocument> all{
        {"quote", [] { return documents::QuotePdf::build(sample()); }},
        {"orderSheet",
         [] {
             const documents::QuoteDocument quote = sample();
             return documents::QuotePdf::orderSheet(
                 quote.company, quote.quote.customer->name, quote.quote.createdAt.date(),
                 documents::sampleSheetItems(quote), QStringLiteral("P-17"), quote.s,
                 *catalog::Catalog::demo());
         }},
        {"sketches",
         [] {
             const documents::QuoteDocument quote = sample();
             return documents::QuotePdf::sketches(quote.company, quote.items, quote.quote, quote.s,
                                                  *catalog::Catalog::demo());
         }},
        {"cuttingList",
         [] {
             const documents::QuoteDocument quote = sample();
             // The order is derived from the same quote, and the plan from that order's items, so
             // the header and the cuts of the list belong together.
             const documents::SampleOrder order = documents::sampleOrder(quote);
             return documents::ProductionPdf::cutList(
                 quote.company.name, order.order,
                 catalog::ProductionPlan::of(order.items, *catalog::Catalog::demo()), quote.s);
         }},
        {"labels",
         [] {
             const documents::QuoteDocument quote = sample();
             const documents::SampleOrder order = documents::sampleOrder(quote);
             return documents::ProductionPdf::labels(quote.company.name, order.items, order.order);
         }},
        {"invoice", [] { return documents::invoicePdf(documents::sampleInvoice(l10n::Lang::en, 60)); }},
    };
    return all;
}

// A file that cannot be opened gives empty bytes, so a print that wrote nothing shows up as a
// difference from its source.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/** A page drawn grey at `dpi` and then averaged down to a quarter of that, to compare what a print
 *  shows with what the document shows: the averaging evens out where a line's edge falls between
 *  two pixels, which a page drawn as lines and the same page printed as a picture place apart. */
QImage thumbnail(QPdfDocument &document, int page, double dpi = 160)
{
    // Page sizes are in points, 72 to the inch. An A4 page, 595 points wide, becomes about 1322
    // pixels at 160 dpi and about 330 after the division by four.
    const QSize size = (document.pagePointSize(page) * (dpi / 72.0)).toSize();
    QImage drawn = document.render(page, size);
    QImage grey(drawn.size(), QImage::Format_Grayscale8);
    // The grey format has no transparency, so whatever the rendered page leaves transparent must
    // fall on white and count as paper.
    grey.fill(Qt::white);
    QPainter painter(&grey);
    painter.drawImage(0, 0, drawn);
    painter.end();
    return grey.scaled(grey.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

/** How far two thumbnails differ: the mean of their pixels' differences, from 0 to 1. */
double difference(const QImage &a, const QImage &b)
{
    // Two renderings of one page may differ by a pixel in size after rounding. Bringing the second
    // to the first's size keeps the loop inside both images.
    const QImage other = b.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(other.pixel(x, y)));
    // A black pixel against a white one adds 255, so fully opposite images give 1 and equal ones
    // 0. The images must not be empty.
    return sum / (255.0 * a.width() * a.height());
}

/** The move of `drawn` by up to two pixels each way that brings it closest to `shown`. */
QPoint bestShift(const QImage &shown, const QImage &drawn)
{
    QPoint best;
    // Above the largest possible difference of 1, so the first move tried is always taken. The
    // comparison is strict, so on a tie the earlier move stays, starting from (-2, -2).
    double least = 2;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            QImage moved(drawn.size(), drawn.format());
            // The strip uncovered by the move becomes white paper; a new QImage holds undefined
            // pixels until it is filled.
            moved.fill(Qt::white);
            QPainter painter(&moved);
            painter.drawImage(dx, dy, drawn);
            painter.end();
            if (const double apart = difference(shown, moved); apart < least) {
                least = apart;
                best = QPoint(dx, dy);
            }
        }
    return best;
}

/** The share of a thumbnail's pixels that are not paper. */
double ink(const QImage &image)
{
    // Grey values below 200 count as marked, so light tints and the soft edges of lines are left
    // out.
    qint64 marked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            marked += qGray(image.pixel(x, y)) < 200;
    return double(marked) / (image.width() * image.height());
}

/** The print dialog's answer of a person who picks a PDF file at `path` as the printer, and `more` of
 *  the dialog's choices. */
PrintSetup toPdfFile(const QString &path, const std::function<void(QPrinter &)> &more = {})
{
    // Path and choices are copied into the answer because it runs later, when the dialog is asked
    // for. The choices come last, so they can change what was set before them.
    return [path, more](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        if (more)
            more(printer);
    };
}

class DocumentPrintTest : public test::KitWindowTest, public ::testing::WithParamInterface<PrintedDocument>
{
protected:
    void SetUp() override
    {
        KitWindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        source = folder.filePath(QStringLiteral("Mirovel.pdf"));
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file closes, and so is written out, when SetUp() returns; the tests read it only
        // after that.
        file.write(GetParam().build());
    }

    /** Prints the document through the print dialog, answered as a person picking a PDF file as the
     *  printer (and `more` of the dialog's choices); the printed file. */
    QString print(const std::function<void(QPrinter &)> &more = {})
    {
        const QString printed = folder.filePath(QStringLiteral("printed.pdf"));
        // Queued before the print starts, because the dialog is answered while the wait below is
        // running. The check after it requires exactly one dialog.
        DialogSeam::answerNext(toPdfFile(printed, more));
        mirovel::test::waitFor(printPdfDialog(source, window.get()));
        EXPECT_EQ(DialogSeam::asked(), QStringList{printSeamTitle()});
        return printed;
    }

    QTemporaryDir folder;
    QString source;
};

// With no range or copies chosen, the text must survive printing: a page sent out as a picture
// would have no text to read back. The last check keeps two empty texts from passing as equal.
TEST_P(DocumentPrintTest, APdfPrinterGetsEveryPageWithItsText)
{
    const PdfReader original(readAll(source));
    const PdfReader printed(readAll(print()));
    ASSERT_GT(original.pageCount(), 0);
    EXPECT_EQ(printed.pageCount(), original.pageCount());
    EXPECT_EQ(printed.text(), original.text());
    EXPECT_FALSE(original.text().trimmed().isEmpty()) << "the document has text to compare";
}

TEST_P(DocumentPrintTest, PagesAreDrawnAtTheirOwnSizeAsTheDocumentShowsThem)
{
    QPdfDocument original;
    ASSERT_EQ(original.load(source), QPdfDocument::Error::None);
    // At most two pages, to keep the drawing short; a document of one page prints the range 1 to
    // 1.
    const int last = std::min(2, original.pageCount());
    // A range makes the pages be drawn through Qt PDF, as a paper printer gets them.
    constexpr int dpi = 300; // as a common office printer
    const QString path = print([last](QPrinter &printer) {
        printer.setResolution(dpi);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(1, last);
    });
    QPdfDocument printed;
    ASSERT_EQ(printed.load(path), QPdfDocument::Error::None);
    ASSERT_EQ(printed.pageCount(), last);
    for (int page = 0; page < last; ++page) {
        SCOPED_TRACE(page + 1);
        const QSizeF want = original.pagePointSize(page);
        const QSizeF got = printed.pagePointSize(page);
        // Two points are about 0.7 mm, enough for rounding the paper size to whole units.
        EXPECT_NEAR(got.width(), want.width(), 2) << "the paper is the document's";
        EXPECT_NEAR(got.height(), want.height(), 2);
        const QImage shown = thumbnail(original, page, dpi);
        const QImage drawn = thumbnail(printed, page, dpi);
        // Needed beside the difference below: on a page where only 1 % is inked, a blank print
        // differs by about 0.01 and would pass the limit of 0.015.
        EXPECT_GT(ink(drawn), ink(shown) * 0.9) << "the page is drawn, not left blank";
        // The same picture (a page drawn as a picture differs from its lines by about 1 %, a page
        // moved by one pixel of the comparison, 0.6 mm, by 1.6 % or more) in the same place.
        EXPECT_LT(difference(shown, drawn), 0.015);
        // Holds only if not moving beats the 24 other moves tried, so it also notices a small
        // shift on a sparse page, where the mean difference stays low.
        EXPECT_EQ(bestShift(shown, drawn), QPoint(0, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDocument, DocumentPrintTest, ::testing::ValuesIn(printedDocuments()),
                         [](const ::testing::TestParamInfo<PrintedDocument> &info) {
                             return info.param.name;
                         });

/** A PDF of `pages` A4 pages, each with its number drawn large, written to `path`. */
void writeNumberedPdf(const QString &path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one painter unit is one point. Page size and resolution are set before
    // the painter begins on the writer.
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPixelSize(200);
    painter.setFont(font);
    for (int page = 1; page <= pages; ++page) {
        // The writer starts on its first page by itself; asking for one here too would put a blank
        // page in front.
        if (page > 1)
            writer.newPage();
        // Each page's number stands in its own place, so the pages tell each other apart small.
        painter.fillRect(QRectF(40 + 120 * (page - 1), 60, 100, 100), Qt::black);
        painter.drawText(QPointF(100, 500), QString::number(page));
    }
}

class PrintSheetsTest : public test::KitWindowTest
{
protected:
    void SetUp() override
    {
        KitWindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        source = folder.filePath(QStringLiteral("Mirovel.pdf"));
        writeNumberedPdf(source, 3);
    }
    void TearDown() override
    {
        // A test's opener may refer to its local variables, which are gone by now, so it must not
        // stay set for the next test.
        setFileOpener({});
        KitWindowTest::TearDown();
    }

    /** Which page of the source each printed page shows, by the closest thumbnail. */
    std::vector<int> pagesOf(const QString &printedPath)
    {
        QPdfDocument original;
        EXPECT_EQ(original.load(source), QPdfDocument::Error::None);
        QPdfDocument printed;
        EXPECT_EQ(printed.load(printedPath), QPdfDocument::Error::None);
        std::vector<int> shown;
        for (int page = 0; page < printed.pageCount(); ++page) {
            // Both sides use the default resolution, so the same page gives nearly the same
            // thumbnail whatever resolution it was printed at.
            const QImage drawn = thumbnail(printed, page);
            // Indexes start at 0 and the result at 1, hence the + 1 below. There is always an
            // answer, even for a blank sheet, so this tells pages apart but does not prove that a
            // page is well drawn.
            int best = 0;
            for (int candidate = 1; candidate < original.pageCount(); ++candidate)
                if (difference(thumbnail(original, candidate), drawn) <
                    difference(thumbnail(original, best), drawn))
                    best = candidate;
            shown.push_back(best + 1);
        }
        return shown;
    }

    /** toPdfFile() at a resolution that keeps drawing the pages quick. */
    static PrintSetup toFile(const QString &path, std::function<void(QPrinter &)> more = {})
    {
        return toPdfFile(path, [more](QPrinter &printer) {
            // Set before the caller's choices, so a test that needs another resolution can still
            // set one.
            printer.setResolution(100);
            if (more)
                more(printer);
        });
    }

    QTemporaryDir folder;
    QString source;
};

TEST_F(PrintSheetsTest, RangesAndCopiesComeOutInTheOrderAsked)
{
    const struct
    {
        const char *name;
        std::function<void(QPrinter &)> choice;
        // Source page numbers in printed order. Collated copies repeat the whole set (1, 2, 3, 1,
        // 2, 3), the others repeat each page (1, 1, 2, 2, 3, 3), and a range of 3 to 9 in three
        // pages gives page 3 alone.
        std::vector<int> pages;
    } cases[] = {
        {"pages 2 to 3",
         [](QPrinter &p) {
             p.setPrintRange(QPrinter::PageRange);
             p.setFromTo(2, 3);
         },
         {2, 3}},
        {"a range past the end",
         [](QPrinter &p) {
             p.setPrintRange(QPrinter::PageRange);
             p.setFromTo(3, 9);
         },
         {3}},
        {"two collated copies",
         [](QPrinter &p) {
             p.setCopyCount(2);
             p.setCollateCopies(true);
         },
         {1, 2, 3, 1, 2, 3}},
        {"two copies of each page",
         [](QPrinter &p) {
             p.setCopyCount(2);
             p.setCollateCopies(false);
         },
         {1, 1, 2, 2, 3, 3}},
    };
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new file name for each case, so a print that wrote nothing cannot pass on the file of
        // the case before.
        const QString printed = folder.filePath(QStringLiteral("printed-%1.pdf").arg(++run));
        DialogSeam::answerNext(toFile(printed, c.choice));
        mirovel::test::waitFor(printPdfDialog(source, window.get()));
        EXPECT_EQ(pagesOf(printed), c.pages);
    }
}

TEST_F(PrintSheetsTest, ACancelledDialogPrintsNothingAndAnUnreadableFileSaysSo)
{
    DialogSeam::dismissNext();
    mirovel::test::waitFor(printPdfDialog(source, window.get()));
    EXPECT_EQ(DialogSeam::asked(), QStringList{printSeamTitle()});
    // The folder holds the source alone, so the cancelled print left no file behind. This has to
    // come before broken.pdf is written there.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("Mirovel.pdf")});

    const QString broken = folder.filePath(QStringLiteral("broken.pdf"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a pdf");
    // Closed before printing, so the bytes are on disk when the file is read.
    file.close();
    // The failure comes out of the awaited task as an exception, and no answer is queued because
    // no dialog is expected.
    EXPECT_THROW(mirovel::test::waitFor(printPdfDialog(broken, window.get())), std::runtime_error);
}

TEST_F(PrintSheetsTest, WhereTheSystemCannotOpenTheFileThePrintDialogOpensWithIt)
{
    QList<QUrl> asked;
    // Captured by reference, so changing it later changes what the opener answers without setting
    // a new one.
    bool systemOpens = true;
    setFileOpener([&](const QUrl &file) {
        asked << file;
        return systemOpens;
    });
    mirovel::test::waitFor(openInViewer(source, window.get()));
    EXPECT_EQ(asked, QList<QUrl>{QUrl::fromLocalFile(source)});
    EXPECT_TRUE(DialogSeam::asked().isEmpty()) << "the viewer has it; no print dialog";

    systemOpens = false;
    const QString printed = folder.filePath(QStringLiteral("printed.pdf"));
    DialogSeam::answerNext(toFile(printed));
    mirovel::test::waitFor(openInViewer(source, window.get()));
    // The opener was asked again the second time; the dialog comes only after it has refused.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(DialogSeam::asked(), QStringList{printSeamTitle()});
    // Without a range or copies the printer file is the source byte for byte, although toFile()
    // set a resolution: nothing was drawn anew.
    EXPECT_EQ(readAll(printed), readAll(source)) << "the same document";
}

/** The preview window's actions, in English. */
class PreviewActionsTest : public test::EnglishKitWindowTest
{
protected:
    void SetUp() override
    {
        EnglishKitWindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        writeNumberedPdf(folder.filePath(QStringLiteral("source.pdf")), 2);
        pdf = readAll(folder.filePath(QStringLiteral("source.pdf")));
    }
    void TearDown() override
    {
        // The cleanup runs before the base class's TearDown(), because the previews are found as
        // children of `window` and each one's file path names the folder to remove.
        setFileOpener({});
        setViewerCommand({});
        // Each preview's own temporary folder goes with the test.
        for (PdfPreviewWindow *shown : window->findChildren<PdfPreviewWindow *>())
            QDir(QFileInfo(shown->filePath()).absolutePath()).removeRecursively();
        EnglishKitWindowTest::TearDown();
    }

    PdfPreviewWindow *preview(const QString &saveName = {})
    {
        const QByteArray bytes = pdf;
        // A coroutine made from a lambda reads its captures through the lambda object. Keeping
        // that object in `build` makes the bytes last until the wait below is over.
        auto build = [bytes]() -> QCoro::Task<QByteArray> { co_return bytes; };
        mirovel::test::waitFor(previewPdf(build, window.get(), saveName));
        const auto shown = window->findChildren<PdfPreviewWindow *>(QStringLiteral("pdfPreview"));
        // Earlier previews of the same test may still be children of the window, so the last one
        // found is taken as the one just opened.
        return shown.isEmpty() ? nullptr : shown.back();
    }

    // Null when the row has no such button, which is how a test checks that Save is missing.
    static MButton *action(PdfPreviewWindow *window, const char *name)
    {
        return window->findChild<MButton *>(QLatin1String(name));
    }

    /** Clicks an action and waits until it is done. */
    static void press(MButton *button)
    {
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        // Relies on the click itself making the button busy: a button that turned busy only later
        // would end this wait too early. The limit is 20 seconds.
        EXPECT_TRUE(QTest::qWaitFor([button] { return !button->isBusy(); }, 20000));
    }

    QTemporaryDir folder;
    QByteArray pdf;
};

TEST_F(PreviewActionsTest, TheRowOffersOpenAndPrintAndSaveOnlyWithAName)
{
    // No save name is given, so there is nothing to suggest to a save dialog and the row leaves
    // Save out.
    PdfPreviewWindow *plain = preview();
    ASSERT_TRUE(plain);
    EXPECT_FALSE(action(plain, "pdfSave"));
    EXPECT_EQ(action(plain, "pdfOpen")->text(), "Open in viewer");
    EXPECT_EQ(action(plain, "pdfPrint")->text(), "Print…");

    PdfPreviewWindow *named = preview(QStringLiteral("prerja-17.pdf"));
    ASSERT_TRUE(named);
    EXPECT_EQ(action(named, "pdfSave")->text(), "Save…");
    // Changed while the preview is open, so the texts must follow in the existing buttons and not
    // only in new ones.
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::sq));
    EXPECT_EQ(action(named, "pdfPrint")->text(), "Printo…") << "a new language reaches the row";
    EXPECT_EQ(action(named, "pdfOpen")->text(), "Hape në shikues");
}

TEST_F(PreviewActionsTest, PagesAreWhitePaperInEitherTheme)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Set before the preview is made, so its pages are drawn under that theme. It is put back
        // to light after the loop, since the theme object is shared.
        theme::Theme::instance().setDark(dark);
        PdfPreviewWindow *shown = preview();
        ASSERT_TRUE(shown);
        const QList<QLabel *> pages = shown->findChildren<QLabel *>(QStringLiteral("pdfPage"));
        ASSERT_EQ(pages.size(), 2);
        const QImage page = pages.front()->pixmap().toImage();
        // Two pixels in from the bottom right corner, far from the square and the number that
        // writeNumberedPdf() draws.
        EXPECT_EQ(page.pixelColor(page.width() - 2, page.height() - 2), QColor(Qt::white))
            << "where the page has nothing";
        EXPECT_EQ(page.pixelColor(100, 150), QColor(Qt::black)) << "its mark";
    }
    theme::Theme::instance().setDark(false);
}

TEST_F(PreviewActionsTest, EachActionHandsOnTheSameDocument)
{
    PdfPreviewWindow *shown = preview(QStringLiteral("prerja-17.pdf"));
    ASSERT_TRUE(shown);
    const QString printed = folder.filePath(QStringLiteral("printed.pdf"));
    DialogSeam::answerNext(toPdfFile(printed));
    press(action(shown, "pdfPrint"));
    // Byte equality holds because the answer picks no range and no copies, so the document is
    // passed on as it is.
    EXPECT_EQ(readAll(printed), pdf);

    // A system without a viewer: the same print dialog.
    setFileOpener([](const QUrl &) { return false; });
    const QString fallBack = folder.filePath(QStringLiteral("fallback.pdf"));
    DialogSeam::answerNext(toPdfFile(fallBack));
    press(action(shown, "pdfOpen"));
    EXPECT_EQ(readAll(fallBack), pdf);

    const QString saved = folder.filePath(QStringLiteral("saved.pdf"));
    // A save dialog is answered with a path, a print dialog with a function that sets up the
    // printer. The save dialog is recorded under the suggested file name, which is the last entry
    // expected below.
    DialogSeam::answerNext(saved);
    press(action(shown, "pdfSave"));
    EXPECT_EQ(readAll(saved), pdf);
    EXPECT_EQ(DialogSeam::asked(),
              (QStringList{printSeamTitle(), printSeamTitle(), QStringLiteral("prerja-17.pdf")}));
}

TEST_F(PreviewActionsTest, WithoutAViewerTheUserIsToldAndThePrintDialogOpens)
{
    struct Case
    {
        const char *name;
        QStringList command;
        bool opens;
    };
    // xdg-open says on stderr alone that nothing opens the file, and exits with 3.
    const std::vector<Case> cases = {
        {"xdg-open finds no viewer",
         {QStringLiteral("sh"), QStringLiteral("-c"),
          QStringLiteral("echo 'xdg-open: no method available for opening' >&2; exit 3"),
          QStringLiteral("xdg-open")},
         false},
        {"no xdg-open at all", {QStringLiteral("/nonexistent/xdg-open")}, false},
        {"a viewer takes it",
         {QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("test -f \"$1\""),
          QStringLiteral("xdg-open")},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Dialogs asked for in one case would otherwise still be listed in the next.
        DialogSeam::reset();
        setViewerCommand(c.command);
        PdfPreviewWindow *shown = preview(QStringLiteral("prerja-17.pdf"));
        ASSERT_TRUE(shown);
        const QString printed = folder.filePath(QStringLiteral("printed.pdf"));
        // All the cases share this path, so an old print must go before it could pass for a new
        // one.
        QFile::remove(printed);
        // An answer is queued only where a dialog is expected, so none is left waiting after the
        // case in which the viewer opens.
        if (!c.opens)
            DialogSeam::answerNext(toPdfFile(printed));
        press(action(shown, "pdfOpen"));
        // Read from the preview and not the main window: the message has to appear where the
        // button was pressed.
        const QString told = ToastOverlay::of(shown)->currentMessage();
        if (c.opens) {
            EXPECT_TRUE(told.isEmpty()) << told.toStdString();
            EXPECT_TRUE(DialogSeam::asked().isEmpty());
        } else {
            EXPECT_EQ(told, "No program on this computer opens the PDF. You can print it or save it.");
            EXPECT_EQ(DialogSeam::asked(), QStringList{printSeamTitle()});
            EXPECT_EQ(readAll(printed), pdf) << "the print dialog has the same document";
        }
        shown->close();
    }
}

} // namespace
} // namespace mirovel::shared
