/*
 * Draws a button as bare text with an optional icon before it, in one theme text style and colour
 * role. sizeHint() is the single measure of the content: layouts get it with a small margin, and
 * paintEvent() takes that margin off again to place the content by the alignment. Setters that
 * alter the measure also call updateGeometry(), while a new colour role or alignment needs a
 * repaint alone.
 */
#include "shared/m_link.h"

#include "theme/theme.h"

#include <QEvent>
#include <QPainter>

namespace mirovel::shared {

namespace {

constexpr int kIconGap = 6;
constexpr qreal kDisabledOpacity = 0.45;

} // namespace

MLink::MLink(const QString &text, const theme::MTextStyle &style, theme::ColorRole role, QWidget *parent)
    : HoverButton(parent), m_style(style), m_role(role)
{
    setText(text);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

void MLink::setRole(theme::ColorRole role)
{
    m_role = role;
    update();
}

void MLink::setTextStyle(const theme::MTextStyle &style)
{
    m_style = style;
    updateGeometry();
    update();
}

void MLink::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void MLink::setIconSize(int size)
{
    m_iconSize = size;
    updateGeometry();
    update();
}

QSize MLink::sizeHint() const
{
    const QFontMetricsF metrics(m_style.font());
    qreal width = metrics.horizontalAdvance(text());
    if (!icon().isNull())
        width += m_iconSize + (text().isEmpty() ? 0 : kIconGap);
    const qreal height = qMax<qreal>(m_style.lineHeight(), icon().isNull() ? 0 : m_iconSize);
    // The 2 and 4 added here are the margin that paintEvent() subtracts, so both places must
    // change together. 50.3 of text with a 16 px icon and the gap of 6 gives 72.3, rounded up to
    // 73, and a hint 75 wide.
    return QSize(qCeil(width) + 2, qCeil(height) + 4);
}

QSize MLink::minimumSizeHint() const
{
    return sizeHint();
}

void MLink::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(kDisabledOpacity);
    const QColor color = theme::Theme::colors().role(m_role);
    const QSize content = sizeHint() - QSize(2, 4);
    qreal x = 1;
    if (m_alignment & Qt::AlignHCenter)
        x = (width() - content.width()) / 2.0;
    else if (m_alignment & Qt::AlignRight)
        x = width() - content.width() - 1;
    const qreal top = (height() - content.height()) / 2.0;
    if (!icon().isNull()) {
        const QPixmap pixmap = icon().pixmap(m_iconSize, m_iconSize);
        QPixmap tinted(pixmap.size());
        tinted.setDevicePixelRatio(pixmap.devicePixelRatio());
        tinted.fill(Qt::transparent);
        QPainter tint(&tinted);
        tint.drawPixmap(0, 0, pixmap);
        // SourceIn keeps the icon's alpha and swaps its colours for the role's, so the icon
        // matches the text in either theme.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), color);
        tint.end();
        painter.drawPixmap(QPointF(x, (height() - m_iconSize) / 2.0), tinted);
        x += m_iconSize + kIconGap;
    }
    QFont font = m_style.font();
    font.setUnderline(isHovered() && isEnabled());
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(x, top, width() - x, content.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

void MLink::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
    HoverButton::changeEvent(event);
}

} // namespace mirovel::shared
