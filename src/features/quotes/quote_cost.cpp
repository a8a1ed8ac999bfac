/*
 * Works out what a quote's material costs and what is left of the sale, and shows it as a
 * clickable line and as a sheet in a dialog. A QuoteCost holds the positions, the cost rows by
 * position id and the net sale; totals, margin and materials are derived from these on each call.
 * After a failed read it carries a message instead of costs, so both displays look at failure()
 * before any figure. The sheet is built whole from the cost and the catalogue, then handed to the
 * dialog, which it sizes when shown.
 */
#include "features/quotes/quote_cost.h"

#include "catalog/catalog.h"
#include "features/quotes/position_texts.h"
#include "features/quotes/positions.h"
#include "l10n/formats.h"
#include "l10n/printed_names.h"
#include "l10n/strings_scope.h"
#include "shared/flow_layout.h"
#include "shared/formats.h"
#include "shared/kit_paint.h"
#include "shared/m_card.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace mirovel::features::quotes {

namespace {

using theme::ColorRole;
using theme::MText;

/** A JSON number as a double; anything else (null, text, a list) is unknown. */
std::optional<double> number(const Json &value)
{
    // Keeping "unknown" apart from 0 lets a material without a price show a dash instead of a zero
    // amount.
    if (value.is_number())
        return value.get<double>();
    return std::nullopt;
}

QString textOf(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return QString();
    // A number or another value becomes its JSON text, so an id stored as 42 still gives the key
    // "42".
    return QString::fromStdString(value.dump());
}

bool goodMargin(double margin)
{
    // The line, the tiles and the position table all colour by this one limit. It takes the
    // unrounded fraction: 0.2 is good, while 0.196 is not, although it prints as "20%" where whole
    // percents are shown.
    return margin >= 0.2;
}

/** `x` with `decimals` digits after a comma, a hyphen before a figure below zero. */
QString signedFixed(double x, int decimals)
{
    return shared::fixedText(x, decimals);
}

/** A whole percent: 0.2 gives "20%". */
QString wholePercent(double fraction)
{
    return signedFixed(fraction * 100, 0) + QLatin1Char('%');
}

/** The sheet that sizes its dialog once shown: 800 wide (the window's width on a narrow one) and
 *  85 % of the window's height, whether it holds one position or a hundred. */
class CostSheet : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // The sheet is created without a parent, so its dialog can only be found once it has been
        // placed in one. Outside a dialog nothing is sized.
        if (shared::MDialog *dialog = shared::MDialog::of(this)) {
            dialog->setCardWidth(800);
            dialog->setCardHeightShare(0.85);
        }
    }
};

/** The material lines of a quote summed by key, in the order their keys first came. */
class MaterialTally
{
public:
    void add(const QString &key, std::optional<double> contribution, const QString &label,
             const QString &unit, double qty)
    {
        // An existing line is left as it is and only a new key enters m_order, so each key is
        // listed once.
        auto [it, inserted] = m_lines.try_emplace(key);
        if (inserted)
            m_order.push_back(key);
        MaterialLine &line = it->second;
        // The cost stays unknown until the first known contribution; from then on unknown ones
        // count as 0. None, 12.5 and none give 12.5, while none and none stay none.
        if (line.cost || contribution)
            line.cost = line.cost.value_or(0) + contribution.value_or(0);
        // The last entry of a key decides its label and unit. Quantities are added as they are,
        // with no conversion between units.
        line.label = label;
        line.unit = unit;
        line.qty += qty;
    }

    /** The lines, the dearest first (lines of equal cost in their first order). */
    std::vector<MaterialLine> byCost()
    {
        std::vector<MaterialLine> result;
        result.reserve(m_order.size());
        // The map is sorted by key, so the first-come order has to be taken from m_order before
        // the stable sort.
        for (const QString &key : m_order)
            result.push_back(m_lines[key]);
        // An unknown cost ranks as 0. The comparison must stay strict: with >= equal lines would
        // each come before the other, which std::stable_sort does not allow.
        std::stable_sort(result.begin(), result.end(), [](const MaterialLine &a, const MaterialLine &b) {
            return a.cost.value_or(0) > b.cost.value_or(0);
        });
        return result;
    }

private:
    std::vector<QString> m_order;
    std::map<QString, MaterialLine> m_lines;
};

