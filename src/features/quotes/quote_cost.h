#pragma once

#include "data/quote_item.h"
#include "engine/json.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace mirovel::catalog {
class Catalog;
}

namespace mirovel::features::quotes {

/** One line of a quote's material list. */
struct MaterialLine
{
    /** Euro for the whole quote; none when no part of the line had a known cost. */
    std::optional<double> cost;
    QString label;
    /** Over the whole quote, the positions' quantities included. */
    double qty = 0;
    /** As stored ("m", "m2", "pcs", …). */
    QString unit;
};

/** What a quote costs the company and earns it: built from the positions, their cost rows (unit
 *  cost and bill of materials, as stored when each was saved) and the quote's net amount
 *  (subtotal less discount, without VAT). Internal: never printed or sent. */
class QuoteCost
{
public:
    QuoteCost(std::vector<data::QuoteItem> items, std::map<QString, Json> costs, double net);

    /** The cost rows could not be read: the figures are unknown, not zero. */
    static QuoteCost failed(std::vector<data::QuoteItem> items, double net, QString failure);

    const std::vector<data::QuoteItem> &items() const { return m_items; }
    double net() const { return m_net; }
    /** The shared failure text when the cost rows could not be read. */
    const std::optional<QString> &failure() const { return m_failure; }

    /** Euro for one unit of the position: its stored unit cost; 0 without a cost row or with a
     *  value that is not a number (unknown). */
    double unitCost(const data::QuoteItem &item) const;
    /** Σ unit cost × quantity, not rounded. */
    double total() const;
    double profit() const { return m_net - total(); }
    /** Profit / net as a fraction; none while the net is not above 0. */
    std::optional<double> margin() const;
    /** Some position has a unit cost above 0. */
    bool known() const;

    /** The material of the whole quote, largest cost first: the positions' bills priced with the
     *  catalogue's costs now, quantities times each position's quantity, merged by article; and
     *  the extras that are not already in their position's bill (the bill holds the article lines
     *  of shutters, drives, extensions and add-ons), merged by article or, without one, by name. */
    std::vector<MaterialLine> materials(const catalog::Catalog &catalog) const;

private:
    std::vector<data::QuoteItem> m_items;
    std::map<QString, Json> m_costs;
    double m_net;
    std::optional<QString> m_failure;
};

/** The display text of a stored unit in the screen's language: "meter" m, the others as
 *  l10n::unitName gives them ("m2"/"sqm" m², "pcs"/"piece"/"copë" as the language counts pieces). */
QString unitText(const QString &unit);

/** A material quantity: whole as plain digits, else two decimals with a comma ("12,35"). */
QString materialQty(double qty);

/** The one-line summary under the totals: a lock, "Cost <amount> · Profit <amount>", the margin
 *  in whole percent (green from 20 %, amber below) and a chevron; a tap opens the sheet. When the
 *  cost rows could not be read it shows the failure text instead. Object names: costLine,
 *  costLineText, costLineMargin. */
class QuoteCostLine : public QAbstractButton
{
    Q_OBJECT
public:
    explicit QuoteCostLine(QWidget *parent = nullptr);
    void setCost(const QuoteCost &cost);
    QString marginText() const { return m_margin; }
    bool marginGood() const { return m_good; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_margin;
    bool m_good = false;
    bool m_failed = false;
};

/** The body of the "Quote cost" sheet: the four figures, the hint about missing costs, the table
 *  per position and the table of all materials. Object names: costSheet, costTile_material,
 *  costTile_sale, costTile_profit, costTile_margin (each with <name>Value), costHint, costFailure,
 *  costPositions, costMaterials; table cells are labels named costCell_<table>_<row>_<column>. */
QWidget *quoteCostSheet(const QuoteCost &cost, const catalog::Catalog &catalog);

/** Shows the sheet in a dialog ("Quote cost"); ends when it closes. */
QCoro::Task<> showQuoteCost(QWidget *context, QuoteCost cost, const catalog::Catalog &catalog);

} // namespace mirovel::features::quotes
