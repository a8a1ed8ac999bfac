/*
 * Draws a spinner whose animation hands each angle to a callback that stores it and asks for a
 * repaint, and which runs only between the show and hide events.
 */
#include "shared/spinner.h"

#include "shared/kit_paint.h"
#include "theme/motion.h"
#include "theme/theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace mirovel::shared {

Spinner::Spinner(int size, qreal stroke, theme::ColorRole role, QWidget *parent)
    : QWidget(parent), m_stroke(stroke), m_role(role),
      m_animation(theme::spinAnimation(this, [this](qreal angle) {
          m_angle = angle;
          update();
      }))
{
    setFixedSize(size, size);
    // The colour is looked up from the role at each paint, so a theme change needs no more than a
    // repaint.
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintSpinner(p, QRectF(rect()), m_stroke, theme::Theme::colors().role(m_role), m_angle);
}

void Spinner::showEvent(QShowEvent *event)
{
    m_animation->start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent *event)
{
    m_animation->stop();
    QWidget::hideEvent(event);
}

} // namespace mirovel::shared
