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

#include <algorithm>
#include <cmath>

namespace mirovel::documents {

// The order sheet and the sketches: every position as a drawing cell, two cells a row and three
// rows a page, all drawings to one scale.

namespace {

/** Two cells a row, at most three rows a page. */
constexpr std::size_t kRowsPerPage = 3;
constexpr double kCellWidth = 250;
constexpr double kCellMargin = 30;
/** Between two rows of cells. */
constexpr double kRowGap = 12;
const QMarginsF kMargins(40, 36, 40, 28);

TextStyle sans(double size, QColor color = inkColor(Ink::text))
{
    return TextStyle{Face::sans, size, color};
}

TextStyle mono(double size, QColor color = inkColor(Ink::text))
{
    return TextStyle{Face::mono, size, color};
}

/** What a cell or the header prints of an item's catalogue entries, looked up once: each name with
 *  its code, so that a name cut short still tells the workshop which entry it is. */
struct ItemTexts
{
    TextPart system;
    TextPart colorIn;
    TextPart colorOut;
    TextPart glass;
    /** The panels' names; empty where every leaf holds glass. */
    QString panels;
};

/** Texts printed on one line, `separator` between any two unless a part is added after its own
 *  joiner (" / " between an inside and an outside colour, so that each is cut on its own and both
 *  keep their place). */
struct JoinedTexts
{
    QString separator;
    std::vector<TextPart> parts = {};
    QStringList separators = {};

