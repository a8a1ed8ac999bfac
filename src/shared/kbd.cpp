/*
 * Shows a key hint by leaving both measuring and drawing to kbdSize and paintKbd, so the widget's
 * size and the painted box rest on the same figures.
 */
#include "shared/kbd.h"

#include "shared/kit_paint.h"
#include "theme/theme.h"

#include <QPainter>

namespace mirovel::shared {

Kbd::Kbd(const QString &text, bool inverted, QWidget *parent)
    : QWidget(parent), m_text(text), m_inverted(inverted)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Colours are looked up while painting, so a theme change needs just a repaint.
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

void Kbd::setText(const QString &text)
{
    m_text = text;
    // The width follows the text, so the layout has to ask sizeHint again.
    updateGeometry();
    update();
}

QSize Kbd::sizeHint() const
{
    // toSize rounds to the nearest pixel, so a width of 20.4 would lose its fraction; the added
    // pixel keeps the right border inside.
    return kbdSize(m_text).toSize() + QSize(1, 0);
}

void Kbd::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QSizeF size = kbdSize(m_text);
    paintKbd(p, QRectF(QPointF(0, (height() - size.height()) / 2), size), m_text, m_inverted);
}

} // namespace mirovel::shared
