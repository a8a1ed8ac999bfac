/*
 * Draws a bar chart of day rows under a legend and keeps the two in step through one hovered
 * index. The AdminBars constructor reads the series out of the JSON rows and hands the plain
 * numbers to BarsChart, which paints them and turns pointer positions into day indexes. Those
 * indexes go back through AdminBars::setHovered, which stores the day, rewrites the legend and
 * asks for a repaint, during which the chart reads the index from its owner. The legend takes its
 * figures from m_rows again, so that list must keep the order the chart was built from.
 */
#include "features/back_office/back_office_bars.h"

#include "data/row_reading.h"
#include "features/back_office/back_office_values.h"
#include "shared/flow_layout.h"
#include "shared/m_label.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace mirovel::features::back_office {

using theme::ColorRole;
using theme::MText;

namespace {

/** The colours of the series by position: accent, then success. */
QList<QColor> seriesColors()
{
    const theme::MColors &colors = theme::Theme::colors();
    return {colors.accent, colors.success};
}

/** A 10 × 10 square in a series' colour. */
class Swatch : public QWidget
{
public:
    Swatch(int series, QWidget *parent) : QWidget(parent), m_series(series) { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QList<QColor> colors = seriesColors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The position wraps round the two colours, so a third series (2 % 2 = 0) is accent again.
        // BarsChart wraps the same way, which keeps a swatch and its bars alike.
        painter.setBrush(colors[m_series % colors.size()]);
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
    }

private:
    int m_series;
};

/** The bars: four grid lines, the hovered day's band under the bars, one bar per series and day
 *  with a positive value, scaled to the highest value of all series. */
class BarsChart : public QWidget
{
public:
    // The outer list holds the series, the inner ones a value per day. The owner is also the Qt
    // parent, so the chart is deleted with it.
    BarsChart(QList<QList<double>> values, AdminBars *owner)
        : QWidget(owner), m_values(std::move(values)), m_owner(owner)
    {
        setObjectName(QStringLiteral("barsChart"));
        setFixedHeight(150);
        // Without tracking, Qt reports moves only while a button is held, and hovering would
        // change nothing.
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const theme::MColors &colors = theme::Theme::colors();
        const QList<QColor> tones = seriesColors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal w = width();
        const qreal h = height();
        const qsizetype n = m_values.isEmpty() ? 0 : m_values.first().size();
        if (n == 0)
            return;
        double top = 0;
        for (const QList<double> &series : m_values)
            for (double v : series)
                top = std::max(top, v);
        // With no positive value the scale would be 0 and the bar height below would divide by it.
        if (top == 0)
            top = 1;
        for (int line = 0; line < 4; ++line) {
            // Clamped so that the one-pixel line stays inside the widget: at a height of 150 the
            // lines lie at 149, 99.5, 49.5 and 0.
            const qreal y = std::min(h - 1, std::max<qreal>(0, h - line * h / 3.0 - 0.5));
            painter.fillRect(QRectF(0, y, w, 1), colors.line);
        }
        const qreal slot = w / qreal(n);
        if (const std::optional<int> row = m_owner->hovered(); row && *row < n) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.sunken);
            painter.drawRoundedRect(QRectF(*row * slot, 0, slot, h), 4, 4);
        }
        // A slot of 20 pixels with two series leaves a margin of 4.4 on both sides and 5.6 for a
        // bar, of which 4.6 is painted so that neighbours stay apart.
        const qreal margin = 0.22 * slot;
        const qreal bar = (slot - 2 * margin) / qreal(m_values.size());
        painter.setPen(Qt::NoPen);
        for (qsizetype j = 0; j < m_values.size(); ++j) {
            painter.setBrush(tones[j % tones.size()]);
            for (qsizetype k = 0; k < m_values[j].size(); ++k) {
                const double v = m_values[j][k];
                if (v <= 0)
                    continue;
                // The highest value reaches h - 2, and a tiny positive one still stands a little
                // over 2 pixels high, so it can be seen.
                const qreal barHeight = v * (h - 4) / top + 2;
                const QRectF box(k * slot + margin + j * bar, h - barHeight, std::max<qreal>(bar - 1, 0.5),
                                 barHeight);
                // Rounded at the top only: the bottom stands on the axis.
                const qreal radius = std::min<qreal>({3, box.width() / 2, box.height()});
                QPainterPath path;
                path.moveTo(box.left(), box.bottom());
                path.lineTo(box.left(), box.top() + radius);
                path.quadTo(box.left(), box.top(), box.left() + radius, box.top());
                path.lineTo(box.right() - radius, box.top());
                path.quadTo(box.right(), box.top(), box.right(), box.top() + radius);
                path.lineTo(box.right(), box.bottom());
                path.closeSubpath();
                painter.drawPath(path);
            }
        }
    }

    void mouseMoveEvent(QMouseEvent *event) override { point(event->position().x()); }
    void mousePressEvent(QMouseEvent *event) override { point(event->position().x()); }
    void leaveEvent(QEvent *) override { m_owner->setHovered(std::nullopt); }

