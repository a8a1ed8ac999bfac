/*
 * Shows the production orders as a board of stage cards above a table, both fed by one load. The
 * table fetches the rows from the repo; its loaded signal then makes updateBoard count those same
 * rows per stage, so the board needs no request of its own. Activating a row opens that order
 * through the navigator. A language change runs setTexts, which renews the header, the empty
 * state, the cards and the table's columns, without loading again itself.
 */
#include "features/production/orders_page.h"

#include "data/repo.h"
#include "engine/order_status.h"
#include "features/production/order_chip.h"
#include "features/shell/navigator.h"
#include "features/shell/shell_icons.h"
#include "l10n/formats.h"
#include "l10n/strings_scope.h"
#include "shared/m_label.h"
#include "shared/scroll_column.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

namespace mirovel::features::production {

namespace {

// This is the least width of a card; StageCard::setTexts goes beyond it for long labels.
constexpr int kCardWidth = 120;
constexpr int kCardPadX = 14;
constexpr int kCardRadius = 10;
constexpr int kWideRowHeight = 56;
constexpr int kNarrowRowHeight = 76;

// This name is the key that ties things together: it is compared with an order's status, looked up
// for the translated label and used in the card's object name.
QString stageName(engine::OrderStage stage)
{
    return QString::fromLatin1(engine::name(stage));
}

/** The order table; its rows grow in the narrow layout, where the chip joins the customer. */
class OrderTable : public shared::TablePage<data::OrderRow>
{
public:
    using TablePage::TablePage;

protected:
    void refresh() override
    {
        // The height is set before the base refresh, so that one already works with the row height
        // of the current layout.
        table()->setRowHeight(isNarrow() ? kNarrowRowHeight : kWideRowHeight);
        TablePage::refresh();
    }
};

// A missing date and an invalid one both read as a dash.
QString dayText(const std::optional<QDate> &day)
{
    return day && day->isValid() ? l10n::dateText(*day, l10n::currentS().lang()) : QStringLiteral("–");
}

} // namespace

StageCard::StageCard(QString stage, QWidget *parent) : QWidget(parent), m_stage(std::move(stage))
{
    setObjectName(QStringLiteral("stageCard_") + m_stage);
    setFixedWidth(kCardWidth);
    m_number = new shared::MLabel(QStringLiteral("0"), theme::MText::numL(), theme::ColorRole::ink3, this);
    m_number->setObjectName(QStringLiteral("stageCount"));
    m_label = new shared::MLabel(theme::MText::bodyS(), theme::ColorRole::ink3, this);
    m_label->setObjectName(QStringLiteral("stageLabel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kCardPadX, 12, kCardPadX, 12);
    column->setSpacing(4);
    column->addWidget(m_number);
    column->addWidget(m_label);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
    // Comes last because it needs both the stage and the label, and it replaces the width set
    // above with one that fits the text.
    setTexts();
}

// A zero is shown in the fainter ink. The repaint is needed as well, since the border painted by
// the card depends on the count through highlighted().
void StageCard::setCount(int count)
{
    m_count = count;
    m_number->setText(QString::number(count));
    m_number->setRole(count == 0 ? theme::ColorRole::ink3 : theme::ColorRole::ink);
    update();
}

// Finished orders do not light up their card, however many there are; any other stage does from
// one order on.
bool StageCard::highlighted() const
{
    return m_count > 0 && m_stage != stageName(engine::OrderStage::done);
}

void StageCard::setTexts()
{
    // A stage's name shows whole: the card widens for a long one ("Montimi i mekanizmave") and
    // the board scrolls sideways.
    const QString label = l10n::currentS().orderStatus(m_stage);
    m_label->setText(label);
    // The text width is rounded up, then both paddings and one spare pixel are added: a label of
    // 130.4 gives 131 + 28 + 1 = 160, while one of 80 gives 109 and stays at 120.
    const int textWidth = qCeil(QFontMetricsF(m_label->font()).horizontalAdvance(label));
    setFixedWidth(std::max(kCardWidth, textWidth + 2 * kCardPadX + 1));
}

void StageCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const theme::MColors &c = theme::Theme::colors();
    const QColor border = highlighted() ? theme::withOpacity(c.accent, 0.5) : c.line;
    p.setPen(QPen(border, 1));
    p.setBrush(c.surface);
    // The half-pixel inset centres the one-pixel border on the pixel grid, so it stays sharp and
    // inside the card.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
}

OrdersPage::OrdersPage(data::Repo &repo, shell::Navigator &navigator, QWidget *parent)
    : QWidget(parent), m_repo(repo), m_navigator(navigator)
{
    setObjectName(QStringLiteral("productionPage"));
    m_header = new shared::PageHeader(QString(), this);
    m_header->setObjectName(QStringLiteral("ordersHeader"));

    // The board scrolls sideways on its own; it shows once a load brought orders.
    auto *boardScroll = new QScrollArea;
    boardScroll->setObjectName(QStringLiteral("ordersBoard"));
    boardScroll->setFrameShape(QFrame::NoFrame);
    boardScroll->setWidgetResizable(true);
    boardScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    boardScroll->setAutoFillBackground(false);
    auto *cards = new QWidget;
    cards->setAutoFillBackground(false);
    auto *cardRow = new QHBoxLayout(cards);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(10);
    // One card per stage, in the order of kOrderStages, so the board reads from the first stage to
    // the last.
    for (std::size_t i = 0; i < engine::kOrderStages.size(); ++i) {
        m_cards[i] = new StageCard(stageName(engine::kOrderStages[i]), cards);
        cardRow->addWidget(m_cards[i]);
    }
    // Takes up the spare width on a wide page, which keeps the fixed-width cards together at the
    // left.
    cardRow->addStretch(1);
    boardScroll->setWidget(cards);
    boardScroll->viewport()->setAutoFillBackground(false);
    // The board cannot scroll vertically, so its height has to hold a whole card; the 14 extra
    // pixels leave room at the bottom, where the sideways scroll bar appears.
    boardScroll->setFixedHeight(cards->sizeHint().height() + 14);
    m_board = boardScroll;
    // Stays hidden until updateBoard finds at least one row, so no row of zeros shows while the
    // first load runs.
    m_board->hide();

    // The loader captures the repo itself and not the page; the repo must outlive the table that
    // calls it.
    data::Repo *repoPtr = &m_repo;
    m_list = new OrderTable(
        QStringLiteral("orders"), [repoPtr]() { return repoPtr->orders(); }, this);
    m_list->setRowId([](const data::OrderRow &order) { return order.id; });
    m_list->setNarrowBelow(kNarrowBelow);
    m_list->setActivatable(true);
    m_empty = new shared::EmptyState(shell::shellIcon(QStringLiteral("machine")), QString());
    m_list->setEmptyState(m_empty);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    auto *scroll = new shared::ScrollColumn(this);
    scroll->column()->setContentsMargins(24, 16, 24, 24);
    scroll->column()->setSpacing(16);
    m_board->setParent(scroll->content());
    m_list->setParent(scroll->content());
    scroll->column()->addWidget(m_board);
    // The stretch gives the table the height left under the board.
    scroll->column()->addWidget(m_list, 1);
    column->addWidget(scroll, 1);

    // The board is counted only on this signal, when the table's rows are those of the finished
    // load.
    connect(m_list, &shared::TablePageView::loaded, this, &OrdersPage::updateBoard);
    connect(m_list, &shared::TablePageView::activated, this,
            [this](const QString &id) { m_navigator.openOrder(id); });
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, &OrdersPage::setTexts);
    // Runs once the header, cards, table and empty state all exist, since it writes to each of
    // them; the connection above repeats it for later language changes.
    setTexts();
}

// Goes through all rows once per card and matches the status by exact name. An order whose status
// is no stage is counted on no card, so the counts can add up to less than the number of rows.
void OrdersPage::updateBoard()
{
    const std::vector<data::OrderRow> &orders = m_list->rows();
    for (StageCard *card : m_cards) {
        int count = 0;
        for (const data::OrderRow &order : orders)
            count += order.status == card->stage() ? 1 : 0;
        card->setCount(count);
    }
    // Depends on the rows and not on the counts: a list with only unmatched statuses still shows
    // the board, with zeros.
    m_board->setVisible(!orders.empty());
}

void OrdersPage::setTexts()
{
    const l10n::S &s = l10n::StringsScope::instance().s();
    m_header->setTitle(s.mProduction());
    m_header->setSubtitle(s.orders());
    m_empty->setTitle(s.noOrders());
    m_empty->setBody(s.noOrdersBody());
    for (StageCard *card : m_cards)
        card->setTexts();
    // The column titles are handed over as finished strings, so a new language needs the columns
    // set again.
    setColumns();
}

// Defines each column by its title, its width and a function that makes a cell from an order. In
// the narrow layout both dates and the status column are hidden, and the customer column stays
// with the status inside its cell.
void OrdersPage::setColumns()
{
    using shared::MCell;
    const l10n::S &s = l10n::StringsScope::instance().s();
    // The customer cell asks the table for its layout each time it is made; the guarded pointer
    // turns null if the table is gone, and the cell then comes without the chip.
    const QPointer<shared::TablePage<data::OrderRow>> list(m_list);
    m_list->setColumns({
        shared::numberColumn<data::OrderRow>(s.number(), 130),
        {.col = {s.customer(), 3, std::nullopt, false},
         .cell =
             [list](const data::OrderRow &order) {
                 MCell cell = MCell::plain(order.customer ? order.customer->name : QStringLiteral("–"));
                 // An order without a customer sorts by an empty string, not by the dash it shows.
                 cell.sortValue = order.customer ? order.customer->name : QString();
                 cell.stacked = true;
                 // The status column is hidden when narrow, so its text and colours move under the
                 // customer's name.
                 if (list && list->isNarrow()) {
                     const domain_widgets::ChipColors colors = orderChipColors(order.status);
                     cell.underChip = l10n::currentS().orderStatus(order.status);
                     cell.underChipColor = colors.color;
                     cell.underChipBackground = colors.background;
                 }
                 return cell;
             },
         .narrowCol = shared::MCol{s.customer(), 3, std::nullopt, false}},
        {.col = {s.date(), 1, 110, false},
         .cell =
             [](const data::OrderRow &order) {
                 // The cell's number is the full time in milliseconds while its text is only the
                 // local day, so orders made on one day still differ in value.
                 MCell cell = MCell::number(double(order.createdAt.toMSecsSinceEpoch()),
                                            dayText(order.createdAt.toLocalTime().date()));
                 cell.color = theme::ColorRole::ink2;
                 return cell;
             },
         .hideWhenNarrow = true},
        {.col = {s.dueDate(), 1, 110, false},
         .cell =
             [](const data::OrderRow &order) {
                 // An order without a due date gets 0, below the number of any real due date: 1
                 // January 2000 is day 2451545.
                 MCell cell = MCell::number(order.dueDate ? double(order.dueDate->toJulianDay()) : 0,
                                            dayText(order.dueDate));
                 cell.color = theme::ColorRole::ink2;
                 return cell;
             },
         .hideWhenNarrow = true},
        {.col = {s.status(), 1, 170, false},
         .cell =
             [](const data::OrderRow &order) {
                 const domain_widgets::ChipColors colors = orderChipColors(order.status);
                 // The chip shows the translated status and gets the internal name along with it.
                 return MCell::chip(l10n::currentS().orderStatus(order.status), colors.color,
                                    colors.background, order.status);
             },
         .hideWhenNarrow = true},
    });
}

} // namespace mirovel::features::production
