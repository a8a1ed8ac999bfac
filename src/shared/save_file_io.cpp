#include "shared/save_file_io.h"

#include "shared/dialog_seam.h"
#include "shared/m_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPdfDocument>
#include <QPointer>
#include <QSaveFile>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <stdexcept>

namespace mirovel::shared {

namespace {

/** Writes bytes to path, replacing what is there, and only reports success once they are on disk. */
void writeFile(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

// Pages are shown at screen resolution: 96 pixels per inch against the PDF's 72 points.
constexpr double pixelsPerPoint = 96.0 / 72.0;

} // namespace

QString saveFilter(const QString &suggestedName)
{
    const qsizetype dot = suggestedName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("*");
    const QString extension = suggestedName.mid(dot + 1);
    return QStringLiteral("%1 (*.%1)").arg(extension);
}

QCoro::Task<> saveFile(QByteArray content, QString suggestedName, QWidget *context)
{
    QString path;
    if (auto answer = DialogSeam::take(suggestedName)) {
        if (!*answer)
            co_return;
        path = std::any_cast<QString>(**answer);
    } else {
        QPointer<QFileDialog> dialog = new QFileDialog(hostWindow(context));
        dialog->setObjectName(QStringLiteral("saveFileDialog"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setNameFilter(saveFilter(suggestedName));
        dialog->selectFile(suggestedName);
        dialog->open();
        const int result = co_await dialogFinished(dialog);
        if (!dialog)
            co_return;
        const QStringList chosen = dialog->selectedFiles();
        dialog->deleteLater();
        if (result != QDialog::Accepted || chosen.isEmpty())
            co_return;
        path = chosen.front();
    }
    writeFile(path, content);
}

QCoro::Task<> previewPdf(std::function<QCoro::Task<QByteArray>()> build, QWidget *context)
{
    const QByteArray bytes = co_await build();

    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/mirovel_XXXXXX"));
    if (!folder.isValid())
        throw std::runtime_error(
            QStringLiteral("Cannot create a temporary folder: %1").arg(folder.errorString()).toStdString());
    // Each preview keeps its own folder so an open viewer never loses its file.
    folder.setAutoRemove(false);
    const QString path = folder.filePath(QStringLiteral("Mirovel.pdf"));
    writeFile(path, bytes);

    QWidget *host = hostWindow(context);
    auto *window = new PdfPreviewWindow(path, host);
    window->show();
    window->raise();
}

PdfPreviewWindow::PdfPreviewWindow(const QString &filePath, QWidget *parent)
    : QWidget(parent, Qt::Window), m_filePath(filePath)
{
    setObjectName(QStringLiteral("pdfPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QFileInfo(filePath).fileName());

    QPdfDocument document;
    if (document.load(filePath) != QPdfDocument::Error::None)
        throw std::runtime_error(QStringLiteral("Cannot read the PDF %1").arg(filePath).toStdString());
    m_pageCount = document.pageCount();

    auto *pages = new QWidget;
    auto *column = new QVBoxLayout(pages);
    column->setSpacing(16);
    column->setContentsMargins(16, 16, 16, 16);
    int widest = 0;
    for (int page = 0; page < m_pageCount; ++page) {
        const QSize size = (document.pagePointSize(page) * pixelsPerPoint).toSize();
        auto *label = new QLabel(pages);
        label->setObjectName(QStringLiteral("pdfPage"));
        label->setPixmap(QPixmap::fromImage(document.render(page, size)));
        column->addWidget(label, 0, Qt::AlignHCenter);
        widest = std::max(widest, size.width());
    }

    auto *scroll = new QScrollArea(this);
    scroll->setWidget(pages);
    scroll->setWidgetResizable(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    resize(widest + 64, 900);
}

} // namespace mirovel::shared
