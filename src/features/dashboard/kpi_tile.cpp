/*
 * Paints a dashboard figure by hand on top of the shared card instead of building it from child
 * labels. The setters store their text or flag and ask for a repaint. paintEvent() then lays the
 * tile out afresh from its current width, moving y down from the label to the value to the second
 * line. sizeHint() adds up the same heights, so a change of spacing in one has to be made in the
 * other.
 */
#include "features/dashboard/kpi_tile.h"

#include "shared/kit_paint.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QLinearGradient>
#include <QPainter>

namespace mirovel::features::dashboard {

namespace {

constexpr int kPadding = 16;
constexpr int kFade = 24; // width of the fade at the end of a value too long for its tile

} // namespace

KpiTile::KpiTile(QWidget *parent) : shared::MCard(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KpiTile::setLabel(const QString &label)
{
    m_label = label;
    update();
}

void KpiTile::setValue(const QString &value)
{
    m_value = value;
    update();
}

void KpiTile::setSub(const QString &sub)
{
    const bool lines = m_sub.isEmpty() != sub.isEmpty();
    m_sub = sub;
    if (lines)
        updateGeometry();
    update();
}

void KpiTile::setAccent(bool accent)
{
    m_accent = accent;
    update();
}

QSize KpiTile::sizeHint() const
{
    // Every tile is as tall as one with a second line, so a row of tiles stays even.
    const int height = kPadding + 16 + 8 + int(theme::MText::numL().lineHeight()) + 4 + 18 + kPadding;
    // The terms follow paintEvent(): padding, 16 for the label, a gap of 8, the numeral line, a
    // gap of 4, 18 for the second line, padding.
    return QSize(230, height);
}

void KpiTile::paintEvent(QPaintEvent *event)
{
    shared::MCard::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const theme::MColors &c = theme::Theme::colors();
    const qreal inner = width() - 2 * kPadding;
    qreal x = kPadding;
    qreal y = kPadding;
    if (m_accent) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.accent);
        // The offset of 5 centres the 6 high dot in the 16 high label line (5 + 6 + 5).
        p.drawRoundedRect(QRectF(x, y + 5, 6, 6), 1.5, 1.5);
        x += 12;
    }
    shared::drawStyledText(p, QRectF(x, y, inner - (x - kPadding), 16), Qt::AlignLeft | Qt::AlignVCenter,
                           m_label.toUpper(), theme::MText::overline(), c.ink3);
    y += 16 + 8;

    const theme::MTextStyle &numeral = theme::MText::numL();
    const qreal valueHeight = numeral.lineHeight();
    const qreal advance = shared::textAdvance(numeral, m_value);
    if (advance <= inner) {
        shared::drawStyledText(p, QRectF(kPadding, y, inner, valueHeight), Qt::AlignLeft | Qt::AlignVCenter,
                               m_value, numeral, c.ink);
    } else {
        // One line: the end fades into the card instead of wrapping or being cut mid-glyph.
        QImage layer(QSize(int(inner), int(valueHeight)) * devicePixelRatioF(),
                     QImage::Format_ARGB32_Premultiplied);
        // The layer has real device pixels: at a ratio of 2, an inner width of 198 gives 396
        // pixels. Setting the ratio before painting lets the code below keep using widget
        // coordinates.
        layer.setDevicePixelRatio(devicePixelRatioF());
        layer.fill(Qt::transparent);
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        shared::drawStyledText(lp, QRectF(0, 0, advance, valueHeight), Qt::AlignLeft | Qt::AlignVCenter,
                               m_value, numeral, c.ink);
        // DestinationIn multiplies what is already painted by the alpha of the fill. On the tile
        // itself it would erase the card too, hence the separate layer.
        lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // For a tile 230 wide, inner is 198 and the fade runs from 174 to 198; text left of it
        // keeps its full strength.
        QLinearGradient fade(inner - kFade, 0, inner, 0);
        fade.setColorAt(0, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        lp.fillRect(QRectF(inner - kFade, 0, kFade, valueHeight), fade);
        lp.end();
        p.drawImage(QPointF(kPadding, y), layer);
    }
    y += valueHeight + 4;
    if (!m_sub.isEmpty())
        shared::drawStyledText(p, QRectF(kPadding, y, inner, 18), Qt::AlignLeft | Qt::AlignVCenter, m_sub,
                               theme::MText::bodyS(), c.ink2);
}

} // namespace mirovel::features::dashboard
