/*
 * Builds the Stock tab as a row of figure tiles above a table of stock lines. The table's loader
 * reads the quantities once, joins them with the catalogue into lines, stores the totals in a
 * shared StockFigures and only then filters the lines. When the table reports `loaded`,
 * showFigures() copies those totals into the tiles, so tiles and rows come from the same read. The
 * filter is fixed when the tab is built: the low tile merely reports the opposite value to its
 * callback.
 */
#include "features/stock/stock_tab.h"

#include "catalog/catalog.h"
#include "data/stock_on_hand.h"
#include "features/shell/shell_icons.h"
#include "features/stock/stock_queries.h"
#include "features/stock/stock_texts.h"
#include "l10n/strings_scope.h"
#include "shared/flow_layout.h"
#include "shared/formats.h"
#include "shared/m_card.h"
#include "shared/m_label.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace mirovel::features::stock {

namespace {

using shared::MCell;
using theme::ColorRole;

/** A figure tile: its label in capitals over the value; a tap runs `tapped` when it has one. */
class FigureTile : public shared::MCard
{
public:
    // The callback has been moved into m_tapped by the time the body runs, so the body tests the
    // member and not the emptied parameter. The name marks the tile and, with "Value" added, its
    // figure: "stockLow" and "stockLowValue".
    FigureTile(const QString &name, const QString &label, std::function<void()> tapped, QWidget *parent)
        : shared::MCard(parent), m_tapped(std::move(tapped))
    {
        setObjectName(name);
        setFixedWidth(200);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(8);
        auto *title = new shared::MLabel(label.toUpper(), theme::MText::overline(), ColorRole::ink3, this);
        value = new shared::MLabel(theme::MText::numM(), ColorRole::ink, this);
        value->setObjectName(name + QStringLiteral("Value"));
        column->addWidget(title);
        column->addWidget(value);
        if (m_tapped)
            setCursor(Qt::PointingHandCursor);
    }

    // Starts without text; StockTab keeps this pointer and fills it in showFigures(). The tile
    // owns the label as its Qt parent.
    shared::MLabel *value;

protected:
    // The release counts only inside the tile, so a press can be given up by sliding off before
    // letting go.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_tapped && rect().contains(event->position().toPoint()))
            m_tapped();
    }

private:
    std::function<void()> m_tapped;
};

// The plain number is handed over beside its text, so a suffix such as a unit changes the text and
// not the number.
MCell quantityCell(double qty, const QString &suffix)
{
    return MCell::number(qty, shared::qtyText(qty) + suffix);
}

/** The stock list's columns: code, name, quantity in stock, minimum and state. */
QList<shared::TableColumn<StockLine>> stockColumns(const l10n::S &s)
{
    // The cells read through `line.article` without a null check, so a line must always point to
    // an article.
    return {
        {.col = {texts::code(s), 1, 110, false},
         .cell =
             [](const StockLine &line) {
                 return MCell::plain(QString::fromStdString(line.article->code), ColorRole::ink2);
             }},
        {.col = {s.name(), 3, std::nullopt, false},
         .cell =
             [](const StockLine &line) {
                 MCell cell = MCell::plain(QString::fromStdString(line.article->name));
                 cell.stacked = true;
                 return cell;
             }},
        {.col = {texts::inStock(s), 1, 130, true},
         .cell =
             [](const StockLine &line) {
                 return quantityCell(line.onHand, QStringLiteral(" ") + shared::unitText(line.article->unit));
             }},
        {.col = {texts::minimum(s), 1, 100, true},
         .cell =
             [](const StockLine &line) {
                 // Only an absent minimum gives the dash; a stored minimum of 0 is still shown as
                 // a number.
                 return line.article->minStock ? quantityCell(*line.article->minStock, {})
                                               : MCell::plain(QStringLiteral("–"), ColorRole::ink3);
             }},
        {.col = {s.status(), 1, 120, false},
         .cell =
             [](const StockLine &line) {
                 // The chip's words are looked up when the cell is made, while the column heads
                 // took theirs from `s` when the columns were built.
                 const l10n::S &now = l10n::currentS();
                 const StockState state = stockState(*line.article, line.onHand);
                 switch (state) {
                 case StockState::out:
                     return MCell::chip(texts::out(now), ColorRole::danger, ColorRole::dangerSoft,
                                        int(state));
                 case StockState::low:
                     return MCell::chip(texts::low(now), ColorRole::warn, ColorRole::warnSoft, int(state));
                 // Leaves the switch for the return below it, so an article that is neither out
                 // nor low gets the success chip.
                 case StockState::ok:
                     break;
                 }
                 return MCell::chip(texts::ok(now), ColorRole::success, ColorRole::successSoft, int(state));
             }},
    };
}

} // namespace

