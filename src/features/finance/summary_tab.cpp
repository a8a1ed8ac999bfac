/*
 * Shows a company's finance figures for a chosen period: tiles, a bar chart of collected money by
 * month, and the overdue invoices. SummaryTab turns the range and the current date into a Period,
 * sends both to finance_summary through a Loader, and lets summaryContent build the widgets from
 * the answer. The tab does not change its own range: a new choice goes out through setRange, while
 * this tab's request keeps the dates it was built with. MonthChart does its own painting and
 * derives bar heights and labels from the months it was last given.
 */
#include "features/finance/summary_tab.h"

#include "data/repo.h"
#include "data/row_reading.h"
#include "features/finance/figure_card.h"
#include "features/finance/finance_texts.h"
#include "features/finance/invoice_status.h"
#include "l10n/strings_scope.h"
#include "shared/flow_layout.h"
#include "shared/formats.h"
#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_label.h"
#include "shared/m_segmented.h"
#include "shared/m_table.h"
#include "shared/page.h"
#include "shared/table_page.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace mirovel::features::finance {

namespace {

using shared::MCell;
using shared::MCol;
using theme::ColorRole;

constexpr int kChartHeight = 170;
// Height in pixels of the part of a bar that grows with its value. With kBarFloor the highest bar
// is 94, which leaves 76 of the chart's 170 for the month label, the value above the bar and the
// gaps between them.
constexpr double kBarRange = 90;
// Added to every bar before the cut at zero, so a month with nothing collected still shows a stub
// 4 pixels high.
constexpr double kBarFloor = 4;
constexpr int kTileWidth = 220;
constexpr int kRangeWidth = 460;

shared::MLabel *caption(const QString &text, QWidget *parent)
{
    return new shared::MLabel(text.toUpper(), theme::MText::overline(), ColorRole::ink3, parent);
}

/** The overdue invoices, tappable; `open` gets the tapped invoice's id. */
QWidget *overdueTable(const Json &overdue, const std::function<void(const QString &)> &open, QWidget *parent)
{
    const l10n::S &s = l10n::currentS();
    // The table gets its own copy of the rows, so it does not depend on the JSON answer staying
    // alive.
    auto *list = new shared::TablePage<Json>(QStringLiteral("summaryOverdue"),
                                             std::vector<Json>(overdue.begin(), overdue.end()), parent);
    list->table()->setObjectName(QStringLiteral("summaryOverdue"));
    list->setColumns({
        {.col = {s.number(), 1, 130, false},
         .cell = [](const Json &invoice) { return MCell::plain(data::textOrEmpty(invoice, "number")); }},
        {.col = {s.customer(), 3, std::nullopt, false},
         .cell =
             [](const Json &invoice) {
                 // An invoice without a customer name shows a paler dash instead of an empty cell.
                 const QString name = data::textOrEmpty(invoice, "customer_name");
                 return name.isEmpty() ? MCell::plain(QStringLiteral("–"), ColorRole::ink3)
                                       : MCell::plain(name);
             }},
        {.col = {texts::dueColumn(s), 1, 110, false},
         .cell =
             [](const Json &invoice) {
                 return MCell::plain(shownDay(rowDay(invoice, "due_date")), ColorRole::danger);
             }},
        {.col = {texts::owed(s), 1, 130, true},
         .cell =
             [](const Json &invoice) {
                 // The same amount is given twice, as the cell's number and as its euro text, so
                 // read it once and keep the two in step.
                 const double owed = rowMoney(invoice, "owed");
                 MCell cell = MCell::number(owed, shared::euro(owed));
                 cell.color = ColorRole::danger;
                 return cell;
             }},
    });
    // Ties a row to its invoice by id, so the handler connected below can open the right one
    // whatever the row's position.
    list->setRowId([](const Json &invoice) { return data::textOrEmpty(invoice, "id"); });
    list->setActivatable(true);
    // The list is also the context object, so the connection ends when the list is destroyed, and
    // the connection holds its own copy of `open`.
    QObject::connect(list, &shared::TablePageView::activated, list, open);
    return list;
}

QWidget *noOverdueBox(QWidget *parent)
{
    auto *box = new shared::MCard(parent);
    box->setObjectName(QStringLiteral("summaryNoOverdue"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(10);
    auto *icon = new QLabel(box);
    // The icon is rendered for the box's pixel ratio, so that it stays sharp on high-density
    // screens.
    icon->setPixmap(shared::tintedIcon(shared::kitIcon(shared::KitIcon::check), 18,
                                       theme::Theme::colors().role(ColorRole::success),
                                       box->devicePixelRatioF()));
    row->addWidget(icon);
    row->addWidget(
        new shared::MLabel(texts::noOverdue(l10n::currentS()), theme::MText::body(), ColorRole::ink2, box),
        1);
    return box;
}

/** The figures of one answer of finance_summary. */
QWidget *summaryContent(const Json &figures, bool seesCosts, const std::function<void(const QString &)> &open)
{
    // `figures` has to be a JSON object, since value() throws on other types. The widget is
    // returned without a parent for the caller to take over.
    const l10n::S &s = l10n::currentS();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *tiles = new QWidget(content);
    tiles->setObjectName(QStringLiteral("summaryTiles"));
    auto *flow = new shared::FlowLayout(12, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    tiles->setLayout(flow);
    // Makes one euro tile and puts it in the flow, so the tiles appear in the order of the calls
    // below. It returns the card for callers that want to add a foot.
    const auto tile = [&](const char *name, const QString &label, double value, ColorRole color) {
        auto *card = new FigureCard(QString::fromLatin1(name), kTileWidth, theme::MText::numM(), tiles);
        card->setLabel(label);
        card->setValue(shared::euro(value), color);
        flow->addWidget(card);
        return card;
    };
    // Kept in a variable because the net tile below subtracts the expenses from this same figure.
    const double collected = rowMoney(figures, "collected");
    tile("summaryCollected", texts::collected(s), collected, ColorRole::success);
    tile("summaryInvoiced", texts::invoiced(s), rowMoney(figures, "invoiced"), ColorRole::ink);
    const double outstanding = rowMoney(figures, "outstanding");
    // The warning colour appears only while something is still owed; at 0 the tile looks like a
    // neutral one.
    FigureCard *owed = tile("summaryOutstanding", texts::outstanding(s), outstanding,
                            outstanding > 0 ? ColorRole::warn : ColorRole::ink);
    owed->setFoot(texts::invoiceCount(s, figures.value("open_count", qint64(0))));
    // The net tile is held back together with the expenses: next to the collected amount it would
    // let a reader work the expenses out.
    if (seesCosts) {
        const double expenses = rowMoney(figures, "expenses");
        tile("summaryExpenses", texts::expenses(s), expenses, ColorRole::ink);
        // Worked out here, not read from the answer: 1200 collected with expenses of 1500 gives
        // -300 in the danger colour. Exactly 0 counts as success.
        const double net = collected - expenses;
        tile("summaryNet", texts::collectedLessExpenses(s), net,
             net >= 0 ? ColorRole::success : ColorRole::danger);
    }
    column->addWidget(tiles);

    column->addSpacing(12);
    column->addWidget(caption(texts::collectedSixMonths(s), content));
    auto *chart = new MonthChart(content);
    QList<MonthChart::Month> months;
    for (const Json &month : figures.value("months", Json::array())) {
        // The service names a month without a day, so "2025-03" is completed to 2025-03-01 before
        // parsing. A month that cannot be parsed gets an invalid date but keeps its place and its
        // amount in the chart.
        const QDate first =
            data::parsedDay(data::textOrEmpty(month, "month") + QStringLiteral("-01")).value_or(QDate());
        months.append({first, rowMoney(month, "collected")});
    }
    chart->setMonths(months);
    column->addWidget(chart);

    column->addSpacing(12);
    column->addWidget(caption(texts::needsAttention(s), content));
    // A missing or null list counts as empty here, so it shows the box that says nothing is
    // overdue.
    const Json overdue = figures.value("overdue", Json::array());
    column->addWidget(overdue.empty() ? noOverdueBox(content) : overdueTable(overdue, open, content));
    column->addStretch(1);
    return content;
}

} // namespace

// Gives the first day of the range and the first day after it, so `to` is not itself part of the
// range. For 15 January 2025, lastMonth gives 2024-12-01 to 2025-01-01 and thisYear gives
// 2025-01-01 to 2026-01-01.
Period summaryPeriod(SummaryRange range, const QDate &today)
{
    // Counting from the first of the month keeps month steps exact; from the 31st, addMonths would
    // move to the last day of a shorter month.
    const QDate month(today.year(), today.month(), 1);
    switch (range) {
    case SummaryRange::lastMonth:
        return {month.addMonths(-1), month};
    case SummaryRange::thisYear:
        return {QDate(today.year(), 1, 1), QDate(today.year() + 1, 1, 1)};
    // No open end exists in a Period, so fixed dates far apart stand for all time.
    case SummaryRange::allTime:
        return {QDate(2000, 1, 1), QDate(2100, 1, 1)};
    // Leaves the switch for the return below, which also serves a value that matches none of the
    // cases.
    case SummaryRange::thisMonth:
        break;
    }
    return {month, month.addMonths(1)};
}

// Month with two digits, then the year within its century: March 2025 gives "03.25".
QString chartMonthLabel(const QDate &month)
{
    return QStringLiteral("%1.%2").arg(month.month(), 2, 10, QLatin1Char('0')).arg(month.year() % 100);
}

MonthChart::MonthChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("summaryChart"));
    setFixedHeight(kChartHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Colours are looked up on each paint, so a repaint is all that a theme change needs.
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

// Order matters: bars run from left to right as given, and the last month gets the accent colour.
void MonthChart::setMonths(QList<Month> months)
{
    m_months = std::move(months);
    update();
}

// Scales against the best month: with 500 and 1000 as the amounts, the bars are 49 and 94 high.
// The scale starts at 1, so a chart with only zeros does not divide by zero. A month of -100
// beside 1000 comes to -9 + 4 = -5 and is cut to 0.
double MonthChart::barHeight(int index) const
{
    double scale = 1;
    for (const Month &month : m_months)
        scale = std::max(scale, month.collected);
    // A month below zero (refunds over payments) would give a height below zero: no bar then.
    return std::max(0.0, m_months.value(index).collected * kBarRange / scale + kBarFloor);
}

// Empty for a month of exactly 0, which tells paintEvent to leave out the text above the stub.
// Negative amounts keep their text.
QString MonthChart::valueText(int index) const
{
    const double value = m_months.value(index).collected;
    return value == 0 ? QString() : shared::euro(value, 0);
}

QSize MonthChart::sizeHint() const
{
    return {420, kChartHeight};
}

void MonthChart::paintEvent(QPaintEvent *)
{
    // Has to come before the column width, which divides by the number of months.
    if (m_months.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const theme::MColors &colors = theme::Theme::colors();
    const QFont valueFont = theme::MText::numS().font();
    const QFont labelFont = theme::MText::bodyS().font();
    const int labelHeight = QFontMetrics(labelFont).height();
    const int valueHeight = QFontMetrics(valueFont).height();
    const qreal gap = 8;
    // The months share the full width evenly: at 420 wide, six months get 70 each, and the gap of
    // 8 leaves bars of 62, with 4 free on either side.
    const qreal columnWidth = qreal(width()) / m_months.size();
    // Bars stand on this line; the month label fits below it with 6 pixels between.
    const qreal baseline = height() - labelHeight - 6;
    for (int i = 0; i < m_months.size(); ++i) {
        const qreal left = i * columnWidth + gap / 2;
        const qreal barWidth = columnWidth - gap;
        const qreal bar = barHeight(i);
        const QRectF barRect(left, baseline - bar, barWidth, bar);
        // A height of 0 skips only the bar. Its rectangle still lies on the baseline, so the value
        // text and the month label below are placed as usual.
        if (bar > 0) {
            QPainterPath path;
            path.addRoundedRect(barRect, 4, 4);
            painter.fillPath(path,
                             colors.role(i == m_months.size() - 1 ? ColorRole::accent : ColorRole::ink));
        }
        const QString value = valueText(i);
        if (!value.isEmpty()) {
            // The font has to be set before the text is shortened, because painter.fontMetrics()
            // measures with the painter's current font.
            painter.setFont(valueFont);
            painter.setPen(colors.role(ColorRole::ink2));
            const QRectF valueRect(i * columnWidth, barRect.top() - valueHeight - 4, columnWidth,
                                   valueHeight);
            painter.drawText(valueRect, Qt::AlignCenter,
                             painter.fontMetrics().elidedText(value, Qt::ElideRight, int(columnWidth)));
        }
        painter.setFont(labelFont);
        painter.setPen(colors.role(ColorRole::ink3));
        painter.drawText(QRectF(i * columnWidth, baseline + 6, columnWidth, labelHeight), Qt::AlignCenter,
                         chartMonthLabel(m_months[i].month));
    }
}

// The range and `now` are read once, here. `setRange` and `open` are copied into the handlers, so
// what they refer to has to stay valid as long as the tab can call them.
SummaryTab::SummaryTab(data::Repo &repo, const app::Company &company, SummaryRange range,
                       const QDateTime &now, std::function<void(SummaryRange)> setRange,
                       std::function<void(const QString &)> open, QWidget *parent)
    : QWidget(parent)
{
    const l10n::S &s = l10n::currentS();
    auto *selector = new shared::MSegmented({{int(SummaryRange::thisMonth), texts::thisMonth(s)},
                                             {int(SummaryRange::lastMonth), texts::lastMonth(s)},
                                             {int(SummaryRange::thisYear), texts::thisYear(s)},
                                             {int(SummaryRange::allTime), texts::allTime(s)}},
                                            int(range), this);
    selector->setObjectName(QStringLiteral("summaryRange"));
    selector->setFixedWidth(kRangeWidth);
    // Only reports the choice. Showing the new period is up to the receiver, as this tab does not
    // ask for the figures again.
    connect(selector, &shared::MSegmented::changed, this,
            [setRange](const QVariant &value) { setRange(SummaryRange(value.toInt())); });

    const Period period = summaryPeriod(range, now.date());
    // Dates travel as ISO text, and p_to is the first day after the period. p_today is sent
    // separately because the period may lie in the past while the current day is still needed. The
    // request holds a copy of these values, so loading again asks for the same days.
    const Json params{{"p_company", company.id.toStdString()},
                      {"p_from", period.from.toString(Qt::ISODate).toStdString()},
                      {"p_to", period.to.toString(Qt::ISODate).toStdString()},
                      {"p_today", now.date().toString(Qt::ISODate).toStdString()}};
    data::Repo *repoPtr = &repo;
    // Read now and captured as a plain bool, so the callback does not have to keep a reference to
    // `company`.
    const bool seesCosts = company.canSeeCosts();
    auto *loader = new shared::Loader<Json>(
        [repoPtr, params] { return repoPtr->rpc(QStringLiteral("finance_summary"), params); },
        [seesCosts, open](const Json &figures, auto) { return summaryContent(figures, seesCosts, open); },
        this);
    loader->setObjectName(QStringLiteral("summaryLoader"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(selector, 0, Qt::AlignLeft);
    column->addWidget(loader, 1);
}

} // namespace mirovel::features::finance
