#include "shared/m_chip.h"

#include "core/theme.h"
#include "shared/kit_paint.h"

#include <QPainter>

namespace mirovel::shared {

namespace {

constexpr int kHeight = 22;
constexpr int kPadding = 7;
constexpr int kMark = 6;
constexpr int kGap = 6;

QColor resolve(const MChip::Color &c)
{
    if (const auto *role = std::get_if<core::ColorRole>(&c))
        return core::Theme::colors().role(*role);
    return std::get<QColor>(c);
}

} // namespace

MChip::MChip(const QString &text, Color color, Color background, QWidget *parent)
    : QWidget(parent), m_text(text), m_color(color), m_background(background)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&core::Theme::instance(), &core::Theme::changed, this, qOverload<>(&QWidget::update));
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
    return QSize(qCeil(2 * kPadding + kMark + kGap + textAdvance(core::MText::label(), m_text)), kHeight);
}

void MChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, (height() - kHeight) / 2.0, width(), kHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(background());
    p.drawRoundedRect(box, 4, 4);
    const QColor fg = color();
    p.fillRect(QRectF(kPadding, box.center().y() - kMark / 2.0, kMark, kMark), fg);
    const qreal x = kPadding + kMark + kGap;
    drawStyledText(p, QRectF(x, box.top(), box.width() - x - kPadding + 1, kHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   m_text, core::MText::label(), fg);
}

} // namespace mirovel::shared
