/*
 * Builds the PDF of a quote from the values in a QuoteDocument. `build` first has `derive` work
 * out what the whole document shares (style, drawing scale, weight, images), then collects one
 * flat list of blocks from the head down to the signatures and hands them to a PdfDocument, which
 * writes the bytes. The block helpers read Derived and Styles and either return a block or append
 * to that list, so the order of calls in `build` is the order on paper. Header, item rows and
 * service rows are separate blocks, so their column widths and side insets have to agree.
 * `panelImages` runs before `build`, since its result travels inside the document.
 */
#include "documents/quote_pdf.h"

#include "catalog/catalog.h"
#include "documents/company_blocks.h"
#include "documents/design_drawing.h"
#include "documents/document_catalog.h"
#include "documents/pdf_document.h"
#include "documents/position_block.h"
#include "documents/quote_style.h"
#include "documents/running_blocks.h"
#include "drawing/door_panels.h"
#include "l10n/formats.h"
#include "l10n/glass_texts.h"
#include "l10n/printed_names.h"

#include <QBuffer>
#include <QImageReader>
#include <cmath>

namespace mirovel::documents {

namespace {

/** Terms up to this many characters move to the next page with their caption rather than leave it
 *  alone at the foot of a page. */
constexpr qsizetype kKeptTogether = 1200;

/** The ways one quote document writes its texts. */
struct Styles
{
    // A reference, so a Styles must not outlive the text table it was made with; `build` points it
    // at the document's own table.
    const l10n::S &s;

