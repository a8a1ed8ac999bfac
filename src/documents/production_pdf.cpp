#include "documents/production_pdf.h"

#include "documents/pdf_document.h"
#include "l10n/formats.h"
#include "l10n/piece_names.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <memory>
#include <qrencode.h>

namespace mirovel::documents {

namespace {

const QColor kAccent(0xE4, 0x52, 0x1B);
const QColor kPaper(0xF4, 0xF2, 0xED);
const QColor kOffcut(0xFB, 0xE6, 0xDC);

/** Saw remainders from this length (mm) on are kept as offcuts and highlighted. */
constexpr double kOffcutFrom = 500;

TextStyle style(Face face, double size, QColor color = inkColor(Ink::text), int maxLines = 0)
{
    TextStyle textStyle{face, size, std::move(color)};
    textStyle.maxLines = maxLines;
    return textStyle;
}

/** Whole millimetres, halves away from zero. */
QString mm(double length)
{
    return QString::number(std::llround(length));
}

// The cutting list.

const QMarginsF kCutMargins(28, 28, 28, 28);
constexpr double kStripHeight = 34;
constexpr double kLine = 0.6;

/** `text` in `font` at a size that fits `width` (never above the font's own size), centred on the
 *  line whose middle is `middle`. */
void drawFitted(QPainter &painter, const QString &text, Face face, double size, const QColor &color,
                double left, double width, double middle)
{
    QFont font = documentFont(face, size);
    const double natural = QFontMetricsF(font, pointDevice()).horizontalAdvance(text);
    const double room = std::max(width - 2, 1.0);
    if (natural > room)
        font = documentFont(face, std::max(size * room / natural, 2.0));
    const QFontMetricsF metrics(font, pointDevice());
    painter.setFont(font);
    painter.setPen(color);
    const double baseline = middle + (metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(QPointF(left + (width - metrics.horizontalAdvance(text)) / 2, baseline), text);
}

/** The bar drawn to scale: one cell per cut in proportion to its length, then the remainder. */
BlockPtr strip(const engine::CutBar &bar, double width)
{
    return canvas(QSizeF(width, kStripHeight), [bar](QPainter &painter, QSizeF size) {
        const double stock = bar.stock.length > 0 ? bar.stock.length : 1;
        const double remaining = bar.remaining();
        double x = 0;
        std::vector<std::pair<double, double>> cells; // left and width of every cut
        for (const engine::CutRequest &cut : bar.cuts) {
            const double w = size.width() * cut.length / stock;
            cells.emplace_back(x, w);
            x += w;
        }
        const double restLeft = std::min(x, size.width());
        painter.fillRect(QRectF(restLeft, 0, size.width() - restLeft, size.height()),
                         remaining >= kOffcutFrom ? kOffcut : kPaper);
        const QPen line(inkColor(Ink::text), kLine);
        for (std::size_t i = 0; i < bar.cuts.size(); ++i) {
            const engine::CutRequest &cut = bar.cuts[i];
            const auto [left, w] = cells[i];
            drawFitted(painter, mm(cut.length), Face::mono, 11, inkColor(Ink::text), left, w,
                       size.height() * 0.4);
            drawFitted(painter, mm(cut.angle1) + QStringLiteral("°/") + mm(cut.angle2) + QStringLiteral("°"),
                       Face::mono, 6, inkColor(Ink::muted), left, w, size.height() * 0.75);
            painter.setPen(line);
            painter.drawLine(QPointF(left + w, 0), QPointF(left + w, size.height()));
        }
        if (restLeft < size.width())
            drawFitted(painter, mm(remaining), Face::mono, 7, inkColor(Ink::muted), restLeft,
                       size.width() - restLeft, size.height() / 2);
        painter.setPen(line);
        painter.setBrush(Qt::NoBrush);
        const double half = kLine / 2;
        painter.drawRect(QRectF(half, half, size.width() - kLine, size.height() - kLine));
    });
}

/** Texts set left to right with `spacing` between them, wrapping into further rows. */
BlockPtr flow(const QStringList &texts, const TextStyle &textStyle, double width, double spacing)
{
    const QFont font = documentFont(textStyle.face, textStyle.size);
    const QFontMetricsF metrics(font, pointDevice());
    struct Placed
    {
        QString text;
        QPointF at;
    };
    std::vector<Placed> placed;
    double x = 0;
    double y = metrics.ascent();
    for (const QString &text : texts) {
        const double w = metrics.horizontalAdvance(text);
        if (x > 0 && x + w > width) {
            x = 0;
            y += metrics.height();
        }
        placed.push_back(Placed{text, QPointF(x, y)});
        x += w + spacing;
    }
    const double height = texts.isEmpty() ? 0 : y + metrics.descent();
    return canvas(QSizeF(width, height), [placed, font, color = textStyle.color](QPainter &painter, QSizeF) {
        painter.setFont(font);
        painter.setPen(color);
        for (const Placed &p : placed)
            painter.drawText(p.at, p.text);
    });
}

/** One bar: its caption, the strip and the labels of its pieces. */
BlockPtr barBlock(int number, const engine::CutBar &bar, double width, const l10n::S &s)
{
    QStringList labels;
    for (const engine::CutRequest &cut : bar.cuts)
        labels << mm(cut.length) + QStringLiteral(": ") +
                      l10n::cutLabel(QString::fromStdString(cut.label), s);
    // A box moves to the next page whole: a caption never stays behind its bar.
    return box(
        column({
            text(s.barNumber(number) + QStringLiteral(" · ") + mm(bar.stock.length) + QStringLiteral(" mm"),
                 style(Face::mono, 8, inkColor(Ink::muted))),
            gap(2),
            strip(bar, width),
            gap(2),
            flow(labels, style(Face::sans, 6.5, inkColor(Ink::muted)), width, 10),
            gap(8),
        }),
        BoxStyle{});
}

/** The article's title box: name, code and its figures. */
BlockPtr articleTitle(const catalog::ArticlePlan &article, const l10n::S &s)
{
    const QString figures =
        QString::number(article.plan.newBars().size()) + QStringLiteral(" × ") +
        QString::number(article.barLength()) + QStringLiteral(" mm · ") + s.yield() + QLatin1Char(' ') +
        l10n::decimalText(article.yieldPercent(), 1, s.lang(), l10n::Minus::hyphen) + QLatin1Char('%');
    BoxStyle frame;
    frame.padding = QMarginsF(8, 8, 8, 8);
    frame.border = QMarginsF(3, 0, 0, 0);
    frame.borderColor = kAccent;
    frame.fill = kPaper;
    // A long name takes two lines at most and gives way to the code and the figures.
    return column({
        gap(10),
        box(row({naturalCell(text(QString::fromStdString(article.article.name),
                                  style(Face::sans, 12, inkColor(Ink::text), 2))),
                 fixedCell(10, gap(0)),
                 naturalCell(text(QString::fromStdString(article.article.code),
                                  style(Face::mono, 9, inkColor(Ink::muted)))),
                 spacerCell(), fixedCell(10, gap(0)), naturalCell(text(figures, style(Face::mono, 9)))},
                Qt::AlignVCenter),
            frame),
        gap(6),
    });
}

/** The pieces of an article that no bar takes, so that none goes missing from the workshop's list. */
BlockPtr tooLong(const engine::CutPlan &plan, const l10n::S &s)
{
    if (plan.unplaced.empty())
        return nullptr;
    std::vector<BlockPtr> lines{text(s.tooLongForBar(), style(Face::sans, 8, kAccent))};
    for (const engine::CutRequest &cut : plan.unplaced)
        lines.push_back(text(mm(cut.length) + QStringLiteral(" mm · ") +
                                 l10n::cutLabel(QString::fromStdString(cut.label), s),
                             style(Face::mono, 8)));
    lines.push_back(gap(8));
    return column(std::move(lines));
}

// The labels.

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kLabelWidthMm = 62;
constexpr double kLabelHeightMm = 29;
constexpr double kLabelMarginMm = 2;
constexpr double kQrSideMm = 22;
/** Light modules around the symbol inside its box; with the page's margin and the gap to the
 *  text, scanners find the symbol's edge. */
constexpr int kQrQuietModules = 2;

/** The QR symbol of `code` at error correction level L as one vector path of its dark modules
 *  (each run of a row one rectangle), in a square of `side` points. */
BlockPtr qrCode(const QString &code, double side)
{
    QPainterPath path;
    const QByteArray bytes = code.toUtf8();
    if (!bytes.isEmpty()) {
        std::unique_ptr<QRcode, void (*)(QRcode *)> symbol(
            QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()),
                              0, QR_ECLEVEL_L),
            QRcode_free);
        if (!symbol)
            throw DocumentError("the unit code cannot be written as a QR code");
        const int n = symbol->width;
        const double module = side / (n + 2 * kQrQuietModules);
        const auto dark = [&](int x, int y) { return (symbol->data[y * n + x] & 1) != 0; };
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n;) {
                if (!dark(x, y)) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < n && dark(x, y))
                    ++x;
                path.addRect(QRectF((start + kQrQuietModules) * module, (y + kQrQuietModules) * module,
                                    (x - start) * module, module));
            }
        }
        path.setFillRule(Qt::WindingFill);
    }
    return canvas(QSizeF(side, side),
                  [path](QPainter &painter, QSizeF) { painter.fillPath(path, inkColor(Ink::text)); });
}

