#include "catalog/catalog.h"
#include "catalog/glass_look.h"
#include "documents/design_drawing.h"
#include "documents/document_catalog.h"
#include "documents/pdf_document.h"
#include "documents/position_block.h"
#include "documents/quote_pdf.h"
#include "documents/quote_style.h"
#include "engine/construction.h"
#include "l10n/formats.h"
#include "l10n/printed_names.h"

#include <cmath>

namespace mirovel::documents {

// The order sheet and the sketches: every position as a drawing cell, two cells a row and three
// rows a page, all drawings to one scale.

namespace {

constexpr int kCellsPerPage = 6;
constexpr double kCellWidth = 250;
constexpr double kCellMargin = 30;
const QMarginsF kMargins(40, 36, 40, 28);

TextStyle sans(double size, QColor color = inkColor(Ink::text))
{
    return TextStyle{Face::sans, size, color};
}

TextStyle mono(double size, QColor color = inkColor(Ink::text))
{
    return TextStyle{Face::mono, size, color};
}

/** The texts a cell or the header prints of an item, looked up once. */
struct ItemTexts
{
    QString system;
    /** Both colours as one text, to tell whether every item shares them. */
    QString colors;
    QString colorIn;
    QString colorOut;
    QString glass;
};

/** Texts printed on one line, `separator` between any two and " / " between an inside and an outside
 *  colour, so that a long colour name is cut on its own and both keep their place. */
struct JoinedTexts
{
    QString separator;
    QStringList parts;
    QStringList separators;

