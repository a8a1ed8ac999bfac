/*
 * Checks whole PDF documents from two sides: the placements that layout() reports, and the text,
 * information entries and fonts read back from the bytes of write(). The first side gives pages
 * and edges in points, measured from the top of the page; the second shows that the result also
 * reaches the written file. Several tests share the sample document, while those about the foot of
 * a page and about page sizes build small documents of their own.
 */
#include "../support/qt_printers.h"
#include "documents/pdf_document.h"
#include "documents/running_blocks.h"
#include "l10n/strings.h"
#include "pdf_reader.h"
#include "sample_document.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

namespace mirovel::documents {
namespace {

using test::PdfReader;
using test::str;

// Copies the matching placements in the order of the layout. The tests lean on that order:
// footers[2] is read as the footer of page 3, and the pages of a split block are compared as a
// list. An unknown name gives an empty vector, which is how an absent header is checked.
std::vector<Placement> placementsNamed(const DocumentLayout &layout, const QString &name)
{
    std::vector<Placement> found;
    for (const Placement &placement : layout.placements) {
        if (placement.name == name)
            found.push_back(placement);
    }
    return found;
}

TEST(PdfDocument, ThreePagesWithHeaderFromPageTwoAndCountedFooters)
{
    for (l10n::Lang lang : {l10n::Lang::en, l10n::Lang::sq}) {
        SCOPED_TRACE(str(lang.code()));
        const PdfDocument document = test::sampleDocument(lang);
        const DocumentLayout layout = document.layout();
        // The loop below reads pages 1 to 3, so another count ends the test here, before any
        // further language is tried.
        ASSERT_EQ(layout.pageCount, 3);

        std::vector<int> headerPages;
        for (const Placement &header : placementsNamed(layout, QStringLiteral("header")))
            headerPages.push_back(header.page);
        EXPECT_EQ(headerPages, (std::vector<int>{2, 3}));
        EXPECT_EQ(placementsNamed(layout, QStringLiteral("footer")).size(), 3u);

        const PdfReader pdf(document.write());
        const QString word = lang == l10n::Lang::sq ? QStringLiteral("Faqe") : QStringLiteral("Page");
        for (int page = 1; page <= 3; ++page) {
            SCOPED_TRACE(page);
            const QString content = pdf.pageText(page);
            // Each arg() fills the lowest marker still left, so the word takes %1 and the page
            // number %2: page 2 in Lang::sq looks for "Faqe 2/3".
            EXPECT_TRUE(content.contains(QStringLiteral("%1 %2/3").arg(word).arg(page)))
                << str(content.right(200));
            // Comparing the two booleans tests both directions: the name must be missing on page 1
            // and present on pages 2 and 3.
            EXPECT_EQ(content.contains(QStringLiteral("Drita Windows")), page >= 2);
            EXPECT_TRUE(content.contains(QStringLiteral("mirovel.app")));
        }
    }
}

TEST(PdfDocument, TheBlockAfterTheFlexibleGapStandsAtTheFootOfTheLastPage)
{
    const PdfDocument document = test::sampleDocument(l10n::Lang::en);
    const DocumentLayout layout = document.layout();
    const std::vector<Placement> signatures = placementsNamed(layout, QStringLiteral("signatures"));
    const std::vector<Placement> footers = placementsNamed(layout, QStringLiteral("footer"));
    ASSERT_EQ(signatures.size(), 1u);
    ASSERT_EQ(footers.size(), 3u);
    EXPECT_EQ(signatures[0].page, 3);
    // 46 pt below the signatures, then the footer.
    EXPECT_NEAR(signatures[0].rect.bottom() + 46, footers[2].rect.top(), 0.05);

    // Read back: the customer's caption sits just above the footer's rule, far below the body.
    const PdfReader pdf(document.write());
    // Both start values make the checks below fail when a word is not found: 0 is not above 700,
    // and 1e9 is far from any caption.
    double captionBottom = 0;
    double footerTop = 1e9;
    for (const test::PdfWord &word : pdf.words(3)) {
        // The maximum keeps the lowest match, should the word occur more than once on the page.
        if (word.text == QLatin1String("signature"))
            captionBottom = std::max(captionBottom, word.box.bottom());
        if (word.text == QLatin1String("mirovel.app"))
            footerTop = word.box.top();
    }
    EXPECT_GT(captionBottom, 700);
    // The expected distance is 54.5 pt, and the tolerance accepts 48.5 to 60.5, because these are
    // boxes of words read from the file and not the layout's own rectangles.
    EXPECT_NEAR(footerTop - captionBottom, 46 + 8 + 0.5, 6);
}

TEST(PdfDocument, AFootNeverStartsAPageAloneWhenBlocksKeepWithIt)
{
    // A page 300 pt high without margins, header or footer: a filler, a line of 20 that keeps with
    // what follows, a gap of 10, then at the foot a block of 60 lifted 46 from the page's end.
    const auto block = [](const char *name, double height) {
        // An empty box has no content to give it a height, so style.height alone decides it and
        // the sums in the cases stay exact.
        BoxStyle style;
        style.height = height;
        return named(QString::fromLatin1(name), box(nullptr, style));
    };
    // Only filler and kept vary the input; the rest is expected output. signBottom is measured
    // from the top of the page, so 254 is 300 - 46 and 300 is the very end of the page.
    struct Case
    {
        const char *name;
        double filler;
        bool kept;
        int thanksPage;
        int signPage;
        double signBottom;
        int pages;
    };
    // A filler of 100 gives 100 + 20 + 10 + 60 + 46 = 236, which fits. 180 gives 316, but 270
    // without the last gap, so only that gap is given up. 230 gives 320 even without it, so the
    // block moves. At 275 the line ends at 295 and the gap of 10 already overruns the page. On
    // page 2 there is room again and the block ends at 254.
    const std::vector<Case> cases{
        {"room for the foot and its gap", 100, true, 1, 1, 254, 1},
        {"room for the foot alone: its gap gives way", 180, true, 1, 1, 300, 1},
        {"no room: the kept line goes along", 230, true, 2, 2, 254, 2},
        {"the page ends right before the foot: the kept line goes along", 275, true, 2, 2, 254, 2},
        {"nothing keeps with the foot", 230, false, 1, 2, 254, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // ExactMatch keeps QPageSize from taking a near standard size for 200 × 300, and zero
        // margins let the heights of the blocks add up from the page's own edge.
        PdfDocument document(
            PageSetup{QPageSize(QSizeF(200, 300), QPageSize::Point, QString(), QPageSize::ExactMatch),
                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)},
            DocumentInfo{});
        document.add(block("filler", c.filler));
        // This is all that separates the third case from the last: with the same filler of 230,
        // the line stays on page 1 when it is not kept.
        document.add(c.kept ? keptWithNext(block("thanks", 20)) : block("thanks", 20));
        document.add(gap(10));
        // The flexible gap takes up the free height, so the block and the gap of 46 added after it
        // are pushed to the end of the page.
        document.add(flexibleGap());
        document.add(block("sign", 60));
        document.add(gap(46));
        const DocumentLayout layout = document.layout();
        const std::vector<Placement> thanks = placementsNamed(layout, QStringLiteral("thanks"));
        const std::vector<Placement> sign = placementsNamed(layout, QStringLiteral("sign"));
        ASSERT_EQ(thanks.size(), 1u);
        ASSERT_EQ(sign.size(), 1u);
        EXPECT_EQ(thanks[0].page, c.thanksPage);
        EXPECT_EQ(sign[0].page, c.signPage);
        EXPECT_NEAR(sign[0].rect.bottom(), c.signBottom, 0.01);
        EXPECT_EQ(layout.pageCount, c.pages);
    }

    // A kept block alone on its page stays there: carrying it would leave the page empty.
    PdfDocument alone(
        PageSetup{QPageSize(QSizeF(200, 300), QPageSize::Point, QString(), QPageSize::ExactMatch),
                  QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)},
        DocumentInfo{});
    // 280 leaves 20 on the page, too little for the block of 60, and both together need 340, more
    // than a whole page.
    alone.add(keptWithNext(block("thanks", 280)));
    alone.add(flexibleGap());
    alone.add(block("sign", 60));
    const DocumentLayout layout = alone.layout();
    EXPECT_EQ(placementsNamed(layout, QStringLiteral("thanks"))[0].page, 1);
    EXPECT_EQ(placementsNamed(layout, QStringLiteral("sign"))[0].page, 2);
}

TEST(PdfDocument, ALongTextSplitOverAPageBreakKeepsEveryLineOnceInOrder)
{
    const PdfDocument document = test::sampleDocument(l10n::Lang::en);
    const DocumentLayout layout = document.layout();
    std::vector<int> pages;
    for (const Placement &part : placementsNamed(layout, QStringLiteral("long")))
        pages.push_back(part.page);
    // A split block reports one placement for each page it stands on, all under the same name.
    EXPECT_EQ(pages, (std::vector<int>{1, 2}));

    const QString all = PdfReader(document.write()).text();
    static const QRegularExpression marker(QStringLiteral("\\bS(\\d{3})\\b"));
    std::vector<int> seen;
    for (auto it = marker.globalMatch(all); it.hasNext();)
        seen.push_back(it.next().captured(1).toInt());
    // Comparing with the whole list from 1 to 60 finds a lost line, one repeated at the break and
    // a wrong order alike.
    std::vector<int> expected(60);
    for (int i = 0; i < 60; ++i)
        expected[std::size_t(i)] = i + 1;
    EXPECT_EQ(seen, expected);

    // The table rows too: each once, in order, over the three pages.
    static const QRegularExpression rowMarker(QStringLiteral("\\bR(\\d{3})\\b"));
    std::vector<int> rows;
    for (auto it = rowMarker.globalMatch(all); it.hasNext();)
        rows.push_back(it.next().captured(1).toInt());
    // The loop reads 50 elements by index, so the count must hold first; it also rules out extra
    // rows after the last one.
    ASSERT_EQ(rows.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(rows[std::size_t(i)], i + 1);
}

TEST(PdfDocument, AOnePageDocumentHasNoHeaderAndEndsOnPageOneOfOne)
{
    // This smaller shape fits on one page, so page 2, where the header would begin, is never
    // reached and the footer's total is 1.
    const PdfDocument document = test::sampleDocument(l10n::Lang::en, test::SampleShape{3, 2, 3});
    const DocumentLayout layout = document.layout();
    EXPECT_EQ(layout.pageCount, 1);
    EXPECT_TRUE(placementsNamed(layout, QStringLiteral("header")).empty());
    const QString content = PdfReader(document.write()).pageText(1);
    EXPECT_TRUE(content.contains(QStringLiteral("Page 1/1")));
    EXPECT_FALSE(content.contains(QStringLiteral("Drita Windows")));
}

TEST(PdfDocument, InformationEntriesAndEmbeddedFaces)
{
    const PdfReader pdf(test::sampleDocument(l10n::Lang::en).write());
    const QString info = pdf.info();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Quote no. 2026-014\\n"))))
        << str(info);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Mirovel\\n")))) << str(info);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << str(info);
    // A4 is about 595 × 842 pt; the pattern takes a height of 841 or 842 and optional decimals, so
    // rounding does not matter.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12]"))))
        << str(info);

    // The metadata is XML, so the ampersand in the name must appear as an entity; a raw one would
    // make it malformed.
    const QString meta = pdf.metadata();
    EXPECT_TRUE(
        meta.contains(QStringLiteral("<dc:creator><rdf:Seq><rdf:li>Drita Windows &amp; Doors</rdf:li>")))
        << str(meta);

    // Both faces embedded; as subsets, so the whole document is smaller than either font file.
    const QStringList lines = pdf.fonts().split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QStringList faces;
    // The first two lines of the listing are already dropped by mid(2), so each line here is read
    // as a font with its name in the first column.
    for (const QString &line : lines) {
        const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 7) << str(line);
        // A subset's name has a prefix before a plus sign: "ABCDEF+Geist-Regular" becomes
        // "Geist-Regular". Without a plus sign indexOf() gives -1, and mid(0) keeps the whole
        // name.
        faces << columns[0].mid(columns[0].indexOf(QLatin1Char('+')) + 1);
        // Counting from the end finds the right column even when a field in the middle contains
        // spaces and splits into several pieces.
        EXPECT_EQ(columns[columns.size() - 5], QStringLiteral("yes")) << "embedded: " << str(line);
    }
    // Sorting makes the order of the listing irrelevant; the exact comparison still fails on an
    // extra face or on one listed twice.
    faces.sort();
    EXPECT_EQ(faces, (QStringList{QStringLiteral("Geist-Regular"), QStringLiteral("GeistMono-Regular")}))
        << str(pdf.fonts());
    EXPECT_LT(pdf.size(), 100'000);
}

TEST(PdfDocument, PagesInMillimetresKeepTheirSides)
{
    // At 72 points to 25.4 mm, 62 × 29 mm is about 175.7 × 82.2 pt. The tolerance of 0.6 below
    // admits rounding to whole points, 176 × 82.
    PdfDocument label(PageSetup::millimetres(62, 29, QMarginsF(6, 6, 6, 6)),
                      DocumentInfo{QStringLiteral("Labels"), QString()});
    label.add(text(QStringLiteral("P1 · 1200 × 1400"), TextStyle{Face::mono, 9}));
    const DocumentLayout layout = label.layout();
    EXPECT_NEAR(layout.pageSize.width(), 62 * 72 / 25.4, 0.6);
    EXPECT_NEAR(layout.pageSize.height(), 29 * 72 / 25.4, 0.6);
    const QString info = PdfReader(label.write()).info();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+17[5-6](\\.\\d+)? x 8[12]"))))
        << str(info);

    // The orientation is given apart from the size, so the written page must have its long side as
    // the width, 842 × 595 and not 595 × 842.
    PdfDocument landscape(PageSetup::a4(QPageLayout::Landscape, QMarginsF(36, 36, 36, 36)), DocumentInfo{});
    landscape.add(text(QStringLiteral("Cutting list"), TextStyle{}));
    EXPECT_GT(landscape.layout().pageSize.width(), landscape.layout().pageSize.height());
    const QString landscapeInfo = PdfReader(landscape.write()).info();
    EXPECT_TRUE(
        landscapeInfo.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 595"))))
        << str(landscapeInfo);
}

} // namespace
} // namespace mirovel::documents