/** One entry of a position's stored bill of materials, read against the catalogue. */
struct BillLine
{
    // The entry's `article_id` as text; it may name an article or a glass.
    QString key;
    /** Per unit of `qty`: the article's cost, else the glass's per m²; none when neither is known. */
    std::optional<double> unitCost;
    QString label;
    QString unit;
    /** For one piece of the position. */
    double qty = 0;
};

// Reads one entry, which must be a JSON object because value() throws on anything else. The id is
// looked up among the articles first and among the glasses only when no article has it, so an
// article wins when both share an id.
BillLine billLine(const Json &entry, const catalog::Catalog &catalog,
                  const std::unordered_map<std::string, const engine::GlassRef *> &glassById)
{
    BillLine line;
    line.key = textOf(entry.value("article_id", Json()));
    const catalog::CatalogArticle *article = catalog.article(line.key.toStdString());
    const engine::GlassRef *glass = nullptr;
    if (!article) {
        if (const auto found = glassById.find(line.key.toStdString()); found != glassById.end())
            glass = found->second;
    }
    // A missing or non-numeric quantity counts as 0; the entry still gets its line.
    line.qty = number(entry.value("qty", Json())).value_or(0);
    if (article)
        line.unitCost = article->cost;
    else if (glass)
        line.unitCost = glass->costM2;
    // The catalogue's present name goes before the label stored with the bill. The stored label
    // serves an id the catalogue does not know, and the bare id is the last resort.
    if (article)
        line.label = QString::fromStdString(article->name);
    else if (glass)
        line.label = QString::fromStdString(glass->name);
    else if (const QString stored = textOf(entry.value("label", Json())); !stored.isEmpty())
        line.label = stored;
    else
        line.label = line.key;
    // Here the stored unit goes first, since the stored quantity belongs to it; the article's unit
    // only fills a gap. A glass gives no unit, so its line may be left without one.
    line.unit = textOf(entry.value("unit", Json()));
    if (line.unit.isEmpty() && article)
        line.unit = QString::fromStdString(article->unit);
    return line;
}

} // namespace

QuoteCost::QuoteCost(std::vector<data::QuoteItem> items, std::map<QString, Json> costs, double net)
    : m_items(std::move(items)), m_costs(std::move(costs)), m_net(net)
{}

QuoteCost QuoteCost::failed(std::vector<data::QuoteItem> items, double net, QString failure)
{
    // With no cost rows total() is 0, and margin() would be 1 for any net above 0. These figures
    // mean nothing here, so callers must check failure() first.
    QuoteCost cost(std::move(items), {}, net);
    cost.m_failure = std::move(failure);
    return cost;
}

// Gives 0 for a position without a row, a row that is not an object and a `unit_cost` that is not
// a number. 0 therefore also means "unknown", and callers test for a cost above 0 before they show
// one.
double QuoteCost::unitCost(const data::QuoteItem &item) const
{
    const auto row = m_costs.find(item.id);
    if (row == m_costs.end() || !row->second.is_object())
        return 0;
    return number(row->second.value("unit_cost", Json())).value_or(0);
}

double QuoteCost::total() const
{
    double sum = 0;
    // A position of unknown cost adds nothing: 2 pieces at 150 and 1 piece without a cost give
    // 300.
    for (const data::QuoteItem &item : m_items)
        sum += unitCost(item) * item.qty;
    return sum;
}

std::optional<double> QuoteCost::margin() const
{
    // A net of 0 or less has no margin, which also keeps the division below defined. A net of 1000
    // with costs of 750 gives 0.25; with costs of 1200 it gives -0.2.
    if (m_net <= 0)
        return std::nullopt;
    return (m_net - total()) / m_net;
}

bool QuoteCost::known() const
{
    // One position with a cost is enough, so a true answer does not mean that the total is
    // complete. A quote without positions gives false.
    return std::any_of(m_items.begin(), m_items.end(),
                       [this](const data::QuoteItem &item) { return unitCost(item) > 0; });
}

