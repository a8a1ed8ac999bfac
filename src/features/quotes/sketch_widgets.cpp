/*
 * Paints a round icon button, arranges a centred status message and draws the icons they need. The
 * button reads its colours at each paint, so a theme change needs just a repaint. The message
 * builds its parts once, and later calls change their content and visibility.
 */
#include "features/quotes/sketch_widgets.h"

#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/spinner.h"
#include "theme/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace mirovel::features::quotes {

SketchIconButton::SketchIconButton(const QIcon &icon, QWidget *parent) : shared::HoverButton(parent)
{
    setIcon(icon);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(28, 28);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

void SketchIconButton::paintEvent(QPaintEvent *)
{
    const theme::MColors &c = theme::Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isHovered() && isEnabled()) {
        QPainterPath round;
        round.addEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        p.fillPath(round, c.sunken);
    }
    // The button is 28 px and the icon 16, so the icon starts (28 - 16) / 2 = 6 px in from each
    // edge.
    const QPixmap pixmap = shared::tintedIcon(icon(), 16, isEnabled() ? c.ink2 : c.ink3, devicePixelRatioF());
    p.drawPixmap(QPointF((width() - 16) / 2.0, (height() - 16) / 2.0), pixmap);
}

ReadingMessage::ReadingMessage(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(16);
    // This stretch and the equal one after the button keep the group in the vertical middle.
    column->addStretch(1);
    m_spinner = new shared::Spinner(22, 2.5, theme::ColorRole::accent, this);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_text = new shared::MLabel(theme::MText::body(), theme::ColorRole::ink2, this);
    m_text->setObjectName(name + QStringLiteral("Text"));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    column->addWidget(m_text);
    m_action = new shared::MButton(QString(), shared::MButtonKind::secondary, this);
    m_action->setObjectName(name + QStringLiteral("Action"));
    column->addWidget(m_action, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

// Sets the parts but does not make the widget itself visible. The name hides QWidget::show(), so
// showing the message takes setVisible(true).
void ReadingMessage::show(const QString &text, bool busy, const QString &action)
{
    m_spinner->setVisible(busy);
    m_text->setText(text);
    m_action->setText(action);
    m_action->setVisible(!action.isEmpty());
}

QIcon crossIcon()
{
    return shared::kitIcon(shared::KitIcon::close);
}

QIcon splitIcon()
{
    // The divider stands at x = 12 and the arrows mirror each other about it, with tips 4 away at
    // 8 and 16.
    return shared::strokeIcon([](QPainter &p) {
        p.drawLine(QPointF(12, 3), QPointF(12, 21));
        p.drawLine(QPointF(4, 8), QPointF(8, 12));
        p.drawLine(QPointF(8, 12), QPointF(4, 16));
        p.drawLine(QPointF(20, 8), QPointF(16, 12));
        p.drawLine(QPointF(16, 12), QPointF(20, 16));
    });
}

} // namespace mirovel::features::quotes