    void add(TextPart part) { addAfter(separator, std::move(part)); }
    void addAfter(const QString &joiner, TextPart part)
    {
        if (!parts.empty())
            separators << joiner;
        parts.push_back(std::move(part));
    }
    void addColors(const ItemTexts &texts)
    {
        add(texts.colorIn);
        addAfter(QStringLiteral(" / "), texts.colorOut);
    }
    bool empty() const { return parts.empty(); }
    BlockPtr block(const TextStyle &style) const { return joinedText(parts, separators, style); }
};

const TextPart kNone{QStringLiteral("-")};

ItemTexts itemTexts(const SheetItem &item, const DocumentCatalog &catalog, const l10n::S &s)
{
    const auto colorName = [&](const QString &id) {
        const engine::ColorRef *color = catalog.color(id);
        return color ? TextPart{QString::fromStdString(color->name), QString::fromStdString(color->code)}
                     : kNone;
    };
    const engine::GlassRef *glass = catalog.glass(item.meta.glass);
    ItemTexts texts;
    // Printed as stored on the sheets, demonstration mark included. A system has no code: its name
    // prints whole.
    if (catalog.hasSystems())
        texts.system.text = QString::fromStdString(catalog.system(item.meta.system).name);
    texts.colorIn = colorName(item.meta.colorIn);
    texts.colorOut = colorName(item.meta.colorOut);
    // A door of panels alone is glazed with nothing, whatever glass its position was priced with: the
    // workshop orders glass by this line.
    if (!holdsGlass(item.design))
        texts.glass = TextPart{};
    else
        texts.glass = glass
                          ? TextPart{QString::fromStdString(glass->name), QString::fromStdString(glass->code)}
                          : kNone;
    texts.panels = panelsText(item.design, s);
    return texts;
}

/** An extra as the cell names it: its stored name, with the code of its catalogue article while the
 *  catalogue has it. */
TextPart extraText(const data::ItemExtra &extra, const DocumentCatalog &catalog)
{
    const catalog::CatalogArticle *article =
        extra.articleId ? catalog.catalog().article(extra.articleId->toStdString()) : nullptr;
    return TextPart{extra.name, article ? QString::fromStdString(article->code) : QString()};
}

/** Whether every item gives what the first gives by `same`; false without items. */
template <typename Same> bool shared(const std::vector<ItemTexts> &texts, Same same)
{
    return !texts.empty() && std::all_of(texts.begin(), texts.end(),
                                         [&](const ItemTexts &t) { return same(t, texts.front()); });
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
    const SheetTotals totals = QuotePdf::sheetTotals(items, catalogue);

    std::vector<const engine::Design *> designs;
    std::vector<ItemTexts> texts;
    for (const SheetItem &item : items) {
        designs.push_back(&item.design);
        texts.push_back(itemTexts(item, catalog, s));
    }
    const std::optional<double> scale = commonScale(designs, drawingBox, kCellMargin);
    const bool system =
        shared(texts, [](const ItemTexts &a, const ItemTexts &b) { return a.system == b.system; });
    const bool colors = shared(texts, [](const ItemTexts &a, const ItemTexts &b) {
        return a.colorIn == b.colorIn && a.colorOut == b.colorOut;
    });
    const bool glass =
        shared(texts, [](const ItemTexts &a, const ItemTexts &b) { return a.glass == b.glass; });
    JoinedTexts header{QStringLiteral("   ·   ")};
    if (system && !texts.front().system.text.isEmpty())
        header.add(texts.front().system);
    if (colors && !(texts.front().colorIn == kNone && texts.front().colorOut == kNone))
        header.addColors(texts.front());
    if (glass && texts.front().glass != kNone && !texts.front().glass.text.isEmpty()) {
        header.add({s.t("Xhami", "Glass", "Staklo", "Glas")});
        header.addAfter(QStringLiteral(": "), texts.front().glass);
    }

    const auto cell = [&](std::size_t index) {
        const SheetItem &item = items[index];
        const engine::Construction construction =
            engine::Construction::of(item.design, catalog.system(item.meta.system).geometry);
        TextStyle titleStyle = sans(9.5);
        titleStyle.maxLines = 1;
        const QString label = item.position.value_or(QString::number(index + 1));
        std::vector<BlockPtr> parts{text(s.t("Pozicioni", "Position", "Pozicija", "Position") +
                                             QStringLiteral(": ") + label + QStringLiteral("   [") +
                                             l10n::itemName(item.name, item.meta.kind, item.design, s) +
                                             QLatin1Char(']'),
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
            if (!glass && !texts[index].glass.text.isEmpty())
                details.add(texts[index].glass);
            if (!texts[index].panels.isEmpty()) {
                details.add({panelCaption(s)});
                details.addAfter(QStringLiteral(": "), {texts[index].panels});
            }
            if (item.design.shutter())
                details.add({s.t("Roletë", "Shutter", "Roletna", "Rollladen")});
            for (const data::ItemExtra &extra : item.extras)
                details.add(extraText(extra, catalog));
            if (!details.empty()) {
                TextStyle detailStyle = sans(7, inkColor(Ink::secondary));
                detailStyle.maxLines = 2;
                parts.push_back(gap(2));
                parts.push_back(details.block(detailStyle));
            }
            // The size under "glass: width × height" is the pane to order; a panel is named instead.
            for (const engine::GlassPane &pane : construction.panes())
                options.paneTexts[pane.leafId] =
                    pane.panel ? panelCaption(s) : paneLabel(pane.width, pane.height);
        }
        parts.push_back(designDrawing(construction, options));
        return named(QStringLiteral("cell:%1").arg(index + 1), column(std::move(parts)));
    };

    // The totals under the last page's cells of an order sheet.
    const BlockPtr summary = !setup.order ? nullptr : [&]() {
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
    }();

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
    // Every page's head: its blocks are laid out alike on each page.
    const std::vector<BlockPtr> head = [&]() {
        std::vector<BlockPtr> top{
            row({flexibleCell(text(setup.company.printName(), oneLine(sans(10, inkColor(Ink::secondary))))),
                 fixedCell(12, nullptr),
                 naturalCell(text(l10n::dateText(setup.date, s.lang()), dateStyle), Qt::AlignRight)}),
            gap(12), text(title + QStringLiteral("  ") + setup.number, oneLine(centred)), gap(10),
            text(s.t("Klienti", "Customer", "Kupac", "Kunde") + QStringLiteral(": ") +
                     setup.customer.value_or(QStringLiteral("-")),
                 oneLine(sans(10)))};
        if (setup.order && !header.empty()) {
            top.push_back(gap(3));
            top.push_back(
                named(QStringLiteral("headerLine"), header.block(sans(8.5, inkColor(Ink::secondary)))));
        }
        top.push_back(gap(12));
        return top;
    }();
    // The foot of a page: the totals on the last page of an order sheet, then the note and the page's
    // number.
    const auto foot = [&](int page, int count) {
        std::vector<BlockPtr> tail;
        if (setup.order && page == count)
            tail.push_back(summary);
        tail.push_back(gap(4));
        tail.push_back(named(
            QStringLiteral("footer"),
            row({flexibleCell(text(note, mono(7, inkColor(Ink::muted)))),
                 naturalCell(
                     text(QString::number(page) + QStringLiteral(" / ") + QString::number(count), pageStyle),
                     Qt::AlignRight)})));
        return column(std::move(tail));
    };

    std::vector<BlockPtr> rows;
    for (std::size_t i = 0; i < items.size(); i += 2) {
        std::vector<Cell> cells{fixedCell(kCellWidth, cell(i))};
        if (i + 1 < items.size()) {
            cells.push_back(fixedCell(15, nullptr));
            cells.push_back(fixedCell(kCellWidth, cell(i + 1)));
        }
        rows.push_back(row(std::move(cells)));
    }
    // The cells take the height the head and the foot leave, a hair under it so that each page's
    // block stays on a page of its own. Three rows a page where they fit; a row that names printed
    // whole make taller starts the next page.
    const double width = content.width();
    const double cellsHeight = content.height() - 0.5 - column(head)->height(width);
    const double room = cellsHeight - foot(1, 2)->height(width);
    const double lastRoom = cellsHeight - foot(1, 1)->height(width);
    const auto rowsHeight = [&](const std::vector<std::size_t> &page) {
        double height = 0;
        for (std::size_t r : page)
            height += (height > 0 ? kRowGap : 0) + rows[r]->height(width);
        return height;
    };
    std::vector<std::vector<std::size_t>> pageRows(1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<std::size_t> &current = pageRows.back();
        if (!current.empty() &&
            (current.size() == kRowsPerPage || rowsHeight(current) + kRowGap + rows[r]->height(width) > room))
            pageRows.emplace_back();
        pageRows.back().push_back(r);
    }
    // Where the totals do not fit under the last cells, the last row goes on to a page of its own,
    // and where they do not fit under that either, they take a page of their own.
    if (setup.order && rowsHeight(pageRows.back()) > lastRoom) {
        std::vector<std::size_t> &last = pageRows.back();
        if (last.size() > 1) {
            const std::size_t moved = last.back();
            last.pop_back();
            pageRows.push_back({moved});
        }
        if (rowsHeight(pageRows.back()) > lastRoom)
            pageRows.emplace_back();
    }

    const int pages = int(pageRows.size());
    for (int k = 0; k < pages; ++k) {
        std::vector<BlockPtr> top = head;
        for (std::size_t r : pageRows[std::size_t(k)]) {
            if (r != pageRows[std::size_t(k)].front())
                top.push_back(gap(kRowGap));
            top.push_back(rows[r]);
        }
        BlockPtr bottom = foot(k + 1, pages);
        BoxStyle fill;
        fill.height = std::max(content.height() - bottom->height(width) - 0.5, 0.0);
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
        item.name = position.name;
        item.qty = position.qty;
        item.meta = position.meta;
        // The position's own kind names it, as on the quote.
        item.meta.kind = position.kind;
        items.push_back(std::move(item));
    }
    std::optional<QString> customer;
    if (quote.customer)
        customer = quote.customer->name;
    return sheet(SheetSetup{company, customer, quote.createdAt.date(), quote.number, false, s}, items,
                 catalog);
}

} // namespace mirovel::documents
