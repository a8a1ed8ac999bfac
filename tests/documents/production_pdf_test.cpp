/*
 * Checks the printed cutting list and unit labels by making the PDFs and reading them back.
 * PdfReader supplies text, page counts, document entries and fonts through poppler, while Qt Pdf
 * draws pages to measure a colour or to let zbarimg read the QR codes. Early tests use small
 * hand-made plans whose bar arithmetic can be followed on paper; the later ones go from a sample
 * quote or an edited design through ProductionPlan::of to the finished list. The poppler tools and
 * zbarimg must be installed for the tests to pass.
 */
#include "catalog/catalog.h"
#include "documents/production_pdf.h"
#include "documents/sample_quote.h"
#include "engine/design.h"
#include "engine/design_ops.h"
#include "pdf_reader.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace mirovel::documents {
namespace {

using engine::Design;
using l10n::Lang;
using test::PdfReader;

// With false the customer stays unset, which is how the tests reach the layouts that do without a
// customer's name.
data::OrderRow orderRow(bool withCustomer = true)
{
    data::OrderRow order;
    order.id = QStringLiteral("o1");
    order.number = QStringLiteral("2026-0042");
    order.status = QStringLiteral("cutting");
    if (withCustomer) {
        data::Customer customer;
        customer.name = QStringLiteral("Arben Krasniqi");
        order.customer = customer;
    }
    return order;
}

/** An article plan of pieces of the given lengths, each labelled "P1 · <n>", on bars of `barLength`. */
catalog::ArticlePlan articlePlan(const std::vector<double> &lengths, std::optional<int> barLength = 6500,
                                 std::string name = "Frame 70")
{
    catalog::ArticlePlan plan;
    plan.article.id = "fr";
    plan.article.code = "FR-70";
    plan.article.name = std::move(name);
    plan.article.barLength = barLength;
    // Labels count from 1 in the order given, so lengths {7006, 1006} become "P1 · 1" and "P1 · 2"
    // wherever the optimiser puts them. The angles 45 and 90 are what the list prints as 45°/90°.
    std::vector<engine::CutRequest> requests;
    for (std::size_t i = 0; i < lengths.size(); ++i)
        requests.push_back(engine::CutRequest{lengths[i], "P1 · " + std::to_string(i + 1), 45, 90});
    // The length comes from plan.barLength() and not from the argument, so an article without its
    // own length is cut from the same fallback that the list prints.
    plan.plan = engine::optimiseCuts(requests, plan.barLength());
    return plan;
}

catalog::ProductionPlan planOf(std::vector<catalog::ArticlePlan> articles)
{
    catalog::ProductionPlan plan;
    plan.articles = std::move(articles);
    return plan;
}

/** The share of a page's pixels within a small distance of `color`, the page drawn at 72 dpi. */
double colourShare(const QByteArray &pdf, const QColor &color)
{
    // Declared before the document so that it is destroyed after it: the document reads its data
    // through this device.
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    // Only the first page is measured, at one pixel per point, so a colour that appears on later
    // pages does not count.
    const QImage page =
        document.render(0, document.pagePointSize(0).toSize()).convertToFormat(QImage::Format_RGB32);
    qint64 hits = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            // The distance is the sum of the three channel differences and must stay below 8.
            // Against (251, 230, 220), the pixel (253, 232, 222) is 6 away and counts, while (254,
            // 233, 222) is 8 away and does not.
            const QColor c = page.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                    std::abs(c.blue() - color.blue()) <
                8)
                ++hits;
        }
    return double(hits) / double(page.width() * page.height());
}

