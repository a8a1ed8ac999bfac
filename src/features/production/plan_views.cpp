/*
 * Draws a production plan: for a profile article, how its bars are cut, and for the glass, a table
 * with its area totals. A CutSection reads its ArticlePlan once, in the constructor, and hands
 * each BarView its own copy of a bar. BarView stores no geometry: painting and tooltips both go
 * through cellRects(), which puts the pieces in cut order and the remainder last, and the loops
 * over the cells rely on that order. Lengths are kept in millimetres and rounded only for display.
 * The strips and the accent mark take their colours at paint time, so a repaint is enough after a
 * theme change.
 */
#include "features/production/plan_views.h"

#include "features/production/production_texts.h"
#include "l10n/formats.h"
#include "l10n/piece_names.h"
#include "l10n/strings_scope.h"
#include "shared/formats.h"
#include "shared/m_label.h"
#include "shared/m_table.h"
#include "shared/table_page.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

namespace mirovel::features::production {

namespace {

// The split between caption and strip: the caption is drawn up to 8 pixels before it, stripRect()
// starts at it, and both size hints include it.
constexpr int kLabelColumn = 72;
constexpr int kStripHeight = 34;
// Decides the remainder's colours in the strip and nothing else. The offcuts listed by figures()
// come from the plan, so a change here does not alter them.
constexpr double kOffcutFrom = 500;

// Rounds to the nearest whole millimetre, halves away from zero: 1209.5 gives "1210".
QString mm(double length)
{
    return QString::number(std::llround(length));
}

/** A figure with `places` decimals in the screens' number format ("87,4"). */
QString decimals(double value, int places)
{
    return shared::fixedText(value, places);
}

/** `text` drawn centred in `box` in `style`, scaled down until it fits the box's width. */
void drawFitted(QPainter &p, const QRectF &box, const QString &text, const theme::MTextStyle &style)
{
    QFont font = style.font();
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    // Two pixels stay free at either side, and the room is kept at 1 or more so that the scale
    // stays positive in a sliver of a cell. A text 40 pixels wide at size 12 in a box of 24 has 20
    // to use, so it is set at 12 × 20 / 40 = 6 pixels. A text that fits is not enlarged.
    const double room = std::max(box.width() - 4, 1.0);
    if (natural > room)
        font.setPixelSize(std::max(int(style.size * room / natural), 5));
    p.setFont(font);
    p.drawText(box, Qt::AlignCenter, text);
}

} // namespace

BarView::BarView(int number, engine::CutBar bar, QWidget *parent)
    : QWidget(parent), m_number(number), m_bar(std::move(bar))
{
    setObjectName(QStringLiteral("barView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    // With this as the context the connection ends together with the view; qOverload<> picks the
    // update() that takes no arguments.
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

QSize BarView::sizeHint() const
{
    return {kLabelColumn + 400, kStripHeight};
}

QSize BarView::minimumSizeHint() const
{
    return {kLabelColumn + 120, kStripHeight};
}

QStringList BarView::cellTexts() const
{
    QStringList texts;
    for (const engine::CutRequest &cut : m_bar.cuts)
        texts << mm(cut.length);
    // Added even when nothing is left, so the list is one longer than the cuts, in step with
    // cellRects().
    texts << mm(m_bar.remaining());
    return texts;
}

bool BarView::remainderIsOffcut() const
{
    // The length is compared before rounding: exactly 500 is an offcut, while 499.7 reads "500" in
    // its cell and is not.
    return m_bar.remaining() >= kOffcutFrom;
}

QRectF BarView::stripRect() const
{
    // The half-pixel inset keeps the one-pixel outline inside the widget. In a widget narrower
    // than the label column the floor of 1 leaves the strip a width of 0 instead of a negative
    // one.
    return QRectF(kLabelColumn, 0, std::max(width() - kLabelColumn, 1), kStripHeight)
        .adjusted(0.5, 0.5, -0.5, -0.5);
}

std::vector<QRectF> BarView::cellRects() const
{
    const QRectF strip = stripRect();
    // Without a positive stock length the shares below would divide by zero, so 1 is used.
    const double stock = m_bar.stock.length > 0 ? m_bar.stock.length : 1;
    std::vector<QRectF> cells;
    double x = strip.left();
    for (const engine::CutRequest &cut : m_bar.cuts) {
        const double w = strip.width() * cut.length / stock;
        cells.emplace_back(x, strip.top(), w, strip.height());
        x += w;
    }
    // When the pieces add up to more than the stock, x runs past the strip; the clamp then gives
    // the last cell a width of 0, and paintEvent() leaves out its figure.
    const double left = std::min(x, strip.right());
    cells.emplace_back(left, strip.top(), strip.right() - left, strip.height());
    return cells;
}

QString BarView::caption() const
{
    return l10n::currentS().barNumber(m_number);
}

void BarView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const theme::MColors &c = theme::Theme::colors();
    p.setPen(c.ink3);
    p.setFont(theme::MText::bodyS().font());
    p.drawText(QRectF(0, 0, kLabelColumn - 8, kStripHeight), Qt::AlignVCenter | Qt::AlignLeft, caption());

    const std::vector<QRectF> cells = cellRects();
    const QColor line = theme::withOpacity(c.ink, 0.7);
    // back() needs no check for an empty list, since cellRects() adds the remainder even for a bar
    // without cuts.
    const QRectF rest = cells.back();
    const bool offcut = remainderIsOffcut();
    p.fillRect(rest, offcut ? c.accentSoft : c.sunken);
    // Stops before the remainder; up to there cell i belongs to cuts[i].
    for (std::size_t i = 0; i + 1 < cells.size(); ++i) {
        p.fillRect(cells[i], theme::mixColors(c.surface, c.ink, 0.06));
        p.setPen(c.ink);
        drawFitted(p, cells[i], mm(m_bar.cuts[i].length), theme::MText::numS());
        p.setPen(QPen(line, 1));
        p.drawLine(QPointF(cells[i].right(), cells[i].top()), QPointF(cells[i].right(), cells[i].bottom()));
    }
    if (rest.width() > 1) {
        p.setPen(offcut ? c.accentInk : c.ink3);
        drawFitted(p, rest, mm(m_bar.remaining()), theme::MText::numS().withSize(10));
    }
    // The outline comes last so that the cell grounds do not cover it, and has no brush so that it
    // does not cover them.
    p.setPen(QPen(line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(stripRect());
}

bool BarView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const std::vector<QRectF> cells = cellRects();
        for (std::size_t i = 0; i + 1 < cells.size(); ++i) {
            // contains() includes the edges, so on the border between two pieces the earlier one
            // answers.
            if (cells[i].contains(help->pos())) {
                QToolTip::showText(help->globalPos(),
                                   shared::plainToolTip(l10n::cutLabel(
                                       QString::fromStdString(m_bar.cuts[i].label), l10n::currentS())),
                                   this);
                return true;
            }
        }
        // Reached over the remainder, the caption or outside the strip: a piece's tooltip still on
        // show is removed, and the ignored event can go on to the parent widget.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

// The count is that of newBars(), while the constructor draws a strip for each entry of bars, so
// the two numbers can differ. waste() is turned from millimetres into metres: 350 becomes 0.35.
QString CutSection::figures(const catalog::ArticlePlan &plan)
{
    const l10n::S &s = l10n::currentS();
    QStringList offcuts;
    for (double length : plan.plan.newOffcuts())
        offcuts << mm(length);
    return QString::number(plan.plan.newBars().size()) + QStringLiteral(" × ") +
           QString::number(plan.barLength()) + QStringLiteral(" mm · ") + s.yield() + QLatin1Char(' ') +
           decimals(plan.yieldPercent(), 1) + QStringLiteral("% · ") + s.offcut() + QLatin1Char(' ') +
           offcuts.join(QStringLiteral(", ")) + QStringLiteral(" · ") + s.waste() + QLatin1Char(' ') +
           decimals(plan.plan.waste() / 1000.0, 2) + QStringLiteral(" m");
}

CutSection::CutSection(const catalog::ArticlePlan &plan, QWidget *parent) : shared::MCard(parent)
{
    setObjectName(QStringLiteral("cutSection"));
    setRadius(10);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    // The row and its widgets start without a parent; adding the row to the section's layout makes
    // them children of the section, which then deletes them and can find them by name.
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    // Only reserves a place of 3 × 18 in the row; paintEvent() looks it up by its object name and
    // paints the accent there. It must fill nothing itself, because a child is painted over its
    // parent.
    auto *mark = new QWidget;
    mark->setFixedSize(3, 18);
    mark->setObjectName(QStringLiteral("cutMark"));
    mark->setAutoFillBackground(false);
    mark->setAttribute(Qt::WA_StyledBackground, false);
    titleRow->addWidget(mark);
    auto *title = new shared::MLabel(QString::fromStdString(plan.article.name), theme::MText::headingS());
    title->setObjectName(QStringLiteral("cutTitle"));
    title->setElided(true);
    titleRow->addWidget(title, 1);
    auto *code = new shared::MLabel(QString::fromStdString(plan.article.code), theme::MText::numS(),
                                    theme::ColorRole::ink3);
    code->setElided(true);
    titleRow->addWidget(code);
    column->addLayout(titleRow);

    auto *figuresLine = new shared::MLabel(figures(plan), theme::MText::numS(), theme::ColorRole::ink2);
    figuresLine->setObjectName(QStringLiteral("cutFigures"));
    figuresLine->setWordWrap(true);
    column->addWidget(figuresLine);
    for (std::size_t i = 0; i < plan.plan.bars.size(); ++i)
        column->addWidget(new BarView(int(i + 1), plan.plan.bars[i], this));
    // Pieces the plan could not place have no strip, so they are listed as text: a heading line,
    // then one line per piece with its length and label.
    if (!plan.plan.unplaced.empty()) {
        QStringList lines{l10n::currentS().tooLongForBar()};
        for (const engine::CutRequest &cut : plan.plan.unplaced)
            lines << mm(cut.length) + QStringLiteral(" mm · ") +
                         l10n::cutLabel(QString::fromStdString(cut.label), l10n::currentS());
        auto *tooLong = new shared::MLabel(lines.join(QLatin1Char('\n')), theme::MText::bodyS(),
                                           theme::ColorRole::danger);
        tooLong->setObjectName(QStringLiteral("cutTooLong"));
        tooLong->setWordWrap(true);
        column->addWidget(tooLong);
    }
}

void CutSection::paintEvent(QPaintEvent *event)
{
    // The card is painted first, as its ground would otherwise cover the mark.
    shared::MCard::paintEvent(event);
    QPainter p(this);
    const theme::MColors &c = theme::Theme::colors();
    if (const QWidget *mark = findChild<QWidget *>(QStringLiteral("cutMark")))
        p.fillRect(QRectF(mark->mapTo(this, QPoint(0, 0)), mark->size()), c.accent);
}

GlassTable::GlassTable(const std::vector<catalog::GlassLine> &lines, QWidget *parent) : QWidget(parent)
{
    using catalog::GlassLine;
    using shared::MCell;
    const l10n::S &s = l10n::currentS();
    auto *list = new shared::TablePage<GlassLine>(QStringLiteral("glass"), lines, this);
    // The cell functions capture nothing and ask currentS() themselves, so they do not depend on
    // the constructor's s when they run later.
    list->setColumns({
        {.col = {s.pos(), 1, 70, false},
         .cell =
             [](const GlassLine &line) {
                 return MCell::plain(line.position + QStringLiteral("·") + line.pane);
             }},
        {.col = {s.glass(), 3, std::nullopt, false},
         .cell =
             [](const GlassLine &line) {
                 return line.name
                            ? MCell::plain(*line.name)
                            : MCell::plain(texts::unknownGlass(l10n::currentS()), theme::ColorRole::danger);
             }},
        {.col = {s.dimensions(), 2, std::nullopt, true},
         .cell =
             [](const GlassLine &line) {
                 return MCell::number(line.width * line.height,
                                      mm(line.width) + QStringLiteral(" × ") + mm(line.height));
             }},
        {.col = {s.quantity(), 1, 90, true},
         .cell = [](const GlassLine &line) { return MCell::number(line.qty, QString::number(line.qty)); }},
        {.col = {QStringLiteral("m²"), 1, 80, true},
         .cell = [](const GlassLine &line) { return MCell::number(line.area(), decimals(line.area(), 2)); }},
    });
    m_table = list->table();
    // Glass is ordered by its area: a panel's is told apart, never added to it.
    double glass = 0;
    double panels = 0;
    // The conditional picks the sum to add to, so a line counts in exactly one of them. Sums are
    // rounded only when shown: three lines of 0.334 m² read 0.33 each and 1.00 in total.
    for (const GlassLine &line : lines)
        (line.panel ? panels : glass) += line.area();
    // Without panels the label is one total. With 2 m² of glass and 0.5 m² of panels it names
    // both, 2.00 and 0.50, and gives no joint figure.
    QString total = s.total() + QStringLiteral(": ") + decimals(glass, 2) + QStringLiteral(" m²");
    if (panels > 0)
        total = s.glass() + QStringLiteral(": ") + decimals(glass, 2) + QStringLiteral(" m² · ") +
                texts::panels(s) + QStringLiteral(": ") + decimals(panels, 2) + QStringLiteral(" m²");
    m_total = new shared::MLabel(total, theme::MText::numM());
    m_total->setObjectName(QStringLiteral("glassTotal"));
    m_total->setAlignment(Qt::AlignRight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(list);
    column->addWidget(m_total);
}

} // namespace mirovel::features::production
