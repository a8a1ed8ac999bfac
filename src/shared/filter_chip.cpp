/*
 * Paints a button whose whole look follows one number, m_mix. setSelected() starts an animation
 * from the present m_mix to the new end; each step stores its value and asks for a repaint, and
 * paintEvent() blends border, fill and label colours from it. The size hints say how far a layout
 * may squeeze the chip, and painting cuts the label to the room it was really given.
 */
#include "shared/filter_chip.h"

#include "shared/elided_text.h"
#include "shared/kit_paint.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVariantAnimation>

namespace mirovel::shared {

namespace {

constexpr int kPadX = 14;
/** The letters a chip keeps room for however narrow its place: enough to tell it is cut. */
constexpr int kFewLetters = 4;

// `t` runs from 0 (all `from`) to 1 (all `to`): a red of 0.2 going to 0.8 is 0.5 at half way.
// Alpha is not passed on, so the result is opaque.
QColor mixed(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}

} // namespace

// m_mix starts at the end that fits `selected`, so a new chip shows its final look without an
// animation.
FilterChip::FilterChip(const QString &label, bool selected, QWidget *parent)
    : QAbstractButton(parent), m_selected(selected), m_mix(selected ? 1 : 0),
      m_animation(new QVariantAnimation(this)), m_elided(new ElidedTexts(this))
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // Maximum makes the hinted width the upper bound while still letting the chip shrink to its
    // minimum.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_animation->setDuration(140);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_mix = value.toReal();
        update();
    });
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

void FilterChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_animation->stop();
    // Starting from the present mix avoids a jump when the choice turns back midway: at 0.4 it
    // runs from 0.4 to 0.
    m_animation->setStartValue(m_mix);
    m_animation->setEndValue(selected ? 1.0 : 0.0);
    m_animation->start();
}

QSize FilterChip::sizeHint() const
{
    return QSize(int(textAdvance(theme::MText::label(), text())) + 2 * kPadX, 32);
}

QSize FilterChip::minimumSizeHint() const
{
    const int few = QFontMetrics(theme::MText::label().font()).averageCharWidth() * kFewLetters + 2 * kPadX;
    // A short label asks for no more than its full width: with letters of 7 the floor is 4 * 7 +
    // 28 = 56, but a label of 20 needs only 48.
    return QSize(std::min(few, sizeHint().width()), 32);
}

void FilterChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const theme::MColors &c = theme::Theme::colors();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(mixed(c.line, c.ink, m_mix), 1));
    p.setBrush(mixed(c.surface, c.ink, m_mix));
    p.drawRoundedRect(box, 8, 8);
    const QRectF label = QRectF(rect()).adjusted(kPadX, 0, -kPadX, 0);
    // sizeHint() drops the fraction of the text's width, so a label 50.6 wide gets 50. The extra
    // pixel keeps it from being cut at its own hinted size.
    drawStyledText(p, label, Qt::AlignCenter,
                   m_elided->elide(text(), theme::MText::label().font(), label.width() + 1),
                   theme::MText::label(), mixed(c.ink, c.onPrimary, m_mix));
}

} // namespace mirovel::shared
