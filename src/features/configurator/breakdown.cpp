/*
 * Turns a quote into rows of three short texts and paints them as a list. breakdownRows does the
 * formatting; the widget keeps the finished rows and never reads a quote, so a new price or
 * language shows once new rows reach setRows. The row count sets the height through the size
 * hints, and painting puts row i at i times the same row height, so both must go on sharing one
 * constant.
 */
#include "features/configurator/breakdown.h"

#include "engine/pricing.h"
#include "l10n/piece_names.h"
#include "l10n/strings_scope.h"
#include "shared/elided_text.h"
#include "shared/formats.h"
#include "shared/kit_paint.h"
#include "theme/theme.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace mirovel::features::configurator {

namespace {

using theme::MText;

constexpr int kRowHeight = 30;
constexpr int kMiddleWidth = 92;
constexpr int kRightWidth = 104;
constexpr int kGap = 8;

// llround takes halves away from zero: 44.5 gives 45 and -44.5 gives -45.
QString wholeText(double value)
{
    return QString::number(std::llround(value));
}

} // namespace

std::vector<BreakdownRow> breakdownRows(const engine::Quote1 &quote, int tab)
{
    std::vector<BreakdownRow> rows;
    if (tab == static_cast<int>(BreakdownTab::materials)) {
        for (const engine::PriceLine &line : quote.lines)
            rows.push_back({QString::fromStdString(line.name),
                            shared::qtyText(line.qty) + QLatin1Char(' ') +
                                QString::fromStdString(engine::toName(line.unit)),
                            shared::euro(line.price)});
    } else if (tab == static_cast<int>(BreakdownTab::cuts)) {
        for (const engine::Piece &piece : quote.construction.pieces()) {
            if (piece.role == engine::PieceRole::reinforcement)
                continue;
            rows.push_back({l10n::cutLabel(QString::fromStdString(piece.label), l10n::currentS()),
                            wholeText(piece.angle1) + QStringLiteral("°/") + wholeText(piece.angle2) +
                                QStringLiteral("°"),
                            wholeText(piece.length) + QStringLiteral(" mm")});
        }
    } else {
        // "Xham" and "Panel" are the workshop's words, the same in every language.
        for (const engine::GlassPane &pane : quote.construction.panes())
            rows.push_back(
                {QString::fromStdString(pane.leafId) + QStringLiteral(" · ") +
                     (pane.panel ? QStringLiteral("Panel") : QStringLiteral("Xham")),
                 shared::fixedText(pane.width * pane.height / 1'000'000, 2) + QStringLiteral(" m²"),
                 wholeText(pane.width) + QStringLiteral(" × ") + wholeText(pane.height)});
    }
    return rows;
}

Breakdown::Breakdown(QWidget *parent) : QWidget(parent), m_elided(new shared::ElidedTexts(this))
{
    setObjectName(QStringLiteral("breakdownList"));
    // With a Fixed height a layout takes sizeHint() as it is and neither stretches nor squeezes
    // the rows.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

void Breakdown::setRows(std::vector<BreakdownRow> rows)
{
    if (rows == m_rows)
        return;
    m_rows = std::move(rows);
    // The hints depend on the row count, so the layout has to ask for them again; update() alone
    // would repaint at the old height.
    updateGeometry();
    update();
}

QSize Breakdown::sizeHint() const
{
    return {kMiddleWidth + kRightWidth + 120, static_cast<int>(m_rows.size()) * kRowHeight};
}

QSize Breakdown::minimumSizeHint() const
{
    // 92 + 104 + 2 × 8 + 40 = 252 px: the fixed columns, both gaps and 40 px for the elided text.
    return {kMiddleWidth + kRightWidth + 2 * kGap + 40, sizeHint().height()};
}

void Breakdown::paintEvent(QPaintEvent *event)
{
    const theme::MColors &colors = theme::Theme::colors();
    QPainter p(this);
    const QRect visible = event->rect();
    const qreal w = width();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const qreal top = static_cast<qreal>(i) * kRowHeight;
        // Rows outside the exposed area are skipped. With y 90 to 149 exposed, rows 0, 1 and those
        // from 5 on are left out.
        if (top > visible.bottom() || top + kRowHeight < visible.top())
            continue;
        const BreakdownRow &row = m_rows[i];
        // Columns are placed from the right edge: at 400 px the right one starts at 296, the
        // middle at 196, and the left keeps 188. Below 204 px the left width would turn negative,
        // hence the clamp to 0.
        const QRectF right(w - kRightWidth, top, kRightWidth, kRowHeight);
        const QRectF middle(right.left() - kGap - kMiddleWidth, top, kMiddleWidth, kRowHeight);
        const QRectF left(0, top, std::max<qreal>(0, middle.left() - kGap), kRowHeight);
        shared::drawStyledText(p, left, Qt::AlignLeft | Qt::AlignVCenter,
                               m_elided->elide(row.left, MText::bodyS().font(), left), MText::bodyS(),
                               colors.ink);
        shared::drawStyledText(p, middle, Qt::AlignRight | Qt::AlignVCenter, row.middle, MText::numS(),
                               colors.ink3);
        shared::drawStyledText(p, right, Qt::AlignRight | Qt::AlignVCenter, row.right, MText::numS(),
                               colors.ink);
        if (i + 1 < m_rows.size()) {
            p.setPen(QPen(colors.line, 1));
            // The half pixel centres the 1 px line on the row's last pixel line, y 29 for row 0.
            p.drawLine(QPointF(0, top + kRowHeight - 0.5), QPointF(w, top + kRowHeight - 0.5));
        }
    }
}

} // namespace mirovel::features::configurator
