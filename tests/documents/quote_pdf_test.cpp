/*
 * Builds small quotes in memory, renders them with QuotePdf::build and reads the PDF back as text,
 * word boxes or pixels to check what the customer would see. plainQuote, glassItem and windowItem
 * make the input, a test then changes the fields it is about, and text() does the round trip from
 * document to extracted text. The total rows are also checked straight from quoteTotalRows,
 * without a PDF. The screen language in l10n::StringsScope is shared by the whole process, so the
 * test that changes it sets a language again at its end.
 */
#include "../support/qt_printers.h"
#include "catalog/catalog.h"
#include "documents/document_catalog.h"
#include "documents/quote_pdf.h"
#include "documents/quote_style.h"
#include "documents/sample_quote.h"
#include "l10n/printed_names.h"
#include "l10n/strings_scope.h"
#include "pdf_reader.h"
#include "sample_designs.h"

#include <QImage>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace mirovel::documents {
namespace {

using engine::QuoteTemplate;
using l10n::Lang;
using test::PdfReader;

/** A quote of `items` with no extras around them: no assets, no services, no discount. */
QuoteDocument plainQuote(std::vector<data::QuoteItem> items, Lang lang = Lang::en)
{
    QuoteDocument document;
    document.catalog = catalog::Catalog::demo();
    document.s = l10n::S(lang);
    document.company.name = QStringLiteral("Drita");
    document.items = std::move(items);
    document.quote.number = QStringLiteral("2026-001");
    document.quote.createdAt = QDateTime(QDate(2026, 2, 3), QTime(10, 0), QTimeZone::utc());
    document.quote.language = lang.code();
    // These figures agree with each other, 100 plus 18 % is 118, but they are not worked out from
    // `items`: a quote holding one 420 € window still carries a total of 118.
    document.quote.vatRate = 18;
    document.quote.subtotal = 100;
    document.quote.vat = 18;
    document.quote.total = 118;
    return document;
}

// The caller gives the line total, and the piece price is derived from it and rounded to cents:
// 15.14 for 3 pieces is 5.0467, stored as 5.05, and 3 × 5.05 no longer gives 15.14. `qty` divides
// and so must not be zero. Nothing here checks that the line total fits the area and `m2Price`.
data::QuoteItem glassItem(double width, double height, int qty, double m2Price, double lineTotal)
{
    data::QuoteItem item(engine::Design::glass(width, height, m2Price));
    item.position = QStringLiteral("P1");
    item.kind = QStringLiteral("glass");
    item.name = QStringLiteral("Float 4/16/4");
    item.qty = qty;
    item.lineTotal = lineTotal;
    item.unitPrice = std::round(lineTotal / qty * 100) / 100;
    return item;
}

// One 1200 × 1400 window that names a system and a glass of the demo catalogue, so a build against
// a catalogue without that system throws DocumentError. `label` is read as UTF-8 and becomes the
// position; the name stays unset until a test gives one.
data::QuoteItem windowItem(const char *label)
{
    data::QuoteItem item(engine::Design::single(1200, 1400));
    item.position = QString::fromUtf8(label);
    item.kind = QStringLiteral("window");
    item.qty = 1;
    item.unitPrice = 420;
    item.lineTotal = 420;
    item.meta.system = QStringLiteral("demo-pvc70");
    item.meta.glass = QStringLiteral("demo-XH-02");
    return item;
}

QString text(const QuoteDocument &document)
{
    return PdfReader(QuotePdf::build(document)).text();
}

TEST(QuotePdf, TheTableHeaderNeverEndsAPageWithoutThePositionUnderIt)
{
    // An introduction a line longer each time walks the header down the first page and past its foot.
    bool overPages = false;
    // The introduction grows from 1 to 91 lines in steps of two, the closing word adding one to
    // the repeated lines. The steps must stay small, or the header could jump over the page foot
    // without coming near it.
    for (int lines = 0; lines <= 90; lines += 2) {
        SCOPED_TRACE(lines);
        QuoteDocument document = plainQuote({windowItem("P1")});
        document.quote.introText =
            QStringLiteral("Profili PVC 70 mm\n").repeated(lines) + QStringLiteral("Fund");
        const std::vector<test::PdfPage> pages = PdfReader(QuotePdf::build(document)).pages();
        const int header = test::firstPageWith(pages, QStringLiteral("Description"));
        ASSERT_GT(header, 0);
        EXPECT_EQ(header, test::firstPageWith(pages, QStringLiteral("P1")));
        // Without this flag the loop would also pass if the introduction were too short to push
        // the table off the first page.
        overPages = overPages || header > 1;
    }
    EXPECT_TRUE(overPages) << "the introduction took the table over to the second page";
}

TEST(QuotePdf, TableHeadsFollowTheQuoteAndTheDesign)
{
    const QString glass = text(plainQuote({glassItem(1000, 500, 2, 45.5, 45.5)}));
    for (const char *head : {"POS.", "GLASS", "SIZE", "PCS", "M²", "€/M²", "AMOUNT"})
        EXPECT_TRUE(glass.contains(QString::fromUtf8(head))) << head;
    EXPECT_TRUE(glass.contains(QStringLiteral("Total area")));

    // One document goes through three templates with nothing but the template name changed, so a
    // difference comes from the template: plan shows the view caption, kompakt drops it and has a
    // unit price column, katalog shows the caption without unit prices.
    QuoteDocument mixed = plainQuote({windowItem("P1")});
    mixed.quote.templateName = QStringLiteral("plan");
    EXPECT_TRUE(text(mixed).contains(QStringLiteral("VIEW FROM INSIDE")));
    mixed.quote.templateName = QStringLiteral("kompakt");
    const QString kompakt = text(mixed);
    EXPECT_FALSE(kompakt.contains(QStringLiteral("VIEW FROM INSIDE")));
    EXPECT_TRUE(kompakt.contains(QStringLiteral("UNIT PRICE")));
    mixed.quote.templateName = QStringLiteral("katalog");
    const QString katalog = text(mixed);
    EXPECT_FALSE(katalog.contains(QStringLiteral("UNIT PRICE")));
    EXPECT_TRUE(katalog.contains(QStringLiteral("VIEW FROM INSIDE")));
}

TEST(QuotePdf, TotalRowsShowWhatTheQuoteHas)
{
    const l10n::S en(Lang::en);
    data::CompanyInfo company;
    data::QuoteRow quote;
    quote.subtotal = 200;
    quote.total = 200;

    // With a zero rate and hideZeroVat set, both lists are empty and the total stands alone. The
    // two numbers passed after the company print as an area and a weight further down; here 0 and
    // 0.6 give no row, although 0.6 would round to 1 kg.
    company.hideZeroVat = true;
    quote.vatRate = 0;
    QuoteTotalRows rows = quoteTotalRows(quote, company, 0, 0.6, en);
    EXPECT_TRUE(rows.above.empty());
    EXPECT_TRUE(rows.below.empty());
    EXPECT_EQ(rows.total.label, QStringLiteral("Total"));

    company.hideZeroVat = false;
    rows = quoteTotalRows(quote, company, 0, 12.5, en);
    ASSERT_EQ(rows.above.size(), 2U);
    EXPECT_EQ(rows.above[1].label, QStringLiteral("Without VAT"));
    ASSERT_EQ(rows.below.size(), 1U);
    EXPECT_EQ(rows.below[0].value, QStringLiteral("≈ 13 kg"));

    // The 25 is 12.5 % of 200. The two percentages print differently: the discount is rounded to a
    // whole 13 %, while VAT keeps its decimal as 8,5 %. The discount is stored as a positive
    // number and gets its minus in print.
    quote.discountPct = 12.5;
    quote.discount = 25;
    quote.vatRate = 8.5;
    rows = quoteTotalRows(quote, company, 1.5, 0, en);
    ASSERT_EQ(rows.above.size(), 3U);
    EXPECT_EQ(rows.above[1].label, QStringLiteral("Discount 13%"));
    EXPECT_EQ(rows.above[1].value, QStringLiteral("-25,00 €"));
    EXPECT_EQ(rows.above[2].label, QStringLiteral("VAT 8,5%"));
    EXPECT_EQ(rows.below[0].value, QStringLiteral("1,50 m²"));

    // Printed: hidden VAT without discount leaves only the total.
    QuoteDocument document = plainQuote({glassItem(1000, 500, 1, 40, 20)});
    document.company.hideZeroVat = true;
    document.quote.vatRate = 0;
    const QString printed = text(document);
    EXPECT_FALSE(printed.contains(QStringLiteral("Subtotal")));
    EXPECT_FALSE(printed.contains(QStringLiteral("VAT")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Total")));
}

TEST(QuotePdf, ServicesSignaturesAndPages)
{
    QuoteDocument document = plainQuote({glassItem(1000, 500, 1, 40, 20)});
    data::QuoteService metres;
    metres.name = QStringLiteral("Silicone");
    metres.qty = 2.5;
    metres.unit = QStringLiteral("m2");
    metres.price = 40;
    // The unit is stored as a code and must appear in its English wording, `lump sum`. The
    // quantity prints as a plain 1, without the decimals of 2,50.
    data::QuoteService lump;
    lump.name = QStringLiteral("Delivery");
    lump.qty = 1;
    lump.unit = QStringLiteral("paushall");
    lump.price = 30;
    document.quote.services = {metres, lump};

    PdfReader open(QuotePdf::build(document));
    const QString page = open.text();
    for (const char *expected :
         {"2,50 m²", "40,00 €", "100,00 €", "1 lump sum", "Customer signature", "Page 1/1"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected;
    // The customer-less quote prints a dash under "For"; a one-page quote has no running header.
    EXPECT_TRUE(open.pageText(1).contains(QRegularExpression(QStringLiteral("FOR\\s+-\\s"))));
    EXPECT_EQ(page.count(QStringLiteral("Quote no. 2026-001")), 1);
    EXPECT_TRUE(page.trimmed().endsWith(QStringLiteral("Page 1/1")));

    // An acceptance takes the place of the empty signature line: name and date are printed and the
    // caption goes. Noon UTC falls on 9 February in nearly every time zone, so the expected date
    // hardly depends on where the test runs.
    document.quote.acceptedName = QStringLiteral("Arben Krasniqi");
    document.quote.acceptedAt = QDateTime(QDate(2026, 2, 9), QTime(12, 0), QTimeZone::utc());
    const QString accepted = text(document);
    EXPECT_TRUE(accepted.contains(QStringLiteral("Arben Krasniqi · 09.02.2026")));
    EXPECT_FALSE(accepted.contains(QStringLiteral("Customer signature")));
}

TEST(QuotePdf, LongQuotesRunOverPagesWithTheirHeader)
{
    std::vector<data::QuoteItem> items;
    for (int i = 1; i <= 12; ++i)
        items.push_back(windowItem(QStringLiteral("P%1").arg(i).toUtf8().constData()));
    PdfReader reader(QuotePdf::build(plainQuote(items)));
    EXPECT_GE(reader.pageCount(), 2);
    // The number stands in the footer of every page and in the running header from page 2.
    EXPECT_EQ(reader.pageText(1).count(QStringLiteral("Quote no. 2026-001")), 1);
    // Two hits are the running header and the footer together; page 1 has the footer alone.
    EXPECT_EQ(reader.pageText(2).count(QStringLiteral("Quote no. 2026-001")), 2);
    EXPECT_TRUE(reader.pageText(2).contains(QStringLiteral("Drita")));
    EXPECT_TRUE(reader.pageText(2).contains(QStringLiteral("Page 2/")));
}

TEST(QuotePdf, GlassAmongWindowsPrintsItsPricePerSquareMetre)
{
    // 333 × 333 mm, 3 pieces at 45,50 €/m²: 0,3327 m² × 45,50 € = 15,14 €, which the rounded piece
    // price (3 × 5,05 €) does not give.
    const QString printed = text(plainQuote({windowItem("P1"), glassItem(333, 333, 3, 45.5, 15.14)}));
    EXPECT_TRUE(printed.contains(QStringLiteral("15,14 €")));
    // The window in the same list has a piece price, so the glass line must switch to its price
    // per square metre by itself. 5,05 € is what glassItem stores as unitPrice, and three times
    // that would be 15,15 €.
    EXPECT_TRUE(printed.contains(QStringLiteral("45,50 €/m²")));
    EXPECT_FALSE(printed.contains(QStringLiteral("5,05 €")));
}

TEST(QuotePdf, TheQuotesLanguageNotTheScreens)
{
    // The scope is one shared instance. Setting it to English first means that a German quote
    // taking its words from the screen would show `Quote no.` and fail.
    l10n::StringsScope::instance().setS(l10n::S(Lang::en));
    QuoteDocument german = plainQuote({windowItem("P1"), glassItem(1000, 500, 1, 40, 20)}, Lang::de);
    const QString de = text(german);
    EXPECT_TRUE(de.contains(QStringLiteral("Angebot Nr. 2026-001")));
    EXPECT_TRUE(de.contains(QStringLiteral("Gesamtfläche")));
    EXPECT_FALSE(de.contains(QStringLiteral("Quote no.")));

    const QString it = text(plainQuote({glassItem(1000, 500, 1, 40, 20)}, Lang::it));
    EXPECT_TRUE(it.contains(QStringLiteral("Superficie totale")));
    EXPECT_TRUE(it.contains(QStringLiteral("MISURE")));
    EXPECT_TRUE(text(plainQuote({glassItem(1000, 500, 1, 40, 20)}, Lang::fr))
                    .contains(QStringLiteral("Surface totale")));
    // Leaves Albanian set for tests that follow in the same process. The EXPECT macros do not
    // return early, so a failed check above still reaches this line.
    l10n::StringsScope::instance().setS(l10n::S(Lang::sq));
}

TEST(QuotePdf, APositionNamedByAMeasurementReadsInTheQuotesLanguageATypedNameAsTyped)
{
    // Made from a site measurement by a member whose screen is in English.
    data::QuoteItem measured = windowItem("P1");
    // Two sashes, to agree with the `window2` kind the name is made from. The name is stored as
    // plain English text, so the builder has to recognise that text again before it can print it
    // in Serbian.
    measured.design =
        engine::Design::columns({engine::Opening::turnLeft, engine::Opening::turnRight}, 1400, 1400);
    measured.name = l10n::measuredKindName(QStringLiteral("window2"), l10n::S(Lang::en));
    data::QuoteItem room = windowItem("P2");
    room.name = QStringLiteral("Kitchen · ") + measured.name;
    data::QuoteItem typed = windowItem("P3");
    typed.name = QStringLiteral("Window, 2 sashes, frosted");
    for (const QuoteTemplate design : QuoteTemplate::all()) {
        const QString name = QString::fromLatin1(design.name().data(), qsizetype(design.name().size()));
        SCOPED_TRACE(name.toStdString());
        QuoteDocument serbian = plainQuote({measured, room, typed}, Lang::sr);
        serbian.quote.templateName = name;
        // simplified() turns line breaks and runs of spaces into single spaces, so a name wrapped
        // in a narrow column is still found.
        const QString sr = text(serbian).simplified();
        EXPECT_TRUE(sr.contains(QStringLiteral("Prozor 2 krila"))) << sr.toStdString();
        EXPECT_TRUE(sr.contains(QStringLiteral("Kitchen · Prozor 2 krila")));
        EXPECT_TRUE(sr.contains(QStringLiteral("Window, 2 sashes, frosted"))) << "typed, kept as typed";
        EXPECT_EQ(sr.count(QStringLiteral("Window, 2 sashes")), 1);
    }
}

TEST(QuotePdf, AMeasurementsTitleReadsInTheQuotesLanguageATypedTitleAsTyped)
{
    struct Row
    {
        const char *stored;
        Lang lang;
        const char *printed;
    };
    // Made from a measurement by a member whose screen is in Serbian; each design prints one.
    const std::vector<Row> rows = {{"Merenje · Rr. Vuka 2", Lang::de, "Aufmaß · Rr. Vuka 2"},
                                   {"Merenje", Lang::it, "Rilievo misure"},
                                   {"Merenje · Rr. Vuka 2", Lang::fr, "Prise de mesures · Rr. Vuka 2"},
                                   {"Matje · Rruga B", Lang::sr, "Merenje · Rruga B"},
                                   {"Merenje kuhinje", Lang::de, "Merenje kuhinje"},
                                   {"Measurement", Lang::sq, "Matje"}};
    const auto designs = QuoteTemplate::all();
    // Row i is printed with design i, so both lists need the same length, and whoever adds a
    // template has to add a row. The rows expect translation where the leading word stands alone
    // or before ` · `; `Merenje kuhinje` has no such separator and stays as typed.
    ASSERT_EQ(designs.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        const QString name =
            QString::fromLatin1(designs[i].name().data(), qsizetype(designs[i].name().size()));
        SCOPED_TRACE(name.toStdString() + " " + row.stored);
        QuoteDocument document = plainQuote({windowItem("P1")}, row.lang);
        document.quote.templateName = name;
        document.quote.title = QString::fromUtf8(row.stored);
        const QString printed = text(document).simplified();
        EXPECT_TRUE(printed.contains(QString::fromUtf8(row.printed))) << printed.toStdString();
    }
}

TEST(QuotePdf, CostsNeverPrintAndAMissingSystemFailsCleanly)
{
    QuoteDocument document = sampleQuote(catalog::Catalog::demo(), QuoteTemplate::plan, Lang::en);
    for (data::QuoteItem &item : document.items) {
        for (data::ItemExtra &extra : item.extras)
            extra.cost = 9876.54;
    }
    const QString printed = text(document);
    EXPECT_FALSE(printed.contains(QStringLiteral("9876")));
    EXPECT_FALSE(printed.contains(QStringLiteral("9.876")));

    // The window asks for a system that the six empty lists cannot supply, so the build must
    // throw. Glass then replaces it: glassItem names no system, so the same empty catalogue is
    // enough.
    QuoteDocument bare = plainQuote({windowItem("P1")});
    bare.catalog = std::make_shared<const catalog::Catalog>(
        std::vector<catalog::CatalogArticle>{}, catalog::Catalog::ColorValues{},
        std::vector<engine::ColorRef>{}, std::vector<engine::GlassRef>{}, std::vector<catalog::CatalogNorm>{},
        std::vector<catalog::CatalogSystem>{});
    EXPECT_THROW(QuotePdf::build(bare), DocumentError);
    bare.items = {glassItem(1000, 500, 1, 40, 20)};
    EXPECT_TRUE(text(bare).contains(QStringLiteral("Float 4/16/4")));
}

/** The pixels of `image` within `tolerance` of `color` on every channel. */
int pixelsNear(const QImage &image, const QColor &color, int tolerance)
{
    // The limit is inclusive on both sides and alpha is ignored: with tolerance 1, a red of 230
    // accepts 229 to 231. A null image has no rows and yields 0, so a caller that expects zero
    // must rule it out first.
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) <= tolerance &&
                std::abs(pixel.green() - color.green()) <= tolerance &&
                std::abs(pixel.blue() - color.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

TEST(QuotePdf, APlainPanelDoorPrintsAsAPanelInEveryDesign)
{
    const std::shared_ptr<const catalog::Catalog> demo = catalog::Catalog::demo();
    const QString panel = QStringLiteral("Plain panel");
    const QString glass = QString::fromStdString(DocumentCatalog(*demo).glassById().at("demo-XH-02").name);
    // Starts as a window and so keeps the glass id demo-XH-02 when the design is swapped. The
    // position still names a glass, yet the panel in its design must decide what is printed and
    // drawn.
    data::QuoteItem door = windowItem("P1");
    door.design = test::plainPanelDoor();
    door.kind = QStringLiteral("door");
    // The two colours must lie further apart than the tolerance used below. Red differs by 6, 230
    // against 236, so with tolerance 1 no pixel counts for both.
    const QColor clearGlass(0xE6, 0xEC, 0xEC);
    const QColor panelFill(0xEC, 0xE9, 0xE2);

    for (QuoteTemplate design : QuoteTemplate::all()) {
        SCOPED_TRACE(std::string(design.name()));
        QuoteDocument document = plainQuote({door});
        document.catalog = demo;
        document.quote.templateName =
            QString::fromUtf8(design.name().data(), qsizetype(design.name().size()));
        const PdfReader reader(QuotePdf::build(document));
        const QString printed = reader.text();
        EXPECT_TRUE(printed.contains(panel));
        EXPECT_FALSE(printed.contains(glass));
        const bool drawn = quoteStyle(design, document.company).showDrawing;
        if (!drawn)
            continue;
        // The detail rows name the panel, and no glass.
        const QStringList lines = reader.pageText(1).split(QLatin1Char('\n'));
        // The page is split into lines so that the pattern cannot join a label to text on the next
        // line. The name is escaped to be matched literally.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
            return line.contains(
                QRegularExpression(QStringLiteral("\\bPanel\\s+") + QRegularExpression::escape(panel)));
        }));
        EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const QString &line) {
            return line.contains(QRegularExpression(QStringLiteral("\\bGlass\\s{2,}")));
        }));
        // The leaf is drawn in the panel's colour, nowhere in the glass colour.
        const QImage page = reader.pageImage(1);
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(pixelsNear(page, clearGlass, 1), 0);
        // More than 500 pixels asks for a filled area, where a few blended pixels along an edge
        // could match by chance.
        EXPECT_GT(pixelsNear(page, panelFill, 1), 500);
    }
}

