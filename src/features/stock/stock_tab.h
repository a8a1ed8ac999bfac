#pragma once

#include "features/stock/stock_levels.h"
#include "shared/table_page.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace mirovel::catalog {
class Catalog;
}

namespace mirovel::data {
class Repo;
}

namespace mirovel::shared {
class MLabel;
}

namespace mirovel::features::stock {

/** The Stock tab: the figure tiles (articles, below minimum, and the stock's value for members who
 *  see costs) over a table of every stocked article with its code, name, stock with its unit,
 *  minimum and status chip; all of it from one read of every level row. Tapping "Below minimum"
 *  shows the low articles alone (`lowOnlyChanged`); nothing to show says "Nothing below minimum".
 *  A tapped row reports its article and stock through `open` when rows may be tapped.
 *
 *  Object names: stockArticles, stockLow, stockValue (the tiles, each with a …Value label) and the
 *  table page's stockTable, stockEmpty, stockLoader. */
class StockTab : public QWidget
{
    Q_OBJECT
public:
    StockTab(data::Repo &repo, std::shared_ptr<const catalog::Catalog> catalog, bool lowOnly, bool costs,
             std::function<void(bool lowOnly)> lowOnlyChanged,
             std::function<void(const StockLine &line)> open, QWidget *parent = nullptr);

    shared::TablePage<StockLine> *list() const { return m_list; }

private:
    void showFigures();

    std::shared_ptr<StockFigures> m_figures;
    shared::MLabel *m_articles;
    shared::MLabel *m_low;
    shared::MLabel *m_value = nullptr;
    shared::TablePage<StockLine> *m_list;
};

} // namespace mirovel::features::stock
