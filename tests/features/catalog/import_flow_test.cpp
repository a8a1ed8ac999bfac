/*
 * Runs the import of an article list from the catalog page through to the stored rows, the toast
 * and the reload count. Answers queued in DialogSeam stand in for the user: first the path for the
 * file dialog, then true or false for the confirmation. They are queued before the import starts
 * and in the order in which the dialogs come up. Tests that look at the confirmation itself queue
 * only the path, find the visible MDialog in the window and cancel it by its button.
 */
#include "../../support/outside_text.h"
#include "catalog_page_fixture.h"
#include "features/catalog/article_import.h"
#include "xlsx_builder.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

namespace mirovel::features::catalog {
namespace {

using test::CatalogPageFixture;

class ImportFlowTest : public CatalogPageFixture
{
protected:
    // Opening with WriteOnly truncates, so a second call with the same name replaces the file. The
    // bytes are flushed when out is destroyed on return, before a caller can hand the path to the
    // import. The check is an EXPECT_ because ASSERT_ cannot be used in a function that returns a
    // value.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    // Only active articles count. Without a match the result is a null Json, which lets tests tell
    // a stored article (is_object) from a missing one (is_null).
    Json articleByCode(const char *code)
    {
        const Json rows = stored(QStringLiteral("articles"), QStringLiteral("code = ? AND is_active = ?"),
                                 {QString::fromLatin1(code), true});
        return rows.empty() ? Json() : rows[0];
    }

    // Needs an article that was found, since it reads its id. An article without a cost row gives
    // nullopt, so comparing it with a number fails the test instead of reading a row that is not
    // there.
    std::optional<double> costOf(const Json &article)
    {
        const Json rows = stored(QStringLiteral("article_costs"), QStringLiteral("article_id = ?"),
                                 {QString::fromStdString(article["id"].get<std::string>())});
        return rows.empty() ? std::nullopt : std::optional<double>(rows[0]["cost_price"].get<double>());
    }

