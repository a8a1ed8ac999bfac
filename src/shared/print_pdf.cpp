#include "shared/print_pdf.h"

#include "data/run_off_thread.h"
#include "drawing/pdf_page.h"
#include "l10n/strings_scope.h"
#include "shared/dialog_seam.h"
#include "shared/m_dialog.h"
#include "shared/toast.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSaveFile>
#include <algorithm>
#include <chrono>
#include <memory>
#include <qcoro/qcoroprocess.h>
#include <stdexcept>
#include <utility>

namespace mirovel::shared {

namespace {

// Pages are drawn at the printer's resolution up to this: past it a printer gains nothing a reader
// can see, and an A4 page at 1200 dpi would be 140 million pixels.
constexpr double maxRenderDpi = 600;
// Pixels drawn at once: a page goes to the printer in strips of about this many, so a large page at
// a fine resolution never needs its whole picture in memory.
constexpr qint64 stripPixels = 4 * 1024 * 1024;

FileOpener &fileOpener()
{
    static FileOpener opener;
    return opener;
}

QStringList &viewerCommand()
{
    static QStringList command{QStringLiteral("xdg-open")};
    return command;
}

// xdg-open on a desktop without an opener of its own runs the viewer itself and returns only when it
// closes; one still running after this long has found a viewer.
constexpr std::chrono::milliseconds viewerWait{4000};

/** Whether the system's viewer took the file. Where the system opens files through xdg-open, its
 *  exit code tells (QDesktopServices only starts it, and its failure goes to stderr alone). */
QCoro::Task<bool> openWithSystem(QUrl file)
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    co_return QDesktopServices::openUrl(file);
#else
    const QStringList command = viewerCommand();
    // Owned by the application, so that a viewer it runs outlives the page that asked for it.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(command.value(0));
    process->setArguments(command.mid(1) << file.toLocalFile());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(QIODevice::NotOpen);
    if (!co_await qCoro(process).waitForStarted(viewerWait)) {
        process->deleteLater();
        co_return false;
    }
    if (!co_await qCoro(process).waitForFinished(viewerWait)) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return true;
    }
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    process->deleteLater();
    co_return opened;
#endif
}

QString noViewerText(const l10n::S &s)
{
    return s.t("Asnjë program në këtë kompjuter nuk e hap PDF-në. Mund ta printoni ose ta ruani.",
               "No program on this computer opens the PDF. You can print it or save it.",
               "Nijedan program na ovom računaru ne otvara PDF. Možete ga odštampati ili sačuvati.");
}

void loadDocument(QPdfDocument &document, const QString &pdfPath)
{
    if (document.load(pdfPath) != QPdfDocument::Error::None || document.pageCount() <= 0)
        throw std::runtime_error(QStringLiteral("Cannot read the PDF %1").arg(pdfPath).toStdString());
}

/** The PDF file itself written where a PDF printer writes, flushed before it counts as printed. */
void copyDocument(const QString &pdfPath, const QString &target)
{
    QFile source(pdfPath);
    QSaveFile file(target);
    if (!source.open(QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Cannot print to %1").arg(target).toStdString());
    const QByteArray bytes = source.readAll();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(
            QStringLiteral("Cannot print to %1: %2").arg(target, file.errorString()).toStdString());
}

/** Draws page `page` (from 0) on the sheet the painter is on: at its own size when the paper holds
 *  it, else shrunk to fit, centred; rendered in strips, each laid on white paper. */
void drawPage(QPainter &painter, const QPrinter &printer, QPdfDocument &document, int page)
{
    const double deviceDpi = printer.resolution();
    const double renderDpi = std::min(deviceDpi, maxRenderDpi);
    const QSizeF paper = printer.paperRect(QPrinter::DevicePixel).size();
    const QSizeF natural = document.pagePointSize(page) * (deviceDpi / 72.0);
    if (natural.isEmpty())
        return;
    const double fit = std::min({1.0, paper.width() / natural.width(), paper.height() / natural.height()});
    const QSizeF target = natural * fit;
    const QPointF origin((paper.width() - target.width()) / 2, (paper.height() - target.height()) / 2);
    const QSize pixels = (target * (renderDpi / deviceDpi)).toSize().expandedTo(QSize(1, 1));
    const double scale = target.width() / pixels.width();

    const int stripRows = int(std::max<qint64>(16, stripPixels / pixels.width()));
    for (int top = 0; top < pixels.height(); top += stripRows) {
        const int rows = std::min(stripRows, pixels.height() - top);
        QPdfDocumentRenderOptions options;
        options.setScaledSize(pixels);
        options.setScaledClipRect(QRect(0, top, pixels.width(), rows));
        const QImage strip = document.render(page, QSize(pixels.width(), rows), options);
        if (strip.isNull())
            throw std::runtime_error("Cannot draw a page of the PDF");
        painter.drawImage(QRectF(origin.x(), origin.y() + top * scale, target.width(), rows * scale),
                          drawing::onPaper(strip));
    }
}

/** The printer's paper set to the document's first page: its size (a standard one when it is one)
 *  and orientation, without margins, since the pages carry their own. */
void paperFromFirstPage(QPrinter &printer, QPdfDocument &document)
{
    const QSizeF points = document.pagePointSize(0);
    // A page size is named upright; the orientation turns it.
    const QSizeF upright(std::min(points.width(), points.height()),
                         std::max(points.width(), points.height()));
    const QPageSize size(upright, QPageSize::Point, QString(), QPageSize::FuzzyOrientationMatch);
    const auto orientation =
        points.width() > points.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    printer.setPageLayout(QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0)));
}

} // namespace