// Adds up the material of all positions: first each stored bill, then the extras that this bill
// does not hold. Bill quantities are for one piece and are multiplied by the position's number of
// pieces.
std::vector<MaterialLine> QuoteCost::materials(const catalog::Catalog &catalog) const
{
    std::unordered_map<std::string, const engine::GlassRef *> glassById;
    // Indexed once so that each bill entry is found without a search through the list. The map
    // holds pointers to the glasses, not copies, and is used only within this call; of two glasses
    // with one id the first stays.
    for (const engine::GlassRef &glass : catalog.glass())
        glassById.emplace(glass.id, &glass);
    MaterialTally tally;
    for (const data::QuoteItem &item : m_items) {
        const double pq = item.qty;
        // Stays an empty list when the position has no usable row or its `bom` is not a list; the
        // extras below are then still counted.
        Json bom = Json::array();
        if (const auto row = m_costs.find(item.id); row != m_costs.end() && row->second.is_object()) {
            const Json stored = row->second.value("bom", Json());
            if (stored.is_array())
                bom = stored;
        }
        // Kept per position, so an article in one position's bill does not hide the same article
        // among another position's extras.
        std::set<std::string> billed;
        for (const Json &entry : bom) {
            if (!entry.is_object())
                continue;
            const BillLine line = billLine(entry, catalog, glassById);
            billed.insert(line.key.toStdString());
            // 2.4 per piece at a unit cost of 4.5 in a position of 3 pieces contributes 32.4 and a
            // quantity of 7.2. Without a unit cost the quantity is still counted and the cost left
            // unknown.
            std::optional<double> contribution;
            if (line.unitCost)
                contribution = *line.unitCost * line.qty * pq;
            tally.add(line.key, contribution, line.label, line.unit, line.qty * pq);
        }
        for (const data::ItemExtra &extra : item.extras) {
            // The bill already holds the article lines of the extras: counted there once.
            if (extra.articleId && billed.count(extra.articleId->toStdString()))
                continue;
            // The prefix keeps extras apart from bill lines, so one article can have a line of
            // each kind. Extras without an article are summed by name across the positions.
            const QString key = QStringLiteral("x:") + (extra.articleId ? *extra.articleId : extra.name);
            // `extra.cost` is taken as the cost for one piece of the position: it is multiplied by
            // the pieces, not by the extra's own quantity.
            tally.add(key, extra.cost * pq, extra.name, extra.unit, extra.qty * pq);
        }
    }
    return tally.byCost();
}

QString unitText(const QString &unit)
{
    // Both spellings of the metre are shown as the symbol "m"; other units go through the names of
    // the screen's language.
    if (unit == u"m" || unit == u"meter")
        return QStringLiteral("m");
    return l10n::unitName(unit, l10n::currentS());
}

QString materialQty(double qty)
{
    return shared::qtyText(qty);
}

QuoteCostLine::QuoteCostLine(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("costLine"));
    setCursor(Qt::PointingHandCursor);
    // paintEvent() reads the theme's colours each time it runs, so a repaint is all a theme change
    // needs.
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

void QuoteCostLine::setCost(const QuoteCost &cost)
{
    const l10n::S &s = l10n::currentS();
    m_failed = cost.failure().has_value();
    // A failure takes the place of the figures. The margin text must be cleared too, because
    // paintEvent() draws whatever an earlier cost left in it.
    if (m_failed) {
        setText(*cost.failure());
        m_margin.clear();
    } else {
        setText(texts::costWord(s) + QLatin1Char(' ') + shared::euro(cost.total()) + QStringLiteral(" · ") +
                texts::profit(s) + QLatin1Char(' ') + shared::euro(cost.profit()));
        const std::optional<double> margin = cost.margin();
        m_margin = margin ? wholePercent(*margin) : QString();
        m_good = margin && goodMargin(*margin);
    }
    // The size hint depends on the texts just set, so the layout has to ask for it again.
    updateGeometry();
    update();
}

// Measures with the styles paintEvent() draws with; the 10 is the gap it leaves before the margin.
// Words of 200 and a margin of 40 give 250, and with the fixed 80 a width of 330.
QSize QuoteCostLine::sizeHint() const
{
    const qreal words = shared::textAdvance(MText::numS(), text());
    const qreal margin =
        m_margin.isEmpty() ? 0 : shared::textAdvance(MText::weight(MText::numS(), 600), m_margin) + 10;
    return QSize(int(std::ceil(words + margin)) + 12 + 24 + 20 + 24, 40);
}

