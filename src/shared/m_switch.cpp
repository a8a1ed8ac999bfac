/*
 * Paints a checkable pill from the button's checked state; QAbstractButton does the toggling, and
 * colour roles are resolved at each paint, so a theme change needs just a repaint.
 */
#include "shared/m_switch.h"

#include "theme/theme.h"

#include <QPainter>

namespace mirovel::shared {

MSwitch::MSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

void MSwitch::setOnRole(theme::ColorRole track, theme::ColorRole knob)
{
    m_track = track;
    m_knob = knob;
    update();
}

void MSwitch::paintEvent(QPaintEvent *)
{
    const theme::MColors &c = theme::Theme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(isChecked() ? Qt::NoPen : QPen(c.lineStrong, 1));
    painter.setBrush(isChecked() ? c.role(m_track) : c.sunken);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob keeps 3 px from the track's edge: at the hinted 40 by 22 the track is 38 by 20, the
    // knob 14 across, and its left edge goes from 4 when off to 22 when on.
    const double d = track.height() - 6;
    const double x = isChecked() ? track.right() - 3 - d : track.left() + 3;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? c.role(m_knob) : c.ink3);
    painter.drawEllipse(QRectF(x, track.top() + 3, d, d));
}

} // namespace mirovel::shared
