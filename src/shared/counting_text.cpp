#include "shared/counting_text.h"

#include "theme/motion.h"

#include <QVariantAnimation>

namespace mirovel::shared {

CountingText::CountingText(Formatter formatter, const theme::MTextStyle &style, theme::ColorRole role,
                           QWidget *parent)
    : MLabel(style, role, parent), m_formatter(std::move(formatter)), m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(theme::kCountMs);
    m_animation->setEasingCurve(theme::cubicCurve(0.16, 1.0, 0.3, 1.0));
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { display(v.toDouble()); });
    // The curve's last step may land a hair short of its end, and a hair is a cent of money: a run
    // always ends on the exact value.
    connect(m_animation, &QVariantAnimation::finished, this, [this] { display(m_value); });
}

void CountingText::setValue(double value)
{
    if (!m_hasValue) {
        m_hasValue = true;
        m_value = value;
        display(value);
        return;
    }
    if (value == m_value)
        return;
    m_value = value;
    // A value arriving mid-run starts the next run from the figure on screen.
    m_animation->stop();
    m_animation->setStartValue(m_shown);
    m_animation->setEndValue(value);
    m_animation->start();
}

void CountingText::display(double number)
{
    m_shown = number;
    setText(m_formatter(number));
}

} // namespace mirovel::shared
