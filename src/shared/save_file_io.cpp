/*
 * Saves documents to a place the user picks and previews PDFs in a window of their own. previewPdf
 * awaits the bytes, writes them to a temporary file and hands its path to PdfPreviewWindow, which
 * draws the pages once and keeps the path. The window's buttons work from that file: Save reads it
 * back and passes it to saveFile, while Open and Print give the path to the viewer and the print
 * dialog. Each of these three runs through runAction, which handles the busy button and failures.
 */
#include "shared/save_file_io.h"

#include "drawing/pdf_page.h"
#include "l10n/strings_scope.h"
#include "shared/dialog_seam.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/print_pdf.h"
#include "shared/run_action.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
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
    // QSaveFile writes to a temporary file that commit() renames over the target, so a failure at
    // any of the three steps leaves an existing file as it was.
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
    // Only the last dot counts: "offer.v2.pdf" gives "pdf (*.pdf)", and a name without a dot gives
    // "*".
    const qsizetype dot = suggestedName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("*");
    const QString extension = suggestedName.mid(dot + 1);
    return QStringLiteral("%1 (*.%1)").arg(extension);
}

QCoro::Task<> saveFile(QByteArray content, QString suggestedName, QWidget *context)
{
    QString path;
    // An answer waiting under the suggested name replaces the dialog; one that holds no value
    // means cancelled, and nothing is written.
    if (auto answer = DialogSeam::take(suggestedName)) {
        if (!*answer)
            co_return;
        path = std::any_cast<QString>(**answer);
    } else {
        // The host window may be deleted during the wait and take its child dialog along; the
        // QPointer then turns null and the save ends quietly.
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
        // Read before the dialog is let go, since the chosen path lives in it.
        const QStringList chosen = dialog->selectedFiles();
        dialog->deleteLater();
        if (result != QDialog::Accepted || chosen.isEmpty())
            co_return;
        path = chosen.front();
    }
    writeFile(path, content);
}

QCoro::Task<> previewPdf(std::function<QCoro::Task<QByteArray>()> build, QWidget *context, QString saveName)
{
    const QPointer<QWidget> alive(context);
    // Awaited before anything is created, so a failed build reaches the caller without leaving a
    // folder behind.
    const QByteArray bytes = co_await build();
    // The screen that asked went away meanwhile: nobody is left to show the document to.
    if (context && !alive)
        co_return;

    // QTemporaryDir replaces the six X's with random characters, so two previews of the same
    // document get separate folders.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/mirovel_XXXXXX"));
    if (!folder.isValid())
        throw std::runtime_error(
            QStringLiteral("Cannot create a temporary folder: %1").arg(folder.errorString()).toStdString());
    // Each preview keeps its own folder so an open viewer never loses its file.
    folder.setAutoRemove(false);
    // Under the document's own name, which the window shows and a viewer opened from it too.
    QString name = QFileInfo(saveName).fileName();
    // fileName() drops any directory part of the name. The fallback names the file alone: the
    // window still gets the empty saveName and so has no Save button.
    if (name.isEmpty())
        name = QStringLiteral("document.pdf");
    const QString path = folder.filePath(name);
    writeFile(path, bytes);

    QWidget *host = hostWindow(context);
    auto *window = new PdfPreviewWindow(path, host, saveName);
    // The window is not modal: the coroutine ends here while the window lives on, and it deletes
    // itself when closed.
    window->show();
    window->raise();
}