BlockPtr accentRule()
{
    return canvas(QSizeF(24, 1.5), [](QPainter &painter, QSizeF size) {
        painter.fillRect(QRectF(QPointF(0, 0), size), kAccent);
    });
}

/** `style` made smaller where `content` would not fit `width` on one line. */
TextStyle fittedStyle(const QString &content, TextStyle textStyle, double width)
{
    const double natural = text(content, textStyle)->naturalWidth();
    // Text is shaped at whole pixels of the 72 dpi layout device, so the size steps by whole points.
    if (natural > width && natural > 0)
        textStyle.size = std::max(std::floor(textStyle.size * width / natural), 4.0);
    return textStyle;
}

/** Overall width × height in whole millimetres: extensions on the sides, shutter box on top. */
QString overallSize(const engine::Design &design)
{
    return mm(design.width() + design.extLeft() + design.extRight()) + QStringLiteral(" × ") +
           mm(design.totalHeight());
}

} // namespace

QByteArray ProductionPdf::cutList(const QString &companyName, const data::OrderRow &order,
                                  const catalog::ProductionPlan &plan, const l10n::S &s)
{
    if (!plan.hasCuts())
        throw NothingToPrint();
    DocumentInfo info;
    info.title = s.cutList() + QLatin1Char(' ') + order.number;
    info.creator.clear();
    PdfDocument document(PageSetup::a4(QPageLayout::Landscape, kCutMargins), info);
    const QString title = s.cutList().toUpper() + QStringLiteral(" · ") + order.number;
    const QString customer = order.customer ? order.customer->name : QString();
    // One line: long names of the customer and the company are cut, the page count never.
    document.setHeader(
        [=](int page, int count) {
            const QColor muted = inkColor(Ink::muted);
            return column({
                row({naturalCell(text(title, style(Face::mono, 12, inkColor(Ink::text), 1))),
                     fixedCell(12, gap(0)), naturalCell(text(customer, style(Face::sans, 10, muted, 1))),
                     spacerCell(), fixedCell(12, gap(0)),
                     naturalCell(text(companyName, style(Face::mono, 8, muted, 1))),
                     naturalCell(text(QStringLiteral(" · ") + QString::number(page) + QLatin1Char('/') +
                                          QString::number(count),
                                      style(Face::mono, 8, muted)))},
                    Qt::AlignVCenter),
                gap(10),
            });
        },
        1);
    const double width = PageSetup::a4(QPageLayout::Landscape, kCutMargins).pointSize().width() -
                         kCutMargins.left() - kCutMargins.right();
    for (const catalog::ArticlePlan &article : plan.articles) {
        if (article.plan.bars.empty() && article.plan.unplaced.empty())
            continue;
        // The title stays with the article's first bar.
        std::vector<BlockPtr> first{articleTitle(article, s)};
        if (!article.plan.bars.empty())
            first.push_back(barBlock(1, article.plan.bars.front(), width, s));
        document.add(box(column(std::move(first)), BoxStyle{}));
        for (std::size_t i = 1; i < article.plan.bars.size(); ++i)
            document.add(barBlock(int(i + 1), article.plan.bars[i], width, s));
        document.add(tooLong(article.plan, s));
    }
    return document.write();
}

