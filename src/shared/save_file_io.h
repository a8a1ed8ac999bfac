#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QKeyEvent;
class QVBoxLayout;

namespace mirovel::shared {

class MButton;

/** The file type a save dialog offers for a suggested name: the part after the last "." as the only
 *  type ("*.pdf", or "*." for a name ending in "."), or every file when the name has no ".". */
QString saveFilter(const QString &suggestedName);

/** Asks where to save content under a suggested name and writes it there, replacing an existing file
 *  and flushed to disk. Cancelling writes nothing and tells nobody. A file that cannot be written
 *  throws std::runtime_error. The dialog is a QFileDialog named "saveFileDialog"; the test seam can
 *  answer it with a path (QString) or with nothing. */
QCoro::Task<> saveFile(QByteArray content, QString suggestedName, QWidget *context = nullptr);

/** Awaits build once, writes the bytes under the document's name `saveName` (such as
 *  "oferta-2026-0042.pdf"; any folder part dropped; "document.pdf" without one) in a new temporary
 *  folder whose name begins with "mirovel_" (kept after the program ends), and shows its pages in a
 *  PdfPreviewWindow, from which the user opens the file in the system's viewer or prints it; with a
 *  `saveName` the window also offers to save the document under that name. A failing build, an
 *  unwritable folder or bytes that are no readable PDF throw to the caller. */
QCoro::Task<> previewPdf(std::function<QCoro::Task<QByteArray>()> build, QWidget *context = nullptr,
                         QString saveName = {});

/** A window showing the pages of one PDF file, rasterised one under the other, under a row with the
 *  file's name and its actions: "Save…" (only with a name to save under), "Open in viewer" (the
 *  system's viewer, or the print dialog where the system has none), "Print…" and "Close", so it
 *  closes without a window manager's frame; Escape closes it too. A failed action says so in a toast.
 *
 *  Object names: pdfPreview, pdfActions, pdfPreviewTitle, pdfSave, pdfOpen, pdfPrint,
 *  pdfPreviewClose, pdfPage (each page). */
class PdfPreviewWindow : public QWidget
{
    Q_OBJECT

public:
    /** Throws std::runtime_error when the file is not a readable PDF. */
    explicit PdfPreviewWindow(const QString &filePath, QWidget *parent = nullptr, QString saveName = {});

    QString filePath() const { return m_filePath; }
    int pageCount() const { return m_pageCount; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *actionRow();
    void setTexts();
    void run(MButton *button, std::function<QCoro::Task<>()> step);

    QString m_filePath;
    QString m_saveName;
    int m_pageCount = 0;
    MButton *m_save = nullptr;
    MButton *m_open = nullptr;
    MButton *m_print = nullptr;
    MButton *m_close = nullptr;
};

} // namespace mirovel::shared
