/*
 * Renders quotes, order sheets, sketches, a cutting list, labels and an invoice with overlong
 * names, then reads each PDF back as words with their boxes. longNamedDocuments() builds them from
 * one long-named catalogue and puts each into a Printed: the finished bytes, the margins, the
 * figures expected somewhere in the text, and a callback for what a given page must show. The
 * single test walks these records without knowing which kind of document it has. Expected texts
 * pass through flat() and the words of a page are joined without blanks, so line wrapping does not
 * affect a match. The expected figures are mostly computed from the same data that is printed, so
 * they follow changes in the samples.
 */
#include "../support/qt_printers.h"
#include "catalog/catalog.h"
#include "catalog/production_plan.h"
#include "documents/invoice_pdf.h"
#include "documents/position_block.h"
#include "documents/production_pdf.h"
#include "documents/quote_pdf.h"
#include "documents/running_blocks.h"
#include "documents/sample_invoice.h"
#include "documents/sample_quote.h"
#include "engine/quote_template.h"
#include "l10n/formats.h"
#include "pdf_reader.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

namespace mirovel::documents {
namespace {

// Every document printed with the longest names a user can type in every field (company, person,
// customer, article, profile system, glass, colour) and the longest notes: a long name is cut or
// wrapped, but no figure leaves the page or its text, and nothing runs over the margins.

using l10n::Lang;
using test::PdfReader;
using test::PdfWord;
using test::str;

constexpr int kLongestName = 254;
constexpr int kLongestNotes = 2000;

/** `start`, then words as a person types them, `length` characters in all; no digits, so that no
 *  figure is found in a name. */
QString typedText(const QString &start, int length = kLongestName)
{
    static const QStringList words{QStringLiteral("Dritare"),       QStringLiteral("ngjyrë"),
                                   QStringLiteral("Aluminijumski"), QStringLiteral("profil"),
                                   QStringLiteral("thermo"),        QStringLiteral("Kristal"),
                                   QStringLiteral("kuqe"),          QStringLiteral("Prishtinë")};
    // Whole words are added until the text is long enough, then the end is cut to the exact
    // length, in the middle of a word if need be. From "Kompania", a length of 16 gives "Kompania
    // Dritare" and a length of 10 gives "Kompania D". A start that is already too long is cut as
    // well.
    QString text = start;
    for (int i = 0; text.size() < length; ++i)
        text += QLatin1Char(' ') + words[i % words.size()];
    return text.left(length);
}

/** The demonstration catalogue with every system, article, glass and colour named at length. */
std::shared_ptr<const catalog::Catalog> longNamedCatalog()
{
    // The demonstration catalogue is shared and const, so its lists are copied, renamed and put
    // into a new one. Ids and codes stay as they were, because the sample quote and the lookups
    // below find their entries by them.
    const auto demo = catalog::Catalog::demo();
    std::vector<catalog::CatalogArticle> articles = demo->articles();
    for (catalog::CatalogArticle &article : articles)
        article.name =
            typedText(QStringLiteral("Artikulli ") + QString::fromStdString(article.code)).toStdString();
    std::vector<engine::ColorRef> colors = demo->colors();
    for (engine::ColorRef &color : colors)
        color.name = typedText(QStringLiteral("Ngjyra ") + QString::fromStdString(color.id)).toStdString();
    std::vector<engine::GlassRef> glass = demo->glass();
    for (engine::GlassRef &pane : glass)
        pane.name = typedText(QStringLiteral("Xhami ") + QString::fromStdString(pane.id)).toStdString();
    std::vector<catalog::CatalogSystem> systems = demo->catalogSystems();
    for (catalog::CatalogSystem &system : systems)
        system.name = typedText(QStringLiteral("Sistemi ") + QString::fromStdString(system.id)).toStdString();
    return std::make_shared<const catalog::Catalog>(std::move(articles), demo->colorValues(),
                                                    std::move(colors), std::move(glass), demo->norms(),
                                                    std::move(systems));
}

/** `catalog` with its glass types and colours left without codes, as the store allows. */
std::shared_ptr<const catalog::Catalog> withoutCodes(const catalog::Catalog &catalog)
{
    // The long names stay, so a document has nothing shorter to fall back on for a glass or
    // colour. Articles and systems are passed on unchanged.
    std::vector<engine::ColorRef> colors = catalog.colors();
    for (engine::ColorRef &color : colors)
        color.code.clear();
    std::vector<engine::GlassRef> glass = catalog.glass();
    for (engine::GlassRef &pane : glass)
        pane.code.clear();
    return std::make_shared<const catalog::Catalog>(catalog.articles(), catalog.colorValues(),
                                                    std::move(colors), std::move(glass), catalog.norms(),
                                                    catalog.catalogSystems());
}

data::CompanyInfo longNamedCompany()
{
    data::CompanyInfo company = sampleCompany();
    company.name = typedText(QStringLiteral("Kompania"));
    company.legalName = typedText(QStringLiteral("Emri ligjor"));
    company.address = typedText(QStringLiteral("Adresa"));
    company.city = typedText(QStringLiteral("Qyteti"));
    company.email = typedText(QStringLiteral("Posta"));
    // This makes an array of one account object. Its bank name is long, while the IBAN keeps its
    // ordinary length.
    company.bankAccounts = Json::array(
        {{{"bank", typedText(QStringLiteral("Banka")).toStdString()}, {"iban", "XK05 1212 0123 4567 8906"}}});
    return company;
}

data::Customer longNamedCustomer()
{
    data::Customer customer;
    customer.name = typedText(QStringLiteral("Klienti"));
    customer.address = typedText(QStringLiteral("Rruga"));
    customer.city = typedText(QStringLiteral("Vendi"));
    customer.phone = QStringLiteral("+383 49 555 101");
    return customer;
}

/** The sample quote with a long name in every field a user types, in `design`. */
QuoteDocument longNamedQuote(const std::shared_ptr<const catalog::Catalog> &catalog,
                             engine::QuoteTemplate design)
{
    QuoteDocument document = sampleQuote(catalog, design, Lang::sr);
    document.company = longNamedCompany();
    // The shutter's photo prints under the shutter article's name.
    document.assets.insert(QStringLiteral("art:demo-ROL-PVC:1"), samplePicture(QSize(320, 240), 11));
    // Positions are told apart by letters, Pozicioni A, Pozicioni B and so on, since a digit in a
    // name could be taken for a printed figure.
    int n = 0;
    for (data::QuoteItem &item : document.items) {
        item.name = typedText(QStringLiteral("Pozicioni %1").arg(QChar(u'A' + n++)));
        for (data::ItemExtra &extra : item.extras)
            extra.name = typedText(QStringLiteral("Shtesa ") + extra.kind);
        item.notes = typedText(QStringLiteral("Shënimi"), kLongestNotes);
    }
    data::QuoteRow &quote = document.quote;
    quote.customer = longNamedCustomer();
    quote.title = typedText(QStringLiteral("Titulli"));
    quote.introText = typedText(QStringLiteral("Hyrja"), kLongestNotes);
    quote.notes = typedText(QStringLiteral("Kushtet"), kLongestNotes);
    for (data::QuoteService &service : quote.services)
        service.name = typedText(QStringLiteral("Shërbimi"));
    quote.acceptedName = typedText(QStringLiteral("Pranuesi"));
    // The acceptance takes the quote's own creation time, so the printed text does not depend on
    // the clock.
    quote.acceptedAt = quote.createdAt;
    return document;
}

/** A document of the sweep: how it is built and what it must print, found in its text. */
struct Printed
{
    QString name;
    QByteArray pdf;
    // In points, in the order left, top, right, bottom, and in the same unit as the page size and
    // word boxes they are compared with.
    QMarginsF margins;
    /** Figures each found somewhere in the document's text. */
    QStringList figures;
    /** What page `page` of `count` prints, such as its number; empty for nothing. */
    std::function<QStringList(int page, int count)> onPage;
};

/** A text without its blanks and line ends: how far apart two words stand is the layout's
 *  business, not what they say. */
QString flat(QString text)
{
    // The parameter is a copy, so the caller's text keeps its blanks. "Left to pay 300,00 €"
    // becomes "Lefttopay300,00€", which matches however the words were spaced or wrapped.
    return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}

QStringList quoteFigures(const QuoteDocument &document)
{
    const Lang lang = document.s.lang();
    // validUntil is dereferenced here, so the quote passed in must have an expiry date.
    QStringList figures{document.quote.number, l10n::dateText(document.quote.createdAt, lang),
                        l10n::dateText(*document.quote.validUntil, lang)};
    for (const data::QuoteItem &item : document.items) {
        figures << item.position << l10n::pdfMoney(item.lineTotal, lang);
        // An item of glass alone is expected to show its position and line total, but neither a
        // size text nor a unit price.
        if (!item.design.glassOnly())
            figures << sizeText(item) << l10n::pdfMoney(item.unitPrice, lang);
    }
    // A service gives two figures, its price and the quantity times the price; with a quantity of
    // 1 they are the same text.
    for (const data::QuoteService &service : document.quote.services)
        figures << l10n::pdfMoney(service.price, lang) << l10n::pdfMoney(service.qty * service.price, lang);
    for (const double amount :
         {document.quote.subtotal, document.quote.discount, document.quote.vat, document.quote.total})
        figures << l10n::pdfMoney(amount, lang);
    return figures;
}

QStringList planFigures(const catalog::ProductionPlan &plan, const l10n::S &s)
{
    QStringList figures;
    for (const catalog::ArticlePlan &article : plan.articles) {
        // An article with no bars in the plan has no heading to look for.
        if (article.plan.bars.empty())
            continue;
        // The heading counts new bars only, while the test above looks at all bars of the plan.
        // Three new bars of 6500 mm are expected as "3 × 6500 mm · ", then the word for yield and
        // the percentage with one decimal.
        figures << QString::fromStdString(article.article.code)
                << QString::number(article.plan.newBars().size()) + QStringLiteral(" × ") +
                       QString::number(article.barLength()) + QStringLiteral(" mm · ") + s.yield() +
                       QLatin1Char(' ') +
                       l10n::decimalText(article.yieldPercent(), 1, s.lang(), l10n::Minus::hyphen) +
                       QLatin1Char('%');
    }
    return figures;
}

std::vector<Printed> longNamedDocuments()
{
    const auto catalog = longNamedCatalog();
    std::vector<Printed> documents;
    const QString company = longNamedCompany().name;
    // The start of the company's name: a header may cut the rest.
    const QString companyStart = company.left(16);
    // Shared by the quotes and the invoice; the foot is 4 points deeper than the other sides.
    const QMarginsF quoteMargins(36, 36, 36, 40);

    for (const engine::QuoteTemplate design : engine::QuoteTemplate::all()) {
        const QuoteDocument quote = longNamedQuote(catalog, design);
        // Copied, not referenced: the callback below is called after this function has returned,
        // when the quote of this loop is gone. For the same reason it captures by value.
        const l10n::S s = quote.s;
        documents.push_back({QStringLiteral("quote ") +
                                 QString::fromLatin1(design.name().data(), qsizetype(design.name().size())),
                             QuotePdf::build(quote), quoteMargins, quoteFigures(quote),
                             [s, companyStart](int page, int count) {
                                 return QStringList{pageOfText(s, page, count), companyStart};
                             }});
    }

    // This one quote feeds the order sheets, the sketches and, through sampleOrder(), the cutting
    // list and labels, so they all carry its long names.
    const QuoteDocument sample = longNamedQuote(catalog, engine::QuoteTemplate::plan);
    // A reference is enough here, because the callbacks from here on do not capture it and sample
    // lives until the function ends.
    const l10n::S &s = sample.s;
    const QMarginsF sheetMargins(40, 36, 40, 28);
    const auto sheetPages = [companyStart](int page, int count) {
        return QStringList{QStringLiteral("%1 / %2").arg(page).arg(count), companyStart};
    };
    // Six positions: a full page of cells under the head, with the totals below them.
    std::vector<SheetItem> items = sampleSheetItems(sample);
    // Each pass copies the item four places from the end. Starting from four items that is index
    // 0, then 5 - 4 = index 1, so P5 repeats the first position and P6 the second, with only the
    // label changed.
    for (const char *label : {"P5", "P6"}) {
        items.push_back(items[std::size_t(items.size() - 4)]);
        items.back().position = QString::fromLatin1(label);
    }
    // Number and date must stay the first two entries: the sheet without codes takes them from
    // here with mid(0, 2).
    QStringList sheetFigures{QStringLiteral("P-") + sample.quote.number,
                             l10n::dateText(sample.quote.createdAt, s.lang())};
    // The sample is in Serbian, so this looks for texts such as "Pozicija: P5". Every sheet item
    // must have a position, as it is dereferenced.
    for (const SheetItem &item : items)
        sheetFigures << s.t("Pozicioni", "Position", "Pozicija", "Position") + QStringLiteral(": ") +
                            *item.position;
    // The outside colour keeps its place beside a long inside one.
    sheetFigures << QStringLiteral("/ Ngjyra ") + items.front().meta.colorOut;
    // The workshop knows each catalogue entry: a system (it has no code) by its whole name, a glass,
    // colour or add-on cut short by its code.
    const auto code = [](const std::string &code) {
        return QStringLiteral("(%1)").arg(QString::fromStdString(code));
    };
    // The lookup result is dereferenced at once, so the first item's system has to be in the
    // catalogue. System, glass and inside colour are taken from the first item alone.
    const catalog::CatalogSystem &system = *catalog->catalogSystem(items.front().meta.system.toStdString());
    sheetFigures << QString::fromStdString(system.name)
                 << code(catalog->color(items.front().meta.colorIn.toStdString()).code);
    for (const engine::GlassRef &glass : catalog->glass())
        if (QString::fromStdString(glass.id) == items.front().meta.glass)
            sheetFigures << code(glass.code);
    // Each add-on must name an article of the catalogue. Its code in brackets has to be printed
    // even where its long name is cut.
    for (const SheetItem &item : items)
        for (const data::ItemExtra &extra : item.extras)
            sheetFigures << code(catalog->article(extra.articleId->toStdString())->code);
    // Taken after P5 and P6 were added, so panes and area cover all six positions.
    const SheetTotals totals = QuotePdf::sheetTotals(items, *catalog);
    sheetFigures << QString::number(totals.panes) + QStringLiteral(" · ") +
                        l10n::decimalText(totals.glassArea, 2, s.lang(), l10n::Minus::hyphen) +
                        QStringLiteral(" m²");
    // The sheet is rendered here into finished bytes, so the changes made to items below reach
    // only the later sheets.
    documents.push_back(
        {QStringLiteral("order sheet, one system, glass and colour"),
         QuotePdf::orderSheet(sample.company, sample.quote.customer->name, sample.quote.createdAt.date(),
                              items, QStringLiteral("P-") + sample.quote.number, s, *catalog),
         sheetMargins, sheetFigures, sheetPages});
    // Positions of their own glass and colours: every cell names them.
    items[1].meta.glass = QString::fromStdString(catalog->glass().back().id);
    // Changing one position is enough to end the common glass and colour. The same sheetFigures
    // still serve, since the first item, which they draw on, is untouched.
    items[1].meta.colorIn = QString::fromStdString(catalog->colors().back().id);
    documents.push_back(
        {QStringLiteral("order sheet, each its own glass and colour"),
         QuotePdf::orderSheet(sample.company, sample.quote.customer->name, sample.quote.createdAt.date(),
                              items, QStringLiteral("P-") + sample.quote.number, s, *catalog),
         sheetMargins, sheetFigures, sheetPages});
    // Names without a code print whole, however many lines the cells then take.
    const auto uncoded = withoutCodes(*catalog);
    // Only number and date are carried over; the other figures include codes in brackets, which
    // this sheet cannot print for glass and colours.
    QStringList wholeNames = sheetFigures.mid(0, 2);
    for (const SheetItem &item : items) {
        // A door of panels alone names its panels, not the glass it was priced with.
        for (const engine::GlassRef &glass : catalog->glass())
            if (QString::fromStdString(glass.id) == item.meta.glass && holdsGlass(item.design))
                wholeNames << QString::fromStdString(glass.name);
        // Names are read from the coded catalogue, which is the same as reading them from uncoded,
        // where nothing but the codes was cleared.
        for (const QString &color : {item.meta.colorIn, item.meta.colorOut})
            wholeNames << QString::fromStdString(catalog->color(color.toStdString()).name);
    }
    // Several positions share a glass or colour; one missing name would otherwise be reported once
    // for each of them.
    wholeNames.removeDuplicates();
    documents.push_back(
        {QStringLiteral("order sheet, glass and colours without codes"),
         QuotePdf::orderSheet(sample.company, sample.quote.customer->name, sample.quote.createdAt.date(),
                              items, QStringLiteral("P-") + sample.quote.number, s, *uncoded),
         sheetMargins, wholeNames, sheetPages});
    // Sketches are numbered from 1 over the quote's own items, not over the six of the order
    // sheet, so the texts are "Pozicija: 1", "Pozicija: 2" and so on.
    QStringList sketchFigures{sample.quote.number};
    for (std::size_t i = 1; i <= sample.items.size(); ++i)
        sketchFigures << s.t("Pozicioni", "Position", "Pozicija", "Position") + QStringLiteral(": %1").arg(i);
    documents.push_back({QStringLiteral("sketches"),
                         QuotePdf::sketches(sample.company, sample.items, sample.quote, s, *catalog),
                         sheetMargins, sketchFigures, sheetPages});

    const SampleOrder order = sampleOrder(sample);
    // The same plan is printed and handed to planFigures(), so expected and printed bar counts
    // come from one calculation.
    const catalog::ProductionPlan plan = catalog::ProductionPlan::of(order.items, *catalog);
    documents.push_back(
        {QStringLiteral("cutting list"), ProductionPdf::cutList(company, order.order, plan, s),
         QMarginsF(28, 28, 28, 28), planFigures(plan, s), [companyStart](int page, int count) {
             return QStringList{companyStart, QStringLiteral(" · %1/%2").arg(page).arg(count)};
         }});

    // Two millimetres in points, at 72 points to an inch of 25.4 mm: about 5.67.
    const double labelMargin = 2 * 72 / 25.4;
    QStringList unitFigures;
    for (const data::OrderItem &item : order.items)
        for (const data::OrderItem::Unit &unit : item.units)
            unitFigures << unit.code;
    // Expects one label to a page, in the order of the items and, within each, of its units, and
    // counts through them to find the unit for a page. With an item of two units followed by one
    // of a single unit, page 3 belongs to the second item. The order is captured by value because
    // the callback outlives this function.
    const auto labelPages = [order](int page, int) {
        int n = 0;
        for (const data::OrderItem &item : order.items)
            for (const data::OrderItem::Unit &unit : item.units)
                if (++n == page) {
                    QString head = order.order.number + QStringLiteral(" · ") + item.position;
                    // A serial such as 1/2 is added only when the position has several pieces; a
                    // single piece shows order number and position alone.
                    if (item.qty >= 2)
                        head += QStringLiteral(" %1/%2").arg(unit.serial).arg(item.qty);
                    return QStringList{head, unit.code};
                }
        // A page beyond the last unit has nothing expected of it, and the callback for labels
        // without a customer relies on this empty list.
        return QStringList{};
    };
    documents.push_back({QStringLiteral("labels"), ProductionPdf::labels(company, order.items, order.order),
                         QMarginsF(labelMargin, labelMargin, labelMargin, labelMargin), unitFigures,
                         labelPages});
    // Works on a copy, since the order with its customer is still held by the labels above.
    data::OrderRow noCustomer = order.order;
    noCustomer.customer.reset();
    documents.push_back({QStringLiteral("labels without a customer"),
                         ProductionPdf::labels(company, order.items, noCustomer),
                         QMarginsF(labelMargin, labelMargin, labelMargin, labelMargin), unitFigures,
                         [labelPages, companyStart](int page, int count) {
                             // The marks of the ordinary label still apply; in addition the start
                             // of the company's name must be there when no customer is named.
                             QStringList marks = labelPages(page, count);
                             if (!marks.isEmpty())
                                 marks << companyStart;
                             return marks;
                         }});

    InvoiceDocument invoice = sampleInvoice(Lang::sr, 24);
    invoice.company = longNamedCompany();
    invoice.invoice["customers"] = Json{{"name", typedText(QStringLiteral("Blerësi")).toStdString()},
                                        {"address", typedText(QStringLiteral("Rruga")).toStdString()},
                                        {"city", typedText(QStringLiteral("Vendi")).toStdString()},
                                        {"business_no", "810555123"}};
    invoice.invoice["notes"] = typedText(QStringLiteral("Shënimi"), kLongestNotes).toStdString();
    // Number and dates are written out as they must print, unlike the amounts below, which are
    // formatted from the invoice's values.
    QStringList invoiceFigures{QStringLiteral("F-2026-0042"), QStringLiteral("14.03.2026"),
                               QStringLiteral("29.03.2026")};
    // Rows 0, 3, 6 and so on get a long description, so tall and short rows alternate across the
    // page breaks. The change goes into invoice.lines through the reference and must come before
    // invoicePdf() is called below.
    for (std::size_t i = 0; i < invoice.lines.size(); ++i) {
        InvoiceLine &line = invoice.lines[i];
        if (i % 3 == 0)
            line.description = typedText(QStringLiteral("Artikulli"));
        invoiceFigures << line.position << l10n::pdfMoney(line.unitPrice, Lang::sr)
                       << l10n::pdfMoney(line.total, Lang::sr);
    }
    for (const char *key : {"subtotal", "vat", "total"})
        invoiceFigures << l10n::pdfMoney(invoice.invoice[key].get<double>(), Lang::sr);
    documents.push_back(
        {QStringLiteral("invoice"), invoicePdf(invoice), quoteMargins, invoiceFigures,
         [](int page, int count) { return QStringList{QStringLiteral("%1/%2").arg(page).arg(count)}; }});
    return documents;
}

/** Whether two word boxes cover each other by more than a sliver. */
bool overlap(const QRectF &a, const QRectF &b)
{
    // Boxes that merely touch, or cross by no more than a point in either direction, do not count.
    // Two lines of text whose boxes share a strip 100 wide and 0.5 high pass; a shared area of 5
    // by 5 does not.
    const QRectF both = a.intersected(b);
    return both.width() > 1 && both.height() > 1;
}

TEST(LongNames, NoDocumentDropsAFigureOrRunsOverItsMarginsForALongName)
{
    for (const Printed &document : longNamedDocuments()) {
        SCOPED_TRACE(str(document.name));
        const std::vector<test::PdfPage> pages = PdfReader(document.pdf).pages();
        // An assertion ends the whole test, so a document without pages also leaves the ones after
        // it unchecked.
        ASSERT_FALSE(pages.empty());
        const int count = int(pages.size());
        QString text;
        for (int number = 1; number <= count; ++number) {
            SCOPED_TRACE(number);
            const test::PdfPage &page = pages[std::size_t(number - 1)];
            QString pageText;
            // Words are joined with nothing between them, which is the form flat() gives the
            // expected texts.
            for (const PdfWord &word : page.words)
                pageText += word.text;
            text += pageText;
            for (const QString &mark : document.onPage(number, count))
                EXPECT_TRUE(pageText.contains(flat(mark))) << str(mark) << " is not on the page";
            // A word's box may stand a hair past its line's.
            const QRectF content = QRectF(QPointF(0, 0), page.size)
                                       .marginsRemoved(document.margins)
                                       .adjusted(-1.5, -1.5, 1.5, 1.5);
            // Faults are gathered for the page and reported in one expectation, as a single
            // misplaced block could otherwise fail once for every word and pair.
            QStringList faults;
            for (std::size_t i = 0; i < page.words.size(); ++i) {
                const QRectF &box = page.words[i].box;
                // The whole box has to lie inside. With a left margin of 36 the widened area
                // begins at 34.5, so a word starting at 35 passes and one at 34 is a fault.
                if (!content.contains(box))
                    faults << QStringLiteral("\"%1\" runs over the margins at %2, %3 to %4, %5")
                                  .arg(page.words[i].text)
                                  .arg(box.left())
                                  .arg(box.top())
                                  .arg(box.right())
                                  .arg(box.bottom());
                // Starting at i + 1 compares each pair once and no word with itself: four words
                // make six comparisons.
                for (std::size_t j = i + 1; j < page.words.size(); ++j) {
                    if (overlap(box, page.words[j].box))
                        faults << QStringLiteral("\"%1\" and \"%2\" are printed over each other")
                                      .arg(page.words[i].text, page.words[j].text);
                }
            }
            // The message gives the full count but quotes at most eight faults, to keep it
            // readable.
            EXPECT_TRUE(faults.isEmpty())
                << faults.size()
                << " faults, the first: " << str(faults.mid(0, 8).join(QStringLiteral("; ")));
        }
        // Checked after the last page, because a figure may stand on any of them.
        for (const QString &figure : document.figures)
            EXPECT_TRUE(text.contains(flat(figure))) << str(figure) << " is not printed";
    }
}

} // namespace
} // namespace mirovel::documents