    QTemporaryDir m_files;
};

TEST_F(ImportFlowTest, TheTemplateIsSavedAndImportsAsThreeArticlesWithCosts)
{
    open(0);
    const QString saved = m_files.filePath(QStringLiteral("template.csv"));
    // The answer decides where the file goes, while asked() records what the dialog was asked
    // with, here the suggested file name. That is why the two names differ below.
    shared::DialogSeam::answerNext(saved);
    ASSERT_TRUE(clickButton("templateButton"));
    ASSERT_TRUE(waitUntil([&saved] { return QFile::exists(saved); }));
    EXPECT_EQ(shared::DialogSeam::asked(), QStringList{QStringLiteral("mirovel-artikujt.csv")});
    QFile written(saved);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // One line end for the header and one for each of the three articles, the last row included.
    EXPECT_EQ(bytes.count("\r\n"), 4);
    EXPECT_EQ(bytes, importTemplate());

    // The file just saved is fed back in, which proves that the importer reads what the template
    // button writes. The path answers the file dialog and true accepts the confirmation.
    shared::DialogSeam::answerNext(saved);
    shared::DialogSeam::answerNext(true);
    ASSERT_TRUE(clickButton("importButton"));
    ASSERT_TRUE(waitUntil([this] { return toast() == QStringLiteral("Saved"); }));
    // The first entry belongs to the save dialog of the template, as the seam was not reset in
    // between.
    EXPECT_EQ(shared::DialogSeam::asked().mid(1),
              (QStringList{QStringLiteral("Import from Excel"), QStringLiteral("Import 3 articles")}));
    EXPECT_EQ(m_reloads, 1);
    struct Expected
    {
        const char *code;
        const char *kind;
        const char *unit;
        double price;
        double cost;
    };
    for (const Expected &e : std::vector<Expected>{{"P70-R", "frame", "m", 7.8, 4.9},
                                                   {"DOR-01", "handle", "pcs", 9, 4.2},
                                                   {"ROL-ALU", "shutter", "m2", 95, 61}}) {
        SCOPED_TRACE(e.code);
        const Json row = articleByCode(e.code);
        ASSERT_TRUE(row.is_object());
        EXPECT_EQ(row["kind"], e.kind);
        EXPECT_EQ(row["unit"], e.unit);
        EXPECT_EQ(row["sell_price"], e.price);
        EXPECT_EQ(costOf(row), e.cost);
    }
    EXPECT_FALSE(find<QWidget>(QStringLiteral("importProgress"))->isVisible());
}

TEST_F(ImportFlowTest, CancelledUnreadableOrEmptyImportsWriteNothingAndReloadNothing)
{
    struct Case
    {
        const char *name;
        QString fileName;
        QByteArray bytes;
        bool confirm; // the confirmation is reached and answered with Cancel
        // Empty means that no toast may appear.
        QString toast;
    };
    // Each case ends at a different stage: at the confirmation, at opening the archive (CSV text
    // under an .xlsx name), at finding the columns, at finding a usable row (";One" has a name but
    // no code), or without a word for a file of no bytes.
    const std::vector<Case> cases{
        {"cancelled", QStringLiteral("a.csv"), "Code;Name\nC-1;One\n", true, QString()},
        {"no zip", QStringLiteral("a.xlsx"), "Code;Name\nC-1;One\n", false,
         QStringLiteral("The file could not be read. Use .xlsx or .csv.")},
        {"namespaced sheet", QStringLiteral("b.xlsx"),
         test::zipOf(
             {{QStringLiteral("xl/worksheets/sheet1.xml"),
               "<x:worksheet xmlns:x=\"urn:x\"><x:sheetData><x:row><x:c t=\"inlineStr\"><x:is><x:t>Code</x:t>"
               "</x:is></x:c></x:row></x:sheetData></x:worksheet>"}}),
         false,
         QStringLiteral(
             "Columns \"Code\" and \"Name\" were not found. Download the template for an example.")},
        {"no rows", QStringLiteral("c.csv"), "Code;Name\n;One\n", false,
         QStringLiteral("The file has no rows with a code and a name.")},
        {"empty file", QStringLiteral("d.csv"), "", false, QString()},
    };
    open(0);
    const int articles = int(stored(QStringLiteral("articles")).size());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The number of dialogs is checked per case, so the record has to start empty each time.
        shared::DialogSeam::reset();
        // Removes the toast of the case before, whose text could otherwise satisfy or spoil this
        // one. deleteLater() needs the event loop, hence the short wait after it.
        shared::ToastOverlay::of(m_window)->deleteLater();
        QTest::qWait(10);
        shared::DialogSeam::answerNext(file(c.fileName, c.bytes));
        if (c.confirm)
            shared::DialogSeam::answerNext(false);
        // Through the header's button, as the user runs it: the page's save ends without a word.
        ASSERT_TRUE(clickButton("importButton"));
        ASSERT_TRUE(waitUntil([] { return !shared::DialogSeam::hasAnswers(); }));
        // With no toast to wait for, a fixed pause gives an unwanted one time to show up before
        // the check.
        if (c.toast.isEmpty())
            QTest::qWait(200);
        else
            EXPECT_TRUE(waitUntil([&] { return toast() == c.toast; }));
        EXPECT_EQ(toast(), c.toast);
        // The file dialog alone, or the file dialog and the confirmation.
        EXPECT_EQ(shared::DialogSeam::asked().size(), c.confirm ? 2 : 1);
    }
    EXPECT_EQ(int(stored(QStringLiteral("articles")).size()), articles);
    EXPECT_EQ(m_reloads, 0);
}

TEST_F(ImportFlowTest, TheConfirmationShowsCountsDoubtfulNumbersAndTheFirstEightRows)
{
    CatalogPage *page = open(0);
    // Taking the code of an article already in the catalog makes the first row an update; the nine
    // N- rows are new. The ten rows give eight shown and "2 more". The price 1.250 can be read as
    // 1.25 or as 1250, so this row is the doubtful one, and the warning ends with its code.
    const QString known = QString::fromStdString(page->catalog()->articles().front().code);
    QByteArray csv = "Kodi;Emri;Cmimi\n" + known.toUtf8() + ";Renamed;1.250\n";
    for (int i = 1; i <= 9; ++i)
        csv += "N-" + QByteArray::number(i) + ";New " + QByteArray::number(i) + ";" + QByteArray::number(i) +
               ",00\n";
    shared::DialogSeam::answerNext(file(QStringLiteral("list.csv"), csv));
    // No answer is queued for the confirmation, so a real dialog opens and run stays unfinished
    // until a button is clicked.
    auto run = page->importArticles();
    shared::MDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = m_window->findChild<shared::MDialog *>();
        return dialog && dialog->isVisible();
    }));
    const auto label = [dialog](const char *name) {
        auto *found = dialog->findChild<QLabel *>(QLatin1String(name));
        return found ? found->text() : QString();
    };
    EXPECT_EQ(label("importSummary"), QStringLiteral("9 new, 1 existing (name and price are updated)."));
    EXPECT_TRUE(label("importDoubtful").startsWith(QStringLiteral("1 row has numbers that may be misread")));
    EXPECT_TRUE(label("importDoubtful").endsWith(known));
    EXPECT_EQ(label("importMore"), QStringLiteral("… and 2 more"));
    EXPECT_EQ(dialog->findChildren<QWidget *>(QStringLiteral("importRow")).size(), 8);
    // The import is ended and waited for, so that it does not outlive the locals and the page of
    // this test.
    dialog->findChild<QAbstractButton *>(QStringLiteral("importCancelButton"))->click();
    ASSERT_TRUE(waitUntil([&run] { return run.isReady(); }));
}