void QuoteCostLine::paintEvent(QPaintEvent *)
{
    const theme::MColors &c = theme::Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(box, c.sunken);
    // The lock: a shackle over a body.
    const QPointF lock(12, height() / 2.0);
    p.setPen(QPen(c.ink3, 1.4));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the ellipse,
    // ending just above the body.
    p.drawArc(QRectF(lock.x() + 2.5, lock.y() - 7, 7, 8), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c.ink3);
    p.drawRoundedRect(QRectF(lock.x() + 1, lock.y() - 2.5, 10, 8), 1.5, 1.5);

    // `x` moves from left to right: the words start beside the lock, and the margin starts 10
    // after the words as shown. The 28 keeps the words clear of the chevron.
    qreal x = 32;
    const qreal room = width() - x - 28;
    const theme::MTextStyle &style = MText::numS();
    const QString shown = QFontMetricsF(style.font()).elidedText(text(), Qt::ElideRight, room);
    const qreal advance = shared::textAdvance(style, shown);
    shared::drawStyledText(p, QRectF(x, 0, advance + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, shown,
                           style, m_failed ? c.danger : c.ink2);
    x += advance + 10;
    if (!m_margin.isEmpty()) {
        const theme::MTextStyle bold = MText::weight(style, 600);
        shared::drawStyledText(p, QRectF(x, 0, shared::textAdvance(bold, m_margin) + 1, height()),
                               Qt::AlignLeft | Qt::AlignVCenter, m_margin, bold, m_good ? c.success : c.warn);
    }
    // The chevron.
    const qreal cx = width() - 16;
    const qreal cy = height() / 2.0;
    p.setPen(QPen(c.ink3, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(cx - 3, cy - 5), QPointF(cx + 2, cy), QPointF(cx - 3, cy + 5)}));
}

namespace {

/** One cell of the sheet's tables. */
struct CostCell
{
    QString text;
    // The default lets a row give a cell as its text alone.
    ColorRole role = ColorRole::ink;
};

using CostRows = QList<QList<CostCell>>;

/** A figure on a small card: the label upper-cased above the value. */
void addCostTile(QWidget *tiles, QLayout *flow, const char *name, const QString &label, const QString &value,
                 ColorRole role)
{
    auto *box = new shared::MCard(tiles);
    box->setObjectName(QStringLiteral("costTile_") + QString::fromLatin1(name));
    box->setRadius(10);
    box->setMinimumWidth(140);
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(14, 12, 14, 12);
    inner->setSpacing(4);
    inner->addWidget(new shared::MLabel(label.toUpper(), MText::overline(), ColorRole::ink3, box));
    auto *figure = new shared::MLabel(value, MText::numM(), role, box);
    figure->setObjectName(QStringLiteral("costTile_") + QString::fromLatin1(name) + QStringLiteral("Value"));
    inner->addWidget(figure);
    flow->addWidget(box);
}

/** The four figures: material cost, sale without VAT, profit and margin. */
QWidget *costTiles(const l10n::S &s, const QuoteCost &cost, QWidget *sheet)
{
    auto *tiles = new QWidget(sheet);
    auto *flow = new shared::FlowLayout(12, 12, false, tiles);
    const std::optional<double> margin = cost.margin();
    addCostTile(tiles, flow, "material", texts::materialCost(s), shared::euro(cost.total()), ColorRole::ink);
    addCostTile(tiles, flow, "sale", texts::saleExVat(s), shared::euro(cost.net()), ColorRole::ink);
    // A profit of exactly 0 still takes the success colour.
    addCostTile(tiles, flow, "profit", texts::profit(s), shared::euro(cost.profit()),
                cost.profit() >= 0 ? ColorRole::success : ColorRole::danger);
    // Stays a dash when the net gives no margin. The tile has one decimal where the line and the
    // table round to whole percents: 0.256 is 25,6% here and 26% there.
    QString marginText = QStringLiteral("—");
    if (margin)
        marginText = signedFixed(*margin * 100, 1) + QLatin1Char('%');
    ColorRole marginRole = ColorRole::ink;
    if (margin)
        marginRole = goodMargin(*margin) ? ColorRole::success : ColorRole::warn;
    addCostTile(tiles, flow, "margin", s.margin(), marginText, marginRole);
    return tiles;
}

/** A table of the sheet: a grid of labels named costCell_<name>_<row>_<column>, a rule under every
 *  row; the first `leftColumns` columns are text, the others figures. */
class CostTable
{
public:
    CostTable(const char *name, QList<int> stretches, int leftColumns, QWidget *parent)
        : m_name(QString::fromLatin1(name)), m_stretches(std::move(stretches)), m_leftColumns(leftColumns),
          m_box(new QWidget(parent)), m_grid(new QGridLayout(m_box))
    {
        m_box->setObjectName(m_name);
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setHorizontalSpacing(12);
        m_grid->setVerticalSpacing(0);
        for (int c = 0; c < m_stretches.size(); ++c)
            m_grid->setColumnStretch(c, m_stretches[c]);
    }

