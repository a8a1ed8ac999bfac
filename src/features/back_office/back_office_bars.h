#pragma once

#include "engine/json.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

namespace mirovel::shared {
class MLabel;
}

namespace mirovel::features::back_office {

/** One series of a day chart: the key of its value in a day row and its legend label. */
struct AdminSeries
{
    const char *key;
    QString label;
};

/** A bar chart of day rows, drawn left to right in the order given, with a legend of each series'
 *  total (or, while the pointer is over a day, that day's values and date). Money values are US
 *  dollars with three decimals; others whole numbers.
 *
 *  Object names: barsFigure_<series> (each legend text), barsDay (the last legend item), barsChart. */
class AdminBars : public QWidget
{
    Q_OBJECT
public:
    AdminBars(QList<Json> rows, QList<AdminSeries> series, bool money, QWidget *parent = nullptr);

    std::optional<int> hovered() const { return m_hovered; }
    /** Points at a day (none clears it), as the pointer does. */
    void setHovered(std::optional<int> row);
    /** The day under a horizontal position of the chart of the given width; none without rows. */
    static std::optional<int> rowAt(qreal x, qreal width, int rows);

private:
    void showLegend();

    QList<Json> m_rows;
    QList<AdminSeries> m_series;
    bool m_money;
    std::optional<int> m_hovered;
    QList<shared::MLabel *> m_figures;
    shared::MLabel *m_day;
    QWidget *m_chart;
};

} // namespace mirovel::features::back_office