TEST_F(ImportFlowTest, TheRowsOfAFileShowTheirWordsAsWritten)
{
    CatalogPage *page = open(0);
    const QString words = mirovel::test::markup();
    shared::DialogSeam::answerNext(
        file(QStringLiteral("list.csv"), "Code;Name;Price\n<b>C</b>;" + words.toUtf8() + ";2,00\n"));
    auto run = page->importArticles();
    shared::MDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = m_window->findChild<shared::MDialog *>();
        return dialog && dialog->isVisible();
    }));
    const QList<QLabel *> labels =
        dialog->findChild<QWidget *>(QStringLiteral("importRow"))->findChildren<QLabel *>();
    ASSERT_GE(labels.size(), 2);
    // A QLabel left at its default format guesses whether its text is rich text, and would show
    // "<b>C</b>" as a bold C without the tags.
    for (const QLabel *label : labels)
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    // The first label holds the code. The name, in the second, is compared through its tool tip.
    EXPECT_EQ(labels[0]->text(), QStringLiteral("<b>C</b>"));
    EXPECT_EQ(mirovel::test::shownToolTip(labels[1]->toolTip()), words);
    dialog->findChild<QAbstractButton *>(QStringLiteral("importCancelButton"))->click();
    ASSERT_TRUE(waitUntil([&run] { return run.isReady(); }));
}

TEST_F(ImportFlowTest, RowsTheServiceRefusesAreListedWithTheirReason)
{
    open(0);
    // A name of 300 characters gets the row refused by the service, after the file was read and
    // confirmed.
    const QByteArray longName = QByteArray(300, 'x');
    shared::DialogSeam::answerNext(
        file(QStringLiteral("list.csv"),
             "Code;Name;Price;Cost\nOK-1;Fine;2,00;1,00\nLONG-1;" + longName + ";1;1\n"));
    shared::DialogSeam::answerNext(true);
    shared::DialogSeam::answerNext(true); // closes the list of refused rows
    ASSERT_TRUE(clickButton("importButton"));
    ASSERT_TRUE(waitUntil([this] { return toast() == QStringLiteral("Saved"); }));
    // Third dialog, after the file dialog and the confirmation. value() gives an empty string if
    // there were fewer, so the check fails without an out-of-range access.
    EXPECT_EQ(shared::DialogSeam::asked().value(2), QStringLiteral("Some rows were not imported"));
    // One refused row does not undo the others: OK-1 is stored although LONG-1 is not.
    EXPECT_TRUE(articleByCode("OK-1").is_object());
    EXPECT_TRUE(articleByCode("LONG-1").is_null());
}

TEST_F(ImportFlowTest, ReadingShowsItsProgressAndCanBeCancelled)
{
    CatalogPage *page = open(0);
    const int articles = int(stored(QStringLiteral("articles")).size());
    // A long list, so the reading thread is still at work when the page is looked at: a read that
    // ends before the flow awaits it goes straight on to the confirmation.
    QByteArray list = "Code;Name;Price\n";
    for (int i = 0; i < 40000; ++i)
        list += "LONG-" + QByteArray::number(i) + ";Article " + QByteArray::number(i) + ";1,50\n";
    shared::DialogSeam::answerNext(file(QStringLiteral("list.csv"), list));
    auto run = page->importArticles();
    // Looked up right after the call with no wait in between, so the progress has to be visible by
    // the time importArticles() hands back its task.
    auto *progress = find<QWidget>(QStringLiteral("importProgress"));
    ASSERT_TRUE(progress->isVisible());
    EXPECT_EQ(find<QLabel>(QStringLiteral("importProgressText"))->text(),
              QStringLiteral("Reading the file…"));
    ASSERT_TRUE(clickButton("importCancel"));
    EXPECT_FALSE(progress->isVisible());
    ASSERT_TRUE(waitUntil([&run] { return run.isReady(); }));
    // A cancelled import yields false. The task is moved into waitFor(), so run must not be used
    // after this line.
    EXPECT_FALSE(mirovel::test::waitFor(std::move(run)));
    EXPECT_EQ(shared::DialogSeam::asked().size(), 1); // no confirmation after a cancel
    EXPECT_EQ(int(stored(QStringLiteral("articles")).size()), articles);
}

} // namespace
} // namespace mirovel::features::catalog