TEST(QuotePdf, AManyFieldWindowAndADoorAreDrawnLegiblyWithEveryFigureApartInEveryDesign)
{
    data::QuoteItem window = windowItem("P1");
    window.design = test::manyFieldWindow();
    data::QuoteItem door = windowItem("P2");
    door.design = test::doorUnderALight();
    door.kind = QStringLiteral("door");
    // Anchored at both ends, so words such as 420,00 or 1/1 are left out. Other whole numbers on
    // the page are collected too and take part in the overlap check.
    const QRegularExpression figure(QStringLiteral("^\\d+$"));
    // The dimension figures of both drawings, each a word of its own.
    const QStringList figures{QStringLiteral("1500"), QStringLiteral("1600"), QStringLiteral("750"),
                              QStringLiteral("550"),  QStringLiteral("250"),  QStringLiteral("800"),
                              QStringLiteral("1000"), QStringLiteral("2150"), QStringLiteral("850"),
                              QStringLiteral("1300")};
    for (const QuoteTemplate design : QuoteTemplate::all()) {
        SCOPED_TRACE(std::string(design.name()));
        QuoteDocument document = plainQuote({window, door});
        document.quote.templateName =
            QString::fromUtf8(design.name().data(), qsizetype(design.name().size()));
        if (!quoteStyle(design, document.company).showDrawing)
            continue;
        const PdfReader reader(QuotePdf::build(document));
        std::vector<test::PdfWord> numbers;
        QStringList seen;
        for (const test::PdfPage &page : reader.pages())
            for (const test::PdfWord &word : page.words)
                if (figure.match(word.text).hasMatch()) {
                    numbers.push_back(word);
                    seen << word.text;
                }
        for (const QString &expected : figures)
            EXPECT_TRUE(seen.contains(expected))
                << expected.toStdString() << " in " << seen.join(' ').toStdString();
        EXPECT_GE(seen.count(QStringLiteral("750")), 2);
        // Compares each pair once. The first box is shrunk by 0.3 at its four sides, so an overlap
        // of 0.2 passes and one of 0.5 fails.
        for (std::size_t i = 0; i < numbers.size(); ++i)
            for (std::size_t j = i + 1; j < numbers.size(); ++j)
                EXPECT_FALSE(numbers[i].box.adjusted(0.3, 0.3, -0.3, -0.3).intersects(numbers[j].box))
                    << numbers[i].text.toStdString() << " on " << numbers[j].text.toStdString();
        // The window's two columns stand 750 mm apart: their figures' centres tell its scale.
        std::vector<double> columns;
        for (const test::PdfWord &word : numbers)
            if (word.text == QLatin1String("750"))
                columns.push_back(word.box.center().x());
        ASSERT_GE(columns.size(), 2U);
        // Neighbouring 750 mm columns have their centres 750 mm apart, so the distance on paper
        // gives points per millimetre. Centres 21.26 points apart make the 1500 mm window 42.52
        // points wide, which times 25.4 / 72 is about 15 mm, right at the limit.
        const double pointsPerMm = std::abs(columns[1] - columns[0]) / 750;
        const double drawnMm = 1500 * pointsPerMm * 25.4 / 72;
        EXPECT_GE(drawnMm, 15) << "the window is drawn " << drawnMm << " mm wide";
    }
}