/** What zbarimg reads from every page of a PDF drawn with Qt Pdf, one text per page. */
QStringList qrTexts(const QByteArray &pdf)
{
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    // Holds the page images for zbarimg and removes them when the function returns.
    QTemporaryDir dir;
    QStringList texts;
    for (int page = 0; page < document.pageCount(); ++page) {
        // 300 dpi, on white, as a printer would print it.
        const QImage image = document.render(page, (document.pagePointSize(page) * 300 / 72).toSize());
        QImage white(image.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        // The painter is a temporary that ends with this statement, so the image is no longer
        // being painted on when it is saved.
        QPainter(&white).drawImage(0, 0, image);
        const QString path = dir.filePath(QStringLiteral("page-%1.png").arg(page));
        EXPECT_TRUE(white.save(path));
        QProcess zbar;
        // With these options zbarimg prints just the decoded data, without the symbol type in
        // front or a summary after it, so the texts compare directly with the unit codes.
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), path});
        // This is also false when the program could not be started. The texts gathered so far are
        // returned, so the caller's comparison fails as well instead of waiting on each further
        // page.
        if (!zbar.waitForFinished(30000)) {
            ADD_FAILURE() << "zbarimg did not finish (zbar-tools is installed by scripts/setup)";
            return texts;
        }
        // Trimming drops the line break that ends the output. A page on which nothing is read adds
        // an empty text, which keeps the list's index equal to the page index.
        texts << QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
    }
    return texts;
}

class CutListPdf : public ::testing::Test
{
protected:
    // Fixes the company name and English for the tests below; a test that needs another language
    // calls ProductionPdf::cutList itself.
    QByteArray cutList(const catalog::ProductionPlan &plan, const data::OrderRow &order = orderRow())
    {
        return ProductionPdf::cutList(QStringLiteral("Drita"), order, plan, m_en);
    }

    l10n::S m_en{Lang::en};
};

