/*
 * Checks how bytes are saved to a chosen place and how a PDF is previewed, using real files,
 * dialogs and windows. A save either opens a file dialog, which the test drives while the task
 * waits, or takes an answer set in DialogSeam before the call. A preview awaits a build function,
 * puts its bytes in a file in a folder of its own and opens a window on it. Failures on either
 * path come out of waitFor as exceptions.
 */
#include "kit_test_support.h"
#include "shared/save_file_io.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <stdexcept>

namespace mirovel::shared {
namespace {

// Gives an empty array when the file cannot be opened, so callers compare with bytes that are not
// empty; a missing file then fails the comparison.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/** A real PDF of the given number of A4 pages. */
QByteArray samplePdf(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        // The writer starts with its first page open, so two pages need only one newPage call.
        if (page > 0)
            writer.newPage();
        painter.drawText(QPointF(200, 200), QStringLiteral("Page %1").arg(page + 1));
    }
    // Ending the painter completes the document; bytes copied before this would be an unfinished
    // PDF.
    painter.end();
    return bytes;
}

TEST(SaveFilter, OffersOnlyTheExtensionAfterTheLastPoint)
{
    // With two points only the last part counts, so template.articles.csv gives csv. A name
    // without a point accepts every file, and one that ends in a point gives an empty extension,
    // hence the leading space in the last filter.
    const struct
    {
        const char *name;
        const char *filter;
    } cases[] = {
        {"oferta-2024-017.pdf", "pdf (*.pdf)"},
        {"template.articles.csv", "csv (*.csv)"},
        {"README", "*"},
        {"draft.", " (*.)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(saveFilter(QString::fromLatin1(c.name)), QString::fromLatin1(c.filter));
    }
}

class SaveFileTest : public test::KitWindowTest
{
protected:
    // Runs the event loop until the dialog exists and is visible. After a timeout it returns what
    // the last lookup found, which may be null, so callers check before using it.
    QFileDialog *openFileDialog()
    {
        QFileDialog *dialog = nullptr;
        (void)QTest::qWaitFor([&] {
            dialog = window->findChild<QFileDialog *>(QStringLiteral("saveFileDialog"));
            return dialog && dialog->isVisible();
        });
        return dialog;
    }

    // Removed with its contents when the fixture is destroyed, so each test starts with an empty
    // folder.
    QTemporaryDir folder;
};

TEST_F(SaveFileTest, WritesTheBytesWhereTheUserChose)
{
    const QString path = folder.filePath(QStringLiteral("chosen.pdf"));
    // The task is suspended on the dialog; waiting for it before the dialog is answered would not
    // finish.
    auto task = saveFile(QByteArray("%PDF-1.4 body"), QStringLiteral("oferta-17.pdf"), window.get());
    QFileDialog *dialog = openFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("pdf (*.pdf)")});
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    dialog->selectFile(path);
    // Called by name because QFileDialog declares accept as protected.
    QMetaObject::invokeMethod(dialog, "accept");
    mirovel::test::waitFor(task);
    EXPECT_EQ(readAll(path), QByteArray("%PDF-1.4 body"));
}