    void add(const QString &part)
    {
        if (!parts.isEmpty())
            separators << separator;
        parts << part;
    }
    void addColors(const ItemTexts &texts)
    {
        add(texts.colorIn);
        separators << QStringLiteral(" / ");
        parts << texts.colorOut;
    }
    BlockPtr block(const TextStyle &style) const { return joinedText(parts, separators, style); }
};

ItemTexts itemTexts(const SheetItem &item, const DocumentCatalog &catalog)
{
    const auto colorName = [&](const QString &id) {
        const engine::ColorRef *color = catalog.color(id);
        return color ? QString::fromStdString(color->name) : QStringLiteral("-");
    };
    const engine::GlassRef *glass = catalog.glass(item.meta.glass);
    ItemTexts texts;
    // Printed as stored on the sheets, demonstration mark included.
    texts.system =
        catalog.hasSystems() ? QString::fromStdString(catalog.system(item.meta.system).name) : QString();
    texts.colorIn = colorName(item.meta.colorIn);
    texts.colorOut = colorName(item.meta.colorOut);
    texts.colors = texts.colorIn + QStringLiteral(" / ") + texts.colorOut;
    texts.glass = glass ? QString::fromStdString(glass->name) : QStringLiteral("-");
    return texts;
}

/** The text every item gives, or none when they differ or there are no items. */
std::optional<QString> shared(const std::vector<ItemTexts> &texts, QString ItemTexts::*field)
{
    if (texts.empty())
        return std::nullopt;
    for (const ItemTexts &t : texts) {
        if (t.*field != texts.front().*field)
            return std::nullopt;
    }
    return texts.front().*field;
}

struct SheetSetup
{
    const data::CompanyInfo &company;
    std::optional<QString> customer;
    QDate date;
    QString number;
    bool order = false;
    const l10n::S &s;
};

QByteArray sheet(const SheetSetup &setup, const std::vector<SheetItem> &items,
                 const catalog::Catalog &catalogue)
{
    const l10n::S &s = setup.s;
    const DocumentCatalog catalog(catalogue);
    const QString title = setup.order
                              ? s.t("Fleta e porosisë", "Order sheet", "List porudžbine", "Auftragsblatt")
                              : s.t("Skicat", "Sketches", "Skice", "Skizzen");
    const QColor brand = brandColor(setup.company);
    const double drawingHeight = setup.order ? 150 : 178;
    const QSizeF drawingBox(kCellWidth, drawingHeight);
    const int pages = std::max(int((items.size() + kCellsPerPage - 1) / kCellsPerPage), 1);
    const SheetTotals totals = QuotePdf::sheetTotals(items, catalogue);

    std::vector<const engine::Design *> designs;
    std::vector<ItemTexts> texts;
    for (const SheetItem &item : items) {
        designs.push_back(&item.design);
        texts.push_back(itemTexts(item, catalog));
    }
    const std::optional<double> scale = commonScale(designs, drawingBox, kCellMargin);
    const std::optional<QString> system = shared(texts, &ItemTexts::system);
    const std::optional<QString> colors = shared(texts, &ItemTexts::colors);
    const std::optional<QString> glass = shared(texts, &ItemTexts::glass);
    const QString glassWord = s.t("Xhami", "Glass", "Staklo", "Glas");
    JoinedTexts header{QStringLiteral("   ·   ")};
    if (system)
        header.add(*system);
    if (colors && *colors != QLatin1String("- / -"))
        header.addColors(texts.front());
    if (glass && *glass != QLatin1String("-"))
        header.add(glassWord + QStringLiteral(": ") + *glass);

    const auto cell = [&](std::size_t index) {
        const SheetItem &item = items[index];
        const engine::Construction construction =
            engine::Construction::of(item.design, catalog.system(item.meta.system).geometry);
        TextStyle titleStyle = sans(9.5);
        titleStyle.maxLines = 1;
        const QString label = item.position.value_or(QString::number(index + 1));
        std::vector<BlockPtr> parts{text(s.t("Pozicioni", "Position", "Pozicija", "Position") +
                                             QStringLiteral(": ") + label + QStringLiteral("   [") +
                                             item.name + QLatin1Char(']'),
                                         titleStyle),
                                    gap(2),
                                    text(s.t("Sasia", "Qty", "Količina", "Menge") + QStringLiteral(": ") +
                                             l10n::quantityText(item.qty, s.lang(), l10n::Minus::hyphen),
                                         sans(9.5))};
        DrawingOptions options;
        options.labels = mono(6.5);
        options.lineColor = inkColor(Ink::secondary);
        options.commonScale = scale;
        options.paneLooks = catalog::paneLooks(
            construction, catalogue,
            item.meta.glass.isEmpty() ? std::nullopt : std::optional(item.meta.glass.toStdString()));
        options.box = drawingBox;
        options.margin = kCellMargin;
        if (setup.order) {
            JoinedTexts details{QStringLiteral(" · ")};
            if (!system)
                details.add(texts[index].system);
            if (!colors)
                details.addColors(texts[index]);
            if (!glass)
                details.add(texts[index].glass);
            if (item.design.shutter())
                details.add(s.t("Roletë", "Shutter", "Roletna", "Rollladen"));
            for (const QString &extra : item.extras)
                details.add(extra);
            if (!details.parts.isEmpty()) {
                TextStyle detailStyle = sans(7, inkColor(Ink::secondary));
                detailStyle.maxLines = 2;
                parts.push_back(gap(2));
                parts.push_back(details.block(detailStyle));
            }
            for (const engine::GlassPane &pane : construction.panes())
                options.paneTexts[pane.leafId] = paneLabel(pane.width, pane.height);
        }
        parts.push_back(designDrawing(construction, options));
        return named(QStringLiteral("cell:%1").arg(index + 1), column(std::move(parts)));
    };

    const auto summary = [&]() {
        const auto entry = [&](const QString &caption, const QString &value) {
            return flexibleCell(column(
                {text(captionText(caption, s), mono(6, inkColor(Ink::muted))), text(value, mono(10))}));
        };
        BoxStyle frame;
        frame.border = QMarginsF(0.6, 0.6, 0.6, 0.6);
        frame.padding = QMarginsF(10, 6, 10, 6);
        return column(
            {gap(6),
             named(QStringLiteral("totals"),
                   box(row({entry(s.t("Copë gjithsej", "Pieces", "Komada", "Stück"),
                                  l10n::quantityText(totals.pieces, s.lang(), l10n::Minus::hyphen)),
                            entry(s.t("Krahë", "Sashes", "Krila", "Flügel"), QString::number(totals.sashes)),
                            entry(s.t("Xhama", "Glass panes", "Stakla", "Scheiben"),
                                  QString::number(totals.panes) + QStringLiteral(" · ") +
                                      l10n::decimalText(totals.glassArea, 2, s.lang(), l10n::Minus::hyphen) +
                                      QStringLiteral(" m²")),
                            entry(s.t("Roleta", "Shutters", "Roletne", "Rollläden"),
                                  QString::number(totals.shutters))}),
                       frame))});
    };

    const QString note = setup.order ? s.t("Masat në mm · xhami: gjerësi × lartësi · pamje nga brenda",
                                           "Sizes in mm · glass: width × height · seen from inside",
                                           "Mere u mm · staklo: širina × visina · pogled iznutra",
                                           "Maße in mm · Glas: Breite × Höhe · Ansicht von innen")
                                     : s.t("Masat në mm · pamje nga brenda", "Sizes in mm · seen from inside",
                                           "Mere u mm · pogled iznutra", "Maße in mm · Ansicht von innen");
    const PageSetup page = PageSetup::a4(QPageLayout::Portrait, kMargins);
    const QSizeF content(page.pointSize().width() - kMargins.left() - kMargins.right(),
                         page.pointSize().height() - kMargins.top() - kMargins.bottom());
    PdfDocument pdf(page, DocumentInfo{title + QLatin1Char(' ') + setup.number, setup.company.name});
    TextStyle centred = sans(15, brand);
    centred.align = Qt::AlignHCenter;
    TextStyle dateStyle = sans(10, inkColor(Ink::secondary));
    dateStyle.align = Qt::AlignRight;
    TextStyle pageStyle = sans(8, inkColor(Ink::muted));
    pageStyle.align = Qt::AlignRight;
    // The head's lines hold one line each, long names cut, so that three rows of cells fit below.
    const auto oneLine = [](TextStyle style) {
        style.maxLines = 1;
        return style;
    };
    for (int k = 0; k < pages; ++k) {
        std::vector<BlockPtr> top{
            row({flexibleCell(text(setup.company.printName(), oneLine(sans(10, inkColor(Ink::secondary))))),
                 fixedCell(12, nullptr),
                 naturalCell(text(l10n::dateText(setup.date, s.lang()), dateStyle), Qt::AlignRight)}),
            gap(12), text(title + QStringLiteral("  ") + setup.number, oneLine(centred)), gap(10),
            text(s.t("Klienti", "Customer", "Kupac", "Kunde") + QStringLiteral(": ") +
                     setup.customer.value_or(QStringLiteral("-")),
                 oneLine(sans(10)))};
        if (setup.order && !header.parts.isEmpty()) {
            top.push_back(gap(3));
            top.push_back(
                named(QStringLiteral("headerLine"), header.block(sans(8.5, inkColor(Ink::secondary)))));
        }
        top.push_back(gap(12));
        const std::size_t first = std::size_t(k) * kCellsPerPage;
        const std::size_t end = std::min(first + kCellsPerPage, items.size());
        for (std::size_t i = first; i < end; i += 2) {
            if (i > first)
                top.push_back(gap(12));
            std::vector<Cell> cells{fixedCell(kCellWidth, cell(i))};
            if (i + 1 < end) {
                cells.push_back(fixedCell(15, nullptr));
                cells.push_back(fixedCell(kCellWidth, cell(i + 1)));
            }
            top.push_back(row(std::move(cells)));
        }
        std::vector<BlockPtr> tail;
        if (setup.order && k == pages - 1)
            tail.push_back(summary());
        tail.push_back(gap(4));
        tail.push_back(named(
            QStringLiteral("footer"),
            row({flexibleCell(text(note, mono(7, inkColor(Ink::muted)))),
                 naturalCell(
                     text(QString::number(k + 1) + QStringLiteral(" / ") + QString::number(pages), pageStyle),
                     Qt::AlignRight)})));
        BlockPtr bottom = column(std::move(tail));
        // The cells take the height the foot leaves; a hair under the page's height keeps each
        // page's block on a page of its own.
        BoxStyle fill;
        fill.height = std::max(content.height() - bottom->height(content.width()) - 0.5, 0.0);
        pdf.add(column({box(column(std::move(top)), fill), bottom}));
    }
    return pdf.write();
}

} // namespace

QString paneLabel(double widthMm, double heightMm)
{
    return QString::number(static_cast<long long>(std::round(widthMm))) + QStringLiteral("×") +
           QString::number(static_cast<long long>(std::round(heightMm)));
}

SheetTotals QuotePdf::sheetTotals(const std::vector<SheetItem> &items, const catalog::Catalog &catalogue)
{
    const DocumentCatalog catalog(catalogue);
    SheetTotals totals;
    for (const SheetItem &item : items) {
        const engine::Construction construction =
            engine::Construction::of(item.design, catalog.system(item.meta.system).geometry);
        long long panes = 0;
        double area = 0;
        for (const engine::GlassPane &pane : construction.panes()) {
            if (pane.panel)
                continue;
            ++panes;
            area += pane.width * pane.height / 1e6;
        }
        long long sashes = 0;
        for (const engine::LeafLayout &layout : construction.leaves()) {
            if (layout.sash)
                ++sashes;
        }
        totals.pieces += item.qty;
        totals.panes += std::llround(double(panes) * item.qty);
        totals.glassArea += area * item.qty;
        totals.sashes += std::llround(double(sashes) * item.qty);
        if (item.design.shutter())
            totals.shutters += std::llround(item.qty);
    }
    return totals;
}

QByteArray QuotePdf::orderSheet(const data::CompanyInfo &company, const std::optional<QString> &customer,
                                const QDate &date, const std::vector<SheetItem> &items, const QString &number,
                                const l10n::S &s, const catalog::Catalog &catalog)
{
    return sheet(SheetSetup{company, customer, date, number, true, s}, items, catalog);
}

QByteArray QuotePdf::sketches(const data::CompanyInfo &company, const std::vector<data::QuoteItem> &positions,
                              const data::QuoteRow &quote, const l10n::S &s, const catalog::Catalog &catalog)
{
    std::vector<SheetItem> items;
    items.reserve(positions.size());
    for (const data::QuoteItem &position : positions) {
        SheetItem item(position.design);
        item.name = l10n::itemName(position.name, position.kind, position.design, s);
        item.qty = position.qty;
        item.meta = position.meta;
        items.push_back(std::move(item));
    }
    std::optional<QString> customer;
    if (quote.customer)
        customer = quote.customer->name;
    return sheet(SheetSetup{company, customer, quote.createdAt.date(), quote.number, false, s}, items,
                 catalog);
}

} // namespace mirovel::documents
