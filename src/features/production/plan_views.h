#pragma once

#include "catalog/production_plan.h"
#include "shared/m_card.h"

#include <QStringList>
#include <QWidget>
#include <vector>

namespace mirovel::shared {
class MLabel;
class MTable;
} // namespace mirovel::shared

namespace mirovel::features::production {

/** One bar of a cut section drawn to scale: its number, then a strip with a cell per piece (its
 *  length, its label as the cell's tooltip) and the remainder, on the accent's soft ground when it
 *  is kept as an offcut (500 mm and more). Object name: barView. */
class BarView : public QWidget
{
    Q_OBJECT
public:
    BarView(int number, engine::CutBar bar, QWidget *parent = nullptr);

    /** The texts the cells show: each piece's length, then the remainder, in whole millimetres. */
    QStringList cellTexts() const;
    /** Whether the remainder cell is on the offcut ground. */
    bool remainderIsOffcut() const;
    /** The label at the bar's left, in the screen's language: "Bar 3". */
    QString caption() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRectF stripRect() const;
    /** The cell rectangles of the pieces, then the remainder's. */
    std::vector<QRectF> cellRects() const;

    int m_number;
    engine::CutBar m_bar;
};

/** The cut view of one profile article: its name and code, the figures (new bars × bar length,
 *  yield, offcuts, waste), one BarView per bar, and the pieces too long for a bar under them.
 *  Object names: cutSection, cutTitle, cutFigures, cutTooLong. */
class CutSection : public shared::MCard
{
    Q_OBJECT
public:
    explicit CutSection(const catalog::ArticlePlan &plan, QWidget *parent = nullptr);

    /** "3 × 6500 mm · Yield 87.4% · Offcut 1210, 640 · Waste 0.35 m" in the current language. */
    static QString figures(const catalog::ArticlePlan &plan);

protected:
    void paintEvent(QPaintEvent *event) override;
};

/** The glass list: position and pane, glass (or "Unknown glass"), size, quantity and m², and the
 *  glass area under it, the panels' told apart. Object names: glassTable, glassTotal. */
class GlassTable : public QWidget
{
    Q_OBJECT
public:
    explicit GlassTable(const std::vector<catalog::GlassLine> &lines, QWidget *parent = nullptr);

    shared::MTable *table() const { return m_table; }

private:
    shared::MTable *m_table;
    shared::MLabel *m_total;
};

} // namespace mirovel::features::production