QByteArray ProductionPdf::labels(const QString &companyName, const std::vector<data::OrderItem> &items,
                                 const data::OrderRow &order)
{
    DocumentInfo info;
    info.title = QStringLiteral("Labels ") + order.number;
    info.creator.clear();
    const QMarginsF margins(kLabelMarginMm * kPointsPerMm, kLabelMarginMm * kPointsPerMm,
                            kLabelMarginMm * kPointsPerMm, kLabelMarginMm * kPointsPerMm);
    const PageSetup setup = PageSetup::millimetres(kLabelWidthMm, kLabelHeightMm, margins);
    const QSizeF content(setup.pointSize().width() - margins.left() - margins.right(),
                         setup.pointSize().height() - margins.top() - margins.bottom());
    PdfDocument document(setup, info);
    const QString who = order.customer ? order.customer->name : companyName;
    const double qrSide = kQrSideMm * kPointsPerMm;
    constexpr double qrGap = 6;
    // A long order number and unit count stay on one line, a little smaller.
    const double textWidth = content.width() - qrSide - qrGap;
    const QColor black(Qt::black);
    bool any = false;
    for (const data::OrderItem &item : items) {
        const QString size = overallSize(item.design);
        for (const data::OrderItem::Unit &unit : item.units) {
            QString head = order.number + QStringLiteral(" · ") + item.position;
            if (item.qty >= 2)
                head += QLatin1Char(' ') + QString::number(unit.serial) + QLatin1Char('/') +
                        QString::number(item.qty);
            TextStyle whoStyle = style(Face::sans, 6.5, inkColor(Ink::muted));
            whoStyle.maxLines = 1;
            const BlockPtr label = row(
                {naturalCell(qrCode(unit.code, qrSide)), fixedCell(qrGap, gap(0)),
                 flexibleCell(column({text(head, fittedStyle(head, style(Face::mono, 9, black), textWidth)),
                                      text(size, fittedStyle(size, style(Face::mono, 11, black), textWidth)),
                                      text(who, whoStyle), gap(2), accentRule(),
                                      text(unit.code, style(Face::mono, 6, inkColor(Ink::muted)))}))},
                Qt::AlignVCenter);
            // One label fills a page's content, so the next starts on a page of its own.
            const double height = std::min(label->height(content.width()), content.height());
            document.add(stack(content, {Layer{label, QRectF(0, (content.height() - height) / 2,
                                                             content.width(), height)}}));
            any = true;
        }
    }
    if (!any)
        throw NothingToPrint();
    return document.write();
}

} // namespace mirovel::documents