StockTab::StockTab(data::Repo &repo, std::shared_ptr<const catalog::Catalog> catalog, bool lowOnly,
                   bool costs, std::function<void(bool lowOnly)> lowOnlyChanged,
                   std::function<void(const StockLine &line)> open, QWidget *parent)
    : QWidget(parent), m_figures(std::make_shared<StockFigures>())
{
    const l10n::S &s = l10n::currentS();
    auto *tiles = new QWidget(this);
    auto *flow = new shared::FlowLayout(12, 12, false, tiles);
    auto *articles = new FigureTile(QStringLiteral("stockArticles"), texts::articles(s), {}, tiles);
    m_articles = articles->value;
    // With the filter off (`lowOnly` false) a tap reports true, with it on false. Nothing in the
    // tab changes by itself, and `lowOnlyChanged` is called untested, so it has to be callable.
    auto *low = new FigureTile(
        QStringLiteral("stockLow"), texts::belowMinimum(s),
        [lowOnly, lowOnlyChanged] { lowOnlyChanged(!lowOnly); }, tiles);
    m_low = low->value;
    if (lowOnly)
        low->setBorder(ColorRole::accent, 1.5);
    flow->addWidget(articles);
    flow->addWidget(low);
    // Without `costs` the tile is not made and m_value stays null, which showFigures() checks.
    if (costs) {
        auto *value = new FigureTile(QStringLiteral("stockValue"), texts::stockValue(s), {}, tiles);
        m_value = value->value;
        flow->addWidget(value);
    }

    // The loader takes the repo's address and its own share of the figures instead of `this`, so
    // it can store a result without touching the tab's members. The repo has to outlive the table.
    data::Repo *repoPtr = &repo;
    const std::shared_ptr<StockFigures> figures = m_figures;
    m_list = new shared::TablePage<StockLine>(
        QStringLiteral("stock"),
        [repoPtr, catalog, lowOnly, figures]() -> QCoro::Task<std::vector<StockLine>> {
            const std::map<std::string, double> onHand = co_await data::readOnHand(*repoPtr);
            std::vector<StockLine> lines;
            if (catalog)
                lines = stockLines(*catalog, onHand);
            *figures = stockFigures(lines);
            // The figures were taken from the full list just above; filtering earlier would make
            // the tiles describe only the low articles.
            if (lowOnly)
                std::erase_if(lines,
                              [](const StockLine &line) { return !isLow(*line.article, line.onHand); });
            co_return lines;
        },
        this);
    // The article's id is also what `activated` hands back, and row() finds the line by it.
    m_list->setRowId([](const StockLine &line) { return QString::fromStdString(line.article->id); });
    m_list->setActivatable(bool(open));
    m_list->setEmptyState(
        new shared::EmptyState(shell::shellIcon(QStringLiteral("box")), texts::nothingBelowMinimum(s)));
    m_list->setColumns(stockColumns(s));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(tiles);
    column->addWidget(m_list, 1);

    // Gives the tiles a text from the still untouched figures until the first load ends; the
    // connection below repeats the call after each load.
    showFigures();
    connect(m_list, &shared::TablePageView::loaded, this, &StockTab::showFigures);
    if (open)
        connect(m_list, &shared::TablePageView::activated, this, [this, open](const QString &id) {
            // The signal carries only an id, so the line is looked up again and a tap on an id
            // with no row is dropped.
            if (const StockLine *line = m_list->row(id))
                open(*line);
        });
}

// Copies the shared figures into the labels. A low count of 0 keeps the normal ink, while 1 or
// more turns it to the danger colour.
void StockTab::showFigures()
{
    m_articles->setText(QString::number(m_figures->articles));
    m_low->setText(QString::number(m_figures->low));
    m_low->setRole(m_figures->low > 0 ? ColorRole::danger : ColorRole::ink);
    if (m_value)
        m_value->setText(shared::euro(m_figures->value, 0));
}

} // namespace mirovel::features::stock
