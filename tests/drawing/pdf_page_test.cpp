/*
 * Renders sample PDFs built in memory and checks how many pages are drawn, how large they are and
 * what is on them. The parameterised test runs pdfPages through a table of page counts, paper
 * sizes, resolutions and side limits. The remaining tests cover bytes that are no PDF, the
 * agreement of firstPdfPage with pdfPages, and onPaper, which flattens a clear picture onto white.
 */
#include "../support/sample_pdf.h"
#include "drawing/pdf_page.h"

#include <cctype>
#include <gtest/gtest.h>

namespace mirovel::drawing {
namespace {

// `pages` to `maxSide` are the input; `drawn` and `size` are the expected page count and the pixel
// size of each page.
struct PagesCase
{
    const char *what;
    int pages;
    QSizeF pageMm;
    int maxPages;
    int dpi;
    int maxSide;
    int drawn;
    QSize size;
};

class PdfPagesTest : public testing::TestWithParam<PagesCase>
{
};

TEST_P(PdfPagesTest, DrawsTheFirstPagesAtTheirResolutionWithinTheLongerSide)
{
    const PagesCase &c = GetParam();
    const std::optional<QList<QImage>> pages =
        pdfPages(test::samplePdf(c.pages, c.pageMm), c.maxPages, c.dpi, c.maxSide);
    ASSERT_TRUE(pages.has_value());
    ASSERT_EQ(pages->size(), c.drawn);
    for (const QImage &page : *pages) {
        EXPECT_EQ(page.size(), c.size);
        // On white paper where the page has nothing, its own drawing where it has.
        EXPECT_EQ(page.pixelColor(page.width() - 2, page.height() - 2), QColor(Qt::white));
        // Pixels per PDF point, of which 72 make an inch. A4 is 595.3 points wide, so 909 pixels
        // give about 1.527, and the dark spot at point (60, 40) is looked for at pixel (91, 61).
        const double perPoint = c.size.width() / (c.pageMm.width() / 25.4 * 72);
        EXPECT_LT(page.pixelColor(int(60 * perPoint), int(40 * perPoint)).lightness(), 50);
    }
}

// 210 mm at 110 dpi is 909 pixels and 297 mm is 1286. Five metres would be over 21000 pixels, so
// the limit of 4000 decides and the height follows to 2000.
INSTANTIATE_TEST_SUITE_P(
    Pages, PdfPagesTest,
    testing::Values(
        PagesCase{"A4 at 110 dpi", 1, {210, 297}, 4, 110, 4000, 1, {909, 1286}},
        PagesCase{"six pages, four asked", 6, {210, 297}, 4, 110, 4000, 4, {909, 1286}},
        PagesCase{"two pages, four asked", 2, {210, 297}, 4, 110, 4000, 2, {909, 1286}},
        PagesCase{"a plan of five metres within 4000 pixels", 1, {5000, 2500}, 4, 110, 4000, 1, {4000, 2000}},
        PagesCase{"A4 within 1000 pixels", 1, {210, 297}, 1, 110, 1000, 1, {707, 1000}}),
    [](const testing::TestParamInfo<PagesCase> &info) {
        std::string name;
        // GoogleTest allows only letters, digits and underscores in these names, so "A4 at 110
        // dpi" becomes "A4_at_110_dpi". The texts must stay distinct after this.
        for (const char *at = info.param.what; *at; ++at)
            name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
        return name;
    });

TEST(PdfPageTest, BytesThatHoldNoPdfDrawNothing)
{
    // The first bytes begin like a PDF but have no document behind them.
    EXPECT_FALSE(pdfPages("%PDF-1.4 nothing", 4).has_value());
    EXPECT_FALSE(pdfPages(QByteArray(), 4).has_value());
    EXPECT_FALSE(firstPdfPage("not a PDF").has_value());
}

TEST(PdfPageTest, TheFirstPageIsTheFirstOfThePages)
{
    const QByteArray pdf = test::samplePdf(3);
    const std::optional<QImage> first = firstPdfPage(pdf);
    const std::optional<QList<QImage>> pages = pdfPages(pdf, 3);
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(pages.has_value());
    // Compares size and pixels, so the default resolution and side limit of both functions have to
    // agree.
    EXPECT_EQ(*first, pages->front());
}

TEST(PdfPageTest, OnPaperLaysAClearPictureOnWhite)
{
    QImage clear(10, 10, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    clear.setPixelColor(5, 5, Qt::red);
    const QImage paper = onPaper(clear);
    EXPECT_FALSE(paper.hasAlphaChannel());
    EXPECT_EQ(paper.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(paper.pixelColor(5, 5), QColor(Qt::red));
}

} // namespace
} // namespace mirovel::drawing
