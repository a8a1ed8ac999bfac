#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace mirovel::shared {

/** The file type a save dialog offers for a suggested name: the part after the last "." as the only
 *  type ("*.pdf", or "*." for a name ending in "."), or every file when the name has no ".". */
QString saveFilter(const QString &suggestedName);

/** Asks where to save content under a suggested name and writes it there, replacing an existing file
 *  and flushed to disk. Cancelling writes nothing and tells nobody. A file that cannot be written
 *  throws std::runtime_error. The dialog is a QFileDialog named "saveFileDialog"; the test seam can
 *  answer it with a path (QString) or with nothing. */
QCoro::Task<> saveFile(QByteArray content, QString suggestedName, QWidget *context = nullptr);

/** Awaits build once, writes the bytes to "Mirovel.pdf" in a new temporary folder whose name begins
 *  with "mirovel_" (kept after the program ends), and shows its pages in a PdfPreviewWindow. A failing
 *  build, an unwritable folder or bytes that are no readable PDF throw to the caller. */
QCoro::Task<> previewPdf(std::function<QCoro::Task<QByteArray>()> build, QWidget *context = nullptr);

/** A window showing the pages of one PDF file, rasterised one under the other. */
class PdfPreviewWindow : public QWidget
{
    Q_OBJECT

public:
    /** Throws std::runtime_error when the file is not a readable PDF. */
    explicit PdfPreviewWindow(const QString &filePath, QWidget *parent = nullptr);

    QString filePath() const { return m_filePath; }
    int pageCount() const { return m_pageCount; }

private:
    QString m_filePath;
    int m_pageCount = 0;
};

} // namespace mirovel::shared