private:
    void point(qreal x)
    {
        const int n = m_values.isEmpty() ? 0 : int(m_values.first().size());
        m_owner->setHovered(AdminBars::rowAt(x, width(), n));
    }

    QList<QList<double>> m_values;
    AdminBars *m_owner;
};

} // namespace

AdminBars::AdminBars(QList<Json> rows, QList<AdminSeries> series, bool money, QWidget *parent)
    : QWidget(parent), m_rows(std::move(rows)), m_series(std::move(series)), m_money(money)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *legend = new QWidget(this);
    auto *flow = new shared::FlowLayout(20, 6, false, legend);
    flow->setContentsMargins(0, 0, 0, 0);
    for (int j = 0; j < m_series.size(); ++j) {
        auto *item = new QWidget(legend);
        auto *line = new QHBoxLayout(item);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        line->addWidget(new Swatch(j, item));
        auto *figure = new shared::MLabel(MText::bodyS(), ColorRole::ink2, item);
        figure->setObjectName(QStringLiteral("barsFigure_%1").arg(j));
        line->addWidget(figure);
        m_figures << figure;
        flow->addWidget(item);
    }
    m_day = new shared::MLabel(MText::numS(), ColorRole::ink3, legend);
    m_day->setObjectName(QStringLiteral("barsDay"));
    flow->addWidget(m_day);
    column->addWidget(legend);

    QList<QList<double>> values;
    // Every series gets one value per row, so the lists are equally long and a position means the
    // same day in the chart and in m_rows.
    for (const AdminSeries &s : m_series) {
        QList<double> list;
        list.reserve(m_rows.size());
        for (const Json &row : m_rows)
            list << adminReal(adminField(row, s.key));
        values << list;
    }
    m_chart = new BarsChart(std::move(values), this);
    column->addWidget(m_chart);
    // Nothing is hovered yet, so the legend starts with the totals. The labels must exist by now.
    showLegend();
}

std::optional<int> AdminBars::rowAt(qreal x, qreal width, int rows)
{
    if (rows <= 0 || width <= 0)
        return std::nullopt;
    // At a width of 300 with 30 rows, x = 45 gives day 4. The right edge, x = 300, gives 30 and is
    // clamped to 29, as is a drag beyond the widget.
    const int index = int(std::floor(x / width * rows));
    return std::clamp(index, 0, rows - 1);
}

void AdminBars::setHovered(std::optional<int> row)
{
    // An index outside the rows counts as none, so showLegend() can use m_hovered without a check
    // of its own.
    if (row && (*row < 0 || *row >= m_rows.size()))
        row.reset();
    // Pointer moves within one day end here and cost no new legend or repaint.
    if (row == m_hovered)
        return;
    m_hovered = row;
    showLegend();
    m_chart->update();
}

void AdminBars::showLegend()
{
    for (int j = 0; j < m_series.size(); ++j) {
        double figure = 0;
        if (m_hovered) {
            figure = adminReal(adminField(m_rows[*m_hovered], m_series[j].key));
        } else {
            for (const Json &row : m_rows)
                figure += adminReal(adminField(row, m_series[j].key));
        }
        // 1.23456 is shown as "$1.235" for money and as "1" otherwise.
        const QString shown = m_money ? QLatin1Char('$') + QString::number(figure, 'f', 3)
                                      : QString::number(std::round(figure), 'f', 0);
        m_figures[j]->setText(m_series[j].label + QStringLiteral(" · ") + shown);
    }
    if (!m_hovered) {
        m_day->setText(QStringLiteral("30 ditë"));
        return;
    }
    const std::optional<QDate> day = data::parsedDay(data::textOrEmpty(m_rows[*m_hovered], "day"));
    m_day->setText(adminDate(day ? std::optional(QDateTime(*day, QTime(0, 0))) : std::nullopt));
}

} // namespace mirovel::features::back_office
