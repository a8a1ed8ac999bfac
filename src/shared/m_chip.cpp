/*
 * Shows a short text as a painted chip whose width follows that text. Colours are kept as a theme
 * role or a fixed QColor and resolved when asked for, so a theme switch needs only a repaint.
 */
#include "shared/m_chip.h"

#include "shared/kit_paint.h"
#include "theme/theme.h"

#include <QPainter>

namespace mirovel::shared {

namespace {

constexpr int kHeight = 22;

QColor resolve(const MChip::Color &c)
{
    if (const auto *role = std::get_if<theme::ColorRole>(&c))
        return theme::Theme::colors().role(*role);
    // With the role ruled out, a fixed colour is the one alternative left.
    return std::get<QColor>(c);
}

} // namespace

MChip::MChip(const QString &text, Color color, Color background, QWidget *parent)
    : QWidget(parent), m_text(text), m_color(color), m_background(background)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

void MChip::setText(const QString &text)
{
    m_text = text;
    updateGeometry();
    update();
}

void MChip::setColors(Color color, Color background)
{
    m_color = color;
    m_background = background;
    update();
}

QColor MChip::color() const
{
    return resolve(m_color);
}

QColor MChip::background() const
{
    return resolve(m_background);
}

QSize MChip::sizeHint() const
{
    return QSize(qCeil(chipWidth(m_text)), kHeight);
}

void MChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A taller widget centres the chip: at height 30 it starts at y = 4.
    paintChip(p, QRectF(0, (height() - kHeight) / 2.0, width(), kHeight), m_text, color(), background());
}

} // namespace mirovel::shared