TEST(QuotePdf, TheSignaturesStayWithTheTotalsAndNeverStartAPageAlone)
{
    data::QuoteItem door = windowItem("P2");
    door.design = test::plainPanelDoor();
    door.kind = QStringLiteral("door");
    data::QuoteService installation;
    installation.name = QStringLiteral("Installation");
    installation.qty = 2;
    installation.unit = QStringLiteral("copë");
    installation.price = 40;
    // Each flag switches on one block of content that takes up height, so the cases move the
    // closing part to different places on the page.
    struct Case
    {
        const char *name;
        bool service;
        bool terms;
        bool bank;
    };
    const std::vector<Case> cases{{"two positions", false, false, false},
                                  {"and a service", true, false, false},
                                  {"and terms", false, true, false},
                                  {"and a bank account", false, false, true},
                                  {"and all three", true, true, true}};
    for (const Case &c : cases) {
        for (QuoteTemplate design : QuoteTemplate::all()) {
            SCOPED_TRACE(std::string(c.name) + " in " + std::string(design.name()));
            QuoteDocument document = plainQuote({windowItem("P1"), door});
            document.quote.templateName =
                QString::fromUtf8(design.name().data(), qsizetype(design.name().size()));
            document.quote.introText = QStringLiteral("Thank you for your enquiry. Below is our offer.");
            if (c.service)
                document.quote.services = {installation};
            if (c.terms)
                document.quote.notes =
                    QStringLiteral("Payment: 50% on order, the rest on installation. Warranty: "
                                   "5 years on profiles and hardware, 2 on installation.");
            if (c.bank)
                document.company.bankAccounts =
                    Json::array({Json{{"bank", "ProCredit"}, {"iban", "XK05 1212 0123 4567 8906"}}});
            const PdfReader reader(QuotePdf::build(document));
            const int pages = reader.pageCount();
            // Two positions alone leave room for the closing below the totals in every design but
            // the catalogue's large cards.
            if (!c.service && !c.terms && !c.bank && design != QuoteTemplate::katalog)
                EXPECT_EQ(pages, 1);
            for (int page = 1; page <= pages; ++page) {
                SCOPED_TRACE(page);
                const QString text = reader.pageText(page);
                // The equality works both ways: the caption must be on the last page and must be
                // missing from the pages before it.
                EXPECT_TRUE(text.contains(QStringLiteral("Customer signature")) == (page == pages));
                if (page == pages)
                    EXPECT_TRUE(text.contains(QStringLiteral("Thank you for your trust.")))
                        << test::str(text);
            }
        }
    }
}

TEST(QuotePdf, TheSampleIsTheSameOnEveryBuild)
{
    for (QuoteTemplate design : QuoteTemplate::all()) {
        // One sample is rendered twice and the extracted text compared, not the bytes, since a PDF
        // can carry its creation time. A difference would mean that a build left something behind
        // for the next or that the text follows the clock.
        const QuoteDocument sample = sampleQuote(catalog::Catalog::demo(), design, Lang::en);
        const QString first = text(sample);
        EXPECT_EQ(text(sample), first);
        EXPECT_TRUE(first.contains(QStringLiteral("Quote no. 2026-0142")));
    }
}

} // namespace
} // namespace mirovel::documents