TEST_F(CutListPdf, PrintsEveryBarOfEveryArticleWithItsFigures)
{
    // 6500 mm bars: 6480 usable, 4 mm a cut.
    const QByteArray pdf = cutList(planOf({articlePlan({1234.5, 2000, 3000}, std::nullopt)}));
    PdfReader reader(pdf);
    EXPECT_EQ(reader.pageCount(), 1);
    // A4 lying on its side, in points.
    EXPECT_TRUE(reader.info().contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts"))))
        << reader.info().toStdString();
    EXPECT_TRUE(
        reader.info().contains(QRegularExpression(QStringLiteral("Title:\\s+Cutting list 2026-0042"))));
    const QString text = reader.text();
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("CUTTING LIST · 2026-0042\\s+Arben Krasniqi"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Drita · 1/1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Frame 70")));
    EXPECT_TRUE(text.contains(QStringLiteral("FR-70")));
    // Without its own bar length an article is cut from 6500 mm bars.
    EXPECT_TRUE(text.contains(QStringLiteral("1 × 6500 mm · Yield 95,9%"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Bar 1 · 6500 mm")));
    // 1234.5 rounds half away from zero.
    EXPECT_TRUE(text.contains(QStringLiteral("1235: P1 · 1")));
    // Guards against the length being cut off instead of rounded: 1234 may not appear anywhere in
    // the document.
    EXPECT_FALSE(text.contains(QStringLiteral("1234")));
    EXPECT_TRUE(text.contains(QStringLiteral("45°/90°")));
    // The remainder: 6480 − 6234.5 − 12 = 233.5.
    EXPECT_TRUE(text.contains(QStringLiteral("234")));
    EXPECT_TRUE(reader.fonts().contains(QStringLiteral("Geist")));
    EXPECT_TRUE(reader.fonts().contains(QStringLiteral("GeistMono")));

    // Without a customer nothing stands between the title and the company.
    const QString bare = PdfReader(cutList(planOf({articlePlan({1000})}), orderRow(false))).pageText(1);
    EXPECT_TRUE(bare.contains(QRegularExpression(QStringLiteral("CUTTING LIST · 2026-0042\\s+Drita · 1/1"))))
        << bare.toStdString();
}

TEST_F(CutListPdf, ARemainderOfFiveHundredIsHighlightedAndOneLessIsNot)
{
    // A single piece leaves 6480 − length − 4.
    const QColor offcut(0xFB, 0xE6, 0xDC);
    EXPECT_GT(colourShare(cutList(planOf({articlePlan({5976})})), offcut), 0.001);
    EXPECT_EQ(colourShare(cutList(planOf({articlePlan({5977})})), offcut), 0);
    EXPECT_TRUE(PdfReader(cutList(planOf({articlePlan({5976})}))).text().contains(QStringLiteral("500")));
}

TEST_F(CutListPdf, ALongPlanCarriesTheHeaderAndPageCountOnEveryPage)
{
    // Two pieces and their cuts take 2 × 3004 = 6008 of the 6480 usable, and a third does not fit,
    // so 120 pieces need 60 bars. That is the "Bar 60" looked for at the end.
    std::vector<double> lengths(120, 3000);
    const PdfReader reader(
        cutList(planOf({articlePlan(lengths), articlePlan({1000, 2000}, 6000, "Sash 70")})));
    const int pages = reader.pageCount();
    // At least three pages are needed so that the loop also sees one that is neither first nor
    // last.
    ASSERT_GE(pages, 3);
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const QString text = reader.pageText(page);
        EXPECT_TRUE(text.contains(QStringLiteral("CUTTING LIST · 2026-0042")));
        EXPECT_TRUE(text.contains(QStringLiteral("Drita · %1/%2").arg(page).arg(pages)))
            << text.toStdString();
    }
    EXPECT_TRUE(reader.text().contains(QStringLiteral("Bar 60 · 6500 mm")));
    // The second article follows the first, so its single 6000 mm bar belongs on the last page.
    EXPECT_TRUE(reader.pageText(pages).contains(QStringLiteral("1 × 6000 mm")));
}

TEST_F(CutListPdf, PiecesTooLongForABarAreInTheList)
{
    // 7006 is longer than the bar and is listed apart, but it does not stop the 1006 piece from
    // being cut, nor does it shift that piece's number.
    const QString text = PdfReader(cutList(planOf({articlePlan({7006, 1006})}))).text();
    EXPECT_TRUE(text.contains(QStringLiteral("Too long for a bar:")));
    EXPECT_TRUE(text.contains(QStringLiteral("7006 mm · P1 · 1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1006: P1 · 2")));

    const QString albanian =
        PdfReader(ProductionPdf::cutList(QStringLiteral("Drita"), orderRow(), planOf({articlePlan({7006})}),
                                         l10n::S(Lang::sq)))
            .text();
    EXPECT_TRUE(albanian.contains(QStringLiteral("Më e gjatë se shufra:")));
    EXPECT_TRUE(albanian.contains(QStringLiteral("LISTA E PRERJES")));
}

TEST_F(CutListPdf, APlanWithoutPiecesPrintsNothing)
{
    // Both forms of emptiness must throw: a plan with no articles, and one whose only article has
    // no pieces.
    EXPECT_THROW(cutList(planOf({})), NothingToPrint);
    EXPECT_THROW(cutList(planOf({articlePlan({})})), NothingToPrint);
}

// `units` is the number of single units created, and the quantity follows it unless `qty` is
// given. Passing 0 units with a quantity of 2 makes an ordered item that has no units yet.
data::OrderItem labelItem(Design design, const char *position, int units, int qty = 0)
{
    data::OrderItem item(std::move(design));
    item.position = QString::fromUtf8(position);
    item.qty = qty ? qty : units;
    // The code is the position followed by the serial padded to eight digits: P1 with serial 1
    // gives U-P100000001.
    for (int serial = 1; serial <= units; ++serial)
        item.units.push_back(data::OrderItem::Unit{
            QStringLiteral("U-%1%2").arg(QString::fromUtf8(position)).arg(serial, 8, 10, QLatin1Char('0')),
            QString(), serial, QStringLiteral("new")});
    return item;
}

TEST(LabelsPdf, OneLabelPageForEveryUnit)
{
    engine::Design::Changes changes;
    // These add to the outside size on the label: 1200 + 30 + 30 = 1260 wide and 1400 + 200 = 1600
    // high with the shutter box on top.
    changes.shutter = engine::Shutter(false, "left", engine::ShutterMount::top, 200);
    changes.extLeft = 30;
    changes.extRight = 30;
    const Design shuttered = Design::single(1200, 1400).copyWith(changes);
    // 1 + 3 + 0 units make four pages; P3 has a quantity of 2 but no units, so it gets no label.
    const std::vector<data::OrderItem> items = {labelItem(shuttered, "P1", 1),
                                                labelItem(Design::single(800, 900), "P2", 3),
                                                labelItem(Design::single(500, 500), "P3", 0, 2)};
    const QByteArray pdf = ProductionPdf::labels(QStringLiteral("Drita"), items, orderRow());
    PdfReader reader(pdf);
    ASSERT_EQ(reader.pageCount(), 4);
    const QString info = reader.info();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+176 x 82 pts"))))
        << info.toStdString();
    // The page itself is wider than high, rather than an upright page turned by a rotation entry.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page rot:\\s+0"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Labels 2026-0042"))));

    const QString first = reader.pageText(1);
    EXPECT_TRUE(first.contains(QStringLiteral("2026-0042 · P1"))) << first.toStdString();
    // A position with a single unit carries no counter, while the three units of P2 read 1/3 to
    // 3/3.
    EXPECT_FALSE(first.contains(QStringLiteral("1/1")));
    EXPECT_TRUE(first.contains(QStringLiteral("1260 × 1600")));
    EXPECT_TRUE(first.contains(QStringLiteral("Arben Krasniqi")));
    EXPECT_TRUE(first.contains(QStringLiteral("U-P100000001")));
    for (int serial = 1; serial <= 3; ++serial) {
        SCOPED_TRACE(serial);
        // P1 takes the first page, so unit n of P2 stands on page n + 1.
        const QString text = reader.pageText(serial + 1);
        EXPECT_TRUE(text.contains(QStringLiteral("2026-0042 · P2 %1/3").arg(serial))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("800 × 900")));
    }
    // Each label's QR code holds its own unit's code, in page order. Reading them from the drawn
    // pages also shows that the codes are large and sharp enough to scan at 300 dpi.
    EXPECT_EQ(qrTexts(pdf), (QStringList{QStringLiteral("U-P100000001"), QStringLiteral("U-P200000001"),
                                         QStringLiteral("U-P200000002"), QStringLiteral("U-P200000003")}));
}

TEST(LabelsPdf, WithoutACustomerTheCompanyNamesTheLabels)
{
    const QString text =
        PdfReader(ProductionPdf::labels(QStringLiteral("Dritare Drita"),
                                        {labelItem(Design::single(800, 900), "P1", 2)}, orderRow(false)))
            .text();
    // Two units make two labels, so the company's name must appear exactly once on each.
    EXPECT_EQ(text.count(QStringLiteral("Dritare Drita")), 2);
}

TEST(LabelsPdf, AnOrderWithoutUnitsPrintsNothing)
{
    // Labels are made from units and not from the quantity: an order with no items and an item of
    // quantity 2 without units both throw.
    EXPECT_THROW(ProductionPdf::labels(QStringLiteral("Drita"), {}, orderRow()), NothingToPrint);
    EXPECT_THROW(ProductionPdf::labels(QStringLiteral("Drita"),
                                       {labelItem(Design::single(800, 900), "P1", 0, 2)}, orderRow()),
                 NothingToPrint);
}

TEST(LabelsPdf, TheSampleOrderGetsOneLabelPerUnitAndACuttingList)
{
    const auto catalog = catalog::Catalog::demo();
    const QuoteDocument quote = sampleQuote(catalog, engine::QuoteTemplate::plan, Lang::en);
    const SampleOrder sample = sampleOrder(quote);
    // The quantities of the quote's positions add up to the number of units the sample order must
    // hold, one label page for each.
    int units = 0;
    for (const data::QuoteItem &position : quote.items)
        units += position.qty;
    const QByteArray labels = ProductionPdf::labels(quote.company.name, sample.items, sample.order);
    EXPECT_EQ(PdfReader(labels).pageCount(), units);
    // The same arguments give the same document text.
    EXPECT_EQ(PdfReader(labels).text(),
              PdfReader(ProductionPdf::labels(quote.company.name, sample.items, sample.order)).text());
    const catalog::ProductionPlan plan = catalog::ProductionPlan::of(sample.items, *catalog);
    const QString text =
        PdfReader(ProductionPdf::cutList(quote.company.name, sample.order, plan, quote.s)).text();
    EXPECT_TRUE(text.contains(sample.order.number));
    // A piece's label may name the unit after the position, as in "P1/1 · ", or the position
    // alone, so both forms are accepted.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("P1(/1)? · "))));
}

TEST(CutListPdfLanguage, TheCutsAreNamedInTheListsLanguage)
{
    const auto catalog = catalog::Catalog::demo();
    const QuoteDocument quote = sampleQuote(catalog, engine::QuoteTemplate::plan, Lang::en);
    const SampleOrder sample = sampleOrder(quote);
    // One plan serves all languages, so the names of the cuts must be translated when the list is
    // printed, not when the plan is made.
    const catalog::ProductionPlan plan = catalog::ProductionPlan::of(sample.items, *catalog);
    struct Row
    {
        Lang lang;
        const char *frameSide; // the frame's right-hand piece
    };
    // Words for parts and sides that would show an untranslated cut; they are looked for in each
    // list except the Albanian one.
    static const QRegularExpression albanian(
        QString::fromUtf8("\\b(Rama|Krah|Llajsne|Armaturë|lart|poshtë|majtas|djathtas)\\b"));
    for (const Row &row : std::vector<Row>{{Lang::sq, "Rama · djathtas"},
                                           {Lang::en, "Frame · right"},
                                           {Lang::sr, "Ram · desno"},
                                           {Lang::de, "Rahmen · rechts"},
                                           {Lang::it, "Telaio · destra"},
                                           {Lang::fr, "Dormant · droite"}}) {
        SCOPED_TRACE(row.lang.code().toStdString());
        // Labels flow over lines: a line break counts as the blank it stands for.
        QString text =
            PdfReader(ProductionPdf::cutList(quote.company.name, sample.order, plan, l10n::S(row.lang)))
                .text()
                .simplified();
        // The articles' names are the company's own ("Rama PVC 70"), printed as written.
        for (const catalog::ArticlePlan &article : plan.articles)
            text.remove(QString::fromStdString(article.article.name));
        EXPECT_TRUE(text.contains(QString::fromUtf8(row.frameSide))) << text.toStdString();
        if (row.lang != Lang::sq)
            EXPECT_FALSE(text.contains(albanian)) << text.toStdString();
    }
}

// The last check matches an S and optional digits followed by something other than a digit, a
// point or a blank: "S2x" would be caught, while "S2.1" passes.
TEST(CutListPdfLanguage, EveryDividerIsNamedAsOnANewDesignWhateverIdsEditingGaveIt)
{
    using engine::DesignOps;
    using engine::Opening;
    using engine::SplitAxis;
    // A mullion, then a transom in each column, added one by one as the configurator adds them.
    Design design = Design::columns({Opening::fixed, Opening::tiltTurnLeft}, 1500, 1600);
    design = DesignOps::split(design, "A1", SplitAxis::horizontal, 2);
    // This split works on the design returned by the one before, so "A3" is an id of that design
    // and the order of the two calls matters.
    design = DesignOps::split(design, "A3", SplitAxis::horizontal, 2);
    data::OrderItem item(design);
    item.position = QStringLiteral("P1");
    item.qty = 1;
    item.meta.system = QStringLiteral("demo-pvc70");
    item.meta.glass = QStringLiteral("demo-XH-02");
    const auto catalog = catalog::Catalog::demo();
    const catalog::ProductionPlan plan = catalog::ProductionPlan::of({item}, *catalog);
    const QString text =
        PdfReader(ProductionPdf::cutList(QStringLiteral("Drita"), orderRow(), plan, l10n::S(Lang::en)))
            .text()
            .simplified();
    // Numbers follow the place in the finished design: the mullion is S1.1 and the transoms S2.1
    // and S3.1. The steel inside a transom must repeat the transom's name, so that the two pieces
    // can be matched.
    for (const char *piece : {"P1 · Mullion S1.1", "P1 · Transom S2.1", "P1 · Transom S3.1",
                              "P1 · Steel · Transom S2.1", "P1 · Steel · Transom S3.1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(piece))) << piece << "\n" << text.toStdString();
    // No divider keeps an id made when it was added.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("(Mullion|Transom) S\\d*[^\\d.\\s]"))))
        << text.toStdString();
}

} // namespace
} // namespace mirovel::documents