    // Row 0 is the heading and data row r becomes row r + 1. Meant to run once per table: a second
    // call would lay new labels over the first ones.
    QWidget *fill(const QStringList &head, const CostRows &rows)
    {
        for (int c = 0; c < head.size(); ++c)
            place(0, c, head[c].toUpper(), MText::overline(), ColorRole::ink3);
        rule(0, ColorRole::lineStrong);
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c)
                place(r + 1, c, rows[r][c].text, c < m_leftColumns ? MText::body() : MText::num(),
                      rows[r][c].role);
            rule(r + 1, ColorRole::line);
        }
        return m_box;
    }

private:
    void place(int row, int c, const QString &text, const theme::MTextStyle &style, ColorRole role)
    {
        auto *label = new shared::MLabel(text, style, role, m_box);
        label->setObjectName(QStringLiteral("costCell_%1_%2_%3").arg(m_name).arg(row).arg(c));
        label->setAlignment((c < m_leftColumns ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        label->setContentsMargins(0, 8, 0, 8);
        // A name (a position's, an article's, a glass's) is cut to its column, whole under the
        // pointer; a figure and its heading keep their width, so a narrow sheet cuts only names.
        if (c < m_leftColumns) {
            label->setElided(true);
            label->setMinimumWidth(10);
        }
        // Each table row takes two grid rows, the labels on the even one and the rule on the odd
        // one below. Table row 3 uses grid rows 6 and 7.
        m_grid->addWidget(label, row * 2, c);
    }

    void rule(int row, ColorRole role)
    {
        auto *line = new shared::MCard(m_box);
        line->setBackground(role);
        line->setBorder(role, 0);
        line->setRadius(0);
        line->setFixedHeight(1);
        m_grid->addWidget(line, row * 2 + 1, 0, 1, int(m_stretches.size()));
    }

    QString m_name;
    QList<int> m_stretches;
    int m_leftColumns;
    // Must be declared before m_grid: members are initialised in order of declaration, and the
    // grid is created on this widget.
    QWidget *m_box;
    QGridLayout *m_grid;
};

/** What a table of the sheet shows. */
struct CostTableSpec
{
    const char *name;
    QString heading;
    QList<int> stretches;
    QStringList head;
    int leftColumns = 1;
};

/** A heading and its table under it. */
void addCostTable(QVBoxLayout *column, QWidget *sheet, const CostTableSpec &spec, const CostRows &rows)
{
    column->addSpacing(24);
    column->addWidget(new shared::MLabel(spec.heading, MText::headingS(), ColorRole::ink, sheet));
    column->addSpacing(8);
    // The table object is only a builder and ends with this function; the box and its labels live
    // on under the sheet.
    CostTable table(spec.name, spec.stretches, spec.leftColumns, sheet);
    column->addWidget(table.fill(spec.head, rows));
}

CostRows positionRows(const QuoteCost &cost)
{
    CostRows positions;
    for (const data::QuoteItem &item : cost.items()) {
        const double unit = cost.unitCost(item);
        CostCell marginCell{QStringLiteral("—"), ColorRole::ink3};
        // Both must be above 0: the line total because it is the divisor, the unit cost because 0
        // means unknown and would show as a margin of 100%. A line total of 500 for 2 pieces at
        // 180 gives (500 - 360) / 500 = 0.28.
        if (item.lineTotal > 0 && unit > 0) {
            const double m = (item.lineTotal - item.qty * unit) / item.lineTotal;
            marginCell = {wholePercent(m), goodMargin(m) ? ColorRole::success : ColorRole::warn};
        }
        // The cells follow the order of the headings in quoteCostSheet(). A position without a
        // name is called by its outer size.
        positions.push_back(
            {{item.position, ColorRole::ink2},
             {item.name.isEmpty() ? outerSize(item.design, false)
                                  : l10n::itemName(item.name, item.kind, item.design, l10n::currentS())},
             {QString::number(item.qty)},
             {unit > 0 ? shared::euro(unit * item.qty) : QStringLiteral("—")},
             {shared::euro(item.lineTotal)},
             marginCell});
    }
    return positions;
}

CostRows materialRows(const std::vector<MaterialLine> &materials)
{
    CostRows rows;
    // A known cost of 0 is printed as an amount; only an unknown one gets the dash.
    for (const MaterialLine &line : materials)
        rows.push_back({{line.label},
                        {materialQty(line.qty) + QLatin1Char(' ') + unitText(line.unit)},
                        {line.cost ? shared::euro(*line.cost) : QStringLiteral("—")}});
    return rows;
}

} // namespace