    // Static, like `right`, so that helpers which get no Styles, such as totalRow, can set type as
    // well.
    static TextStyle t(double size, QColor color = inkColor(Ink::text), bool mono = false, double spacing = 0)
    {
        return TextStyle{mono ? Face::mono : Face::sans, size, color, spacing};
    }
    // Works on its own copy; the style passed in keeps its alignment.
    static TextStyle right(TextStyle style)
    {
        style.align = Qt::AlignRight;
        return style;
    }
    /** A caption: upper-cased in the document's language, GeistMono 6.5 with wide letters. */
    BlockPtr over(const QString &content, QColor color = inkColor(Ink::muted),
                  Qt::Alignment align = Qt::AlignLeft) const
    {
        TextStyle style = t(6.5, color, true, 0.8);
        style.align = align;
        return text(captionText(content, s), style);
    }
    // Goes through the same formatter as quoteTotalRows, so amounts in the rows and in the totals
    // are written alike.
    QString money(double amount) const { return l10n::pdfMoney(amount, s.lang()); }
};

/** The size of a box `height` high that holds the picture with its proportions, at most `maxWidth`
 *  wide; a square box when the bytes hold no readable picture size. */
QSizeF pictureBox(const QByteArray &bytes, double height, double maxWidth)
{
    QBuffer buffer;
    buffer.setData(bytes);
    // The reader opens the buffer itself and takes the size from the picture's header, without
    // decoding the pixels.
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The check on the height also keeps the division below from dividing by zero.
    if (!size.isValid() || size.height() <= 0)
        return QSizeF(height, height);
    // A 400 × 100 picture at height 30 and at most 160 wide gets 120 × 30. One of 800 × 100 would
    // need 240 and is cut to 160, while the height stays 30. `height` is a double and comes first,
    // so the division does not drop fractions.
    return QSizeF(std::min(maxWidth, height * size.width() / size.height()), height);
}

/** Everything worked out once per document before layout. */
struct Derived
{
    engine::QuoteTemplate design;
    QuoteStyle style;
    // True when the quote has items and all of them are bare glass. It selects the columns in both
    // tableHeader and glassRow, which have to agree on it.
    bool glassOnly = false;
    // Square metres over the glass-only items, quantity included; stays 0 without such items, and
    // the totals then leave the area row out.
    double glassArea = 0;
    // One scale worked out from all framed positions together, handed to each position through
    // PositionContext.
    std::optional<double> scale;
    // Kilograms of the whole quote, each position's weight times its quantity.
    double weight = 0;
    // The images as the company's settings pass them for print. The blocks look pictures up here,
    // not in the document's raw assets.
    QMap<QString, QByteArray> assets;
    // The company's terms when they are to follow the quote's notes; empty when they are not.
    QString extraTerms;
};

// Goes through the items once for the sums and the list of drawings. The style has to be set
// before the scale, which is fitted to the style's drawing size, and the scale has to wait for the
// loop, which gathers the designs it must fit.
Derived derive(const QuoteDocument &document, const DocumentCatalog &catalog)
{
    const data::QuoteRow &quote = document.quote;
    Derived d;
    d.design = engine::QuoteTemplate::of(quote.templateName.toStdString());
    d.style = quoteStyle(d.design, document.company);
    // Starts true for a quote with items, and the first framed position clears it. A quote without
    // items therefore counts as not glass-only and gets the header for framed positions.
    d.glassOnly = !document.items.empty();
    // Points into the document's items and is used only within this function, so no design is
    // copied.
    std::vector<const engine::Design *> drawn;
    for (const data::QuoteItem &item : document.items) {
        if (item.design.glassOnly()) {
            d.glassArea += l10n::glassAreaOf(item.design.width(), item.design.height(), item.qty);
        } else {
            d.glassOnly = false;
            drawn.push_back(&item.design);
        }
        // Outside the branch above, so glass-only positions weigh in too. The quantity is
        // multiplied in here, whereas glassAreaOf takes it as an argument.
        d.weight += positionWeight(item, catalog) * item.qty;
    }
    d.scale = commonScale(drawn, QSizeF(d.style.drawingW, d.style.drawingH), positionDrawingRoom(d.style));
    d.assets = document.company.printAssets(document.assets);
    const QString terms = document.company.quoteTerms.value_or(QString()).trimmed();
    // Only Albanian quotes get the company's terms added, and only when the notes do not already
    // hold that text word for word; otherwise it would print twice.
    if (quote.language == QLatin1String("sq") && !terms.isEmpty() &&
        !quote.notes.value_or(QString()).contains(terms))
        d.extraTerms = terms;
    return d;
}

// A block of its own because both heads use it: under the quote number in the plain head, beside
// the company's lines below the coloured band. The second line appears only for a quote with an
// end date.
BlockPtr dateLines(const QuoteDocument &document, const Styles &st)
{
    const l10n::S &s = st.s;
    const TextStyle style = Styles::right(Styles::t(8, inkColor(Ink::secondary), true));
    std::vector<BlockPtr> lines{text(s.t("Data", "Date", "Datum", "Datum") + QStringLiteral(": ") +
                                         l10n::dateText(document.quote.createdAt, s.lang()),
                                     style)};
    if (document.quote.validUntil)
        lines.push_back(text(s.t("Vlen deri", "Valid until", "Važi do", "Gültig bis") + QStringLiteral(": ") +
                                 l10n::dateText(*document.quote.validUntil, s.lang()),
                             style));
    return column(std::move(lines), Qt::AlignRight);
}

QString quoteWord(const l10n::S &s)
{
    // The four texts stand in the order used by the other calls of `t` here: Albanian, English,
    // Serbian, German. Swapped arguments still compile and print in the wrong language.
    return s.t("Oferta", "Quote", "Ponuda", "Angebot");
}

// Has two layouts. Without a band, the company stands on the left, number and dates on the right,
// and a rule closes the head. With one, name and number are white on the band, and the company's
// lines and dates move below it. Both end with the same gap, so the customer row follows at an
// equal distance.
BlockPtr headBlock(const QuoteDocument &document, const Derived &d, const Styles &st)
{
    const data::CompanyInfo &company = document.company;
    const QString printName = company.printName();
    const QStringList lines = companyLines(company, QStringLiteral("Nr. fiskal "));
    const QColor secondary = inkColor(Ink::secondary);
    // A default QColor is invalid, so an unset colour means that the design has no such area. The
    // table header and the total box are tested in the same way.
    if (!d.style.headerBand.isValid()) {
        std::vector<BlockPtr> left{pdfCompanyName(d.assets, printName, Styles::t(18), Styles::t(11)), gap(4)};
        for (const QString &line : lines)
            left.push_back(text(line, Styles::t(7.5, secondary)));
        BlockPtr right =
            column({st.over(quoteWord(st.s), inkColor(Ink::muted), Qt::AlignRight),
                    text(document.quote.number, Styles::right(Styles::t(20, inkColor(Ink::text), true))),
                    gap(4), dateLines(document, st)},
                   Qt::AlignRight);
        BoxStyle rule;
        // The thick rule takes the accent colour; the thin one keeps the default border colour of
        // BoxStyle.
        if (d.style.thickRule) {
            rule.border = QMarginsF(0, 1.2, 0, 0);
            rule.borderColor = d.style.accent;
        } else {
            rule.border = QMarginsF(0, 0.5, 0, 0);
        }
        // The box has no content, so all that shows of it is its top border, which is the rule.
        return column({row({flexibleCell(column(std::move(left))), naturalCell(right, Qt::AlignRight)}),
                       gap(14), box(nullptr, rule), gap(14)});
    }

    std::vector<Cell> band;
    if (d.assets.contains(QStringLiteral("logo"))) {
        const QByteArray &logo = d.assets[QStringLiteral("logo")];
        // The logo sits on a white tile so that it stands out from the band's colour. With 5 of
        // padding on each side, the tile is at most 170 wide and 40 high.
        BoxStyle tile;
        tile.fill = Qt::white;
        tile.padding = QMarginsF(5, 5, 5, 5);
        band.push_back(naturalCell(box(image(logo, pictureBox(logo, 30, 160)), tile)));
        band.push_back(fixedCell(12, nullptr));
    }
    band.push_back(flexibleCell(text(printName, Styles::t(17, Qt::white))));
    band.push_back(
        naturalCell(column({st.over(quoteWord(st.s), Qt::white, Qt::AlignRight),
                            text(document.quote.number, Styles::right(Styles::t(18, Qt::white, true)))},
                           Qt::AlignRight),
                    Qt::AlignRight));
    BoxStyle fill;
    fill.fill = d.style.headerBand;
    fill.padding = QMarginsF(18, 16, 18, 16);
    // The company's lines run together into one text here, separated by dots, instead of being
    // stacked as in the plain head.
    return column({box(row(std::move(band), Qt::AlignVCenter), fill), gap(10),
                   row({flexibleCell(text(lines.join(QStringLiteral("  ·  ")), Styles::t(7.5, secondary))),
                        fixedCell(16, nullptr), naturalCell(dateLines(document, st), Qt::AlignRight)}),
                   gap(14)});
}

// One row with the customer and, when the quote has a title, its description beside it. Both cells
// are flexible and share the width; without a title the customer has the row alone. A quote
// without a customer shows a dash in place of the name.
BlockPtr customerRow(const QuoteDocument &document, const Styles &st)
{
    const data::QuoteRow &quote = document.quote;
    const QColor secondary = inkColor(Ink::secondary);
    std::vector<BlockPtr> customer{st.over(st.s.preparedFor()), gap(3)};
    if (quote.customer) {
        const data::Customer &c = *quote.customer;
        customer.push_back(text(c.name, Styles::t(11)));
        QStringList place;
        // A field can be unset or set to an empty text, and both are tested, so no stray comma or
        // blank line appears. Address "Rruga 1" and city "Peja" give "Rruga 1, Peja"; the address
        // alone gives "Rruga 1".
        if (c.address && !c.address->isEmpty())
            place << *c.address;
        if (c.city && !c.city->isEmpty())
            place << *c.city;
        if (!place.isEmpty())
            customer.push_back(text(place.join(QStringLiteral(", ")), Styles::t(8, secondary)));
        if (c.phone && !c.phone->isEmpty())
            customer.push_back(text(*c.phone, Styles::t(8, secondary, true)));
    } else {
        customer.push_back(text(QStringLiteral("-"), Styles::t(11)));
    }
    std::vector<Cell> cells{flexibleCell(column(std::move(customer)))};
    if (quote.title)
        cells.push_back(
            flexibleCell(column({st.over(st.s.t("Përshkrimi", "Description", "Opis", "Beschreibung")), gap(3),
                                 text(l10n::quoteTitle(*quote.title, st.s), Styles::t(10))})));
    return row(std::move(cells));
}

// Appends the photos of the profile systems in use, then those of the shutter articles, each once
// and in the order the items first name them. What has no photo adds nothing, not even a gap. The
// catalogue is dereferenced without a test, because `build` has already refused a document without
// one.
void photoBlocks(std::vector<BlockPtr> &body, const QuoteDocument &document, const Derived &d,
                 const Styles &st)
{
    const catalog::Catalog &catalog = *document.catalog;
    QStringList systems;
    for (const data::QuoteItem &item : document.items) {
        if (!item.design.glassOnly() && !systems.contains(item.meta.system))
            systems << item.meta.system;
    }
    for (const QString &id : systems) {
        std::vector<Cell> photos;
        for (const char *n : {"1", "2"}) {
            // The system "x70" is looked up as "sys:x70:1" and "sys:x70:2". The two are
            // independent, so a second photo prints without a first.
            const QString key = QStringLiteral("sys:%1:%2").arg(id, QLatin1String(n));
            if (!d.assets.contains(key))
                continue;
            photos.push_back(naturalCell(image(d.assets[key], pictureBox(d.assets[key], 130, 240))));
            photos.push_back(fixedCell(12, nullptr));
        }
        if (photos.empty())
            continue;
        // Stays empty when the catalogue does not list the id; the photos print all the same.
        QString name;
        for (const engine::SystemRef &system : catalog.systems()) {
            if (system.id == id.toStdString()) {
                name = QString::fromStdString(system.name);
                break;
            }
        }
        // A caption never stays behind its photos at the foot of a page.
        body.push_back(gap(14));
        body.push_back(box(column({st.over(st.s.t("Profili", "Profile", "Profil", "Profil") + kDot + name),
                                   gap(6), row(std::move(photos))}),
                           BoxStyle{}));
    }

    QStringList articles;
    for (const data::QuoteItem &item : document.items) {
        const std::optional<engine::Shutter> &shutter = item.design.shutter();
        if (shutter && shutter->articleId() &&
            !articles.contains(QString::fromStdString(*shutter->articleId())))
            articles << QString::fromStdString(*shutter->articleId());
    }
    for (const QString &id : articles) {
        const QString key = QStringLiteral("art:%1:1").arg(id);
        if (!d.assets.contains(key))
            continue;
        // Null for an article the catalogue does not know; the photo then prints without the
        // article's name.
        const catalog::CatalogArticle *article = catalog.article(id.toStdString());
        const QString name = article ? QString::fromStdString(article->name) : QString();
        body.push_back(gap(14));
        body.push_back(box(
            column({st.over(st.s.t("Roleta", "Roller shutter", "Roletna", "Rollladen") + kDot + name), gap(6),
                    row({naturalCell(image(d.assets[key], pictureBox(d.assets[key], 130, 240))),
                         spacerCell()})}),
            BoxStyle{}));
    }
}

// The titles over the columns. The widths repeat those in glassRow, so a change here needs the
// same change there. In a glass-only quote the fixed columns take 30 + 84 + 36 + 58 + 58 + 74 =
// 340, and the glass name gets the rest. Returns null for a card design, unless the quote is
// glass-only, which is set as a table in every design.
BlockPtr tableHeader(const Derived &d, const Styles &st)
{
    const l10n::S &s = st.s;
    const QuoteStyle &style = d.style;
    if (!d.glassOnly && style.cards)
        return nullptr;
    // White letters only on a header filled with the text ink; on another fill, or none, the
    // titles are muted.
    const QColor color = style.tableHeader == inkColor(Ink::text) ? QColor(Qt::white) : inkColor(Ink::muted);
    const auto head = [&](const QString &content, Qt::Alignment align = Qt::AlignLeft) {
        return st.over(content, color, align);
    };
    const QString pos = s.t("Poz.", "Pos.", "Poz.", "Pos.");
    const QString amount = s.t("Vlera", "Amount", "Iznos", "Betrag");
    std::vector<Cell> cells{fixedCell(30, head(pos))};
    if (d.glassOnly) {
        cells.push_back(flexibleCell(head(s.glass())));
        cells.push_back(fixedCell(84, head(s.t("Masat", "Size", "Mere", "Maße"), Qt::AlignRight)));
        cells.push_back(fixedCell(36, head(s.t("Copë", "Pcs", "Kom", "Stk"), Qt::AlignRight)));
        cells.push_back(fixedCell(58, head(QStringLiteral("m²"), Qt::AlignRight)));
        cells.push_back(fixedCell(58, head(QStringLiteral("€/m²"), Qt::AlignRight)));
    } else {
        // The column is 8 wider than the drawing, which leaves space before the description.
        if (style.showDrawing)
            cells.push_back(fixedCell(style.drawingW + 8, head(s.viewFromInside())));
        cells.push_back(flexibleCell(head(s.t("Përshkrimi", "Description", "Opis", "Beschreibung"))));
        cells.push_back(fixedCell(kQuantityColumnWidth,
                                  head(s.t("Sasia", "Quantity", "Količina", "Menge"), Qt::AlignRight)));
        cells.push_back(
            fixedCell(70, head(s.t("Çmimi", "Unit price", "Cena", "Einzelpreis"), Qt::AlignRight)));
    }
    cells.push_back(fixedCell(74, head(amount, Qt::AlignRight)));
    BoxStyle frame;
    // A filled header insets its titles by 6 on each side, and the rows of glass and services take
    // the same inset so that their figures stay under the titles. Without a fill there is no
    // inset, and a line below the titles marks the header off.
    if (style.tableHeader.isValid()) {
        frame.fill = style.tableHeader;
        frame.padding = QMarginsF(6, 6, 6, 6);
    } else {
        frame.padding = QMarginsF(0, 5, 0, 5);
        frame.border = QMarginsF(0, 0, 0, 0.8);
        frame.borderColor = inkColor(Ink::text);
    }
    return box(row(std::move(cells)), frame);
}

// In a glass-only quote, size, pieces, area and price each have a column. Among framed positions
// the row has to fit their columns, so size, area and price move to a second line under the name.
BlockPtr glassRow(const data::QuoteItem &item, const Derived &d, const Styles &st)
{
    const engine::Design &design = item.design;
    const TextStyle mono9 = Styles::right(Styles::t(9, inkColor(Ink::text), true));
    const QString area = l10n::glassM2(l10n::glassAreaOf(design.width(), design.height(), item.qty));
    const QString size = l10n::glassSize(design.width(), design.height());
    const QString perM2 = st.money(design.m2Price());
    std::vector<Cell> cells{fixedCell(30, text(item.position, Styles::t(9, inkColor(Ink::text), true)))};
    if (d.glassOnly) {
        cells.push_back(flexibleCell(text(item.name, Styles::t(9.5))));
        cells.push_back(fixedCell(84, text(size, mono9)));
        cells.push_back(fixedCell(36, text(QString::number(item.qty), mono9)));
        cells.push_back(fixedCell(58, text(area, mono9)));
        cells.push_back(
            fixedCell(58, text(perM2, Styles::right(Styles::t(9, inkColor(Ink::secondary), true)))));
    } else {
        cells.push_back(flexibleCell(column(
            {text(item.name, Styles::t(9.5)), text(size + kDot + area + QStringLiteral(" m² × ") + perM2,
                                                   Styles::t(8, inkColor(Ink::secondary), true))})));
        cells.push_back(fixedCell(kQuantityColumnWidth, text(QString::number(item.qty), mono9)));
        // The price per m² rather than the rounded piece price: with the area on the second line the
        // figures multiply out to the stored amount.
        cells.push_back(
            fixedCell(70, text(l10n::glassPriceM2(design.m2Price()) + QStringLiteral(" €/m²"), mono9)));
    }
    // The stored amount of the line, not a product worked out again here, so the row agrees with
    // the quote as saved.
    cells.push_back(fixedCell(74, text(st.money(item.lineTotal), mono9)));
    const double side = d.style.tableHeader.isValid() ? 6 : 0;
    return tableRow(std::move(cells), QMarginsF(side, 6, side, 6));
}

// Services carry no position number, and the first cell stays empty to hold its column. Their
// amount is computed here as quantity times price: 2.5 at 10 gives 25.
BlockPtr serviceRow(const data::QuoteService &service, const Derived &d, const Styles &st)
{
    const TextStyle mono9 = Styles::right(Styles::t(9, inkColor(Ink::text), true));
    const QString qty = l10n::quantityText(service.qty, st.s.lang(), l10n::Minus::hyphen);
    const double side = d.style.tableHeader.isValid() ? 6 : 0;
    return tableRow({fixedCell(30, nullptr),
                     flexibleCell(text(l10n::serviceName(service.kind, service.name, st.s), Styles::t(9))),
                     fixedCell(60, text(qty + QLatin1Char(' ') + l10n::serviceUnit(service.unit, st.s),
                                        Styles::right(Styles::t(8.5, inkColor(Ink::secondary), true)))),
                     fixedCell(70, text(st.money(service.price), mono9)),
                     fixedCell(74, text(st.money(service.qty * service.price), mono9))},
                    QMarginsF(side, 5, side, 5), 0.5, inkColor(Ink::rule), Qt::AlignVCenter);
}

BlockPtr totalRow(const QString &label, const QString &value)
{
    BoxStyle padding;
    padding.padding = QMarginsF(0, 2, 0, 2);
    return box(row({flexibleCell(text(label, Styles::t(8.5, inkColor(Ink::secondary)))),
                    naturalCell(text(value, Styles::t(9, inkColor(Ink::text), true)), Qt::AlignRight)}),
               padding);
}

// Only sets out the rows; which ones exist and what they say is decided in quoteTotalRows. The
// spacer pushes the column, 220 wide, to the right edge.
BlockPtr totalsColumn(const QuoteDocument &document, const Derived &d)
{
    const QuoteTotalRows rows =
        quoteTotalRows(document.quote, document.company, d.glassArea, d.weight, document.s);
    std::vector<BlockPtr> blocks;
    for (const TotalRow &row : rows.above)
        blocks.push_back(totalRow(row.label, row.value));
    const bool boxed = d.style.totalBox.isValid();
    const QColor color = boxed ? QColor(Qt::white) : inkColor(Ink::text);
    BlockPtr total = row({flexibleCell(text(rows.total.label, Styles::t(11, color))),
                          naturalCell(text(rows.total.value, Styles::t(16, color, true)), Qt::AlignRight)},
                         Qt::AlignVCenter);
    // With a total box the total is white on its fill; without one it is in the text ink under a
    // thin line.
    if (boxed) {
        BoxStyle fill;
        fill.fill = d.style.totalBox;
        fill.padding = QMarginsF(10, 8, 10, 8);
        blocks.push_back(gap(6));
        blocks.push_back(box(total, fill));
    } else {
        blocks.push_back(gap(4));
        BoxStyle rule;
        rule.border = QMarginsF(0, 0.8, 0, 0);
        rule.borderColor = inkColor(Ink::text);
        rule.padding = QMarginsF(0, 6, 0, 0);
        blocks.push_back(box(total, rule));
    }
    for (const TotalRow &row : rows.below) {
        blocks.push_back(gap(6));
        blocks.push_back(totalRow(row.label, row.value));
    }
    return row({spacerCell(), fixedCell(220, column(std::move(blocks)))});
}

// Appends, in this order, the terms, the bank accounts, the thanks and the signatures. The order
// matters for page breaks, since blocks marked as kept with the next one hold on to whatever is
// appended after them.
void closingBlocks(std::vector<BlockPtr> &body, const QuoteDocument &document, const Derived &d,
                   const Styles &st)
{
    const l10n::S &s = st.s;
    const data::QuoteRow &quote = document.quote;
    const data::CompanyInfo &company = document.company;
    const QColor secondary = inkColor(Ink::secondary);
    const QString notes = quote.notes.value_or(QString());
    if (!notes.isEmpty() || !d.extraTerms.isEmpty()) {
        // Holds one or two paragraphs, notes before terms, which is why front and back are enough
        // below.
        QStringList paragraphs;
        if (!notes.isEmpty())
            paragraphs << notes;
        if (!d.extraTerms.isEmpty())
            paragraphs << d.extraTerms;
        // The caption stays with the first paragraph, unless that is too long to move whole.
        BlockPtr first = text(paragraphs.front(), Styles::t(8, secondary));
        BlockPtr head = column({st.over(s.termsTitle()), gap(4), first});
        // The unstyled box holds caption and paragraph together as one piece; the bare column may
        // break. A first paragraph of exactly 1200 characters is still boxed, one of 1201 is not.
        body.push_back(paragraphs.front().size() <= kKeptTogether ? box(head, BoxStyle{}) : head);
        if (paragraphs.size() > 1)
            body.push_back(text(paragraphs.back(), Styles::t(8, secondary)));
        body.push_back(gap(18));
    }
    // The type is tested first, so bank data that is not a list prints nothing. The block is also
    // left out when the company has its accounts printed at the top.
    if (company.bankAccounts.is_array() && !company.bankAccounts.empty() && !company.bankOnTop()) {
        std::vector<BlockPtr> bank{st.over(s.t("Llogaria bankare (IBAN)", "Bank account (IBAN)",
                                               "Račun (IBAN)", "Bankverbindung (IBAN)")),
                                   gap(4)};
        for (const Json &account : company.bankAccounts) {
            QStringList values;
            // The bank comes before the number whatever the order in the stored data, and a
            // missing or null value is skipped together with its separator.
            for (const char *key : {"bank", "iban"}) {
                if (!account.is_object())
                    continue;
                const auto found = account.find(key);
                if (found == account.end() || found->is_null())
                    continue;
                // Reading a value as a string throws when it is of another type, so those are
                // printed as their JSON text: a number 42 gives "42".
                values << (found->is_string() ? QString::fromStdString(found->get<std::string>())
                                              : QString::fromStdString(found->dump()));
            }
            bank.push_back(text(values.join(kDot), Styles::t(8, secondary, true)));
        }
        body.push_back(keptWithNext(column(std::move(bank)))); // on one page
        body.push_back(gap(18));
    }
    // The signatures at the foot never start a page alone: the thanks (and the totals and bank
    // block right before it) go along.
    body.push_back(keptWithNext(text(s.thanks(), Styles::t(9, secondary))));
    body.push_back(gap(10));
    // Takes up the height left on the page and so pushes the signatures down to its foot.
    body.push_back(flexibleGap());

    const QColor muted = inkColor(Ink::muted);
    BlockPtr companySignature =
        pdfCompanySignature(d.assets,
                            company.signedBy(s.t("nënshkrimi dhe vula", "signature and stamp",
                                                 "potpis i pečat", "Unterschrift und Stempel")),
                            Styles::t(7, muted));
    // Stays empty until the customer has signed. The stack keeps its 190 × 62 either way, so the
    // line and the caption below do not move.
    std::vector<Layer> strip;
    if (quote.signatureData && !quote.signatureData->isEmpty())
        strip.push_back(
            {image(*quote.signatureData, QSizeF(130, 54), ImageFit::contain, Qt::AlignLeft | Qt::AlignTop),
             QRectF(0, 0, 130, 54)});
    // Under an accepted quote stands the name given at acceptance, with the date when it is known;
    // before that, the general caption for the customer's signature.
    QString caption = s.signatureCustomer();
    if (quote.acceptedName) {
        caption = *quote.acceptedName;
        if (quote.acceptedAt)
            caption += kDot + l10n::dateText(*quote.acceptedAt, s.lang());
    }
    BoxStyle rule;
    rule.border = QMarginsF(0, 0.6, 0, 0);
    rule.borderColor = muted;
    BlockPtr customerSignature = column({stack(QSizeF(190, 62), std::move(strip)), box(nullptr, rule), gap(3),
                                         text(caption, Styles::t(7, muted))});
    // Aligned at the bottom, so the two captions end level even when one signature block is taller
    // than the other.
    body.push_back(row({naturalCell(companySignature), spacerCell(), fixedCell(190, customerSignature)},
                       Qt::AlignBottom));
    body.push_back(gap(46));
}

} // namespace

// Decides which rows a quote's totals have and formats them. The amounts are taken from the quote
// as stored and nothing is added up again; only area and weight come from the caller.
QuoteTotalRows quoteTotalRows(const data::QuoteRow &quote, const data::CompanyInfo &company, double glassArea,
                              double weight, const l10n::S &s)
{
    const auto money = [&](double amount) { return l10n::pdfMoney(amount, s.lang()); };
    // A rate that is not a number counts as above zero.
    const bool hideVat = company.hideZeroVat && quote.vatRate <= 0;
    QuoteTotalRows rows;
    // The subtotal is dropped when neither a discount nor a VAT row would stand between it and the
    // total. With zero VAT hidden and no discount only the total remains; a discount of 50 brings
    // back both subtotal and discount.
    if (!(hideVat && quote.discount <= 0))
        rows.above.push_back(
            {s.t("Nëntotali", "Subtotal", "Međuzbir", "Zwischensumme"), money(quote.subtotal)});
    // The stored discount is a positive amount, and the minus is put in front here. At 10 percent
    // the label reads "Discount 10%" in English.
    if (quote.discount > 0)
        rows.above.push_back({s.t("Zbritja", "Discount", "Popust", "Rabatt") + QLatin1Char(' ') +
                                  wholeNumber(quote.discountPct) + QLatin1Char('%'),
                              QLatin1Char('-') + money(quote.discount)});
    if (!hideVat) {
        // The label for a rate of zero that the company has not chosen to hide; a rate above zero
        // replaces it with the VAT name and the percentage.
        QString label = s.t("Pa TVSH", "Without VAT", "Bez PDV", "Ohne MwSt.");
        if (quote.vatRate > 0)
            label = s.t("TVSH", "VAT", "PDV", "MwSt.") + QLatin1Char(' ') +
                    l10n::percentText(quote.vatRate, s.lang(), l10n::Minus::hyphen) + QLatin1Char('%');
        rows.above.push_back({label, money(quote.vat)});
    }
    rows.total = {s.t("Totali", "Total", "Ukupno", "Gesamt"), money(quote.total)};
    if (glassArea > 0)
        rows.below.push_back({s.t("Sipërfaqja gjithsej", "Total area", "Ukupna površina", "Gesamtfläche"),
                              l10n::glassM2(glassArea) + QStringLiteral(" m²")});
    // A weight below 1 kg is left out: 0.8 gives no row, 1 does.
    if (weight >= 1)
        rows.below.push_back(
            {s.t("Pesha gjithsej", "Total weight", "Ukupna težina", "Gesamtgewicht"), weightText(weight)});
    return rows;
}

QString makerWebAddress()
{
    // QStringLiteral accepts only a string literal, so the build has to define the macro as a
    // quoted text.
    return QStringLiteral(MIROVEL_WEB_ADDRESS);
}

// Reads nothing but the document. The blocks are collected first and added in one go at the end,
// and writing comes last.
QByteArray QuotePdf::build(const QuoteDocument &document)
{
    // Must stay ahead of the next statement, which dereferences the catalogue, as photoBlocks does
    // later.
    if (!document.catalog)
        throw DocumentError("A quote document needs the catalogue it prints with.");
    const DocumentCatalog catalog(*document.catalog);
    const Derived d = derive(document, catalog);
    const Styles st{document.s};
    const l10n::S &s = document.s;
    const data::QuoteRow &quote = document.quote;
    const QString numbered = s.offerNo() + QLatin1Char(' ') + quote.number;

    PdfDocument pdf(PageSetup{}, DocumentInfo{numbered, document.company.name});
    const QString printName = document.company.printName();
    const QString headerRight = numbered;
    // The first page has no running header, because headBlock already shows the company and the
    // quote number there.
    pdf.setHeader([printName, headerRight](int page, int) -> BlockPtr {
        if (page == 1)
            return nullptr;
        return runningHeader(printName, headerRight);
    });
    const QString web = document.webAddress;
    // The lambda captures copies, the whole text table included although `s` is a reference here,
    // so it does not depend on these locals when the pages are numbered.
    pdf.setFooter(
        [numbered, web, s](int page, int count) { return pageFooter(numbered, web, page, count, s); });

    std::vector<BlockPtr> body;
    body.push_back(headBlock(document, d, st));
    body.push_back(customerRow(document, st));
    // Trimmed first, so an introduction of blanks alone leaves neither text nor gap.
    const QString intro = quote.introText.value_or(QString()).trimmed();
    if (!intro.isEmpty()) {
        body.push_back(gap(14));
        body.push_back(text(intro, Styles::t(8, inkColor(Ink::secondary))));
    }
    photoBlocks(body, document, d, st);
    body.push_back(gap(18));
    // A header never ends a page: it goes over with the first position when that does.
    body.push_back(keptWithNext(tableHeader(d, st)));
    const PositionContext context{s, catalog, d.style, document.panelImages, d.scale};
    // A glass-only item becomes a plain table row; any other gets the full position block with its
    // drawing.
    for (const data::QuoteItem &item : document.items) {
        if (item.design.glassOnly())
            body.push_back(glassRow(item, d, st));
        else
            body.push_back(named(QStringLiteral("position:") + item.position, positionBlock(item, context)));
    }
    if (!quote.services.empty()) {
        body.push_back(gap(10));
        for (const data::QuoteService &service : quote.services)
            body.push_back(serviceRow(service, d, st));
    }
    body.push_back(gap(14));
    body.push_back(keptWithNext(named(QStringLiteral("totals"), totalsColumn(document, d))));
    body.push_back(gap(24));
    closingBlocks(body, document, d, st);
    // Moves the blocks out, which leaves `body` with emptied pointers; it must not be read after
    // this.
    for (BlockPtr &block : body)
        pdf.add(std::move(block));
    return pdf.write();
}

// Goes through the leaves of all items and asks for each door-panel model once, however many
// leaves share it.
QMap<QString, QByteArray> QuotePdf::panelImages(const std::vector<data::QuoteItem> &items)
{
    QMap<QString, QByteArray> images;
    // Records models without a picture too. They never enter `images`, so testing that map instead
    // would look them up again for each leaf.
    QStringList asked;
    for (const data::QuoteItem &item : items) {
        for (const engine::LeafPtr &leaf : item.design.leaves()) {
            if (!leaf->panelModel())
                continue;
            const QString model = QString::fromStdString(*leaf->panelModel());
            if (asked.contains(model))
                continue;
            asked << model;
            if (std::optional<QByteArray> bytes = drawing::DoorPanels::bytes(model))
                images.insert(model, *bytes);
        }
    }
    return images;
}

} // namespace mirovel::documents
