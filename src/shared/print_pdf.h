#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <qcoro/qcorotask.h>

class QPrinter;
class QWidget;

namespace mirovel::shared {

/** How the print dialog's answer reaches a test: the seam's answer for a dialog titled
 *  printSeamTitle() is a PrintSetup, which sets the printer up as a person would in the dialog (a
 *  PDF file as the output, a range of pages), or nothing for a cancelled dialog. */
using PrintSetup = std::function<void(QPrinter &printer)>;

/** The title under which the test seam answers the print dialog ("Print"). */
QString printSeamTitle();

/** Prints the PDF file at `pdfPath` on a printer the print dialog has set up: the pages of its range
 *  (every page when none is chosen), as many copies as asked where the printer does not make them
 *  itself. Each page is drawn through Qt PDF at the printer's resolution, at its own size on paper
 *  that holds it and shrunk to fit smaller paper, centred. A printer that writes a PDF file and is
 *  given every page gets the document itself, as sharp and searchable as it was. Safe on a thread
 *  other than the UI's. Throws std::runtime_error when the file is no readable PDF or the printer
 *  fails. */
void printPdfFile(QPrinter &printer, const QString &pdfPath);

/** Shows the platform's print dialog for the PDF file at `pdfPath`, its paper set from the first
 *  page, and prints what the user chose off the UI thread; a cancelled dialog prints nothing.
 *  Failures reach the caller. */
QCoro::Task<> printPdfDialog(QString pdfPath, QWidget *context);

/** Hands a file address to the application the system opens it with; false when the system
 *  cannot. */
using FileOpener = std::function<bool(const QUrl &file)>;

/** Replaces how files reach the system's viewer (QDesktopServices by default; an empty opener
 *  restores it), so tests decide whether the system can open them. */
void setFileOpener(FileOpener opener);

/** Replaces the program (with its first arguments) through which the system's viewer opens a file,
 *  "xdg-open" by default where the system has no opener of its own; the file's path follows. An
 *  empty command restores the default. Tests name one that fails as xdg-open does without a
 *  viewer. */
void setViewerCommand(QStringList command);

/** Asks the system to open the PDF file at `pdfPath` with its viewer; when the system cannot (no
 *  program opens PDFs), says so in a toast and shows the print dialog with the same document
 *  instead. Failures reach the caller. */
QCoro::Task<> openInViewer(QString pdfPath, QWidget *context);

} // namespace mirovel::shared