QWidget *quoteCostSheet(const QuoteCost &cost, const catalog::Catalog &catalog)
{
    const l10n::S &s = l10n::currentS();
    auto *sheet = new CostSheet;
    sheet->setObjectName(QStringLiteral("costSheet"));
    auto *column = new QVBoxLayout(sheet);
    // Room for the dialog's scroll bar beside the right-aligned figures.
    column->setContentsMargins(0, 0, 12, 0);
    column->setSpacing(0);
    auto *internal = new shared::MLabel(texts::internalOnly(s), MText::bodyS(), ColorRole::ink3, sheet);
    column->addWidget(internal);
    column->addSpacing(16);

    // Leaves before the tiles and tables, whose figures would be worked out from empty costs.
    if (cost.failure()) {
        auto *failure = new shared::MLabel(*cost.failure(), MText::body(), ColorRole::danger, sheet);
        failure->setObjectName(QStringLiteral("costFailure"));
        failure->setWordWrap(true);
        column->addWidget(failure);
        return sheet;
    }
    column->addWidget(costTiles(s, cost, sheet));
    // The tiles above count an unknown cost as 0, so the hint stands right under them; the tables
    // still follow.
    if (!cost.known()) {
        column->addSpacing(12);
        auto *hint = new shared::MLabel(texts::noCosts(s), MText::bodyS(), ColorRole::warn, sheet);
        hint->setObjectName(QStringLiteral("costHint"));
        hint->setWordWrap(true);
        column->addWidget(hint);
    }
    // The six stretches and six headings must match the six cells of a row from positionRows().
    // The first two columns, number and name, are set as text.
    const CostTableSpec perPosition{"costPositions",
                                    texts::perPosition(s),
                                    {1, 4, 1, 2, 2, 1},
                                    {QStringLiteral("Poz."), texts::nameHead(s), texts::qtyHead(s),
                                     texts::costWord(s), texts::sale(s), s.margin()},
                                    2};
    addCostTable(column, sheet, perPosition, positionRows(cost));
    const std::vector<MaterialLine> materials = cost.materials(catalog);
    // Without materials the heading is left out along with the table.
    if (!materials.empty()) {
        const CostTableSpec allMaterials{"costMaterials",
                                         texts::allMaterials(s),
                                         {5, 2, 2},
                                         {texts::material(s), texts::qtyHead(s), s.cost()},
                                         1};
        addCostTable(column, sheet, allMaterials, materialRows(materials));
    }
    // Takes up the spare height of a tall dialog, so a short quote's content stays at the top.
    column->addStretch(1);
    return sheet;
}

QCoro::Task<> showQuoteCost(QWidget *context, QuoteCost cost, const catalog::Catalog &catalog)
{
    // The sheet is complete before the dialog opens, with its figures already turned into labels.
    // The dialog's answer is not used.
    co_await shared::showMDialog<bool>(context, quoteCostSheet(cost, catalog),
                                       texts::quoteCost(l10n::currentS()));
}

} // namespace mirovel::features::quotes
