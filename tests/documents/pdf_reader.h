#pragma once

// Reads written PDFs back with poppler's tools (pdftotext, pdfinfo, pdffonts, pdftoppm), as a person's
// viewer would: what a page says, where its words stand, the document's entries and fonts.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace mirovel::test {

/** A word of a page with its box in points from the page's top left. */
struct PdfWord
{
    QString text;
    QRectF box;
};

/** A page's size in points and its words. */
struct PdfPage
{
    QSizeF size;
    std::vector<PdfWord> words;
};

class PdfReader
{
public:
    explicit PdfReader(const QByteArray &pdf)
    {
        m_path = m_dir.filePath(QStringLiteral("document.pdf"));
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            file.write(pdf);
        file.close();
        m_size = pdf.size();
        // MIROVEL_PDF_DIR keeps every document the tests read, named after the test, to look at.
        const QString keep = qEnvironmentVariable("MIROVEL_PDF_DIR");
        if (const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
            !keep.isEmpty() && test) {
            QFile::copy(m_path, QStringLiteral("%1/%2.%3-%4.pdf")
                                    .arg(keep, QString::fromLatin1(test->test_suite_name()),
                                         QString::fromLatin1(test->name()))
                                    .arg(++s_kept));
        }
    }

    qsizetype size() const { return m_size; }

    /** The text of page `page` (from 1). */
    QString pageText(int page) const
    {
        return run(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                    QStringLiteral("-layout"), m_path, QStringLiteral("-")});
    }
    /** The text of every page in reading order. */
    QString text() const { return run(QStringLiteral("pdftotext"), {m_path, QStringLiteral("-")}); }
    /** The words of page `page` with their boxes. */
    std::vector<PdfWord> words(int page) const
    {
        return wordsOf(run(QStringLiteral("pdftotext"),
                           {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                            QStringLiteral("-l"), QString::number(page), m_path, QStringLiteral("-")}));
    }
    /** Every page's size and words, read in one run. */
    std::vector<PdfPage> pages() const
    {
        const QString html =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), m_path, QStringLiteral("-")});
        static const QRegularExpression page(
            QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>)re"),
            QRegularExpression::DotMatchesEverythingOption);
        std::vector<PdfPage> pages;
        for (auto it = page.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            pages.push_back(
                PdfPage{QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), wordsOf(m.captured(3))});
        }
        return pages;
    }
    /** The pixel size of every embedded image, in page order. */
    std::vector<QSize> images() const
    {
        const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), m_path})
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                      .mid(2);
        std::vector<QSize> sizes;
        for (const QString &line : lines) {
            const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (columns.size() > 4 && columns[2] == QLatin1String("image"))
                sizes.emplace_back(columns[3].toInt(), columns[4].toInt());
        }
        return sizes;
    }
    /** Page `page` (from 1) as poppler draws it at `dpi`. */
    QImage pageImage(int page, int dpi = 100) const
    {
        const QString stem = m_dir.filePath(QStringLiteral("page-%1").arg(page));
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-singlefile"), m_path, stem});
        return QImage(stem + QStringLiteral(".png"));
    }
    QString info() const { return run(QStringLiteral("pdfinfo"), {m_path}); }
    /** The number of pages, as pdfinfo reads it. */
    int pageCount() const
    {
        static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
        return pages.match(info()).captured(1).toInt();
    }
    QString metadata() const { return run(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), m_path}); }
    QString fonts() const { return run(QStringLiteral("pdffonts"), {m_path}); }

private:
    static std::vector<PdfWord> wordsOf(const QString &html)
    {
        static const QRegularExpression word(QStringLiteral(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
        std::vector<PdfWord> words;
        for (auto it = word.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            words.push_back(
                PdfWord{m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                              QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
        }
        return words;
    }

    static QString run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            ADD_FAILURE() << program.toStdString()
                          << " failed (poppler-utils is installed by scripts/setup): "
                          << process.readAllStandardError().toStdString();
            return QString();
        }
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QTemporaryDir m_dir;
    QString m_path;
    qsizetype m_size = 0;
    static inline int s_kept = 0;
};

/** The first of `pages` (counted from 1) with the word `word` in any case; 0 when none has it. */
inline int firstPageWith(const std::vector<PdfPage> &pages, const QString &word)
{
    for (std::size_t i = 0; i < pages.size(); ++i)
        for (const PdfWord &found : pages[i].words)
            if (found.text.compare(word, Qt::CaseInsensitive) == 0)
                return int(i) + 1;
    return 0;
}

} // namespace mirovel::test
