/*
 * Paints one construction as a fixed square widget. The setters store their value and ask for a
 * repaint; paintEvent then builds a new painter from the current theme colours, the construction
 * and the options, so no drawing is kept that could go stale. Theme changes and newly decoded
 * door-panel pictures lead to the same repaint.
 */
#include "domain_widgets/window_thumb.h"

#include "drawing/door_panels.h"
#include "theme/theme.h"

#include <QPainter>
#include <cmath>

namespace mirovel::domain_widgets {

WindowThumb::WindowThumb(std::shared_ptr<const engine::Construction> construction, double side,
                         QWidget *parent)
    : QWidget(parent), m_construction(std::move(construction)), m_side(side)
{
    m_options.compact = true;
    m_options.showDimensions = false;
    // Rounded up so a fractional side still fits: 40.5 gives a 41-pixel widget, while paintEvent
    // keeps drawing at 40.5.
    const int pixels = static_cast<int>(std::ceil(side));
    setFixedSize(pixels, pixels);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
    // A door-panel picture that arrives after the first paint shows at once.
    connect(&drawing::DoorPanels::version(), &drawing::DoorPanelVersion::changed, this,
            qOverload<>(&QWidget::update));
}

void WindowThumb::setConstruction(std::shared_ptr<const engine::Construction> construction)
{
    m_construction = std::move(construction);
    update();
}

void WindowThumb::setFrameColor(std::optional<QColor> color)
{
    m_options.frameColor = std::move(color);
    update();
}

void WindowThumb::setShutterColor(std::optional<QColor> color)
{
    m_options.shutterColor = std::move(color);
    update();
}

void WindowThumb::setPaneLooks(std::map<std::string, std::uint32_t> looks)
{
    m_options.paneLooks = std::move(looks);
    update();
}

drawing::WindowPainter WindowThumb::painter() const
{
    return drawing::WindowPainter(theme::Theme::colors(), m_construction, m_options);
}

// The constructor's setFixedSize holds size() at the square, so layouts get the same answer
// whatever is drawn.
QSize WindowThumb::sizeHint() const
{
    return size();
}

void WindowThumb::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    painter().paint(p, QSizeF(m_side, m_side));
}

} // namespace mirovel::domain_widgets
