#include "features/configurator/canvas.h"

#include "drawing/door_panels.h"
#include "features/configurator/drawing_area.h"
#include "features/configurator/grid_painter.h"
#include "shared/m_label.h"
#include "shared/ruler.h"
#include "shared/window_width_watch.h"
#include "theme/theme.h"

#include <QEvent>
#include <QPainter>

namespace mirovel::features::configurator {

namespace {

/** The drawing stands this far inside the canvas's edges; the caption this far from the left. */
constexpr int kInset = 24;
constexpr int kCaptionBottom = 16;
/** Above this window width the drawing is shown at the finer scale. */
constexpr int kWideWindow = 1400;

} // namespace

Canvas::Canvas(CanvasCallbacks callbacks, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("configuratorCanvas"));
    m_topRuler = new shared::Ruler(false, this);
    m_leftRuler = new shared::Ruler(true, this);
    m_drawing = new DrawingArea(m_state, std::move(callbacks), this);
    m_caption = new shared::MLabel(theme::MText::overline(), theme::ColorRole::ink3, this);
    m_caption->setObjectName(QStringLiteral("scaleCaption"));
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
    // A door-panel picture that arrives after a paint replaces the panel's grooves.
    connect(&drawing::DoorPanels::version(), &drawing::DoorPanelVersion::changed, m_drawing,
            qOverload<>(&QWidget::update));
    // The caption follows the width of the whole window, which can change without this canvas doing so.
    new shared::WindowWidthWatch(this, [this] { updateCaption(); });
    updateCaption();
}

QString Canvas::scaleCaption(int windowWidth)
{
    return QStringLiteral("PAMJE NGA BRENDA · 1:") +
           (windowWidth > kWideWindow ? QStringLiteral("10") : QStringLiteral("20"));
}

void Canvas::setState(CanvasState state)
{
    const drawing::WindowPainter previous = m_drawing->painter();
    m_state = std::move(state);
    m_drawing->stateChanged(previous);
}

void Canvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const theme::MColors &colors = theme::Theme::colors();
    p.fillRect(rect(), colors.bg);
    paintGrid(p, size(), colors);
}

void Canvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_topRuler->setGeometry(0, 0, width(), m_topRuler->sizeHint().height());
    m_leftRuler->setGeometry(0, 0, m_leftRuler->sizeHint().width(), height());
    m_drawing->setGeometry(rect().adjusted(kInset, kInset, -kInset, -kInset));
    updateCaption();
}

void Canvas::updateCaption()
{
    m_caption->setText(scaleCaption(window()->width()));
    m_caption->adjustSize();
    m_caption->move(kInset, height() - kCaptionBottom - m_caption->height());
    m_caption->raise();
}

} // namespace mirovel::features::configurator
