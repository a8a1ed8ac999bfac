/*
 * Draws a themed, rounded box as the ground for child widgets. The setters store colour roles
 * rather than colours, and paintEvent() looks them up in the current theme, so a theme change
 * needs only a repaint.
 */
#include "shared/m_card.h"

#include "theme/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace mirovel::shared {

MCard::MCard(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

void MCard::setBackground(theme::ColorRole background)
{
    m_background = background;
    update();
}

void MCard::setBorder(theme::ColorRole border, qreal width)
{
    m_border = border;
    m_borderWidth = width;
    update();
}

void MCard::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void MCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const theme::MColors &c = theme::Theme::colors();
    // Half the pen falls outside its path, so a 2-pixel border insets the box by 1.
    const qreal inset = m_borderWidth / 2.0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(QPen(c.role(m_border), m_borderWidth));
    p.setBrush(c.role(m_background));
    p.drawRoundedRect(box, m_radius, m_radius);
}

} // namespace mirovel::shared