PdfPreviewWindow::PdfPreviewWindow(const QString &filePath, QWidget *parent, QString saveName)
    : QWidget(parent, Qt::Window), m_filePath(filePath), m_saveName(std::move(saveName))
{
    // The order matters: actionRow() copies the window title into its label and reads m_filePath
    // and m_saveName, so all three must be set before it is called.
    setObjectName(QStringLiteral("pdfPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QFileInfo(filePath).fileName());

    // Needed only while the constructor runs, because each label keeps its page as a finished
    // picture.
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
        // An A4 page of 595 by 842 points becomes 793 by 1123 pixels.
        const QSize size = (document.pagePointSize(page) * pixelsPerPoint).toSize();
        auto *label = new QLabel(pages);
        label->setObjectName(QStringLiteral("pdfPage"));
        label->setPixmap(QPixmap::fromImage(drawing::onPaper(document.render(page, size))));
        column->addWidget(label, 0, Qt::AlignHCenter);
        widest = std::max(widest, size.width());
    }

    auto *scroll = new QScrollArea(this);
    scroll->setWidget(pages);
    scroll->setWidgetResizable(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(actionRow());
    layout->addWidget(scroll);
    // The column's margins take 32 of the 64 extra pixels, so an A4 page, 793 pixels wide, opens
    // in a window 857 wide with 32 to spare. A document without pages gives a width of 64.
    resize(widest + 64, 900);
}

QWidget *PdfPreviewWindow::actionRow()
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("pdfActions"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 10, 16, 10);
    line->setSpacing(8);
    // The window's own title and Close: a plain X server or a full-screen shell gives it no frame.
    auto *title = new MLabel(windowTitle(), theme::MText::label(), theme::ColorRole::ink, row);
    title->setObjectName(QStringLiteral("pdfPreviewTitle"));
    line->addWidget(title, 1);
    // Buttons start without text, which setTexts() fills in; the object name is what tells them
    // apart from outside.
    const auto button = [&](const char *name, MButtonKind kind, KitIcon icon) {
        auto *made = new MButton(QString(), kind, row);
        made->setObjectName(QLatin1String(name));
        made->setButtonHeight(36);
        made->setIcon(kitIcon(icon));
        line->addWidget(made);
        return made;
    };
    // Without a name to suggest there is no Save button, which is why later uses of m_save test it
    // first while the other buttons are used directly.
    if (!m_saveName.isEmpty())
        m_save = button("pdfSave", MButtonKind::secondary, KitIcon::document);
    m_open = button("pdfOpen", MButtonKind::secondary, KitIcon::external);
    m_print = button("pdfPrint", MButtonKind::primary, KitIcon::printer);
    m_close = button("pdfPreviewClose", MButtonKind::secondary, KitIcon::close);
    connect(m_close, &QAbstractButton::clicked, this, &QWidget::close);

    const QString path = m_filePath;
    if (m_save)
        connect(m_save, &QAbstractButton::clicked, this, [this, path] {
            // The file is read at each click, so the document's bytes are not held in memory while
            // the window is open.
            run(m_save, [this, path]() -> QCoro::Task<> {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    throw std::runtime_error(QStringLiteral("Cannot read %1").arg(path).toStdString());
                co_await saveFile(file.readAll(), m_saveName, this);
            });
        });
    connect(m_open, &QAbstractButton::clicked, this,
            [this, path] { run(m_open, [this, path] { return openInViewer(path, this); }); });
    connect(m_print, &QAbstractButton::clicked, this,
            [this, path] { run(m_print, [this, path] { return printPdfDialog(path, this); }); });
    // The first texts come from the direct call below; the signal repeats it when the language
    // changes. The title is a file name and stays.
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, &PdfPreviewWindow::setTexts);
    setTexts();
    return row;
}

void PdfPreviewWindow::setTexts()
{
    const l10n::S &s = l10n::currentS();
    if (m_save)
        m_save->setText(s.t("Ruaje…", "Save…", "Sačuvaj…"));
    m_open->setText(s.t("Hape në shikues", "Open in viewer", "Otvori u pregledaču"));
    m_print->setText(s.t("Printo…", "Print…", "Štampaj…"));
    m_close->setText(s.close());
}

void PdfPreviewWindow::keyPressEvent(QKeyEvent *event)
{
    // A plain QWidget does not close on Escape as a QDialog does; other keys go on to the base
    // class.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PdfPreviewWindow::run(MButton *button, std::function<QCoro::Task<>()> step)
{
    // The step may be a coroutine lambda that reaches its captures through its closure. The copy
    // held in work keeps that closure alive across the waits, and scope.wait() ends the action if
    // the window was closed meanwhile.
    const ActionWork work = [step](ActionScope &scope) -> QCoro::Task<> { co_await scope.wait(step()); };
    // The task is not awaited, so the click handler returns at once. Only the clicked button turns
    // busy, and the others can still start their own actions.
    runAction(this, work, ActionOptions{.button = button});
}

} // namespace mirovel::shared