QString printSeamTitle()
{
    return QStringLiteral("Print");
}

void printPdfFile(QPrinter &printer, const QString &pdfPath)
{
    QPdfDocument document;
    loadDocument(document, pdfPath);
    const int count = document.pageCount();
    int first = 1;
    int last = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::clamp(printer.fromPage(), 1, count);
        last = std::clamp(printer.toPage() > 0 ? printer.toPage() : count, first, count);
    }
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty() && first == 1 &&
        last == count && copies == 1) {
        copyDocument(pdfPath, printer.outputFileName());
        return;
    }

    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("The printer cannot start");
    // Where the pages are spooled as PDF, as printing does on most systems, they stay as drawn: a
    // lossy picture of a label's QR code or a cutting list's fine lines would blur them.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    bool firstSheet = true;
    const auto sheet = [&](int page) {
        if (!std::exchange(firstSheet, false) && !printer.newPage())
            throw std::runtime_error("The printer cannot start a new page");
        drawPage(painter, printer, document, page - 1);
    };
    // Collated copies come one whole document after the other; otherwise each page as many times.
    const bool collate = printer.collateCopies();
    for (int outer = 0; outer < (collate ? copies : 1); ++outer)
        for (int page = first; page <= last; ++page)
            for (int inner = 0; inner < (collate ? 1 : copies); ++inner)
                sheet(page);
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw std::runtime_error("The printer failed");
}

QCoro::Task<> printPdfDialog(QString pdfPath, QWidget *context)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(QFileInfo(pdfPath).fileName());
    int pages = 0;
    {
        QPdfDocument document;
        loadDocument(document, pdfPath);
        pages = document.pageCount();
        paperFromFirstPage(*printer, document);
    }

    if (auto answer = DialogSeam::take(printSeamTitle())) {
        if (!*answer)
            co_return;
        std::any_cast<PrintSetup> (**answer)(*printer);
    } else {
        QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), hostWindow(context));
        dialog->setObjectName(QStringLiteral("printDialog"));
        dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                           QAbstractPrintDialog::PrintCollateCopies |
                           QAbstractPrintDialog::PrintShowPageSize);
        dialog->setMinMax(1, pages);
        dialog->setFromTo(1, pages);
        dialog->open();
        const int result = co_await dialogFinished(dialog);
        if (!dialog)
            co_return;
        // Gone before the printer is handed on: the dialog holds it while it lives.
        delete dialog.data();
        if (result != QDialog::Accepted)
            co_return;
    }

    auto work = [printer, pdfPath] { printPdfFile(*printer, pdfPath); };
    co_await data::runOffThread(std::move(work));
}

void setFileOpener(FileOpener opener)
{
    fileOpener() = std::move(opener);
}

void setViewerCommand(QStringList command)
{
    viewerCommand() = command.isEmpty() ? QStringList{QStringLiteral("xdg-open")} : std::move(command);
}

QCoro::Task<> openInViewer(QString pdfPath, QWidget *context)
{
    const QUrl file = QUrl::fromLocalFile(pdfPath);
    const QPointer<QWidget> page(context);
    bool opened = false;
    if (const FileOpener &opener = fileOpener())
        opened = opener(file);
    else
        opened = co_await openWithSystem(file);
    if (opened)
        co_return;
    if (context && !page)
        co_return;
    if (context)
        showMToast(context, noViewerText(l10n::currentS()));
    co_await printPdfDialog(pdfPath, context);
}

} // namespace mirovel::shared