TEST_F(SaveFileTest, CancellingWritesNothing)
{
    auto task = saveFile(QByteArray("data"), QStringLiteral("export.csv"), window.get());
    QFileDialog *dialog = openFileDialog();
    ASSERT_NE(dialog, nullptr);
    // A file is chosen before the dialog is rejected, so the empty folder shows that cancelling
    // won over the selection.
    dialog->selectFile(folder.filePath(QStringLiteral("export.csv")));
    dialog->reject();
    EXPECT_NO_THROW(mirovel::test::waitFor(task));
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(SaveFileTest, SeamAnswerReplacesAnExistingFile)
{
    // The old content is longer than the new, so any of it left behind would show up in the
    // comparison below.
    const QString path = folder.filePath(QStringLiteral("old.pdf"));
    {
        // The inner block closes the file, which writes its content out before saveFile opens the
        // same path.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("a much longer previous content");
    }
    DialogSeam::answerNext(path);
    mirovel::test::waitFor(saveFile(QByteArray("new"), QStringLiteral("oferta-1.pdf"), window.get()));
    EXPECT_EQ(readAll(path), QByteArray("new"));
    // The seam records the suggested name it was asked about, not the path it answered with.
    EXPECT_EQ(DialogSeam::asked(), QStringList{QStringLiteral("oferta-1.pdf")});
}

TEST_F(SaveFileTest, SeamDismissWritesNothing)
{
    DialogSeam::dismissNext();
    mirovel::test::waitFor(saveFile(QByteArray("new"), QStringLiteral("oferta-1.pdf"), window.get()));
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(SaveFileTest, UnwritablePathReachesTheCaller)
{
    // The folders in this path do not exist, so the file cannot be opened for writing.
    DialogSeam::answerNext(folder.filePath(QStringLiteral("missing/folder/file.pdf")));
    EXPECT_THROW(mirovel::test::waitFor(saveFile(QByteArray("x"), QStringLiteral("file.pdf"), window.get())),
                 std::runtime_error);
}

class PreviewPdfTest : public test::KitWindowTest
{
protected:
    void TearDown() override
    {
        // Preview folders lie outside any folder the fixture owns, so each test notes them in made
        // and they are removed here.
        for (const QString &folder : made)
            QDir(folder).removeRecursively();
        KitWindowTest::TearDown();
    }

    QList<PdfPreviewWindow *> previews() const
    {
        // Finds the previews by object name among the window's descendants, so a closed one counts
        // until it is deleted.
        return window->findChildren<PdfPreviewWindow *>(QStringLiteral("pdfPreview"));
    }

    QStringList made;
};

TEST_F(PreviewPdfTest, EachPreviewGetsItsOwnFolderAndShowsEveryPage)
{
    int builds = 0;
    const QByteArray pdf = samplePdf(2);
    // Refers to builds and pdf, so both must outlive the previews' tasks.
    auto build = [&]() -> QCoro::Task<QByteArray> {
        ++builds;
        co_return pdf;
    };
    mirovel::test::waitFor(previewPdf(build, window.get(), QStringLiteral("oferta-2026-0042.pdf")));
    mirovel::test::waitFor(previewPdf(build, window.get(), QStringLiteral("oferta-2026-0042.pdf")));
    EXPECT_EQ(builds, 2) << "build runs once per preview";

    const auto shown = previews();
    ASSERT_EQ(shown.size(), 2);
    for (PdfPreviewWindow *preview : shown) {
        const QFileInfo file(preview->filePath());
        made << file.absolutePath();
        EXPECT_EQ(file.fileName(), QStringLiteral("oferta-2026-0042.pdf"));
        EXPECT_TRUE(file.dir().dirName().startsWith(QStringLiteral("mirovel_")));
        EXPECT_EQ(readAll(file.filePath()), pdf);
        EXPECT_TRUE(preview->isVisible());
        // Two pages went into samplePdf, so the count and the number of page widgets must both be
        // 2.
        EXPECT_EQ(preview->pageCount(), 2);
        EXPECT_EQ(preview->findChildren<QWidget *>(QStringLiteral("pdfPage")).size(), 2);
    }
    // Both previews were given the same name, so only separate folders keep the second from
    // overwriting the first one's file.
    EXPECT_NE(shown[0]->filePath(), shown[1]->filePath());
}

TEST_F(PreviewPdfTest, TheWindowIsNamedAfterTheDocumentAndClosesByItsOwnButtonOrEscape)
{
    const QByteArray pdf = samplePdf(1);
    auto build = [&]() -> QCoro::Task<QByteArray> { co_return pdf; };
    // The leading ../ must be dropped, or the file would land outside the preview's own folder.
    mirovel::test::waitFor(previewPdf(build, window.get(), QStringLiteral("../oferta-7.pdf")));
    ASSERT_EQ(previews().size(), 1);
    PdfPreviewWindow *preview = previews().front();
    made << QFileInfo(preview->filePath()).absolutePath();
    EXPECT_EQ(QFileInfo(preview->filePath()).fileName(), QStringLiteral("oferta-7.pdf")) << "no folder part";
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("oferta-7.pdf"));
    auto *title = preview->findChild<QLabel *>(QStringLiteral("pdfPreviewTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("oferta-7.pdf"));
    auto *close = preview->findChild<QAbstractButton *>(QStringLiteral("pdfPreviewClose"));
    ASSERT_TRUE(close);
    EXPECT_EQ(close->text(), QStringLiteral("Mbyll")) << "the screen's language";
    EXPECT_TRUE(close->isVisible());
    QTest::mouseClick(close, Qt::LeftButton);
    // The window may be deleted only once the event loop runs, so this waits instead of checking
    // at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return previews().isEmpty(); }));

    // Opened after the first preview is gone, so a count of 1 means this window alone, ready for
    // the Escape key.
    mirovel::test::waitFor(previewPdf(build, window.get(), QStringLiteral("oferta-8.pdf")));
    ASSERT_EQ(previews().size(), 1);
    made << QFileInfo(previews().front()->filePath()).absolutePath();
    previews().front()->activateWindow();
    QTest::keyClick(previews().front(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return previews().isEmpty(); }));
}

TEST_F(PreviewPdfTest, FailingBuildReachesTheCaller)
{
    auto build = []() -> QCoro::Task<QByteArray> {
        throw std::runtime_error("no PDF");
        // Never reached, but needed to make the lambda a coroutine, so that the exception is
        // raised when the build is awaited.
        co_return QByteArray();
    };
    EXPECT_THROW(
        mirovel::test::waitFor(previewPdf(build, window.get(), QStringLiteral("oferta-2026-0042.pdf"))),
        std::runtime_error);
    EXPECT_TRUE(previews().isEmpty());
}

TEST_F(PreviewPdfTest, BytesThatAreNoPdfReachTheCaller)
{
    // Here the build succeeds and the failure comes from reading its bytes as a PDF; the caller
    // must still get the exception, with no preview window left behind.
    auto build = []() -> QCoro::Task<QByteArray> { co_return QByteArray("not a pdf"); };
    EXPECT_THROW(
        mirovel::test::waitFor(previewPdf(build, window.get(), QStringLiteral("oferta-2026-0042.pdf"))),
        std::runtime_error);
    EXPECT_TRUE(previews().isEmpty());
}

} // namespace
} // namespace mirovel::shared
